// Chat data: adding rooms, the look-up by room code, the unread totals of a
// group, the most recently changed room and the read-mark store.

#include "holder_fixture.h"
#include "models/model_room_hooks.h"
#include "models/model_veko_chat_data_hooks.h"
#include "support/fake_http_server.h"

#include <QSignalSpy>

using namespace holder_test;

namespace {

class HolderChatData : public HolderTest {};

TEST_F(HolderChatData, AddingReplacesTheEntryOfTheSameRoomOrAppends) {
  QSignalSpy changed(&holder(), &VEKO_INTERFACE_PROVIDER::changed);
  const RoomMainPtr r1 = room({"1"});
  const VekoChatDataPtr first = chat(r1);
  holder().addChatDataInPublic(first, false);
  holder().addChatDataInPublic(chat(room({"2"})), true);
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(holder().chatDataPublic.size(), 2);
  EXPECT_EQ(holder().roomStructure.publicRooms->size(), 2);

  const VekoChatDataPtr again = chat(room({"1"}), {"5"});
  holder().addChatDataInPublic(again, false);
  ASSERT_EQ(holder().chatDataPublic.size(), 2);
  EXPECT_EQ(holder().chatDataPublic.at(0), again);  // in place of the old entry
  EXPECT_EQ(holder().roomStructure.publicRooms->size(), 2);
  EXPECT_EQ(holder().roomStructure.publicRooms->find(QStringLiteral("1")),
            r1);  // the structure kept its room

  // A personal room given to the public list, and the reverse, change nothing.
  holder().addChatDataInPublic(chat(room({"3", "2"})), true);
  holder().addChatDataInPersonal(chat(room({"4", "1"})), true);
  EXPECT_EQ(holder().chatDataPublic.size(), 2);
  EXPECT_TRUE(holder().chatDataPersonal.isEmpty());
  EXPECT_EQ(changed.count(), 1);

  holder().addChatDataInPersonal(chat(room({"3", "2"})), true);
  EXPECT_EQ(holder().chatDataPersonal.size(), 1);
  EXPECT_EQ(holder().roomStructure.personalRooms->size(), 1);
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(HolderChatData, LookUpByRoomCodeSkipsDeletedAndMistypedRooms) {
  const VekoChatDataPtr pub = chat(room({"1"}));
  const VekoChatDataPtr per = chat(room({"2", "2"}));
  const VekoChatDataPtr doomed = chat(room({"3", "2"}));
  holder().addChatDataInPublic(pub, false);
  holder().addChatDataInPersonal(per, false);
  holder().addChatDataInPersonal(doomed, false);
  EXPECT_EQ(holder().getChatDataByRoomCode(QStringLiteral("1")), pub);
  EXPECT_EQ(holder().getChatDataByRoomCode(QStringLiteral("2")), per);
  EXPECT_EQ(holder().getChatDataByRoomCode(QStringLiteral("404")), nullptr);
  ASSERT_EQ(holder().chatDataAll.size(), 3);
  EXPECT_EQ(holder().chatDataAll.at(0), pub);  // public first

  // Deleted in place: gone from the look-up and, with it, from the lists.
  doomed->getRoomInfo()->isDeleted = true;
  EXPECT_EQ(holder().getChatDataByRoomCode(QStringLiteral("3")), nullptr);
  EXPECT_EQ(holder().chatDataPersonal.size(), 1);
  EXPECT_EQ(holder().chatDataAll.size(), 2);

  // A public entry whose room turned personal is dropped from the public list.
  pub->getRoomInfo()->roomType = QStringLiteral("2");
  EXPECT_EQ(holder().getChatDataByRoomCode(QStringLiteral("1")), nullptr);
  EXPECT_TRUE(holder().chatDataPublic.isEmpty());

  // An entry added later is found, and the derived list includes it.
  const VekoChatDataPtr late = chat(room({"5"}));
  holder().addChatDataInPublic(late, false);
  EXPECT_EQ(holder().getChatDataByRoomCode(QStringLiteral("5")), late);
  EXPECT_EQ(holder().chatDataAll.size(), 2);
}

TEST_F(HolderChatData, TheChatDataHookAnswersThroughTheHolder) {
  const VekoChatDataPtr pub = chat(room({"1"}));
  holder().addChatDataInPublic(pub, false);
  EXPECT_EQ(tixo::models::model_hooks::getChatDataByRoomCode(QStringLiteral("1")), pub);
  EXPECT_EQ(tixo::models::model_hooks::getChatDataByRoomCode(QStringLiteral("2")), nullptr);
}

TEST_F(HolderChatData, UnreadCountOfAGroup) {
  // Room 1 (public, G1): read up to 10, messages 10-12 -> 2 unread.
  // Room 2 (personal, G1): nothing read, messages 20, 21 -> 2 unread.
  // Room 3 (public, G1, deleted) and room 4 (public, G2) never count.
  holder().addChatDataInPublic(
      chat(room({"1", "1", "G1", false, "2024-01-01T00:00:00Z", "10"}), {"10", "11", "12"}), false);
  holder().addChatDataInPersonal(
      chat(room({"2", "2", "G1", false, "2024-01-01T00:00:00Z", "0"}), {"20", "21"}), false);
  holder().addChatDataInPublic(chat(room({"3", "1", "G1", true, "2024-01-01T00:00:00Z", "0"}), {"30"}),
                               false);
  holder().addChatDataInPublic(chat(room({"4", "1", "G2", false, "2024-01-01T00:00:00Z", "0"}), {"40"}),
                               false);

  struct Case {
    const char* name;
    QString group;
    std::optional<VEKOROOMTYPE> type;
    int expected;
  };
  const Case cases[] = {
      {"all rooms of the group", kGroup, std::nullopt, 4},
      {"public rooms", kGroup, VEKOROOMTYPE::public_, 2},
      {"personal rooms", kGroup, VEKOROOMTYPE::personal, 2},
      {"any other type counts as personal", kGroup, VEKOROOMTYPE::roomAll, 2},
      {"another group", QStringLiteral("G2"), std::nullopt, 1},
      {"the add card", QStringLiteral("add_group"), std::nullopt, 0},
      {"no group", QStringLiteral("0"), std::nullopt, 0},
      {"unknown group", QStringLiteral("G9"), std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(holder().getUnreadCountFromGroupCode(c.group, c.type), c.expected);
  }
}

TEST_F(HolderChatData, TheAddCardAndNoGroupAreZeroWithoutARebuild) {
  const VekoChatDataPtr dead = chat(room({"1", "1", "0", true}), {"5"});
  holder().addChatDataInPublic(dead, false);
  EXPECT_EQ(holder().getUnreadCountFromGroupCode(QStringLiteral("0")), 0);
  EXPECT_EQ(holder().chatDataPublic.size(), 1);  // not rebuilt: the deleted entry is still there
  EXPECT_EQ(holder().getUnreadCountFromGroupCode(kGroup), 0);
  EXPECT_TRUE(holder().chatDataPublic.isEmpty());
}

TEST_F(HolderChatData, MostRecentlyUpdatedRoom) {
  EXPECT_EQ(holder().getMostRecentlyUpdatedRoom(QStringLiteral("all")), nullptr);
  const RoomMainPtr oldPublic = room({"1", "1", "G1", false, "2024-01-01T00:00:00Z"});
  const RoomMainPtr newPublicG2 = room({"2", "1", "G2", false, "2024-03-01T00:00:00Z"});
  const RoomMainPtr midPersonal = room({"3", "2", "G1", false, "2024-02-01T00:00:00Z"});
  for (const RoomMainPtr& r : {oldPublic, newPublicG2, midPersonal}) holder().roomStructure.add(r);

  EXPECT_EQ(holder().getMostRecentlyUpdatedRoom(QStringLiteral("all")), newPublicG2);
  ASSERT_EQ(holder().recentRoomBuffer.size(), 3);
  EXPECT_EQ(holder().recentRoomBuffer.at(1), midPersonal);  // the buffer itself was sorted
  EXPECT_EQ(holder().getMostRecentlyUpdatedRoom(kGroup), midPersonal);
  EXPECT_EQ(holder().getMostRecentlyUpdatedRoom(QStringLiteral("G2")), newPublicG2);
  EXPECT_EQ(holder().getMostRecentlyUpdatedRoom(QStringLiteral("G9")), nullptr);
  // The rooms themselves are untouched, and so is the structure's order.
  EXPECT_EQ(holder().roomStructure.publicRooms->at(0), oldPublic);
  EXPECT_TRUE(
      oldPublic->modifyDate.isAtSameMomentAs(tixo::DateTime::parse(QStringView(u"2024-01-01T00:00:00Z"))));
}

TEST_F(HolderChatData, ReadMarkGoesToTheServerUnlessTheCodeIsTemporary) {
  tixo::test::FakeHttpServer server;
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(server.port()));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
  server.setAnswer("/setchatlastread",
                   tixo::test::FakeAnswer::json(R"([{"members":[{"usercode":"7","lastread":"99"}]}])"));

  EXPECT_TRUE(
      run(holder().setChatLastRead(QStringLiteral("12"), QStringLiteral("temporary_code_12345"))).isEmpty());
  EXPECT_EQ(server.requestCount(), 0);

  const QList<tixo::Json> answer = run(holder().setChatLastRead(QStringLiteral("12"), QStringLiteral("99")));
  ASSERT_EQ(answer.size(), 1);
  EXPECT_EQ(answer[0]["members"][0]["lastread"], "99");
  ASSERT_EQ(server.requestCount(), 1);
  const QByteArray body = server.request(0).body;
  EXPECT_TRUE(body.contains("usercode=7")) << body.toStdString();
  EXPECT_TRUE(body.contains("roomcode=12")) << body.toStdString();
  EXPECT_TRUE(body.contains("lastread=99")) << body.toStdString();

  // Failures are empty answers; the room record's read mark goes through
  // the holder once it is installed.
  server.setAnswer("/setchatlastread", tixo::test::FakeAnswer::json("not json"));
  EXPECT_TRUE(run(holder().setChatLastRead(QStringLiteral("12"), QStringLiteral("100"))).isEmpty());
  server.setAnswer("/setchatlastread", tixo::test::FakeAnswer::json(R"([{"members":[]}])", 500));
  EXPECT_TRUE(
      run(tixo::models::model_hooks::setChatLastRead(QStringLiteral("12"), QStringLiteral("101"))).isEmpty());
  EXPECT_EQ(server.requestCount(), 3);
}

}  // namespace
