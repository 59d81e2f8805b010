// The admin manager's rooms on the demonstration school: a member's room
// list ("userroomour", what the grid's room cells, the tree and the exports
// read) tells the same story as the rooms' seats after every membership
// change and after a restart of localservice; a bulk registration makes the
// rooms its confirmation promises.

#include "api/http_helper.h"
#include "demo_school_support.h"

#include <QSet>

#include <gtest/gtest.h>

namespace accounts_service_test {
namespace {

using tixo::api::HttpHelper;

QSet<QString> codeSet(const QString& list) {
  QSet<QString> out;
  for (const QString& part : list.split(u',', Qt::SkipEmptyParts)) out.insert(part.trimmed());
  return out;
}

std::string sorted(const QSet<QString>& codes) {
  QStringList list(codes.cbegin(), codes.cend());
  list.sort();
  return list.join(u' ').toStdString();
}

class AdminRooms : public DemoSchoolTest {
 public:
  void SetUp() override {
    DemoSchoolTest::SetUp();
    invited =
        value("SELECT usercode FROM members WHERE groupcode = ?1 AND istemp = 1 ORDER BY usercode LIMIT 1",
              {group})
            .value_or(QString());
    ASSERT_FALSE(invited.isEmpty());
    actAs(teacher);
    signInTeacher();
  }

  void signInTeacher() {
    auto me = std::make_shared<User>();
    me->groupCode = group;
    me->userCode = teacher;
    signIn(me);
  }

  // A public room of the group with these members, made as the admin
  // manager makes one; its code.
  QString makePublicRoom(const QString& name, const QStringList& members) {
    Json list = Json::array();
    for (const QString& m : members) list.push_back(Json{{"usercode", m.toStdString()}});
    const Json answer = parsedOf(
        form(QStringLiteral("makechatroom2"), {{"groupcode", group},
                                               {"roomname", name},
                                               {"roomtype", "1"},
                                               {"interlocutors", QString::fromStdString(list.dump())}}));
    return answer.is_array() && !answer.empty() ? QString::number(answer[0].value("roomcode", qint64(0)))
                                                : QString();
  }
  static Json parsedOf(const tixo::test::FetchResult& r) {
    return Json::parse(r.body.toStdString(), nullptr, false);
  }

  // The admin manager's change of a member's seat in a room.
  int seat(const QString& room, const QString& user, bool in) {
    const Json change = Json::array({Json{{"editor", teacher.toStdString()},
                                          {"roomcode", room.toStdString()},
                                          {"userroomour", ""},
                                          {"groupcode", group.toStdString()},
                                          {"usercode", user.toStdString()},
                                          {"del_yn", in ? "N" : "Y"},
                                          {"message", ""}}});
    return json(QStringLiteral("updateuserroominformation"), change).status;
  }

  // The group's live public rooms and who is seated in each, from the store.
  QHash<QString, QSet<QString>> seats() {
    QHash<QString, QSet<QString>> out;
    const QString rooms = value(
                              "SELECT group_concat(roomcode) FROM rooms WHERE groupcode = ?1 AND roomtype = "
                              "'1' AND del_yn = 'N'",
                              {group})
                              .value_or(QString());
    for (const QString& room : codeSet(rooms)) {
      out[room] = codeSet(value("SELECT group_concat(usercode) FROM room_members WHERE roomcode = ?1 AND "
                                "del_yn = 'N'",
                                {room})
                              .value_or(QString()));
    }
    return out;
  }

  // What the admin manager reads: every member's room cell, as the client
  // fetches the joined and the invited members.
  QHash<QString, QString> roomCells() {
    HttpHelper helper;
    QHash<QString, QString> out;
    for (const UserPtr& u : run(helper.getGroupUsers(group, QStringLiteral("admin rooms test"), QString())))
      if (u && u->del_yn == QLatin1String("N")) out.insert(u->userCode, u->userRoomOur);
    invitedNow.clear();
    for (const UserPtr& u : run(helper.getGroupTempUsers(group))) {
      if (!u) continue;
      out.insert(u->userCode, u->userRoomOur);
      invitedNow.insert(u->userCode);
    }
    return out;
  }

