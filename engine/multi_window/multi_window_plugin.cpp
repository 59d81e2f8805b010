#include "engine/multi_window/multi_window_plugin.h"

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/multi_window/multi_window_protocol.h"
#include "engine/multi_window/window_link.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>

namespace tixo::engine::multi_window {

namespace {

WindowCreatedCallback createdCallback = nullptr;

// A closing main window gives its sub windows this long, all of them
// together, to end by themselves (they quit when the connection drops)
// before they are killed, and the killed ones this long to be gone: the
// program ends within moments of its window's close however many sub
// windows it had.
constexpr int kShutdownGraceMs = 1000;
constexpr int kKilledGraceMs = 500;
// Random words in a window's token: 256 bits, beyond guessing.
constexpr int kTokenWords = 8;

std::string randomHex(int words) {
  std::string out;
  for (int i = 0; i < words; ++i) {
    out += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0').toStdString();
  }
  return out;
}

const std::int64_t* integerAt(const EncodableList& frame, std::size_t i) {
  return i < frame.size() ? frame[i].getIf<std::int64_t>() : nullptr;
}
const std::string* stringAt(const EncodableList& frame, std::size_t i) {
  return i < frame.size() ? frame[i].getIf<std::string>() : nullptr;
}
const ByteBuffer* bytesAt(const EncodableList& frame, std::size_t i) {
  return i < frame.size() ? frame[i].getIf<ByteBuffer>() : nullptr;
}

void answer(const BinaryReply& reply, const ByteBuffer& envelope) {
  if (reply) reply(&envelope);
}

}  // namespace

void setWindowCreatedCallback(WindowCreatedCallback callback) { createdCallback = callback; }
WindowCreatedCallback windowCreatedCallback() { return createdCallback; }

ByteBuffer errorEnvelope(const std::string& code, const std::string& message) {
  return StandardMethodCodec::encodeErrorEnvelope(code, message);
}

struct MultiWindowPlugin::SubWindow {
  std::int64_t id = 0;
  std::string token;
  QProcess* process = nullptr;
  QPointer<WindowLink> link;
  std::vector<EncodableList> queued;  // frames sent before the window joined
  bool linkClosed = false;
};

struct MultiWindowPlugin::PendingCall {
  std::int64_t target = 0;
  BinaryReply localReply;          // a call of this window's application
  std::int64_t originWindow = -1;  // a call forwarded for another sub window
  std::int64_t originCallId = 0;
};

void MultiWindowPlugin::registerWith(PluginRegistrar* registrar) {
  registrar->setPlugin(std::make_shared<MultiWindowPlugin>(registrar->messenger()));
}

MultiWindowPlugin* MultiWindowPlugin::of(PluginRegistrar* registrar) {
  return registrar ? registrar->plugin<MultiWindowPlugin>() : nullptr;
}

MultiWindowPlugin::MultiWindowPlugin(BinaryMessenger messenger) : messenger_(std::move(messenger)) {
  QPointer<MultiWindowPlugin> guard(this);
  messenger_.setMessageHandler(kControlChannel, [guard](const ByteBuffer& message, BinaryReply reply) {
    if (guard) guard->handleControl(message, std::move(reply));
  });
}

MultiWindowPlugin::~MultiWindowPlugin() {
  messenger_.setMessageHandler(kControlChannel, {});
  if (server_) server_->close();
  pending_.clear();
  // Every window is told at once, then they share the grace period.
  for (auto& [id, window] : windows_) {
    if (window->link) {
      window->link->onClosed = nullptr;
      window->link->close();
    }
    if (QProcess* p = window->process) p->disconnect(this);
  }
  const QDeadlineTimer grace(kShutdownGraceMs);
  const auto running = [](const SubWindow& window) {
    return window.process && window.process->state() != QProcess::NotRunning;
  };
  for (auto& [id, window] : windows_)
    if (running(*window)) window->process->waitForFinished(int(std::max<qint64>(grace.remainingTime(), 1)));
  for (auto& [id, window] : windows_)
    if (running(*window)) window->process->kill();
  const QDeadlineTimer killed(kKilledGraceMs);
  for (auto& [id, window] : windows_)
    if (running(*window)) window->process->waitForFinished(int(std::max<qint64>(killed.remainingTime(), 1)));
}

void MultiWindowPlugin::setChildProgram(const QString& program, const QStringList& leadingArguments) {
  program_ = program;
  leadingArguments_ = leadingArguments;
}

std::vector<std::int64_t> MultiWindowPlugin::subWindowIds() const {
  std::vector<std::int64_t> ids;
  for (const auto& [id, window] : windows_) ids.push_back(id);
  return ids;
}

QString MultiWindowPlugin::serverName() const { return server_ ? server_->fullServerName() : QString(); }

qint64 MultiWindowPlugin::processIdOf(std::int64_t windowId) const {
  const auto it = windows_.find(windowId);
  return it == windows_.end() || !it->second->process ? 0 : it->second->process->processId();
}

void MultiWindowPlugin::handleControl(const ByteBuffer& message, BinaryReply reply) {
  const std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(message);
  if (!call) return;  // dropped: answered "not implemented"
  const EncodableMap* args = call->arguments.getIf<EncodableMap>();
  auto idArgument = [args]() -> std::optional<std::int64_t> {
    const EncodableValue* v = args ? args->find(kWindowIdKey) : nullptr;
    if (!v || !v->isInteger()) return std::nullopt;
    return v->integerOr(0);
  };
  auto argumentsOf = [args]() {
    const EncodableValue* v = args ? args->find(kArgumentsKey) : nullptr;
    return v ? *v : EncodableValue();
  };

  if (call->method == kCreateWindow) {
    if (!call->arguments.isNull() && !call->arguments.is<std::string>()) {
      answer(reply, errorEnvelope(kErrorBadArguments, "the window arguments must be a text"));
      return;
    }
    createWindow(call->arguments.stringOr(""), std::move(reply));
  } else if (call->method == kInvokeMethod) {
    const std::optional<std::int64_t> target = idArgument();
    const EncodableValue* method = args ? args->find(kMethodKey) : nullptr;
    if (!target || !method || !method->is<std::string>()) {
      answer(reply, errorEnvelope(kErrorBadArguments, "invokeMethod needs windowId and method"));
      return;
    }
    const ByteBuffer bytes =
        StandardMethodCodec::encodeMethodCall(MethodCall{method->stringOr(""), argumentsOf()});
    if (*target == kMainWindowId) {
      deliverToApp(kMainWindowId, bytes, std::move(reply));  // a window calling itself
      return;
    }
    sendCall(*target, kFrameChannelApp, bytes, std::move(reply));
  } else if (call->method == kWindowCommand) {
    const std::optional<std::int64_t> target = idArgument();
    const EncodableValue* command = args ? args->find(kCommandKey) : nullptr;
    if (!target || !command || !command->is<std::string>()) {
      answer(reply, errorEnvelope(kErrorBadArguments, "windowCommand needs windowId and command"));
      return;
    }
    if (*target == kMainWindowId) {
      answer(reply, errorEnvelope(kErrorUnavailable, "the main window is the host's"));
      return;
    }
    const ByteBuffer bytes =
        StandardMethodCodec::encodeMethodCall(MethodCall{command->stringOr(""), argumentsOf()});
    sendCall(*target, kFrameChannelWindow, bytes, std::move(reply));
  } else if (call->method == kEndWindow) {
    const std::optional<std::int64_t> target = idArgument();
    const auto it = target ? windows_.find(*target) : windows_.end();
    if (it == windows_.end()) {
      answer(reply, errorEnvelope(kErrorUnknownWindow, "no such window"));
      return;
    }
    if (QProcess* p = it->second->process) {
      p->disconnect(this);
      p->kill();
    }
    windowGone(*target);
    answer(reply, StandardMethodCodec::encodeSuccessEnvelope(EncodableValue()));
  } else if (call->method == kGetAllSubWindowIds) {
    EncodableList ids;
    for (std::int64_t id : subWindowIds()) ids.emplace_back(id);
    answer(reply, StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(std::move(ids))));
  }
  // Any other method: the reply is dropped, which answers "not implemented".
}

