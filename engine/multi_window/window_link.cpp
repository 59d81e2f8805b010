/*
 * Carries lists of values over a local socket as frames, each a 4-byte length in host byte order
 * followed by the codec's bytes for one list. Outgoing frames are written at once when connected,
 * or held in waiting_ until the connected signal flushes them. Incoming bytes collect in buffer_,
 * from which readFrames cuts whole frames for onFrame. A disconnect, a connection error, a broken
 * frame and close() all lead to closed(), which reports the end once.
 */
#include "engine/multi_window/window_link.h"

#include "engine/multi_window/multi_window_protocol.h"
#include "engine/standard_codec.h"

#include <QLocalSocket>

#include <cstring>

namespace tixo::engine::multi_window {

namespace {
constexpr int kLengthBytes = 4;
}

WindowLink::WindowLink(QLocalSocket* socket, QObject* parent) : QObject(parent), socket_(socket) {
  socket->setParent(this);
  connect(socket, &QLocalSocket::readyRead, this, &WindowLink::readFrames);
  connect(socket, &QLocalSocket::connected, this, [this] {
    // Moved to a local so that the loop does not walk waiting_ itself, which send() can append to.
    std::vector<QByteArray> waiting = std::move(waiting_);
    waiting_.clear();
    for (const QByteArray& bytes : waiting) socket_->write(bytes);
  });
  connect(socket, &QLocalSocket::disconnected, this, &WindowLink::closed);
  // This is how a failed connection attempt reaches closed(). An error that leaves the socket
  // connected does not end the link.
  connect(socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
    if (socket_ && socket_->state() != QLocalSocket::ConnectedState) closed();
  });
}

WindowLink::~WindowLink() {
  // Destruction is not reported as a close. The socket is a child and outlives this body, so its
  // signals are cut off too.
  onClosed = nullptr;
  onFrame = nullptr;
  if (socket_) socket_->disconnect(this);
}

bool WindowLink::isOpen() const { return socket_ && socket_->state() == QLocalSocket::ConnectedState; }

void WindowLink::send(const EncodableList& frame) {
  if (!socket_ || closedReported_) return;
  const ByteBuffer payload = StandardMessageCodec::encode(EncodableValue(frame));
  if (payload.size() > kMaxFrameBytes) return;  // the peer would drop us for it
  const std::uint32_t length = std::uint32_t(payload.size());
  QByteArray bytes(kLengthBytes, Qt::Uninitialized);
  std::memcpy(bytes.data(), &length, kLengthBytes);
  bytes.append(reinterpret_cast<const char*>(payload.data()), qsizetype(payload.size()));
  const QLocalSocket::LocalSocketState state = socket_->state();
  if (state == QLocalSocket::ConnectedState) {
    socket_->write(bytes);
  } else if (state == QLocalSocket::ConnectingState || state == QLocalSocket::UnconnectedState) {
    waiting_.push_back(std::move(bytes));  // sent once connected, in order
  }
}

void WindowLink::close() {
  if (socket_) socket_->abort();
  closed();
}

void WindowLink::readFrames() {
  if (!socket_) return;
  buffer_.append(socket_->readAll());
  while (buffer_.size() >= kLengthBytes) {
    std::uint32_t length = 0;
    std::memcpy(&length, buffer_.constData(), kLengthBytes);
    if (length > kMaxFrameBytes) {
      close();
      return;
    }
    // A 10-byte payload needs 14 bytes here. With only 9 buffered, they stay for the next
    // readyRead.
    if (buffer_.size() < kLengthBytes + qsizetype(length)) return;
    const auto* begin = reinterpret_cast<const std::uint8_t*>(buffer_.constData()) + kLengthBytes;
    const ByteBuffer payload(begin, begin + length);
    // Removed before the handler runs, so buffer_ already starts at the next frame; payload is a
    // separate copy.
    buffer_.remove(0, kLengthBytes + qsizetype(length));
    std::optional<EncodableValue> value = StandardMessageCodec::decode(payload);
    const EncodableList* frame = value ? value->getIf<EncodableList>() : nullptr;
    if (!frame || frame->empty() || !(*frame)[0].is<std::string>()) {
      close();
      return;
    }
    // The handler may close (and the owner delete) this link.
    // A copy: the handler may replace itself.
    QPointer<WindowLink> guard(this);
    if (auto handler = onFrame) handler(*frame);
    if (!guard || !socket_) return;
  }
}

void WindowLink::closed() {
  if (closedReported_) return;
  closedReported_ = true;
  // The flag is already set, so a nested call returns early. The local keeps the function alive
  // even if it deletes this link.
  if (auto fn = std::move(onClosed)) {
    onClosed = nullptr;
    fn();
  }
}

}  // namespace tixo::engine::multi_window
