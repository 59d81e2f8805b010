#pragma once
// RoomInvitation: one invitation to a group (room code "-1") or to one of its
// rooms, as the invitation endpoints answer it. Records never change: a new
// status makes a new record (copyWith).
//
// RoomInvitationPoolProvider keeps the invitations this window has loaded or
// created, one list per group and room (key "<groupcode>-<roomcode>"), so
// that the management page, the invitation card and the accept page show the
// same records. The pool lives as long as the process and is never written to
// disk; a list is replaced by the next load of its group and room.

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class RoomInvitation;
using RoomInvitationPtr = std::shared_ptr<const RoomInvitation>;

class RoomInvitation {
 public:
  // The five statuses (compared as exact words), and the four a member may
  // choose, in the order they are offered.
  static inline const QString kPending = QStringLiteral("PENDING");
  static inline const QString kOpen = QStringLiteral("OPEN");
  static inline const QString kClosed = QStringLiteral("CLOSED");
  static inline const QString kRevoked = QStringLiteral("REVOKED");
  static inline const QString kExpired = QStringLiteral("EXPIRED");
  static QStringList selectableStatuses() { return {kPending, kOpen, kClosed, kRevoked}; }

  // "-1" as room code: the invitation admits to the whole group.
  static inline const QString kWholeGroup = QStringLiteral("-1");

  // Reads a decoded JSON object. "request_id", "status" and "qr_url" must be
  // texts; the code members take the text form of any value ("" when absent
  // or null); "description" is absent, null or text; each time is absent,
  // null or a text (an unparsable text leaves the time absent). Anything else
  // throws tixo::RecordError and makes no record.
  static RoomInvitationPtr fromJson(tixo::JsonView map);
  static RoomInvitationPtr fromJson(const tixo::Json& map);

  // The eleven members in their order; times as ISO-8601 with milliseconds
  // (microseconds when not zero, "Z" for UTC) or null; description null
  // when absent.
  tixo::Json toJson() const;

  // The same invitation with another status.
  RoomInvitationPtr copyWith(const QString& newStatus) const;

  // The time left until expiresAt from now (the time facility's clock).
  QString getRemainingTimeText() const;
  // The same from a given moment: "만료 정보 없음" without expiry, "만료됨"
  // below one whole second, else days ("3일 0시간 남음"), hours, minutes or
  // seconds, each counted over the whole duration and cut toward zero.
  static QString remainingTimeText(const std::optional<tixo::DateTime>& expiresAt, const tixo::DateTime& now);

  bool isWholeGroup() const { return roomCode == kWholeGroup; }
  // The text form of the creation time as held (no zone conversion), "" when
  // there is none: the management page sorts by it.
  QString createdAtText() const;

  QString requestId;
  QString inviterCode;
  QString groupCode;
  QString roomCode;
  QString userType;
  QString status;
  std::optional<QString> description;
  std::optional<tixo::DateTime> expiresAt;
  std::optional<tixo::DateTime> createdAt;
  std::optional<tixo::DateTime> updatedAt;
  QString qrUrl;
};

class RoomInvitationPoolProvider : public QObject {
  Q_OBJECT
 public:
  // The window's one pool, made on first use.
  static RoomInvitationPoolProvider& instance();

  static QString makeKey(const QString& groupcode, const QString& roomcode) {
    return groupcode + QLatin1Char('-') + roomcode;
  }

  // Replaces the entry with the same request id in the invitation's own
  // group and room list (same position), or appends; notifies.
  void addOrUpdateInvite(RoomInvitationPtr invitation);
  // Replaces the whole list of a group and room; notifies.
  void setInvitations(const QString& groupcode, const QString& roomcode, QList<RoomInvitationPtr> list);
  // Gives the first invitation with that request id (lists visited in the
  // order their keys were first stored) the new status; notifies only when
  // one was found. True when found.
  bool updateStatus(const QString& requestId, const QString& status);
  // The list of a group and room; an empty list (not stored) when none is held.
  QList<RoomInvitationPtr> getInvitesByRoom(const QString& groupcode, const QString& roomcode) const;
  bool hasKey(const QString& groupcode, const QString& roomcode) const {
    return lists_.contains(makeKey(groupcode, roomcode));
  }

  // Drops everything (tests).
  void clearForTests();

 Q_SIGNALS:
  void changed();

 private:
  RoomInvitationPoolProvider() = default;
  void store(const QString& key, QList<RoomInvitationPtr> list);

  QStringList order_;  // keys in the order they were first stored
  QHash<QString, QList<RoomInvitationPtr>> lists_;
};
