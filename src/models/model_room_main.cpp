/*
 * Reads, writes and merges room records and their notices, and resolves a room's member codes to
 * pooled users. fromJson builds a whole room and fills every gap with a fallback, while setFromMap
 * goes over the keys present and applies stricter rules to several of them. Pictures are held as
 * full addresses but written as bare codes, which reading turns into addresses again. memberCodes
 * is the source and members is derived from it through the user pool, so a change of codes has to
 * be followed by a new member setup.
 */
#include "models/model_room_main.h"

#include "foundation/api_base.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_room_sort.h"
#include "models/model_user_hooks.h"
#include "models/record_error.h"

#include <QSet>
#include <QStringBuilder>

#include <optional>
#include <string>
#include <utility>

namespace {

inline tixo::Json jsonOf(const QString& s) { return tixo::Json(s.toStdString()); }

tixo::Json jsonOf(const QStringList& list) {
  tixo::Json out = tixo::Json::array();
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

// "https://<api>/getimage": the start of every picture address.
QString getimageBase() { return tixo::api::apiUrl(QStringLiteral("getimage")).toString(); }

// The pieces of a picture value split at ".", with the first empty piece (if
// any) dropped.
QStringList imagePieces(const QString& text) {
  // Examples: "abc.png" gives "abc" and "png"; ".png" gives only "png"; the empty text splits into
  // one empty piece, which is dropped, so nothing remains.
  QStringList pieces = text.split(QLatin1Char('.'));
  const qsizetype firstEmpty = pieces.indexOf(QString());
  if (firstEmpty >= 0) pieces.removeAt(firstEmpty);
  return pieces;
}

// The room picture code of a "roomimage" value: empty for null; the room's
// code when absent or when fewer than two pieces remain (no extension);
// otherwise the whole text.
QString roomImageCode(tixo::JsonView value, const QString& roomCode) {
  // Absent and null mean different things here, so they are tested apart. Of the texts, "R12.png"
  // has two pieces and is kept whole, while "R12" has one and gives way to the room's code.
  if (value.isAbsent()) return roomCode;
  if (value.isNull()) return QString();
  const QString text = value.text();
  if (imagePieces(text).size() < 2) return roomCode;
  return text;
}

// The user's own picture code of an "overrideroomimage" value: the name
// before the extension; empty when absent or nothing remains.
QString overrideImageCode(tixo::JsonView value) {
  // "abc.png" gives "abc". The extension is cut here, whereas roomImageCode keeps it.
  if (value.isAbsent()) return QString();
  const QStringList pieces = imagePieces(value.text());
  return pieces.isEmpty() ? QString() : pieces.front();
}

// Gives local time, or nothing when the value cannot be read, so that each caller picks its own
// fallback.
std::optional<tixo::DateTime> parsedDate(tixo::JsonView value) {
  if (!value.isString()) return std::nullopt;  // null and other kinds do not parse
  auto parsed = tixo::DateTime::tryParse(value.stringView());
  if (!parsed) return std::nullopt;
  return parsed->toLocal();
}

struct RoomDates {
  tixo::DateTime insert;
  tixo::DateTime joining;
  tixo::DateTime modify;
};

// The three dates of a room map. A missing or unreadable insert date is now;
// the joining date falls back to the insert date when the map has one, else
// now; an unreadable modify date falls back like the joining date, a
// missing one is now (not the insert date).
RoomDates readDates(tixo::JsonView map, const tixo::DateTime& now) {
  // With now at 9 May, an insert date of 1 May and no other key, insert and joining become 1 May
  // and modify 9 May. If modifydate is present but unreadable, modify becomes 1 May as well.
  const tixo::JsonView insertValue = map["insertdate"];
  const std::optional<tixo::DateTime> insert = parsedDate(insertValue);
  RoomDates d;
  d.insert = insert.value_or(now);
  const tixo::DateTime fallback = insertValue.isAbsent() ? now : d.insert;

  const tixo::JsonView joiningValue = map["joiningdate"];
  d.joining = joiningValue.isAbsent() ? fallback : parsedDate(joiningValue).value_or(fallback);

  const tixo::JsonView modifyValue = map["modifydate"];
  d.modify = modifyValue.isAbsent() ? now : parsedDate(modifyValue).value_or(fallback);
  return d;
}

// The name of a value's kind for the "lastreadinfo" error.
const char* kindName(tixo::JsonType type) {
  switch (type) {
    case tixo::JsonType::Absent:
    case tixo::JsonType::Null:
      return "Null";
    case tixo::JsonType::Boolean:
      return "bool";
    case tixo::JsonType::Integer:
      return "int";
    case tixo::JsonType::Float:
      return "double";
    case tixo::JsonType::String:
      return "String";
    case tixo::JsonType::List:
      return "List";
    case tixo::JsonType::Map:
      return "Map";
  }
  // Reached only by a value outside the cases above; the switch has no default branch.
  return "unknown";
}

// "lastreadinfo": a non-empty list whose items are maps or JSON texts of
// maps. One bad item drops the whole list, with a log line.
QList<tixo::Json> readLastReadInfo(tixo::JsonView value) {
  QList<tixo::Json> out;
  if (!value.isList() || value.empty()) return out;
  // The errors thrown below are caught in this function, so a bad item costs the room its read
  // state but does not stop the room from being read.
  try {
    out.reserve(qsizetype(value.size()));
    for (tixo::JsonView item : value.items()) {
      if (item.isMap()) {
        out.push_back(item.toJson());
      } else if (item.isString()) {
        QString error;
        const tixo::JsonView decoded = item.decodeText(&error);
        if (!decoded.isMap()) {
          // An absent result means the text could not be decoded, and the decoder's message is
          // used. Any other result was valid JSON of the wrong kind, so the item's own text is
          // shown.
          throw tixo::RecordError((decoded.isAbsent()
                                       ? error
                                       : QStringLiteral("lastreadinfo item is not a map: ") + item.string())
                                      .toStdString());
        }
        out.push_back(decoded.toJson());
      } else {
        throw tixo::RecordError(std::string("Unexpected type in lastreadinfo list: ") +
                                kindName(item.type()));
      }
    }
  } catch (const tixo::RecordError& e) {
    tixoDebugPrint(QStringLiteral("ERROR: RoomMain.fromJson() json[lastreadinfo]:") +
                   QString::fromStdString(tixo::jsonText(value)) + QLatin1Char(' ') +
                   QString::fromUtf8(e.what()));
    // Items before the bad one are already in the list: for a map followed by the number 5, the
    // map was added before the throw and is removed here.
    out.clear();
  }
  return out;
}

// "notifications": a list, or the JSON text of one; null, absent and the
// empty text give none. A text that is not a JSON list gives none.
QList<RoomNotice> readNotices(tixo::JsonView map) {
  QList<RoomNotice> out;
  const tixo::JsonView value = map["notifications"];
  // Leaves before the list call below, so an empty text is never handed to the JSON decoding.
  if (value.isNullOrAbsent() || (value.isString() && value.stringView().empty())) return out;
  const tixo::JsonView list = map.list("notifications", tixo::JsonText::Accept);
  out.reserve(qsizetype(list.size()));
  for (tixo::JsonView entry : list.items()) out.push_back(RoomNotice::fromJson(entry));
  return out;
}

// The seven texts of a one-to-one room's partners.
tixo::Json readPrivateInformation(tixo::JsonView value) {
  // For a map, all seven keys are written even if some are missing from it, and other keys are
  // left out. For any other kind the object stays empty.
  tixo::Json out = tixo::Json::object();
  if (!value.isMap()) return out;
  for (const char* key :
       {"roomcode", "usercode1", "usercode2", "urcode1", "urcode2", "urdelyn1", "urdelyn2"}) {
    out[key] = value[key].textUtf8();
  }
  return out;
}

// "allowchat" as read: allowed when absent or null, else a positive number
// (a text holding one, or true, counts too).
bool readAllowChat(tixo::JsonView value) {
  // Examples: 2, "1" and true allow; 0, "abc" and false do not.
  if (value.isNullOrAbsent()) return true;
  if (value.isNumber()) return value.toNumber(0) > 0;
  if (value.isBoolean()) return value.toBoolean(false);
  bool ok = false;
  const double n = value.text().toDouble(&ok);
  return ok && n > 0;
}

// "allowchat" as merged: only the number 1 or the text "1" allow.
bool mergedAllowChat(tixo::JsonView value) {
  // Stricter than readAllowChat: 2 allows when a room is read but not when it is merged, and null
  // allows there but forbids here. The big-integer test comes first so that toInteger is asked
  // only for values that are not big.
  if (value.isInteger()) return !value.isBigInteger() && value.toInteger(0) == 1;
  if (value.isFloat()) return value.toNumber(0) == 1.0;
  if (value.isString()) return value.stringView() == "1";
  return false;
}

// The three picture addresses from the two codes, on one base address (read
// once per room: building it reads the settings).
void setPictures(RoomMain& r, const QString& base, const QString& imageCode, const QString& overrideCode) {
  const QLatin1StringView room("?type=room&code=");
  // Built at their exact size (operator+ leaves the room of its growth).
  r.roomImage = imageCode.isEmpty() ? QString() : QString(base % room % imageCode);
  r.overrideRoomImage = overrideCode.isEmpty() ? QString() : QString(base % room % overrideCode);
  // The user's own picture wins over the room's. Unlike the two addresses above, this one is built
  // even when both codes are empty.
  r.roomImageThumb =
      base % QLatin1StringView("?type=roomthumb&code=") % (overrideCode.isEmpty() ? imageCode : overrideCode);
}

// Accepts "y" as well as "Y"; any other text counts as no.
bool isYes(tixo::JsonView value) { return value.text().toUpper() == QLatin1StringView("Y"); }

}  // namespace

// --- RoomNotice ---

RoomNotice RoomNotice::fromJson(tixo::JsonView entry) {
  RoomNotice n;
  n.articlecode = entry.text("articlecode");
  n.roomcode = entry.text("roomcode");
  n.msgcode = entry.text("msgcode");
  n.usercode = entry.text("usercode");
  n.override = entry.text("override");
  // The three attachment values are kept as raw JSON, whatever their kind, and toJson writes them
  // back unchanged.
  n.override_images = entry["override_images"].toJson();
  n.override_files = entry["override_files"].toJson();
  n.override_links = entry["override_links"].toJson();
  n.state = entry.text("state");
  n.insertdate = entry.text("insertdate");
  n.modifydate = entry.text("modifydate");
  return n;
}

tixo::Json RoomNotice::toJson() const {
  tixo::Json j = tixo::Json::object();
  j["articlecode"] = jsonOf(articlecode);
  j["roomcode"] = jsonOf(roomcode);
  j["msgcode"] = jsonOf(msgcode);
  j["usercode"] = jsonOf(usercode);
  j["override"] = jsonOf(override);
  j["override_images"] = override_images;
  j["override_files"] = override_files;
  j["override_links"] = override_links;
  j["state"] = jsonOf(state);
  j["insertdate"] = jsonOf(insertdate);
  j["modifydate"] = jsonOf(modifydate);
  return j;
}

// Copies every field but articlecode, so the notice keeps its identity while its content is
// replaced.
void RoomNotice::updateFrom(const RoomNotice& other) {
  roomcode = other.roomcode;
  usercode = other.usercode;
  msgcode = other.msgcode;
  override = other.override;
  override_images = other.override_images;
  override_files = other.override_files;
  override_links = other.override_links;
  state = other.state;
  insertdate = other.insertdate;
  modifydate = other.modifydate;
}

// --- construction and reading ---

RoomMain::RoomMain() {
  // The clock is read once so that the three dates of a new room are exactly equal.
  const tixo::DateTime now = tixo::DateTime::now();
  insertDate = now;
  joiningDate = now;
  modifyDate = now;
}

RoomMainPtr RoomMain::fromJson(const tixo::Json& map) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  return fromJson(doc.root());
}

