// HttpChatHelper: the message fetch (and when it records), storing a message
// within its 5 s bound (and the late answer after it), and the notices with
// their shifted changed-since mark.

#include "api/http_chat_helper.h"
#include "models/model_room_hooks.h"
#include "models/model_room_main.h"
#include "rooms_test_support.h"
#include "store/veko_database_helper.h"
#include "support/fake_clock.h"
#include "support/wait.h"

using namespace rooms_test;
using tixo::api::FormFields;
using tixo::api::HttpChatHelper;

namespace {

// The code a message carries until the server has given it a real one; the stored reply below
// echoes it as tempcode.
const QString kTemp = QStringLiteral("temporary_code_12345");

// The code is a JSON number here, while a message holds its code as text, so applying this reply
// must turn 501 into "501".
constexpr char kStoredReply[] =
    R"([{"tempcode":"temporary_code_12345","code":501,"utctime":"2024-05-01 03:00:00.000"}])";

// The two messages mix their forms on purpose: the first has a number as code and text as type,
// the second the reverse. Both must be read alike.
constexpr char kTwoMessages[] =
    R"([{"code":101,"roomcode":"12","usercode":"9","username":"민수","message":"안녕","utctime":"2024-05-01 03:00:00","type":"0"},
        {"code":"102","roomcode":"12","usercode":"7","username":"나","message":"네","utctime":"2024-05-01 03:01:00","type":2}])";

class ChatTest : public EndpointTest {
 protected:
  // Stores one message the way the send path does (no attachments).
  QCoro::Task<QList<Json>> send(HttpChatHelper& helper, HttpChatHelper::LateReply late = {},
                                std::optional<QString> kind = std::nullopt) {
    // The parent code "100" is handed over next to last but travels as the third form field. Tests
    // that look for "100" in a request rely on this value.
    return helper.setChatOnly(kTemp, QString(), QStringLiteral("안녕 하세요&"), kMe, QStringLiteral("12"),
                              QStringLiteral("0"), QString(), QString(), QString(), std::move(kind),
                              QStringLiteral("100"), std::move(late));
  }
  // Counts the rows in the message table itself, so that a test can tell messages that were
  // recorded from messages that were only returned.
  static qsizetype storedMessages() {
    auto query = VekoDatabaseHelper::instance().queryAllRows(QStringLiteral("veko_messagepool"), QString());
    return QCoro::waitFor(query).size();
  }
};

// --- storing a message ---

TEST_F(ChatTest, StoreSendsElevenFieldsWithTheParentThird) {
  server_.setAnswer("/setchatonly", FakeAnswer::json(kStoredReply));
  HttpChatHelper helper;
  const auto reply = run(send(helper));
  ASSERT_EQ(reply.size(), 1);
  EXPECT_EQ(reply[0]["code"], 501);

  const RecordedRequest request = onlyRequest();
  EXPECT_EQ(request.path, "/setchatonly");
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
  const FormFields fields = fieldsOf(request);
  // The names are compared as a list, so a field that is missing, added or moved fails the test.
  EXPECT_EQ(namesOf(fields),
            (QStringList{"tempcode", "boxcode", "parentcode", "message", "usercode", "roomcode", "private",
                         "linkdatas", "attachedimages", "content_type", "attachedfiles"}));
  EXPECT_EQ(fieldValue(fields, "tempcode"), kTemp);
  EXPECT_EQ(fieldValue(fields, "parentcode"), "100");
  // The blank and the & must survive the form encoding; a bare & would end the field and start
  // another.
  EXPECT_EQ(fieldValue(fields, "message"), QStringLiteral("안녕 하세요&"));
  // Without a content kind the field is still sent, with an empty value; the name list above
  // proves that it is there.
  EXPECT_EQ(fieldValue(fields, "content_type"), "");
}

TEST_F(ChatTest, StoreSendsTheContentKindWhenThereIsOne) {
  HttpChatHelper helper;
  // No answer is set for the path and the reply is ignored, since only the outgoing field matters
  // here.
  run(send(helper, {}, QStringLiteral("IMAGE")));
  EXPECT_EQ(fieldValue(fieldsOf(onlyRequest()), "content_type"), "IMAGE");
}

