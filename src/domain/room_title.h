#pragma once
// Room titles: the member-based title, thumbnail and image of a room, and the
// choice among the server's main title, the user's own name for the room and
// that computed title.
//
// Personal rooms are named after the other party, public rooms after their
// members; rooms without a partner say so. getAndsetRoomTitle writes the
// computed names and pictures onto the room record it is given (the shared
// instance) and changes nothing else.

#include "foundation/json.h"
#include "models/model_room_main.h"

#include <QString>
#include <QStringList>

namespace tixo::domain::get_roomtitle_helper {

// Where the shown title comes from, in declaration order.
enum class TitleSource { override, main, indexed };

// "TitleSource.override", "TitleSource.main", "TitleSource.indexed".
QString toString(TitleSource source);

// The title map of a room.
struct RoomTitle {
  QString titleName;
  QString thumbImage;  // image addresses on the API server, or empty
  QString roomImage;
  QStringList unKnownCodes;  // user codes of parties the pool could not name

  // {"titleName", "thumbImage", "roomImage", "unKnownCodes"}.
  tixo::Json toJson() const;
  // Reads the four keys; absent or non-text values are empty.
  static RoomTitle fromJson(const tixo::Json& map);
};

// The text a room without a partner shows.
inline constexpr char16_t kNoPartnerTitle[] = u"대화 상대가 없습니다.";

// Rebuilds and sorts the room's members, computes its member-based title and
// pictures, writes them onto the room and answers the title map.
RoomTitle getAndsetRoomTitle(RoomMain& room);
inline RoomTitle getAndsetRoomTitle(const RoomMainPtr& room) { return getAndsetRoomTitle(*room); }

// The trimmed text the room shows, from its override name, its main title or
// the map's computed title.
QString getRoomTitle(const RoomMain& room, const RoomTitle& title);
// The same with a title map as JSON ("titleName" absent or not text counts
// as empty).
QString getRoomTitle(const RoomMain& room, const tixo::Json& titleMap);

// Public rooms (type "1") never use the override name: the computed title
// when there is no main title, else the main title. Other rooms: the
// override name when set, else the computed title when there is one or no
// main title, else the main title.
TitleSource _chooseTitleSource(const QString& computed, const QString& mainTitle, const QString& overrideName,
                               const QString& roomType);

}  // namespace tixo::domain::get_roomtitle_helper
