// The room table writer: only at launch and login, inserts for rooms not
// stored at the last load and updates for the others (which replace the
// stored columns even during a login), the deleted state, and rows whose
// code is not a whole number.

#include "room_test_support.h"

#include "models/model_room_record.h"
#include "store/veko_database_helper.h"

#include <map>

using namespace room_test;
using tixo::Json;

namespace {

RoomMainPtr room(const char* code, const char* name, const char* lastread = "0") {
  Json map = Json::object();
  map["groupcode"] = "3";
  map["roomcode"] = code;
  map["roomtype"] = "1";
  map["roomname"] = name;
  map["lastread"] = lastread;
  return RoomMain::fromJson(map);
}

class RoomTableTest : public RoomTest {
 protected:
  void TearDown() override {
    tixo::models::model_room::STORED_ROOMINFO_LIST().clear();
    RoomTest::TearDown();
  }

  // roomcode -> the stored row.
  static std::map<long long, Json> stored() {
    const auto rows = run(VekoDatabaseHelper::instance().queryAllRows(QStringLiteral("veko_room"),
                                                                      QStringLiteral("roomcode ASC")));
    std::map<long long, Json> out;
    for (const Json& row : rows) out[row["roomcode"].get<long long>()] = row;
    return out;
  }
  static std::string storedName(const Json& row) {
    return Json::parse(row["data"].get<std::string>())["roomname"].get<std::string>();
  }
  static QCoro::Task<> record(QList<RoomMainPtr> rooms, bool enableUpdate, bool launch, bool login) {
    return tixo::models::model_room::recordRoomInfo(std::move(rooms), QStringLiteral("test"), enableUpdate,
                                                    launch, login);
  }
};

TEST_F(RoomTableTest, OutsideLaunchAndLoginWritesNothing) {
  run(record({room("1", "a")}, true, false, false));
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(logLines(QStringLiteral("recordRoomInformations(): ")).isEmpty());
}

TEST_F(RoomTableTest, WritesTheRowsColumns) {
  const RoomMainPtr gone = room("2", "b", "40");
  gone->isDeleted = true;
  run(record({room("1", "a", "30"), gone}, true, true, false));
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows.at(1)["type"], "1");
  EXPECT_EQ(rows.at(1)["lastread"], "30");
  EXPECT_EQ(rows.at(1)["state"], "N");
  EXPECT_EQ(rows.at(2)["state"], "Y");
  EXPECT_EQ(Json::parse(rows.at(2)["data"].get<std::string>()), gone->toJson());
  EXPECT_EQ(logLines(QStringLiteral("recordRoomInformations(): test")).size(), 1);
}

TEST_F(RoomTableTest, StoredRoomsAreUpdatesAndReplaceTheirRowDuringALogin) {
  run(record({room("1", "old one"), room("2", "old two")}, true, true, false));
  // The load at login found rooms 1 and 2.
  tixo::models::model_room::STORED_ROOMINFO_LIST() = {room("2", "x"), room("1", "y")};
  tixo::models::model_room::STORED_ROOMINFO_LIST()[0]->modifyDate =
      tixo::DateTime::now().add(std::chrono::hours(1));

  // During a login inserts never replace a row; updates always do.
  run(record({room("1", "new one"), room("3", "three")}, false, false, true));
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(storedName(rows.at(1)), "new one");
  EXPECT_EQ(storedName(rows.at(2)), "old two");
  EXPECT_EQ(storedName(rows.at(3)), "three");
  // The list is sorted by modifyDate, oldest first.
  EXPECT_EQ(tixo::models::model_room::STORED_ROOMINFO_LIST()[0]->roomCode, "1");
}

TEST_F(RoomTableTest, InsertOfAKnownRowDuringALoginDoesNotReplaceIt) {
  run(record({room("1", "first")}, true, true, false));
  // Not in STORED_ROOMINFO_LIST: an insert, refused for its existing key
  // while updates are off, without taking the other rows with it.
  run(record({room("1", "second"), room("2", "two")}, false, false, true));
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(storedName(rows.at(1)), "first");
  EXPECT_EQ(storedName(rows.at(2)), "two");
  // At launch an insert replaces the row.
  run(record({room("1", "third")}, true, true, false));
  EXPECT_EQ(storedName(stored().at(1)), "third");
}

TEST_F(RoomTableTest, RoomWhoseCodeIsNotAWholeNumberIsLeftOut) {
  run(record({room("5", "five"), room("temporary_code_1", "temp"), room("6.5", "x"), room("7", "seven")},
             true, true, false));
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(storedName(rows.at(5)), "five");
  EXPECT_EQ(storedName(rows.at(7)), "seven");
}

}  // namespace
