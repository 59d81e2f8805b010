/*
 * Converts invitation records between JSON and immutable shared objects, words their remaining
 * time, and keeps them in a process-wide pool. Reading checks each member and throws before a
 * half-filled record can get out. The pool pairs a hash of lists with a list of keys in
 * first-stored order; both are filled through store(). Changes to the pool replace record pointers
 * rather than edit records, then emit changed().
 */
#include "membership/room_invitation.h"

#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/record_error.h"

#include <QByteArray>

#include <cstdlib>

namespace {

using tixo::DateTime;
using tixo::Json;
using tixo::JsonView;

QString requiredText(JsonView map, const char* key) {
  const JsonView value = map[key];
  if (!value.isString())
    throw tixo::RecordError(std::string("RoomInvitation: \"") + key + "\" must be a text");
  return value.string();
}

// The text form of whatever is there; "" for absent and null.
QString codeText(JsonView map, const char* key) {
  const JsonView value = map[key];
  return value.isNullOrAbsent() ? QString() : value.text();
}

std::optional<DateTime> timeOf(JsonView map, const char* key) {
  const JsonView value = map[key];
  if (value.isNullOrAbsent()) return std::nullopt;
  if (!value.isString())
    throw tixo::RecordError(std::string("RoomInvitation: \"") + key + "\" must be a text");
  // A text that does not parse gives nullopt, the same as an absent time; only a value of another
  // type throws.
  return DateTime::tryParse(QStringView(value.string()));
}

Json timeJson(const std::optional<DateTime>& t) {
  return t ? Json(t->toIso8601String().toStdString()) : Json(nullptr);
}

}  // namespace

RoomInvitationPtr RoomInvitation::fromJson(JsonView map) {
  if (!map.isMap()) throw tixo::RecordError("RoomInvitation: not an object");
  auto out = std::make_shared<RoomInvitation>();
  out->requestId = requiredText(map, "request_id");
  out->inviterCode = codeText(map, "inviter_code");
  out->groupCode = codeText(map, "groupcode");
  out->roomCode = codeText(map, "roomcode");
  out->userType = codeText(map, "usertype");
  out->status = requiredText(map, "status");
  // An empty description text is kept as a present value, so toJson() writes "" for it and null
  // only when it was absent or null.
  const JsonView description = map["description"];
  if (description.isString()) {
    out->description = description.string();
  } else if (!description.isNullOrAbsent()) {
    throw tixo::RecordError("RoomInvitation: \"description\" must be a text");
  }
  out->expiresAt = timeOf(map, "expires_at");
  out->createdAt = timeOf(map, "created_at");
  out->updatedAt = timeOf(map, "updated_at");
  out->qrUrl = requiredText(map, "qr_url");
  return out;
}

RoomInvitationPtr RoomInvitation::fromJson(const Json& map) {
  // The Json value is written out and parsed again so that both overloads share one set of checks.
  // The text and the document are locals that stay alive while the view is read.
  const std::string text = tixo::jsonText(map);
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(text);
  return fromJson(doc.root());
}

Json RoomInvitation::toJson() const {
  Json out = Json::object();
  out["request_id"] = requestId.toStdString();
  out["inviter_code"] = inviterCode.toStdString();
  out["groupcode"] = groupCode.toStdString();
  out["roomcode"] = roomCode.toStdString();
  out["usertype"] = userType.toStdString();
  out["status"] = status.toStdString();
  out["description"] = description ? Json(description->toStdString()) : Json(nullptr);
  out["expires_at"] = timeJson(expiresAt);
  out["created_at"] = timeJson(createdAt);
  out["updated_at"] = timeJson(updatedAt);
  out["qr_url"] = qrUrl.toStdString();
  return out;
}

// Holders of the old pointer keep seeing the old status. The other members, updatedAt included,
// are copied unchanged.
RoomInvitationPtr RoomInvitation::copyWith(const QString& newStatus) const {
  auto copy = std::make_shared<RoomInvitation>(*this);
  copy->status = newStatus;
  return copy;
}

QString RoomInvitation::getRemainingTimeText() const { return remainingTimeText(expiresAt, DateTime::now()); }

