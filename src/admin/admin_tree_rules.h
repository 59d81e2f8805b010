#pragma once
// The rules of the admin manager's room tree, apart from its drawing: the
// rows it shows (a root row for the whole membership, a row per public
// room, a row per member of an open room), their keys, the texts of each
// row and the participation rate of a room.
//
// Keys follow the generic tree's numbering: the root carries the key
// "tree_main", every other node is numbered 0, 1, 2 ... in depth-first
// order, a room before its members. The open rooms are remembered by that
// number, so a room that comes or goes earlier in the tree shifts the open
// state of the rooms after it.

#include "models/model_room_main.h"
#include "models/model_user.h"
#include "widgets/tree_controller.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

namespace tixo::admin::tree {

enum class RowKind { root, room, member };

struct TreeRow {
  RowKind kind = RowKind::root;
  int depth = 0;
  TreeNodeKey key;
  bool hasChildren = false;
  bool expanded = false;
  RoomMainPtr room;     // room and member rows
  UserPtr member;       // member rows
  bool isLast = false;  // the room's last member
};

// The rows shown for the rooms and the expansion state, in order.
QList<TreeRow> visibleRows(const QList<RoomMainPtr>& rooms, const TreeController& controller);
// The key of a room's node (its number), by position in the list.
TreeNodeKey roomKey(const QList<RoomMainPtr>& rooms, int roomIndex);

// "전체 구성원 (120명, 방 5개 )".
QString rootText(qsizetype memberRows, qsizetype rooms);

// The share of a room's members who have joined.
inline constexpr QRgb kRateBlue = 0xFF2196F3u;  // 70 % and more
inline constexpr QRgb kRateRed = 0xFFEE7575u;   // 50 % to 69 %
inline constexpr QRgb kRatePink = 0xFFFF4081u;  // below 50 %
struct ParticipationRate {
  int rate = 0;  // ceil((n - t) / n x 100), 0 without members
  QString text;  // " 84%", empty when nobody is temporary
  QColor colour;
};
ParticipationRate involvement_rate_widgt(const QList<UserPtr>& members,
                                         const std::function<bool(const User&)>& countsAsTemporary);

// The two lines of a member row, by user type.
struct MemberLines {
  QString name;
  QString sub;             // cut to 20 characters and "..."
  bool temporary = false;  // red italic
};
MemberLines memberLines(User& member);
// "이서준,최지우 의 보호자", or the staff names and " 의 가족"; empty without
// relations (the relations come from the user pool).
QString relationLabel(User& member);
// A sub-line longer than 20 characters: its first 20 and "...".
QString cutSubLine(const QString& text);

// The look of the texts.
inline constexpr QRgb kRootText = 0xFF505050u;
inline constexpr QRgb kTemporaryName = 0xFFEE0000u;
inline constexpr QRgb kSubLine = 0xFF505050u;
inline constexpr QRgb kTemporarySubLine = 0xFFEE7575u;
inline constexpr QRgb kConnector = 0xFFBBBBBBu;
inline constexpr QRgb kRootGround = 0x10000000u;
inline constexpr QRgb kRoomGround = 0x08000000u;

}  // namespace tixo::admin::tree
