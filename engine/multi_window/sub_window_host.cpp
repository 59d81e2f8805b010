/*
 * Runs one sub window in its own process: the command line and start data are checked, the engine
 * is brought up inside a widget that stays hidden, and only then is the opener's socket joined.
 * Calls the application makes leave as call frames, and their replies wait in pending_ under a
 * call id until a reply frame arrives or the link closes. Call frames coming in are either applied
 * to the widget or passed on to the application, and the answer travels back under the caller's
 * id.
 */
#include "engine/multi_window/sub_window_host.h"

#include "engine/method_channel.h"
#include "engine/multi_window/multi_window_plugin.h"
#include "engine/multi_window/window_link.h"
#include "engine/view_controller.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QScreen>
#include <QVBoxLayout>

#include <cerrno>
#include <charconv>

#include <poll.h>
#include <unistd.h>

namespace tixo::engine::multi_window {

namespace {

// The opener writes the start data right after the process starts; waiting
// longer than this means it is gone.
constexpr int kStartReadTimeoutMs = 10000;
constexpr int kReadChunk = 65536;
// The window's size until the opener sets a frame.
constexpr QSize kDefaultSize{1280, 720};

// Takes both number forms of the codec, so a width of 800 and one of 800.0 give the same result. A
// null map, a missing key and a value of another type all give nothing.
std::optional<double> numberOf(const EncodableMap* map, std::string_view key) {
  const EncodableValue* v = map ? map->find(key) : nullptr;
  if (!v) return std::nullopt;
  if (v->isInteger()) return double(v->integerOr(0));
  if (const double* d = v->getIf<double>()) return *d;
  return std::nullopt;
}

}  // namespace

std::optional<SubWindowStart> readPrivateStart() {
  // Without the marker standard input is not touched, so a start by hand does not sit waiting for
  // a terminal.
  if (qgetenv(kStartChannelEnv) != QByteArray(kStartChannelStdin)) return SubWindowStart{};
  qunsetenv(kStartChannelEnv);
  ByteBuffer bytes;
  QElapsedTimer elapsed;
  elapsed.start();
  for (;;) {
    // The limit covers the whole transfer and not each wait: when earlier chunks took 4000 ms,
    // poll gets the remaining 6000 ms.
    const qint64 left = kStartReadTimeoutMs - elapsed.elapsed();
    if (left <= 0) return std::nullopt;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&fd, 1, int(left));
    // A signal is no failure; the next round works out the time left again, so interruptions do
    // not extend the limit.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    std::uint8_t chunk[kReadChunk];
    // poll also wakes when the other end hangs up, so it is the result of read that tells data
    // from the end of the stream.
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;  // the opener closed its end: everything is here
    bytes.insert(bytes.end(), chunk, chunk + n);
    // Checked after each chunk, so the buffer passes the limit by at most one chunk before the
    // read is given up.
    if (bytes.size() > kMaxFrameBytes) return std::nullopt;
  }
  return decodeStart(bytes);
}

std::unique_ptr<SubWindowHost> SubWindowHost::start(const std::vector<std::string>& hostArguments,
                                                    const EngineProject& baseProject) {
  if (hostArguments.size() < 2 || hostArguments[0] != kSubWindowArgument) return nullptr;
  const std::string& idText = hostArguments[1];
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
  // The whole text has to be a number above the main window's id: "7" passes, "7x" stops before
  // the end, "0" is refused, and a number too large for 64 bits sets error.
  if (idText.empty() || error != std::errc() || end != idText.data() + idText.size() || id <= kMainWindowId) {
    return nullptr;
  }
  std::optional<SubWindowStart> start = readPrivateStart();
  if (!start) return nullptr;
  std::unique_ptr<SubWindowHost> host(new SubWindowHost(id, std::move(*start)));
  if (!host->startEngine(baseProject)) return nullptr;
  // Joined last, so that the engine and the widget are in place when the first call frame arrives.
  host->join();
  return host;
}

SubWindowHost::SubWindowHost(std::int64_t windowId, SubWindowStart start)
    : windowId_(windowId), start_(std::move(start)) {}

SubWindowHost::~SubWindowHost() {
  if (link_) {
    // Cleared before the close, so that closing the link here cannot call openerGone on a host
    // that is being destroyed.
    link_->onClosed = nullptr;
    link_->close();
  }
  // The controller goes while the widget holding its view still exists. The widget may already be
  // gone; window_ is then null and the delete does nothing.
  controller_.reset();
  delete window_.data();
}

