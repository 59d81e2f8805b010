// HttpHelper's room and read-state operations: the request each one writes
// (path, style, fields in order), how it reads its answers, and what a
// failed or malformed answer gives.

#include "api/http_helper.h"
#include "foundation/date_time.h"
#include "models/model_room_record.h"
#include "rooms_test_support.h"
#include "store/veko_database_helper.h"

#include <functional>

using namespace rooms_test;
using tixo::api::FormFields;
using tixo::api::HttpHelper;

namespace {

// Selects the body check in RoomRequests and, with it, which expectation of a RequestCase is read:
// fields for Form, jsonBody for the other two.
enum class Style { Form, Json, Gzip };

// One operation with fixed arguments and the request it must write. The expectation that does not
// belong to the style is left empty and is not looked at.
struct RequestCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and write their
  // arguments out. The operation's result is awaited and dropped, because these cases look at the
  // request alone.
  QCoro::Task<> (*call)(HttpHelper&);
  QByteArray path;
  Style style;
  FormFields fields;  // form style
  Json jsonBody;      // JSON and gzip styles
};
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// The second member has no username. The expected interlocutors text shows that the missing key
// stays missing and is not filled with an empty name.
Json members() { return Json::array({Json{{"usercode", "7"}, {"username", "나"}}, Json{{"usercode", "9"}}}); }

// JSON kept as text, because it travels as the value of a single form field and must arrive there
// unchanged.
const QString kRoomInfo =
    QStringLiteral(R"({"editor":"7","groupcode":"3","roomcode":"12","roomname":"새 이름"})");
// Handed over as ready-made text; the request check parses it, while the answer tests only need
// some valid input.
const QByteArray kMembership =
    R"([{"editor":"7","roomcode":"12","userroomour":"12,13","groupcode":"3","usercode":"9","del_yn":"N","message":""}])";

