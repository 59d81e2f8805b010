// The extraction of a message's schedules: what goes to the completions
// service for each kind of message, how its answer becomes the message's
// schedules, and the early ends.

#include "extract_fixture.h"

#include "foundation/debug_channels.h"
#include "foundation/preferences_keys.h"
#include "foundation/schedule_prompt.h"
#include "schedule/schedule_list_screen.h"
#include "state/openai_service.h"

#include <QDialog>

namespace schedule_extract_test {
namespace {

// The list is wrapped in other words, so the extraction has to cut it out. The event has no end,
// and its textrange gives the text without positions, which must then be worked out from the
// message.
const QString kOneEvent = QStringLiteral(
    "Sure:\n[{\"title\": \"회의\", \"start\": \"2025-03-05T14:00:00\", "
    "\"textrange\": {\"text\": \"3월 5일 오후 2시\"}}] ok");

// Reads what is stored for the message that message() builds, by its room and code. The result is
// empty when nothing was kept.
QString keptSchedules() {
  return tixo::prefs::readText(tixo::prefs::kChatTempVekoSchedule, kRoom, QStringLiteral("101"));
}

// Needs no fixture, as the prompt is built from its arguments alone: the writing time, the message
// text and the contexts of linked pages.
TEST(SchedulePrompt, MatchesTheStoredTextByteForByte) {
  EXPECT_EQ(
      tixo::foundation::schedule_prompt::buildSchedulePrompt(
          QStringLiteral("2025-03-01T10:00:00.000"), QStringLiteral("3월 5일 오후 2시 회의"), QString()),
      goldenText(QStringLiteral("prompt_text.txt")));
  // With contexts the prompt takes another form than with the empty text above, so it has a golden
  // file of its own.
  EXPECT_EQ(
      tixo::foundation::schedule_prompt::buildSchedulePrompt(
          QStringLiteral("2025-03-01T10:00:00.000"), QStringLiteral("가정통신문 안내 3월 12일 학부모 총회"),
          QStringLiteral("3월 12일 학부모 총회\n장소: 강당")),
      goldenText(QStringLiteral("prompt_with_contexts.txt")));
}

TEST_F(ExtractTest, TextMessageGoesToTheTextModelAndOneEventIsKept) {
  // Set before the extraction starts; otherwise the server's default answer, an empty list, would
  // be read as no schedules.
  http.setAnswer(kCompletions, completion(kOneEvent));
  ChatMessagePtr m = message();
  extract(m);
  // Waits for the list screen and not for done, because the extraction does not end while the list
  // is open.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return topNames().last() == tixo::schedule::schedule_screens::kListScreen; }));

  const Json body = lastCompletionBody(http);
  EXPECT_EQ(body["model"], "gpt-4o-mini");
  ASSERT_EQ(body["messages"].size(), 2u);
  EXPECT_EQ(body["messages"][0]["role"], "system");
  EXPECT_EQ(body["messages"][0]["content"], "You are a helpful schedule-extracting assistant.");
  EXPECT_EQ(body["messages"][1]["role"], "user");
  const Json& content = body["messages"][1]["content"];
  ASSERT_EQ(content.size(), 1u);  // no image item
  EXPECT_EQ(content[0]["type"], "text");
  // The writing time is the UTC sending time in local time.
  EXPECT_EQ(QString::fromStdString(content[0]["text"].get<std::string>()),
            goldenText(QStringLiteral("prompt_text.txt")));
  EXPECT_TRUE(http.requestsTo(kCompletions).last().header("Authorization").isNull());  // no key stored

  // Kept on the message and in its preference, marked as the message's.
  const QList<VekoSchedulePtr>& found = m->extras().vekoSchedule;
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0]->title, QStringLiteral("회의"));
  EXPECT_EQ(found[0]->start, local(2025, 3, 5, 14));
  EXPECT_EQ(found[0]->parentType, QStringLiteral("CHAT"));
  // The message's code and room are the texts 101 and 55; on the schedule they are numbers.
  EXPECT_EQ(found[0]->parentCode, 101);
  EXPECT_EQ(found[0]->originCode, 55);
  EXPECT_EQ(found[0]->userCode, kMe);
  ASSERT_TRUE(found[0]->textRange);
  // The range is found by looking for the answer's text in the message. 3월 5일 오후 2시 stands at its
  // start and has 11 characters with its spaces, so the range is 0 to 11 with the end exclusive.
  EXPECT_EQ(found[0]->textRange->start, 0);
  EXPECT_EQ(found[0]->textRange->end, 11);
  EXPECT_TRUE(m->hasSchedule.value_or(false));
  const tixo::JsonDocument kept = tixo::JsonDocument::parse(keptSchedules().toUtf8());
  ASSERT_TRUE(kept.ok() && kept.root().isList());
  EXPECT_EQ(kept.root().size(), 1u);
  EXPECT_EQ(kept.root().at(0)["parent_code"].text(), QStringLiteral("101"));  // an integer
  // text() gives 101 for this number as well, so the line above could not tell it from a string;
  // this one does.
  EXPECT_TRUE(kept.root().at(0)["parent_code"].isInteger());