void MultiWindowPlugin::createWindow(const std::string& arguments, BinaryReply reply) {
  if (!server_) {
    server_ = new QLocalServer(this);
    // The socket file is this user's only; a joining process must also show
    // the token it was handed privately.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QStringLiteral("tixo-mw-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QString::fromStdString(randomHex(2)));
    if (!server_->listen(name)) {
      const std::string why = server_->errorString().toStdString();
      delete server_;
      server_ = nullptr;
      answer(reply, errorEnvelope(kErrorStartFailed, "cannot open the window socket: " + why));
      return;
    }
    connect(server_, &QLocalServer::newConnection, this, &MultiWindowPlugin::acceptConnection);
  }

  auto window = std::make_unique<SubWindow>();
  const std::int64_t id = nextWindowId_++;
  window->id = id;
  window->token = randomHex(kTokenWords);
  auto* process = new QProcess(this);
  window->process = process;
  process->setProgram(program_.isEmpty() ? QCoreApplication::applicationFilePath() : program_);
  process->setArguments(leadingArguments_ +
                        QStringList{QString::fromLatin1(kSubWindowArgument), QString::number(id)});
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kStartChannelEnv), QString::fromLatin1(kStartChannelStdin));
  process->setProcessEnvironment(environment);
  process->setProcessChannelMode(QProcess::ForwardedChannels);

  const ByteBuffer start =
      encodeStart(SubWindowStart{arguments, server_->fullServerName().toStdString(), window->token});
  auto sharedReply = std::make_shared<BinaryReply>(std::move(reply));
  connect(process, &QProcess::started, this, [process, start, sharedReply, id] {
    process->write(reinterpret_cast<const char*>(start.data()), qint64(start.size()));
    process->closeWriteChannel();
    answer(*sharedReply, StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(id)));
  });
  connect(process, &QProcess::errorOccurred, this,
          [this, process, sharedReply, id](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart) return;
            answer(*sharedReply, errorEnvelope(kErrorStartFailed, process->errorString().toStdString()));
            windowGone(id);
          });
  connect(process, &QProcess::finished, this, [this, id] { windowGone(id); });
  windows_.emplace(id, std::move(window));
  process->start();
}

