// The admin selection holder: the update's member, room and filter rules,
// the box workspace merge, the receivers built from tree selections, and the
// reset at a cache reset.

#include "holders_fixture.h"
#include "models/model_veko_chat_data.h"
#include "state/admin_central_provider.h"

#include <QSignalSpy>

#include <map>

namespace holders_test {
namespace {

// The last three fields default to empty text, so a row may stop after the type. memberMap still
// writes their keys, and an empty department counts as a filter value of its own.
struct Member {
  const char* code;
  const char* name;
  const char* type;  // "1" staff, "2" student, "3" associate
  const char* dept = "";
  const char* subject = "";
  const char* number = "";
};

Json memberMap(const Member& m) {
  Json u = Json::object();
  u["groupcode"] = "3";
  u["usercode"] = m.code;
  u["username"] = m.name;
  u["usertype"] = m.type;
  u["userdept"] = m.dept;
  u["subject"] = m.subject;
  u["usernumber"] = m.number;
  return u;
}

QByteArray membersOf(std::initializer_list<Member> members) {
  Json list = Json::array();
  for (const Member& m : members) list.push_back(memberMap(m));
  return textOf(list);
}

// Sets the member codes only. Whatever users a test later finds in room->members were put there by
// the update.
RoomMainPtr publicRoom(const char* code, const char* name, QStringList members) {
  Json r = Json::object();
  r["roomcode"] = code;
  r["roomname"] = name;
  r["roomtype"] = "1";
  r["groupcode"] = "3";
  RoomMainPtr room = RoomMain::fromJson(r);
  room->memberCodes = std::move(members);
  return room;
}

// Keeps order and repeats, so a comparison with its result checks sorting and removal of
// duplicates too.
QStringList codesOf(const QList<UserPtr>& users) {
  QStringList out;
  for (const UserPtr& u : users) out << u->userCode;
  return out;
}

class AdminHolder : public HoldersTest {
 protected:
  // The box workspace list belongs to a shared instance and could carry entries over from an
  // earlier test, so it is emptied first. The hook answers from pool_ by user code alone and gives
  // a placeholder for a code it does not know.
  void SetUp() override {
    HoldersTest::SetUp();
    VEKO_INTERFACE_INSTANCE().chatDataPublicForBox.clear();
    tixo::models::model_hooks::setPickUserFromPool([this](const QString& group, const QString& code, bool) {
      auto it = pool_.find(code);
      return it == pool_.end() ? tixo::models::model_hooks::placeholderUser(group, code) : it->second;
    });
  }
  // The pool hook captures this fixture, so it has to be taken out before the fixture is gone. The
  // room hook is set by one test and cleared here for whichever test comes next.
  void TearDown() override {
    tixo::models::model_hooks::setPickUserFromPool({});
    tixo::state::admin_central_hooks::setAdminGetRoomInfomationForGroup({});
    HoldersTest::TearDown();
  }

  void poolUser(const Member& m) { pool_[QString::fromUtf8(m.code)] = User::fromJson(memberMap(m)); }