  // The list is awaited: the flag stays until it closes, then the room
  // refreshes and the flag goes.
  auto* list = qobject_cast<VekoScheduleListScreen*>(nav->currentWidget());
  // The cast gives null if another screen is on top, and the test stops before the pointer is
  // used.
  ASSERT_TRUE(list);
  EXPECT_EQ(list->messageSchedules().size(), 1);
  EXPECT_TRUE(m->isProcessing);
  // Has to come before waitDone: the extraction is suspended until the list closes, so waiting
  // first would time out.
  closeTop();
  ASSERT_TRUE(waitDone());
  EXPECT_FALSE(m->isProcessing);
  EXPECT_GE(room.refreshes, 1);
  EXPECT_GE(rebuilds, 2);  // the spinner, then the count
  EXPECT_TRUE(tixo::schedule::schedule_extraction::shownNotices().isEmpty());
}

// A message with a picture and no text is still worth sending. The picture decides the model and
// puts its item before the prompt in the content.
TEST_F(ExtractTest, PictureMessageGoesToTheImageModelWithAnImageItem) {
  http.setAnswer(kCompletions, completion(QStringLiteral("{\"events\":[]}")));
  ChatMessagePtr m = message(QString());
  m->editExtras().attachedImages.push_back(Json{{"content_type", "IMAGE"}, {"filename", "pic_1.jpg"}});
  // Link previews too: the image item still carries the picture.
  m->editExtras().linkdatas.push_back(Json{{"url", "https://example.org/notice"}});
  extract(m);
  ASSERT_TRUE(waitDone());

  const Json body = lastCompletionBody(http);
  EXPECT_EQ(body["model"], "gpt-4o");
  const Json& content = body["messages"][1]["content"];
  ASSERT_EQ(content.size(), 2u);
  EXPECT_EQ(content[0]["type"], "image_url");
  // The address is made from the API host, the chat image folder and the filename in the
  // attachment.
  EXPECT_EQ(content[0]["image_url"]["url"], "https://127.0.0.1/images/chat/pic_1.jpg");
  EXPECT_EQ(content[1]["type"], "text");
  EXPECT_TRUE(http.requestsTo("/webextract").isEmpty());  // pictures never read linked pages

  // {"events":[]} is an empty list: the user is told, the hint goes.
  EXPECT_EQ(tixo::schedule::schedule_extraction::shownNotices(),
            QStringList{QString::fromUtf16(tixo::schedule::schedule_extraction::kNoScheduleText)});
  EXPECT_EQ(m->hasSchedule, std::optional<bool>(false));
  EXPECT_TRUE(m->extras().vekoSchedule.isEmpty());
  EXPECT_FALSE(m->isProcessing);
  // The base screen is still on top, so an empty result has opened no list.
  EXPECT_EQ(topNames().last(), QStringLiteral("ExtractTestRoom"));
}

