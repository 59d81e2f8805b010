#pragma once
// The websocket that carries the signaling messages of a call between this
// client and the signaling server: a secure websocket (wss) whose server
// certificate is verified against the system's trusted roots plus the CA
// file the settings name (settings().caFile()), with the opening handshake
// checked by Qt WebSockets. It hands every received text message to its
// owner and sends whatever text the owner gives it. The upgrade request
// presents the owner's login credential as "Authorization: Bearer ..."
// (the server knows who is connected from it); it is never logged.
//
// Not connected -> (connect succeeds) open -> (the server closes, the
// network fails, or close() is called) ended. An ended instance is not
// reopened. onOpen is reported at most once; onClose once per ended
// connection and once for a connection that failed to open (code 500 and
// the error's text). All of it runs on the UI thread.

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWebSocket;

namespace tixo::calls {

class SimpleWebSocket : public QObject {
  Q_OBJECT
 public:
  // The bound of the opening (TCP, TLS and the handshake) before it counts
  // as failed.
  static constexpr int kOpenBoundMs = 30000;

  explicit SimpleWebSocket(QUrl url, QObject* parent = nullptr);
  ~SimpleWebSocket() override;

  QUrl url;
  // Presented on the upgrade when not empty; set before connect().
  QString credential;
  std::function<void()> onOpen;
  std::function<void(QString message)> onMessage;
  // The code and reason the connection ended with (either may be none).
  std::function<void(std::optional<int> code, std::optional<QString> reason)> onClose;

  // Opens the connection; completes once it is open or has failed. Never
  // throws: every failure ends in onClose. A second call does nothing.
  QCoro::Task<> connect();
  // One text message; nothing without an open connection.
  void send(const QString& text);
  // Closes an open connection (its end reaches onClose); a second call, or
  // one without a connection, does nothing.
  void close();

  bool isOpen() const { return webSocket_ != nullptr && !ended_; }

 Q_SIGNALS:
  // A text message went out (for logs and observers).
  void sent(const QString& text);

 private:
  void failed(const QString& error);
  void ended();

  QWebSocket* webSocket_ = nullptr;  // the open connection; none before a successful connect
  // Ends an opening still under way (the object is going away).
  std::function<void()> abandonOpening_;
  bool connectStarted_ = false;
  bool closeRequested_ = false;
  bool ended_ = false;
};

}  // namespace tixo::calls
