// What localservice lets a caller do: each request goes out with the login
// credential of the member who makes it, and one that this member may not
// make is refused, while every request the client itself sends still
// works. Over the demonstration school: the teacher (a group
// administrator), students, the class room (every member) and the
// teacher's one-to-one room with the first student.

#include "api/http_helper.h"
#include "demo_school_support.h"

#include <QUrlQuery>

using namespace accounts_service_test;

namespace {

using tixo::api::HttpHelper;

// Sends requests to the service over the demonstration data, compares the HTTP status, then reads
// the stored rows to see what took effect. actAs() sets whose credential goes out, while the user
// or editor named in the body is written separately, so a request can name someone other than its
// caller. The table of Ask entries runs in order against one service and shares its state: a
// partner leaves and comes back, one entry makes the room that later ones use, and the class room
// is deleted last. LoginTries stands apart, with a service of its own per case and direct HTTPS
// posts.
class Rights : public DemoSchoolTest {
 public:
  // The whole change travels as JSON text inside a single form field, unlike membership(), which
  // posts a JSON body.
  tixo::test::FetchResult roomInfo(Json info) {
    return form(QStringLiteral("updateroominfo"),
                {{QStringLiteral("roominfo"), QString::fromStdString(info.dump())}});
  }
  // With delYn "N" the user is put into the room, with "Y" he is taken out. The test on isNull()
  // matters: a null editor leaves the key out of the body, while an empty but non-null one would
  // be sent as an empty name, which is a different request.
  tixo::test::FetchResult membership(const QString& editor, const QString& room, const QString& user,
                                     const char* delYn) {
    Json change = Json::object();
    if (!editor.isNull()) change["editor"] = editor.toStdString();
    change["roomcode"] = room.toStdString();
    change["userroomour"] = "";
    change["groupcode"] = group.toStdString();
    change["usercode"] = user.toStdString();
    change["del_yn"] = delYn;
    change["message"] = "";
    // The call takes a list of changes. Json::array() makes the one-element list explicit, since
    // bracing a single JSON value can be taken as a plain copy of it.
    return post(QStringLiteral("updateuserroominformation"),
                QByteArray::fromStdString(Json::array({change}).dump()), "application/json");
  }
  bool memberOf(const QString& room, const QString& user) {
    return state()
               .text("SELECT del_yn FROM room_members WHERE roomcode = ?1 AND usercode = ?2", {room, user})
               .value_or(QStringLiteral("-")) == QLatin1String("N");
  }

