// Room titles: the member-based title, pictures and search text written onto
// the room, and the choice among override name, main title and computed title.

#include "domain/room_title.h"
#include "domain/display_names.h"
#include "foundation/labels.h"
#include "foundation/labels_locale.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"

#include <gtest/gtest.h>

#include <QHash>

#include <vector>

namespace tixo::domain::get_roomtitle_helper {
namespace {

// A many-member title: the named member and the count of all the others.
QString othersTitle(const QString& name, qsizetype others) {
  // The count goes to the label lookup and the name is filled in here. Expectations built with
  // this helper follow the label's wording, so tests that need fixed wording compare with literal
  // text instead.
  QString title = getCountedLabel(QStringLiteral("others_title"), others);
  return title.replace(QStringLiteral("{name}"), name);
}

const QString kNoPartner = QStringLiteral("대화 상대가 없습니다.");

// Both picture names are derived from the code, "img-56" and "thumb-56" for user 56, so a test can
// tell from the string alone whose picture a room took.
UserPtr makeUser(const QString& code, const QString& name) {
  User::Init init;
  init.groupCode = QStringLiteral("12");
  init.userCode = code;
  init.userName = name;
  init.userImage = QStringLiteral("img-") + code;
  init.userImageThumb = QStringLiteral("thumb-") + code;
  return std::make_shared<User>(init);
}

// A pool of named members of group 12; the signed-in user is "34".
class RoomTitles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Codes 99 and 0 are left out on purpose: tests below use them as a user the pool does not
    // know and as nobody.
    for (const auto& [code, name] : std::vector<std::pair<QString, QString>>{{"34", "나"},
                                                                             {"1", "도우미"},
                                                                             {"56", "김하늘"},
                                                                             {"57", "이바다"},
                                                                             {"58", "박구름"},
                                                                             {"59", "최별"}}) {
      // The pool has to be filled before setMe runs, because setMe looks the signed-in user up in
      // it.
      pool.insert(code, makeUser(code, name));
    }
    setMe(QStringLiteral("34"));
    // The hook captures this fixture and reads the pool at each call, so a record a test replaces
    // later is seen at once. A code that is not in the pool yields a placeholder user rather than
    // a null pointer.
    models::model_hooks::setPickUserFromPool([this](const QString& group, const QString& code, bool) {
      if (auto it = pool.constFind(code); it != pool.constEnd()) return *it;
      return models::model_hooks::placeholderUser(group, code);
    });
  }
  // The hooks live outside the fixture while the pool hook holds a pointer into it, so both are
  // emptied before the fixture is destroyed.
  void TearDown() override {
    models::model_hooks::setPickUserFromPool({});
    models::model_hooks::setLoggedInUser({});
  }
  // The lambda keeps the pointer taken now. Replacing the pool's record afterwards leaves the
  // signed-in user as it was, which the self room test depends on.
  void setMe(const QString& code) {
    UserPtr me = pool.value(code);
    models::model_hooks::setLoggedInUser([me] { return me; });
  }
  // The pictures start with marker values, so a test can tell a room whose pictures were
  // overwritten from one that was left alone.
  RoomMainPtr room(const QString& type, const QString& privateType, const QStringList& codes) {
    auto r = std::make_shared<RoomMain>();
    r->groupCode = QStringLiteral("12");
    r->roomType = type;
    r->privateType = privateType;
    r->memberCodes = codes;
    r->roomImage = QStringLiteral("room-img");
    r->roomImageThumb = QStringLiteral("room-thumb");
    return r;
  }
  // Meant for codes in the pool; for any other code pool.value hands over a null pointer, without
  // the placeholder the hook would give.
  QString name(const QString& code) { return getUserNameFromInfomation(pool.value(code)); }
  QHash<QString, UserPtr> pool;
};

// One row of the personal room table. The expected title is either looked up from a member's code
// or given literally, and titleOf wins when it is set.
struct PersonalCase {
  const char* what;
  QString privateType;
  QStringList codes;
  QString titleOf;   // code whose display name is the title; empty: see title
  QString title;     // literal title when titleOf is empty
  QString imagesOf;  // code whose pictures the room takes; empty: default pictures
  // Codes expected to be reported as not found. It is empty in all rows, even where partner 99 is
  // missing from the pool, since the hook answers with a placeholder.
  QStringList unknown;
};

