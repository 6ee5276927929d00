#pragma once
// The send thread: delivers the outbox messages queued for it, one pass over its queue each time
// the window thread lets it through the run gate.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/Clock.h"
#include "kit/MutexSemaphore.h"
#include "kit/Queue.h"
#include "kit/StopSignal.h"
#include "kit/Thread.h"
#include "kit/Window.h"
#include "net/ClientOptions.h"
#include "net/Pop3Client.h"
#include "work/RunGate.h"
#include "work/SendQueueEntry.h"

namespace store {
class MailMessage;
}
namespace shell {
struct SettingsSnapshot;
}

namespace work {

inline constexpr const char* kProgramVersion = "0.99n";

class SendThread {
 public:
  struct Windows {
    kit::WindowRef main;    // status texts, progress, UM_NOSAVEFAILED
    kit::WindowRef outbox;  // UM_ENTRYSENT
  };
  struct Options {
    kit::Clock* clock = nullptr;  // null: the program's clock
    std::optional<net::Pop3Options> pop3;  // unset: the program's POP3 port
    net::ClientOptions smtp;
    // Without the thread (tests drive ProcessEntry and Pass themselves).
    bool startThread = true;
  };

  // `networkLock` is the retrieval thread's: fetching and sending never overlap. The constructing
  // (window) thread takes the run gate and keeps it.
  SendThread(bMutexSemaphore& networkLock, Windows windows, Options options);
  ~SendThread();
  SendThread(const SendThread&) = delete;
  SendThread& operator=(const SendThread&) = delete;

  // Asks the thread to end without waiting for it: a conversation in flight stops at once (its
  // blocked connect, receive or send wakes), keeps what is already durable and reports nothing.
  // The destructor then joins quickly. Owners of several threads ask each before joining any.
  // Called on the constructing (window) thread, like the destructor.
  void RequestStop();

  enum class Release { No, Yes };
  // Queues a message unless the same message is queued already (result 1, the new entry freed);
  // 0 when added. With Release::Yes the thread is let through the gate for one pass.
  int Enqueue(const std::string& fileName, bool keep, const std::string& outboxEntry, Release release);
  // Lets the thread make one more pass over its queue (the window's answer to UM_RETRYSEND).
  void RunPass();
  // Withdraws every queued message (at log-out: they belong to the user leaving, and must not go
  // out under the next user's settings). They stay unsent in their outbox. A message already being
  // sent finishes.
  void WithdrawQueued() { ++m_generation; }

  std::size_t Queued() const { return m_queue.Count(); }
  // The last message tried could not be sent and waits at the head of the queue for a later pass.
  // Only this thread sets and clears it; the window asks for a retry pass while it is set.
  bool RetryDue() const { return m_failed; }

  // One pass over the queue, as the thread makes it after passing the gate.
  void Pass();
  // Sends the entry at the head of the queue. False when nothing could be tried (automatic work
  // off, no entry): the pass then ends, leaving the entry queued.
  bool ProcessEntry();

 private:
  void Body();
  bool SendViaPop3(const shell::SettingsSnapshot& account, const store::MailMessage& message);
  bool SendViaSmtp(const shell::SettingsSnapshot& account, store::MailMessage& message);
  // Sends one prepared text in pieces with progress; false at the first piece refused.
  template <class Client>
  bool SendPieces(Client& client, const std::string& text);
  template <class Client>
  bool SendEachPiece(Client& client, const std::string& text);
  void Finish(SendQueueEntry& entry, bool sent);
  void Status(std::string text);
  void Progress(int percent);
  kit::Clock& Clock() const;

  bMutexSemaphore& m_networkLock;
  Windows m_windows;
  Options m_options;
  RunGate m_gate;
  tQueue<SendQueueEntry> m_queue;
  kit::StopSignal m_stop;
  std::atomic<std::uint32_t> m_generation{0};
  std::atomic<bool> m_failed{false};
  // The "SMTP service unavailable" alarm has sounded for the current run of failures.
  std::atomic<int> m_unavailableReported{0};
  std::unique_ptr<bThread> m_thread;
};

}  // namespace work
