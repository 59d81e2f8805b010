#pragma once
// RoomMain: one chat room as the server describes it and the client keeps
// it. Rooms are shared: the room structure, chat data and screens hold the
// same instance (RoomMainPtr) and update it in place; two rooms are the same
// room when their roomCode texts are equal, never by value.
//
// toJson() is the stored form (the data column of veko_room) and the form
// setFromMap() merges; fromJson() reads the server's room answers and the
// stored rows. The two differ on purpose in a few places: "allowchat" is
// written 1/0 and read as > 0, "usercnt" and "roomimagethumb" are written
// but not read back (the thumbnail is rebuilt from the two picture codes),
// dates are written in UTC and read into local time, an empty room picture
// is written "" and read back as the room-code picture, and
// "private_information" is written always but read only for one-to-one
// rooms.

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"
#include "models/model_user.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

class RoomMain;
using RoomMainPtr = std::shared_ptr<RoomMain>;

// The kinds of room screens and chat data speak of, in this order. `public`
// is a C++ keyword, so that value is spelled public_; its text form is still
// "VEKOROOMTYPE.public".
enum class VEKOROOMTYPE {
  public_,    // room type "1"
  personal,   // room type "2"
  roomAll,    // both lists together (member and receiver pickers)
  undefined,  // anything else
};

// The room type texts of the two lists.
namespace tixo::models::room_types {
inline const QString& publicType() {
  static const QString t = QStringLiteral("1");
  return t;
}
inline const QString& personalType() {
  static const QString t = QStringLiteral("2");
  return t;
}
}  // namespace tixo::models::room_types

// One room notice (article): it points at a chat message of the room and may
// override its text, images, files and links. Matched by equal articlecode
// texts; state "D" marks a deleted notice.
struct RoomNotice {
  QString articlecode;
  QString roomcode;
  QString msgcode;
  QString usercode;
  QString override;
  tixo::Json override_images;  // held as received: a list, a text or null
  tixo::Json override_files;
  tixo::Json override_links;
  QString state;
  QString insertdate;
  QString modifydate;

  // The texts of the entry's values ("null" when absent or null); the three
  // override lists unchanged.
  static RoomNotice fromJson(tixo::JsonView entry);
  // The eleven keys, in their fixed order.
  tixo::Json toJson() const;
  // Copies every value but articlecode.
  void updateFrom(const RoomNotice& other);
};

class RoomMain : public std::enable_shared_from_this<RoomMain> {
 public:
  // An empty room: codes "0", allowed to chat, dates at the current time.
  RoomMain();

  // Reads a room map from the server or a stored row. Never throws: every
  // missing or odd value takes its default; a "lastreadinfo" whose items are
  // not maps is dropped (and logged) as a whole.
  static RoomMainPtr fromJson(tixo::JsonView map);
  static RoomMainPtr fromJson(const tixo::Json& map);

  // What fromJson takes from the application: picture addresses, the time a
  // missing date stands for, the members from the user pool. Given up front
  // (pickMembers false), the room can be read on any thread and its members
  // picked afterwards on the UI thread with pickMembers().
  struct ReadContext {
    QString imageBase;
    tixo::DateTime now;
    bool pickMembers = true;
    static ReadContext current();
  };
  static RoomMainPtr fromJson(tixo::JsonView map, const ReadContext& context);
  // One member per member code, from the user pool (a placeholder for a user
  // the pool lacks), as fromJson picks them.
  void pickMembers();

  // The stored form, keys in their fixed order.
  tixo::Json toJson() const;

  // Updates this room in place from a map of the form toJson writes (a
  // fresh copy of the same room). roomCode never changes; the three dates
  // are always set (to now when the map has none). Values of another kind
  // than toJson writes leave their field as it was.
  void setFromMap(tixo::JsonView map);
  void setFromMap(const tixo::Json& map);

