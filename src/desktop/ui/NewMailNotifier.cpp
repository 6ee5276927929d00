#include "desktop/ui/NewMailNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace desktop::ui {
namespace {
// The desktop entry's name: the service shows the program's name and icon from it.
constexpr const char* kDesktopEntry = "org.ostrail.Ostrail";
constexpr const char* kDefaultAction = "default";
}  // namespace

QString NewMailText(long count) {
  return count == 1 ? QStringLiteral("1 new message") : QStringLiteral("%1 new messages").arg(count);
}

NewMailNotifier::NewMailNotifier(QObject* parent) : NewMailNotifier(QDBusConnection::sessionBus(), parent) {}

NewMailNotifier::NewMailNotifier(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus) {
  if (!m_bus.isConnected()) return;
  m_bus.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(OnActionInvoked(uint, QString)));
  m_bus.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(OnClosed(uint, uint)));
}

void NewMailNotifier::Announce(long count) {
  if (!m_bus.isConnected() || count <= 0) return;
  // Until the service names the notification on show, a new one could only be added beside it:
  // the latest count waits for the answer and then replaces it.
  if (m_inFlight) {
    m_nextCount = count;
    m_withdrawNext = false;
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
  QVariantMap hints;
  hints.insert("desktop-entry", QString::fromLatin1(kDesktopEntry));
  hints.insert("category", QStringLiteral("email.arrived"));
  call << QStringLiteral("Ostrail") << m_id << QString::fromLatin1(kDesktopEntry) << QStringLiteral("New mail")
       << NewMailText(count) << QStringList{QString::fromLatin1(kDefaultAction), QStringLiteral("Show")} << hints
       << -1;
  m_inFlight = true;
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    QDBusPendingReply<uint> reply = *w;
    w->deleteLater();
    m_inFlight = false;
    // No service (or one that failed) leaves nothing on show; that is all.
    if (!reply.isError()) m_id = reply.value();
    if (m_nextCount > 0) {
      const long next = m_nextCount;
      m_nextCount = 0;
      Announce(next);
    } else if (m_withdrawNext) {
      m_withdrawNext = false;
      Withdraw();
    }
  });
}

void NewMailNotifier::Withdraw() {
  if (!m_bus.isConnected()) return;
  if (m_inFlight) {
    m_nextCount = 0;
    m_withdrawNext = true;
    return;
  }
  if (m_id == 0) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
  call << m_id;
  m_bus.asyncCall(call);
  m_id = 0;
}

void NewMailNotifier::OnActionInvoked(uint id, const QString& action) {
  if (id != 0 && id == m_id && action == QLatin1String(kDefaultAction)) emit activated();
}

void NewMailNotifier::OnClosed(uint id, uint) {
  if (id != 0 && id == m_id) m_id = 0;
}

}  // namespace desktop::ui