void MultiWindowPlugin::sendCall(std::int64_t target, const std::string& channel, const ByteBuffer& call,
                                 BinaryReply reply) {
  const auto it = windows_.find(target);
  if (it == windows_.end() || it->second->linkClosed) {
    answer(reply, errorEnvelope(kErrorUnknownWindow, "no such window: " + std::to_string(target)));
    return;
  }
  const std::int64_t callId = nextCallId_++;
  pending_[callId] = PendingCall{target, std::move(reply), -1, 0};
  sendTo(target, EncodableList{EncodableValue(kFrameCall), EncodableValue(callId), EncodableValue(target),
                               EncodableValue(kMainWindowId), EncodableValue(channel), EncodableValue(call)});
}

void MultiWindowPlugin::acceptConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto* link = new WindowLink(socket, this);
    link->onFrame = [this, link](const EncodableList& frame) { handleHello(link, frame); };
    link->onClosed = [link] { link->deleteLater(); };
  }
}

void MultiWindowPlugin::handleHello(WindowLink* link, const EncodableList& frame) {
  const std::string* kind = stringAt(frame, 0);
  const std::int64_t* id = integerAt(frame, 1);
  const std::string* token = stringAt(frame, 2);
  const auto it = id ? windows_.find(*id) : windows_.end();
  if (!kind || *kind != kFrameHello || frame.size() != 3 || !token || it == windows_.end() ||
      it->second->link || it->second->linkClosed || *token != it->second->token) {
    link->close();  // not a window this plugin started
    return;
  }
  SubWindow& window = *it->second;
  window.link = link;
  const std::int64_t windowId = window.id;
  link->onFrame = [this, windowId](const EncodableList& f) { handleFrame(windowId, f); };
  link->onClosed = [this, windowId, link] {
    link->deleteLater();
    const auto w = windows_.find(windowId);
    if (w == windows_.end()) return;
    w->second->linkClosed = true;
    w->second->link = nullptr;
    // Answer what this window still owed.
    for (auto p = pending_.begin(); p != pending_.end();) {
      if (p->second.target == windowId) {
        PendingCall pending = std::move(p->second);
        p = pending_.erase(p);
        const ByteBuffer gone = errorEnvelope(kErrorWindowClosed, "the window closed before it answered");
        if (pending.originWindow < 0) {
          answer(pending.localReply, gone);
        } else {
          sendTo(pending.originWindow,
                 EncodableList{EncodableValue(kFrameReply), EncodableValue(pending.originCallId),
                               EncodableValue(pending.originWindow), EncodableValue(gone)});
        }
      } else if (p->second.originWindow == windowId) {
        p = pending_.erase(p);
      } else {
        ++p;
      }
    }
  };
  std::vector<EncodableList> queued = std::move(window.queued);
  window.queued.clear();
  for (const auto& f : queued) link->send(f);
}

void MultiWindowPlugin::handleFrame(std::int64_t from, const EncodableList& frame) {
  const std::string* kind = stringAt(frame, 0);
  if (*kind == kFrameCall) {
    handleCall(from, frame);
  } else if (*kind == kFrameReply) {
    handleReply(from, frame);
  }
}

