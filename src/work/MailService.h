#pragma once
// The mail service: owns the background threads (retrieval, send, worker, print), the network lock
// they take turns on, the store paths of the profile logged in, and the order in which a profile
// switch reaches them. Windows ask it and listen to it (through posted messages); none owns a
// thread. Every call runs on the window thread unless it says otherwise.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kit/MutexSemaphore.h"
#include "kit/Window.h"
#include "store/MailList.h"
#include "store/MailMessage.h"
#include "work/MailThread.h"
#include "work/PrintThread.h"
#include "work/SendThread.h"
#include "work/WorkerThread.h"

namespace shell {
struct UserSettings;
}

namespace work {

// Where one profile's mail is kept; every path is empty while nobody is logged in.
struct StorePaths {
  std::string inboxIndex;
  std::string outboxIndex;
  std::string folderList;
  static StorePaths Of(const shell::UserSettings& settings);
  bool operator==(const StorePaths&) const = default;
};

// Whoever keeps the outbox's list in memory (the outbox view): a message stored for sending is
// added to that list, so that no later save of the list drops it.
class OutboxKeeper {
 public:
  virtual ~OutboxKeeper() = default;
  // The outbox list, loaded; null when there is none.
  virtual store::MailList* OutboxList() = 0;
  // An entry was added to it.
  virtual void OutboxChanged() = 0;
};

class MailService {
 public:
  struct Windows {
    kit::WindowRef main;     // status texts, progress, clock, counts, mismatch, retry, UM_NOSAVEFAILED
    kit::WindowRef inbox;    // UM_ADDINDEXENTRY
    kit::WindowRef outbox;   // UM_ENTRYSENT, UM_QUEUEUNSENT
    kit::WindowRef folders;  // UM_FOLDERSCHANGED
  };
  struct Options {
    MailThread::Options retrieval;  // its filter step and network lock are the service's
    SendThread::Options sending;
    WorkerThread::Options worker;
  };

  // Publishes the program-wide record, then starts the retrieval, send and worker threads on the
  // store it names. The print thread starts later (StartPrinting): it needs the window's printer.
  explicit MailService(Windows windows, Options options = {});
  // Stops every thread (StopThreads).
  ~MailService();
  MailService(const MailService&) = delete;
  MailService& operator=(const MailService&) = delete;

  // Ends the worker, print, send and retrieval threads in that order: the send thread takes turns
  // on the network lock with the retrieval thread, and the others post to views about to go.
  void StopThreads();
  // Replaces the send thread (tests point it at their servers).
  void StartSending(SendThread::Options options);
  // Starts the print thread and offers it to the message windows and editors; replaces one before.
  void StartPrinting(PrintThread::Options options);

  // --- Profiles. A check, purge or send works from the store and settings current when it begins;
  // the order below keeps it from ever pairing one user's store with another's server.
  //
  // The program-wide record as it stands now is what checks and sends take from now on.
  void Publish();
  // Log-out: a purge asked for and not begun and every queued message are taken back (they stay
  // unsent in their outbox), checks and filters stop storing anywhere; then `replaceRecord` changes
  // the program-wide record, and that is published.
  void LeaveProfile(const std::function<void()>& replaceRecord);
  // Log-in (or a new profile saved): as LeaveProfile, then `loadRecord` makes the record the
  // profile's; it is published before checks and filters are pointed at the store it names.
  void EnterProfile(const std::function<void()>& loadRecord);
  const StorePaths& Paths() const { return m_paths; }

  // --- Retrieval.
  void CheckNow();
  // Asks for a purge of server messages 1..count.
  void Purge(std::int32_t count);
  // The server's next message to fetch is `count` + 1.
  void SetNextIndex(std::int32_t count);
  // -1 while the main window is active; from 0 it counts new mail that waits unread.
  void SetBackgroundCount(std::int32_t value);
  // Held by whatever writes the inbox index besides a check (a rebuild).
  bMutexSemaphore& NetworkLock() { return m_networkLock; }

  // --- Sending.
  using Release = SendThread::Release;
  // Queues a message file for the send thread (`keep`: it stays in its outbox once sent) and, with
  // Release::Yes, lets the thread make a pass. False when there is no send thread.
  bool Queue(const std::string& path, const std::string& fileName, bool keep, Release release = Release::Yes);
  // Queues a message of the outbox by its file name; false when the outbox holds no such file.
  bool QueueFromOutbox(const std::string& fileName, bool keep);
  // Lets the send thread make another pass over its queue.
  void RunSendPass();
  // At each check time: another pass when a failed send waits in the queue.
  void RetrySending();
  // A new outbox file and entry for a message written in any window: its file name, or none with
  // `problem` saying why (no one logged in, the disk refused).
  std::optional<std::string> StoreOutgoing(const store::MailMessage& message, std::string& problem);
  // The outbox view, while it exists; null: the service reads and writes the outbox index itself.
  void SetOutboxKeeper(OutboxKeeper* keeper) { m_outboxKeeper = keeper; }

  // The threads, for the windows' own questions and tests; null once stopped.
  MailThread* Retrieval() const { return m_retrieval.get(); }
  SendThread* Sender() const { return m_sender.get(); }
  PrintThread* Printing() const { return m_printer.get(); }
  WorkerThread* Worker() const { return m_worker.get(); }

 private:
  // Points the retrieval thread, its filters and the registered filter manager at `paths`.
  void PointAt(StorePaths paths);
  // Any thread: the inbox index the filters file into now.
  std::string FilterInbox() const;
  void StopPrinting();

  Windows m_windows;
  Options m_options;
  bMutexSemaphore m_networkLock;
  StorePaths m_paths;
  // The inbox the filter step files against; the retrieval thread reads it, the window thread
  // replaces it at a log-in or log-out.
  mutable std::mutex m_filterLock;
  std::string m_filterInbox;
  OutboxKeeper* m_outboxKeeper = nullptr;
  std::unique_ptr<MailThread> m_retrieval;
  std::unique_ptr<SendThread> m_sender;
  std::unique_ptr<WorkerThread> m_worker;
  std::unique_ptr<PrintThread> m_printer;
};

}  // namespace work