TEST_F(ChatTest, StoreForNobodySendsNothing) {
  HttpChatHelper helper;
  // User code "0" means nobody is signed in. The helper then returns an empty list without opening
  // a connection, which the request count confirms.
  const auto reply =
      run(helper.setChatOnly(kTemp, QString(), QStringLiteral("x"), QStringLiteral("0"), QStringLiteral("12"),
                             QStringLiteral("0"), QString(), QString(), QString(), std::nullopt, QString()));
  EXPECT_TRUE(reply.isEmpty());
  EXPECT_EQ(server_.requestCount(), 0);
}

// replySize is the number of objects the caller should get back, 0 when the body is not a list.
struct StoreAnswerCase {
  const char* name;
  FakeAnswer answer;
  int replySize;
};
void PrintTo(const StoreAnswerCase& c, std::ostream* os) { *os << c.name; }

// ChatTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second testing::Test base.
class StoreAnswers : public ChatTest, public ::testing::WithParamInterface<StoreAnswerCase> {};

TEST_P(StoreAnswers, AnyStatusWithAListIsTheReplyAndEverythingElseIsEmpty) {
  server_.setAnswer("/setchatonly", GetParam().answer);
  HttpChatHelper helper;
  EXPECT_EQ(run(send(helper)).size(), GetParam().replySize);
  // Statuses are never logged by the store itself.
  EXPECT_TRUE(logLines(QStringLiteral("ERROR")).isEmpty());
  EXPECT_TRUE(logLines(QStringLiteral("Timeout Error")).isEmpty());
}

// The body decides and not the status: a list of two sent with 500 still yields 2, while a single
// object sent with 200 yields 0 because it is not wrapped into a list. The names may contain
// blanks since no name generator is given; they appear only through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Bodies, StoreAnswers,
    ::testing::Values(StoreAnswerCase{"list with 200", FakeAnswer::json(kStoredReply), 1},
                      StoreAnswerCase{"list with 500", FakeAnswer::json(R"([{"code":1},{"code":2}])", 500),
                                      2},
                      StoreAnswerCase{"object with 200", FakeAnswer::json(R"({"code":501})"), 0},
                      StoreAnswerCase{"no json with 200", FakeAnswer::text("stored"), 0},
                      StoreAnswerCase{"empty body", FakeAnswer::text(""), 0}));

TEST_F(ChatTest, RefusedConnectionIsAnEmptyReplyWithOnlyTheFramesLine) {
  // The connection is refused outright, so the 5 s bound plays no part. The single line comes from
  // the request frame; the store adds neither of its own two.
  tixo::api::test::pointApiAt(tixo::test::FakeHttpServer::refusingPort());
  HttpChatHelper helper;
  EXPECT_TRUE(run(send(helper)).isEmpty());
  EXPECT_EQ(logLines(QStringLiteral("네트워크 오류: ")).size(), 1);
  EXPECT_TRUE(logLines(QStringLiteral("Timeout Error")).isEmpty());
  EXPECT_TRUE(logLines(QStringLiteral("Client Error")).isEmpty());
}

TEST_F(ChatTest, BodyBrokenOffIsAClientErrorAndAnEmptyReply) {
  // The answer starts and then breaks off. That counts as a Client Error, unlike the refused
  // connection above, which leaves no such line.
  server_.setAnswer("/setchatonly", FakeAnswer::cut(FakeAnswer::json(kStoredReply), 5));
  HttpChatHelper helper;
  EXPECT_TRUE(run(send(helper)).isEmpty());
  EXPECT_EQ(logLines(QStringLiteral("Client Error: ")).size(), 1);
}