void MultiWindowPlugin::handleCall(std::int64_t from, const EncodableList& frame) {
  const std::int64_t* callId = integerAt(frame, 1);
  const std::int64_t* target = integerAt(frame, 2);
  const std::string* channel = stringAt(frame, 4);
  const ByteBuffer* call = bytesAt(frame, 5);
  if (frame.size() != 6 || !callId || !target || !channel || !call) return;
  const BinaryReply reply = replyToWindow(from, *callId);
  if (*target == kMainWindowId) {
    if (*channel == kFrameChannelApp) {
      deliverToApp(from, *call, reply);
    } else {
      answer(reply, errorEnvelope(kErrorUnavailable, "the main window is the host's"));
    }
    return;
  }
  const auto it = windows_.find(*target);
  if (it == windows_.end() || it->second->linkClosed || *target == from) {
    answer(reply, errorEnvelope(kErrorUnknownWindow, "no such window: " + std::to_string(*target)));
    return;
  }
  // Between two sub windows: forwarded under a call id of this window's own,
  // with the true sender's id (a window cannot speak for another).
  const std::int64_t forwardedId = nextCallId_++;
  pending_[forwardedId] = PendingCall{*target, {}, from, *callId};
  sendTo(*target,
         EncodableList{EncodableValue(kFrameCall), EncodableValue(forwardedId), EncodableValue(*target),
                       EncodableValue(from), EncodableValue(*channel), EncodableValue(*call)});
}

void MultiWindowPlugin::deliverToApp(std::int64_t from, const ByteBuffer& call, BinaryReply reply) {
  std::optional<MethodCall> decoded = StandardMethodCodec::decodeMethodCall(call);
  if (!decoded) {
    answer(reply, errorEnvelope(kErrorBadArguments, "not a method call"));
    return;
  }
  EncodableMap wrapped;
  wrapped.set(kFromWindowIdKey, EncodableValue(from));
  wrapped.set(kArgumentsKey, std::move(decoded->arguments));
  messenger_.send(kCallChannel,
                  StandardMethodCodec::encodeMethodCall(
                      MethodCall{std::move(decoded->method), EncodableValue(std::move(wrapped))}),
                  std::move(reply));
}

BinaryReply MultiWindowPlugin::replyToWindow(std::int64_t window, std::int64_t callId) {
  QPointer<MultiWindowPlugin> guard(this);
  return [guard, window, callId](const ByteBuffer* envelope) {
    if (!guard) return;
    guard->sendTo(window,
                  EncodableList{EncodableValue(kFrameReply), EncodableValue(callId), EncodableValue(window),
                                EncodableValue(envelope ? *envelope : ByteBuffer())});
  };
}

void MultiWindowPlugin::handleReply(std::int64_t from, const EncodableList& frame) {
  const std::int64_t* callId = integerAt(frame, 1);
  const ByteBuffer* envelope = bytesAt(frame, 3);
  if (frame.size() != 4 || !callId || !envelope) return;
  const auto it = pending_.find(*callId);
  // Only the window that was called may answer.
  if (it == pending_.end() || it->second.target != from) return;
  PendingCall pending = std::move(it->second);
  pending_.erase(it);
  if (pending.originWindow < 0) {
    if (pending.localReply) pending.localReply(envelope->empty() ? nullptr : envelope);
    return;
  }
  sendTo(pending.originWindow,
         EncodableList{EncodableValue(kFrameReply), EncodableValue(pending.originCallId),
                       EncodableValue(pending.originWindow), EncodableValue(*envelope)});
}

void MultiWindowPlugin::windowGone(std::int64_t id) {
  const auto it = windows_.find(id);
  if (it == windows_.end()) return;
  if (WindowLink* link = it->second->link) {
    link->close();  // answers what the window owed
  } else {
    it->second->linkClosed = true;
    for (auto p = pending_.begin(); p != pending_.end();) {
      if (p->second.target == id && p->second.originWindow < 0) {
        answer(p->second.localReply,
               errorEnvelope(kErrorWindowClosed, "the window ended before it answered"));
        p = pending_.erase(p);
      } else if (p->second.target == id || p->second.originWindow == id) {
        p = pending_.erase(p);
      } else {
        ++p;
      }
    }
  }
  const auto again = windows_.find(id);
  if (again == windows_.end()) return;
  if (QProcess* p = again->second->process) {
    p->disconnect(this);
    p->deleteLater();
  }
  windows_.erase(again);
}

void MultiWindowPlugin::sendTo(std::int64_t id, const EncodableList& frame) {
  const auto it = windows_.find(id);
  if (it == windows_.end()) return;
  SubWindow& window = *it->second;
  if (window.link) {
    window.link->send(frame);
  } else if (!window.linkClosed) {
    window.queued.push_back(frame);
  }
}

}  // namespace tixo::engine::multi_window
