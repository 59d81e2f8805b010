// The box writes against a loopback fake API server: what each sends, what
// each announces to whom, and that a refused write changes and announces
// nothing.

#include "box/editor/box_writes.h"

#include "box_pool/box_pool_fixture.h"

using namespace box_pool_test;

namespace {

// One announcement as the send hook saw it, with the receivers copied after the sender was added.
struct SentTask {
  QStringList receivers;
  Json data;
};

// Puts recorders in place of the two outgoing hooks, so a test can compare what the server was
// sent with what was announced and which pool refreshes were asked for.
class BoxWrites : public BoxPoolTest {
 protected:
  void SetUp() override {
    BoxPoolTest::SetUp();
    // The socket service's part: the sender joins the caller's own list.
    tixo::box::box_write_hooks::setSendBoxTask([this](QStringList& receivers, const Json& data) {
      // The list comes by reference, so this append lands in whatever list the write passed on:
      // the box's own when saving, a copy in updateType. Tests that look at receivers.userCodeList
      // afterwards depend on this difference.
      if (!receivers.contains(kMe)) receivers.append(kMe);
      tasks.append({receivers, data});
    });
    // Finishes at once and only notes the call as group/user, for example "3/7". Group and user
    // are taken by value so that the coroutine frame owns them.
    tixo::box::box_write_hooks::setRefreshBoxPools([this](QString group, QString user) -> QCoro::Task<> {
      refreshes << group + QLatin1Char('/') + user;
      co_return;
    });
  }
  // The hooks capture this fixture, so they are emptied before the base class tears down and the
  // object goes away.
  void TearDown() override {
    tixo::box::box_write_hooks::setSendBoxTask({});
    tixo::box::box_write_hooks::setRefreshBoxPools({});
    BoxPoolTest::TearDown();
  }

  // The box carries a temporary code, as one the server hasn't stored yet. Its status stays unset
  // unless the test gives one, which is what makes "status" null in some announcements.
  static BoxMainPtr newBox(const QString& owner, QStringList receivers) {
    auto box = BoxMain::reset(kGroup, owner);
    box->boxCode = QStringLiteral("temporary_boxcode_12345");
    box->title = QStringLiteral("체험학습 신청서");
    box->receivers.userCodeList = std::move(receivers);
    return box;
  }
  // Comparing this text also fixes the order of the keys, not only their values.
  static QString textOf(const Json& j) { return QString::fromStdString(tixo::jsonText(j)); }
  // The path is given without its leading slash. An answer stays in force for every later request
  // to that path until it is replaced, so one call can serve several writes.
  void answerWith(const char* path, const char* body, int status = 200) {
    server_.setAnswer(QByteArray("/") + path, FakeAnswer::json(body, status));
  }

