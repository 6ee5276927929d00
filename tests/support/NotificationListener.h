#pragma once
// A desktop notification service for tests: it owns org.freedesktop.Notifications on a (private)
// bus, records every Notify and CloseNotification call, hands out numbers, and can send the
// signals a real service sends when the user acts on a notification.
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace testing_support {

class NotificationListener : public QDBusVirtualObject {
 public:
  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";
  static constexpr const char* kInterface = "org.freedesktop.Notifications";

  struct Notice {
    QString app, icon, summary, body;
    uint replaces;
    QStringList actions;
    QVariantMap hints;
  };
  std::vector<Notice> notices;
  std::vector<uint> closed;

  explicit NotificationListener(QDBusConnection bus) : m_bus(bus) {}
  // False when the name or the object could not be had.
  bool Serve() {
    return m_bus.registerVirtualObject(kPath, this) && m_bus.registerService(kService);
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QVariantList a = message.arguments();
    if (message.member() == "Notify" && a.size() == 8) {
      const uint replaces = a[1].toUInt();
      notices.push_back({a[0].toString(), a[2].toString(), a[3].toString(), a[4].toString(), replaces,
                         a[5].toStringList(), qdbus_cast<QVariantMap>(a[6])});
      const uint id = replaces != 0 ? replaces : uint(notices.size()) + 40;
      return connection.send(message.createReply(QVariant::fromValue(id)));
    }
    if (message.member() == "CloseNotification" && a.size() == 1) {
      closed.push_back(a[0].toUInt());
      return connection.send(message.createReply());
    }
    return false;
  }
  QString introspect(const QString&) const override { return {}; }

  // What the service sends when the user clicks a notification (action "default") or closes it.
  void Invoke(uint id, const QString& action) { Signal("ActionInvoked", {id, action}); }
  void Close(uint id, uint reason) { Signal("NotificationClosed", {id, reason}); }

 private:
  void Signal(const char* name, const QVariantList& args) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, name);
    signal.setArguments(args);
    m_bus.send(signal);
  }

  QDBusConnection m_bus;
};

}  // namespace testing_support
