/*
 * Builds a school in memory, with no server involved, and runs search queries over it. school()
 * makes the users and rooms first and derives the grid rows from the users. Fixture::matching()
 * then passes a query through the search's own parse, compile and match steps, with context()
 * supplying the group and the room lookup.
 */
#include "admin_fixture.h"

#include "foundation/json.h"

namespace admin_test {

using namespace tixo::admin;

// The parameter order is not the order of User::Init: type comes third here but follows the number
// there. All ten parameters are strings, so a swapped pair still compiles.
UserPtr user(const QString& code, const QString& name, const QString& type, const QString& grade,
             const QString& klass, const QString& number, const QString& dept, const QString& duty,
             const QString& subject, const QString& rooms) {
  return std::make_shared<User>(User::Init{.groupCode = QStringLiteral("31"),
                                           .userCode = code,
                                           .userName = name,
                                           .userGrade = grade,
                                           .userClass = klass,
                                           .userNumber = number,
                                           .userType = type,
                                           .userDept = dept,
                                           .userDuty = duty,
                                           .userSubject = subject,
                                           .userRoomOur = rooms,
                                           .userInsertTime = QStringLiteral("2023-09-01T01:00:00.000Z"),
                                           .userModifyTime = QStringLiteral("2023-09-02T01:00:00.000Z")});
}

Fixture school() {
  Fixture f;
  f.group = GroupMain::fromJson(
      tixo::Json{{"groupcode", "31"}, {"grouptype", "SCH_MIDDLE"}, {"groupname", "한빛중"}});
  const auto room = [&](const char* code, const char* name) {
    RoomMainPtr r = RoomMain::fromJson(
        tixo::Json{{"roomcode", code}, {"roomname", name}, {"roomtype", "1"}, {"groupcode", "31"}});
    f.rooms << r;
    f.roomsByCode.insert(r->roomCode, r);
  };
  room("57", "2학년 3반");
  // The name contains 57, which is also the other room's code, so the data holds that number both
  // as a code and inside a name.
  room("13", "과학 57기 동아리");
  f.users = {
      user("u1", "김하늘", "1", "2", "3", "", "교무부", "임직원 연수", "국어", "57"),
      user("u2", "박지훈", "1", "", "", "", "과학부", "", "과학", "13"),
      user("u3", "정하윤", "1", "", "", "", "행정실", "임직원 복지", "", ""),
      user("u4", "이서준", "2", "2", "3", "1", "", "", "", "57"),
      user("u5", "한지민", "1", "3", "1", "", "3학년부", "담임", "영어", "13"),
      user("u6", "강하준", "2", "2", "13", "5", "", "", "", ""),
      user("u7", "송하은", "2", "1", "30", "2", "", "", "", ""),
      user("u8", "이서준 보호자", "3", "", "", "", "", "", "", "57"),
      user("u9", "윤서아", "2", "2", "4", "2", "", "", "", "13"),
  };
  // These dates are set before makeMemberRow runs below. The other users keep the September 2023
  // date from user().
  f.users[0]->userInsertTime = QStringLiteral("2024-03-05T01:00:00.000Z");
  f.users[1]->userInsertTime = QStringLiteral("2024-03-20T06:30:00.000Z");
  const TypeLabels labels{QStringLiteral("교직원"), QStringLiteral("학생"), QStringLiteral("일반"), {}, {}};
  for (const UserPtr& u : f.users) f.rows << makeMemberRow(u, labels);
  return f;
}

search::SearchContext Fixture::context() const {
  search::SearchContext c;
  c.group = group;
  // The lambda holds this, so a context must not outlive its Fixture. An unknown code gives null;
  // a known room stays alive through roomsByCode after the temporary pointer is gone.
  c.firstRoom = [this](const QString& code) -> const RoomMain* { return roomsByCode.value(code).get(); };
  c.roomsVersion = 1;
  return c;
}

QStringList Fixture::matching(const QString& query) const {
  // The query is parsed and compiled once, then tried on every row.
  const QList<search::CompiledTerm> terms = search::compile(search::parseTerms(query));
  const search::SearchContext c = context();
  QStringList out;
  for (const GridRowPtr& row : rows)
    if (search::matches(terms, *row, search::rowTexts(*row, c))) out << row->text(Field::usercode);
  return out;
}

}  // namespace admin_test
