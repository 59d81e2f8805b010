// The receiver trees of the check screen: rooms of one kind with their
// receiving members, titled with a count from three members, and a double
// tap on a member handing that member's answers to the screen.

#include "box_check_support.h"

#include "box/check/check_panels.h"
#include "box/lists/tixo_rtree_view.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "state/veko_interface_provider.h"

using namespace box_check_test;

namespace {

RoomMainPtr room(const QString& code, const QString& type, const QStringList& members) {
  auto r = std::make_shared<RoomMain>();
  r->roomCode = code;
  r->groupCode = kGroup;
  r->roomType = type;
  r->memberCodes = members;
  return r;
}

class ReceiverTrees : public ::testing::Test {
 protected:
  void SetUp() override {
    installPool(teacher());
    auto group = std::make_shared<GroupMain>(kGroup, QStringLiteral("새빛초등학교"), QString(), QString(),
                                             false, false);
    VEKO_INTERFACE_INSTANCE().userGroups = {group};
    VEKO_INTERFACE_INSTANCE().setCurrentGroupInfo(group);
    classRoom = room(QStringLiteral("41"), QStringLiteral("1"),
                     {kTeacher, QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("23")});
    classRoom->overrideRoomName = QStringLiteral("3학년 2반");
    personal = room(QStringLiteral("42"), QStringLiteral("2"), {kTeacher, QStringLiteral("21")});
    personal->overrideRoomName = QStringLiteral("   ");
    VEKO_INTERFACE_INSTANCE().addChatDataInPublic(
        std::make_shared<VekoChatData>(
            VekoChatData::Init{.groupCode = kGroup, .roomInfo = classRoom, .roomType = QStringLiteral("1")}),
        false);
    VEKO_INTERFACE_INSTANCE().addChatDataInPersonal(
        std::make_shared<VekoChatData>(
            VekoChatData::Init{.groupCode = kGroup, .roomInfo = personal, .roomType = QStringLiteral("2")}),
        false);
    box = messageBox();
    box->receivers.roomCodeList = {QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("99")};
    poolAnswers(box, {answer(box, QStringLiteral("21"), QStringLiteral("DONE")),
                      answer(box, QStringLiteral("22"), QStringLiteral("READ"))});
  }

  RoomMainPtr classRoom, personal;
  BoxMainPtr box;
};

TEST_F(ReceiverTrees, RoomsOfOneKindWithTheirReceivingMembers) {
  QList<QList<BoxUserResponsePtr>> opened;
  BoxReceiversChatroomTreeView publicRooms(VEKOROOMTYPE::public_, box, true,
                                           [&](QList<BoxUserResponsePtr> l) { opened << l; });
  const QList<RTreeNodePtr> rooms = publicRooms.buildNodes();
  ASSERT_EQ(rooms.size(), 1);  // the personal room and the unknown code are not shown
  EXPECT_TRUE(rooms[0]->title.endsWith(QStringLiteral(" (3명)"))) << rooms[0]->title.toStdString();
  ASSERT_EQ(rooms[0]->children.size(), 3);  // the teacher is no receiver
  QHash<QString, std::optional<bool>> rings;
  for (const RTreeNodePtr& m : rooms[0]->children) rings.insert(m->user()->userCode, m->isUnread);
  EXPECT_EQ(rings.value(QStringLiteral("21")), std::nullopt);
  EXPECT_EQ(rings.value(QStringLiteral("22")), false);
  EXPECT_EQ(rings.value(QStringLiteral("23")), true);

  // A double tap on a member opens her answers; on a room nothing.
  publicRooms.onDoubleTabItem(RTreeData(rooms[0]->room()));
  EXPECT_TRUE(opened.isEmpty());
  publicRooms.onDoubleTabItem(RTreeData(pool().users.value(QStringLiteral("21"))));
  ASSERT_EQ(opened.size(), 1);
  ASSERT_EQ(opened[0].size(), 1);
  EXPECT_EQ(opened[0][0]->userCode, "21");
  publicRooms.onDoubleTabItem(RTreeData(pool().users.value(QStringLiteral("23"))));
  ASSERT_EQ(opened.size(), 2);
  EXPECT_TRUE(opened[1].isEmpty());  // no answer: only the page is closed

  BoxReceiversChatroomTreeView personalRooms(VEKOROOMTYPE::personal, box, true, {});
  const QList<RTreeNodePtr> mine = personalRooms.buildNodes();
  ASSERT_EQ(mine.size(), 1);
  EXPECT_FALSE(mine[0]->title.contains(QStringLiteral("명)")));
  EXPECT_FALSE(mine[0]->title.trimmed().isEmpty());  // a blank override name is not used
  EXPECT_EQ(mine[0]->children.size(), 1);

  EXPECT_TRUE(BoxReceiversChatroomTreeView(VEKOROOMTYPE::undefined, box, true, {}).buildNodes().isEmpty());
  EXPECT_TRUE(BoxReceiversChatroomTreeView(VEKOROOMTYPE::public_, nullptr, true, {}).buildNodes().isEmpty());
}

TEST_F(ReceiverTrees, ThePersonGridTakesTheFirstAnswersStatus) {
  BoxReceiversPersonTreeView persons(box, true, {});
  ASSERT_TRUE(persons.tree());
  const QList<RTreeNodePtr> tiles = persons.tree()->nodes();
  ASSERT_EQ(tiles.size(), 3);
  EXPECT_EQ(tiles[0]->subtitle, "3-2-15");
  VEKO_INTERFACE_INSTANCE().userGroups.clear();
  BoxReceiversPersonTreeView withoutGroup(box, true, {});
  EXPECT_FALSE(withoutGroup.tree());  // the signed-in user's group is missing: nothing shown
}

}  // namespace