bool SubWindowHost::startEngine(const EngineProject& baseProject) {
  EngineProject project = baseProject;
  project.entryPointArguments = {kSubWindowArgument, std::to_string(windowId_), start_.arguments};
  auto* window = new QWidget;
  window_ = window;
  window->resize(kDefaultSize);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  // The widget is sized in logical pixels and the controller in device pixels: at a ratio of 1.5,
  // 1280 x 720 becomes 1920 x 1080.
  const qreal ratio = window->devicePixelRatioF();
  controller_ = std::make_unique<ViewController>(int(kDefaultSize.width() * ratio),
                                                 int(kDefaultSize.height() * ratio), project);
  if (!controller_->engine() || !controller_->view()) return false;
  const BinaryMessenger messenger = controller_->engine()->messenger();
  // The messenger may hold the handler longer than this host lives; the guard turns null then and
  // the message is dropped.
  QPointer<SubWindowHost> guard(this);
  messenger.setMessageHandler(kControlChannel, [guard](const ByteBuffer& message, BinaryReply reply) {
    if (guard) guard->handleControl(message, std::move(reply));
  });
  if (WindowCreatedCallback created = windowCreatedCallback()) created(controller_.get());
  layout->addWidget(controller_->view());
  controller_->forceRedraw();
  return true;
}

void SubWindowHost::join() {
  if (start_.server.empty()) {
    // Started by hand, with no opener to show it.
    window_->show();
    return;
  }
  auto* socket = new QLocalSocket;
  auto* link = new WindowLink(socket, this);
  link_ = link;
  // Both callbacks are set before connectToServer, because a connection can fail early and
  // openerGone has to hear of it.
  link->onFrame = [this](const EncodableList& frame) { handleFrame(frame); };
  link->onClosed = [this] { openerGone(); };
  // The first frame, whatever the application sends meanwhile.
  link->send(
      EncodableList{EncodableValue(kFrameHello), EncodableValue(windowId_), EncodableValue(start_.token)});
  socket->connectToServer(QString::fromStdString(start_.server));
}