// The rows list their fields in the order they must be sent, so moving a field within a row
// changes what is tested. Each operation's own constants, such as roomtype, stand in the
// expectation although the call does not pass them.
std::vector<RequestCase> requestCases() {
  return {
      {"getRoom3",
       [](HttpHelper& h) -> QCoro::Task<> {
         // Having no since time still sends modifydate, as an empty text, instead of leaving the
         // field out.
         auto t = h.getRoom3(QStringLiteral("7"), std::nullopt, true, QStringLiteral("all"), false, false);
         co_await t;
       },
       "/getroom3Gzip",
       Style::Gzip,
       {},
       Json{{"usercode", "7"}, {"groupcode", "all"}, {"modifydate", ""}}},
      {"getPrivateRoom",
       [](HttpHelper& h) -> QCoro::Task<> {
         // The arguments run user, group, other user, while the group is sent first. Both are
         // plain texts, so a mix-up would compile and show up here alone.
         auto t = h.getPrivateRoom(QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("9"));
         co_await t;
       },
       "/getprivateroom",
       Style::Form,
       {{"groupcode", "3"}, {"usercode", "7"}, {"otherusercode", "9"}},
       {}},
      {"getRoomByRoomCode",
       [](HttpHelper& h) -> QCoro::Task<> {
         auto t = h.getRoomByRoomCode(QStringLiteral("7"), QStringLiteral("12"));
         co_await t;
       },
       "/getroombyroomcode",
       Style::Form,
       {{"usercode", "7"}, {"roomcode", "12"}},
       {}},
      {"makeChatRoom one-to-one",
       [](HttpHelper& h) -> QCoro::Task<> {
         // The one-to-one constant is sent as private "3". Both JSON arguments are written as
         // compact text inside a form field, and the room name is sent empty.
         auto t = h.makeChatRoom(QStringLiteral("3"), members(), HttpHelper::kPrivateOneToOne,
                                 Json{{"usercode1", "7"}, {"usercode2", "9"}});
         co_await t;
       },
       "/makechatroom",
       Style::Form,
       {{"groupcode", "3"},
        {"roomname", ""},
        {"roomtype", "2"},
        {"private", "3"},
        {"private_information", R"({"usercode1":"7","usercode2":"9"})"},
        {"interlocutors", R"([{"usercode":"7","username":"나"},{"usercode":"9"}])"},
        {"feedbacktype", "0"}},
       {}},
      {"makeMyPrivateChatRoom",
       [](HttpHelper& h) -> QCoro::Task<> {
         // Goes to the same path as makeChatRoom, but the caller gives just the user: the
         // interlocutors list is built from the user's code and name, the group is "0", private is
         // "1" and the information is an empty object.
         auto self = std::make_shared<User>();
         self->userCode = QStringLiteral("7");
         self->userName = QStringLiteral("나");
         auto t = h.makeMyPrivateChatRoom(self);
         co_await t;
       },
       "/makechatroom",
       Style::Form,
       {{"groupcode", "0"},
        {"roomname", ""},
        {"roomtype", "2"},
        {"private", "1"},
        {"private_information", "{}"},
        {"interlocutors", R"([{"usercode":"7","username":"나"}])"},
        {"feedbacktype", "0"}},
       {}},
      {"makeChatRoom2",
       [](HttpHelper& h) -> QCoro::Task<> {
         // Here feedbacktype comes before interlocutors, the reverse of /makechatroom, and there
         // is no private_information. An empty member list is sent as "[]".
         auto t = h.makeChatRoom2(QStringLiteral("3"), QStringLiteral("3학년 1반"), Json::array());
         co_await t;
       },
       "/makechatroom2",
       Style::Form,
       {{"groupcode", "3"},
        {"roomname", "3학년 1반"},
        {"roomtype", "1"},
        {"private", "0"},
        {"feedbacktype", "0"},
        {"interlocutors", "[]"}},
       {}},
      {"updateRoomInformation",
       [](HttpHelper& h) -> QCoro::Task<> {
         auto t = h.updateRoomInformation({{QStringLiteral("roominfo"), kRoomInfo}});
         co_await t;
       },
       "/updateroominfo",
       Style::Form,
       {{"roominfo", kRoomInfo}},
       {}},
      {"updateUserRoomInformation",
       [](HttpHelper& h) -> QCoro::Task<> {
         auto t = h.updateUserRoomInformation(kMembership);
         co_await t;
       },
       "/updateuserroominformation",
       Style::Json,
       {},
       Json::parse(kMembership.toStdString())},
      {"getUpdatedPublicRooms",
       [](HttpHelper& h) -> QCoro::Task<> {
         // As in getRoom3, a missing since time becomes an empty modifydate.
         auto t = h.getUpdatedPublicRooms(QStringLiteral("3"), std::nullopt);
         co_await t;
       },
       "/getupdatedpublicrooms",
       Style::Form,
       {{"groupcode", "3"}, {"modifydate", ""}},
       {}},
      {"getUserRoomAllGroup",
       [](HttpHelper& h) -> QCoro::Task<> {
         // The roomtype "1" is added by the operation; the caller names just the group.
         auto t = h.getUserRoomAllGroup(QStringLiteral("3"));
         co_await t;
       },
       "/getuserroomallgroup",
       Style::Form,
       {{"groupcode", "3"}, {"roomtype", "1"}},
       {}},
      {"getRoomGroup",
       [](HttpHelper& h) -> QCoro::Task<> {
         auto t = h.getRoomGroup(QStringLiteral("3"));
         co_await t;
       },
       "/getroomgroup",
       Style::Form,
       {{"groupcode", "3"}},
       {}},
      {"getRoomOurGroup",
       [](HttpHelper& h) -> QCoro::Task<> {
         auto t = h.getRoomOurGroup(QStringLiteral("3"));
         co_await t;
       },
       "/getroomourgroup",
       Style::Form,
       {{"groupcode", "3"}},
       {}},
      {"getCodesOfRoomMembers asks as the signed-in user",
       [](HttpHelper& h) -> QCoro::Task<> {
         // The call passes just the room; the user code 7 in the expectation is supplied by the
         // operation itself.
         auto t = h.getCodesOfRoomMembers(QStringLiteral("12"));
         co_await t;
       },
       "/getcodelistofroommember",
       Style::Form,
       {{"roomcode", "12"}, {"usercode", "7"}},
       {}},
      {"setChatLastRead",
       [](HttpHelper& h) -> QCoro::Task<> {
         auto t = h.setChatLastRead(QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("99"));
         co_await t;
       },
       "/setchatlastread",
       Style::Form,
       {{"usercode", "7"}, {"roomcode", "12"}, {"lastread", "99"}},
       {}},
      {"getChatLastReadByRoomCode for everyone",
       [](HttpHelper& h) -> QCoro::Task<> {
         // Without a user argument the operation asks for "all".
         auto t = h.getChatLastReadByRoomCode(QStringLiteral("12"));
         co_await t;
       },
       "/getlastreadsfromroomcode",
       Style::Form,
       {{"roomcode", "12"}, {"usercode", "all"}},
       {}},
  };
}