  std::map<QString, UserPtr> pool_;
};

TEST_F(AdminHolder, UpdateListsMembersRoomsAndFilters) {
  // The answer arrives as student, staff, associate, and the student has both a department and a
  // subject, so the filter lists below can show that these are left out.
  server_.setAnswer("/getgroupuserbulkGzip",
                    FakeAnswer::gzipJson(membersOf({{"20", "학생가", "2", "학생부", "수학", "2"},
                                                    {"10", "선생님", "1", "교무부", "국어"},
                                                    {"30", "보호자", "3", "", ""}})));
  // An invited user who already joined is listed once, as the member.
  server_.setAnswer("/getgroupusertempGzip",
                    FakeAnswer::gzipJson(membersOf(
                        {{"10", "초대된 선생님", "1", "딴부서"}, {"40", "새 교사", "1", "행정실", "과학"}})));
  // These users are what the rooms' member codes resolve to. The invited user 40 is in no room and
  // needs no entry.
  for (const Member& m :
       {Member{"10", "선생님", "1"}, Member{"20", "학생가", "2"}, Member{"30", "보호자", "3"}})
    poolUser(m);

  // One room is already in the box workspace: its entry object stays.
  RoomMainPtr listed = publicRoom("501", "old name", {"10"});
  auto entry = std::make_shared<VekoChatData>(VekoChatData::Init{
      .groupCode = QStringLiteral("3"), .roomInfo = listed, .roomType = QStringLiteral("1")});
  VEKO_INTERFACE_INSTANCE().chatDataPublicForBox.append(entry);
  tixo::state::admin_central_hooks::setAdminGetRoomInfomationForGroup(
      [](QString group) -> QCoro::Task<QList<RoomMainPtr>> {
        // The test never sets a group on admin, whose default code is "0", so the "3" has to come
        // from the update itself.
        EXPECT_EQ(group, "3");
        // Room 502 comes first and names user 20 twice, which gives the update something to sort
        // and a repeat to drop.
        co_return QList<RoomMainPtr>{publicRoom("502", "나반", {"30", "20", "20", "10"}),
                                     publicRoom("501", "가반", {"20", "10"})};
      });

  ADMIN_CENTRAL_PROVIDER admin;
  QSignalSpy spy(&admin, &ADMIN_CENTRAL_PROVIDER::changed);
  run(admin.infomation_update());
  // Exactly one signal for the whole update, although members, rooms, workspace and filters all
  // change.
  EXPECT_EQ(spy.count(), 1);

  // Member order: students, staff, associates.
  EXPECT_EQ(codesOf(admin.groupUserList), (QStringList{"20", "10", "40", "30"}));
  // User 10 is in both answers, with 교무부 as a member and 딴부서 as an invited user; the member's
  // record wins.
  EXPECT_EQ(admin.groupUserList[1]->userDept, "교무부");
  // Rooms by name; members rebuilt from their codes, each once, in member order.
  ASSERT_EQ(admin.groupRoomList.size(), 2);
  EXPECT_EQ(admin.groupRoomList[0]->roomName, "가반");
  // The codes 30, 20, 20, 10 become 30, 20, 10. The room keeps the order of its own codes, which
  // differs from that of groupUserList.
  EXPECT_EQ(codesOf(admin.groupRoomList[1]->members), (QStringList{"30", "20", "10"}));

  // The listed entry kept its object and took the new fields; the new room was appended.
  const ChatDataList& forBox = VEKO_INTERFACE_INSTANCE().chatDataPublicForBox;
  ASSERT_EQ(forBox.size(), 2);
  // Addresses are compared because equal codes would not reveal a replaced object. Both the entry
  // and the room in it must stay the same, so whoever already holds them sees the new name and
  // members.
  EXPECT_EQ(forBox.at(0).get(), entry.get());
  EXPECT_EQ(entry->storedRoomInfo().get(), listed.get());
  EXPECT_EQ(listed->roomName, "가반");
  EXPECT_EQ(codesOf(listed->members), (QStringList{"20", "10"}));
  EXPECT_EQ(forBox.at(1)->storedRoomInfo()->roomCode, "502");
  EXPECT_EQ(codesOf(forBox.at(1)->storedRoomInfo()->members), (QStringList{"30", "20", "10"}));

  // Students add no department or subject; an empty department counts.
  EXPECT_EQ(admin.departmentList, (QStringList{"", "교무부", "행정실"}));
  EXPECT_EQ(admin.subjectList, (QStringList{"", "과학", "국어"}));
  // Asks only that the three base roles are present; the list may hold more.
  for (const char* base : {"교직원", "학생", "일반"}) EXPECT_TRUE(admin.roleList.contains(base)) << base;
}

TEST_F(AdminHolder, FiltersOnlyGrowAndFailuresStillNotify) {
  server_.setAnswer("/getgroupuserbulkGzip",
                    FakeAnswer::gzipJson(membersOf({{"10", "a", "1", "교무부", "국어"}})));
  ADMIN_CENTRAL_PROVIDER admin;
  run(admin.infomation_update());
  EXPECT_EQ(admin.departmentList, (QStringList{"교무부"}));

  server_.setAnswer("/getgroupuserbulkGzip", FakeAnswer::json(R"({"error":"x"})", 500));
  // Created after the first update, so the single signal counted belongs to the failing one.
  QSignalSpy spy(&admin, &ADMIN_CENTRAL_PROVIDER::changed);
  run(admin.infomation_update());
  EXPECT_EQ(spy.count(), 1);
  // A failed fetch empties the member list instead of keeping the old one. The filters behave the
  // other way round and keep what they have gathered.
  EXPECT_TRUE(admin.groupUserList.isEmpty());
  EXPECT_EQ(admin.departmentList, (QStringList{"교무부"}));  // kept from the first update
}

TEST_F(AdminHolder, ReceiversComeFromTheSelectedNodes) {
  ADMIN_CENTRAL_PROVIDER admin;
  // Node by node: the first gives room 501 and users 20 and 10. The second is unchecked, so room
  // 502 stays out, but its user 30 still counts. The third repeats 501 and has no users. The
  // fourth has no room: "12_345" gives 345, "77" has no prefix and is taken whole, and 20 is
  // already there. The last lacks "checked", which counts as unchecked.
  const char* nodes = R"([
    {"roomcode": "501", "checked": true, "userlist": ["3_20", "3_10"]},
    {"roomcode": 502, "checked": false, "userlist": ["3_30"]},
    {"roomcode": "501", "checked": true},
    {"userlist": ["12_345", "77", "3_20"]},
    {"roomcode": "503"}])";
  for (const Json& n : Json::parse(nodes)) admin.currentSelectionRTreeNodes << n;
  // The argument becomes the groupCode of the result but does not filter the users: 345 is listed
  // although its prefix is 12, not 3.
  const BoxReciversObject r = admin.getCurrentBoxReciversObject("3");
  EXPECT_EQ(r.groupCode, "3");
  // Without a box the code is the literal text "undefined", not an empty string.
  EXPECT_EQ(r.boxCode, "undefined");
  EXPECT_EQ(r.roomCodeList, (QStringList{"501"}));
  EXPECT_EQ(r.userCodeList, (QStringList{"20", "10", "30", "345", "77"}));
}

