/*
 * Receives requests from later starts of the program over a local socket and turns them into Qt
 * signals. Accept takes each new connection, drops peers of another user, and feeds incoming bytes
 * to a per-connection HandoffReader until it has a complete frame, rejects it, or the patience
 * timer runs out. A complete frame is acknowledged with one byte and passed to Deliver, which asks
 * for the window to be raised and passes on a mailto: request. Offer lets the program's own
 * argument reach the same mailto signal from the event loop.
 */
#include "desktop/ui/InstanceServer.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "desktop/Handoff.h"

namespace desktop::ui {
InstanceServer::InstanceServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
  // UserAccessOption makes the socket file accessible only to the user running the program.
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::Accept);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Listen(const QString& socketPath) {
  const QString path = QFileInfo(socketPath).absoluteFilePath();
  // Removes a stale socket file so that listen does not fail on it.
  QLocalServer::removeServer(path);
  return m_server->listen(path);
}

QString InstanceServer::ErrorText() const { return m_server->errorString(); }

void InstanceServer::Offer(const QString& text) {
  // Deferred with a zero timer so that it arrives after the caller has connected its slots; unlike
  // a handed-over request, it does not raise the window.
  QTimer::singleShot(0, this, [this, text] {
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) emit mailtoRequested(text);
  });
}

void InstanceServer::Accept() {
  // Drains every pending connection, since one newConnection signal may stand for several.
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    if (!PeerIsSameUser(int(socket->socketDescriptor()))) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto reader = std::make_shared<HandoffReader>();
    // The reader lives as long as the connection's handler does.
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader] {
      const QByteArray bytes = socket->readAll();
      switch (reader->Feed(std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        case HandoffReader::State::NeedMore:
          return;
        case HandoffReader::State::Complete:
          // The acknowledgement is written and flushed before disconnecting, so the peer learns
          // its request arrived.
          socket->write(QByteArray(1, kHandoffAck));
          socket->flush();
          socket->disconnectFromServer();
          Deliver(QString::fromUtf8(reader->Text().data(), qsizetype(reader->Text().size())));
          return;
        case HandoffReader::State::Invalid:
          socket->abort();
          return;
      }
    });
    // A socket is freed only once it has disconnected, on whichever path closes it.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The socket is the timer's context, so a socket already deleted cancels its timer; aborting
    // one already closed does nothing harmful.
    QTimer::singleShot(kPeerPatienceMs, socket, [socket] { socket->abort(); });
  }
}

void InstanceServer::Deliver(const QString& text) {
  emit raiseRequested();
  // Raising comes first, so the window is in front before a mail window opens for the request.
  if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) emit mailtoRequested(text);
}

void RaiseWindow(QWidget* window) {
  if (!window) return;
  // Clears the minimised flag while keeping other state flags, so a maximised window comes back
  // maximised.
  window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace desktop::ui
