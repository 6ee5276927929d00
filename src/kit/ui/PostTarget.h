#pragma once
// Posted window messages for Qt windows: a message posted from any thread becomes an event of the
// window, handled on the window thread by OnPosted(). Messages still queued when the window is
// destroyed are discarded by Qt together with their payloads.
#include <QCoreApplication>
#include <QEvent>

#include "kit/Window.h"

namespace kit::ui {

// Qt hands a posted event from the posting thread to the window thread under a lock of its own,
// which ThreadSanitizer cannot see (Qt is not built with it): without these declarations a TSan
// build reports every message's contents as a race. The hand-over is all they declare, so a real
// race on what a message carries, or on anything else, is still reported.
#if defined(__SANITIZE_THREAD__)
#define OSTR_TSAN_HANDOVER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OSTR_TSAN_HANDOVER 1
#endif
#endif
#ifdef OSTR_TSAN_HANDOVER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
inline void HandOver(void* event) { __tsan_release(event); }
inline void TakeOver(void* event) { __tsan_acquire(event); }
#else
inline void HandOver(void*) {}
inline void TakeOver(void*) {}
#endif

class PostedEvent final : public QEvent {
 public:
  static QEvent::Type EventType() {
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
  }
  explicit PostedEvent(kit::PostedMessage m) : QEvent(EventType()), message(std::move(m)) {}
  // Also discarded undelivered, on the window thread.
  ~PostedEvent() override { TakeOver(this); }
  kit::PostedMessage message;
};

// Mixes posting into a Qt widget class: class MailWin : public PostTarget<QMainWindow> { ... }.
template <class QtBase>
class PostTarget : public QtBase, public kit::Window {
 public:
  using QtBase::QtBase;
  ~PostTarget() override { StopPosts(); }

 protected:
  virtual void OnPosted(kit::PostedMessage& message) = 0;

  void Enqueue(kit::PostedMessage message) override {
    auto* event = new PostedEvent(std::move(message));
    HandOver(event);
    QCoreApplication::postEvent(this, event);
  }

  bool event(QEvent* e) override {
    TakeOver(e);  // before its type is read: it may have come from another thread
    if (e->type() == PostedEvent::EventType()) {
      OnPosted(static_cast<PostedEvent*>(e)->message);
      return true;
    }
    return QtBase::event(e);
  }
};

}  // namespace kit::ui