class RoomRequests : public EndpointTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RoomRequests, WritesItsPathStyleAndFieldsInOrder) {
  const RequestCase& c = GetParam();
  // These paths need an answer their operation can read: a packed list for the gzip style, a bare
  // number as the new room code, and an object for the room information. They must be set before
  // the call runs.
  if (c.style == Style::Gzip) server_.setAnswer(c.path, FakeAnswer::gzipJson("[]"));
  if (c.path == "/makechatroom") server_.setAnswer(c.path, FakeAnswer::json("12345"));
  if (c.path == "/updateroominfo") server_.setAnswer(c.path, FakeAnswer::json("{}"));
  HttpHelper helper;
  run(c.call(helper));

  const RecordedRequest request = onlyRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, c.path);
  // The arguments travel in the body, so nothing may be left in the address.
  EXPECT_TRUE(request.query.isEmpty());
  switch (c.style) {
    case Style::Form:
      EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
      // The raw bytes are compared first and the decoded pairs second. Both comparisons keep the
      // order, so two swapped fields fail even when their values are right.
      EXPECT_EQ(request.body, form(c.fields)) << request.body.toStdString();
      EXPECT_EQ(fieldsOf(request), c.fields);
      break;
    case Style::Json:
      EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
      // Compared as parsed values, so spacing in the sent text does not matter.
      EXPECT_EQ(Json::parse(request.body.toStdString()), c.jsonBody);
      break;
    case Style::Gzip: {
      const QList<QByteArray> names = request.headerNames();
      // A missing header gives -1. The chain of comparisons below covers that for the three of
      // them: positions 2, 3, 5 pass, while 2, -1, 5 fail at enc < type. Other headers may stand
      // in between, as only the relative order counts.
      const qsizetype enc = names.indexOf("Content-Encoding");
      const qsizetype type = names.indexOf("Content-Type");
      const qsizetype accept = names.indexOf("Accept-Encoding");
      EXPECT_TRUE(enc >= 0 && enc < type && type < accept) << names.join(", ").toStdString();
      EXPECT_EQ(request.header("Content-Type"), "application/json");
      // Compared as text after unpacking, which also fixes the key order and the compact spacing.
      EXPECT_EQ(request.decodedBody().toStdString(), c.jsonBody.dump());
      break;
    }
  }
}

// No name generator is given, so GoogleTest numbers the cases and shows the name through PrintTo.
// Names such as "makeChatRoom one-to-one" hold blanks and hyphens, which a test name may not.
INSTANTIATE_TEST_SUITE_P(AllOperations, RoomRequests, ::testing::ValuesIn(requestCases()));

// --- changed-since marks ---

