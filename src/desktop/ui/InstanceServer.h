#pragma once
// The running instance's end of the hand-over: a local socket in the data directory, private to the
// user, that later starts of the program send their request to. Each connection brings one frame; a
// peer running as another user, a frame past the size limit or a peer that stays silent is dropped.
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace desktop::ui {

class InstanceServer : public QObject {
  Q_OBJECT

 public:
  explicit InstanceServer(QObject* parent = nullptr);
  ~InstanceServer() override;

  // Listens on `socketPath` (absolute or relative to the working directory). A socket file left by an
  // instance that crashed is replaced: the caller holds the instance lock, so no one else listens
  // there. False when the socket cannot be made (a path too long for a socket address, for one);
  // later starts are then refused as before.
  bool Listen(const QString& socketPath);
  QString ErrorText() const;

  // The program's own start argument goes the same way as a handed-over one, once the message loop
  // runs, so that whoever is connected to the signals sees both alike.
  void Offer(const QString& text);

  // How long a connected peer may take to send its frame.
  static constexpr int kPeerPatienceMs = 5000;

 signals:
  // Every accepted request: the window is to come to the front.
  void raiseRequested();
  // A request that carried a mailto: address.
  void mailtoRequested(const QString& uri);

 private:
  void Accept();
  void Deliver(const QString& text);

  QLocalServer* m_server;
};

// Brings a top-level window to the front, out of its minimised state.
void RaiseWindow(QWidget* window);

}  // namespace desktop::ui