  QList<SentTask> tasks;
  QStringList refreshes;
};

// The reply carries the stored code 501, but the announcement still names the temporary one.
// Sending a box message does the opposite.
TEST_F(BoxWrites, SaveSendsTheFormAndAnnouncesThePreSaveCode) {
  answerWith("savebox", R"([{"code": "501", "tempcode": "temporary_boxcode_12345"}])");
  BoxMainPtr box = newBox(kMe, {QStringLiteral("9")});
  box->status = QStringLiteral("WORKING");
  const std::optional<Json> reply = run(tixo::box::model::model_box_main::saveBoxDocument(box));
  ASSERT_TRUE(reply);
  EXPECT_EQ(tixo::valueText(*reply, "code"), QStringLiteral("501"));

  const auto requests = requestsTo("savebox");
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
  const auto fields = fieldsOf(requests[0]);
  // Names and order are the form as it goes over the wire, "moditydate" included; changing a
  // spelling on one side only breaks this comparison.
  EXPECT_EQ(namesOf(fields),
            (QStringList{"boxcode", "groupcode", "usercode", "type", "title", "tags", "desc", "contents",
                         "options", "canvas", "status", "insertdate", "moditydate", "del_yn"}));
  EXPECT_EQ(fieldValue(fields, "boxcode"), QStringLiteral("temporary_boxcode_12345"));
  EXPECT_EQ(fieldValue(fields, "title"), QStringLiteral("체험학습 신청서"));
  // An unset canvas is still sent, as an empty field, since the list of names above contains it.
  EXPECT_EQ(fieldValue(fields, "canvas"), QString());

  ASSERT_EQ(tasks.size(), 1);
  EXPECT_EQ(textOf(tasks[0].data),
            QStringLiteral(R"({"method":"STATUS","boxcode":"temporary_boxcode_12345","status":"WORKING"})"));
  // Owner and sender are both 7, so the code is added once, after the 9 that was there.
  EXPECT_EQ(tasks[0].receivers, (QStringList{"9", "7"}));
  // The box's own list learned the owner (and the sender through the socket).
  EXPECT_EQ(box->receivers.userCodeList, (QStringList{"9", "7"}));
}

TEST_F(BoxWrites, AnotherOwnersBoxAnnouncesToTheOwnerTooAndANullStatusTravelsAsNull) {
  answerWith("savebox", R"([{"code": "77", "tempcode": "x"}])");
  // The owner 8 is already among the receivers and must not be added again; 7 is the sender. That
  // gives 8, 9, 7.
  BoxMainPtr box = newBox(QStringLiteral("8"), {QStringLiteral("8"), QStringLiteral("9")});
  run(tixo::box::model::model_box_main::saveBoxDocument(box));
  ASSERT_EQ(tasks.size(), 1);
  EXPECT_EQ(tasks[0].receivers, (QStringList{"8", "9", "7"}));
  EXPECT_EQ(tasks[0].data["status"], Json());
}

TEST_F(BoxWrites, ARefusedSaveChangesNothingAndSaysSo) {
  // Three ways to be refused: an HTTP error, a successful reply with an empty array, and a
  // successful reply that is an object where an array is expected.
  for (const char* why : {"status", "empty", "shape"}) {
    SCOPED_TRACE(why);
    tasks.clear();
    // The report log is emptied each round, so a line found below belongs to this round.
    debugReportsNotifier().clear();
    const QByteArray w(why);
    if (w == "status") answerWith("savebox", R"({"error": "refused"})", 500);
    if (w == "empty") answerWith("savebox", "[]");
    if (w == "shape") answerWith("savebox", R"({"code": "1"})");
    // The owner 8 is left out of the receivers on purpose. A save that added the owner before
    // knowing the server's answer would show up in the before and after comparison.
    BoxMainPtr box = newBox(QStringLiteral("8"), {QStringLiteral("9")});
    const QString before = QString::fromStdString(tixo::jsonText(box->toJson()));
    EXPECT_FALSE(run(tixo::box::model::model_box_main::saveBoxDocument(box)).has_value());
    EXPECT_TRUE(tasks.isEmpty());
    EXPECT_EQ(QString::fromStdString(tixo::jsonText(box->toJson())), before);
    if (w == "status") {
      EXPECT_FALSE(logLines(QStringLiteral("ERROR: HttpHelp.saveBox()")).isEmpty());
    }
  }
}

TEST_F(BoxWrites, SendingAnnouncesTheStoredCodeAndKeepsTheTypeOnlyWithFormData) {
  // The code is a number here, while the announcement below must carry it as the string "502".
  answerWith("setboxmessage", R"([{"code": 502, "tempcode": "temporary_boxcode_12345"}])");
  BoxMainPtr box = newBox(kMe, {QStringLiteral("9")});
  box->type = QStringLiteral("PRIVATE_FORM");
  run(tixo::box::model::model_box_main::sendBoxMessage(box));
  // The same box goes out a second time, so a type of PRIVATE_FORM in this request also shows that
  // the first send left box->type alone and changed only what was sent.
  run(tixo::box::model::model_box_main::sendBoxMessage(box, QList<Json>{Json{{"index", 0}, {"value", "a"}}}));
  const auto requests = requestsTo("setboxmessage");
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(fieldValue(fieldsOf(requests[0]), "type"), QStringLiteral("BOXMESSAGE"));
  EXPECT_EQ(fieldValue(fieldsOf(requests[0]), "formboxresponse"), QString());
  EXPECT_EQ(fieldValue(fieldsOf(requests[1]), "type"), QStringLiteral("PRIVATE_FORM"));
  EXPECT_EQ(fieldValue(fieldsOf(requests[1]), "formboxresponse"),
            QStringLiteral(R"([{"index":0,"value":"a"}])"));
  ASSERT_EQ(tasks.size(), 2);
  EXPECT_EQ(textOf(tasks[0].data),
            QStringLiteral(R"({"method":"NEW_BOXMESSAGE","boxcode":"502","status":null})"));
}

TEST_F(BoxWrites, AnAnswerAnnouncesItsParentBoxStatus) {
  answerWith("setboxresponse", R"([{"code": "900"}])");
  auto parent = BoxMain::fromJson(boxJson(QStringLiteral("501"), QStringLiteral("BOXMESSAGE"),
                                          QStringLiteral("8"), QStringLiteral("2024-05-01 03:00:00.000Z")));
  // Parent and answer get different statuses, WORKING and DONE, so the announcement shows which of
  // the two it took.
  parent->status = QStringLiteral("WORKING");
  parent->receivers.userCodeList = {kMe};
  // The write finds the parent through the pool by box code; without this line the answer would be
  // stored but not announced, like the orphan below.
  holder().addUserBoxPool(parent);
  auto answer = BoxUserResponse::reset(QStringLiteral("temporary_boxcode_11111"), kGroup, QStringLiteral("8"),
                                       kMe, QStringLiteral("501"));
  answer->status = QStringLiteral("DONE");
  run(tixo::box::model::model_box_main::saveBoxResponse(answer));
  ASSERT_EQ(tasks.size(), 1);
  // The answer's code is the 900 from the server's reply, not its temporary one. "responscode" is
  // the key as it is sent.
  EXPECT_EQ(textOf(tasks[0].data),
            QStringLiteral(R"({"method":"STATUS","boxcode":"501","responscode":"900","status":"WORKING"})"));
  EXPECT_EQ(tasks[0].receivers, (QStringList{"7", "8"}));
  EXPECT_EQ(answer->parentBox(), parent);

  // No parent box anywhere: stored, not announced.
  auto orphan = BoxUserResponse::reset(QStringLiteral("temporary_boxcode_22222"), kGroup, QStringLiteral("8"),
                                       kMe, QStringLiteral("999"));
  // The write still returns a value, and the task count stays at the one from the first answer.
  EXPECT_TRUE(run(tixo::box::model::model_box_main::saveBoxResponse(orphan)).has_value());
  EXPECT_EQ(tasks.size(), 1);
}

TEST_F(BoxWrites, TheNextApproversAnswerReachesEveryCodeOnce) {
  answerWith("setboxresponse", R"([{"code": "901"}])");
  auto parent = BoxMain::fromJson(boxJson(QStringLiteral("601"), QStringLiteral("BOXMESSAGE"),
                                          QStringLiteral("8"), QStringLiteral("2024-05-01 03:00:00.000Z")));
  parent->receivers.userCodeList = {QStringLiteral("9"), QStringLiteral("8")};
  parent->hasApproval = true;
  parent->approvalSequence = {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("UNDEFINED")};
  parent->forwardSequence = {QStringLiteral("12"), QStringLiteral("UNDEFINED")};
  holder().addUserBoxPool(parent);
  // Only the codes are passed; the answer itself is made inside, with a new temporary code and no
  // status, as the fields below show.
  run(tixo::box::model::model_box_main::addBoxResponse(kGroup, QStringLiteral("601"), QStringLiteral("10")));
  const auto fields = fieldsOf(requestsTo("setboxresponse").value(0));
  EXPECT_TRUE(fieldValue(fields, "rescode").startsWith(QStringLiteral("temporary_boxcode_")));
  EXPECT_EQ(fieldValue(fields, "usercode"), QStringLiteral("10"));
  EXPECT_EQ(fieldValue(fields, "status"), QString());
  ASSERT_EQ(tasks.size(), 1);
  // The box's list starts as 9, 8. Then 10 and 7 are added, the approval sequence brings 8 and 9
  // again, and the forward sequence brings 12; UNDEFINED slots are skipped. Keeping the first of
  // each code gives 9, 8, 10, 7, 12. Since 7 stands before 12, it was in the list before the hook
  // ran, which could only have put it last.
  EXPECT_EQ(tasks[0].receivers, (QStringList{"9", "8", "10", "7", "12"}));
  // The box's own list keeps what was appended.
  EXPECT_EQ(parent->receivers.userCodeList, (QStringList{"9", "8", "10", "7", "8", "9", "12"}));
}

TEST_F(BoxWrites, FieldUpdatesChangeAndAnnounceOnlyWhenAccepted) {
  // The box belongs to 8 while 7 is signed in, so editor and usercode differ in the request body
  // and can't be mistaken for each other.
  auto box = BoxMain::fromJson(boxJson(QStringLiteral("701"), QStringLiteral("PRIVATE"), QStringLiteral("8"),
                                       QStringLiteral("2024-05-01 03:00:00.000Z")));
  box->receivers.userCodeList = {QStringLiteral("9")};

  answerWith("updatebox", R"([{"boxcode": "701", "result": "updated"}])");
  EXPECT_TRUE(run(tixo::box::model::model_box_main::updateType(box, QStringLiteral("PUBLIC"))));
  EXPECT_EQ(box->type, QStringLiteral("PUBLIC"));
  ASSERT_EQ(tasks.size(), 1);
  EXPECT_EQ(textOf(tasks[0].data), QStringLiteral(R"({"method":"TYPE","type":"PUBLIC"})"));
  EXPECT_EQ(tasks[0].receivers, (QStringList{"9", "8", "7"}));
  EXPECT_EQ(box->receivers.userCodeList, QStringList{"9"});  // a copy went out
  const Json body = jsonOf(requestsTo("updatebox").value(0));
  // Unlike saving, a field update goes out as JSON: an array with one "res" object that holds the
  // box's identity and just the changed field.
  EXPECT_EQ(textOf(body), QStringLiteral(R"([{"res":{"editor":"7","boxcode":"701","groupcode":"3",)"
                                         R"("usercode":"8","type":"PUBLIC"}}])"));
  EXPECT_EQ(refreshes, QStringList{"3/7"});

  struct Refusal {
    const char* why;
    FakeAnswer answer;
  };
  // The second refusal comes without an HTTP error, so a write has to read the "result" text
  // before it counts as accepted. The third can't be parsed at all.
  const QList<Refusal> refusals = {
      {"status", FakeAnswer::json(R"({"error": "no"})", 500)},
      {"not found", FakeAnswer::json(R"([{"boxcode": "701", "result": "not_found"}])")},
      {"not JSON", FakeAnswer::text("oops")},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.why);
    // Both records start empty in each round, so the counts below belong to the two writes of this
    // round alone.
    tasks.clear();
    refreshes.clear();
    server_.setAnswer("/updatebox", r.answer);
    // Two different fields are tried, and neither may change on the box: delYn stays "N" and the
    // status stays unset.
    EXPECT_FALSE(run(tixo::box::model::model_box_main::updateDel_yn(box)));
    EXPECT_FALSE(run(tixo::box::model::model_box_main::updateStatusCode(box, QStringLiteral("DONE"))));
    EXPECT_EQ(box->delYn, QStringLiteral("N"));
    EXPECT_FALSE(box->status.has_value());
    EXPECT_TRUE(tasks.isEmpty());
    EXPECT_EQ(refreshes.size(), 2);  // the pools learn what the server holds either way
  }
}

