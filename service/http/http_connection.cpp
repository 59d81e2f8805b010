#include "http/http_connection.h"

#include "http/http_exchange.h"
#include "http/http_server.h"

#include <QMetaObject>

namespace tixo::server {

namespace {

// The first byte of a TLS record carrying a handshake (the ClientHello).
constexpr char kTlsHandshakeRecord = 0x16;
// A streamed body is read in slices of this size and refilled while less than
// kStreamHighWater bytes wait in the socket, so a 200 MB file never sits in
// memory whole.
constexpr qint64 kStreamSlice = 64 * 1024;
constexpr qint64 kStreamHighWater = 512 * 1024;

}  // namespace

HttpConnection::HttpConnection(int id, qintptr descriptor, HttpServer* server)
    : QObject(server), id_(id), server_(server), socket_(new QSslSocket(this)), parser_(server->limits()) {
  connect(socket_, &QSslSocket::readyRead, this, &HttpConnection::onReadyRead);
  connect(socket_, &QSslSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
  connect(socket_, &QSslSocket::encryptedBytesWritten, this, &HttpConnection::onBytesWritten);
  connect(socket_, &QSslSocket::encrypted, this, [this] {
    mode_ = Mode::Open;
    processInput();
  });
  connect(socket_, &QSslSocket::disconnected, this, &HttpConnection::handleClosed);
  connect(socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    // The peer closing its side is not a failure: what it sent is still read.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    abort();
  });
  // A client that fails the handshake (an untrusted certificate on its side,
  // a protocol mismatch) simply loses the connection.
  connect(socket_, &QSslSocket::sslErrors, this, [](const QList<QSslError>&) {});
  if (!socket_->setSocketDescriptor(descriptor)) {
    mode_ = Mode::Closed;
    return;
  }
  if (!server->tlsEnabled()) mode_ = Mode::Open;
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::onReadyRead() {
  if (mode_ == Mode::Detecting) {
    char first = 0;
    // In unencrypted mode peek() leaves the bytes in the plain socket, so the
    // TLS engine still sees the whole ClientHello after the switch.
    if (socket_->peek(&first, 1) < 1) return;
    if (first == kTlsHandshakeRecord && server_ && server_->tls_) {
      mode_ = Mode::Handshaking;
      socket_->setSslConfiguration(*server_->tls_);
      socket_->startServerEncryption();
      return;
    }
    mode_ = Mode::Open;
  }
  if (mode_ == Mode::Open) processInput();
}

void HttpConnection::processInput() {
  processScheduled_ = false;
  if (processing_) return;  // the running loop below picks up what is new
  processing_ = true;
  while (mode_ == Mode::Open && !exchange_) {
    inbox_.append(socket_->readAll());
    if (inbox_.isEmpty()) break;
    parser_.feed(inbox_);
    if (parser_.hasFailed()) {
      answerParseError(parser_.errorStatus(), parser_.errorText());
      break;
    }
    if (parser_.expectsContinue() && !continueSent_ && !parser_.isComplete()) {
      continueSent_ = true;
      write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    if (!parser_.isComplete()) {
      if (socket_->bytesAvailable() > 0) continue;
      break;
    }
    HttpRequest request = parser_.takeRequest();
    continueSent_ = false;
    request.secure = socket_->isEncrypted();
    auto* exchange = new HttpExchange(this, std::move(request), served_++);
    exchange_ = exchange;
    if (server_) {
      server_->dispatch(*exchange);
    } else {
      exchange->abortConnection();
    }
  }
  processing_ = false;
}

void HttpConnection::answerParseError(int status, const QByteArray& why) {
  const QByteArray body = R"({"error": ")" + why + R"("})";
  write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body);
  closeAfterFlush();
}

void HttpConnection::write(const QByteArray& bytes) {
  if (mode_ == Mode::Closed || bytes.isEmpty()) return;
  socket_->write(bytes);
}

qint64 HttpConnection::pendingBytes() const {
  return socket_->bytesToWrite() + socket_->encryptedBytesToWrite();
}

void HttpConnection::startStream(std::shared_ptr<QIODevice> device, bool chunked) {
  stream_ = std::move(device);
  streamChunked_ = chunked;
  if (stream_->isSequential()) connect(stream_.get(), &QIODevice::readyRead, this, &HttpConnection::pump);
  pump();
}

void HttpConnection::onBytesWritten() {
  if (stream_) pump();
}

void HttpConnection::pump() {
  while (stream_ && mode_ != Mode::Closed && pendingBytes() < kStreamHighWater) {
    const QByteArray slice = stream_->read(kStreamSlice);
    if (slice.isEmpty()) {
      if (stream_->isSequential() && !stream_->atEnd()) return;  // more comes with readyRead
      disconnect(stream_.get(), nullptr, this, nullptr);
      stream_.reset();
      if (exchange_) exchange_->end();
      return;
    }
    if (streamChunked_) {
      write(QByteArray::number(slice.size(), 16) + "\r\n" + slice + "\r\n");
    } else {
      write(slice);
    }
  }
}

void HttpConnection::finishExchange(HttpExchange* exchange, bool close) {
  if (exchange != exchange_) return;
  exchange_ = nullptr;
  exchange->deleteLater();
  if (close) {
    closeAfterFlush();
    return;
  }
  // The next request (possibly already buffered) is taken from the event loop,
  // not from inside the handler that just answered.
  if (!processScheduled_) {
    processScheduled_ = true;
    QMetaObject::invokeMethod(this, &HttpConnection::processInput, Qt::QueuedConnection);
  }
}

void HttpConnection::closeAfterFlush() {
  if (mode_ == Mode::Closed || mode_ == Mode::Closing) return;
  mode_ = Mode::Closing;
  stream_.reset();
  socket_->disconnectFromHost();
  if (socket_->state() == QAbstractSocket::UnconnectedState) handleClosed();
}

void HttpConnection::abort() {
  if (mode_ == Mode::Closed) return;
  stream_.reset();
  socket_->abort();
  handleClosed();
}

void HttpConnection::handleClosed() {
  if (mode_ == Mode::Closed) return;
  mode_ = Mode::Closed;
  stream_.reset();
  if (exchange_ && !exchange_->isFinished()) Q_EMIT exchange_->clientGone();
  if (server_) server_->forget(this);
  deleteLater();
}

}  // namespace tixo::server