TEST_F(EndpointTest, RoomFetchSendsItsSinceTimeInLocalTimeButPublicRoomsSendTheHeldForm) {
  // The test environment runs at UTC + 9 h.
  ASSERT_STREQ(getenv("TZ"), "Asia/Seoul");
  // 03:00 UTC, which is 12:00 on the same day at nine hours ahead.
  const tixo::DateTime since = *tixo::DateTime::utc(2024, 5, 1, 3);
  server_.setAnswer("/getroom3Gzip", FakeAnswer::gzipJson("[]"));
  HttpHelper helper;
  run(helper.getRoom3(kMe, since, true, QStringLiteral("all"), false, false));
  run(helper.getUpdatedPublicRooms(QStringLiteral("3"), since));

  ASSERT_EQ(server_.requestCount(), 2);
  // 3 + 9 = 12, written without a zone mark.
  EXPECT_EQ(Json::parse(server_.request(0).decodedBody().toStdString())["modifydate"],
            "2024-05-01 12:00:00.000");
  // The same moment stays in UTC and ends in Z. The two operations take an equal value but write
  // it differently, so their formatting cannot be merged without changing one request.
  EXPECT_EQ(fieldValue(fieldsOf(server_.request(1)), "modifydate"), "2024-05-01 03:00:00.000Z");
}

// --- reading answers ---

constexpr char kTwoRooms[] =
    R"([{"roomcode":21,"groupcode":"3","roomtype":"1","roomname":"공지방","modifydate":"2024-05-01T03:00:00Z"},
        {"roomcode":"22","groupcode":"3","roomtype":"2","roomname":"","private":"3","del_yn":"Y"}])";

class RoomAnswers : public EndpointTest {
 protected:
  // The room list outlives a single test, so rooms recorded by one would still be there for the
  // next. It is emptied before the base class takes down its part.
  void TearDown() override {
    tixo::models::model_room::STORED_ROOMINFO_LIST().clear();
    EndpointTest::TearDown();
  }
  // Counts the rows of the room table. waitFor runs the event loop until the query is done, so a
  // test can call this outside a coroutine.
  static qsizetype storedRooms() {
    auto query = VekoDatabaseHelper::instance().queryAllRows(QStringLiteral("veko_room"), QString());
    return QCoro::waitFor(query).size();
  }
};

TEST_F(RoomAnswers, RoomFetchReadsTheRoomsInOrderAndRecordsThemOnlyAtLaunchOrLogin) {
  server_.setAnswer("/getroom3Gzip", FakeAnswer::gzipJson(kTwoRooms));
  HttpHelper helper;
  // The fifth argument is false here and true in the second fetch; the rest of the call is the
  // same, so that flag alone accounts for the stored rooms.
  const auto rooms = run(helper.getRoom3(kMe, std::nullopt, true, QStringLiteral("all"), false, false));
  ASSERT_EQ(rooms.size(), 2);
  // The answer holds this code as the number 21 and the next as the text "22"; both come out as
  // text.
  EXPECT_EQ(rooms[0]->roomCode, "21");
  EXPECT_EQ(rooms[0]->roomName, QStringLiteral("공지방"));
  EXPECT_EQ(rooms[1]->roomCode, "22");
  // A room marked "Y" in del_yn is handed to the caller with its flag set and is not filtered out.
  EXPECT_TRUE(rooms[1]->isDeleted);
  // Checked between the two fetches: without this zero, the 2 below could have come from the first
  // one.
  EXPECT_EQ(storedRooms(), 0);

  const auto atLaunch = run(helper.getRoom3(kMe, std::nullopt, true, QStringLiteral("all"), true, false));
  EXPECT_EQ(atLaunch.size(), 2);
  EXPECT_EQ(storedRooms(), 2);
  EXPECT_EQ(logLines(QStringLiteral("getRoom3()recordRoomInformations: 2개의 업데이트된 방 저장")).size(), 1);
}