// Gathers what reading a room needs from outside the map. A caller with many rooms can build one
// context and pass it to each, which gives them the same base address and the same now. The last
// value asks for the members to be picked during the read; with false only the codes are filled,
// and pickMembers has to follow.
RoomMain::ReadContext RoomMain::ReadContext::current() {
  return ReadContext{getimageBase(), tixo::DateTime::now(), true};
}

RoomMainPtr RoomMain::fromJson(tixo::JsonView map) { return fromJson(map, ReadContext::current()); }

// Needs groupCode and memberCodes to be set already, since both go into the pool lookup.
void RoomMain::pickMembers() {
  members.clear();
  members.reserve(memberCodes.size());
  // Every code gives one entry, repeats and users the pool lacks included;
  // memberSetupCompletion makes the list distinct.
  for (const QString& code : std::as_const(memberCodes))
    members.push_back(tixo::models::model_hooks::pickUserFromPool(groupCode, code, false));
}

RoomMainPtr RoomMain::fromJson(tixo::JsonView map, const ReadContext& context) {
  auto r = std::shared_ptr<RoomMain>(new RoomMain(NoDefaults{}));
  // Read before the members, because pickMembers looks users up by group and code.
  r->groupCode = map.text("groupcode");

  const tixo::JsonView codes = map["membercodes"];
  // Any other kind leaves both the codes and the members empty.
  if (codes.isList()) {
    r->memberCodes.reserve(qsizetype(codes.size()));
    for (tixo::JsonView item : codes.items()) r->memberCodes.push_back(item.text());
    if (context.pickMembers) r->pickMembers();
  }

  r->notifications = readNotices(map);
  r->lastReadInfo = readLastReadInfo(map["lastreadinfo"]);

  // Read ahead of the other room fields because it is also the fallback for the picture code.
  const QString roomCodeText = map.text("roomcode");
  const QString imageCode = roomImageCode(map["roomimage"], roomCodeText);
  const QString overrideCode = overrideImageCode(map["overrideroomimage"]);

  const tixo::JsonView overrideName = map["overrideroomname"];
  r->overrideRoomName = overrideName.isAbsent() ? QString() : overrideName.text();
  const tixo::JsonView displayName = map["displayroomname"];
  // A displayroomname that is present wins even when it is empty. Without it, the user's own name
  // comes before the room's: roomname "Team" with overrideroomname "Mine" shows "Mine".
  if (!displayName.isAbsent()) {
    r->displayRoomName = displayName.text();
  } else if (!r->overrideRoomName.isEmpty()) {
    r->displayRoomName = r->overrideRoomName;
  } else {
    r->displayRoomName = map.textOr("roomname", QString());
  }
  const tixo::JsonView mainTitle = map["roommain_title"];
  r->roomMainTitle = mainTitle.isAbsent() ? QString() : mainTitle.text();

  const QString privateText = map.text("private");
  // The partner texts are kept only for the private type "3"; for every other type the map's value
  // is ignored and an empty object is stored.
  if (map.contains("private_information") && privateText == QLatin1StringView("3")) {
    r->privateInformation = readPrivateInformation(map["private_information"]);
  } else {
    r->privateInformation = tixo::Json::object();
  }

  const tixo::JsonView deleted = map["del_yn"];
  r->isDeleted = !deleted.isAbsent() && isYes(deleted);

  const RoomDates dates = readDates(map, context.now);
  r->insertDate = dates.insert;
  r->joiningDate = dates.joining;
  r->modifyDate = dates.modify;

  // Only a missing key gives "0"; a key that is present is taken as text, whatever it holds. The
  // same goes for "private" below.
  r->lastRead = map.contains("lastread") ? map.text("lastread") : QStringLiteral("0");
  r->allowChat = readAllowChat(map["allowchat"]);
  r->roomCode = roomCodeText;
  r->roomType = map.text("roomtype");
  r->roomName = map.text("roomname");
  r->privateType = map.contains("private") ? privateText : QStringLiteral("0");

  // Uses the base address of the context, so a batch of rooms does not build it again for each
  // one.
  setPictures(*r, context.imageBase, imageCode, overrideCode);

  r->notification = map.textOr("notification", QString());
  r->favorite = map.boolean("favorite");
  r->pined = map.boolean("pined");
  r->mute = map.boolean("mute");
  return r;
}

