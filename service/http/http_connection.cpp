#include "http/http_connection.h"

#include "http/http_exchange.h"
#include "http/http_server.h"

#include <QMetaObject>

#include <algorithm>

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
    : QObject(server),
      id_(id),
      server_(server),
      socket_(new QSslSocket(this)),
      parser_(server->limits()),
      headTimeout_(server->connectionLimits().headTimeout),
      idleTimeout_(server->connectionLimits().idleTimeout),
      bodyTimeout_(server->connectionLimits().bodyTimeout),
      handshakeTimeout_(server->connectionLimits().handshakeTimeout),
      bodyGrace_(server->connectionLimits().bodyGrace),
      minBodyRate_(std::max<qint64>(1, server->connectionLimits().minBodyRate)) {
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, &HttpConnection::onDeadline);
  connect(socket_, &QSslSocket::readyRead, this, &HttpConnection::onReadyRead);
  connect(socket_, &QSslSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
  connect(socket_, &QSslSocket::encryptedBytesWritten, this, &HttpConnection::onBytesWritten);
  connect(socket_, &QSslSocket::encrypted, this, [this] {
    mode_ = Mode::Open;
    waitFor(Wait::Head);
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
  peer_ = socket_->peerAddress();
  if (!server->tlsEnabled()) mode_ = Mode::Open;
  // A connection that never sends a whole head is not kept for ever.
  paceDue_ = std::chrono::steady_clock::now() + bodyGrace_;
  waitFor(Wait::Head);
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
      waitFor(Wait::Handshake);
      socket_->setSslConfiguration(*server_->tls_);
      socket_->startServerEncryption();
      return;
    }
    mode_ = Mode::Open;
  }
  if (mode_ == Mode::Open) processInput();
}

void HttpConnection::compactInbox() {
  if (inboxPos_ == 0) return;
  if (inboxPos_ >= inbox_.size()) {
    inbox_.clear();
    inboxPos_ = 0;
  } else if (inboxPos_ > inbox_.size() / 2) {
    inbox_.remove(0, inboxPos_);
    inboxPos_ = 0;
  }
}

void HttpConnection::processInput() {
  processScheduled_ = false;
  if (processing_) return;  // the running loop below picks up what is new
  processing_ = true;
  while (mode_ == Mode::Open && !exchange_) {
    const QByteArray more = socket_->readAll();
    if (!more.isEmpty()) {
      compactInbox();
      inbox_.append(more);
      // The first byte of a further request starts its head's time limit
      // and its pace; each read earns the pace, and each read of a body
      // restarts the idle limit.
      if (waiting_ == Wait::NextRequest) {
        paceDue_ = std::chrono::steady_clock::now() + bodyGrace_;
        waitFor(Wait::Head);
      }
      earnPace(more.size());
      if (waiting_ == Wait::Body) waitFor(Wait::Body);
    }
    if (inboxPos_ >= inbox_.size()) break;
    inboxPos_ += parser_.feed(QByteArrayView(inbox_).sliced(inboxPos_));
    if (parser_.hasFailed()) {
      answerParseError(parser_.errorStatus(), parser_.errorText());
      break;
    }
    if (parser_.headComplete() && waiting_ == Wait::Head) {
      const auto now = std::chrono::steady_clock::now();
      bodyDue_ = now + bodyTimeout_;
      paceDue_ = now + bodyGrace_;
      waitFor(Wait::Body);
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
    waitFor(Wait::Nothing);  // the handler takes its time
    auto* exchange = new HttpExchange(this, std::move(request), served_++);
    exchange_ = exchange;
    if (server_) {
      server_->dispatch(*exchange);
    } else {
      exchange->abortConnection();
    }
  }
  compactInbox();
  processing_ = false;
}

void HttpConnection::earnPace(qint64 bytes) {
  const auto now = std::chrono::steady_clock::now();
  const auto earned = std::chrono::microseconds(bytes * 1'000'000 / minBodyRate_);
  paceDue_ = std::min(paceDue_ + earned, now + std::chrono::steady_clock::duration(bodyGrace_));
}

std::optional<HttpConnection::Standing> HttpConnection::standing() const {
  if (exchange_) return std::nullopt;
  // One already closing costs nothing to let go.
  if (mode_ == Mode::Closing || mode_ == Mode::Closed) return Standing{false, {}};
  // A request under way (its handshake, head or body) is measured by its
  // pace alone, whatever its other bounds, so that a slow body and a
  // newcomer's head compare on one clock.
  if (waiting_ == Wait::NextRequest) return Standing{false, due_};
  return Standing{true, paceDue_};
}

void HttpConnection::waitFor(Wait what) {
  waiting_ = what;
  const auto now = std::chrono::steady_clock::now();
  std::chrono::milliseconds bound{0};
  switch (what) {
    case Wait::Nothing:
      deadline_.stop();
      return;
    case Wait::Head:
      bound = headTimeout_;
      break;
    case Wait::Body: {
      // Idle between reads, whole within its own bound, and never behind
      // its pace.
      const auto due = std::min(bodyDue_, paceDue_);
      bound = std::min(idleTimeout_, std::chrono::ceil<std::chrono::milliseconds>(
                                         std::max(due - now, std::chrono::steady_clock::duration::zero())));
      break;
    }
    case Wait::NextRequest:
      bound = idleTimeout_;
      break;
    case Wait::Handshake:
      bound = handshakeTimeout_;
      break;
  }
  due_ = now + bound;
  deadline_.start(bound);
}

void HttpConnection::onDeadline() {
  if (mode_ == Mode::Closed || mode_ == Mode::Closing || exchange_) return;
  const Wait what = waiting_;
  waiting_ = Wait::Nothing;
  if (mode_ != Mode::Open) {
    abort();  // no first byte, or a TLS handshake that never ended
    return;
  }
  // Bytes that came while the service was busy elsewhere count before the
  // body is judged.
  if (what == Wait::Body && socket_->bytesAvailable() > 0) {
    waiting_ = Wait::Body;
    processInput();
    return;
  }
  // A request begun but not sent in time gets its answer; a connection that
  // said nothing or sat idle after its last answer just goes.
  if (what == Wait::Head && inboxPos_ < inbox_.size()) {
    answerParseError(408, "request head timeout");
  } else if (what == Wait::Body) {
    answerParseError(408, "request body timeout");
  } else {
    closeAfterFlush();
  }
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
  waitFor(inboxPos_ < inbox_.size() || socket_->bytesAvailable() > 0 ? Wait::Head : Wait::NextRequest);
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
  deadline_.stop();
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
  deadline_.stop();
  stream_.reset();
  if (exchange_ && !exchange_->isFinished()) Q_EMIT exchange_->clientGone();
  if (server_) server_->forget(this);
  deleteLater();
}

}  // namespace tixo::server
