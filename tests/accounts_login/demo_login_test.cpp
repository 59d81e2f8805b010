// The demo account logs in through the screen against the real localservice.

#include "login_fixture.h"
#include "models/model_veko_chat_data.h"
#include "support/local_service_process.h"

#include <QTemporaryDir>

namespace accounts_login_test {
namespace {

TEST_F(LoginTest, DemoTeacherLogsInAgainstTheLocalService) {
  QTemporaryDir data;
  tixo::test::LocalServiceProcess service(data.path(), /*demo=*/true);
  ASSERT_NE(service.port(), 0) << service.errors().toStdString();
  qputenv("TIXO_API_PORT", QByteArray::number(service.port()));
  tixo::settings().reload();

  auto page = screen(QStringLiteral("teacher@demo.tixo"), QStringLiteral("demo1234"));
  page->loginButton()->click();
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return nav_.stackNames() == QStringList{"VekoGroupListView"}; }, 60s))
      << service.errors().toStdString();

  ASSERT_TRUE(holder().userinfo);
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
  ASSERT_TRUE(socket_.waitForReceived("LOGIN()"));
  EXPECT_TRUE(reportFreeOf(QStringLiteral("demo1234")));
}

}  // namespace
}  // namespace accounts_login_test