TEST_F(ChatTest, SlowServerFailsTheSendAfterFiveSecondsAndALateSuccessStillGivesTheCode) {
  // With the fake clock five seconds pass at once, and the test can stand exactly on either side
  // of the bound.
  tixo::test::FakeClock clock;
  // The server takes the request but keeps its answer back until releaseHeld().
  server_.setAnswer("/setchatonly", FakeAnswer::held(FakeAnswer::json(kStoredReply)));

  ChatMessage::Init init;
  init.code = kTemp;
  init.roomcode = QStringLiteral("12");
  init.usercode = kMe;
  auto message = std::make_shared<ChatMessage>(std::move(init));
  int changed = 0;
  // The callback does not keep the message alive, as the next test shows, so this test holds its
  // own pointer to the end.
  auto late = HttpChatHelper::applyingLateReply(message, [&changed](const ChatMessagePtr&) { ++changed; });

  std::shared_ptr<tixo::api::test::Pending<QList<Json>>> pending;
  {
    HttpChatHelper helper;  // dropped at once, as callers do: the request lives on
    pending = tixo::api::test::start(send(helper, late));
  }
  // Time moves only after the server has the request, so the bound is tested against a request
  // that is really waiting for its answer.
  ASSERT_TRUE(server_.waitForRequests(1));
  clock.advance(std::chrono::milliseconds(4999));
  // Gives a timer that fired too early the chance to finish the task; without it the check below
  // could pass merely because nothing had run yet.
  tixo::test::spinEventLoop();
  EXPECT_FALSE(pending->done());

  // 4999 + 1 = 5000 ms, the first moment at which the send may give up.
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pending->done(); }));
  // A value and not an error: the timeout reaches the caller as an empty list, never as an
  // exception, and the log line is what tells it from other empty replies.
  ASSERT_TRUE(pending->value);
  EXPECT_TRUE(pending->value->isEmpty());
  const QStringList lines = logLines(QStringLiteral("Timeout Error: "));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains(QStringLiteral("Timeout Error: TimeoutException")));
  message->isFailed = true;  // what the send path does with the empty reply

  // One released answer shows that the request was still open on the server after the send had
  // given up.
  EXPECT_EQ(server_.releaseHeld(), 1);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return changed == 1; }));
  // The late success replaces the temporary code by the server's, takes over its time and clears
  // the failure mark set above.
  EXPECT_EQ(message->code, "501");
  EXPECT_EQ(message->utctime(), "2024-05-01 03:00:00.000");
  EXPECT_FALSE(message->isFailed);
}

TEST_F(ChatTest, LateReplyForAMessageNobodyHoldsIsDropped) {
  auto message = std::make_shared<ChatMessage>(ChatMessage::Init{});
  int changed = 0;
  auto late = HttpChatHelper::applyingLateReply(message, [&changed](const ChatMessagePtr&) { ++changed; });
  // Drops the last owner. The callback must notice this itself when it is called.
  message.reset();
  // The reply carries a usable code, so only the missing message can be the reason that nothing is
  // reported as changed.
  late({Json::parse(R"({"code":"5"})")});
  EXPECT_EQ(changed, 0);
}

TEST(ChatStoredReply, TakesTheLastObjectsCodeAndTime) {
  const QList<Json> reply{Json::parse(R"({"tempcode":"t1","code":1,"utctime":"a"})"),
                          Json::parse(R"({"tempcode":"t2","code":2,"utctime":"b"})")};
  // With several objects the last one wins, so t2, 2 and b are taken and the first object is
  // ignored.
  const auto stored = HttpChatHelper::storedMessageOf(reply);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->tempcode, "t2");
  EXPECT_EQ(stored->code, "2");
  EXPECT_EQ(stored->utctime, "b");
  // An empty reply, or an object that has only an error, yields nothing; the caller can then treat
  // the message as not stored.
  EXPECT_FALSE(HttpChatHelper::storedMessageOf({}));
  EXPECT_FALSE(HttpChatHelper::storedMessageOf({Json::parse(R"({"error":"x"})")}));

  // An empty reply must leave the message untouched, still failed and under its temporary code, so
  // that it can be told from a stored one.
  ChatMessage message(ChatMessage::Init{.code = kTemp, .isFailed = true});
  EXPECT_FALSE(HttpChatHelper::applyStoredReply(message, {}));
  EXPECT_EQ(message.code, kTemp);
  EXPECT_TRUE(message.isFailed);
  // The reply's tempcodes are t1 and t2 while the message has kTemp, and still it is applied: the
  // tempcode is not compared, so the caller must pair a reply with the right message.
  EXPECT_TRUE(HttpChatHelper::applyStoredReply(message, reply));
  EXPECT_EQ(message.code, "2");
  EXPECT_FALSE(message.isFailed);
}