  // The grid's cells, the tree built from them (room -> members) and the
  // seats agree; a joined member's cell names exactly her seats' rooms.
  void expectCellsMatchSeats(const char* when) {
    SCOPED_TRACE(when);
    const QHash<QString, QString> cells = roomCells();
    const QHash<QString, QSet<QString>> seated = seats();
    ASSERT_FALSE(cells.isEmpty());
    QHash<QString, QSet<QString>> tree;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
      for (const QString& room : codeSet(*it)) {
        EXPECT_TRUE(seated.contains(room)) << it.key().toStdString() << " names " << room.toStdString();
        tree[room].insert(it.key());
      }
    }
    for (auto it = seated.begin(); it != seated.end(); ++it) {
      // An invited member's room waits in her record until she joins.
      const QSet<QString> joined = tree.value(it.key()) - invitedNow;
      EXPECT_EQ(sorted(joined), sorted(*it)) << "room " << it.key().toStdString();
    }
  }

  QString invited;
  QSet<QString> invitedNow;  // the invited members of the last roomCells()
};

TEST_F(AdminRooms, RoomCellsFollowEachMembershipChangeAndARestart) {
  expectCellsMatchSeats("as the demo starts");

  // A new public room of two students; one of them taken out of the class
  // room; the invited member put into the new room.
  const QString science = makePublicRoom(QStringLiteral("과학 동아리"), {teacher, student1, student2});
  ASSERT_FALSE(science.isEmpty());
  ASSERT_EQ(seat(classRoom, student2, false), 200);
  ASSERT_EQ(seat(science, invited, true), 200);
  ASSERT_EQ(seat(science, student3, true), 200);
  ASSERT_EQ(seat(science, student3, false), 200);

  QHash<QString, QString> cells = roomCells();
  EXPECT_TRUE(codeSet(cells.value(student1)).contains(science));
  EXPECT_TRUE(codeSet(cells.value(student1)).contains(classRoom));
  EXPECT_EQ(codeSet(cells.value(student2)).contains(classRoom), false);
  EXPECT_TRUE(codeSet(cells.value(student2)).contains(science));
  EXPECT_FALSE(codeSet(cells.value(student3)).contains(science));
  // The invited member holds the room in her record, not a seat.
  EXPECT_TRUE(codeSet(cells.value(invited)).contains(science));
  EXPECT_FALSE(seats().value(science).contains(invited));
  expectCellsMatchSeats("after the changes");

  // A member's whole record sent back by the grid with an older room list
  // does not undo the seats.
  ASSERT_EQ(json(QStringLiteral("updateuserinformations"),
                 Json::array({Json{{"groupcode", group.toStdString()},
                                   {"usercode", student1.toStdString()},
                                   {"userroomour", classRoom.toStdString()},
                                   {"userdesc", "과학 동아리 회장"}}}))
                .status,
            200);
  EXPECT_TRUE(codeSet(roomCells().value(student1)).contains(science));

  // A deleted public room leaves every list.
  const QString emptied = makePublicRoom(QStringLiteral("지난 학기 방"), {teacher, student3});
  ASSERT_FALSE(emptied.isEmpty());
  EXPECT_TRUE(codeSet(roomCells().value(student3)).contains(emptied));
  const Json deletion{
      {"roomcode", emptied.toStdString()}, {"editor", teacher.toStdString()}, {"del_yn", "Y"}};
  ASSERT_EQ(
      form(QStringLiteral("updateroominfo"), {{"roominfo", QString::fromStdString(deletion.dump())}}).status,
      200);
  EXPECT_FALSE(codeSet(roomCells().value(student3)).contains(emptied));

  // The same after a restart of the service over the same data.
  const QHash<QString, QString> before = roomCells();
  service_.reset();
  startService(false);
  actAs(teacher);
  signInTeacher();
  EXPECT_EQ(roomCells(), before);
  expectCellsMatchSeats("after a restart");
}

TEST_F(AdminRooms, ABulkRegistrationMakesNewRoomsAndMovesTheOldOnes) {
  const QString oldRooms =
      value(
          "SELECT group_concat(roomcode) FROM rooms WHERE groupcode = ?1 AND roomtype = '1' AND del_yn = 'N'",
          {group})
          .value_or(QString());
  ASSERT_FALSE(oldRooms.isEmpty());
  const QString classTalk =
      value("SELECT count(*) FROM chat_messages WHERE roomcode = ?1", {classRoom}).value_or(QString());

  // The roster as the bulk dialog sends it: new people, their rooms by name.
  const auto row = [&](const char* name, const char* usertype, const char* rooms) {
    return Json{{"groupcode", group.toStdString()},
                {"usercode", "0"},
                {"username", name},
                {"usertype", usertype},
                {"userroomour", rooms}};
  };
  const Json roster = Json::array({row("윤새봄", "1", "3학년 1반,교무실"), row("오하람", "2", "3학년 1반"),
                                   row("장다온", "2", " 3학년 2반 ,3학년 2반"), row("문가을", "3", "")});
  const tixo::test::FetchResult sent = json(QStringLiteral("resetusers"), roster);
  ASSERT_EQ(sent.status, 200) << sent.body.toStdString();
  EXPECT_EQ(parsedOf(sent)[0]["count"], 4);

  // The old public rooms are personal rooms now, with their members and talk.
  for (const QString& room : codeSet(oldRooms)) {
    EXPECT_EQ(value("SELECT roomtype FROM rooms WHERE roomcode = ?1", {room}), QStringLiteral("2"))
        << room.toStdString();
    EXPECT_EQ(value("SELECT del_yn FROM rooms WHERE roomcode = ?1", {room}), QStringLiteral("N"));
  }
  EXPECT_EQ(value("SELECT count(*) FROM chat_messages WHERE roomcode = ?1", {classRoom}), classTalk);
  EXPECT_TRUE(
      codeSet(value("SELECT group_concat(usercode) FROM room_members WHERE roomcode = ?1 AND del_yn = 'N'",
                    {classRoom})
                  .value_or(QString()))
          .contains(student1));

  // One new public room per name, read back from the store.
  const auto roomNamed = [&](const QString& name) {
    return value(
               "SELECT roomcode FROM rooms WHERE groupcode = ?1 AND roomtype = '1' AND del_yn = 'N' AND "
               "roomname = ?2",
               {group, name})
        .value_or(QString());
  };
  const QString first = roomNamed(QStringLiteral("3학년 1반"));
  const QString second = roomNamed(QStringLiteral("3학년 2반"));
  const QString staff = roomNamed(QStringLiteral("교무실"));
  ASSERT_FALSE(first.isEmpty() || second.isEmpty() || staff.isEmpty());
  EXPECT_EQ(
      value("SELECT count(*) FROM rooms WHERE groupcode = ?1 AND roomtype = '1' AND del_yn = 'N'", {group}),
      QStringLiteral("3"));

  // Each new member's room cell names the real rooms, by code.
  const QHash<QString, QString> cells = roomCells();
  const auto cellOf = [&](const QString& name) {
    const QString code = memberNamed(name);
    EXPECT_FALSE(code.isEmpty()) << name.toStdString();
    return codeSet(cells.value(code));
  };
  EXPECT_EQ(cellOf(QStringLiteral("윤새봄")), (QSet<QString>{first, staff}));
  EXPECT_EQ(cellOf(QStringLiteral("오하람")), (QSet<QString>{first}));
  EXPECT_EQ(cellOf(QStringLiteral("장다온")), (QSet<QString>{second}));
  EXPECT_TRUE(cellOf(QStringLiteral("문가을")).isEmpty());
  // The members who were there keep no public room that is gone.
  EXPECT_FALSE(codeSet(cells.value(student1)).contains(classRoom));
  expectCellsMatchSeats("after the bulk registration");
}

}  // namespace
}  // namespace accounts_service_test