TEST_F(RoomAnswers, NobodyLoggedInSendsNothing) {
  HttpHelper helper;
  // User code "0" stands for nobody. Both trailing flags are true, so even a fetch that would
  // record its rooms must end before a request is sent.
  EXPECT_TRUE(run(helper.getRoom3(QStringLiteral("0"), std::nullopt, true, QStringLiteral("all"), true, true))
                  .isEmpty());
  EXPECT_EQ(server_.requestCount(), 0);
}

TEST_F(RoomAnswers, PublicRoomUpdatesDropTheNoRoomEntry) {
  server_.setAnswer(
      "/getupdatedpublicrooms",
      FakeAnswer::json(R"([{"roomcode":"0"},{"roomcode":"31"},{"roomcode":0},{"roomcode":"32"}])"));
  HttpHelper helper;
  const auto rooms = run(helper.getUpdatedPublicRooms(QStringLiteral("3"), std::nullopt));
  ASSERT_EQ(rooms.size(), 2);
  EXPECT_EQ(rooms[0]->roomCode, "31");
  EXPECT_EQ(rooms[1]->roomCode, "32");
}

TEST_F(RoomAnswers, NewRoomCodeIsANumberOrATextAndNothingElse) {
  HttpHelper helper;
  // Used up one by each call below, so the order of these lines must match the order of the
  // expectations.
  server_.queueAnswer("/makechatroom", FakeAnswer::json("12345"));
  server_.queueAnswer("/makechatroom", FakeAnswer::json(R"("12345")"));
  server_.queueAnswer("/makechatroom", FakeAnswer::json(R"({"roomcode":12345})"));
  server_.queueAnswer("/makechatroom", FakeAnswer::json("[]", 500));
  EXPECT_EQ(run(helper.makeChatRoom(QStringLiteral("3"), members(), 0)), "12345");
  EXPECT_EQ(run(helper.makeChatRoom(QStringLiteral("3"), members(), 0)), "12345");
  // The object does contain a room code, but it is not searched for one: an OK answer of the wrong
  // shape reaches the caller as an error.
  EXPECT_FALSE(errorOf(helper.makeChatRoom(QStringLiteral("3"), members(), 0)).empty());
  // A failed status is treated differently from a wrong shape: the caller gets an empty text, and
  // one line is logged.
  EXPECT_EQ(run(helper.makeChatRoom(QStringLiteral("3"), members(), 0)), "");
  EXPECT_EQ(logLines(QStringLiteral("ERROR: HttpHelp.makeChatRoom() [500]")).size(), 1);
}

TEST_F(RoomAnswers, MembershipChangeAnswersTheBodyTextUnparsed) {
  // The leading blank, the inner spacing and the line break at the end would be lost if the answer
  // were parsed and written again.
  server_.setAnswer("/updateuserroominformation", FakeAnswer::text(" [ {\"result\" : 1} ]\n"));
  HttpHelper helper;
  EXPECT_EQ(run(helper.updateUserRoomInformation(kMembership)), QStringLiteral(" [ {\"result\" : 1} ]\n"));
  server_.setAnswer("/updateuserroominformation", FakeAnswer::text("no json", 403));
  // The failed status gives no value at all, which keeps it apart from an OK answer with an empty
  // body.
  EXPECT_EQ(run(helper.updateUserRoomInformation(kMembership)), std::nullopt);
}

