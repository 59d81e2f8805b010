/*
 * Builds a small school out of plain in-memory records and hangs it on the application-wide
 * holders before each test. SetUp() works from the inside out: the signed-in user, the people, the
 * group made of them, the rooms, then chat data wrapped around the rooms. The people are shared
 * pointers placed in several spots at once, so a change made through one of them shows in the
 * others. The free functions make single records and can also serve a test that needs an extra
 * person or room.
 */
#pragma once
// Shared fixture of the tree and picker tests: a signed-in teacher "7" of
// group "G1" with a small school around them in the interface holder's
// pools (students, a guardian of three students, another teacher), a public
// room 101 and a personal room 201, and picture helpers.

#include "foundation/json.h"
#include "foundation/json_write.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "state/admin_central_provider.h"
#include "state/veko_interface_provider.h"
#include "support/wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace box_lists_test {

inline const QString kGroup = QStringLiteral("G1");
inline const QString kMe = QStringLiteral("7");

// Hands back a reference, so assignments such as app().userinfo = me change the holder itself and
// outlast the test that made them.
inline VEKO_INTERFACE_PROVIDER& app() { return VEKO_INTERFACE_INSTANCE(); }

// Type "1" also gets a department and a subject; for other types both stay empty. The code doubles
// as the user number. Relations are stored on this side only, so a guardian link has to be given
// twice: 20 names 30, and 30 names 20.
inline UserPtr person(const QString& code, const QString& name, const QString& type,
                      QStringList relations = {}) {
  auto u = std::make_shared<User>(
      User::Init{.groupCode = kGroup,
                 .userCode = code,
                 .userName = name,
                 .userGrade = QStringLiteral("2"),
                 .userClass = QStringLiteral("3"),
                 .userNumber = code,
                 .userType = type,
                 .userDept = type == QLatin1String("1") ? QStringLiteral("교무부") : QString(),
                 .userSubject = type == QLatin1String("1") ? QStringLiteral("국어") : QString(),
                 .relationUserCodes = std::move(relations)});
  u->userDesc = QStringLiteral("desc ") + name;
  return u;
}

// Builds the room through RoomMain::fromJson() from a map of server-style keys. The map has no
// members and no display name, so both are set on the finished object.
inline RoomMainPtr makeRoom(const QString& code, const QString& type, QStringList members,
                            const QString& name) {
  tixo::Json map{{"roomcode", code.toStdString()},
                 {"roomtype", type.toStdString()},
                 {"groupcode", kGroup.toStdString()},
                 {"roomname", name.toStdString()},
                 {"del_yn", "N"},
                 {"modifydate", "2024-01-01T00:00:00Z"}};
  RoomMainPtr room = RoomMain::fromJson(map);
  room->memberCodes = std::move(members);
  room->displayRoomName = name;
  return room;
}

// Each call makes a new chat object, but the room inside is the one passed in, not a second room.
inline VekoChatDataPtr chatOf(const RoomMainPtr& room) {
  return std::make_shared<VekoChatData>(
      VekoChatData::Init{.groupCode = room->groupCode, .roomInfo = room, .roomType = room->roomType});
}

// The school: me (teacher 7), teacher 8, students 20 21 22 23, guardian 30
// of students 20, 21 and 22. Room 101 (public): 7, 20, 21. Room 201
// (personal): 7, 30.
class SchoolFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app().install();
    me = person(kMe, QStringLiteral("나선생"), QStringLiteral("1"));
    app().userinfo = me;
    // The lambda captures the user pointer by value and not the fixture, so the hook stays valid
    // after this test object is destroyed.
    tixo::models::model_hooks::setLoggedInUser([m = me] { return m; });
    // The pool outlives a test; emptying it first leaves exactly the seven people below.
    app().userPool.clear();
    const QList<UserPtr> people = {
        me,
        person(QStringLiteral("8"), QStringLiteral("다른선생"), QStringLiteral("1")),
        person(QStringLiteral("20"), QStringLiteral("가온"), QStringLiteral("2"), {QStringLiteral("30")}),
        person(QStringLiteral("21"), QStringLiteral("나래"), QStringLiteral("2"), {QStringLiteral("30")}),
        person(QStringLiteral("22"), QStringLiteral("다솔"), QStringLiteral("2"), {QStringLiteral("30")}),
        person(QStringLiteral("23"), QStringLiteral("라온"), QStringLiteral("2")),
        person(QStringLiteral("30"), QStringLiteral("보호자박"), QStringLiteral("3"),
               {QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("22")}),
    };
    for (const UserPtr& u : people) app().userPool.append(u);
    group = GroupMain::fromJson(tixo::Json{
        {"groupcode", kGroup.toStdString()}, {"grouptype", "SCH_ELEMENTARY"}, {"groupname", "한빛초"}});
    group->groupMembers = people;
    // The list of groups and the current group get the same pointer, so a test that edits group
    // changes both.
    app().userGroups = {group};
    app().currentGroupInfo = group;
    publicRoom = makeRoom(QStringLiteral("101"), QStringLiteral("1"),
                          {kMe, QStringLiteral("20"), QStringLiteral("21")}, QStringLiteral("2학년 3반"));
    personalRoom = makeRoom(QStringLiteral("201"), QStringLiteral("2"), {kMe, QStringLiteral("30")},
                            QStringLiteral("상담방"));
    // The rooms hold their member records, as loaded rooms do.
    publicRoom->memberSort();
    personalRoom->memberSort();
    app().addChatDataInPublic(chatOf(publicRoom), false);
    app().addChatDataInPersonal(chatOf(personalRoom), false);
    // Room 101 now has two chat objects, this one and the one added above, over a single room
    // record.
    app().chatDataPublicForBox.append(chatOf(publicRoom));
    ADMIN_CENTRAL_INSTANCE().currentSelectionRTreeNodes.clear();
  }

  UserPtr me;
  GroupMainPtr group;
  RoomMainPtr publicRoom;
  RoomMainPtr personalRoom;
};

// Pending events run first, so posted layout work is in the picture. An existing picture of the
// same name is overwritten, and false comes back when the file can't be written. The widget must
// not be null.
inline bool savePng(QWidget* widget, const QString& name) {
  QApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  return widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline QString text(const tixo::Json& j) { return QString::fromStdString(tixo::jsonText(j)); }

}  // namespace box_lists_test