TEST_F(RoomTitles, PersonalRoomsAreNamedAfterTheOtherParty) {
  const std::vector<PersonalCase> cases = {
      {"self room", "1", {"34"}, {}, QStringLiteral("(본인) 나"), "34", {}},
      {"support room", "2", {"34", "1"}, "1", {}, "1", {}},
      {"group of one", "0", {"34"}, {}, kNoPartner, {}, {}},
      {"group of two", "0", {"34", "57"}, "57", {}, "57", {}},
      {"one-to-one by member list", "3", {"34", "58"}, "58", {}, "58", {}},
      {"one-to-one with a member gone from the pool", "3", {"34", "99"}, "99", {}, "99", {}},
  };
  for (const PersonalCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = room("2", c.privateType, c.codes);
    const RoomTitle got = getAndsetRoomTitle(r);
    // The lookup goes through the hook and not through name(), because code 99 has no pool entry
    // and its expected title is the placeholder's display name.
    const QString title = c.titleOf.isEmpty()
                              ? c.title
                              : getUserNameFromInfomation(models::model_hooks::pickUserFromPool(
                                    QStringLiteral("12"), c.titleOf, true));
    EXPECT_EQ(got.titleName, title);
    // For a personal room with a single named party the same title goes to the result and to three
    // fields of the room, replacing whatever they held.
    EXPECT_EQ(r->roomName, title);
    EXPECT_EQ(r->memberNameText, title);
    EXPECT_EQ(r->displayRoomName, title);
    // A room without a partner loses its "room-img" marker to the default picture address. Only
    // the scheme and the ending are compared, so the host in between may vary.
    if (c.imagesOf.isEmpty()) {
      EXPECT_TRUE(r->roomImage.endsWith(QStringLiteral("/getimage?type=user&code=default")))
          << r->roomImage.toStdString();
      EXPECT_TRUE(r->roomImageThumb.endsWith(QStringLiteral("/getimage?type=userthumb&code=default")));
      EXPECT_TRUE(r->roomImage.startsWith(QStringLiteral("https://")));
    } else if (pool.contains(c.imagesOf)) {
      EXPECT_EQ(r->roomImage, QStringLiteral("img-") + c.imagesOf);
      EXPECT_EQ(r->roomImageThumb, QStringLiteral("thumb-") + c.imagesOf);
    }
    EXPECT_EQ(got.roomImage, r->roomImage);
    EXPECT_EQ(got.thumbImage, r->roomImageThumb);
    EXPECT_EQ(got.unKnownCodes, c.unknown);
  }
}

TEST_F(RoomTitles, TheSelfRoomNamesThePoolsRecordOfTheSignedInUser) {
  // The signed-in record and the pool's record of the user in the room's
  // group differ; the pool's, retired ones included, names the room.
  auto pooledMe = makeUser(QStringLiteral("34"), QStringLiteral("나 (3학년 담임)"));
  pool.insert(QStringLiteral("34"), pooledMe);
  // The hook below writes to this local list by reference; TearDown removes that hook, so it is
  // not called after the list is gone.
  QList<bool> withRetired;
  models::model_hooks::setPickUserFromPool(
      [this, &withRetired](const QString& group, const QString& code, bool retired) {
        // Only lookups of the signed-in user are recorded, so calls for other codes cannot affect
        // the check on the last entry.
        if (code == QLatin1String("34")) withRetired << retired;
        if (auto it = pool.constFind(code); it != pool.constEnd()) return *it;
        return models::model_hooks::placeholderUser(group, code);
      });
  auto r = room("2", "1", {"34"});
  EXPECT_EQ(getAndsetRoomTitle(r).titleName, QStringLiteral("(본인) 나 (3학년 담임)"));
  ASSERT_FALSE(withRetired.isEmpty());
  EXPECT_TRUE(withRetired.last());
}

TEST_F(RoomTitles, OneToOneRoomPrefersUsercode2AndFallsBackOnOddValues) {
  auto r = room("2", "3", {"34", "56", "57"});
  // Member 56 comes first in the list, so a title naming 57 can only come from usercode2.
  r->privateInformation = tixo::Json{{"usercode2", "57"}};
  EXPECT_EQ(getAndsetRoomTitle(r).titleName, name("57"));

  // If the number 57 were turned into text, the title would still name 57. Getting 56, the first
  // listed member who is not signed in, shows that the value was ignored.
  r->privateInformation = tixo::Json{{"usercode2", 57}};  // not a text: the member list decides
  EXPECT_EQ(getAndsetRoomTitle(r).titleName, name("56"));

  // Nobody but the signed-in user: the room says it has no partner.
  auto alone = room("2", "3", {"34"});
  const RoomTitle got = getAndsetRoomTitle(alone);
  EXPECT_EQ(got.titleName, kNoPartner);
  EXPECT_TRUE(got.unKnownCodes.isEmpty());
}

