// The POP3 part of a check: fetching, storing and announcing each message, in durable groups.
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

constexpr int kRetrAttempts = 21;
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

}  // namespace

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

}  // namespace work
