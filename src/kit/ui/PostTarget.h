#pragma once
// Posted window messages for Qt windows: a message posted from any thread becomes an event of the
// window, handled on the window thread by OnPosted(). Messages still queued when the window is
// destroyed are discarded by Qt together with their payloads.
#include <QCoreApplication>
#include <QEvent>

#include "kit/Window.h"

namespace kit::ui {

class PostedEvent final : public QEvent {
 public:
  static QEvent::Type EventType() {
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
  }
  explicit PostedEvent(kit::PostedMessage m) : QEvent(EventType()), message(std::move(m)) {}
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
    QCoreApplication::postEvent(this, new PostedEvent(std::move(message)));
  }

  bool event(QEvent* e) override {
    if (e->type() == PostedEvent::EventType()) {
      OnPosted(static_cast<PostedEvent*>(e)->message);
      return true;
    }
    return QtBase::event(e);
  }
};

}  // namespace kit::ui