TEST_F(RoomAnswers, RoomInformationChangeAnswersTheDecodedAnswer) {
  server_.setAnswer("/updateroominfo", FakeAnswer::json(R"([{"result":"ok","roomcode":12}])"));
  HttpHelper helper;
  const auto answer = run(helper.updateRoomInformation({{QStringLiteral("roominfo"), kRoomInfo}}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Json::parse(R"([{"result":"ok","roomcode":12}])"));
}

// A member list answer and the codes that must be read from it.
struct CodesCase {
  const char* name;
  QByteArray answer;
  QStringList codes;
};
void PrintTo(const CodesCase& c, std::ostream* os) { *os << c.name; }

class MemberCodes : public EndpointTest, public ::testing::WithParamInterface<CodesCase> {};

TEST_P(MemberCodes, AreTheTextsOfTheFirstObjectsCodes) {
  server_.setAnswer("/getcodelistofroommember", FakeAnswer::json(GetParam().answer));
  HttpHelper helper;
  EXPECT_EQ(run(helper.getCodesOfRoomMembers(QStringLiteral("12"))), GetParam().codes);
  // An answer without codes is a normal result, so the empty list must come without an error line.
  EXPECT_TRUE(logLines(QStringLiteral("ERROR")).isEmpty());
}

// The number 12 becomes the text "12", and the 56 of the second object is ignored because the
// first object alone is read. An empty reply, an empty list and a missing key lead to the same
// empty result.
INSTANTIATE_TEST_SUITE_P(Answers, MemberCodes,
                         ::testing::Values(CodesCase{"number and text",
                                                     R"([{"membercodes":[12,"34"]},{"membercodes":[56]}])",
                                                     {"12", "34"}},
                                           CodesCase{"empty reply", "[]", {}},
                                           CodesCase{
                                               "empty codes", R"([{"roomcode":"12","membercodes":[]}])", {}},
                                           CodesCase{"no codes", R"([{"roomcode":"12"}])", {}}));

TEST_F(RoomAnswers, ReadStateAnswersAreListsOfMaps) {
  server_.setAnswer("/setchatlastread",
                    FakeAnswer::json(R"([{"roomcode":"12","members":[{"usercode":"7","lastread":"99"}]}])"));
  server_.setAnswer("/getlastreadsfromroomcode",
                    FakeAnswer::json(R"([{"usercode":"7","lastread":99},{"usercode":"9","lastread":"98"}])"));
  HttpHelper helper;
  const auto info = run(helper.setChatLastRead(kMe, QStringLiteral("12"), QStringLiteral("99")));
  ASSERT_EQ(info.size(), 1);
  EXPECT_EQ(info[0]["members"][0]["lastread"], "99");
  const auto reads = run(helper.getChatLastReadByRoomCode(QStringLiteral("12")));
  ASSERT_EQ(reads.size(), 2);
  // The values keep the type they arrived with: this lastread is still the number 99, whereas the
  // one from setChatLastRead above is the text "99". Code that reads them has to cope with both.
  EXPECT_EQ(reads[0]["lastread"], 99);
  EXPECT_EQ(reads[1]["usercode"], "9");
}

TEST_F(RoomAnswers, GroupMembersOfPublicRoomsAreUsers) {
  server_.setAnswer(
      "/getuserroomallgroup",
      FakeAnswer::json(R"([{"groupcode":"3","usercode":"9","username":"민수","userroomour":"21,22"}])"));
  HttpHelper helper;
  const auto users = run(helper.getUserRoomAllGroup(QStringLiteral("3")));
  ASSERT_EQ(users.size(), 1);
  EXPECT_EQ(users[0]->userCode, "9");
  EXPECT_EQ(users[0]->userName, QStringLiteral("민수"));
}

// --- failures ---

struct FailureCase {
  const char* name;
  // Lists and texts are tested with isEmpty() and optionals with has_value(); folding them into
  // one bool lets a single test body serve operations of different result types.
  QCoro::Task<bool> (*callIsEmpty)(HttpHelper&);  // true when the result is the empty one
  QByteArray path;
  // Ends at the opening bracket, since the status is checked on its own. Two operations write
  // their line without "HttpHelp.", so the prefix is spelled out per row.
  const char* logPrefix;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class RoomFailures : public EndpointTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RoomFailures, LogTheirLineAndGiveTheEmptyResult) {
  const FailureCase& c = GetParam();
  // The body is valid JSON, so it is the status that must lead to the empty result.
  server_.setAnswer(c.path, FakeAnswer::json(R"({"error":"nope"})", 500));
  HttpHelper helper;
  // The task has to finish normally: a failed status is logged and not passed on as an error.
  EXPECT_TRUE(run(c.callIsEmpty(helper)));
  const QStringList lines = logLines(QStringLiteral("ERROR: "));
  // Exactly one line, so an operation may not log the failure twice. The check also protects
  // lines[0] below.
  ASSERT_EQ(lines.size(), 1);
  // The report keeps the channel's tag in front of the line.
  EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.logPrefix))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("[500] requestBody: "))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("response.body: "))) << lines[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    NonOkAnswers, RoomFailures,
    ::testing::Values(
        FailureCase{"getRoom3",
                    [](HttpHelper& h) -> QCoro::Task<bool> {
                      // The recording flag is on, and the answer set by the test is plain JSON
                      // instead of gzip; the result must still be an empty list with one logged
                      // line.
                      auto op = h.getRoom3(QStringLiteral("7"), std::nullopt, true, QStringLiteral("all"),
                                           true, false);
                      auto r = co_await op;
                      co_return r.isEmpty();
                    },
                    "/getroom3Gzip", "ERROR: HttpHelp.getRoom3() ["},
        FailureCase{"getPrivateRoom",
                    [](HttpHelper& h) -> QCoro::Task<bool> {
                      auto op =
                          h.getPrivateRoom(QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("9"));
                      auto r = co_await op;
                      co_return r.isEmpty();
                    },
                    "/getprivateroom", "ERROR: HttpHelp.getPrivateRoom() ["},
        FailureCase{"makeChatRoom2",
                    [](HttpHelper& h) -> QCoro::Task<bool> {
                      auto op = h.makeChatRoom2(QStringLiteral("3"), QStringLiteral("a"), Json::array());
                      auto r = co_await op;
                      co_return r.isEmpty();
                    },
                    "/makechatroom2", "ERROR: HttpHelp.makeChatRoom2() ["},
        FailureCase{"updateRoomInformation",
                    [](HttpHelper& h) -> QCoro::Task<bool> {
                      auto op = h.updateRoomInformation({{QStringLiteral("roominfo"), kRoomInfo}});
                      auto r = co_await op;
                      // For an optional result, empty means no value; a decoded but empty answer
                      // would not count.
                      co_return !r.has_value();
                    },
                    "/updateroominfo", "ERROR: HttpHelp.updateRoomInformation() ["},
        FailureCase{"updateUserRoomInformation",
                    [](HttpHelper& h) -> QCoro::Task<bool> {
                      auto op = h.updateUserRoomInformation(kMembership);
                      auto r = co_await op;
                      co_return !r.has_value();
                    },
                    "/updateuserroominformation", "ERROR: HttpHelp.updateUserRoomInformation() ["},
        FailureCase{"getUserRoomAllGroup",
                    [](HttpHelper& h) -> QCoro::Task<bool> {
                      auto op = h.getUserRoomAllGroup(QStringLiteral("3"));
                      auto r = co_await op;
                      co_return r.isEmpty();
                    },
                    "/getuserroomallgroup", "ERROR: HttpHelp.getUserRoomAllGroup() ["},
        FailureCase{"getRoomOurGroup",
                    [](HttpHelper& h) -> QCoro::Task<bool> {
                      auto op = h.getRoomOurGroup(QStringLiteral("3"));
                      auto r = co_await op;
                      co_return r.isEmpty();
                    },
                    "/getroomourgroup", "ERROR: HttpHelp.getRoomOurGroup() ["},
        FailureCase{"getCodesOfRoomMembers",
                    [](HttpHelper& h) -> QCoro::Task<bool> {
                      auto op = h.getCodesOfRoomMembers(QStringLiteral("12"));
                      auto r = co_await op;
                      co_return r.isEmpty();
                    },
                    "/getcodelistofroommember", "ERROR: getCodesOfRoomMembers() ["},
        FailureCase{"setChatLastRead",
                    [](HttpHelper& h) -> QCoro::Task<bool> {
                      auto op =
                          h.setChatLastRead(QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("99"));
                      auto r = co_await op;
                      co_return r.isEmpty();
                    },
                    "/setchatlastread", "ERROR: HttpHelp.setChatLastRead() ["},
        FailureCase{"getChatLastReadByRoomCode",
                    [](HttpHelper& h) -> QCoro::Task<bool> {
                      auto op = h.getChatLastReadByRoomCode(QStringLiteral("12"));
                      auto r = co_await op;
                      co_return r.isEmpty();
                    },
                    "/getlastreadsfromroomcode", "ERROR: getChatLastReadByRoomCode() ["}));

