// The demo account logs in through the screen against the real localservice.

#include "chatlist/chat_list_rules.h"
#include "chatlist/room_prefs.h"
#include "chatlist/room_slide.h"
#include "login_fixture.h"
#include "models/model_veko_chat_data.h"
#include "support/local_service_process.h"

#include <QTemporaryDir>

namespace accounts_login_test {
namespace {

TEST_F(LoginTest, DemoTeacherLogsInAgainstTheLocalService) {
  QTemporaryDir data;
  // Declared after the folder, so it is destroyed first and the service's object is gone before
  // its data folder is deleted.
  tixo::test::LocalServiceProcess service(data.path(), /*demo=*/true);
  ASSERT_NE(service.port(), 0) << service.errors().toStdString();
  // The port is known only once the service runs, so the settings are reloaded here, before the
  // screen is built and sends anything.
  qputenv("TIXO_API_PORT", QByteArray::number(service.port()));
  tixo::settings().reload();

  auto page = screen(QStringLiteral("teacher@demo.tixo"), QStringLiteral("demo1234"));
  page->loginButton()->click();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_.stackNames() == QStringList{"VekoGroupListView"}; }))
      << service.errors().toStdString();

  ASSERT_TRUE(holder().userinfo);
  // "0" is the code the user info holds when nobody is signed in.
  EXPECT_NE(holder().userinfo->userCode, QStringLiteral("0"));
  EXPECT_EQ(holder().userinfo->userName, QStringLiteral("김하늘"));
  EXPECT_TRUE(holder().isLoginState());
  EXPECT_TRUE(VEKO_LOGIN_INTERFACE().isSignedIn());
  QStringList groups;
  for (const auto& g : holder().userGroups) groups << g->groupName;
  EXPECT_TRUE(groups.contains(QStringLiteral("타익소 데모중학교"))) << groups.join(',').toStdString();
  EXPECT_EQ(userRows().size(), 1);
  // The class room and the one-to-one room with their messages.
  QStringList rooms;
  for (const auto& c : holder().getAllChatData()) rooms << c->storedRoomInfo()->roomType;
  EXPECT_TRUE(rooms.contains(QStringLiteral("1"))) << rooms.join(',').toStdString();
  EXPECT_TRUE(rooms.contains(QStringLiteral("2"))) << rooms.join(',').toStdString();
  QStringList texts;
  for (const auto& m : holder().messagePool) texts << m->message;
  EXPECT_TRUE(texts.contains(QStringLiteral("금요일까지예요."))) << texts.join('|').toStdString();
  // The presence message travels over the socket in its own time, so the test waits for it rather
  // than looking once.
  ASSERT_TRUE(socket_.waitForReceived("LOGIN()"));
  EXPECT_TRUE(reportFreeOf(QStringLiteral("demo1234")));

  // What the newcomer sees next: the school's public and personal rooms,
  // found by a search word, pinned and muted.
  QString school;
  for (const auto& g : holder().userGroups)
    if (g->groupName == QStringLiteral("타익소 데모중학교")) school = g->groupCode;
  // Empty when no group has the school's name; the selections below need the code.
  ASSERT_FALSE(school.isEmpty());
  const auto publicRooms = tixo::chatlist::chat_list::orderRooms(
      tixo::chatlist::chat_list::baseSelection(holder().chatDataPublic, school, VEKOROOMTYPE::public_));
  const auto personalRooms = tixo::chatlist::chat_list::orderRooms(
      tixo::chatlist::chat_list::baseSelection(holder().chatDataPersonal, school, VEKOROOMTYPE::personal));
  // Checked with ASSERT because first() must not be called on an empty list.
  ASSERT_FALSE(publicRooms.isEmpty());
  ASSERT_FALSE(personalRooms.isEmpty());
  const VekoChatDataPtr classRoom = publicRooms.first();
  // value(0) yields a null pointer when the search finds nothing, so the comparison fails the
  // check instead of reading past the end of the list.
  EXPECT_EQ(tixo::chatlist::chat_list::searchRooms(publicRooms, classRoom->roomInfo()->roomName).value(0),
            classRoom);
  EXPECT_TRUE(tixo::chatlist::chat_list::searchRooms(publicRooms, QStringLiteral("없는방이름xyz")).isEmpty());
  tixo::chatlist::room_slide::pinAction(classRoom);
  tixo::chatlist::room_slide::muteAction(classRoom);
  // The flags on the room must have changed as soon as the actions return, while the stored ones
  // are polled for below, as they may be written later.
  EXPECT_TRUE(classRoom->roomInfo()->pined);
  EXPECT_TRUE(classRoom->roomInfo()->mute);
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return tixo::chatlist::room_prefs::storedPinned(school, classRoom->roomInfo()->roomCode) &&
           tixo::chatlist::room_prefs::storedMuted(school, classRoom->roomInfo()->roomCode);
  }));
}

}  // namespace
}  // namespace accounts_login_test
