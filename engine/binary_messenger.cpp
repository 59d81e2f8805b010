#include "engine/binary_messenger.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <deque>
#include <exception>
#include <map>

namespace tixo::engine {

namespace detail {

void postToEventLoop(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;  // no event loop will ever run it
  QMetaObject::invokeMethod(
      app,
      [fn = std::move(fn)] {
        try {
          fn();
        } catch (const std::exception& e) {
          std::fprintf(stderr, "tixo engine: a message handler failed: %s\n", e.what());
        } catch (...) {
          std::fprintf(stderr, "tixo engine: a message handler failed\n");
        }
      },
      Qt::QueuedConnection);
}

struct MessageRoute::Impl {
  std::deque<std::function<void()>> pending;
  std::map<std::string, BinaryMessageHandler> handlers[2];
};

namespace {

int index(BinaryMessenger::Side side) { return side == BinaryMessenger::Side::Platform ? 0 : 1; }

BinaryMessenger::Side other(BinaryMessenger::Side side) {
  return side == BinaryMessenger::Side::Platform ? BinaryMessenger::Side::App
                                                 : BinaryMessenger::Side::Platform;
}

// The answer owed to one sender: given at most once; dropping it unanswered
// answers nullptr. Answers travel through the route while it is open, and
// through the event loop once it is not, so a sender is never called back
// from inside the code that answers.
class PendingAnswer {
 public:
  PendingAnswer(std::weak_ptr<MessageRoute> route, BinaryReply reply)
      : route_(std::move(route)), reply_(std::move(reply)) {}
  ~PendingAnswer() {
    if (!answered_) answer(nullptr);
  }
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;

  void answer(const ByteBuffer* bytes) {
    if (answered_) return;
    answered_ = true;
    if (!reply_) return;
    auto task = [reply = std::move(reply_), copy = bytes ? std::optional<ByteBuffer>(*bytes) : std::nullopt] {
      reply(copy ? &*copy : nullptr);
    };
    if (auto route = route_.lock(); route && route->isOpen()) {
      route->post(std::move(task));
    } else {
      postToEventLoop(std::move(task));
    }
  }

 private:
  std::weak_ptr<MessageRoute> route_;
  BinaryReply reply_;
  bool answered_ = false;
};

}  // namespace

std::shared_ptr<MessageRoute> MessageRoute::create() {
  std::shared_ptr<MessageRoute> route(new MessageRoute);
  route->impl_ = std::make_unique<Impl>();
  return route;
}

MessageRoute::~MessageRoute() = default;

void MessageRoute::post(std::function<void()> task) {
  impl_->pending.push_back(std::move(task));
  if (drainPosted_) return;
  drainPosted_ = true;
  postToEventLoop([weak = weak_from_this()] {
    if (auto route = weak.lock()) route->drain();
  });
}

void MessageRoute::drain() {
  // A handler may shut the engine down and drop the route while this runs.
  const std::shared_ptr<MessageRoute> self = shared_from_this();
  drainPosted_ = false;
  while (!impl_->pending.empty()) {
    std::function<void()> task = std::move(impl_->pending.front());
    impl_->pending.pop_front();
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tixo engine: a message handler failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "tixo engine: a message handler failed\n");
    }
  }
}

void MessageRoute::send(BinaryMessenger::Side from, const std::string& channel, ByteBuffer message,
                        BinaryReply reply) {
  auto answer = std::make_shared<PendingAnswer>(weak_from_this(), std::move(reply));
  if (!open_) return;  // answer goes out of scope: the sender learns there is no answer
  post([this, to = other(from), channel, message = std::move(message), answer]() mutable {
    auto& handlers = impl_->handlers[index(to)];
    const auto it = handlers.find(channel);
    if (it == handlers.end() || !it->second) return;  // no handler: answered nullptr when the last copy goes
    BinaryMessageHandler handler = it->second;        // a copy: the handler may replace itself
    handler(message, [answer](const ByteBuffer* bytes) { answer->answer(bytes); });
  });
}

void MessageRoute::setHandler(BinaryMessenger::Side side, const std::string& channel,
                              BinaryMessageHandler handler) {
  if (!open_) return;
  auto& handlers = impl_->handlers[index(side)];
  if (handler) {
    handlers[channel] = std::move(handler);
  } else {
    handlers.erase(channel);
  }
}

void MessageRoute::shutDown() {
  if (!open_) return;
  drain();
  open_ = false;
  for (auto& handlers : impl_->handlers) {
    std::map<std::string, BinaryMessageHandler> dropped;
    dropped.swap(handlers);  // closures may hold the last answer owed; they answer through the event loop
  }
}

}  // namespace detail

void BinaryMessenger::send(const std::string& channel, ByteBuffer message, BinaryReply reply) const {
  if (auto route = route_.lock()) {
    route->send(side_, channel, std::move(message), std::move(reply));
    return;
  }
  if (reply) detail::postToEventLoop([reply = std::move(reply)] { reply(nullptr); });
}

void BinaryMessenger::setMessageHandler(const std::string& channel, BinaryMessageHandler handler) const {
  if (auto route = route_.lock()) route->setHandler(side_, channel, std::move(handler));
}

bool BinaryMessenger::isAttached() const {
  auto route = route_.lock();
  return route && route->isOpen();
}

}  // namespace tixo::engine
