#pragma once
// Posted window messages. Any thread may post a message to a window; the window handles it later on
// its own thread. A message may carry an owned payload (a text, an index entry, ...): it belongs to
// the message, so it is freed with the message whether or not the window still exists to take it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace kit {

struct Payload {
  virtual ~Payload() = default;
};

template <class T>
struct PayloadOf final : Payload {
  explicit PayloadOf(T v) : value(std::move(v)) {}
  T value;
};

template <class T>
std::unique_ptr<Payload> MakePayload(T value) {
  return std::make_unique<PayloadOf<T>>(std::move(value));
}

struct PostedMessage {
  int id = 0;
  std::intptr_t mp1 = 0;
  std::intptr_t mp2 = 0;
  std::unique_ptr<Payload> payload;

  // The payload as a T, or null when there is none or it holds another type.
  template <class T>
  T* PayloadAs() const {
    auto* p = dynamic_cast<PayloadOf<T>*>(payload.get());
    return p ? &p->value : nullptr;
  }
};

class Window;

// A thread-safe way to reach a window that may be destroyed at any time. Threads keep one of these
// instead of a window pointer; posting to a destroyed window drops the message (and its payload).
class WindowRef {
 public:
  WindowRef() = default;
  bool Post(int id, std::intptr_t mp1 = 0, std::intptr_t mp2 = 0, std::unique_ptr<Payload> payload = nullptr) const;
  bool Alive() const;
  explicit operator bool() const { return Alive(); }

 private:
  friend class Window;
  struct Link {
    std::mutex lock;
    Window* window = nullptr;
  };
  explicit WindowRef(std::shared_ptr<Link> link) : m_link(std::move(link)) {}
  std::shared_ptr<Link> m_link;
};

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowRef Ref() const { return WindowRef(m_link); }
  bool Post(int id, std::intptr_t mp1 = 0, std::intptr_t mp2 = 0, std::unique_ptr<Payload> payload = nullptr) {
    return Ref().Post(id, mp1, mp2, std::move(payload));
  }

 protected:
  // Queues the message for handling on the window's thread. Called from any thread; must not block.
  virtual void Enqueue(PostedMessage message) = 0;
  // Stops further deliveries. A derived class calls this first in its destructor, so that no post
  // reaches a half-destroyed window.
  void StopPosts();

 private:
  friend class WindowRef;
  std::shared_ptr<WindowRef::Link> m_link;
};

}  // namespace kit
