#pragma once
// The outgoing socket queue and the rules that shape a message before it is
// queued.
//
// A queued message is held by reference (SocketMessagePtr), so the same map
// sent twice is queued once. The shared presence map is never changed while
// it waits here: the socket service gives a change a fresh map instead
// (VEKO_SOCKETSERVICE_PROVIDER::presenceToChange), so that each presence
// goes out as it was sent. The queue never discards a message on its own: a
// failed write puts it back at the head; only its sender may take back one
// that a later message of its own made obsolete (the latest presence).

#include "foundation/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace tixo::socket {

// One outgoing message map (a JSON object), shared between the queue and its
// sender.
using SocketMessagePtr = std::shared_ptr<Json>;

inline SocketMessagePtr makeSocketMessage(Json message) { return std::make_shared<Json>(std::move(message)); }

// The state rule: while the lifecycle text is "paused" or "detached" a
// state of "online" or "offline" goes out as "offline"; in every other
// lifecycle state "offline" goes out as "online". A missing state counts as
// the empty text and is left missing; other states ("terminate") are kept.
void applyStateRule(Json& message, const QString& lifecycleState);

// The qid a message carries, when it carries an integer one.
std::optional<std::int64_t> messageQid(const Json& message);

// First in, first out; identity by qid.
class SocketSendQueue {
 public:
  bool isEmpty() const { return items_.empty(); }
  int size() const { return int(items_.size()); }

  void append(SocketMessagePtr message) { items_.push_back(std::move(message)); }
  // Puts a message that could not be written back in front.
  void pushFront(SocketMessagePtr message) { items_.push_front(std::move(message)); }
  SocketMessagePtr takeFirst();
  SocketMessagePtr first() const { return items_.empty() ? nullptr : items_.front(); }
  // Takes this very map out of the queue (a message another one has made
  // obsolete before it went out); true when it was there.
  bool remove(const SocketMessagePtr& message);

  // Some queued message carries this qid.
  bool containsQid(std::int64_t qid) const;
  // This very map waits in the queue.
  bool holds(const SocketMessagePtr& message) const;

  // The connection codes of the queued messages that are not heartbeats, in
  // queue order (for the drain's log line).
  QStringList nonHeartbeatCodes() const;
  // Every queued message, in order (tests and logs).
  const std::deque<SocketMessagePtr>& items() const { return items_; }

 private:
  std::deque<SocketMessagePtr> items_;
};

}  // namespace tixo::socket
