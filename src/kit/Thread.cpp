#include "kit/Thread.h"

#include <pthread.h>

bThread::bThread(std::string name, std::function<void()> body) : m_name(std::move(name)) {
  m_thread = std::thread([threadName = m_name, body = std::move(body)] {
    // Linux limits thread names to 15 characters; the name only helps debuggers.
    ::pthread_setname_np(::pthread_self(), threadName.substr(0, 15).c_str());
    body();
  });
}

bThread::~bThread() { Join(); }

void bThread::Join() {
  if (m_thread.joinable() && !IsCurrent()) m_thread.join();
}
