#pragma once
// A scripted server on 127.0.0.1 for protocol tests: it accepts one connection and plays its script
// in order — sending replies, expecting exact command lines, taking message data, dropping the
// connection or going silent — and records what the client sent, so that a test can check both
// the client's result and the exact order of its commands.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ScriptedServer {
 public:
  struct Step {
    enum class Kind { Send, Expect, ReceiveData, AwaitRead, Close, Hang, Hold };
    Kind kind;
    std::string text;
  };
  // Sends bytes as one write.
  static Step Send(std::string bytes);
  // Reads one line the client sends (without its CR LF) and checks it.
  static Step Expect(std::string line);
  // Takes everything up to and including the terminator (the end of SMTP message data).
  static Step ReceiveData(std::string terminator = "\r\n.\r\n");
  // Waits until the client has read everything sent so far, so that the next Send starts a read of
  // its own: a reply can be cut exactly where a test wants the client's read to end. The client
  // must run in this process (its socket is found by its address).
  static Step AwaitRead();
  // Closes the connection.
  static Step Close();
  // Says nothing more; reads whatever comes until the client goes or the server is finished.
  static Step Hang();
  // A server slow to answer at this point: the script goes on only once the test calls Resume(),
  // so that the test can act while the client waits.
  static Step Hold();

  explicit ScriptedServer(std::vector<Step> script);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::uint16_t Port() const { return m_port; }  // host byte order

  // Waits (a few seconds at most) for the script to end, stops the server and returns every
  // difference from the script: empty when the client did exactly what was expected.
  std::vector<std::string> Finish();
  // The lines received by Expect steps, in order, and the bytes received by ReceiveData steps.
  std::vector<std::string> Lines() const;
  std::string Data() const;
  int Connections() const { return m_connections; }
  // Connections accepted or waiting to be: one the client has made counts at once, whether or not
  // the server's thread has taken it yet, so that a test can tell that none was made without
  // waiting for that thread.
  int ConnectionsMade() const;
  // Waits until the script has reached a Hold step; false when it did not within `limit`.
  bool WaitUntilHeld(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Waits until the script holds at its nth Hold step (counted from 1), for scripts that hold more
  // than once.
  bool WaitUntilHeldAt(int nth, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Lets a held script go on.
  void Resume();

  // A port on 127.0.0.1 where nothing listens (host byte order).
  static std::uint16_t UnusedPort();

 private:
  void Run();
  bool Play(const Step& step);
  // Reads more bytes into m_input; false at end of stream, on error, or when stopped.
  bool ReadMore();
  // The client's end of the connection in this process, or −1.
  int ClientSocket() const;
  bool AwaitClientRead();
  void Problem(std::string text);

  std::vector<Step> m_script;
  int m_listener = -1;
  int m_client = -1;
  std::uint16_t m_port = 0;
  std::string m_input;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_done{false};
  std::atomic<int> m_connections{0};
  mutable std::mutex m_acceptLock;  // held while a connection moves from the backlog to m_client
  std::mutex m_holdLock;
  std::condition_variable m_holdChanged;
  bool m_held = false;
  int m_holds = 0;  // Hold steps reached so far
  bool m_resumed = false;
  mutable std::mutex m_lock;
  std::vector<std::string> m_problems;
  std::vector<std::string> m_lines;
  std::string m_data;
  std::thread m_thread;
};

}  // namespace testing_support
