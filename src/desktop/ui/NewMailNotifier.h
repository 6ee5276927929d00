#pragma once
// New mail announced through the desktop's notification service (the freedesktop Notifications
// interface on the session bus), beside the title flash and the sound. One notification stands for
// the new mail at a time: a later announcement replaces it. Activating it asks for the main window.
// Without a session bus or a notification service nothing is shown and nothing is reported: the
// title and the sound still tell.
#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace desktop::ui {

class NewMailNotifier : public QObject {
  Q_OBJECT

 public:
  // Announces on `bus`; the session bus when none is given.
  explicit NewMailNotifier(QObject* parent = nullptr);
  NewMailNotifier(const QDBusConnection& bus, QObject* parent);

  // Shows, or replaces, the notification for `count` new messages. Returns at once: the service's
  // answer arrives later.
  void Announce(long count);
  // Takes the notification back (the new mail has been seen).
  void Withdraw();

  // The service's number of the notification on show; 0 when none is.
  uint Shown() const { return m_id; }

  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";
  static constexpr const char* kInterface = "org.freedesktop.Notifications";

 signals:
  void activated();

 private slots:
  void OnActionInvoked(uint id, const QString& action);
  void OnClosed(uint id, uint reason);

 private:
  QDBusConnection m_bus;
  uint m_id = 0;
  // One call at a time: what comes while the service has not answered waits for its answer.
  bool m_inFlight = false;
  long m_nextCount = 0;
  bool m_withdrawNext = false;
};

// "1 new message", "3 new messages".
QString NewMailText(long count);

}  // namespace desktop::ui