TEST_F(RoomAnswers, AFailedRoomFetchRecordsNothing) {
  // The body is a well-formed list of two rooms and the recording flag is on, so the 503 alone has
  // to keep them out of the result and the table.
  server_.setAnswer("/getroom3Gzip", FakeAnswer::gzipJson(kTwoRooms, 503));
  HttpHelper helper;
  EXPECT_TRUE(run(helper.getRoom3(kMe, std::nullopt, true, QStringLiteral("all"), true, false)).isEmpty());
  EXPECT_EQ(storedRooms(), 0);
}

TEST_F(RoomAnswers, ARefusedConnectionIsTheSyntheticFailure) {
  // Replaces the address of the fixture's server with a port that refuses connections. No server
  // answers, so the 503 and the network_error text expected below are made on the client side.
  tixo::api::test::pointApiAt(tixo::test::FakeHttpServer::refusingPort());
  HttpHelper helper;
  EXPECT_TRUE(run(helper.getChatLastReadByRoomCode(QStringLiteral("12"))).isEmpty());
  const QStringList lines = logLines(QStringLiteral("ERROR: getChatLastReadByRoomCode() [503]"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains(QStringLiteral("network_error")));
}

// Holds a whole FakeAnswer instead of a body, because the rows differ in kind: gzip, JSON and
// plain text.
struct MalformedCase {
  const char* name;
  QByteArray path;
  FakeAnswer answer;
};
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class RoomMalformed : public EndpointTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(RoomMalformed, OkAnswersOfTheWrongShapeFailTowardTheCaller) {
  server_.setAnswer(GetParam().path, GetParam().answer);
  HttpHelper helper;
  std::string error;
  // The path decides which operation is called, and whatever is not named here falls to
  // setChatLastRead. A row with a new path therefore needs its own branch, or its answer would be
  // set on a path that is not requested.
  if (GetParam().path == "/getroom3Gzip") {
    error = errorOf(helper.getRoom3(kMe, std::nullopt, true, QStringLiteral("all"), true, false));
  } else if (GetParam().path == "/getroombyroomcode") {
    error = errorOf(helper.getRoomByRoomCode(kMe, QStringLiteral("12")));
  } else {
    error = errorOf(helper.setChatLastRead(kMe, QStringLiteral("12"), QStringLiteral("1")));
  }
  // The opposite of RoomFailures: there a bad status gives an empty result, here an unreadable OK
  // answer must raise an error, so the caller does not take it for an empty list.
  EXPECT_FALSE(error.empty());
}

// The rows go wrong at different depths: text that is no JSON, JSON that is an object where a list
// is needed, and a list whose element 1 is not a map.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RoomMalformed,
    ::testing::Values(MalformedCase{"gzip not json", "/getroom3Gzip", FakeAnswer::gzipJson("not json")},
                      MalformedCase{"gzip object", "/getroom3Gzip", FakeAnswer::gzipJson(R"({"rooms":[]})")},
                      MalformedCase{"form not json", "/getroombyroomcode", FakeAnswer::text("<html>")},
                      MalformedCase{"form object", "/getroombyroomcode",
                                    FakeAnswer::json(R"({"roomcode":1})")},
                      MalformedCase{"element not a map", "/setchatlastread", FakeAnswer::json("[1]")}));

}  // namespace