// --- writing ---

tixo::Json RoomMain::toJson() const {
  // Every key is written whatever the field holds, so a room read back from this form finds none
  // of them absent.
  tixo::Json j = tixo::Json::object();
  j["groupcode"] = jsonOf(groupCode);
  j["roomcode"] = jsonOf(roomCode);
  j["roommain_title"] = jsonOf(roomMainTitle);
  j["roomname"] = jsonOf(roomName);
  j["overrideroomname"] = jsonOf(overrideRoomName);
  j["displayroomname"] = jsonOf(displayRoomName);
  j["roomtype"] = jsonOf(roomType);
  j["allowchat"] = allowChat ? 1 : 0;
  j["private"] = jsonOf(privateType);
  // Guards the key's kind: readers find a map here even if the field holds null or something else.
  j["private_information"] = privateInformation.is_object() ? privateInformation : tixo::Json::object();
  // Only the part after "&code=" is written. A room whose picture fell back to its own code "R12"
  // writes "R12", and reading finds no extension and falls back to the room code again, so the
  // address comes out the same.
  j["roomimage"] = jsonOf(tixo::models::model_room::roomImageCodeOf(roomImage));
  j["overrideroomimage"] = jsonOf(tixo::models::model_room::roomImageCodeOf(overrideRoomImage));
  j["roomimagethumb"] = jsonOf(tixo::models::model_room::roomImageCodeOf(roomImageThumb));
  j["lastread"] = jsonOf(lastRead);
  j["notification"] = jsonOf(notification);
  tixo::Json notices = tixo::Json::array();
  for (const RoomNotice& n : notifications) notices.push_back(n.toJson());
  j["notifications"] = std::move(notices);
  tixo::Json readInfo = tixo::Json::array();
  for (const tixo::Json& m : lastReadInfo) readInfo.push_back(m);
  j["lastreadinfo"] = std::move(readInfo);
  j["favorite"] = favorite;
  j["pined"] = pined;
  j["mute"] = mute;
  j["membercodes"] = jsonOf(memberCodes);
  // Counts the codes, not the resolved members, so repeated codes and users missing from the pool
  // are included.
  j["usercnt"] = memberCodes.size();
  j["insertdate"] = jsonOf(insertDate.toStoredString());
  j["joiningdate"] = jsonOf(joiningDate.toStoredString());
  j["modifydate"] = jsonOf(modifyDate.toStoredString());
  // Written in the form isYes understands, so the flag survives a round trip.
  j["del_yn"] = isDeleted ? "Y" : "N";
  return j;
}

