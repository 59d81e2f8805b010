// The box endpoints: each operation's path, request style and fields in
// order, the reading of canned answers, and the failures (non-200, not JSON,
// empty replies, refused locally).

#include "api/http_box_helper.h"
#include "api/http_helper.h"
#include "box_pool_fixture.h"
#include "state/veko_interface_provider.h"

using namespace box_pool_test;
using tixo::api::HttpBoxHelper;

namespace {

// Both values are compared with the whole Content-Type header, so the charset part has to match as
// well.
constexpr char kForm[] = "application/x-www-form-urlencoded; charset=utf-8";
constexpr char kJson[] = "application/json; charset=utf-8";

// Each call builds a new box, so a test may change its own without touching others. The type is
// FORM_BOXMESSAGE on purpose: the setBoxMessage test shows that this type is not simply passed on.
// The date argument is the modification time; the insert date comes from boxJson.
BoxMainPtr sampleBox() {
  auto box = BoxMain::fromJson(boxJson(QStringLiteral("501"), QStringLiteral("FORM_BOXMESSAGE"), kMe,
                                       QStringLiteral("2024-05-01 03:00:00.000Z")));
  box->tags = QStringList{QStringLiteral("a"), QStringLiteral("b")};
  box->desc = QStringLiteral("설명");
  return box;
}

// Group and user code are all that the receiver tests need.
UserPtr user(const QString& code) {
  auto u = std::make_shared<User>();
  u->groupCode = kGroup;
  u->userCode = code;
  return u;
}

class BoxEndpoints : public BoxPoolTest {};

// One table drives the five writes. The default answer is a list with a single object, which suits
// both kinds of reply handling checked at the end of the loop.
TEST_F(BoxEndpoints, WritesSendTheirFieldsInOrder) {
  server_.setDefaultAnswer(FakeAnswer::json(R"([{"code": "501", "tempcode": "temporary_boxcode_12345"}])"));
  auto answer =
      BoxUserResponse::fromJson(answerJson(QStringLiteral("900"), QStringLiteral("501"), kMe,
                                           QStringLiteral("1"), QStringLiteral("2024-05-01 03:00:00Z")));
  struct Case {
    const char* name;
    // The task works on the client it is given, so that client has to live until run returns; the
    // loop below keeps it as a local for this.
    std::function<QCoro::Task<std::optional<Json>>(HttpBoxHelper&)> call;
    QByteArray path;
    const char* contentType;
    QStringList fields;  // form fields in order; empty for JSON bodies
  };
  // The two box writes differ in more than their path: saveBox sends both dates, while
  // setBoxMessage leaves them out and adds properties, receivers and formboxresponse. The two
  // update calls take a field name and a value, and send JSON.
  const QList<Case> cases = {
      {"saveBox", [](HttpBoxHelper& c) { return c.saveBox(sampleBox()); }, "/savebox", kForm,
       QStringList{"boxcode", "groupcode", "usercode", "type", "title", "tags", "desc", "contents", "options",
                   "canvas", "status", "insertdate", "moditydate", "del_yn"}},
      {"setBoxMessage", [](HttpBoxHelper& c) { return c.setBoxMessage(sampleBox(), std::nullopt); },
       "/setboxmessage", kForm,
       QStringList{"boxcode", "groupcode", "usercode", "type", "title", "tags", "desc", "properties",
                   "contents", "options", "canvas", "status", "del_yn", "receivers", "formboxresponse"}},
      {"saveBoxResponse", [answer](HttpBoxHelper& c) { return c.saveBoxResponse(answer); }, "/setboxresponse",
       kForm,
       QStringList{"rescode", "boxcode", "groupcode", "usercode", "response", "tcomment", "status",
                   "del_yn"}},
      {"updateBox",
       [](HttpBoxHelper& c) {
         return c.updateBox({sampleBox()}, QStringLiteral("status"), QStringLiteral("DONE"));
       },
       "/updatebox",
       kJson,
       {}},
      {"updateUserBoxResponses",
       [answer](HttpBoxHelper& c) {
         return c.updateUserBoxResponses({answer}, QStringLiteral("tcomment"), QStringLiteral("잘했어요"));
       },
       "/updateuserboxresponses",
       kJson,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dropping the previous round's request lets the count of exactly one hold for every case.
    server_.clearRequests();
    HttpBoxHelper client;
    const std::optional<Json> reply = run(c.call(client));
    ASSERT_EQ(server_.requestCount(), 1);
    const RecordedRequest request = server_.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.header("Content-Type"), c.contentType);
    // An empty field list marks the JSON calls, and it also selects the expected reply: the form
    // writes unwrap the first object of the list, the updates hand back the whole decoded answer.
    if (!c.fields.isEmpty()) {
      EXPECT_EQ(namesOf(fieldsOf(request)), c.fields);
      ASSERT_TRUE(reply);
      EXPECT_EQ((*reply)["code"], "501");  // the first object of the reply list
    } else {
      ASSERT_TRUE(reply);
      EXPECT_TRUE(reply->is_array());  // the decoded answer as it came
    }
  }
}

TEST_F(BoxEndpoints, SaveBoxWritesJsonTextsAndUtcTimes) {
  HttpBoxHelper client;
  run(client.saveBox(sampleBox()));
  const auto fields = fieldsOf(server_.lastRequest());
  // A form field carries only text, so lists travel as JSON text inside it.
  EXPECT_EQ(fieldValue(fields, "tags"), R"(["a","b"])");
  EXPECT_EQ(fieldValue(fields, "contents"), "[]");
  EXPECT_EQ(fieldValue(fields, "canvas"), "");  // no background
  EXPECT_EQ(fieldValue(fields, "status"), "");  // no status yet
  EXPECT_EQ(fieldValue(fields, "insertdate"), "2024-05-01 00:00:00.000Z");
  // The box holds local times after reading. Writing turns them back, so the 03:00 UTC given to
  // sampleBox leaves as 03:00 UTC and not as 12:00.
  EXPECT_EQ(fieldValue(fields, "moditydate"), "2024-05-01 03:00:00.000Z");
  EXPECT_EQ(fieldValue(fields, "del_yn"), "N");
}

TEST_F(BoxEndpoints, SetBoxMessageTypeAndReceiversFollowTheFormItems) {
  auto box = sampleBox();
  // User "12" is listed twice; the request below names it once, in its first position.
  box->receivers.userList = {user("12"), user("34"), user("12")};
  HttpBoxHelper client;

  run(client.setBoxMessage(box, std::nullopt));
  auto fields = fieldsOf(server_.lastRequest());
  // The box itself says FORM_BOXMESSAGE, but no form items were passed, so the type sent is
  // BOXMESSAGE. The items decide, not the box.
  EXPECT_EQ(fieldValue(fields, "type"), "BOXMESSAGE");
  EXPECT_EQ(fieldValue(fields, "formboxresponse"), "");
  EXPECT_EQ(fieldValue(fields, "receivers"), R"(["12","34"])");
  // The expected text is computed after the receivers were set, because propertiesText must
  // describe the same state of the box that was sent.
  EXPECT_EQ(fieldValue(fields, "properties"), QString::fromStdString(box->propertiesText()));

  // Both inner pairs start with a text, so the JSON library builds one object with two members
  // here, not a list of lists. The outer list then holds that single item.
  const QList<Json> items{Json{{"index", 0}, {"value", "x"}}};
  run(client.setBoxMessage(box, items));
  fields = fieldsOf(server_.lastRequest());
  EXPECT_EQ(fieldValue(fields, "type"), "FORM_BOXMESSAGE");
  EXPECT_EQ(fieldValue(fields, "formboxresponse"), R"([{"index":0,"value":"x"}])");
}

TEST_F(BoxEndpoints, ReceiversTheUserPoolDoesNotHoldYetStillGetTheBoxMessage) {
  // The real interface holder resolves the receivers: "12" is pooled, "31"
  // and "32" joined the group after the pool's last refresh.
  VEKO_INTERFACE_PROVIDER& people = VEKO_INTERFACE_INSTANCE();
  // The holder must be installed before BoxMain::fromJson runs, because the receivers are resolved
  // while the box is being read.
  people.install();
  // The capture copies me_, so the hook does not depend on the fixture object.
  tixo::models::model_hooks::setLoggedInUser([me = me_] { return me; });
  people.userPool.append(user("12"));
  Json stored = boxJson(QStringLiteral("501"), QStringLiteral("BOXMESSAGE"), kMe,
                        QStringLiteral("2024-05-01 03:00:00.000Z"));
  // A stored box carries its properties as JSON text, so the object is converted first.
  // Json::array() is written out because empty braces would give null and not an empty list.
  stored["properties"] = tixo::jsonText(Json{{"receivers",
                                              {{"groupcode", "3"},
                                               {"boxcode", "501"},
                                               {"userlist", {"12", "31", "32"}},
                                               {"roomlist", Json::array()}}}});
  const BoxMainPtr box = BoxMain::fromJson(stored);
  // All three receivers survive the reading, although just one of them is in the pool; the sending
  // step can only name those kept here.
  ASSERT_EQ(box->receivers.userList.size(), 3);

  HttpBoxHelper client;
  run(client.setBoxMessage(box, std::nullopt));
  EXPECT_EQ(fieldValue(fieldsOf(server_.lastRequest()), "receivers"), R"(["12","31","32"])");
}

TEST_F(BoxEndpoints, UpdateBoxSendsOneChangeEntryPerBox) {
  auto other = BoxMain::fromJson(boxJson(QStringLiteral("502"), QStringLiteral("PRIVATE"),
                                         QStringLiteral("8"), QStringLiteral("2024-05-01 03:00:00Z")));
  HttpBoxHelper client;
  // The second box belongs to user 8 while user 7 is signed in, which separates the editor from
  // the owner in the checks below.
  run(client.updateBox({sampleBox(), other}, QStringLiteral("del_yn"), QStringLiteral("Y")));
  const Json body = Json::parse(server_.lastRequest().body.toStdString());
  ASSERT_TRUE(body.is_array());
  ASSERT_EQ(body.size(), 2u);
  // Each change is wrapped in an object whose single key is res; the changed field comes last,
  // under the name passed to updateBox.
  EXPECT_EQ(keysOf(body[0]), QStringList{"res"});
  EXPECT_EQ(keysOf(body[0]["res"]), (QStringList{"editor", "boxcode", "groupcode", "usercode", "del_yn"}));
  EXPECT_EQ(body[1]["res"]["editor"], "7");
  EXPECT_EQ(body[1]["res"]["boxcode"], "502");
  EXPECT_EQ(body[1]["res"]["usercode"], "8");  // the box's owner
  EXPECT_EQ(body[1]["res"]["del_yn"], "Y");
}

// The reply here is an object and not a list, and it still reaches the caller unchanged.
TEST_F(BoxEndpoints, UpdateUserBoxResponsesSendsAndLogsTheAnswer) {
  server_.setAnswer("/updateuserboxresponses", FakeAnswer::json(R"({"result": "ok"})"));
  auto answer =
      BoxUserResponse::fromJson(answerJson(QStringLiteral("900"), QStringLiteral("501"), QStringLiteral("12"),
                                           QStringLiteral("1"), QStringLiteral("2024-05-01 03:00:00Z")));
  HttpBoxHelper client;
  const std::optional<Json> reply =
      run(client.updateUserBoxResponses({answer}, QStringLiteral("status"), QStringLiteral("DONE")));
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["result"], "ok");
  const Json body = Json::parse(server_.lastRequest().body.toStdString());
  EXPECT_EQ(keysOf(body[0]["res"]),
            (QStringList{"editor", "rescode", "boxcode", "sendercode", "groupcode", "usercode", "status"}));
  // Both codes come from the answer: 12 answered and 1 sent the box. The signed-in user appears
  // only as the editor.
  EXPECT_EQ(body[0]["res"]["usercode"], "12");
  EXPECT_EQ(body[0]["res"]["sendercode"], "1");
  EXPECT_EQ(logLines(" apiUpdateUserBoxResponses ").size(), 1);
}