TEST_F(BoxWrites, ApprovalPropertiesGoToEveryFilledSlotOnce) {
  answerWith("updatebox", R"([{"boxcode": "702", "result": "updated"}])");
  auto box = BoxMain::fromJson(boxJson(QStringLiteral("702"), QStringLiteral("BOXMESSAGE"),
                                       QStringLiteral("8"), QStringLiteral("2024-05-01 03:00:00.000Z")));
  box->receivers.userCodeList = {QStringLiteral("9")};
  box->hasApproval = true;
  box->approvalSequence = {QStringLiteral("9"), QStringLiteral("UNDEFINED")};
  box->forwardSequence = {QStringLiteral("8"), QStringLiteral("11")};
  const QString properties = QString::fromStdString(box->propertiesText());
  EXPECT_TRUE(run(tixo::box::model::model_box_main::updateApprovalProperties(box, properties)));
  ASSERT_EQ(tasks.size(), 1);
  // From receivers 9, approval 9 and UNDEFINED, forward 8 and 11: the second 9 and the unfilled
  // slot drop out, and the sender 7 comes last.
  EXPECT_EQ(tasks[0].receivers, (QStringList{"9", "8", "11", "7"}));
  EXPECT_EQ(tasks[0].data["method"], "PROPERTIES");
  // The text once more as a JSON string literal.
  const std::string options = tasks[0].data["options"].get<std::string>();
  EXPECT_EQ(options.front(), '"');
  // One parse takes off the outer quotes and escapes and gives back exactly the text passed in, so
  // a reader of the announcement has to decode once more than for a plain string.
  EXPECT_EQ(Json::parse(options).get<std::string>(), properties.toStdString());
}