tixo::Json RoomMain::tableRow() const {
  tixo::Json row = tixo::Json::object();
  row["roomcode"] = jsonOf(roomCode);
  row["type"] = jsonOf(roomType);
  row["lastread"] = jsonOf(lastRead);
  // The whole record as JSON text; the other columns repeat single values of it. The state column
  // is "Y" for a deleted room.
  row["data"] = tixo::jsonText(toJson());
  row["state"] = isDeleted ? "Y" : "N";
  return row;
}

// --- merging ---

void RoomMain::setFromMap(const tixo::Json& map) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  setFromMap(doc.root());
}

// Changes the fields whose keys are in the map and leaves most others alone. A list key holding
// something other than a list is skipped, and so is a switch such as "mute" that is not a boolean,
// so the old value stays.
void RoomMain::setFromMap(tixo::JsonView map) {
  // Both codes are worked out before the loop because the thumbnail needs the two together,
  // whatever order the keys come in.
  const QString imageCode = roomImageCode(map["roomimage"], map.text("roomcode"));
  const QString overrideCode = overrideImageCode(map["overrideroomimage"]);
  const RoomDates dates = readDates(map, tixo::DateTime::now());
  // The dates are set outside the loop and so on every merge. A map with no date keys, such as one
  // holding only "mute", sets all three to now.
  insertDate = dates.insert;
  joiningDate = dates.joining;
  modifyDate = dates.modify;

  for (auto [key, value] : map.members()) {
    if (key == "lastreadinfo") {
      if (!value.isList()) continue;
      QList<tixo::Json> info;
      info.reserve(qsizetype(value.size()));
      for (tixo::JsonView item : value.items()) {
        // Items that are not maps are passed over one by one. This differs from readLastReadInfo,
        // which decodes JSON texts and drops the whole list for one bad item.
        if (item.isMap()) info.push_back(item.toJson());
      }
      lastReadInfo = std::move(info);
    } else if (key == "notifications") {
      // Only a real list replaces the notices. The JSON text form that readNotices accepts is
      // skipped here.
      if (!value.isList()) continue;
      QList<RoomNotice> notices;
      notices.reserve(qsizetype(value.size()));
      for (tixo::JsonView entry : value.items()) notices.push_back(RoomNotice::fromJson(entry));
      notifications = std::move(notices);
    } else if (key == "roommain_title") {
      roomMainTitle = value.text();
    } else if (key == "roomname") {
      roomName = value.text();
    } else if (key == "overrideroomname") {
      overrideRoomName = value.text();
    } else if (key == "displayroomname") {
      displayRoomName = value.text();
    } else if (key == "roomtype") {
      roomType = value.text();
    } else if (key == "private") {
      privateType = value.text();
    } else if (key == "groupcode") {
      groupCode = value.text();
    } else if (key == "lastread") {
      lastRead = value.text();
    } else if (key == "notification") {
      notification = value.text();
    } else if (key == "allowchat") {
      allowChat = mergedAllowChat(value);
    } else if (key == "private_information") {
      // Takes the map whole and whatever the private type, while fromJson keeps seven texts and
      // only for type "3".
      if (value.isMap()) privateInformation = value.toJson();
    } else if (key == "roomimage") {
      roomImage = imageCode.isEmpty() ? QString() : tixo::models::model_room::roomImageAddress(imageCode);
    } else if (key == "overrideroomimage") {
      overrideRoomImage =
          overrideCode.isEmpty() ? QString() : tixo::models::model_room::roomImageAddress(overrideCode);
    } else if (key == "roomimagethumb") {
      // The key only triggers the update; its value is not used. The address comes from the
      // override code or, if that is empty, the room picture code.
      roomImageThumb =
          tixo::models::model_room::roomThumbAddress(overrideCode.isEmpty() ? imageCode : overrideCode);
    } else if (key == "membercodes") {
      if (!value.isList()) continue;
      QStringList codes;
      codes.reserve(qsizetype(value.size()));
      for (tixo::JsonView item : value.items()) codes.push_back(item.text());
      memberCodes = std::move(codes);
      // The members are derived from the codes, so they are rebuilt at once; otherwise they would
      // still show the previous list.
      memberSetupCompletion();
    } else if (key == "favorite") {
      if (value.isBoolean()) favorite = value.toBoolean();
    } else if (key == "pined") {
      if (value.isBoolean()) pined = value.toBoolean();
    } else if (key == "mute") {
      if (value.isBoolean()) mute = value.toBoolean();
    } else if (key == "del_yn") {
      // Null means not deleted, as a missing key does when a room is read.
      isDeleted = !value.isNull() && isYes(value);
    }
    // "usercnt", "roomcode", the dates and keys of no field change nothing.
  }
}