TEST_F(BoxEndpoints, WritesGiveNothingOnFailureOrAnEmptyReply) {
  HttpBoxHelper client;
  // The default answer is an empty list.
  EXPECT_FALSE(run(client.saveBox(sampleBox())));
  // The body is valid JSON, so it is the status 500 alone that makes the calls give nothing.
  server_.setDefaultAnswer(FakeAnswer::json(R"({"error": "nope"})", 500));
  EXPECT_FALSE(run(client.saveBox(sampleBox())));
  EXPECT_FALSE(run(client.setBoxMessage(sampleBox(), std::nullopt)));
  EXPECT_FALSE(run(client.updateBox({sampleBox()}, QStringLiteral("type"), QStringLiteral("PUBLIC"))));
  EXPECT_EQ(logLines("ERROR: HttpHelp.saveBox() [500] requestBody: ").size(), 1);
  // The logged body starts with a bracket because updateBox sends a list, even for one box.
  EXPECT_EQ(logLines("ERROR: HttpHelp.updateBox() [500] requestBody: [").size(), 1);
  // A 200 that is not JSON is an error toward the caller.
  server_.setDefaultAnswer(FakeAnswer::text("<html>"));
  // Callers see three outcomes: a value, nothing for a failed status or an empty list, and an
  // error for a 200 whose body cannot be decoded.
  EXPECT_FALSE(errorOf(client.saveBox(sampleBox())).empty());
}

