#pragma once
// The message route of one engine: two ends, the platform end (the host and
// its plugins) and the application end (the application code). A message
// sent on one end goes, as a copy of its bytes, to the handler the other end
// registered for that channel name. Delivery is asynchronous, on the UI
// thread's event loop, in the order of sending; an engine that shuts down
// first delivers what is already on its way.
//
// A messenger is a small handle and may outlive its engine: once the engine is
// gone, sends get no answer (their reply callback receives nullptr) and
// handler changes are ignored.

#include "engine/standard_codec.h"

#include <functional>
#include <memory>
#include <string>

namespace tixo::engine {

// nullptr: no answer (no handler on the other end, the handler dropped the
// reply without answering, or the engine is gone).
using BinaryReply = std::function<void(const ByteBuffer* reply)>;
// reply may be called once, later or not at all; dropping it unanswered
// answers nullptr.
using BinaryMessageHandler = std::function<void(const ByteBuffer& message, BinaryReply reply)>;

namespace detail {
class MessageRoute;
}

class BinaryMessenger {
 public:
  enum class Side { Platform, App };

  // A messenger on no route: sends get no answer.
  BinaryMessenger() = default;

  void send(const std::string& channel, ByteBuffer message, BinaryReply reply = {}) const;
  // An empty handler removes the channel's handler.
  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) const;
  // False once the engine has shut down (or for a default-made messenger).
  bool isAttached() const;

 private:
  friend class detail::MessageRoute;
  BinaryMessenger(std::weak_ptr<detail::MessageRoute> route, Side side)
      : route_(std::move(route)), side_(side) {}

  std::weak_ptr<detail::MessageRoute> route_;
  Side side_ = Side::Platform;
};

namespace detail {

// Owned by the engine. Not thread-safe: every call comes from the UI thread.
class MessageRoute : public std::enable_shared_from_this<MessageRoute> {
 public:
  static std::shared_ptr<MessageRoute> create();
  ~MessageRoute();

  BinaryMessenger end(BinaryMessenger::Side side) { return BinaryMessenger(weak_from_this(), side); }

  void send(BinaryMessenger::Side from, const std::string& channel, ByteBuffer message, BinaryReply reply);
  void setHandler(BinaryMessenger::Side side, const std::string& channel, BinaryMessageHandler handler);
  bool isOpen() const { return open_; }

  // Delivers every message and reply already sent (and those they cause),
  // then refuses further traffic and drops the handlers.
  void shutDown();

  // Queues work for the next drain (replies use it).
  void post(std::function<void()> task);

 private:
  MessageRoute() = default;
  void drain();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool open_ = true;
  bool drainPosted_ = false;
};

// Runs fn on the UI thread's event loop soon (never inside the caller).
void postToEventLoop(std::function<void()> fn);

}  // namespace detail

}  // namespace tixo::engine