TEST_F(ExtractTest, LinkMessageSendsThePagesScheduleContexts) {
  // The \n in the raw string are JSON escapes, which become line breaks when the answer is parsed.
  // That gives four lines with the date on the second.
  http.setAnswer(
      "/webextract",
      FakeAnswer::json(R"({"result": "학교 소식\n3월 12일 오후 3시 학부모 총회\n많은 참석 바랍니다\n끝"})"));
  // An empty list ends the run without opening a screen, since this test is about the request.
  http.setAnswer(kCompletions, completion(QStringLiteral("[]")));
  ChatMessagePtr m = message(QStringLiteral("공지 링크입니다"));
  m->editExtras().linkdatas.push_back(Json{{"url", "https://school.example/notice/1"}});
  extract(m);
  ASSERT_TRUE(waitDone());
  const Json body = lastCompletionBody(http);
  EXPECT_EQ(body["model"], "gpt-4o-mini");
  const QString prompt = QString::fromStdString(body["messages"][1]["content"][0]["text"].get<std::string>());
  // The page's contexts follow the message in square brackets. The hit is the second line, so its
  // neighbours are the first and the third, and 끝 stays out.
  EXPECT_TRUE(prompt.contains(QStringLiteral(
      "- Message: 공지 링크입니다 [학교 소식\n3월 12일 오후 3시 학부모 총회\n많은 참석 바랍니다]")))
      << prompt.left(300).toStdString();
  ASSERT_EQ(http.requestsTo("/webextract").size(), 1);
  const Json asked = tixo::parseJson(http.requestsTo("/webextract")[0].decodedBody().toStdString());
  EXPECT_EQ(asked["url"], "https://school.example/notice/1");
  EXPECT_EQ(asked["usercode"], "7");
}

TEST_F(ExtractTest, AnswersThatHoldNoUsableListStoreNothingAndSayNothing) {
  // Each answer fails at a different step: no brackets at all, a closing bracket before the
  // opening one, brackets around something that is not JSON, a list of numbers, and an object
  // without a start. None of them is an empty list, which would be a real answer and would show
  // the notice.
  const QString answers[] = {
      QStringLiteral("죄송합니다. 일정을 찾을 수 없어요."),
      QStringLiteral("] 거꾸로 ["),
      QStringLiteral("[not json]"),
      QStringLiteral("{\"events\": {\"a\": 1}} [1, 2]"),                  // a list, but not of objects
      QStringLiteral("[{\"title\": \"시작 없음\", \"textrange\": {}}]"),  // refused: no start
  };
  for (const QString& answer : answers) {
    SCOPED_TRACE(answer.toStdString());
    http.setAnswer(kCompletions, completion(answer));
    // The message is new in each round but has the same room and code. Anything stored by one
    // round would therefore be found by the next, which would open a list instead of asking.
    ChatMessagePtr m = message();
    extract(m);
    ASSERT_TRUE(waitDone());
    EXPECT_TRUE(m->extras().vekoSchedule.isEmpty());
    EXPECT_TRUE(keptSchedules().isEmpty());
    EXPECT_FALSE(m->isProcessing);
    EXPECT_EQ(m->hasSchedule, std::optional<bool>(true));  // the menu's start set it
  }
  // Checked once after the loop, because the notices add up over all the rounds since SetUp
  // cleared them.
  EXPECT_TRUE(tixo::schedule::schedule_extraction::shownNotices().isEmpty());
  EXPECT_EQ(topNames().last(), QStringLiteral("ExtractTestRoom"));
}

TEST_F(ExtractTest, AFailedRequestIsNeverReadAsAnAnswer) {
  // An error body that happens to hold an empty list must not tell the
  // user "nothing found".
  http.setAnswer(kCompletions,
                 FakeAnswer::json(R"({"error": {"message": "overloaded", "details": []}})", 503));
  // Started from the marker and not from the menu, so that hasSchedule shows whether a failure
  // touches it: nothing else in this run would set it.
  ChatMessagePtr m = message();
  extract(m, tixo::schedule::schedule_extraction::Trigger::marker);
  ASSERT_TRUE(waitDone());
  EXPECT_TRUE(tixo::schedule::schedule_extraction::shownNotices().isEmpty());
  EXPECT_TRUE(m->extras().vekoSchedule.isEmpty());
  EXPECT_FALSE(m->hasSchedule.has_value());  // the marker's tap leaves the hint alone
  EXPECT_FALSE(m->isProcessing);
}

