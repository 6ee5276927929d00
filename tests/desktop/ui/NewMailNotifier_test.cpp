#include "desktop/ui/NewMailNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "support/QtTestApp.h"
#include "support/SessionBus.h"
#include "support/SkipOrFail.h"

namespace desktop::ui {
namespace {

using testing_support::ProcessEventsUntil;

// A notification service on the private bus that records what it is asked and hands out numbers.
class NotificationListener : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Notice {
    QString app, icon, summary, body;
    uint replaces;
    QStringList actions;
    QVariantMap hints;
  };
  std::vector<Notice> notices;
  std::vector<uint> closed;

 public slots:
  uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int) {
    notices.push_back({app, icon, summary, body, replaces, actions, hints});
    return replaces != 0 ? replaces : uint(notices.size()) + 40;
  }
  void CloseNotification(uint id) { closed.push_back(id); }
};

#include "NewMailNotifier_test.moc"

void SendSignal(QDBusConnection& bus, const char* name, const QVariantList& args) {
  QDBusMessage signal = QDBusMessage::createSignal(NewMailNotifier::kPath, NewMailNotifier::kInterface, name);
  signal.setArguments(args);
  bus.send(signal);
}

TEST(NewMailNotifier, AnnouncesReplacesAndWithdrawsAndItsActivationAsksForTheWindow) {
  testing_support::TestApp();
  testing_support::SessionBus bus;
  if (!bus.Running()) SKIP_OR_FAIL("dbus-daemon is needed for a private session bus");
  QDBusConnection service = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "listener");
  ASSERT_TRUE(service.isConnected());
  NotificationListener listener;
  ASSERT_TRUE(service.registerObject(NewMailNotifier::kPath, &listener, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerService(NewMailNotifier::kService));

  QDBusConnection program = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "program");
  {
    NewMailNotifier notifier(program, nullptr);
    QSignalSpy activated(&notifier, &NewMailNotifier::activated);
    notifier.Announce(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return notifier.Shown() != 0; }));
    ASSERT_EQ(listener.notices.size(), 1u);
    const auto& first = listener.notices[0];
    EXPECT_EQ(first.app, "Ostrail");
    EXPECT_EQ(first.summary, "New mail");
    EXPECT_EQ(first.body, "1 new message");
    EXPECT_EQ(first.replaces, 0u);
    EXPECT_EQ(first.hints.value("desktop-entry").toString(), "org.ostrail.Ostrail");
    EXPECT_TRUE(first.actions.contains("default"));
    const uint id = notifier.Shown();

    // More mail replaces the notice on show rather than piling up another.
    notifier.Announce(4);
    ASSERT_TRUE(ProcessEventsUntil([&] { return listener.notices.size() == 2; }));
    EXPECT_EQ(listener.notices[1].replaces, id);
    EXPECT_EQ(listener.notices[1].body, "4 new messages");

    // Activating another program's notification, or another action, is not ours.
    SendSignal(service, "ActionInvoked", {id + 100, QString("default")});
    SendSignal(service, "ActionInvoked", {id, QString("other")});
    SendSignal(service, "ActionInvoked", {id, QString("default")});
    ASSERT_TRUE(ProcessEventsUntil([&] { return activated.count() > 0; }));
    QApplication::processEvents();
    EXPECT_EQ(activated.count(), 1);

    notifier.Withdraw();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !listener.closed.empty(); }));
    EXPECT_EQ(listener.closed, std::vector<uint>{id});
    EXPECT_EQ(notifier.Shown(), 0u);

    // A notice the user closed is not replaced: the next one stands on its own.
    notifier.Announce(2);
    ASSERT_TRUE(ProcessEventsUntil([&] { return notifier.Shown() != 0; }));
    SendSignal(service, "NotificationClosed", {notifier.Shown(), 2u});
    ASSERT_TRUE(ProcessEventsUntil([&] { return notifier.Shown() == 0; }));
    notifier.Announce(3);
    ASSERT_TRUE(ProcessEventsUntil([&] { return listener.notices.size() == 4; }));
    EXPECT_EQ(listener.notices[3].replaces, 0u);
  }
  QDBusConnection::disconnectFromBus("program");
  QDBusConnection::disconnectFromBus("listener");
}

TEST(NewMailNotifier, WithoutAServiceOrABusNothingHappens) {
  testing_support::TestApp();
  testing_support::SessionBus bus;
  if (!bus.Running()) SKIP_OR_FAIL("dbus-daemon is needed for a private session bus");
  QDBusConnection lonely = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "lonely");
  {
    NewMailNotifier notifier(lonely, nullptr);
    QSignalSpy activated(&notifier, &NewMailNotifier::activated);
    notifier.Announce(2);
    notifier.Withdraw();
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_EQ(notifier.Shown(), 0u);
  }
  QDBusConnection::disconnectFromBus("lonely");

  NewMailNotifier none(QDBusConnection("never-connected"), nullptr);
  none.Announce(2);
  none.Withdraw();
  EXPECT_EQ(none.Shown(), 0u);
}

}  // namespace
}  // namespace desktop::ui
