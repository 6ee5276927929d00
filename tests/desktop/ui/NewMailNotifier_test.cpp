/*
 * Tests NewMailNotifier against a notification service on a private session bus:
 * NotificationListener on one connection records each notice and close, and can invoke an action
 * or close a notice as a user would. The notifier, on a second connection, sends asynchronously,
 * so Shown() stays 0 until the service answers with an id. Announce replaces the notice on show,
 * Withdraw closes it, and only the default action on its own id raises activated.
 */
#include "desktop/ui/NewMailNotifier.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "support/NotificationListener.h"
#include "support/QtTestApp.h"
#include "support/SessionBus.h"
#include "support/SkipOrFail.h"

namespace desktop::ui {
namespace {

using testing_support::NotificationListener;
using testing_support::ProcessEventsUntil;

TEST(NewMailNotifier, AnnouncesReplacesAndWithdrawsAndItsActivationAsksForTheWindow) {
  testing_support::TestApp();
  testing_support::SessionBus bus;
  if (!bus.Running()) SKIP_OR_FAIL("dbus-daemon is needed for a private session bus");
  // Two separately named connections make the listener and the notifier distinct bus clients; both
  // are disconnected by name only after the notifier's scope ends.
  QDBusConnection service = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "listener");
  ASSERT_TRUE(service.isConnected());
  NotificationListener listener(service);
  ASSERT_TRUE(listener.Serve());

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

    // More mail replaces the notice on show rather than piling up another; counts that come faster
    // than the service answers end in one call with the latest.
    notifier.Announce(2);
    notifier.Announce(3);
    notifier.Announce(4);
    ASSERT_TRUE(ProcessEventsUntil([&] { return listener.notices.size() == 3; }));
    // Waits a further 100 ms to prove no late notice follows.
    ProcessEventsUntil([] { return false; }, 100);
    ASSERT_EQ(listener.notices.size(), 3u);
    EXPECT_EQ(listener.notices[1].body, "2 new messages");
    EXPECT_EQ(listener.notices[2].body, "4 new messages");
    EXPECT_EQ(listener.notices[1].replaces, id);
    EXPECT_EQ(listener.notices[2].replaces, id);

    // Activating another program's notification, or another action, is not ours.
    listener.Invoke(id + 100, "default");
    listener.Invoke(id, "other");
    listener.Invoke(id, "default");
    ASSERT_TRUE(ProcessEventsUntil([&] { return activated.count() > 0; }));
    // One more event pass, so a second activation from the wrong id or action would be counted.
    QApplication::processEvents();
    EXPECT_EQ(activated.count(), 1);

    notifier.Withdraw();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !listener.closed.empty(); }));
    EXPECT_EQ(listener.closed, std::vector<uint>{id});
    EXPECT_EQ(notifier.Shown(), 0u);

    // A notice the user closed is not replaced: the next one stands on its own.
    notifier.Announce(2);
    ASSERT_TRUE(ProcessEventsUntil([&] { return notifier.Shown() != 0; }));
    // Once the service reports the notice closed, the notifier forgets its id, so the next notice
    // replaces nothing.
    listener.Close(notifier.Shown(), 2);
    ASSERT_TRUE(ProcessEventsUntil([&] { return notifier.Shown() == 0; }));
    notifier.Announce(3);
    ASSERT_TRUE(ProcessEventsUntil([&] { return listener.notices.size() == 5 && notifier.Shown() != 0; }));
    EXPECT_EQ(listener.notices[4].replaces, 0u);

    // Mail seen before the service answered: the notice goes once its number is known.
    notifier.Announce(6);
    // Withdrawn before the reply arrives: the close waits for the id, and it must close the id the
    // sixth notice replaced.
    notifier.Withdraw();
    ASSERT_TRUE(ProcessEventsUntil([&] { return listener.closed.size() == 2; }));
    EXPECT_EQ(listener.notices.size(), 6u);
    EXPECT_EQ(listener.closed[1], listener.notices[5].replaces);
    EXPECT_EQ(notifier.Shown(), 0u);
  }
  QDBusConnection::disconnectFromBus("program");
  QDBusConnection::disconnectFromBus("listener");
}

// With no service answering on the bus, Announce and Withdraw must leave Shown at 0 and raise
// nothing.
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

  // A connection that never reached a bus must be accepted too, with no notice shown.
  NewMailNotifier none(QDBusConnection("never-connected"), nullptr);
  none.Announce(2);
  none.Withdraw();
  EXPECT_EQ(none.Shown(), 0u);
}

}  // namespace
}  // namespace desktop::ui