TEST_F(ExtractTest, TheKeyGoesOnlyIntoTheHeaderAndIsMaskedInFailures) {
  const QString key = QStringLiteral("sk-test-0123456789");
  // Goes into the fixture's in-memory keychain, which is new for each test, so the other tests
  // still send no key.
  ASSERT_TRUE(QCoro::waitFor(tixo::state::openai_service::storeApiKey(key)));
  http.setAnswer(
      kCompletions,
      FakeAnswer::json(R"({"error": {"message": "Incorrect API key provided: sk-test-0123456789."}})", 401));
  // Error lines are collected while the debug flag is on. Lines of earlier tests are cleared
  // first, since the count below expects exactly one.
  DEBUGFLAG = true;
  DebugReportsNotifier::instance().clear();
  OpenAIService service;
  // A new service holds no key until it has read it from the keychain, so this must finish before
  // the request.
  QCoro::waitFor(service.loadApiKey());
  const OpenAIService::Answer answer = QCoro::waitFor(service.getChatGptResponseForVekoSchedule(
      QStringLiteral("2025-03-01T10:00:00.000"), QStringLiteral("회의"), QStringLiteral("text"), {}));
  // The flag is global and is switched back before the checks, so a failing one cannot leave it on
  // for later tests.
  DEBUGFLAG = false;
  EXPECT_EQ(http.requestsTo(kCompletions).last().header("Authorization"),
            QByteArray("Bearer ") + key.toUtf8());
  EXPECT_FALSE(http.requestsTo(kCompletions).last().body.contains(key.toUtf8()));
  EXPECT_TRUE(answer.failed);
  EXPECT_FALSE(answer.text.has_value());
  // The error joins the HTTP status and the service's message. The server repeats the key in that
  // message, and each place where the key stands is replaced by three stars while the full stop
  // after it stays.
  EXPECT_EQ(answer.error, QStringLiteral("HTTP 401: Incorrect API key provided: ***."));
  const QStringList lines = DebugReportsNotifier::instance().lines();
  // The first check proves that the failure was reported at all; without it, finding no line with
  // the key would prove nothing.
  EXPECT_TRUE(lines.filter(QStringLiteral("[ERROR] OpenAIService.getChatGptResponse()")).size() == 1);
  EXPECT_TRUE(lines.filter(key).isEmpty());
  // The key stays in the keychain only.
  EXPECT_EQ(keychain.entries().value(QString::fromLatin1(OpenAIService::kApiKeyEntry)), key);
}

// The limit of 120 seconds belongs to the extraction and runs on the fake clock, so the test needs
// no real waiting for it.
TEST_F(ExtractTest, NoAnswerWithin120SecondsEndsQuietly) {
  http.setAnswer(kCompletions, FakeAnswer::withheld());
  ChatMessagePtr m = message();
  extract(m);
  // The request must have reached the server before time is moved, so that the clock is not
  // advanced ahead of the wait it should end.
  ASSERT_TRUE(http.waitForRequests(1));
  EXPECT_TRUE(m->isProcessing);
  // One second short of the limit, the extraction must still be waiting; the next second reaches
  // it exactly.
  clock_.advance(119s);
  EXPECT_FALSE(done);
  clock_.advance(1s);
  ASSERT_TRUE(waitDone());
  EXPECT_FALSE(m->isProcessing);
  EXPECT_TRUE(m->extras().vekoSchedule.isEmpty());
  EXPECT_TRUE(tixo::schedule::schedule_extraction::shownNotices().isEmpty());
  // The abandoned call still ends, at the client's own bound.
  clock_.advance(OpenAIService::kRequestTimeout);
  // Lets the ended call finish its work while the server and the clock still exist.
  tixo::test::spinEventLoop();
}

TEST_F(ExtractTest, AMessageWithSchedulesOpensItsListAtOnce) {
  ChatMessagePtr m = message();
  auto kept = std::make_shared<VekoSchedule>();
  kept->title = QStringLiteral("이미 찾은 일정");
  kept->start = local(2025, 3, 5, 14);
  kept->userCode = kMe;
  // The schedule is stored under the room and the message's code and is not handed to the message
  // object, so the extraction has to find it there.
  tixo::schedule::schedule_screens::writeUnsavedSchedules(kRoom, m->code, {kept});
  extract(m);
  // Finishes with the list still open, unlike a new result, whose list is awaited. No closeTop is
  // needed here.
  ASSERT_TRUE(waitDone());  // not awaited
  EXPECT_EQ(topNames().last(), tixo::schedule::schedule_screens::kListScreen);
  EXPECT_TRUE(http.requestsTo(kCompletions).isEmpty());
  EXPECT_FALSE(m->isProcessing);
  EXPECT_EQ(m->hasSchedule, std::optional<bool>(true));
}