TEST_F(RoomTitles, SupportDeskSeesTheMemberWhoAsked) {
  // Signing in as user 1 turns the view of a support room round: the title names the member, 58,
  // and not the desk.
  setMe(QStringLiteral("1"));
  auto r = room("2", "2", {"1", "58"});
  r->roomName = QStringLiteral("문의");
  const RoomTitle got = getAndsetRoomTitle(r);
  EXPECT_EQ(got.titleName, name("58"));
  EXPECT_EQ(r->displayRoomName, name("58"));
  // Only the name: the room is not made the member's.
  EXPECT_EQ(r->roomName, QStringLiteral("문의"));
  EXPECT_EQ(r->roomImage, QStringLiteral("room-img"));
  // The result carries no picture here although the room keeps its own, so an empty roomImage in
  // the result does not mean that the room has none.
  EXPECT_EQ(got.roomImage, QString());

  // With nobody asking, the room falls back on the desk's own name plus a note and takes the
  // desk's picture, unlike a group of one, which gets the default picture.
  auto empty = room("2", "2", {"1"});
  EXPECT_EQ(getAndsetRoomTitle(empty).titleName, name("1") + QStringLiteral("(대화 상대가 없습니다.)"));
  EXPECT_EQ(empty->roomImage, QStringLiteral("img-1"));
}

TEST_F(RoomTitles, GroupConversationOfManyCountsTheOthers) {
  auto r = room("2", "0", {"34", "56", "57", "58"});
  const RoomTitle got = getAndsetRoomTitle(r);
  // The members list is filled by the call above, so it can only be read after it. The named
  // member is the first one in that list who is not the signed-in user 34.
  const UserPtr first = r->members.at(0)->userCode == "34" ? r->members.at(1) : r->members.at(0);
  // Four members: the one named and three more, so that the title adds up
  // to the room's member count.
  EXPECT_EQ(got.titleName, othersTitle(first->userName, 3));
  // The counted title reaches displayRoomName but not roomName, unlike in a group of two, where
  // both hold the partner's name.
  EXPECT_EQ(r->roomName, QString());
  QString names;
  // The search text puts a comma after each name, the last one included, and it contains the
  // signed-in user too.
  for (const UserPtr& m : r->members) names += getUserNameFromInfomation(m) + ',';
  EXPECT_EQ(r->memberNameText, names);
  EXPECT_EQ(r->roomImage, first->userImage);
  EXPECT_EQ(r->displayRoomName, got.titleName);
}

TEST_F(RoomTitles, UnknownPrivateTypeGivesEmptyTitles) {
  auto r = room("2", "7", {"34", "56"});
  r->displayRoomName = QStringLiteral("old");
  const RoomTitle got = getAndsetRoomTitle(r);
  EXPECT_TRUE(got.titleName.isEmpty() && got.roomImage.isEmpty() && got.thumbImage.isEmpty());
  // An unhandled type still clears the old display name, while the room's pictures stay untouched.
  EXPECT_EQ(r->displayRoomName, QString());
  EXPECT_EQ(r->roomImage, QStringLiteral("room-img"));
  // The other member was never taken.
  EXPECT_EQ(got.unKnownCodes, QStringList{QStringLiteral("56")});
}

TEST_F(RoomTitles, PublicRoomsListTheirMembersTwiceAndKeepTheirPictures) {
  struct Case {
    const char* what;
    QStringList codes;
  };
  // The last row has seven codes: the second 57 and the "0" are dropped, which leaves five
  // members.
  for (const Case& c :
       std::vector<Case>{{"alone", {"34"}},
                         {"two", {"34", "56"}},
                         {"five with a duplicate and nobody", {"34", "56", "57", "0", "58", "59", "57"}}}) {
    SCOPED_TRACE(c.what);
    auto r = room("1", "0", c.codes);
    // This marker must survive the call: for public rooms displayRoomName is not written.
    r->displayRoomName = QStringLiteral("kept");
    const RoomTitle got = getAndsetRoomTitle(r);
    QString names;
    for (const UserPtr& m : r->members) names += getUserNameFromInfomation(m) + ',';
    const qsizetype n = r->members.size();
    if (n < 2) {
      EXPECT_EQ(got.titleName, kNoPartner);
      // The search text is the title followed by the member names, so a lone user gets the
      // no-partner text and then "나,".
      EXPECT_EQ(r->memberNameText, kNoPartner + names);
    } else if (n == 2) {
      EXPECT_EQ(got.titleName, name("56"));
      EXPECT_EQ(r->roomName, name("56"));
      EXPECT_EQ(r->memberNameText, name("56") + names);
    } else {
      ASSERT_EQ(n, 5);
      const UserPtr first = r->members.at(0)->userCode == "34" ? r->members.at(1) : r->members.at(0);
      // Five members make one named and four others. In the search text the full list of names
      // then stands twice, since the counted title is not used there.
      EXPECT_EQ(got.titleName, othersTitle(first->userName, 4));
      EXPECT_EQ(r->memberNameText, names + names);
    }
    EXPECT_EQ(r->roomImage, QStringLiteral("room-img"));
    EXPECT_EQ(got.roomImage, QStringLiteral("room-img"));
    EXPECT_EQ(got.thumbImage, QStringLiteral("room-thumb"));
    EXPECT_EQ(r->displayRoomName, QStringLiteral("kept"));
    EXPECT_TRUE(got.unKnownCodes.isEmpty());
  }
}

