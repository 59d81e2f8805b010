/*
 * Computes a room's title and pictures from its members, writes names and pictures onto the room
 * record, and separately picks which title is shown. getAndsetRoomTitle sorts the members and then
 * splits by room type: personal rooms go through Personal, which fills the room and the returned
 * map side by side, while public rooms keep the pictures they have. getRoomTitle takes that map,
 * as a struct or as JSON, and weighs its computed title against the room's override and main
 * titles.
 */
#include "domain/room_title.h"

#include "domain/display_names.h"
#include "foundation/api_base.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"

#include <QUrlQuery>

namespace tixo::domain::get_roomtitle_helper {
namespace {

const QLatin1StringView kRoomTypePublic("1");
const QLatin1StringView kRoomTypePersonal("2");
// The built-in support user every group has.
const QLatin1StringView kSupportUserCode("1");
// The code of users that stand for nobody.
const QLatin1StringView kNobodyCode("0");
// Before the self-room owner's name.
const QString kSelfRoomPrefix = QStringLiteral("(본인) ");

// The address asks the getimage endpoint for the code "default" of the given picture type, so a
// room without a partner still has an image address.
QString defaultUserPicture(const QString& type) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("type"), type);
  query.addQueryItem(QStringLiteral("code"), QStringLiteral("default"));
  return tixo::api::apiUrl(QStringLiteral("getimage"), query).toString();
}

// The record chosen while nobody has been taken: it stands for nobody.
UserPtr makePlaceholderUser() {
  User::Init init;
  init.userCode = QString(kNobodyCode);
  init.userName = getLocalizedLabel(QStringLiteral("unknown_user"));
  return std::make_shared<User>(init);
}

QString displayName(const UserPtr& user) { return getUserNameFromInfomation(user, false); }

// The first member who is not the signed-in user, or null.
UserPtr firstOtherMember(const RoomMain& room, const QString& myCode) {
  // List order decides who is first, so the sort in getAndsetRoomTitle affects which member a room
  // is named after. Null entries are passed over.
  for (const UserPtr& member : room.members) {
    if (member && member->userCode != myCode) return member;
  }
  return nullptr;
}

// "<first> 외 <n-1>명" ("<first> and <n-1> others"), and memberNameText
// rebuilt from the members. The count is every member but the one named, so
// the name and the count add up to the member count the room shows beside
// the title.
QString manyMembersTitle(RoomMain& room, const UserPtr& first) {
  const qsizetype n = room.members.size();
  // A room of 5 names one member and counts 4, and the signed-in user is among those 4.
  QString title = getCountedLabel(QStringLiteral("others_title"), n - 1);
  title.replace(QStringLiteral("{name}"), first->userName);
  // roomName ends up empty for these rooms; the title travels back only as the return value.
  room.roomName.clear();
  room.memberNameText.clear();
  for (const UserPtr& member : room.members) {
    if (member->userCode == kNobodyCode) continue;
    // Every name gets a comma after it, the last one too, as in "A,B,".
    room.memberNameText += displayName(member) + QLatin1Char(',');
  }
  return title;
}

// Working state of personalRoomTitle. room is a reference, so take and noPartner change the
// caller's record at once, while title, thumb and image are collected for the returned map. chosen
// starts as the placeholder, and that same pointer later tells whether a party was found.
struct Personal {
  RoomMain& room;
  UserPtr chosen;
  QString title;
  QString thumb;
  QString image;

  // Sets the room's names and pictures together with the copies for the map, so the two agree.
  // user must not be null, since its pictures are read unchecked.
  void take(const UserPtr& user, const QString& newTitle) {
    title = newTitle;
    room.roomName = newTitle;
    room.memberNameText = newTitle;
    room.roomImage = user->userImage;
    room.roomImageThumb = user->userImageThumb;
    image = user->userImage;
    thumb = user->userImageThumb;
    chosen = user;
  }

  // Leaves chosen untouched, so the room still counts as one where nobody was taken.
  void noPartner() {
    title = QString::fromUtf16(kNoPartnerTitle);
    room.roomName = title;
    room.memberNameText = title;
    room.roomImageThumb = defaultUserPicture(QStringLiteral("userthumb"));
    room.roomImage = defaultUserPicture(QStringLiteral("user"));
    thumb = room.roomImageThumb;
    image = room.roomImage;
  }
};