// --- members ---

const QList<UserPtr>& RoomMain::memberSetupCompletion() {
  // Rebuilds members from memberCodes in the order of the codes, which are not changed themselves.
  // For the codes "7", "7" and "9", where the lookup for "9" gives a record with code "0", the
  // only member is user "7".
  members.clear();
  members.reserve(memberCodes.size());
  QSet<QString> seen;
  seen.reserve(memberCodes.size());
  for (const QString& code : std::as_const(memberCodes)) {
    UserPtr user = tixo::models::model_hooks::pickUserFromPool(groupCode, code, false);
    if (!user || user->userCode == QLatin1StringView("0")) continue;
    // Compares the code of the record found, not the code asked for, so two codes that lead to the
    // same user give one member.
    if (seen.contains(user->userCode)) continue;
    seen.insert(user->userCode);
    members.push_back(std::move(user));
  }
  return members;
}

// Pass true when memberCodes may have changed since the last setup. With false the present members
// are sorted as they are, with any repeats pickMembers left in.
void RoomMain::memberSort(bool isDoSetup) {
  if (isDoSetup) memberSetupCompletion();
  // The elements are the users themselves, so the key function returns its argument, by reference
  // to avoid copying a shared pointer for each access.
  members =
      tixo::models::model_room::sortListByUser(members, [](const UserPtr& u) -> const UserPtr& { return u; });
}