TEST_F(BoxEndpoints, SaveBoxResponseWithoutCodeSendsNothing) {
  auto answer = BoxUserResponse::reset(QString(), kGroup, QStringLiteral("1"), kMe, QStringLiteral("501"));
  HttpBoxHelper client;
  // The code is checked before anything is sent, so the caller gets nothing back, the server sees
  // no request, and the log line is the one trace left.
  EXPECT_FALSE(run(client.saveBoxResponse(answer)));
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_EQ(logLines("ERROR: 박스 응답의 코드가 존재하지 않습니다. responseCode: ").size(), 1);
}

// Both "0" and an empty text count as no code, for the group as well as for the user. The result
// is an empty list and not an error.
TEST_F(BoxEndpoints, PublicBoxesNeedAGroupAndAUser) {
  struct Case {
    QString group, user;
  };
  for (const Case& c : {Case{"0", kMe}, Case{kGroup, "0"}, Case{"", kMe}, Case{kGroup, ""}}) {
    HttpBoxHelper client;
    EXPECT_TRUE(run(client.getPublicBoxOfGroup(c.group, c.user, std::nullopt)).isEmpty());
  }
  EXPECT_EQ(server_.requestCount(), 0);
}

TEST_F(BoxEndpoints, ReadsSendTheirGzipFieldsAndSinceMark) {
  const auto since = tixo::DateTime::local(2024, 5, 1, 12, 30, 15, 250);
  HttpBoxHelper client;
  // Without a since mark the modifydate field is still sent, as empty text, so the set of keys
  // does not change.
  run(client.getBox(kGroup, kMe, std::nullopt));
  run(client.getPublicBoxOfGroup(kGroup, kMe, since));
  run(client.getReceivedBoxes(kGroup, kMe, since));
  run(client.getBoxResponses(QStringLiteral("501"), kGroup, QStringLiteral("8"), std::nullopt));
  // The indexes used below follow the order of these four calls.
  ASSERT_EQ(server_.requestCount(), 4);

  const Json own = jsonOf(server_.request(0));
  EXPECT_EQ(server_.request(0).path, "/getboxGzip");
  EXPECT_EQ(server_.request(0).header("Content-Encoding"), "gzip");
  EXPECT_EQ(keysOf(own), (QStringList{"groupcode", "usercode", "modifydate"}));
  EXPECT_EQ(own["modifydate"], "");

  EXPECT_EQ(server_.request(1).path, "/getpublicboxGzip");
  // The mark goes out in local time without a zone: 12:30:15.250 stays as it is, whereas the date
  // fields of the writes are converted to UTC and end in Z.
  EXPECT_EQ(jsonOf(server_.request(1))["modifydate"], "2024-05-01 12:30:15.250");
  EXPECT_EQ(server_.request(2).path, "/getreceivedboxesGzip");
  EXPECT_EQ(jsonOf(server_.request(2))["modifydate"], "2024-05-01 12:30:15.250");

  const Json responses = jsonOf(server_.request(3));
  EXPECT_EQ(server_.request(3).path, "/getboxresponsesGzip");
  // The caller passes the box, the group and the owner; sendercode is filled in from the signed-in
  // user.
  EXPECT_EQ(keysOf(responses), (QStringList{"sendercode", "boxcode", "groupcode", "usercode", "modifydate"}));
  EXPECT_EQ(responses["sendercode"], "7");  // the signed-in user
  EXPECT_EQ(responses["usercode"], "8");    // the box's owner
}