// --- fetching messages ---

TEST_F(ChatTest, FetchSendsTheSinceCodeInGzipAndReadsTheMessagesInOrder) {
  server_.setAnswer("/getchat2Gzip", FakeAnswer::gzipJson(kTwoMessages));
  HttpChatHelper helper;
  // The last three flags are launch, login and store. Here only store is on, which by itself
  // records nothing.
  const auto messages = run(helper.getChat(QStringLiteral("100"), kMe, true, false, false, true));
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages[0]->code, "101");
  EXPECT_EQ(messages[0]->username, QStringLiteral("민수"));
  EXPECT_EQ(messages[1]->code, "102");
  // The numeric type 2 comes out as the name "callmsg".
  EXPECT_EQ(messages[1]->type(), "callmsg");

  const RecordedRequest request = onlyRequest();
  EXPECT_EQ(request.path, "/getchat2Gzip");
  EXPECT_EQ(request.header("Content-Encoding"), "gzip");
  // Compared as text, so the order of the members and the quotes around both codes are part of the
  // check.
  EXPECT_EQ(request.decodedBody(), R"({"chatcode":"100","usercode":"7"})");
  EXPECT_EQ(storedMessages(), 0);  // not at launch or login
}

TEST_F(ChatTest, FetchForNobodySendsNothing) {
  HttpChatHelper helper;
  // Launch, login and store are all on, yet user "0" ends the call before any request is made.
  EXPECT_TRUE(
      run(helper.getChat(QStringLiteral("0"), QStringLiteral("0"), true, true, true, true)).isEmpty());
  EXPECT_EQ(server_.requestCount(), 0);
}

// stored is the number of rows expected in the message table after the fetch.
struct RecordCase {
  const char* name;
  bool storeflag;
  bool launch;
  bool login;
  qsizetype stored;
};
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class FetchRecords : public ChatTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(FetchRecords, OnlyWithTheStoreFlagAtLaunchOrLogin) {
  const RecordCase& c = GetParam();
  server_.setAnswer("/getchat2Gzip", FakeAnswer::gzipJson(kTwoMessages));
  HttpChatHelper helper;
  // The struct lists store, launch, login, but the call takes launch, login, store. Two messages
  // come back in every case: recording does not change what the caller gets.
  EXPECT_EQ(run(helper.getChat(QStringLiteral("0"), kMe, true, c.launch, c.login, c.storeflag)).size(), 2);
  EXPECT_EQ(storedMessages(), c.stored);
}

// Rows are written when store is on together with launch or login. The answer holds two messages,
// so a case ends with either 2 rows or 0; the last two cases each lack one half of the condition.
INSTANTIATE_TEST_SUITE_P(Flags, FetchRecords,
                         ::testing::Values(RecordCase{"launch", true, true, false, 2},
                                           RecordCase{"login", true, false, true, 2},
                                           RecordCase{"launch without store flag", false, true, false, 0},
                                           RecordCase{"store flag later in the run", true, false, false, 0}));

TEST_F(ChatTest, FailedFetchIsEmptyAndItsLineStaysOutOfTheReport) {
  server_.setAnswer("/getchat2Gzip", FakeAnswer::gzipJson("[]", 500));
  HttpChatHelper helper;
  // A failed status reaches the caller as an empty list, and the report must hold no line that
  // mentions getChat.
  EXPECT_TRUE(run(helper.getChat(QStringLiteral("0"), kMe, true, true, false, true)).isEmpty());
  EXPECT_TRUE(logLines(QStringLiteral("getChat")).isEmpty());
}

