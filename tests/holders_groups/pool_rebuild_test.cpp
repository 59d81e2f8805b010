// The group list update and the rebuild of the user pool against a loopback
// server: the support member in every group, the pool table, removed and
// new groups, and the pools emptied by a cache reset.

#include "groups_fixture.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"

#include <QSignalSpy>

using namespace groups_test;
using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;

namespace {

class PoolRebuild : public GroupsTest {
 protected:
  void SetUp() override {
    GroupsTest::SetUp();
    // The members of each group, by the group the request names.
    server.setResponder("/getgroupuserGzip", [](const RecordedRequest& request) {
      const std::string code = askedGroup(request);
      tixo::Json list = tixo::Json::array();
      if (code == "G1") {
        list.push_back(memberMap("G1", "7", "나", "1"));
        list.push_back(memberMap("G1", "9", "민수"));
      } else if (code == "G2") {
        list.push_back(memberMap("G2", "9", "민수"));
        list.push_back(memberMap("G2", "10", "지우"));
      }
      return FakeAnswer::gzipJson(QByteArray::fromStdString(list.dump()));
    });
  }

  // Runs the update and waits until every listed group's member list has
  // arrived and holds the support member.
  void updateAndWait(const QList<GroupMainPtr>& groups, bool initUserPool = true) {
    for (const GroupMainPtr& g : groups) g->groupMembers.clear();
    run(holder().set_UserGroups_And_Update_UserPool(groups, true, false, initUserPool));
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      for (const GroupMainPtr& g : holder().userGroups) {
        if (supportEntries(g) == 0) return false;
      }
      return true;
    }));
  }

  static int supportEntries(const GroupMainPtr& g) {
    int n = 0;
    for (const UserPtr& m : g->groupMembers) n += m->userCode == QLatin1String("1") ? 1 : 0;
    return n;
  }
};

TEST_F(PoolRebuild, EveryGroupGetsTheSupportMemberOnceInPoolListAndTable) {
  const GroupMainPtr g1 = group("G1", "SCH_HIGH", "한빛고");
  const GroupMainPtr g2 = group("G2", "CORP", "회사");
  updateAndWait({g1, g2});

  ASSERT_EQ(holder().userGroups.size(), 2);
  EXPECT_EQ(holder().userGroups.at(0), g1);
  for (const GroupMainPtr& g : {g1, g2}) {
    SCOPED_TRACE(g->groupCode.toStdString());
    const UserPtr support = holder().userPool.find(g->groupCode, QStringLiteral("1"));
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(support->userName, "벤지기");
    EXPECT_EQ(support->userDesc, "이용 불편신고는 저에게 메시지를 남겨주세요.");
    EXPECT_EQ(support->groupCode, g->groupCode);
    EXPECT_EQ(supportEntries(g), 1);
  }
  EXPECT_EQ(poolRowKeys(), (QStringList{"G1/1", "G1/7", "G1/9", "G2/1", "G2/10", "G2/9"}));

  // Members carry a search text of their own group, and other members'
  // addresses were blanked on the way into the table.
  const UserPtr minsu = holder().userPool.find(QStringLiteral("G2"), QStringLiteral("9"));
  ASSERT_NE(minsu, nullptr);
  EXPECT_TRUE(minsu->searching_table.startsWith(QStringLiteral("회사 민수 ")))
      << minsu->searching_table.toStdString();
  EXPECT_EQ(minsu->userEmail, "");
  EXPECT_EQ(holder().userPool.find(kGroup, kMe)->userEmail, "x@y");  // the logged-in member keeps it
  EXPECT_EQ(VEKO_INTERFACE_PROVIDER::searchMembers(g1->groupMembers, QStringLiteral("민수")).size(), 1);

  // A second run reads the pool back from the table; nothing is doubled.
  updateAndWait({g1, g2});
  EXPECT_EQ(holder().userGroups.size(), 2);
  for (const GroupMainPtr& g : {g1, g2}) EXPECT_EQ(supportEntries(g), 1);
  int supportInPool = 0;
  for (const UserPtr& u : holder().userPool) supportInPool += u->userCode == QLatin1String("1") ? 1 : 0;
  EXPECT_EQ(supportInPool, 2);
  EXPECT_EQ(poolRowKeys().size(), 6);
}