RoomTitle personalRoomTitle(RoomMain& room, const UserPtr& placeholder) {
  // The branches below read room.members, so this has to come before them; it runs only when the
  // sort left the list empty.
  if (room.members.isEmpty()) room.memberSetupCompletion();
  const UserPtr me = models::model_hooks::loggedInUser();
  const QString myCode = me->userCode;
  Personal p{room, placeholder, {}, {}, {}};

  // privateType picks the party: "1" is the user's own room, "2" the support room, "3" a room with
  // one other party, and "0" goes by the number of members. Another value leaves the title and
  // both pictures empty.
  if (room.privateType == QLatin1StringView("1")) {
    // The pool's record of the signed-in user (the account record for a room
    // of no group), retired members included, as for every party.
    const UserPtr self = models::model_hooks::pickUserFromPool(room.groupCode, myCode, true);
    p.take(self, kSelfRoomPrefix + self->userName);
  } else if (room.privateType == QLatin1StringView("2")) {
    const UserPtr support = models::model_hooks::pickUserFromPool(room.groupCode, kSupportUserCode, true);
    // The two sides of a support room see different titles: the support user sees who asked, and
    // everyone else sees the support user.
    if (myCode == kSupportUserCode) {
      QString otherCode;
      for (const QString& code : std::as_const(room.memberCodes)) {
        if (code != kSupportUserCode) {
          otherCode = code;
          break;
        }
      }
      // A default QString is null, so this holds when the loop found no code besides the support
      // user's.
      if (otherCode.isNull()) {
        p.take(support, displayName(support) + QStringLiteral("(대화 상대가 없습니다.)"));
      } else {
        // The support desk sees the name of the member who asked; the room
        // keeps its own name and pictures.
        p.title = displayName(models::model_hooks::pickUserFromPool(room.groupCode, otherCode, true));
      }
    } else {
      p.take(support, displayName(support));
    }
  } else if (room.privateType == QLatin1StringView("3")) {
    UserPtr other;
    // find is called only on an object; for any other kind of JSON the iterator is end(), which
    // leads to the fallback below.
    const auto it = room.privateInformation.is_object() ? room.privateInformation.find("usercode2")
                                                        : room.privateInformation.end();
    // A missing or non-text "usercode2" falls back to the first other member. If the chosen way
    // gives null, the room is shown as having no partner.
    if (it != room.privateInformation.end() && it->is_string()) {
      other = models::model_hooks::pickUserFromPool(room.groupCode, tixo::valueText(*it), true);
    } else {
      other = firstOtherMember(room, myCode);
    }
    if (other) {
      p.take(other, displayName(other));
    } else {
      // Nobody but the signed-in user to name the room after.
      p.noPartner();
    }
  } else if (room.privateType == QLatin1StringView("0")) {
    const qsizetype n = room.members.size();
    if (n < 2) {
      p.noPartner();
    } else if (n == 2) {
      const UserPtr other = firstOtherMember(room, myCode);
      p.take(other, displayName(other));
    } else {
      const UserPtr first = firstOtherMember(room, myCode);
      p.title = manyMembersTitle(room, first);
      // The pictures are set here and not through take, because take would also write the title
      // into roomName and memberNameText, which manyMembersTitle has just cleared and rebuilt.
      room.roomImage = first->userImage;
      room.roomImageThumb = first->userImageThumb;
      p.image = first->userImage;
      p.thumb = first->userImageThumb;
      p.chosen = first;
    }
  }

  RoomTitle result;
  // This compares pointers, not user codes: chosen equals the placeholder only while no branch has
  // replaced it. The first other member is then reported as a party without a name.
  if (p.chosen == placeholder && !room.members.isEmpty()) {
    if (const UserPtr other = firstOtherMember(room, myCode)) result.unKnownCodes.push_back(other->userCode);
  }
  // This covers every branch, including the one that leaves roomName as it was.
  if (room.displayRoomName != p.title) room.displayRoomName = p.title;
  result.titleName = p.title;
  result.thumbImage = p.thumb;
  result.roomImage = p.image;
  return result;
}