TEST_F(ChatTest, FetchOfTheWrongShapeFailsTowardTheCaller) {
  HttpChatHelper helper;
  // One answer is used up per call, in this order: an object where a list is due, text that is no
  // JSON, and a list whose message is a number. A numeric code alone is accepted elsewhere, so the
  // third fails on its message. Unlike the 500 above, a wrong shape is raised to the caller.
  server_.queueAnswer("/getchat2Gzip", FakeAnswer::gzipJson(R"({"messages":[]})"));
  server_.queueAnswer("/getchat2Gzip", FakeAnswer::gzipJson("not json"));
  server_.queueAnswer("/getchat2Gzip", FakeAnswer::gzipJson(R"([{"code":1,"message":5}])"));
  EXPECT_FALSE(errorOf(helper.getChat(QStringLiteral("0"), kMe, true, false, false, false)).empty());
  EXPECT_FALSE(errorOf(helper.getChat(QStringLiteral("0"), kMe, true, false, false, false)).empty());
  EXPECT_FALSE(errorOf(helper.getChat(QStringLiteral("0"), kMe, true, false, false, false)).empty());
}

// --- notices ---

TEST(ChatArticleSince, ShiftsByNineHours) {
  ASSERT_STREQ(getenv("TZ"), "Asia/Seoul");
  // Text without a zone is shifted too: 03:00 becomes 12:00. This differs from syncServerTimeZone,
  // which takes such text as local and leaves the time alone, so the two cannot be swapped.
  EXPECT_EQ(HttpChatHelper::articleSinceText(QStringLiteral("2024-05-01 03:00:00")),
            "2024-05-01 12:00:00.000");
  // The Z stays at the end although the time has been moved.
  EXPECT_EQ(HttpChatHelper::articleSinceText(QStringLiteral("2024-05-01T03:00:00Z")),
            "2024-05-01 12:00:00.000Z");
  // 20:30 plus nine hours is 05:30 on the next day, and the microseconds are kept.
  EXPECT_EQ(HttpChatHelper::articleSinceText(QStringLiteral("2024-05-01 20:30:00.000250")),
            "2024-05-02 05:30:00.000250");
  EXPECT_EQ(HttpChatHelper::articleSinceText(QString()), "");
}

TEST_F(ChatTest, NoticesAskAsTheSignedInUserWithTheShiftedMark) {
  server_.setAnswer("/getarticles", FakeAnswer::json(R"({"roomcode":12,"articles":[]})"));
  HttpChatHelper helper;
  run(helper.getArticles(QStringLiteral("12"), QStringLiteral("2024-05-01 03:00:00")));
  run(helper.getArticles(QStringLiteral("12"), QString()));
  ASSERT_EQ(server_.requestCount(), 2);
  // The sender code is no argument of getArticles; it comes from the signed-in user. The whole
  // list is compared, so order and number of fields count.
  EXPECT_EQ(fieldsOf(server_.request(0)),
            (FormFields{{"sendercode", "7"}, {"roomcode", "12"}, {"modifydate", "2024-05-01 12:00:00.000"}}));
  // An empty mark goes out empty and is neither shifted nor refused.
  EXPECT_EQ(fieldValue(fieldsOf(server_.request(1)), "modifydate"), "");
}

TEST_F(ChatTest, NoticesWithASinceTextThatIsNoDateFailBeforeAnyRequest) {
  HttpChatHelper helper;
  // The since text is converted before the request is built, so bad text raises an error and the
  // server sees nothing.
  EXPECT_FALSE(errorOf(helper.getArticles(QStringLiteral("12"), QStringLiteral("yesterday"))).empty());
  EXPECT_EQ(server_.requestCount(), 0);
}