void SubWindowHost::openerGone() {
  // Each call still waiting gets an error, as no reply frame can come for it any more.
  for (auto& [id, reply] : pending_) {
    const ByteBuffer gone = errorEnvelope(kErrorWindowClosed, "the main window went away");
    if (reply) reply(&gone);
  }
  pending_.clear();
  // Deleted later because this runs inside the link's own onClosed callback, and deleting it at
  // once would destroy the object whose code is still running.
  if (link_) link_->deleteLater();
  // A sub window does not outlive the window that opened it.
  if (window_) window_->close();
  // Queued: the connection can fail before the event loop runs.
  QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void SubWindowHost::handleControl(const ByteBuffer& message, BinaryReply reply) {
  const std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(message);
  if (!call) return;
  if (call->method != kInvokeMethod) {
    const ByteBuffer refused =
        errorEnvelope(kErrorUnavailable, "only the main window opens and commands windows");
    if (reply) reply(&refused);
    return;
  }
  const EncodableMap* args = call->arguments.getIf<EncodableMap>();
  const EncodableValue* target = args ? args->find(kWindowIdKey) : nullptr;
  const EncodableValue* method = args ? args->find(kMethodKey) : nullptr;
  const EncodableValue* arguments = args ? args->find(kArgumentsKey) : nullptr;
  if (!target || !target->isInteger() || !method || !method->is<std::string>()) {
    const ByteBuffer bad = errorEnvelope(kErrorBadArguments, "invokeMethod needs windowId and method");
    if (reply) reply(&bad);
    return;
  }
  // The link is null in a window started by hand, and again once a closed link has been deleted.
  if (!link_) {
    const ByteBuffer none = errorEnvelope(kErrorUnknownWindow, "this window has no opener");
    if (reply) reply(&none);
    return;
  }
  // The reply is stored before the frame is sent, so an answer always finds its entry. With calls
  // 1 and 2 both open, the ids let the answers come back in either order.
  const std::int64_t callId = nextCallId_++;
  pending_[callId] = std::move(reply);
  const ByteBuffer bytes = StandardMethodCodec::encodeMethodCall(
      MethodCall{method->stringOr(""), arguments ? *arguments : EncodableValue()});
  // Sent before the connection is up, the frame waits in the link.
  link_->send(EncodableList{EncodableValue(kFrameCall), EncodableValue(callId),
                            EncodableValue(target->integerOr(0)), EncodableValue(windowId_),
                            EncodableValue(kFrameChannelApp), EncodableValue(bytes)});
}

void SubWindowHost::handleFrame(const EncodableList& frame) {
  // The frame must begin with a text, which is read here without a check; kind refers into the
  // frame.
  const std::string& kind = *frame[0].getIf<std::string>();
  if (kind == kFrameReply && frame.size() == 4) {
    const std::int64_t* callId = frame[1].getIf<std::int64_t>();
    const ByteBuffer* envelope = frame[3].getIf<ByteBuffer>();
    if (!callId || !envelope) return;
    const auto it = pending_.find(*callId);
    if (it == pending_.end()) return;
    // Taken out of the map before it is called, so the callback may start new calls freely and a
    // second reply with the same id finds nothing.
    BinaryReply reply = std::move(it->second);
    pending_.erase(it);
    if (reply) reply(envelope->empty() ? nullptr : envelope);
    return;
  }
  if (kind != kFrameCall || frame.size() != 6) return;
  const std::int64_t* callId = frame[1].getIf<std::int64_t>();
  const std::int64_t* from = frame[3].getIf<std::int64_t>();
  const std::string* channel = frame[4].getIf<std::string>();
  const ByteBuffer* call = frame[5].getIf<ByteBuffer>();
  if (!callId || !from || !channel || !call) return;
  // The application may answer long after this method returns, so the closure copies both ids and
  // watches the link instead of pointing into the frame. Call 7 from window 3 is answered with
  // "reply", 7, 3 and the envelope; a null envelope travels as empty bytes.
  QPointer<WindowLink> link = link_;
  auto replyFrame = [link, id = *callId, from = *from](const ByteBuffer* envelope) {
    if (!link) return;
    link->send(EncodableList{EncodableValue(kFrameReply), EncodableValue(id), EncodableValue(from),
                             EncodableValue(envelope ? *envelope : ByteBuffer())});
  };
  // Window commands are answered on the spot and do not reach the application.
  if (*channel == kFrameChannelWindow) {
    const ByteBuffer envelope = applyCommand(*call);
    replyFrame(&envelope);
    return;
  }
  std::optional<MethodCall> decoded = StandardMethodCodec::decodeMethodCall(*call);
  if (!decoded || !controller_ || !controller_->engine()) {
    const ByteBuffer bad = errorEnvelope(kErrorBadArguments, "not a method call");
    replyFrame(&bad);
    return;
  }
  // The method name stays the caller's; its arguments move one level down to make room for the
  // sender's id.
  EncodableMap wrapped;
  wrapped.set(kFromWindowIdKey, EncodableValue(*from));
  wrapped.set(kArgumentsKey, std::move(decoded->arguments));
  controller_->engine()->messenger().send(
      kCallChannel,
      StandardMethodCodec::encodeMethodCall(
          MethodCall{std::move(decoded->method), EncodableValue(std::move(wrapped))}),
      replyFrame);
}

ByteBuffer SubWindowHost::applyCommand(const ByteBuffer& bytes) {
  const std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(bytes);
  QWidget* window = window_.data();
  if (!call || !window) return errorEnvelope(kErrorBadArguments, "not a window command");
  const EncodableMap* args = call->arguments.getIf<EncodableMap>();
  const std::string& command = call->method;
  if (command == kSetFrame) {
    const auto x = numberOf(args, "x"), y = numberOf(args, "y");
    const auto w = numberOf(args, "width"), h = numberOf(args, "height");
    if (!x || !y || !w || !h)
      return errorEnvelope(kErrorBadArguments, "setFrame needs x, y, width and height");
    // Nothing moves unless all four numbers are there. Fractions are cut off, so 100.9 becomes
    // 100.
    window->move(int(*x), int(*y));
    window->resize(int(*w), int(*h));
  } else if (command == kSetMinimumSize) {
    const auto w = numberOf(args, "width"), h = numberOf(args, "height");
    if (!w || !h) return errorEnvelope(kErrorBadArguments, "setMinimumSize needs width and height");
    window->setMinimumSize(int(*w), int(*h));
  } else if (command == kSetTitle) {
    const EncodableValue* title = args ? args->find("title") : nullptr;
    if (!title || !title->is<std::string>())
      return errorEnvelope(kErrorBadArguments, "setTitle needs a title");
    window->setWindowTitle(QString::fromStdString(title->stringOr("")));
  } else if (command == kCenter) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
      // The frame includes the title bar and borders, and move() places that frame's corner, so
      // the window is centered with its decoration. On a free area of 1920 x 1040 at 0, 0, a frame
      // of 1280 x 720 lands at 320, 160.
      QRect frame = window->frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      window->move(frame.topLeft());
    }
  } else if (command == kShow) {
    // show() alone would leave an already visible window behind others, hence the raise and the
    // activation.
    window->show();
    window->raise();
    window->activateWindow();
  } else if (command == kHide) {
    window->hide();
  } else if (command == kClose) {
    window->close();
  } else {
    return errorEnvelope(kErrorBadArguments, "unknown window command: " + command);
  }
  return StandardMethodCodec::encodeSuccessEnvelope();
}

}  // namespace tixo::engine::multi_window