TEST_F(RoomTitles, FirstOtherMemberOfAPublicRoomNamesIt) {
  // The codes are given in reverse, so a title naming 56 shows that the sorted members decide and
  // not the order of memberCodes.
  auto r = room("1", "0", {"59", "58", "57", "56", "34"});
  const RoomTitle got = getAndsetRoomTitle(r);
  // The member order puts 김하늘 first among members of one kind.
  ASSERT_EQ(r->members.at(0)->userCode, "56");
  EXPECT_EQ(got.titleName, othersTitle(QStringLiteral("김하늘"), 4));
  // From here on the expected titles are literal, which pins the label's wording and the count of
  // four in each language; the helper alone would accept any wording.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  EXPECT_EQ(getAndsetRoomTitle(room("1", "0", {"59", "58", "57", "56", "34"})).titleName,
            QStringLiteral("김하늘 외 4명"));
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  EXPECT_EQ(getAndsetRoomTitle(room("1", "0", {"59", "58", "57", "56", "34"})).titleName,
            QStringLiteral("김하늘 and 4 others"));
}

// In rooms of type 1 the override name is ignored, and the computed title is used only when it is
// set and the main title is empty. In rooms of type 2 the override comes first, then the computed
// title; the main title is used only when the computed one is empty. With nothing to choose from,
// type 1 ends at main and type 2 at indexed.
TEST(TitleSourceChoice, FollowsRoomKindAndWhatIsSet) {
  struct Case {
    QString computed, mainTitle, overrideName, roomType;
    TitleSource want;
  };
  const std::vector<Case> cases = {
      {"computed", "main", "mine", "1", TitleSource::main},
      {"computed", "", "mine", "1", TitleSource::indexed},
      {"", "", "mine", "1", TitleSource::main},
      {"computed", "main", "mine", "2", TitleSource::override},
      {"", "main", "", "2", TitleSource::main},
      {"computed", "main", "", "2", TitleSource::indexed},
      {"", "", "", "2", TitleSource::indexed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_chooseTitleSource(c.computed, c.mainTitle, c.overrideName, c.roomType), c.want)
        << c.computed.toStdString() << "|" << c.mainTitle.toStdString() << "|" << c.overrideName.toStdString()
        << "|" << c.roomType.toStdString();
  }
  EXPECT_EQ(toString(TitleSource::override), "TitleSource.override");
  EXPECT_EQ(toString(TitleSource::indexed), "TitleSource.indexed");
}

TEST(RoomTitleShown, TrimsEverySourceBeforeChoosing) {
  RoomMain r;
  r.roomType = QStringLiteral("2");
  // Three spaces trim to nothing, so this override does not count as set and the computed title
  // wins over the main title.
  r.overrideRoomName = QStringLiteral("   ");
  r.roomMainTitle = QStringLiteral(" main ");
  EXPECT_EQ(getRoomTitle(r, tixo::Json{{"titleName", " 김하늘 "}}), QStringLiteral("김하늘"));
  EXPECT_EQ(getRoomTitle(r, tixo::Json::object()), QStringLiteral("main"));  // absent title counts as empty
  r.overrideRoomName = QStringLiteral(" 우리 반 ");
  EXPECT_EQ(getRoomTitle(r, tixo::Json{{"titleName", "x"}}), QStringLiteral("우리 반"));
  // The override is still set from the step above, but a room of type 1 passes over it and shows
  // the trimmed main title.
  r.roomType = QStringLiteral("1");
  EXPECT_EQ(getRoomTitle(r, tixo::Json{{"titleName", "x"}}), QStringLiteral("main"));
}

TEST(RoomTitleMap, KeepsItsKeysInOrder) {
  // The initializer follows the field order: the second value is the thumbnail and the third the
  // full picture. The dump is compared as text, so reordering the keys fails the test.
  RoomTitle t{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), {QStringLiteral("9")}};
  EXPECT_EQ(t.toJson().dump(), R"({"titleName":"a","thumbImage":"b","roomImage":"c","unKnownCodes":["9"]})");
  EXPECT_EQ(RoomTitle::fromJson(t.toJson()).unKnownCodes, t.unKnownCodes);
}

}  // namespace
}  // namespace tixo::domain::get_roomtitle_helper