TEST_F(BoxWrites, ACopyIsAPrivateBoxUnderANewCodeSavedInTheBackground) {
  answerWith("savebox", R"([{"code": "800", "tempcode": "x"}])");
  auto box = BoxMain::fromJson(boxJson(QStringLiteral("703"), QStringLiteral("PRIVATE"), kMe,
                                       QStringLiteral("2024-05-01 03:00:00.000Z")));
  box->title = QStringLiteral("T");
  // The copy is returned at once, before the server has answered, so the checks on it need no
  // wait.
  const BoxMainPtr copy = tixo::box::model::model_box_main::duplicate(box);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->title, QStringLiteral("T_사본"));
  EXPECT_EQ(copy->type, QStringLiteral("PRIVATE"));
  EXPECT_TRUE(copy->boxCode.startsWith(QStringLiteral("temporary_boxcode_")));
  // The prefix "temporary_boxcode_" has 18 characters, which leaves 5 for the part that follows
  // it.
  EXPECT_EQ(copy->boxCode.size(), 23);
  // The announcement is made after the save was answered, so once a task is there the request can
  // be read as well.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !tasks.isEmpty(); }));
  EXPECT_EQ(fieldValue(fieldsOf(requestsTo("savebox").value(0)), "title"), QStringLiteral("T_사본"));
  // The copy is announced under its temporary code, although the server answered with 800.
  EXPECT_EQ(tasks[0].data["boxcode"], copy->boxCode.toStdString());
  EXPECT_EQ(box->title, QStringLiteral("T"));
}