TEST_F(PoolRebuild, ReadingTheTableReplacesThePoolAndSkipsBadRows) {
  run(holder().recordToUserPool(
      person({.groupCode = "G1", .userCode = "9", .userName = "민수", .userType = "2"})));
  tixo::Json bad = tixo::Json::object();
  bad["usercode"] = "G1/404";
  bad["data"] = "{not json";
  run(holder().databaseHelper->insert(QStringLiteral("veko_userpool"), QStringLiteral("G1/404"), bad));
  holder().userPool.append(person({.groupCode = "G9", .userCode = "99"}));

  const QString newest = run(holder().readUserPoolFromDB({group("G1", "SCH_HIGH", "한빛고")}));
  EXPECT_FALSE(newest.isEmpty());
  ASSERT_EQ(holder().userPool.size(), 1);
  EXPECT_EQ(holder().userPool.at(0)->userCode, "9");
  EXPECT_TRUE(holder().userPool.at(0)->searching_table.startsWith(QStringLiteral("한빛고 민수 ")));

  // An empty table leaves the pool alone and answers the empty text.
  run(holder().databaseHelper->deleteAllTableRecords(QStringLiteral("veko_userpool")));
  EXPECT_TRUE(run(holder().readUserPoolFromDB({})).isEmpty());
  EXPECT_EQ(holder().userPool.size(), 1);
}

TEST_F(PoolRebuild, RemovedGroupsGoOnlyWithInitOrForce) {
  holder().userGroups = {group("G1", "CORP", "a"), group("G2", "CORP", "b")};
  const GroupMainPtr heldG1 = holder().userGroups.at(0);
  const GroupMainPtr fresh = group("G1", "CORP", "renamed");

  run(holder().set_UserGroups_And_Update_UserPool({fresh}, false));
  ASSERT_EQ(holder().userGroups.size(), 2);
  EXPECT_EQ(holder().userGroups.at(0), heldG1);  // a held group is not replaced
  EXPECT_EQ(heldG1->groupName, "a");

  run(holder().set_UserGroups_And_Update_UserPool({fresh}, false, /*forceRemove=*/true));
  ASSERT_EQ(holder().userGroups.size(), 1);
  EXPECT_EQ(holder().userGroups.at(0), heldG1);

  run(holder().set_UserGroups_And_Update_UserPool({group("G3", "CORP", "c")}, false, false,
                                                  /*initUserPool=*/true));
  ASSERT_EQ(holder().userGroups.size(), 1);
  EXPECT_EQ(holder().userGroups.at(0)->groupCode, "G3");
  EXPECT_EQ(server.requestCount(), 0);  // without fromDatabase no member is fetched
}

TEST_F(PoolRebuild, ANewGroupWithoutInitGetsItsMembersWithItsSearchTexts) {
  run(holder().set_UserGroups_And_Update_UserPool({group("G2", "CORP", "회사")}, true));
  ASSERT_TRUE(tixo::test::waitUntil(
      [] { return holder().userPool.find(QStringLiteral("G2"), QStringLiteral("10")) != nullptr; }));
  const UserPtr jiwoo = holder().userPool.find(QStringLiteral("G2"), QStringLiteral("10"));
  EXPECT_TRUE(jiwoo->searching_table.startsWith(QStringLiteral("회사 지우 ")))
      << jiwoo->searching_table.toStdString();
  EXPECT_EQ(holder().userPool.find(QStringLiteral("G2"), QStringLiteral("1")), nullptr);  // no support member
}

TEST_F(PoolRebuild, ACacheResetEmptiesThePools) {
  updateAndWait({group("G1", "SCH_HIGH", "한빛고")});
  const RoomMainPtr r = holder_test::room({"5"});
  holder().addChatDataInPublic(holder_test::chat(r, {"50"}), false);
  holder().messagePool.append(holder_test::message(QStringLiteral("50"), QStringLiteral("5")));
  holder().getAllChatData();
  ASSERT_FALSE(holder().userPool.isEmpty());

  QSignalSpy changed(&holder(), &VEKO_INTERFACE_PROVIDER::changed);
  run(holder().databaseHelper->resetDatabase());
  EXPECT_GE(changed.count(), 1);
  EXPECT_TRUE(holder().userPool.isEmpty());
  EXPECT_TRUE(holder().messagePool.isEmpty());
  EXPECT_TRUE(holder().chatDataPublic.isEmpty());
  EXPECT_TRUE(holder().chatDataAll.isEmpty());
  EXPECT_TRUE(holder().roomStructure.publicRooms->isEmpty());
  EXPECT_EQ(holder().getChatDataByRoomCode(QStringLiteral("5")), nullptr);
  EXPECT_TRUE(poolRowKeys().isEmpty());
  EXPECT_EQ(holder().userGroups.size(), 1);  // the group list is the login code's to empty
}

}  // namespace
