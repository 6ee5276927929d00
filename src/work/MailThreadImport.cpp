// The local part of a check: taking in the files the delivery agent left in the mail path.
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

constexpr int kOpenRetries = 120;
constexpr std::size_t kImportBlock = 2048;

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

}  // namespace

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

}  // namespace work