const QList<UserPtr>& RoomMain::setMemberByUserList(const QList<UserPtr>& users) {
  // A room of type "3" ignores the given users: its two codes are the logged-in user's and
  // "usercode2" of the private information. That information must therefore be filled in before
  // this call, and a user must be logged in.
  if (privateType == QLatin1StringView("3")) {
    memberCodes = QStringList{tixo::models::model_hooks::loggedInUser()->userCode,
                              tixo::valueText(privateInformation, "usercode2")};
  } else {
    QStringList codes;
    QSet<QString> seen;
    for (const UserPtr& u : users) {
      // Null entries are skipped and the first appearance of a code sets its place: users "5",
      // "3", "5" give the codes "5", "3".
      if (!u || seen.contains(u->userCode)) continue;
      seen.insert(u->userCode);
      codes.push_back(u->userCode);
    }
    memberCodes = std::move(codes);
  }
  // The members come from the pool by code, not from the pointers passed in, so a given user the
  // pool does not know is not simply taken over.
  return memberSetupCompletion();
}

// Gives asynchronous work a pointer to hold across its waits. When the room is owned by a shared
// pointer, this adds an owner and the room cannot vanish in between.
std::shared_ptr<RoomMain> RoomMain::selfForAsync() {
  if (auto self = weak_from_this().lock()) return self;
  // A room not held by a shared pointer: the caller keeps it alive.
  return std::shared_ptr<RoomMain>(this, [](RoomMain*) {});
}

