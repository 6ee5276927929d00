#pragma once
// The retrieval thread: every 200 ms it looks whether a check is due, then fetches new messages from
// the POP3 server or takes in the files the local delivery agent left, stores each in the inbox and
// announces it. It also purges the server on request. Its checks and purges hold the network lock
// (the mail service's, or one of its own) that makes them and outgoing messages take turns.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/Clock.h"
#include "kit/MutexSemaphore.h"
#include "kit/StopSignal.h"
#include "kit/Thread.h"
#include "kit/Window.h"
#include "net/Pop3Client.h"
#include "shell/Session.h"
#include "store/PendingArrivals.h"

namespace work {

class NewFileList;

class MailThread {
 public:
  struct Windows {
    kit::WindowRef main;     // status texts, progress, clock, counts, mismatch, retry
    kit::WindowRef inbox;    // UM_ADDINDEXENTRY
    kit::WindowRef folders;  // UM_FOLDERSCHANGED
  };
  // Hands a stored new message to the filters: its text, its index line and its file's path.
  // Returns -1 when its index line could not be written to the inbox index (the message then stays
  // on the server), 0 when a filter took it out of the inbox, positive when it stays in the inbox
  // (its line appended to the inbox index).
  using FilterStep = std::function<int(const std::string& text, const std::string& record, const std::string& path)>;
  struct Options {
    kit::Clock* clock = nullptr;           // null: the program's clock
    std::optional<net::Pop3Options> pop3;  // unset: the program's POP3 port
    FilterStep filters;                    // empty: every message stays in the inbox
    bool startThread = true;               // tests drive Polling and Purge themselves
    bMutexSemaphore* networkLock = nullptr;  // null: a lock of the thread's own
  };

  MailThread(std::string indexPath, Windows windows, Options options);
  ~MailThread();
  MailThread(const MailThread&) = delete;
  MailThread& operator=(const MailThread&) = delete;

  // Asks the thread to end without waiting for it: a conversation in flight stops at once (its
  // blocked connect, receive or send wakes), keeps what is already durable and reports nothing.
  // The destructor then joins quickly. Owners of several threads ask each before joining any.
  void RequestStop();

  // Set by the main window; read by the thread at every tick. An empty index path (nobody logged
  // in) makes every check do nothing. A check takes the path together with the published settings,
  // so the window publishes a profile's settings before it points the thread at that profile's
  // inbox, and empties the path before it publishes another's: a check never pairs one user's
  // inbox with another's server.
  void SetIndexPath(std::string path);
  void SetNextIndex(std::int32_t count) { m_nextIndex = count + 1; }
  void SetBackgroundCount(std::int32_t value) { m_backgroundCount = value; }
  void SetCountdown(std::int32_t milliseconds) { m_countdown = milliseconds; }
  // Asks for a purge of server messages 1..count; 0 takes back a request not yet begun.
  void SetPurgeCount(std::int32_t count);

  bMutexSemaphore& NetworkLock() { return m_networkLock; }

  std::int32_t NextIndex() const { return m_nextIndex; }
  std::int32_t ServerCount() const { return m_serverCount; }
  std::int32_t Countdown() const { return m_countdown; }
  std::int32_t BackgroundCount() const { return m_backgroundCount; }

  // What a check returns when the inbox directory cannot be stored into (the status says why):
  // nothing was fetched and nothing acknowledged.
  static constexpr int kStoreUnavailable = -10;

  // One check, as the loop runs it when the countdown has run out.
  void Polling();
  // The purge asked for, if any: deletes server messages 1..count; the number deleted, or a
  // negative stage code.
  int Purge();

  // The default filter step: appends the index line to the inbox index, durably.
  static int AppendToInbox(const std::string& indexPath, const std::string& record);

 private:
  // What one check or purge works from, taken together when it begins: the inbox the window pointed
  // the thread at and the settings published with it.
  struct Conversation {
    std::string indexPath;
    shell::SettingsSnapshot published;
    const shell::UserSettings& Settings() const { return published.settings; }
  };
  Conversation TakeConversation() const;
  // The POP3 part of a check, under the network lock: the number fetched or a negative stage code;
  // nothing when the counters disagree (the window is asked to decide, and the check ends there).
  std::optional<int> CheckPop3(const Conversation& conversation);
  // The local part of a check, under the network lock: the number of files taken in hand.
  int CheckLocal(const Conversation& conversation);
  // Fetches messages start..server count; the number fetched, a negative stage code, or
  // kStoreUnavailable.
  int RetrievePop3(const Conversation& conversation, std::int32_t start, bool remove);
  // Takes in the listed files of the mail path; the number of files taken in hand, or
  // kStoreUnavailable.
  int ImportLocal(const Conversation& conversation, const NewFileList& files, bool remove);
  void Exec();
  void Status(std::string text);
  void Progress(std::int32_t value);
  std::string IndexPath() const;
  kit::Clock& Clock() const;
  // The pending-arrivals list of the inbox, for one check; null (with the status said) when it
  // cannot be had.
  std::unique_ptr<store::PendingArrivals> TakeArrivals(const std::string& indexPath);

  Windows m_windows;
  Options m_options;
  bMutexSemaphore m_ownNetworkLock;
  bMutexSemaphore& m_networkLock;

  // The index path is replaced by the window thread at a log-in or log-out; the purge request is
  // taken back at a log-out.
  mutable std::mutex m_pathLock;
  std::string m_indexPath;
  std::atomic<std::int32_t> m_purgeCount{0};
  std::atomic<std::int32_t> m_nextIndex{-1};
  std::atomic<std::int32_t> m_backgroundCount{-1};
  std::atomic<std::int32_t> m_serverCount{0};
  std::int32_t m_tick = 200;
  // The status text of the last failed POP3 opening; this thread's own.
  std::string m_pop3Failure;
  std::atomic<std::int32_t> m_countdown{0};
  kit::StopSignal m_stop;

  // Progress of the message being fetched.
  std::int32_t m_fullSize = 0;
  std::int32_t m_sum = 0;
  net::Pop3Client* m_client = nullptr;
  // The last write time of the newest file of the last import that was taken in with every file
  // before it: the start date never moves past a file that could not be stored.
  std::int64_t m_importedThrough = 0;

  std::unique_ptr<bThread> m_thread;
};

}  // namespace work
