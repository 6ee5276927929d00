#pragma once
// bThread: a named thread that starts running its body in its constructor.
#include <functional>
#include <string>
#include <thread>

class bThread {
 public:
  bThread(std::string name, std::function<void()> body);
  virtual ~bThread();
  bThread(const bThread&) = delete;
  bThread& operator=(const bThread&) = delete;

  const std::string& Name() const { return m_name; }
  // Waits for the body to return. The destructor joins as well, so whoever owns a looping thread
  // must make its body return first.
  void Join();
  bool IsCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

 private:
  std::string m_name;
  std::thread m_thread;
};
