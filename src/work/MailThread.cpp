#include "work/MailThread.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kit/AtomicFile.h"
#include "kit/DialogService.h"
#include "kit/Trace.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "shell/StartupOptions.h"
#include "shell/WindowMessages.h"
#include "store/LineAppend.h"
#include "store/MailEntry.h"
#include "store/MessageFileName.h"
#include "store/PendingArrivals.h"
#include "store/TextLines.h"
#include "store/TimeFormat.h"
#include "work/NewFileList.h"
#include "work/Pop3Session.h"
#include "work/ReceivedMessage.h"
#include "work/StartDate.h"
#include "work/StatusPost.h"
#include "work/StoppableSleep.h"
#include "work/UnindexedFile.h"

namespace work {

namespace {

using namespace std::chrono_literals;

// A stored interval of 0 is taken as one minute.
std::int32_t CheckIntervalMinutes() { return std::max<std::int32_t>(shell::PublishedSettings().settings.checkInterval, 1); }

}  // namespace

MailThread::MailThread(std::string indexPath, Windows windows, Options options)
    : m_windows(std::move(windows)),
      m_options(std::move(options)),
      m_networkLock(m_options.networkLock ? *m_options.networkLock : m_ownNetworkLock),
      m_indexPath(std::move(indexPath)) {
  // Set before the thread runs: a check asked for as soon as the thread exists (the window's first
  // check at start-up) must not be counted away by the loop starting up, or it waits an interval.
  m_countdown = CheckIntervalMinutes() * 60000;
  if (m_options.startThread)
    m_thread = std::make_unique<bThread>("MailThread", [this] {
      TraceLine("MT::Start\n");
      Exec();
    });
}

MailThread::~MailThread() {
  RequestStop();
  m_thread.reset();
}

void MailThread::RequestStop() { m_stop.Raise(); }

kit::Clock& MailThread::Clock() const { return m_options.clock ? *m_options.clock : kit::DefaultClock(); }

void MailThread::SetPurgeCount(std::int32_t count) {
  std::lock_guard lock(m_pathLock);
  m_purgeCount = count;
}

void MailThread::SetIndexPath(std::string path) {
  std::lock_guard lock(m_pathLock);
  m_indexPath = std::move(path);
}

std::string MailThread::IndexPath() const {
  std::lock_guard lock(m_pathLock);
  return m_indexPath;
}

void MailThread::Status(std::string text) { PostStatus(m_windows.main, shell::UM_MAILSTATUS, std::move(text)); }

void MailThread::Progress(std::int32_t value) { m_windows.main.Post(shell::UM_MAILPROGRESS, value); }

MailThread::Conversation MailThread::TakeConversation() const {
  // Under the path lock, so that the path and the settings are as they were at one moment (the
  // window changes each of them alone, in the order SetIndexPath describes).
  std::lock_guard lock(m_pathLock);
  return Conversation{m_indexPath, shell::PublishedSettings()};
}

void MailThread::Exec() {
  auto interval = [] { return CheckIntervalMinutes(); };
  TraceLine("MT::Exec\n");
  int clockCounter = 0;
  while (!m_stop.Raised()) {
    if (m_purgeCount > 0) {
      Purge();
      m_countdown = 0;
    }
    if (m_countdown <= 0) {
      if (shell::PublishedSettings().settings.autoCheck || m_countdown == -1) Polling();
      // The window retries a failed send at each check time, if one waits.
      m_windows.main.Post(shell::UM_RETRYSEND);
      m_countdown = interval() * 60000;
      clockCounter = 0;
    }
    if (clockCounter > 0) {
      --clockCounter;
    } else {
      if (m_backgroundCount == -1 && m_windows.main.Alive()) m_windows.main.Post(shell::UM_CLOCK);
      clockCounter = 20000 / m_tick;
    }
    // A check asked for (-1) since the test above must not be counted away; a running countdown
    // starts from whole minutes and never lands on -1 by itself.
    std::int32_t countdown = m_countdown;
    while (countdown != -1 && !m_countdown.compare_exchange_weak(countdown, countdown - m_tick)) {
    }
    Clock().Sleep(std::chrono::milliseconds(m_tick));
  }
}

void MailThread::Polling() {
  TraceLine("MT::Polling!\n");
  // Logged out: no inbox to store into, and the profile file still named is the previous user's.
  if (IndexPath().empty()) return;
  const std::int32_t countdown = m_countdown;
  if (countdown > 0 || (!shell::automaticWork && countdown != -1)) return;

  std::optional<int> result;
  bool backgroundBeep = false;
  {
    // The check begins once the network is ours (a send or a purge may have held it for long), and
    // works from the inbox and settings current then to its end; a log-in or log-out while it
    // waited is seen here.
    SemaphoreHold network(m_networkLock);
    const Conversation conversation = TakeConversation();
    if (conversation.indexPath.empty()) return;
    backgroundBeep = conversation.Settings().backgroundBeep != 0;
    result = conversation.Settings().readVia == 1 ? CheckPop3(conversation) : CheckLocal(conversation);
  }
  // A stopped check says nothing: its end is the program's or the user's doing, not the server's.
  if (!result || m_stop.Raised()) return;

  if (*result >= 0 && m_windows.main.Alive()) {
    const std::string count = *result == 0   ? std::string("No new messages")
                              : *result == 1 ? std::string("1 new message")
                                             : Format("%d new messages", *result);
    const std::time_t now = Clock().Now();
    std::tm tm{};
    localtime_r(&now, &tm);
    Status(Format("Mail checked at %s (%s)", store::FormatTime(store::LocalTimeFormat(), tm).c_str(), count.c_str()));
  }
  if (*result > 0) {
    if (m_backgroundCount != -1) m_backgroundCount += *result;
    kit::Dialogs().Alarm(kit::WA_NOTE);
  } else if (m_backgroundCount > 0 && backgroundBeep) {
    kit::Dialogs().Alarm(kit::WA_NOTE);
  }
  if (m_backgroundCount > 0) m_windows.main.Post(shell::UM_NEWMAILCOUNT, m_backgroundCount);
}

std::optional<int> MailThread::CheckPop3(const Conversation& conversation) {
  const std::string& profile = conversation.published.profileFile;
  const bool remove = conversation.Settings().removeFromServer == 1;
  Status("Checking for new mail ...");
  m_nextIndex = shell::ReadPopCounter(profile) + 1;
  const int result = RetrievePop3(conversation, m_nextIndex, remove);
  if (result >= 0) {
    if (remove) {
      shell::WritePopCounter(profile, 0);
      m_nextIndex = 1;
    } else if (m_serverCount + 1 < m_nextIndex && !m_stop.Raised()) {
      m_windows.main.Post(shell::UM_COUNTMISMATCH, m_serverCount, m_nextIndex);
      return std::nullopt;
    }
  } else if (result != kStoreUnavailable) {
    if (remove) shell::WritePopCounter(profile, 0);
    if (!m_stop.Raised())
      Status(m_pop3Failure.empty()
               ? net::Pop3Client::StageErrorText(result, shell::FieldText(conversation.Settings().popHost))
               : m_pop3Failure);
  }
  return result;
}

int MailThread::CheckLocal(const Conversation& conversation) {
  const std::string& profile = conversation.published.profileFile;
  const bool remove = conversation.Settings().removeFromServer == 1;
  auto stamp = shell::ReadSmtpDate(profile);
  std::optional<Centiseconds> start = stamp ? DecodeStartDate(*stamp) : std::nullopt;
  TraceLine("INI start date: %s\n", start ? StartDateText(*start).c_str() : "(none)");
  if (!start) {
    start = static_cast<Centiseconds>(Clock().Now()) * 100;
    shell::WriteSmtpDate(profile, EncodeStartDate(*start));
    TraceLine("RESET start date: %s\n", StartDateText(*start).c_str());
  }
  NewFileList files(shell::FieldText(conversation.Settings().localMailPath), "*", *start);
  files.RemoveMatching("*.ndx");
  // The inbox index is rebuilt only under the network lock; an import must not append in the middle.
  const int result = ImportLocal(conversation, files, remove);
  if (result > 0 && !remove && m_importedThrough > *start) {
    shell::WriteSmtpDate(profile, EncodeStartDate(m_importedThrough));
    TraceLine("New start date: %s\n", StartDateText(m_importedThrough).c_str());
  }
  return result;
}

int MailThread::AppendToInbox(const std::string& indexPath, const std::string& record) {
  return store::AppendLineDurably(indexPath, record) == 0 ? 1 : -1;
}

std::unique_ptr<store::PendingArrivals> MailThread::TakeArrivals(const std::string& indexPath) {
  const auto slash = indexPath.rfind('/');
  if (slash != std::string::npos && slash > 0) kit::MakePrivateDirectory(indexPath.substr(0, slash));
  auto arrivals = store::PendingArrivals::Take(indexPath);
  if (!arrivals) {
    const int error = errno;
    kit::Dialogs().Alarm(kit::WA_WARNING);
    Status(error == EWOULDBLOCK ? Format("Another program is storing mail beside %s - check skipped", indexPath.c_str())
                                : Format("Cannot store mail beside %s (%s) - check skipped", indexPath.c_str(),
                                         std::strerror(error)));
  }
  return arrivals;
}

}  // namespace work
