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

namespace work {

namespace {

using namespace std::chrono_literals;

constexpr int kRetrAttempts = 21;
constexpr int kOpenRetries = 120;
constexpr std::size_t kImportBlock = 2048;
// Arriving messages are made safe on disk in groups of at most this many, this much text, or this
// much time. "POP3Count" is written after each group rather than before each message: a durable
// profile rewrite per message would cost more than the message, and the counter must never pass a
// message that is not yet safe. So it only ever lags behind: after a crash a message may be fetched
// twice, never skipped.
constexpr std::size_t kBatchMessages = 64;
constexpr std::size_t kBatchBytes = 16 << 20;
constexpr auto kBatchAge = std::chrono::seconds(2);

std::string TimeText(kit::Clock& clock) {
  const std::time_t now = clock.Now();
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%H:%M:%S", &tm);
  return text;
}

// Reads a whole file in blocks. False on a read error.
bool ReadAllFrom(int fd, std::string& text) {
  char block[kImportBlock];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    text.append(block, static_cast<std::size_t>(n));
  }
}

// A missing file counts as empty: a failed first append may leave the file created and empty.
off_t FileSize(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// A message whose index line could not be written is left at its source. Its file goes too, or it
// would come back as a duplicate at the next rebuild, unless the failed append could not be cut
// off again: then the index may name the file, and a row without its message would be worse than
// the duplicate the next check brings. True when the file is gone.
bool RemoveUnindexedFile(const std::string& path, const std::string& indexPath, off_t indexBefore) {
  if (FileSize(indexPath) != indexBefore) {
    TraceLine("Index %s changed by a failed append: %s kept\n", indexPath.c_str(), path.c_str());
    return false;
  }
  return ::unlink(path.c_str()) == 0;
}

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

int MailThread::RetrievePop3(const Conversation& conversation, std::int32_t start, bool remove) {
  const std::string& profile = conversation.published.profileFile;
  const std::string& indexPath = conversation.indexPath;
  // What a check killed part-way left goes first: at the first check after a restart.
  store::RemoveInterruptedArrivals(indexPath);
  int code = 0;
  auto client = OpenPop3(conversation.published, m_options.pop3, m_options.clock, &m_stop, code, m_windows.main);
  m_pop3Failure.clear();
  if (code != 0) {
    m_pop3Failure = Pop3FailureText(*client, code, shell::FieldText(conversation.Settings().popHost));
    return code;
  }
  m_client = client.get();
  client->SetProgress([this](std::int32_t value) {
    if (value == 0) {
      Progress(0);
      m_fullSize = m_client->AnnouncedSize();
      m_sum = 0;
    } else if (value == -1) {
      Progress(-1);
    } else {
      if (m_fullSize == 0) m_fullSize = 3000;
      m_sum += value;
      Progress(static_cast<std::int32_t>(static_cast<std::int64_t>(m_sum) * 100 / m_fullSize));
    }
    if (kit::TraceEnabled())
      TraceLine("\n**Pop progress: bytes=%d, sum=%d, size=%d (%s)\n", value, m_sum, m_fullSize,
                TimeText(Clock()).c_str());
  });

  const int count = client->Stat();
  if (count < 0) {
    // A server that cannot say how many messages it holds is not talked to further.
    m_client = nullptr;
    return net::Pop3Client::kNotConnected;
  }
  m_serverCount = count;
  std::string listing;
  if (count > 0) listing = client->Uidl().value_or("");
  const std::string uidFile = store::ReplaceExtension(indexPath, "uid");
  if (::access(uidFile.c_str(), F_OK) == 0) kit::WriteFileAtomically(uidFile, listing);
  std::unique_ptr<store::PendingArrivals> arrivals;
  if (start <= count && !(arrivals = TakeArrivals(indexPath))) {
    // Nothing can be stored: everything stays on the server, the counter where it is.
    client->Quit();
    m_client = nullptr;
    return kStoreUnavailable;
  }

  // The counter never passes a message that is neither stored nor given up as unfetchable: one
  // that could not be saved stays on the server and is tried again at the next check (and a
  // remove-mode check never deletes it as "read earlier").
  std::int32_t firstUnsaved = count + 1;
  std::int32_t handledThrough = start - 1;
  std::int32_t lastWritten = start - 1;  // the counter's value before the last message
  int fetched = 0;
  bool folderChanged = false;

  auto leaveOnServer = [&](std::int32_t number, std::string status) {
    kit::Dialogs().Alarm(kit::WA_WARNING);
    Status(std::move(status));
    SleepUnlessStopped(Clock(), 3000ms, m_stop);
    firstUnsaved = std::min(firstUnsaved, number);
  };

  // Messages are written as they arrive and made safe in groups: files, their directory, then the
  // index lines, each flushed once per group. Only a safe message is deleted on the server, and
  // only up to the safe ones does the counter move.
  std::optional<ReceivedBatch> batch;
  if (arrivals) batch.emplace(indexPath, *arrivals, Clock());
  auto secure = [&] {
    if (!batch || batch->Empty()) return;
    std::vector<UnflushedMessage> failed;
    std::vector<UnflushedMessage> safe = batch->Flush(failed);
    std::sort(failed.begin(), failed.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    for (const auto& message : failed)
      leaveOnServer(message.number, message.outcome == SaveResult::NotCreated
                                        ? Format("Error saving #%d - leaving on server", message.number)
                                        : Format("Error writing #%d (disk full?) - leaving on server", message.number));
    std::vector<std::int32_t> indexed;
    std::vector<std::string> settled;
    store::DeferredLineSync lines;
    for (auto& message : safe) {
      const off_t indexBefore = FileSize(indexPath);
      const int filtered = m_options.filters ? m_options.filters(message.text, message.record, message.path)
                                             : AppendToInbox(indexPath, message.record);
      if (filtered < 0) {
        // A file the index may name stays on the list: the next check settles it against the index.
        if (RemoveUnindexedFile(message.path, indexPath, indexBefore)) arrivals->Settled(store::FileNameOf(message.path));
        leaveOnServer(message.number, Format("Error indexing #%d - leaving on server", message.number));
        continue;
      }
      if (filtered == 0) {
        folderChanged = true;
      } else if (m_windows.inbox.Alive()) {
        m_windows.inbox.Post(shell::UM_ADDINDEXENTRY, 0, 0, kit::MakePayload(store::ParseIndexLine(message.record, 0)));
      }
      indexed.push_back(message.number);
      settled.push_back(store::FileNameOf(message.path));
    }
    if (lines.Flush() != 0 && !indexed.empty()) {
      // The lines may not have reached the disk: the messages stay on the server (at worst they
      // arrive twice), and the counter stays before them.
      leaveOnServer(indexed.front(), Format("Error indexing #%d - leaving on server", indexed.front()));
      indexed.clear();
    } else {
      for (const auto& name : settled) arrivals->Settled(name);
    }
    if (remove)
      for (std::int32_t number : indexed) client->Dele(number);
    shell::WritePopCounter(profile, std::min(handledThrough, firstUnsaved - 1));
  };
  auto secureIfDue = [&] {
    if (batch->Count() >= kBatchMessages || batch->Bytes() >= kBatchBytes || batch->Age() >= kBatchAge) secure();
  };

  for (std::int32_t i = start; i <= count && !m_stop.Raised(); ++i) {
    if (!client->Connected()) break;  // dropped mid-check: the rest waits for the next check
    lastWritten = std::min(i - 1, firstUnsaved - 1);
    Status(Format("Retrieving message #%d of %d ...", i, count));
    std::optional<std::string> text;
    for (int attempt = 1; attempt <= kRetrAttempts; ++attempt) {
      text = client->Retr(i);
      if (text && client->TransferComplete()) break;
      text.reset();  // a cut-off transfer is never stored as if it were the message
      if (!client->Connected() || attempt == kRetrAttempts) break;
      secure();  // nothing written waits through the pauses
      if (!SleepUnlessStopped(Clock(), 1000ms, m_stop)) break;
    }
    TraceLine("\nMessage #%d: %p (%s)\n", i, text ? static_cast<const void*>(text->data()) : nullptr,
              TimeText(Clock()).c_str());
    if (!text) {
      if (!client->Connected()) break;
      secure();
      kit::Dialogs().Alarm(kit::WA_WARNING);
      Status(Format("Error fetching #%d - skipped", i));
      SleepUnlessStopped(Clock(), 3000ms, m_stop);
      handledThrough = i;
      continue;
    }
    ++fetched;
    const SaveResult saved = batch->Add(i, std::move(*text));
    text.reset();
    handledThrough = i;
    if (saved != SaveResult::Saved) {
      secure();
      leaveOnServer(i, saved == SaveResult::NotCreated ? Format("Error saving #%d - leaving on server", i)
                                                       : Format("Error writing #%d (disk full?) - leaving on server", i));
      continue;
    }
    TraceLine("\nDone!! (%s)\n", TimeText(Clock()).c_str());
    secureIfDue();
  }
  secure();
  if (remove && client->Connected())
    for (std::int32_t i = 1; i < start && i < firstUnsaved; ++i) client->Dele(i);

  client->SetProgress(nullptr);
  client->Quit();
  m_client = nullptr;
  // Leave-on-server mode: after a check that fetched anything the counter moves past every message
  // handled (to the server count when all went well); otherwise it stays where the last message
  // left it.
  if (!remove && handledThrough >= start)
    shell::WritePopCounter(profile, fetched > 0 ? std::min(handledThrough, firstUnsaved - 1) : lastWritten);
  if (folderChanged) m_windows.folders.Post(shell::UM_FOLDERSCHANGED);
  return static_cast<std::int16_t>(fetched);
}

int MailThread::ImportLocal(const Conversation& conversation, const NewFileList& files, bool remove) {
  std::string mailPath = shell::FieldText(conversation.Settings().localMailPath);
  while (mailPath.size() > 1 && mailPath.back() == '/') mailPath.pop_back();
  const std::string& inboxIndex = conversation.indexPath;  // where the window pointed the thread, as for POP3
  const int total = static_cast<int>(files.Count());
  m_importedThrough = 0;
  store::RemoveInterruptedArrivals(inboxIndex);
  if (total == 0) return 0;
  const std::unique_ptr<store::PendingArrivals> arrivals = TakeArrivals(inboxIndex);
  if (!arrivals) return kStoreUnavailable;
  bool failed = false;
  int number = 0;
  for (const auto& file : files.Files()) {
    if (m_stop.Raised()) break;  // what is taken in is durable; the rest waits in place
    ++number;
    Status(Format("Importing message #%d of %d ...", number, total));
    const std::string source = mailPath + "/" + file.name;

    // The delivery agent holds an exclusive lock on a file while it writes it; a file that is
    // still locked (or still empty) after a minute is passed over and stays in place.
    std::string text;
    bool read = false;
    for (int retry = 0; retry <= kOpenRetries && !read; ++retry) {
      if (retry > 0) {
        if (m_stop.Raised()) break;
        Clock().Sleep(500ms);
      }
      const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) break;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        text.clear();
        read = ReadAllFrom(fd, text) && !text.empty();
        if (!read && !text.empty()) retry = kOpenRetries;  // a read error is not waited out
      } else if (errno != EWOULDBLOCK) {
        retry = kOpenRetries;
      }
      ::close(fd);
    }
    if (!read) continue;

    std::string path, record;
    const SaveResult saved = SaveReceivedMessage(text, inboxIndex, *arrivals, path, record, Clock());
    int indexed = 0;
    if (saved == SaveResult::Saved) {
      const off_t indexBefore = FileSize(inboxIndex);
      indexed = AppendToInbox(inboxIndex, record);
      // A file the index may name stays on the list: the next check settles it against the index.
      if (indexed > 0 || RemoveUnindexedFile(path, inboxIndex, indexBefore)) arrivals->Settled(store::FileNameOf(path));
    }
    if (saved != SaveResult::Saved || indexed < 0) {
      kit::Dialogs().Alarm(kit::WA_WARNING);
      Status(saved == SaveResult::NotCreated   ? Format("Error saving #%d - leaving on server", number)
             : saved == SaveResult::NotWritten ? Format("Error writing #%d (disk full?) - leaving on server", number)
                                               : Format("Error indexing #%d - leaving on server", number));
      SleepUnlessStopped(Clock(), 3000ms, m_stop);
      failed = true;
      continue;
    }
    if (!failed) m_importedThrough = file.modified;
    if (m_windows.inbox.Alive())
      m_windows.inbox.Post(shell::UM_ADDINDEXENTRY, 0, 0, kit::MakePayload(store::ParseIndexLine(record, 0)));
    if (remove) {
      ::unlink(source.c_str());
      kit::SyncDirectoryOf(source);
    }
  }
  return total;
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

int MailThread::Purge() {
  SemaphoreHold network(m_networkLock);
  // The request is taken with the path and the settings: a log-out takes back a request before it
  // empties the path, so a purge asked for by one user never reaches another's server.
  Conversation conversation;
  std::int32_t count = 0;
  {
    std::lock_guard lock(m_pathLock);
    conversation = Conversation{m_indexPath, shell::PublishedSettings()};
    count = m_purgeCount.exchange(0);
  }
  if (count <= 0 || conversation.indexPath.empty()) return 0;
  int code = 0;
  auto client = OpenPop3(conversation.published, m_options.pop3, m_options.clock, &m_stop, code, m_windows.main);
  if (code == 0)
    for (std::int32_t i = 1; i <= count; ++i) {
      Status(Format("Purging message #%d of %d ...", i, count));
      client->Dele(i);
    }
  const bool quit = client->Connected() && client->Quit();
  if (code != 0) return code;
  // Stopped before its QUIT was answered, the server deleted nothing (RFC 1939 section 6): the
  // counter stays as it was.
  if (!quit && m_stop.Raised()) return 0;
  m_nextIndex = 1;
  shell::WritePopCounter(conversation.published.profileFile, 0);
  return count;
}

}  // namespace work