  // Empty until the entry that makes the room has run. The entry after it uses the code too, so
  // the two must keep their order.
  QString emptyRoom;  // made by the administrator during the test
};

// One request of the table and what it must lead to. The lambdas take the fixture as a parameter
// and capture nothing, so each sees the state at the time it runs, such as an emptyRoom filled in
// a moment before.
struct Ask {
  const char* what;
  // A pointer to a member of the fixture, resolved just before the request is sent.
  QString Rights::*who;  // whose credential the request presents
  std::function<tixo::test::FetchResult(Rights&)> send;
  int status;                                         // what the service answers
  // Left null, the entry is judged by its status alone.
  std::function<bool(Rights&)> afterwards = nullptr;  // what must hold then
};

// The entries depend on one another, so a new one belongs where the state it needs still holds:
// before the deletion of the class room if it uses that room, and after the creation of emptyRoom
// if it uses that one.
TEST_F(Rights, RequestsInTheNameOfSomeoneWhoMayNotMakeThemAreRefused) {
  const Ask asks[] = {
      // Reads of a room and its member list: its members only.
      {"a stranger to the room reads it", &Rights::student2,
       [](Rights& t) {
         // The request names its real caller, so the refusal is about the room and not about a
         // mismatch between name and credential. The next entry sends the same form as a partner
         // and gets 200.
         return t.form(QStringLiteral("getroombyroomcode"), {{"usercode", t.student2}, {"roomcode", t.pair}});
       },
       403},
      {"a partner reads the one-to-one room", &Rights::student1,
       [](Rights& t) {
         return t.form(QStringLiteral("getroombyroomcode"), {{"usercode", t.student1}, {"roomcode", t.pair}});
       },
       200},
      {"a stranger to the room reads its member list", &Rights::student2,
       [](Rights& t) {
         return t.form(QStringLiteral("getcodelistofroommember"),
                       {{"roomcode", t.pair}, {"usercode", t.student2}});
       },
       403},
      {"a member list asked in the name of user 0", &Rights::teacher,
       [](Rights& t) {
         // The teacher belongs to the class room, so it is the name "0" in the form that gets this
         // refused, not her standing in the room.
         return t.form(QStringLiteral("getcodelistofroommember"),
                       {{"roomcode", t.classRoom}, {"usercode", "0"}});
       },
       403},
      {"a member reads the member list", &Rights::teacher,
       [](Rights& t) {
         return t.form(QStringLiteral("getcodelistofroommember"),
                       {{"roomcode", t.pair}, {"usercode", t.teacher}});
       },
       200},

      // Room changes: members and the group's administrators; deletion: the
      // owner or an administrator; never without a caller.
      {"a stranger renames the room", &Rights::student2,
       [](Rights& t) {
         return t.roomInfo(Json{{"editor", t.student2.toStdString()},
                                {"groupcode", t.group.toStdString()},
                                {"roomcode", t.pair.toStdString()},
                                {"roomname", "taken over"},
                                {"usermodifytime", "2024-05-01 09:00:00.000000"}});
       },
       403,
       [](Rights& t) {
         // The earlier name is not recorded; what is checked is that the refused name did not
         // reach the row.
         return t.reader().text("SELECT roomname FROM rooms WHERE roomcode = ?1", {t.pair}) != "taken over";
       }},
      {"a change without an editor is the caller's own: a student renames the class room", &Rights::student1,
       [](Rights& t) {
         // With no editor in the body the caller's credential decides. Student1 is a member of the
         // class room, yet renaming it is refused, while the same student may switch allowchat
         // further down.
         return t.roomInfo(Json{{"groupcode", t.group.toStdString()},
                                {"roomcode", t.classRoom.toStdString()},
                                {"roomname", "nameless"}});
       },
       403},
      {"a change naming user 0 as its editor", &Rights::teacher,
       [](Rights& t) {
         // The teacher administers the group, so the refusal turns on the editor named in the
         // body.
         return t.roomInfo(Json{{"editor", "0"}, {"roomcode", t.classRoom.toStdString()}, {"allowchat", 0}});
       },
       403},
      {"a member who is neither owner nor administrator deletes the class room", &Rights::student1,
       [](Rights& t) {
         // Apart from the editor and the modification time this is the body the administrator
         // sends in the last entry, where it succeeds.
         return t.roomInfo(Json{{"editor", t.student1.toStdString()},
                                {"groupcode", t.group.toStdString()},
                                {"roomcode", t.classRoom.toStdString()},
                                {"del_yn", "Y"},
                                {"roomtype", "1"}});
       },
       403,
       [](Rights& t) {
         return t.reader().text("SELECT del_yn FROM rooms WHERE roomcode = ?1", {t.classRoom}) == "N";
       }},
      {"a member switches the class room to notices only", &Rights::student1,
       [](Rights& t) {
         // A change a plain member may make: it carries allowchat, with neither a roomname nor a
         // del_yn.
         return t.roomInfo(Json{{"editor", t.student1.toStdString()},
                                {"groupcode", t.group.toStdString()},
                                {"roomcode", t.classRoom.toStdString()},
                                {"roomtype", "1"},
                                {"allowchat", 0},
                                {"usercode", t.student1.toStdString()},
                                {"message", "modify roomAnnouncementType"}});
       },
       200},

      // Membership changes: a member of the room (a one-to-one partner even
      // after leaving) or an administrator of its group.
      {"a stranger puts himself into the one-to-one room", &Rights::student2,
       [](Rights& t) { return t.membership(t.student2, t.pair, t.student2, "N"); }, 403,
       [](Rights& t) { return !t.memberOf(t.pair, t.student2); }},
      {"a stranger takes a partner out of the one-to-one room", &Rights::student2,
       [](Rights& t) { return t.membership(t.student2, t.pair, t.student1, "Y"); }, 403,
       [](Rights& t) { return t.memberOf(t.pair, t.student1); }},
      {"a membership change without an editor is the caller's own: a stranger to the room", &Rights::student2,
       [](Rights& t) { return t.membership(QString(), t.pair, t.student2, "N"); }, 403,
       [](Rights& t) { return !t.memberOf(t.pair, t.student2); }},
      {"a partner leaves the one-to-one room", &Rights::student1,
       [](Rights& t) { return t.membership(t.student1, t.pair, t.student1, "Y"); }, 200,
       [](Rights& t) { return !t.memberOf(t.pair, t.student1); }},
      {"the partner who left comes back", &Rights::student1,
       [](Rights& t) { return t.membership(t.student1, t.pair, t.student1, "N"); }, 200,
       [](Rights& t) { return t.memberOf(t.pair, t.student1); }},
      {"the group's administrator puts a member into a room made empty", &Rights::teacher,
       [](Rights& t) {
         // With an empty interlocutors list the room starts without members, so the teacher's
         // right to put student2 in comes from administering the group and not from being in the
         // room.
         const auto made = t.form(QStringLiteral("makechatroom2"), {{"groupcode", t.group},
                                                                    {"roomname", QStringLiteral("방과후")},
                                                                    {"roomtype", "1"},
                                                                    {"private", "0"},
                                                                    {"feedbacktype", "0"},
                                                                    {"interlocutors", "[]"}});
         // dump() gives the bare code because roomcode is a JSON number; a JSON string would come
         // out with its quotes and match no room.
         t.emptyRoom = QString::fromStdString(Json::parse(made.body.toStdString())[0]["roomcode"].dump());
         // This second answer is the one compared with the expected status; the first serves to
         // obtain the room code.
         return t.membership(t.teacher, t.emptyRoom, t.student2, "N");
       },
       200, [](Rights& t) { return t.memberOf(t.emptyRoom, t.student2); }},
      {"a member of the group who is not in the room puts himself in", &Rights::student3,
       [](Rights& t) { return t.membership(t.student3, t.emptyRoom, t.student3, "N"); }, 403,
       [](Rights& t) { return !t.memberOf(t.emptyRoom, t.student3); }},
      {"a member invites into the class room", &Rights::student1,
       [](Rights& t) { return t.membership(t.student1, t.classRoom, t.student3, "N"); }, 200},

      // Deletion of an account: the address and the code of the same account.
      {"an account deleted with another user's code", &Rights::student1,
       [](Rights& t) {
         // The address is the teacher's and the code is student1's. The answer is 200 although
         // nothing is deleted, so the status says nothing here and the accounts row has to be
         // read.
         return t.form(QStringLiteral("deluser"), {{"email", "teacher@demo.tixo"}, {"usercode", t.student1}});
       },
       200,
       [](Rights& t) {
         return t.reader().text("SELECT state FROM accounts WHERE email = 'teacher@demo.tixo'") == "N";
       }},

      // Another user's e-mail address: only to that user.
      {"another member's look-up shows no address", &Rights::student1,
       [](Rights& t) {
         // The status alone is checked here. The same look-up is repeated after the loop, where
         // its body is searched for the address.
         return t.form(QStringLiteral("getuser"), {{"sendercode", t.student1}, {"usercode", t.teacher}});
       },
       200},

      // A NUL in a group search keyword is a character like any other.
      {"a NUL as the search keyword", &Rights::teacher,
       [](Rights& t) {
         // QString(QChar(0)) is a string of length one, not an empty keyword. What the search
         // returns for it is checked after the loop.
         return t.form(QStringLiteral("searchgroup"), {{"keyword", QString(QChar(0))}});
       },
       200},

      // Deletion by an administrator, last: it ends the class room.
      {"the group's administrator deletes the class room", &Rights::teacher,
       [](Rights& t) {
         // Must stay last: the earlier entries on the class room expect a room that still exists,
         // and one of them reads its del_yn as "N".
         return t.roomInfo(Json{{"editor", t.teacher.toStdString()},
                                {"groupcode", t.group.toStdString()},
                                {"roomcode", t.classRoom.toStdString()},
                                {"del_yn", "Y"},
                                {"roomtype", "1"},
                                {"usermodifytime", "2024-05-01 09:00:00.000000"}});
       },
       200,
       [](Rights& t) {
         return t.reader().text("SELECT del_yn FROM rooms WHERE roomcode = ?1", {t.classRoom}) == "Y";
       }},
  };
  // The checks in the loop do not stop the test, so one failing entry still lets the rest run. An
  // entry that follows a failed one may then fail merely because the state it builds on is
  // missing.
  for (const Ask& ask : asks) {
    // The credential is replaced for each entry, so none inherits the caller of the one before.
    actAs(this->*ask.who);
    const tixo::test::FetchResult answer = ask.send(*this);
    EXPECT_EQ(answer.status, ask.status) << ask.what << ": " << answer.body.toStdString();
    if (ask.afterwards) {
      EXPECT_TRUE(ask.afterwards(*this)) << ask.what;
    }
  }

  // What the answers carried.
  actAs(student1);
  // The same teacher is looked up twice, first by a student and then by herself. The pair shows
  // that the address is withheld because of who asks, and not missing from every answer.
  const auto look = form(QStringLiteral("getuser"), {{"sendercode", student1}, {"usercode", teacher}});
  EXPECT_FALSE(look.body.contains("teacher@demo.tixo")) << look.body.toStdString();
  actAs(teacher);
  const auto own = form(QStringLiteral("getuser"), {{"sendercode", teacher}, {"usercode", teacher}});
  EXPECT_TRUE(own.body.contains("teacher@demo.tixo")) << own.body.toStdString();
  // A lone NUL matches no group. Were it dropped or taken as the end of the text, the search would
  // run with an empty keyword instead.
  EXPECT_EQ(
      Json::parse(form(QStringLiteral("searchgroup"), {{"keyword", QString(QChar(0))}}).body.toStdString()),
      Json::array());
  // Proves that the first two characters of the next keyword do find the demonstration group by
  // themselves.
  EXPECT_EQ(Json::parse(
                form(QStringLiteral("searchgroup"), {{"keyword", QStringLiteral("데모")}}).body.toStdString())
                .size(),
            1u);
  // QStringLiteral takes its length from the literal, so the keyword keeps all four characters,
  // the NUL being the third. Cut at the NUL it would equal the keyword before and find one group;
  // the empty array shows that it is searched whole.
  EXPECT_EQ(
      Json::parse(
          form(QStringLiteral("searchgroup"), {{"keyword", QStringLiteral("데모\0중")}}).body.toStdString()),
      Json::array());
}

// The client's own room requests, through its request frame, all still work
// for the member who sends them.
TEST_F(Rights, TheClientsOwnRoomRequestsStillWork) {
  // The signed-in User and the credential both stand for student1, so the user the client names
  // and the caller agree.
  auto me = std::make_shared<User>();
  me->userCode = student1;
  me->groupCode = group;
  signIn(me);
  actAs(student1);
  HttpHelper helper;
  EXPECT_EQ(run(helper.getRoomByRoomCode(student1, pair)).size(), 1);
  // The two partners of the one-to-one room.
  EXPECT_EQ(run(helper.getCodesOfRoomMembers(pair)).size(), 2);
  // Pin and mute, as the chat list sends them.
  Json preference = Json::array({Json{{"editor", student1.toStdString()},
                                      {"groupcode", group.toStdString()},
                                      {"roomcode", pair.toStdString()},
                                      {"usercode", student1.toStdString()},
                                      {"preference", R"({"mute":true,"pined":false,"favorite":false})"},
                                      {"roomtype", "2"}}});
  // This call takes a JSON array as its body, whereas updateRoomInformation below takes a form
  // whose roominfo field holds a single object.
  EXPECT_TRUE(run(helper.updateUserRoomInformation(QByteArray::fromStdString(preference.dump()))));
  // The title goes in as overrideroomname, the member's own name for the room, and not as
  // roomname, which renames it for everyone.
  const Json rename = Json{{"editor", student1.toStdString()},   {"groupcode", group.toStdString()},
                           {"roomcode", pair.toStdString()},     {"overrideroomname", "선생님"},
                           {"usercode", student1.toStdString()}, {"message", "modify roomInformation"}};
  EXPECT_TRUE(run(
      helper.updateRoomInformation({{QStringLiteral("roominfo"), QString::fromStdString(rename.dump())}})));
}

// Wrong passwords: a few are answered at once, then each try waits for a
// delay that grows; a try within it is refused without being checked, so
// even the right password waits. Past the delay the password is checked
// again.
tixo::test::FetchResult loginAt(quint16 port, const QString& pass) {
  // A free function that takes the port, because the login tests run a service of their own and
  // have no fixture to send through.
  QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/loginuser").arg(port)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  // The test CA is not among the system's authorities, so without this configuration the TLS
  // handshake would fail before any login is tried.
  request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("email"), QStringLiteral("teacher@demo.tixo"));
  query.addQueryItem(QStringLiteral("pass"), pass);
  // Full encoding keeps the form body well formed: the space in "guess 0" goes out as %20.
  return tixo::test::fetch(request, "POST", query.toString(QUrl::FullyEncoded).toUtf8());
}