QString RoomInvitation::remainingTimeText(const std::optional<DateTime>& expiresAt, const DateTime& now) {
  if (!expiresAt) return getLocalizedLabel(QStringLiteral("no_expiry_info"));
  // The count is in microseconds, as the divisors below require; it is negative once the expiry
  // has passed.
  const qint64 us = (*expiresAt - now).count();
  // Each unit counts the whole duration; integer division cuts toward zero.
  const qint64 seconds = us / 1'000'000;
  const qint64 minutes = us / 60'000'000;
  const qint64 hours = us / 3'600'000'000LL;
  const qint64 days = us / 86'400'000'000LL;
  // Tested on whole seconds: 900,000 microseconds left cut to 0 and already read as expired.
  if (seconds <= 0) return getLocalizedLabel(QStringLiteral("invitation_expired"));
  // With 26 hours left, days is 1 and hours is 26, so the text shows 1 day and 26 % 24 = 2 hours.
  if (days >= 1) {
    QString text = getLocalizedLabel(QStringLiteral("days_hours_left"));
    text.replace(QStringLiteral("{d}"), QString::number(days));
    return text.replace(QStringLiteral("{h}"), QString::number(hours % 24));
  }
  if (hours >= 1) return getCountedLabel(QStringLiteral("hours_left"), hours);
  if (minutes >= 1) return getCountedLabel(QStringLiteral("minutes_left"), minutes);
  return getCountedLabel(QStringLiteral("seconds_left"), seconds);
}

QString RoomInvitation::createdAtText() const { return createdAt ? createdAt->toIso8601String() : QString(); }

// --- the pool ---

RoomInvitationPoolProvider& RoomInvitationPoolProvider::instance() {
  // Allocated once and not deleted, so no destructor runs at exit while other objects may still
  // refer to the pool.
  static RoomInvitationPoolProvider* pool = new RoomInvitationPoolProvider;
  return *pool;
}

void RoomInvitationPoolProvider::store(const QString& key, QList<RoomInvitationPtr> list) {
  // The key is appended only when new, so a reload keeps its place in the search order that
  // updateStatus() follows. QHash itself promises no order.
  if (!lists_.contains(key)) order_.append(key);
  lists_.insert(key, std::move(list));
}

void RoomInvitationPoolProvider::addOrUpdateInvite(RoomInvitationPtr invitation) {
  if (!invitation) return;
  const QString key = makeKey(invitation->groupCode, invitation->roomCode);
  // Works on a copy, empty for an unknown key, and stores it back whole. For the whole-group code
  // "-1" and group "G1" the key is "G1--1".
  QList<RoomInvitationPtr> list = lists_.value(key);
  bool replaced = false;
  for (RoomInvitationPtr& entry : list) {
    if (entry && entry->requestId == invitation->requestId) {
      entry = invitation;
      replaced = true;
      break;
    }
  }
  if (!replaced) list.append(invitation);
  store(key, std::move(list));
  Q_EMIT changed();
}

void RoomInvitationPoolProvider::setInvitations(const QString& groupcode, const QString& roomcode,
                                                QList<RoomInvitationPtr> list) {
  store(makeKey(groupcode, roomcode), std::move(list));
  Q_EMIT changed();
}

bool RoomInvitationPoolProvider::updateStatus(const QString& requestId, const QString& status) {
  for (const QString& key : std::as_const(order_)) {
    // The reference reaches the stored list itself, so assigning to entry changes the pool without
    // another store(). Keys in order_ are also in lists_, so the subscript adds no empty list.
    QList<RoomInvitationPtr>& list = lists_[key];
    for (RoomInvitationPtr& entry : list) {
      if (entry && entry->requestId == requestId) {
        entry = entry->copyWith(status);
        Q_EMIT changed();
        // Returning straight after the signal means the loops do not go on over lists that a
        // connected slot may have changed.
        return true;
      }
    }
  }
  return false;
}

QList<RoomInvitationPtr> RoomInvitationPoolProvider::getInvitesByRoom(const QString& groupcode,
                                                                      const QString& roomcode) const {
  return lists_.value(makeKey(groupcode, roomcode));
}

// Clears both containers together to keep them in step, and does so without emitting changed().
void RoomInvitationPoolProvider::clearForTests() {
  order_.clear();
  lists_.clear();
}