TEST_F(BoxWrites, AnswerWritesAnnounceAfterTheServerStoredThem) {
  auto parent = BoxMain::fromJson(boxJson(QStringLiteral("704"), QStringLiteral("BOXMESSAGE"),
                                          QStringLiteral("8"), QStringLiteral("2024-05-01 03:00:00.000Z")));
  parent->receivers.userCodeList = {kMe};
  holder().addUserBoxPool(parent);
  auto answer =
      BoxUserResponse::reset(QStringLiteral("950"), kGroup, QStringLiteral("8"), kMe, QStringLiteral("704"));
  // Starts as UNREAD so that the field can be told apart from the READ sent below.
  answer->status = QStringLiteral("UNREAD");

  answerWith("updateuserboxresponses", R"([{"rescode": "950", "result": "updated"}])");
  EXPECT_TRUE(run(tixo::box::model::model_box_main::updateStatusCode(answer, QStringLiteral("READ"))));
  EXPECT_EQ(answer->status, QStringLiteral("UNREAD"));  // the caller's field
  const QList<Json> sketch = {Json{{"usercode", "8"}, {"content_data", Json::array()}}};
  EXPECT_TRUE(run(tixo::box::model::model_box_main::updateSketch(answer, sketch)));
  // On success this write sets the field on the answer itself, unlike updateStatusCode. It is also
  // not announced: three writes are accepted, but only two tasks are recorded.
  EXPECT_TRUE(run(tixo::box::model::model_box_main::updateTComment(answer, QStringLiteral("잘했어요"))));
  EXPECT_EQ(answer->tComment, QStringLiteral("잘했어요"));
  ASSERT_EQ(tasks.size(), 2);
  EXPECT_EQ(textOf(tasks[0].data), QStringLiteral(R"({"method":"STATUS","status":"READ"})"));
  EXPECT_EQ(tasks[0].receivers, (QStringList{"7", "8"}));
  // The sketch list travels as JSON text inside a string, hence the escaped quotes.
  EXPECT_EQ(textOf(tasks[1].data),
            QStringLiteral(R"({"method":"UPDATE","sketch":"[{\"usercode\":\"8\",\"content_data\":[]}]"})"));
  // Writes on an answer ask for no pool refresh, whereas the box field updates ask for one each
  // time.
  EXPECT_TRUE(refreshes.isEmpty());

  tasks.clear();
  answerWith("updateuserboxresponses", R"({"error": "no"})", 500);
  EXPECT_FALSE(run(tixo::box::model::model_box_main::updateStatusCode(answer, QStringLiteral("DONE"))));
  EXPECT_FALSE(run(tixo::box::model::model_box_main::updateTComment(answer, QStringLiteral("다시"))));
  // The comment from the accepted write is still there: a refused one must not overwrite it.
  EXPECT_EQ(answer->tComment, QStringLiteral("잘했어요"));
  EXPECT_TRUE(tasks.isEmpty());
}

}  // namespace