// Two client classes offer this operation, and the last check holds their request bodies to be
// identical, so a change to one has to be made in the other.
TEST_F(BoxEndpoints, GetBoxByCodeIsAFormRequestOnBothClients) {
  server_.setAnswer("/getboxbycode",
                    FakeAnswer::json(listOf({boxJson("501", "PRIVATE", "8", "2024-05-01 03:00:00Z")})));
  HttpBoxHelper boxClient;
  // The group is empty here, yet the groupcode field must still be present in the form.
  const QList<BoxMainPtr> first =
      run(boxClient.getBoxByCode(QStringLiteral("501"), QString(), QStringLiteral("8")));
  tixo::api::HttpHelper helper;
  const QList<BoxMainPtr> second =
      run(helper.getBoxByCode(QStringLiteral("501"), QString(), QStringLiteral("8")));
  ASSERT_EQ(first.size(), 1);
  ASSERT_EQ(second.size(), 1);
  EXPECT_EQ(first[0]->title, "box 501");
  ASSERT_EQ(server_.requestCount(), 2);
  for (const RecordedRequest& r : server_.requests()) {
    EXPECT_EQ(r.path, "/getboxbycode");
    EXPECT_EQ(r.header("Content-Type"), kForm);
    EXPECT_EQ(namesOf(fieldsOf(r)), (QStringList{"groupcode", "usercode", "boxcode"}));
  }
  EXPECT_EQ(server_.request(0).body, server_.request(1).body);
}