RoomTitle publicRoomTitle(RoomMain& room) {
  const QString myCode = models::model_hooks::loggedInUser()->userCode;
  const qsizetype n = room.members.size();
  QString title;
  if (n < 2) {
    title = QString::fromUtf16(kNoPartnerTitle);
    room.roomName = title;
    room.memberNameText = title;
  } else if (n == 2) {
    title = displayName(firstOtherMember(room, myCode));
    room.roomName = title;
    room.memberNameText = title;
  } else {
    title = manyMembersTitle(room, firstOtherMember(room, myCode));
  }
  // The chat list's search looks in the members' names as well.
  for (const UserPtr& member : room.members) room.memberNameText += displayName(member) + QLatin1Char(',');
  RoomTitle result;
  result.titleName = title;
  // No picture is computed for a public room; the map repeats the ones the room already holds.
  result.thumbImage = room.roomImageThumb;
  result.roomImage = room.roomImage;
  return result;
}

// Gives the empty text for a missing key, a non-text value or a map that is no object, so the
// string read below is never tried on another type, where it would throw.
QString textAt(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return {};
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

QString toString(TitleSource source) {
  switch (source) {
    case TitleSource::override:
      return QStringLiteral("TitleSource.override");
    case TitleSource::main:
      return QStringLiteral("TitleSource.main");
    case TitleSource::indexed:
      return QStringLiteral("TitleSource.indexed");
  }
  // Reached only by a value outside the three enumerators.
  return {};
}

tixo::Json RoomTitle::toJson() const {
  tixo::Json codes = tixo::Json::array();
  for (const QString& code : unKnownCodes) codes.push_back(code.toStdString());
  // Each inner list is a pair that starts with a string, which makes the JSON library build an
  // object and not an array of arrays.
  return tixo::Json{{"titleName", titleName.toStdString()},
                    {"thumbImage", thumbImage.toStdString()},
                    {"roomImage", roomImage.toStdString()},
                    {"unKnownCodes", std::move(codes)}};
}

RoomTitle RoomTitle::fromJson(const tixo::Json& map) {
  RoomTitle title;
  title.titleName = textAt(map, "titleName");
  title.thumbImage = textAt(map, "thumbImage");
  title.roomImage = textAt(map, "roomImage");
  if (map.is_object()) {
    const auto it = map.find("unKnownCodes");
    if (it != map.end() && it->is_array()) {
      for (const auto& code : *it) {
        // Entries that are not text are dropped, so the list can be shorter than the array.
        if (code.is_string()) title.unKnownCodes.push_back(QString::fromStdString(code.get<std::string>()));
      }
    }
  }
  return title;
}

RoomTitle getAndsetRoomTitle(RoomMain& room) {
  // The order matters: both title functions name the room after the first suitable member, so
  // sorting later would come too late for the title.
  room.memberSort(true);
  const UserPtr placeholder = makePlaceholderUser();
  // Any type other than "2" is titled from its members as a public room is.
  if (room.roomType == kRoomTypePersonal) return personalRoomTitle(room, placeholder);
  return publicRoomTitle(room);
}

TitleSource _chooseTitleSource(const QString& computed, const QString& mainTitle, const QString& overrideName,
                               const QString& roomType) {
  if (roomType == kRoomTypePublic) {
    // With no main title and the computed title "A" the choice is indexed; with both empty it is
    // main, and the shown text is empty.
    return mainTitle.isEmpty() && !computed.isEmpty() ? TitleSource::indexed : TitleSource::main;
  }
  if (!overrideName.isEmpty()) return TitleSource::override;
  // With both texts empty this gives indexed, so main is reached only with a main title and no
  // computed one.
  if (!computed.isEmpty() || mainTitle.isEmpty()) return TitleSource::indexed;
  return TitleSource::main;
}

QString getRoomTitle(const RoomMain& room, const RoomTitle& title) {
  // Trimming comes before the choice, so an override name made only of spaces counts as not set.
  const QString overrideName = room.overrideRoomName.trimmed();
  const QString mainTitle = room.roomMainTitle.trimmed();
  const QString computed = title.titleName.trimmed();
  switch (_chooseTitleSource(computed, mainTitle, overrideName, room.roomType)) {
    case TitleSource::override:
      return overrideName;
    case TitleSource::main:
      return mainTitle;
    case TitleSource::indexed:
      return computed;
  }
  return computed;
}

QString getRoomTitle(const RoomMain& room, const tixo::Json& titleMap) {
  return getRoomTitle(room, RoomTitle::fromJson(titleMap));
}

}  // namespace tixo::domain::get_roomtitle_helper