// Without text, pictures or links there is nothing to ask the service. The user gets a dialog
// here, not the snack bar that follows an empty answer.
TEST_F(ExtractTest, NothingToSendOpensTheNoticeDialog) {
  ChatMessagePtr m = message(QString());
  extract(m);
  ASSERT_TRUE(waitDone());
  EXPECT_TRUE(http.requestsTo(kCompletions).isEmpty());
  // Looked up by object name among all descendants of the window, so it does not matter which
  // screen is its parent.
  auto* dialog = window->findChild<QDialog*>(QStringLiteral("schedule_not_found_dialog"));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("알림!"));
  EXPECT_EQ(m->hasSchedule, std::optional<bool>(false));
  EXPECT_FALSE(m->isProcessing);
}

// The three runs must end before anything is sent or marked. The menu normally sets hasSchedule at
// its start, so the empty value at the end shows that both checks come before that step.
TEST_F(ExtractTest, TheProcessingFlagAndAGoneBubbleStopEverything) {
  ChatMessagePtr m = message();
  m->isProcessing = true;
  extract(m, tixo::schedule::schedule_extraction::Trigger::marker);
  ASSERT_TRUE(waitDone());
  extract(m, tixo::schedule::schedule_extraction::Trigger::menu);
  ASSERT_TRUE(waitDone());
  // Cleared so that the missing bubble alone can stop the last run.
  m->isProcessing = false;
  // The QPointer turns null with this, and link() hands the null bubble to the extraction.
  delete bubble.data();
  extract(m);
  ASSERT_TRUE(waitDone());
  EXPECT_TRUE(http.requestsTo(kCompletions).isEmpty());
  EXPECT_FALSE(m->hasSchedule.has_value());
}

// The results belong to the message and are kept without a room, while the snack bar and the list
// need one and are left out.
TEST_F(ExtractTest, WithoutAnOpenRoomTheFlagsStillChange) {
  holder().chatInterfaceKey.detach(&room);
  http.setAnswer(kCompletions, completion(QStringLiteral("{\"events\":[]}")));
  ChatMessagePtr m = message();
  extract(m);
  ASSERT_TRUE(waitDone());
  EXPECT_TRUE(tixo::schedule::schedule_extraction::shownNotices().isEmpty());  // no room, no snack bar
  EXPECT_EQ(m->hasSchedule, std::optional<bool>(false));
  // The second round uses the same message: the first has set its hint to false, and that must not
  // prevent a new search.
  http.setAnswer(kCompletions, completion(kOneEvent));
  extract(m);
  // Ends without closeTop, because no list is opened that could be awaited.
  ASSERT_TRUE(waitDone());
  EXPECT_EQ(m->extras().vekoSchedule.size(), 1);
  EXPECT_EQ(topNames().last(), QStringLiteral("ExtractTestRoom"));  // no list without the room
}

TEST_F(ExtractTest, TheNoticeIsATopSnackBarOnTheDesktopForOneSecond) {
  tixo::schedule::schedule_extraction::pop_ne_schedule_events(bubble);
  auto* bar = window->findChild<QLabel*>(QStringLiteral("schedule_top_snack_bar"));
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text(), QString::fromUtf16(tixo::schedule::schedule_extraction::kNoScheduleText));
  EXPECT_EQ(bar->x(), 20);
  EXPECT_EQ(bar->width(), window->width() - 40);
  // QRect::bottom() is the last row inside the rectangle, one less than the edge, so the 1 is
  // added to get the edge at 120.
  EXPECT_EQ(bar->geometry().bottom() + 1, 120);
  clock_.advance(1s);
  // The bar is deleted from the event loop. Advancing the clock alone does not remove it, so the
  // pending deletions are run by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("schedule_top_snack_bar")));
  tixo::schedule::schedule_extraction::pop_ne_schedule_events(nullptr);  // no room screen: nothing
  // Still the one notice from the first call: without a bubble nothing is shown and nothing is
  // recorded.
  EXPECT_EQ(tixo::schedule::schedule_extraction::shownNotices().size(), 1);
}