// One setting of the retry delay and the status that the right password then meets.
struct DelayCase {
  const char* name;
  // Kept as text because it is passed on unchanged as a command line option of the service.
  const char* firstDelayMs;  // beyond the test's run time, or none at all
  int rightPasswordStatus;   // the fourth try, with the right password
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DelayCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

// Holds no state. Each case starts its own service in the test body, since the delay is fixed when
// the process starts.
class LoginTries : public ::testing::TestWithParam<DelayCase> {};

// The same four tries run under both settings. With 600000 ms, ten minutes, the fourth falls
// inside the delay and gets 429; with 0 it is checked at once and gets 200.
TEST_P(LoginTries, WrongPasswordsAreSlowedDownPerAccount) {
  // Declared before the service so that it is destroyed after it, and the data directory outlives
  // the process that uses it.
  QTemporaryDir data;
  tixo::test::LocalServiceProcess service(
      data.path(), /*demo=*/true,
      {QStringLiteral("--login-retry-delay-ms"), QString::fromLatin1(GetParam().firstDelayMs)});
  ASSERT_NE(service.port(), 0) << service.errors().toStdString();
  for (int i = 0; i < 3; ++i) {
    const auto wrong = loginAt(service.port(), QStringLiteral("guess %1").arg(i));
    // A wrong password is still answered with 200; the mismatch is told in the body. A 429 here
    // would mean that the delay had begun too early, and the fourth try would then prove nothing.
    ASSERT_EQ(wrong.status, 200);
    EXPECT_TRUE(wrong.body.contains("password_mismatch")) << wrong.body.toStdString();
  }
  // The right password of the demonstration teacher, so any refusal comes from the delay and not
  // from the password.
  const auto fourth = loginAt(service.port(), QStringLiteral("demo1234"));
  EXPECT_EQ(fourth.status, GetParam().rightPasswordStatus) << fourth.body.toStdString();
  if (GetParam().rightPasswordStatus == 429) {
    // Header names are compared without regard to case, as HTTP requires. toLongLong() gives 0 for
    // text that is no number, so a date in Retry-After would not pass: a positive count is
    // expected.
    bool retryAfter = false;
    for (const auto& [name, value] : fourth.headers)
      retryAfter =
          retryAfter || (name.compare("Retry-After", Qt::CaseInsensitive) == 0 && value.toLongLong() > 0);
    EXPECT_TRUE(retryAfter);
    EXPECT_EQ(loginAt(service.port(), QStringLiteral("guess 4")).status, 429);  // not even checked
  } else {
    // A status of 200 also goes with wrong passwords, so success has to be read from the result
    // code in the body.
    EXPECT_TRUE(fourth.body.contains("\"resultcode\":\"0\"")) << fourth.body.toStdString();
  }
}

// The names become the last part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Service, LoginTries,
                         ::testing::Values(DelayCase{"WithinTheDelay", "600000", 429},
                                           DelayCase{"PastTheDelay", "0", 200}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace

namespace {

// The change is sent with the keys roomname and roomimage, yet because it goes through
// updateuserroominformation it ends in the override columns of the teacher's own room_members row.
TEST_F(Rights, AMembersOwnTitleAndPictureOfTheRoomAreKeptForThatMemberOnly) {
  Json change{{"editor", teacher.toStdString()},
              {"groupcode", group.toStdString()},
              {"roomcode", pair.toStdString()},
              {"roomtype", "2"},
              {"usercode", teacher.toStdString()},
              {"message", "modify roomInformation"},
              {"roomname", "상담방"},
              {"roomimage", "ab12.png"}};
  actAs(teacher);
  const auto answer = post(QStringLiteral("updateuserroominformation"),
                           QByteArray::fromStdString(Json::array({change}).dump()), "application/json");
  EXPECT_EQ(answer.status, 200);
  // Joins both columns so that one comparison covers title and picture. In SQL a NULL on either
  // side makes the whole result NULL.
  const auto marks = [this](const QString& user) {
    return state()
        .text(
            "SELECT overrideroomname || '|' || overrideroomimage FROM room_members WHERE roomcode = ?1 AND "
            "usercode = ?2",
            {pair, user})
        .value_or(QString());
  };
  EXPECT_EQ(marks(teacher), QStringLiteral("상담방|ab12.png"));
  // The partner's row in the same room must not have taken the marks over.
  EXPECT_NE(marks(student1), QStringLiteral("상담방|ab12.png"));
  // The change carried no del_yn, and the teacher must still be a member after it.
  EXPECT_TRUE(memberOf(pair, teacher));
}

}  // namespace