TEST_F(BoxEndpoints, OnlyGetBoxByCodeGathersAFormMessagesAnswers) {
  const Json box = boxJson("501", "FORM_BOXMESSAGE", "8", "2024-05-01 03:00:00Z");
  server_.setAnswer("/getboxbycode", FakeAnswer::json(listOf({box})));
  // The same box is served on both paths, so a difference in the results can only come from the
  // client. This path needs a gzip answer, while /getboxbycode is answered in plain JSON.
  server_.setAnswer("/getboxGzip", FakeAnswer::gzipJson(listOf({box})));
  // The answer has to be in the pool before the reads, since that is where getBoxByCode finds the
  // answers of box 501.
  holder().addUserRCVBoxPool(
      BoxUserResponse::fromJson(answerJson(QStringLiteral("900"), QStringLiteral("501"), kMe,
                                           QStringLiteral("8"), QStringLiteral("2024-05-01 03:00:00Z"))));
  HttpBoxHelper client;
  const auto byCode = run(client.getBoxByCode(QStringLiteral("501"), QString(), QStringLiteral("8")));
  const auto listed = run(client.getBox(kGroup, kMe, std::nullopt));
  ASSERT_EQ(byCode.size(), 1);
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(byCode[0]->responseList.size(), 1);
  // A listed box comes back without its answers even though the pool holds one for it.
  EXPECT_TRUE(listed[0]->responseList.isEmpty());
}