TEST_F(ChatTest, NoticesAreReadIntoTheirMapsWithTextCodes) {
  // Codes arrive as numbers and as text, and extra is a member the notice does not know.
  server_.setAnswer("/getarticles", FakeAnswer::json(R"({"roomcode":"12","articles":[
      {"articlecode":5,"roomcode":12,"usercode":7,"msgcode":501,"override":"고침","override_images":[],
       "override_files":null,"override_links":"[]","state":"Y","insertdate":"2024-05-01 03:00:00",
       "modifydate":"2024-05-01 04:00:00","extra":1}]})"));
  HttpChatHelper helper;
  const auto notices = run(helper.getArticles(QStringLiteral("12"), QString()));
  ASSERT_EQ(notices.size(), 1);
  // The dumps tell 5 from "5" and null from a missing member: codes become text, null, lists and
  // the text "[]" stay as they came, and extra is gone.
  EXPECT_EQ(
      notices[0].dump(),
      Json::parse(R"({"articlecode":"5","roomcode":"12","usercode":"7","msgcode":"501","override":"고침",
                "override_images":[],"override_files":null,"override_links":"[]","state":"Y",
                "insertdate":"2024-05-01 03:00:00","modifydate":"2024-05-01 04:00:00"})")
          .dump());
}

TEST_F(ChatTest, RoomNoticesReachTheRoomRecordThroughItsHook) {
  server_.setAnswer("/getarticles", FakeAnswer::json(R"({"roomcode":"12","articles":[
      {"articlecode":5,"roomcode":12,"usercode":7,"msgcode":501,"override":"","override_images":[],
       "override_files":[],"override_links":[],"state":"Y","insertdate":"2024-05-01 03:00:00",
       "modifydate":"2024-05-01 04:00:00"}]})"));
  // The room model reaches the endpoint only through this hook, so it has to be installed before
  // the call.
  tixo::models::model_hooks::setGetArticles(&tixo::api::getArticlesForRoom);
  const auto notices = run(tixo::models::model_room::getRoomArticles(QStringLiteral("12")));
  // Taken out before the checks, so a failing ASSERT cannot leave the hook in place for later
  // tests.
  tixo::models::model_hooks::setGetArticles({});
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0].articlecode, "5");
  EXPECT_EQ(notices[0].msgcode, "501");
  EXPECT_EQ(fieldValue(fieldsOf(onlyRequest()), "sendercode"), kMe);
}

struct NoticeAnswerCase {
  const char* name;
  FakeAnswer answer;
};
void PrintTo(const NoticeAnswerCase& c, std::ostream* os) { *os << c.name; }

class EmptyNotices : public ChatTest, public ::testing::WithParamInterface<NoticeAnswerCase> {};

TEST_P(EmptyNotices, GiveAnEmptyList) {
  server_.setAnswer("/getarticles", GetParam().answer);
  HttpChatHelper helper;
  EXPECT_TRUE(run(helper.getArticles(QStringLiteral("12"), QString())).isEmpty());
}

// Room 12 is asked for, so an answer for room 13 is ignored with its article. In the failed case
// the body would be usable, but the status 500 rules it out; the message store, by contrast,
// accepts a list with any status.
INSTANTIATE_TEST_SUITE_P(
    Answers, EmptyNotices,
    ::testing::Values(
        NoticeAnswerCase{"another room",
                         FakeAnswer::json(R"({"roomcode":"13","articles":[{"articlecode":1}]})")},
        NoticeAnswerCase{"no articles", FakeAnswer::json(R"({"roomcode":"12","articles":[]})")},
        NoticeAnswerCase{"failed",
                         FakeAnswer::json(R"({"roomcode":"12","articles":[{"articlecode":1}]})", 500)}));

TEST_F(ChatTest, FailedNoticesLogTheirLine) {
  server_.setAnswer("/getarticles", FakeAnswer::json("[]", 500));
  HttpChatHelper helper;
  run(helper.getArticles(QStringLiteral("12"), QString()));
  // The searched text stops after the sender code, which leaves the rest of the logged body open.
  EXPECT_EQ(
      logLines(QStringLiteral("ERROR: HttpHelp.getArticles() [500] requestBody: {sendercode: 7")).size(), 1);
}