TEST_F(ExtractTest, TheRequestsPieces) {
  // A zone-less sending time is UTC.
  ChatMessagePtr m = message();
  // Read as UTC, 01:00 becomes 10:00 in Seoul. Read as local time it would stay 01:00.
  m->setUtctime(QStringLiteral("2025-03-01 01:00:00"));
  EXPECT_EQ(tixo::schedule::schedule_extraction::writingTime(*m), QStringLiteral("2025-03-01T10:00:00.000"));
  EXPECT_EQ(tixo::schedule::schedule_extraction::attachmentKind(*m), QStringLiteral("text"));
  EXPECT_TRUE(tixo::schedule::schedule_extraction::requestAddresses(*m).isEmpty());
  m->editExtras().linkdatas.push_back(Json{{"url", "https://a.example/1"}});
  m->editExtras().linkdatas.push_back(Json{{"url", "https://a.example/2"}});
  EXPECT_EQ(tixo::schedule::schedule_extraction::attachmentKind(*m), QStringLiteral("text_link"));
  EXPECT_EQ(tixo::schedule::schedule_extraction::requestAddresses(*m),
            (QStringList{QStringLiteral("https://a.example/1"), QStringLiteral("https://a.example/2")}));
  // The links stay on the message, but a picture outranks them: the kind changes and the addresses
  // now hold the picture alone.
  m->editExtras().attachedImages.push_back(Json{{"filename", "x.png"}});
  EXPECT_EQ(tixo::schedule::schedule_extraction::attachmentKind(*m), QStringLiteral("image_url"));
  EXPECT_EQ(tixo::schedule::schedule_extraction::requestAddresses(*m),
            QStringList{QStringLiteral("https://127.0.0.1/images/chat/x.png")});

  // Past: every schedule's end, or start without one, is over.
  auto at = [](tixo::DateTime start, std::optional<tixo::DateTime> end) {
    auto s = std::make_shared<VekoSchedule>();
    s->start = start;
    s->end = end;
    return s;
  };
  // An empty list is not past, although no schedule in it lies ahead; this case has to be decided
  // separately.
  EXPECT_FALSE(tixo::schedule::schedule_extraction::isPastSchedule({}));
  EXPECT_TRUE(tixo::schedule::schedule_extraction::isPastSchedule({at(local(2025, 2, 28, 9), std::nullopt)}));
  // The start is over but the end on 2 March is not, and the end counts when there is one.
  EXPECT_FALSE(
      tixo::schedule::schedule_extraction::isPastSchedule({at(local(2025, 2, 28, 9), local(2025, 3, 2, 9))}));
  // One schedule still to come is enough: the second starts at 11:00, an hour after the fixture's
  // clock.
  EXPECT_FALSE(tixo::schedule::schedule_extraction::isPastSchedule(
      {at(local(2025, 2, 28, 9), std::nullopt), at(local(2025, 3, 1, 11), std::nullopt)}));
}

// The start state is computed by the local parser, without a request. It sets hasSchedule on the
// message itself, so each case below uses a new one.
TEST_F(ExtractTest, TheBubblesStartFindsADateInAnOwnMessage) {
  ChatMessagePtr own = message();
  const auto state = tixo::schedule::schedule_extraction::startState(
      *own, *tixo::schedule::schedule_extraction::sharedParser(), false);
  EXPECT_EQ(own->hasSchedule, std::optional<bool>(true));
  EXPECT_EQ(state.foundSchedules.size(), 1);
  EXPECT_FALSE(state.isPastSchedule);
  // The same date and hour as in the own message above, so the question form alone makes the
  // difference.
  ChatMessagePtr question = message(QStringLiteral("3월 5일 오후 2시에 회의할까요?"));
  tixo::schedule::schedule_extraction::startState(
      *question, *tixo::schedule::schedule_extraction::sharedParser(), false);
  EXPECT_FALSE(question->hasSchedule.has_value());  // questions do not count in plain texts
  // The text is the one that gave a hit before; the changed sender is what keeps the hint unset.
  ChatMessagePtr others = message(QStringLiteral("3월 5일 오후 2시 회의"), QStringLiteral("8"));
  tixo::schedule::schedule_extraction::startState(
      *others, *tixo::schedule::schedule_extraction::sharedParser(), false);
  EXPECT_FALSE(others->hasSchedule.has_value());
}

}  // namespace
}  // namespace schedule_extract_test