  // Rebuilds members from memberCodes through the user pool: each user
  // once, in order of first appearance, users whose code is "0" left out.
  const QList<UserPtr>& memberSetupCompletion();
  // Optionally rebuilds members, then puts them in the member order.
  void memberSort(bool isDoSetup = true);
  // Sets memberCodes from the users (for a one-to-one room: the logged-in
  // user and usercode2 of privateInformation) and rebuilds members.
  const QList<UserPtr>& setMemberByUserList(const QList<UserPtr>& users);

  // Marks msgcode as read on the server, takes the members' read state it
  // answers (and the logged-in user's own mark from it), writes the row and
  // answers the new lastReadInfo. A temporary code is never sent: the read
  // state becomes empty and the row is still written.
  QCoro::Task<QList<tixo::Json>> getAndSetChatLastRead(QString msgcode);
  // Upserts this room's row of veko_room. The row is taken when called.
  QCoro::Task<> record();
  // Refreshes the notices: all of them when none is held, else those
  // changed since the newest held one (all of them, pruned, when that
  // incremental fetch fails); new notices go to the front; notices in state
  // "D" are dropped. Answers the updated notifications.
  QCoro::Task<QList<RoomNotice>> updateArticles();

  // Sorts notices in place by the text of modifydate, greatest first, and
  // answers the first one's date. Throws tixo::RecordError for an empty list
  // or a first date that does not parse.
  static tixo::DateTime getLatestModifyDate(QList<RoomNotice>& notices);

  // The row of veko_room for this room: roomcode, type, lastread, data (the
  // JSON text of toJson()), state ("Y" deleted, else "N").
  tixo::Json tableRow() const;

  // --- fields, in declaration order ---
  QString roomCode = QStringLiteral("0");  // never changed after reading
  QString memberNameText;                  // written by the room title choice
  QString roomName;
  QString roomMainTitle;
  QString displayRoomName;
  QString overrideRoomName;
  QString roomType;  // "1" public, "2" personal
  bool allowChat = true;
  // "0" group conversation, "1" the user's room with himself, "2" with the
  // support user, "3" one-to-one.
  QString privateType = QStringLiteral("0");
  // One-to-one rooms only: roomcode, usercode1, usercode2, urcode1, urcode2,
  // urdelyn1, urdelyn2 as texts; an empty object otherwise.
  tixo::Json privateInformation = tixo::Json::object();
  QString groupCode = QStringLiteral("0");
  QString roomImage;  // full addresses on the API server, or empty
  QString overrideRoomImage;
  QString roomImageThumb;
  QString lastRead = QStringLiteral("0");
  QString notification;
  QList<RoomNotice> notifications;
  // The members' read state; the first map has a "members" list of maps
  // with at least "usercode" and "lastread".
  QList<tixo::Json> lastReadInfo;
  bool favorite = false;
  bool pined = false;
  bool mute = false;
  QList<UserPtr> members;  // shared records of the user pool
  QStringList memberCodes;
  tixo::DateTime insertDate;  // local time
  tixo::DateTime joiningDate;
  tixo::DateTime modifyDate;
  bool isDeleted = false;

 private:
  struct NoDefaults {};
  explicit RoomMain(NoDefaults) {}
  std::shared_ptr<RoomMain> selfForAsync();
};

namespace tixo::models::model_room {

// "VEKOROOMTYPE." followed by the value's name.
QString toString(VEKOROOMTYPE type);

// Picture addresses on the API server: ".../getimage?type=room&code=<code>"
// and ".../getimage?type=roomthumb&code=<code>".
QString roomImageAddress(const QString& code);
QString roomThumbAddress(const QString& code);
// The text after the last "&code=" of an address (empty for an empty
// address, the whole text when it holds none).
QString roomImageCodeOf(const QString& address);

// The room's notices from the server (all when modifydate is empty, else
// those changed since that local time); empty when the server failed.
QCoro::Task<QList<RoomNotice>> getRoomArticles(QString roomcode, QString modifydate = QString());

}  // namespace tixo::models::model_room