TEST_F(ChatTest, NoticeAnswerThatIsNoObjectFailsTowardTheCaller) {
  // With status 200 a list is the wrong shape and raises an error; the same body with 500 in the
  // test above is only logged.
  server_.setAnswer("/getarticles", FakeAnswer::json("[]"));
  HttpChatHelper helper;
  EXPECT_FALSE(errorOf(helper.getArticles(QStringLiteral("12"), QString())).empty());
}

// The second entry has articlecode "0", the mark of a notice that was not stored; the first has
// the number 8.
constexpr char kNoticeReply[] =
    R"([{"message":"ok","articlecode":8,"roomcode":"12","usercode":"7","msgcode":"501","override":"","state":"Y","modifydate":"2024-05-01 04:00:00"},
        {"message":"fail","articlecode":"0","roomcode":"12","usercode":"7","msgcode":"502","override":"","state":"Y","modifydate":null}])";

TEST_F(ChatTest, NoticeChangeSendsSevenFieldsAndSkipsUnstoredNotices) {
  server_.setAnswer("/setchatarticle", FakeAnswer::json(kNoticeReply));
  HttpChatHelper helper;
  // The arguments run method, room, user, message, article, while the form puts the article code
  // second; the field list below pins that order.
  const auto notices =
      run(helper.setChatArticle(QStringLiteral("modify"), QStringLiteral("12"), kMe, QStringLiteral("501"),
                                QStringLiteral("8"), QString(), QStringLiteral("N")));
  // Two entries came back and the one with articlecode "0" is skipped.
  ASSERT_EQ(notices.size(), 1);
  // Here the code stays the number 8 as received, whereas getArticles turns codes into text.
  EXPECT_EQ(notices[0]["articlecode"], 8);
  EXPECT_EQ(notices[0]["message"], "ok");
  EXPECT_EQ(fieldsOf(onlyRequest()), (FormFields{{"method", "modify"},
                                                 {"articlecode", "8"},
                                                 {"roomcode", "12"},
                                                 {"usercode", "7"},
                                                 {"msgcode", "501"},
                                                 {"override", ""},
                                                 {"state", "N"}}));
}

TEST_F(ChatTest, NoticeChangeWithAnotherMethodIsSentButAnswersEmpty) {
  server_.setAnswer("/setchatarticle", FakeAnswer::json(kNoticeReply));
  HttpChatHelper helper;
  // The same reply gives one notice for "modify" but is discarded for "delete". The request does
  // go out, so an empty list does not mean that nothing was sent.
  EXPECT_TRUE(
      run(helper.setChatArticle(QStringLiteral("delete"), QStringLiteral("12"), kMe, QStringLiteral("501"),
                                QStringLiteral("8"), QString(), QStringLiteral("D")))
          .isEmpty());
  EXPECT_EQ(server_.requestCount(), 1);
}

TEST_F(ChatTest, NoticeChangeForNobodyOrFailedIsEmpty) {
  server_.setAnswer("/setchatarticle", FakeAnswer::json(kNoticeReply, 503));
  HttpChatHelper helper;
  // User "0" stops the call before any request; the count is checked at once because the second
  // call below does send one.
  EXPECT_TRUE(run(helper.setChatArticle(QStringLiteral("insert"), QStringLiteral("12"), QStringLiteral("0"),
                                        QStringLiteral("501"), QString(), QString(), QStringLiteral("Y")))
                  .isEmpty());
  EXPECT_EQ(server_.requestCount(), 0);
  // With a real user the 503 empties the result although the body holds a stored notice, and
  // exactly one line is logged.
  EXPECT_TRUE(run(helper.setChatArticle(QStringLiteral("insert"), QStringLiteral("12"), kMe,
                                        QStringLiteral("501"), QString(), QString(), QStringLiteral("Y")))
                  .isEmpty());
  EXPECT_EQ(logLines(QStringLiteral("ERROR: HttpHelp.setChatArticle() [503]")).size(), 1);
}

}  // namespace