TEST_F(AdminHolder, DefaultsGroupCopyAndReset) {
  ADMIN_CENTRAL_PROVIDER admin;
  // Group and user exist from the start as objects with code "0", so they can be read before
  // anything is chosen.
  EXPECT_EQ(admin.currentGroupInfo()->groupCode, "0");
  EXPECT_EQ(admin.currentGroupInfo()->type, GroupType::UNDEFINED);
  EXPECT_EQ(admin.userinfo->userCode, "0");
  EXPECT_EQ(admin.roleSet().items(), QStringList());

  GroupMain school(
      QStringLiteral("3"), QStringLiteral("학교"), QString(), QString(), true, false,
      GroupMain::Options{.type = GroupType::SCH_HIGH, .groupHomePage = QStringLiteral("https://x")});
  admin.setCurrentGroupInfo(school);
  EXPECT_EQ(admin.currentGroupInfo()->groupName, "학교");
  EXPECT_TRUE(admin.currentGroupInfo()->isGroupAdmin);
  // The copy does not take over every field: the home page set above is left behind, while name
  // and admin flag are kept.
  EXPECT_FALSE(admin.currentGroupInfo()->groupHomePage.has_value());
  school.groupName = QStringLiteral("바뀜");
  EXPECT_EQ(admin.currentGroupInfo()->groupName, "학교");  // a copy

  // A cache reset (logout, new login) forgets the window's account.
  admin.install();
  // Selection and member list are filled first, so that finding them empty after the reset means
  // something.
  admin.currentSelectionRTreeNodes << Json::parse(R"({"roomcode": "1", "checked": true})");
  admin.groupUserList << std::make_shared<User>();
  run(VekoDatabaseHelper::instance().resetDatabase(true));
  EXPECT_EQ(admin.currentGroupInfo()->groupCode, "0");
  EXPECT_TRUE(admin.currentSelectionRTreeNodes.isEmpty());
  EXPECT_TRUE(admin.groupUserList.isEmpty());
}

}  // namespace
}  // namespace holders_test
