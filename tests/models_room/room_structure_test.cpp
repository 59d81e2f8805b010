// The room structure: adding, taking over another structure's lists, and
// merging fetched rooms (identity kept, rooms moved between the lists,
// nothing removed that the fetch did not return); and the list index.

#include "room_test_support.h"

#include "models/model_room_structure.h"

using namespace room_test;
using tixo::Json;

namespace {

RoomMainPtr room(const char* code, const char* type, const char* name = "방") {
  Json map = Json::object();
  map["groupcode"] = "3";
  map["roomcode"] = code;
  map["roomtype"] = type;
  map["roomname"] = name;
  map["membercodes"] = Json::array({"7"});
  map["modifydate"] = "2024-04-01 00:00:00Z";
  return RoomMain::fromJson(map);
}

QStringList codes(const RoomListPtr& list) {
  QStringList out;
  for (const RoomMainPtr& r : *list) out << r->roomCode;
  return out;
}

class RoomStructureTest : public RoomTest {};

TEST_F(RoomStructureTest, AddKeepsOneRoomPerCodeAndIgnoresOtherTypes) {
  RoomMainStructure s;
  const RoomMainPtr first = room("1", "1");
  s.add(first);
  s.add(room("1", "1", "다른 것"));
  s.add(room("2", "2"));
  s.add(room("3", "3"));
  s.add(nullptr);
  EXPECT_EQ(codes(s.publicRooms), (QStringList{"1"}));
  EXPECT_EQ(s.publicRooms->find(QStringLiteral("1")), first);
  EXPECT_EQ(codes(s.personalRooms), (QStringList{"2"}));
  EXPECT_EQ(s.findRoom(QStringLiteral("2"))->roomType, "2");
  EXPECT_EQ(s.findRoom(QStringLiteral("3")), nullptr);
}

TEST_F(RoomStructureTest, ConstructorKeepsTheGivenListsPersonalFirst) {
  auto personal = std::make_shared<RoomList>(QList<RoomMainPtr>{room("2", "2")});
  auto pub = std::make_shared<RoomList>();
  RoomMainStructure s(personal, pub);
  EXPECT_EQ(s.personalRooms, personal);
  EXPECT_EQ(s.publicRooms, pub);
  RoomMainStructure nulls(nullptr, nullptr);
  ASSERT_NE(nulls.publicRooms, nullptr);
  ASSERT_NE(nulls.personalRooms, nullptr);
}

TEST_F(RoomStructureTest, SetSharesTheOtherStructuresLists) {
  const UserPtr kim = member(QStringLiteral("8"), QStringLiteral("김"));
  RoomMainStructure app;
  app.add(room("old", "1"));
  const RoomListPtr oldPublic = app.publicRooms;

  const RoomMainPtr stored = room("10", "1");
  stored->memberCodes = {"8", "8"};
  RoomMainStructure loaded(std::make_shared<RoomList>(QList<RoomMainPtr>{room("11", "2")}),
                           std::make_shared<RoomList>(QList<RoomMainPtr>{stored}));
  app.set(loaded);

  EXPECT_TRUE(oldPublic->isEmpty());  // emptied in place
  EXPECT_EQ(app.publicRooms, loaded.publicRooms);
  EXPECT_EQ(app.personalRooms, loaded.personalRooms);
  EXPECT_EQ(stored->members, (QList<UserPtr>{kim}));  // members rebuilt

  // A room appended later is seen by both structures.
  loaded.add(room("12", "1"));
  EXPECT_EQ(codes(app.publicRooms), (QStringList{"10", "12"}));
  app.add(room("13", "2"));
  EXPECT_EQ(codes(loaded.personalRooms), (QStringList{"11", "13"}));
  EXPECT_TRUE(app.publicRooms->contains(QStringLiteral("12")));
}

TEST_F(RoomStructureTest, SetWithItsOwnListsLosesNothing) {
  RoomMainStructure a;
  a.add(room("1", "1"));
  RoomMainStructure b;
  b.set(a);
  b.set(a);  // the lists are already b's own
  EXPECT_EQ(codes(b.publicRooms), (QStringList{"1"}));
  a.set(a);
  EXPECT_EQ(codes(a.publicRooms), (QStringList{"1"}));
}

TEST_F(RoomStructureTest, ClearEmptiesBothListsInPlace) {
  RoomMainStructure s;
  s.add(room("1", "1"));
  s.add(room("2", "2"));
  const RoomListPtr pub = s.publicRooms;
  s.clear();
  EXPECT_EQ(s.publicRooms, pub);
  EXPECT_TRUE(pub->isEmpty());
  EXPECT_TRUE(s.personalRooms->isEmpty());
  EXPECT_FALSE(pub->contains(QStringLiteral("1")));
}

TEST_F(RoomStructureTest, CombineUpdatesTheHeldInstanceInPlace) {
  const UserPtr kim = member(QStringLiteral("8"), QStringLiteral("김"));
  RoomMainStructure app;
  const RoomMainPtr a = room("1", "1", "예전 이름");
  const RoomMainPtr b = room("2", "1");
  app.add(a);
  app.add(b);

  const RoomMainPtr fetched = room("2", "1", "새 이름");
  fetched->memberCodes = {"8"};
  fetched->lastRead = QStringLiteral("77");
  RoomMainStructure fetchedRooms;
  fetchedRooms.add(fetched);
  fetchedRooms.add(room("3", "1"));
  app.combine(fetchedRooms);

  EXPECT_EQ(codes(app.publicRooms), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(app.publicRooms->at(1), b);  // the held instance, at its place
  EXPECT_EQ(b->roomName, "새 이름");
  EXPECT_EQ(b->lastRead, "77");
  EXPECT_EQ(b->members, (QList<UserPtr>{kim}));
  EXPECT_EQ(a->roomName, "예전 이름");                                 // not fetched: untouched, kept
  EXPECT_EQ(app.publicRooms->at(2), fetchedRooms.publicRooms->at(1));  // new rooms join as they are
}

TEST_F(RoomStructureTest, CombineMovesARoomWhoseTypeChanged) {
  RoomMainStructure app;
  const RoomMainPtr heldOne = room("1", "2");
  app.add(heldOne);
  app.add(room("5", "2"));
  const RoomMainPtr heldTwo = room("2", "1");
  app.add(heldTwo);
  RoomMainStructure fetched;
  fetched.add(room("1", "1"));  // personal -> public
  fetched.add(room("2", "2"));  // public -> personal
  app.combine(fetched);
  EXPECT_EQ(codes(app.publicRooms), (QStringList{"1"}));
  EXPECT_EQ(codes(app.personalRooms), (QStringList{"5", "2"}));
  EXPECT_EQ(app.publicRooms->at(0)->roomType, "1");
  EXPECT_EQ(app.personalRooms->find(QStringLiteral("2"))->roomType, "2");
  // Screens and chat data pointing at the held rooms see the move.
  EXPECT_EQ(app.publicRooms->at(0), heldOne);
  EXPECT_EQ(app.personalRooms->find(QStringLiteral("2")), heldTwo);
}

TEST_F(RoomStructureTest, CombineKeepsDeletedRoomsAndMarksThem) {
  RoomMainStructure app;
  const RoomMainPtr held = room("1", "1");
  app.add(held);
  const RoomMainPtr gone = room("1", "1");
  gone->isDeleted = true;
  RoomMainStructure fetched;
  fetched.add(gone);
  app.combine(fetched);
  ASSERT_EQ(app.publicRooms->size(), 1);
  EXPECT_EQ(app.publicRooms->at(0), held);
  EXPECT_TRUE(held->isDeleted);
}

TEST_F(RoomStructureTest, CombineWithAnEmptyFetchChangesNothing) {
  RoomMainStructure app;
  app.add(room("1", "1"));
  app.add(room("2", "2"));
  app.combine(RoomMainStructure());
  EXPECT_EQ(codes(app.publicRooms), (QStringList{"1"}));
  EXPECT_EQ(codes(app.personalRooms), (QStringList{"2"}));
}

TEST_F(RoomStructureTest, CombineWithSharedListsDoesNotLoop) {
  RoomMainStructure app;
  app.add(room("1", "1"));
  RoomMainStructure alias(app.personalRooms, app.publicRooms);
  app.combine(alias);
  EXPECT_EQ(codes(app.publicRooms), (QStringList{"1"}));
}

TEST_F(RoomStructureTest, ListIndexFollowsDuplicatesRemovalAndReplacement) {
  const RoomMainPtr x1 = room("1", "1", "first");
  const RoomMainPtr x2 = room("1", "1", "second");
  const RoomMainPtr y = room("2", "1");
  RoomList list(QList<RoomMainPtr>{x1, y, x2});
  EXPECT_EQ(list.find(QStringLiteral("1")), x1);
  EXPECT_EQ(list.indexOf(QStringLiteral("2")), 1);
  EXPECT_TRUE(list.removeFirst(QStringLiteral("1")));
  EXPECT_EQ(list.find(QStringLiteral("1")), x2);  // the next one of the code
  EXPECT_EQ(list.indexOf(QStringLiteral("1")), 1);
  const RoomMainPtr x3 = room("1", "1", "third");
  EXPECT_TRUE(list.replaceFirst(x3));
  EXPECT_EQ(list.at(1), x3);
  EXPECT_EQ(list.find(QStringLiteral("1")), x3);
  EXPECT_FALSE(list.replaceFirst(room("9", "1")));
  list.removeAt(1);
  EXPECT_FALSE(list.contains(QStringLiteral("1")));
  EXPECT_EQ(list.indexOf(QStringLiteral("1")), -1);
  list.removeAt(5);  // out of range: nothing
  EXPECT_EQ(list.size(), 1);
}

TEST_F(RoomStructureTest, AppStructureHookDefaultsToOneProcessStructure) {
  RoomMainStructure& s = tixo::models::model_hooks::roomStructure();
  s.add(room("1", "1"));
  EXPECT_EQ(&tixo::models::model_hooks::roomStructure(), &s);
  RoomMainStructure mine;
  tixo::models::model_hooks::setRoomStructure([&mine]() -> RoomMainStructure& { return mine; });
  EXPECT_EQ(&tixo::models::model_hooks::roomStructure(), &mine);
  tixo::models::model_hooks::setRoomStructure({});
  EXPECT_EQ(&tixo::models::model_hooks::roomStructure(), &s);
}

}  // namespace
