/*
 * Runs the admin screen against local fake HTTP and socket servers. SetUp scripts the answers,
 * points the settings at the servers through environment variables, wires the services and signs
 * in an administrator; open() then creates the view and waits for its first load. After an action,
 * tests call settle(), because the screen rebuilds later from the event loop. The JSON builders at
 * the top hold the data that the tests' expected codes, counts and orders rest on.
 */
#pragma once
// The admin manager screen over a scripted server: a school of four members,
// two invited users and three rooms, and the fixture that opens the screen
// on it (shared by the screen tests and the bulk registration tests).

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include "admin/admin_function_bar.h"
#include "admin/admin_grid_view.h"
#include "admin/admin_room_tree.h"
#include "admin/layout_admin_manager_view.h"
#include "admin/main_frame.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/multi_window/multi_window_protocol.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "models/model_group.h"
#include "models/model_user_hooks.h"
#include "platform/device_info.h"
#include "shell/app_wiring.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "support/fake_http_server.h"
#include "support/fake_tcp_server.h"
#include "support/wait.h"
#include "widgets/context_menu.h"
#include "widgets/snack_bar.h"

namespace admin_screen_test {

// Korean text arrives through the input method: one committed syllable at a
// time, as the user types it.
inline void typeText(QWidget* widget, const QString& text) {
  // A QChar is one UTF-16 unit. A precomposed Hangul syllable fits in one, but a character outside
  // the basic plane would arrive as two halves.
  for (QChar c : text) {
    QInputMethodEvent commit;
    commit.setCommitString(QString(c));
    // sendEvent delivers before it returns and takes no ownership, so the event can live on the
    // stack.
    QCoreApplication::sendEvent(widget, &commit);
  }
}

using namespace tixo::admin;
using namespace std::chrono_literals;
using tixo::Json;
using tixo::test::FakeAnswer;

inline Json member(const char* code, const char* name, const char* type, const char* rooms,
                   Json extra = Json::object()) {
  Json m{{"groupcode", "31"},
         {"usercode", code},
         {"username", name},
         {"usertype", type},
         {"userroomour", rooms},
         {"userinserttime", "2024-03-05T01:00:00.000Z"},
         {"usermodifytime", "2024-03-06T08:30:00.000Z"},
         {"del_yn", "N"}};
  // Extras go in last, so they can replace a base field as well as add one: passing del_yn as "Y"
  // would override the "N" above.
  for (auto& [k, v] : extra.items()) m[k] = v;
  return m;
}

// The school: a teacher (the administrator, 77), a student whose number is
// "null" (78), the support user the grid never shows (1), a teacher without
// a department (79); invited: 서민재 (90) and a second record of the
// student (78).
inline QByteArray membersAnswer() {
  // 77 lists rooms 21 and 22 here, while entriesAnswer() marks her entry for 22 as deleted. Her
  // row therefore shows a chip for 나 방, yet that room's member list leaves her out. The number of
  // 78 is the text "null", not a JSON null.
  Json list = Json::array({
      member("77", "김하늘", "1", "21,22",
             {{"userdept", "교무부"},
              {"userduty", "담임"},
              {"subject", "국어"},
              {"usergrade", "2"},
              {"userclass", "3"}}),
      member("78", "이서준", "2", "21", {{"usergrade", "2"}, {"userclass", "3"}, {"usernumber", "null"}}),
      member("1", "벤지기", "0", "", {{"resultcode", "1"}}),
      member("79", "박지훈", "1", "23", {{"userdept", ""}, {"subject", "과학"}}),
  });
  return QByteArray::fromStdString(tixo::jsonText(list));
}
inline QByteArray tempsAnswer() {
  // 78 has room 23 here but 21 in membersAnswer(), so the join must keep one user and seat that
  // user in both rooms.
  Json list = Json::array({
      member("90", "서민재", "1", "22", {{"userdept", "체육부"}, {"subject", "체육"}}),
      member("78", "이서준", "2", "23", {{"usergrade", "2"}, {"userclass", "3"}}),
  });
  // The loop variable has to be a reference; with a copy the message would never reach the list.
  for (Json& m : list) m["message"] = "temporary_user_information";
  return QByteArray::fromStdString(tixo::jsonText(list));
}
inline QByteArray roomsAnswer() {
  Json list = Json::array();
  // The rooms are sent out of name order on purpose of the check: 나, 가, 다 must come out as 가, 나,
  // 다, which a load that kept the server's order would fail.
  for (const auto& [code, name] :
       {std::pair{"22", "나 방"}, std::pair{"21", "가 방"}, std::pair{"23", "다 방"}})
    list.push_back(Json{
        {"roomcode", code}, {"roomname", name}, {"roomtype", "1"}, {"groupcode", "31"}, {"del_yn", "N"}});
  return QByteArray::fromStdString(tixo::jsonText(list));
}
inline QByteArray entriesAnswer() {
  Json list = Json::array({
      Json{{"usercode", "77"}, {"resultcode", "21"}}, Json{{"usercode", "78"}, {"resultcode", "21"}},
      Json{{"usercode", "77"}, {"resultcode", "22"}, {"del_yn", "Y"}},  // left the room
      Json{{"usercode", "999"}, {"resultcode", "22"}},                  // nobody the group knows
      Json{{"usercode", "79"}, {"userroomour", "23"}},                  // one record per member
  });
  return QByteArray::fromStdString(tixo::jsonText(list));
}

class AdminScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    // The environment belongs to the whole process, and another test sets this to android, so it
    // is written again for each test.
    qputenv("TIXO_PLATFORM", "linux");
    server_.setDefaultAnswer(FakeAnswer::json("[]"));
    server_.setAnswer("/getgroupuserbulkGzip", FakeAnswer::gzipJson(membersAnswer()));
    server_.setAnswer("/getgroupusertempGzip", FakeAnswer::gzipJson(tempsAnswer()));
    server_.setAnswer("/getroomgroup", FakeAnswer::json(roomsAnswer()));
    server_.setAnswer("/getuserroomallgroup", FakeAnswer::json(entriesAnswer()));
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(server_.port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket_.port()));
    // Has to follow the variables above, since the ports belong to this test's own servers.
    tixo::settings().reload();
    device_.info.deviceId = QStringLiteral("sub-1");
    tixo::platform::setDeviceInfoPlugin(&device_);
    VEKO_INTERFACE_INSTANCE().deviceInfoPlugin = &device_;
    tixo::shell::wireApplicationServices();
    // groupType() is virtual and is called here rather than in a constructor, where a derived
    // fixture's override would not be reached yet.
    group_ =
        GroupMain::fromJson(Json{{"groupcode", "31"}, {"grouptype", groupType()}, {"groupname", "한빛중"}});
    group_->isGroupAdmin = true;
    VEKO_INTERFACE_INSTANCE().setCurrentGroupInfo(group_);
    admin_ = User::fromJson(
        Json{{"groupcode", "31"}, {"usercode", "77"}, {"username", "김하늘"}, {"usertype", "1"}});
    VEKO_INTERFACE_INSTANCE().userinfo = admin_;
    // The hook captures its own copy of the pointer, which keeps the user alive until TearDown
    // replaces the hook.
    tixo::models::model_hooks::setLoggedInUser([u = admin_] { return u; });
  }
  void TearDown() override {
    // The view goes first, while the services, servers and device it was opened with still exist.
    view_.reset();
    tixo::models::model_hooks::setLoggedInUser({});
    VEKO_SOCKETSERVICE_PROVIDER::instance().dispose();
    tixo::platform::setDeviceInfoPlugin(nullptr);
  }
  virtual const char* groupType() const { return "SCH_MIDDLE"; }

  // The screen, once its first load has opened the all-members sheet.
  LayoutAdminManagerView& open(int width = 1070) {
    view_ = std::make_unique<LayoutAdminManagerView>();
    view_->resize(width, 760);
    view_->show();
    // EXPECT, not ASSERT, because ASSERT returns without a value and this method returns a
    // reference. A timeout is recorded and the test continues with the view. Answers a test wants
    // in the first load must be set before open().
    EXPECT_TRUE(tixo::test::waitUntil([&] { return ready(1); }));
    return *view_;
  }
  // loads is a running total since the view was made: 1 after open(), 2 after one refresh, and a
  // failed load counts too. It needs an existing view, and stays false while no sheet is open.
  bool ready(int loads) {
    _LayoutAdminManagerViewState& s = view_->state();
    return s.loadsFinished >= loads && !s.isLoading && !s.rebuildPending() && view_->currentGrid() &&
           !s.sheetTabs.isEmpty();
  }
  _LayoutAdminManagerViewState& state() { return view_->state(); }
  GridRowPtr rowOf(const QString& code) { return state().memberRowByCode(code); }
  QStringList codesOf(const GridRows& rows) {
    QStringList out;
    for (const GridRowPtr& r : rows) out << r->text(Field::usercode);
    return out;
  }
  QStringList membersOf(const QString& roomName) {
    QStringList out;
    // Matches by name, so rooms sharing a name would have their members joined. An empty result
    // means either an empty room or no such room.
    for (const RoomMainPtr& r : state().adminRoomList)
      if (r->roomName == roomName)
        for (const UserPtr& u : r->members) out << u->userCode;
    return out;
  }
  void settle() {
    // A failed ASSERT leaves only settle(); the calling test goes on.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !state().rebuildPending(); }));
    tixo::test::processReadyEvents();  // what the rebuild posted
  }
  void save(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
    QDir().mkpath(dir);
    for (int width : {720, 1070}) {
      view_->resize(width, 760);
      // The resize has to be worked through before the grab. The last width is 1070, open()'s
      // default, so a test can go on clicking afterwards at its usual size.
      settle();
      view_->grab().save(dir + QStringLiteral("admin_manager_%1_%2.png").arg(name).arg(width));
    }
  }

  // Members are destroyed in reverse order, so the servers and the device, declared before view_,
  // outlive it even without the reset in TearDown.
  tixo::test::FakeHttpServer server_;
  tixo::test::FakeTcpServer socket_;
  tixo::platform::FakeDeviceInfo device_;
  GroupMainPtr group_;
  UserPtr admin_;
  std::unique_ptr<LayoutAdminManagerView> view_;
};

}  // namespace admin_screen_test