// --- file-level functions ---

namespace tixo::models::model_room {

QString toString(VEKOROOMTYPE type) {
  switch (type) {
    case VEKOROOMTYPE::public_:
      return QStringLiteral("VEKOROOMTYPE.public");
    case VEKOROOMTYPE::personal:
      return QStringLiteral("VEKOROOMTYPE.personal");
    case VEKOROOMTYPE::roomAll:
      return QStringLiteral("VEKOROOMTYPE.roomAll");
    case VEKOROOMTYPE::undefined:
      return QStringLiteral("VEKOROOMTYPE.undefined");
  }
  // Covers a value outside the named enumerators, for instance one cast from a number.
  return QStringLiteral("VEKOROOMTYPE.undefined");
}

// Builds the base address on each call. Where many rooms are read at once, setPictures does the
// same work from a base passed in.
QString roomImageAddress(const QString& code) {
  return getimageBase() + QLatin1StringView("?type=room&code=") + code;
}

QString roomThumbAddress(const QString& code) {
  return getimageBase() + QLatin1StringView("?type=roomthumb&code=") + code;
}

// The inverse of the two address functions: an address ending in "&code=R12.png" gives "R12.png".
// A text without the marker is returned whole, so a bare code or an empty text passes through
// unchanged.
QString roomImageCodeOf(const QString& address) {
  static const QString kMarker = QStringLiteral("&code=");
  // The last marker is taken, so anything before it in the address has no effect on the code.
  const qsizetype at = address.lastIndexOf(kMarker);
  if (at < 0) return address;
  return address.mid(at + kMarker.size());
}

}  // namespace tixo::models::model_room
