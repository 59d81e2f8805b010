/*
 * Fits a message's state word to the application's lifecycle and keeps the messages that wait to
 * be written. The queue compares entries in two ways: by pointer when a sender asks about its own
 * message, and by qid when any message with the same identity counts. Both searches walk the queue
 * from the head.
 */
#include "socket/socket_queue.h"

#include <QStringList>

namespace tixo::socket {

void applyStateRule(Json& message, const QString& lifecycleState) {
  if (!message.is_object()) return;
  const auto it = message.find("state");
  if (it == message.end() || !it->is_string()) return;
  const std::string state = it->get<std::string>();
  const bool away = lifecycleState == QLatin1String("paused") || lifecycleState == QLatin1String("detached");
  if (away) {
    // Other words, such as "terminate", fall through unchanged.
    if (state == "online" || state == "offline") *it = "offline";
  } else if (state == "offline") {
    *it = "online";
  }
}

// A missing, textual or fractional qid gives none, so such a message has no identity to compare.
std::optional<std::int64_t> messageQid(const Json& message) {
  if (!message.is_object()) return std::nullopt;
  const auto it = message.find("qid");
  if (it == message.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_unsigned()) return std::int64_t(it->get<std::uint64_t>());
  return std::nullopt;
}

SocketMessagePtr SocketSendQueue::takeFirst() {
  if (items_.empty()) return nullptr;
  SocketMessagePtr first = std::move(items_.front());
  items_.pop_front();
  return first;
}

bool SocketSendQueue::remove(const SocketMessagePtr& message) {
  if (!message) return false;
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    // Compares pointers, not contents: an equal message held by another pointer stays queued.
    if (*it == message) {
      items_.erase(it);
      return true;
    }
  }
  return false;
}

bool SocketSendQueue::containsQid(std::int64_t qid) const {
  for (const auto& item : items_) {
    // A message without an integer qid yields none, which equals no number.
    if (messageQid(*item) == qid) return true;
  }
  return false;
}

bool SocketSendQueue::holds(const SocketMessagePtr& message) const {
  if (!message) return false;
  for (const auto& item : items_) {
    if (item == message) return true;
  }
  return false;
}

QStringList SocketSendQueue::nonHeartbeatCodes() const {
  QStringList codes;
  for (const auto& item : items_) {
    const auto it = item->find("connectionCode");
    // A message without a textual code is listed as "null".
    const QString code = (it != item->end() && it->is_string())
                             ? QString::fromStdString(it->get<std::string>())
                             : QStringLiteral("null");
    if (code != QLatin1String("heartbeat")) codes.append(code);
  }
  return codes;
}

}  // namespace tixo::socket