TEST_F(BoxEndpoints, ReadsAreRecordedBeforeTheyReturn) {
  server_.setAnswer("/getboxGzip", FakeAnswer::gzipJson(
                                       listOf({boxJson("501", "PRIVATE", kMe, "2024-05-01 03:00:00Z"),
                                               boxJson("502", "BOXMESSAGE", kMe, "2024-05-01 04:00:00Z")})));
  server_.setAnswer(
      "/getreceivedboxesGzip",
      FakeAnswer::gzipJson(listOf({answerJson("900", "601", kMe, "8", "2024-05-01 03:00:00Z")})));
  HttpBoxHelper client;
  EXPECT_EQ(run(client.getBox(kGroup, kMe, std::nullopt)).size(), 2);
  EXPECT_EQ(run(client.getReceivedBoxes(kGroup, kMe, std::nullopt)).size(), 1);

  // The tables are queried right after run, with no wait in between, so the rows must have been
  // written before the read finished.
  const auto boxes = tableRows(QStringLiteral("veko_boxpool"), QStringLiteral("boxcode ASC"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(keysOf(boxes[0]), (QStringList{"boxcode", "groupcode", "usercode", "type", "data"}));
  EXPECT_EQ(boxes[1]["type"], "BOXMESSAGE");
  // The data column keeps the whole box as JSON text, from which fromJson can rebuild it; the
  // other columns repeat single fields beside it.
  EXPECT_EQ(BoxMain::fromJson(Json::parse(boxes[1]["data"].get<std::string>()))->boxCode, "502");
  const auto answers = tableRows(QStringLiteral("veko_boxresponsepool"), QStringLiteral("responsecode ASC"));
  ASSERT_EQ(answers.size(), 1u);
  // The two codes come back from this table as numbers although the records hold them as text,
  // while usercode stays text.
  EXPECT_EQ(answers[0]["responsecode"], 900);
  EXPECT_EQ(answers[0]["boxcode"], 601);
  EXPECT_EQ(answers[0]["usercode"], "7");  // the answering user, not the sender
}

TEST_F(BoxEndpoints, ARecordThatDoesNotReadIsSkippedAndTheOthersArrive) {
  // One box without its date, one that is no object, and two good ones.
  Json undated = boxJson("503", "PRIVATE", kMe, "2024-05-01 05:00:00Z");
  // An empty insertdate makes fromJson throw, so this box is still an object but cannot be read.
  undated["insertdate"] = "";
  server_.setAnswer("/getboxGzip",
                    FakeAnswer::gzipJson(
                        listOf({boxJson("501", "PRIVATE", kMe, "2024-05-01 03:00:00Z"), undated,
                                Json("a text"), boxJson("502", "BOXMESSAGE", kMe, "2024-05-01 04:00:00Z")})));
  Json unreadAnswer = answerJson("901", "601", kMe, "8", "2024-05-01 03:00:00Z");
  unreadAnswer["moditydate"] = "not a date";
  server_.setAnswer("/getreceivedboxesGzip",
                    FakeAnswer::gzipJson(
                        listOf({unreadAnswer, answerJson("900", "601", kMe, "8", "2024-05-01 03:00:00Z")})));
  HttpBoxHelper client;
  QStringList codes;
  for (const BoxMainPtr& b : run(client.getBox(kGroup, kMe, std::nullopt))) codes << b->boxCode;
  // The good boxes stand at both ends of the list, so this shows that reading goes on after a bad
  // entry and keeps the order.
  EXPECT_EQ(codes, (QStringList{"501", "502"}));
  const QList<BoxUserResponsePtr> answers = run(client.getReceivedBoxes(kGroup, kMe, std::nullopt));
  ASSERT_EQ(answers.size(), 1);
  EXPECT_EQ(answers[0]->resCode, "900");
  // The pattern stops at the number sign because the two skipped boxes have different positions, 1
  // and 2. Positions count from zero, as the skipped first answer, logged as #0, shows.
  EXPECT_EQ(logLines(QStringLiteral(" skipped a box #")).size(), 2);
  EXPECT_EQ(logLines(QStringLiteral(" skipped an answer #0")).size(), 1);
  // What did read is recorded.
  EXPECT_EQ(tableRows(QStringLiteral("veko_boxpool"), QStringLiteral("boxcode ASC")).size(), 2u);
}

TEST_F(BoxEndpoints, ReadFailures) {
  server_.setDefaultAnswer(FakeAnswer::text("oops", 503));
  HttpBoxHelper client;
  // A failed status gives an empty list, so from the result alone the caller cannot tell it from
  // having no boxes.
  EXPECT_TRUE(run(client.getBox(kGroup, kMe, std::nullopt)).isEmpty());
  EXPECT_TRUE(run(client.getBoxResponses(QStringLiteral("501"), kGroup, kMe, std::nullopt)).isEmpty());
  const QStringList lines = logLines("ERROR: HttpHelp.getBoxResponses() [");
  ASSERT_EQ(lines.size(), 1);
  // The log line ends with the body the server sent, which keeps its message for diagnosis.
  EXPECT_TRUE(lines[0].endsWith("oops")) << lines[0].toStdString();

  // 200 answers that are not JSON, or not a list: errors, nothing recorded.
  server_.setDefaultAnswer(FakeAnswer::gzipJson("not json"));
  EXPECT_FALSE(errorOf(client.getBox(kGroup, kMe, std::nullopt)).empty());
  // This is valid JSON but an object, and the reads accept only a list. A single unreadable entry
  // is skipped, whereas a wrong outer shape fails the whole call.
  server_.setDefaultAnswer(FakeAnswer::gzipJson(R"({"boxcode": "1"})"));
  EXPECT_FALSE(errorOf(client.getReceivedBoxes(kGroup, kMe, std::nullopt)).empty());
  // getBoxByCode reads plain answers, so its undecodable body is served without gzip.
  server_.setDefaultAnswer(FakeAnswer::json("not json"));
  EXPECT_FALSE(errorOf(client.getBoxByCode(QStringLiteral("1"), kGroup, kMe)).empty());
  EXPECT_TRUE(tableRows(QStringLiteral("veko_boxpool"), QString()).empty());
}

}  // namespace
