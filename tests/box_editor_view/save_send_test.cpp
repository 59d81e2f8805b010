// The box edit view's save and send and the form write view's send against
// a loopback fake API server: the background's multipart upload before
// "savebox", the answered code taken over, the box message to the picked
// friend with its notices in the one-to-one rooms, and the form send's
// receiver and required-item checks, its FORM_BOXMESSAGE with the form
// response, and one send at a time.

#include "box/editor/view/box_information_panels.h"
#include "box/editor/view/layout_box_edit_view.h"
#include "domain/display_names.h"
#include "support/fake_clock.h"
#include "view_support.h"

using namespace box_view_test;
using tixo::Json;

// These cases run a BoxEditSession's coroutines to their end against the fake server, then compare
// three things: the requests that arrived, the document left in the shared holder, and the dialogs
// and snacks recorded. A new box starts under a temporary code, and the code the server answers
// replaces it, so later requests depend on the save before them. Answers, picked friends and
// dialog presses must be in place before the coroutine that meets them starts. The form cases
// build on the same fixture with a stored form as the source, and the last case checks the
// required-item rule alone, with no session or server.
TEST_F(BoxScreenTest, SavingALoadedPdfUploadsItThenSavesTheBoxWithItsItemUnderTheAnsweredCode) {
  answerServer();
  const QString pdf = makePdf(dir.filePath(QStringLiteral("체험학습.pdf")));
  auto editor = session(BoxEditSession::Kind::editor);
  runToEnd(editor->firstFrame());
  runToEnd(editor->openPickedPdf(pdf));
  ASSERT_TRUE(editor->pdf().isOpen());
  EXPECT_EQ(editor->pdf().pageCount(), 2);
  ASSERT_TRUE(boxes().boxDocument);
  EXPECT_EQ(boxes().boxDocument->title, QStringLiteral("체험학습"));
  EXPECT_EQ(boxes().boxDocument->type, QStringLiteral("PRIVATE"));
  // Until the first save the box has only a temporary code, which the server's answer replaces
  // below.
  EXPECT_TRUE(tixo::box::model::model_box_main::isTemporaryBoxCode(boxes().boxDocument->boxCode));
  EXPECT_FALSE(editor->isSaved());

  editor->addItem();
  ASSERT_EQ(boxes().boxes.size(), 1);
  // A position other than the default one shows that the values sent below come from the item as
  // it stands at the time of saving.
  boxes().setPosition(0, QPointF(300, 400));
  runToEnd(editor->saveBox());

  // The order matters: the box names its background by the hash that the upload answers, so the
  // box cannot be posted first.
  EXPECT_EQ(paths(), (QStringList{QStringLiteral("/upload_multiple_content"), QStringLiteral("/savebox")}));
  const RecordedRequest upload = http.requestsTo("/upload_multiple_content").first();
  EXPECT_TRUE(upload.header("Content-Type").startsWith("multipart/form-data"));
  EXPECT_TRUE(upload.readBody().contains("%PDF")) << "the background file goes up";
  const Form save = formOf(http.requestsTo("/savebox").first().body);
  const Json contents = jsonField(save, QStringLiteral("contents"));
  ASSERT_TRUE(contents.is_array());
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_DOUBLE_EQ(contents[0]["px"].get<double>(), 300);
  EXPECT_DOUBLE_EQ(contents[0]["py"].get<double>(), 400);
  EXPECT_EQ(contents[0]["pageindex"], 1);
  // This hash came back from the upload and is passed on inside the box's canvas.
  EXPECT_EQ(jsonField(save, QStringLiteral("canvas"))["hashcode"], "5f2b9c.pdf");
  EXPECT_EQ(field(save, QStringLiteral("usercode")), kMe);
  EXPECT_EQ(field(save, QStringLiteral("type")), QStringLiteral("PRIVATE"));

  // The document in the holder has taken over both answers, the code of the box and the hash of
  // its background, so a second save would refer to the stored ones.
  EXPECT_EQ(boxes().boxDocument->boxCode, QStringLiteral("501"));
  EXPECT_EQ(boxes().boxDocument->canvas->hashcode, QStringLiteral("5f2b9c.pdf"));
  EXPECT_TRUE(editor->isSaved());
  EXPECT_EQ(dialogs.snacks, QStringList{QStringLiteral("저장하기!")});
}

TEST_F(BoxScreenTest, ATypedTitleStaysThroughSavesAndANewBackground) {
  answerServer();
  auto editor = session(BoxEditSession::Kind::editor);
  runToEnd(editor->firstFrame());
  runToEnd(editor->openPickedPdf(makePdf(dir.filePath(QStringLiteral("scan_0012.pdf")))));
  ASSERT_TRUE(boxes().boxDocument);
  // The new box takes the file's name while it has no title of its own.
  EXPECT_EQ(boxes().boxDocument->title, QStringLiteral("scan_0012"));
  boxes().boxDocument->title = QStringLiteral("가을 소풍 안내");
  editor->addItem();
  // Saved twice because the first save replaces the temporary code with the answered one; neither
  // that takeover nor the second post may bring the file's name back as the title.
  runToEnd(editor->saveBox());
  runToEnd(editor->saveBox());
  const QList<RecordedRequest> saves = http.requestsTo("/savebox");
  ASSERT_EQ(saves.size(), 2);
  for (const RecordedRequest& save : saves)
    EXPECT_EQ(field(formOf(save.body), QStringLiteral("title")), QStringLiteral("가을 소풍 안내"));
  EXPECT_EQ(boxes().boxDocument->title, QStringLiteral("가을 소풍 안내"));
  // Another background keeps it too.
  runToEnd(editor->openPickedPdf(makePdf(dir.filePath(QStringLiteral("scan_0013.pdf")))));
  EXPECT_EQ(boxes().boxDocument->title, QStringLiteral("가을 소풍 안내"));
  // Emptied, the title is the picked file's name again.
  boxes().boxDocument->title.clear();
  runToEnd(editor->openPickedPdf(makePdf(dir.filePath(QStringLiteral("scan_0014.pdf")))));
  EXPECT_EQ(boxes().boxDocument->title, QStringLiteral("scan_0014"));
}

TEST_F(BoxScreenTest, ABoxSavedAgainKeepsTheDayItWasMadeAndItsInformationSaysSo) {
  answerServer();
  // As the service does: a stored box is answered under its own code.
  http.setResponder("/savebox", [this](const RecordedRequest& r) {
    // A temporary code gets the next number and any other code is echoed, so the first save
    // becomes 501 and the second stays 501. This replaces the answer set up by answerServer, so it
    // has to come after that call.
    const QByteArray sent = field(formOf(r.body), QStringLiteral("boxcode")).toUtf8();
    const QByteArray code = sent.startsWith("temporary_boxcode_") ? QByteArray::number(nextBox++) : sent;
    return FakeAnswer::json("[{\"code\":\"" + code + "\",\"tempcode\":\"" + sent + "\"}]");
  });
  // The clock stands still until it is set, which is why the dates below can be compared with
  // now() for equality. It is declared before the view and so outlives it.
  tixo::test::FakeClock clock(tixo::DateTime::utc(2024, 3, 1, 0, 10)->microsecondsSinceEpoch());
  LayoutBoxEditView view(nullptr, {});
  view.resize(1000, 760);
  view.show();
  runToEnd(view.session().openPickedPdf(makePdf(dir.filePath(QStringLiteral("가정통신문.pdf")))));
  view.session().addItem();
  runToEnd(view.session().saveBox());
  ASSERT_EQ(boxes().boxDocument->boxCode, QStringLiteral("501"));
  // A copy of the date, taken before the second save so that it can be compared with the document
  // afterwards.
  const tixo::DateTime made = boxes().boxDocument->insertDate;
  EXPECT_EQ(made, tixo::DateTime::now());
  // Four days later, so an insert date wrongly renewed by the second save could not pass for the
  // first one.
  clock.setNowUs(tixo::DateTime::utc(2024, 3, 5, 6, 30)->microsecondsSinceEpoch());
  runToEnd(view.session().saveBox());
  ASSERT_EQ(http.requestsTo("/savebox").size(), 2);
  EXPECT_EQ(field(formOf(http.requestsTo("/savebox").last().body), QStringLiteral("boxcode")),
            QStringLiteral("501"));
  EXPECT_EQ(boxes().boxDocument->boxCode, QStringLiteral("501"));
  EXPECT_EQ(boxes().boxDocument->insertDate, made) << "the second save is not the day the box was made";
  EXPECT_EQ(boxes().boxDocument->modifyDate, tixo::DateTime::now());
  // The strip may catch up after the save has ended, hence the wait. Its texts are in UTC+9: 00:10
  // UTC on 1 March reads as 9:10 in the morning, and 06:30 UTC on 5 March as 3:30 in the
  // afternoon. The modification falls on the clock's current day and is shown without a date.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return view.titleStrip()->creationText() == QStringLiteral("3월 1일 오전 9시 10분") &&
           view.titleStrip()->modificationText() == QStringLiteral("오후 3시 30분");
  })) << view.titleStrip()->creationText().toStdString()
      << " / " << view.titleStrip()->modificationText().toStdString();
}

TEST_F(BoxScreenTest, AFailedBackgroundUploadStopsTheSave) {
  answerServer();
  // Only the upload fails here, so the missing "/savebox" request below shows that the save gave
  // up before posting a box without a stored background.
  http.setResponder("/upload_multiple_content",
                    [](const RecordedRequest&) { return FakeAnswer::json("[]", 500); });
  auto editor = session(BoxEditSession::Kind::editor);
  runToEnd(editor->openPickedPdf(makePdf(dir.filePath(QStringLiteral("a.pdf")))));
  editor->addItem();
  runToEnd(editor->saveBox());
  EXPECT_TRUE(http.requestsTo("/savebox").isEmpty());
  EXPECT_EQ(dialogs.snacks, QStringList{QStringLiteral("저장 실패!")});
  EXPECT_FALSE(editor->isSaved());
}

// The service refuses a box it could not read back cheaply (400): the save
// shows its failure notice and the box stays unsaved.
TEST_F(BoxScreenTest, ASaveTheServiceRefusesShowsTheFailureNotice) {
  answerServer();
  http.setResponder("/savebox", [](const RecordedRequest&) {
    return FakeAnswer::json(R"({"error":"the box is too large to store"})", 400);
  });
  auto editor = session(BoxEditSession::Kind::editor);
  runToEnd(editor->openPickedPdf(makePdf(dir.filePath(QStringLiteral("a.pdf")))));
  editor->addItem();
  runToEnd(editor->saveBox());
  // The upload succeeded and the box was posted once; the refusal is not followed by another try.
  EXPECT_EQ(http.requestsTo("/savebox").size(), 1);
  EXPECT_EQ(dialogs.snacks, QStringList{QStringLiteral("저장 실패!")});
  EXPECT_FALSE(editor->isSaved());
}

TEST_F(BoxScreenTest, SavingWithPresetValuesAsksAndYesClearsThem) {
  answerServer();
  auto editor = session(BoxEditSession::Kind::editor);
  runToEnd(editor->openPickedPdf(makePdf(dir.filePath(QStringLiteral("a.pdf")))));
  editor->addItem();
  // A value filled in while the box is being designed is what makes the save ask before it goes
  // on.
  boxes().boxes.at(0)->value = "미리 적은 값";
  // The answer is scripted before the save starts, because the dialog opens inside the coroutine
  // that runToEnd waits for.
  dialogs.answerer.presses = {QStringLiteral("네")};
  runToEnd(editor->saveBox());
  ASSERT_FALSE(dialogs.asked().isEmpty());
  EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("잠깐만요!"));
  EXPECT_EQ(dialogs.asked().first().buttons, (QStringList{QStringLiteral("아니오"), QStringLiteral("네")}));
  const Json contents =
      jsonField(formOf(http.requestsTo("/savebox").first().body), QStringLiteral("contents"));
  // The cleared value is sent as JSON null, not as an empty string. The required-item check treats
  // the two differently: null is missing, "" counts as given.
  EXPECT_TRUE(contents[0]["value"].is_null());
}

TEST_F(BoxScreenTest, SendingToOnePickedFriendPostsTheBoxMessageAndTheNoticesInTheOneToOneRooms) {
  answerServer();
  holdRooms();
  auto mine = BoxMain::reset(kGroup, kMe);
  auto editor = session(BoxEditSession::Kind::editor, mine);
  runToEnd(editor->openPickedPdf(makePdf(dir.filePath(QStringLiteral("가정통신문.pdf")))));
  editor->addItem();
  runToEnd(editor->saveBox());
  ASSERT_TRUE(editor->isSaved());
  // Forgets the requests of the save, so what is counted below belongs to the send.
  http.clearRequests();

  pickFriend();
  // The confirmation is the first dialog of the send; without this press the script would have no
  // agreement to give it.
  dialogs.answerer.presses = {QStringLiteral("네")};  // in the confirmation
  runToEnd(editor->send());
  ASSERT_FALSE(dialogs.asked().isEmpty());
  EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("이렇게 전달됩니다. 보낼까요?"));
  EXPECT_TRUE(dialogs.asked().first().hasContent) << "the box card of the confirmation";

  const QList<RecordedRequest> sent = http.requestsTo("/setboxmessage");
  ASSERT_EQ(sent.size(), 1);
  const Form message = formOf(sent.first().body);
  // The receivers travel as a JSON array even for one friend.
  EXPECT_EQ(jsonField(message, QStringLiteral("receivers")), Json::array({kFriend.toStdString()}));
  EXPECT_EQ(field(message, QStringLiteral("type")), QStringLiteral("BOXMESSAGE"));
  EXPECT_EQ(jsonField(message, QStringLiteral("contents")).size(), 1u);
  const QString code = boxes().boxDocument->boxCode;
  // The message is a box of its own: the save took 501, and the send is answered with the next
  // number and moves the document to it, along with the new type.
  EXPECT_EQ(code, QStringLiteral("502"));
  EXPECT_EQ(boxes().boxDocument->type, QStringLiteral("BOXMESSAGE"));
  ASSERT_FALSE(tasks.isEmpty());
  EXPECT_EQ(tasks.last()["method"], "NEW_BOXMESSAGE");

  // The notices can still be on their way when send() has finished, so they are waited for and not
  // just counted.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return http.requestsTo("/setchatonly").size() >= 2; }));
  QStringList rooms;
  for (const RecordedRequest& r : http.requestsTo("/setchatonly")) {
    const Form notice = formOf(r.body);
    rooms << field(notice, QStringLiteral("roomcode"));
    // The notices carry the code answered for the message, so they can only go out after
    // "/setboxmessage" has been answered.
    EXPECT_EQ(field(notice, QStringLiteral("boxcode")), code);
    EXPECT_EQ(field(notice, QStringLiteral("message")),
              QStringLiteral("박스메시지가 도착했습니다.\n가정통신문"));
  }
  // Sorted because the order in which the two notices arrive is not part of what is checked.
  rooms.sort();
  EXPECT_EQ(rooms, (QStringList{QStringLiteral("701"), QStringLiteral("702")}));
  EXPECT_EQ(dialogs.snacks.last(), QStringLiteral("박스 보내기!"));
  // The closing dialog comes after the confirmation, so it is the last text on record.
  EXPECT_EQ(
      dialogs.texts().last(),
      QStringLiteral(
          "박스메시지를 보냈습니다. 보낸 박스메시지는 채팅방과 보낸 박스 목록에서 확인할 수 있습니다."));
  EXPECT_FALSE(editor->isSending());
}

TEST_F(BoxScreenTest, SendingNeedsASavedBoxAndReceivers) {
  answerServer();
  auto editor = session(BoxEditSession::Kind::editor, BoxMain::reset(kGroup, kMe));
  runToEnd(editor->openPickedPdf(makePdf(dir.filePath(QStringLiteral("a.pdf")))));
  // The saved state is checked before the receivers: this send ends without a word although no
  // friend is picked either.
  runToEnd(editor->send());
  EXPECT_TRUE(dialogs.asked().isEmpty()) << "a new background is not saved yet";
  runToEnd(editor->saveBox());
  runToEnd(editor->send());
  // One dialog in all, so neither the refused first send nor the save asked anything.
  ASSERT_EQ(dialogs.asked().size(), 1);
  EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("알림!"));
  EXPECT_TRUE(dialogs.asked().first().text.startsWith(QStringLiteral("박스메시지를 전달 대상이 없습니다.")));
  EXPECT_TRUE(http.requestsTo("/setboxmessage").isEmpty());
}

namespace {

// A form of another user over a stored background: a required text, a
// required radio group with a mark, and an approval item whose first
// approver is not chosen yet, with its signature slot.
BoxMainPtr formBox() {
  // The owner is another user than the signed-in one, so a session that took the form over
  // unchanged would show it in the user code.
  auto form = BoxMain::reset(kGroup, QStringLiteral("88"));
  form->boxCode = QStringLiteral("440");
  form->type = QStringLiteral("PUBLIC_FORM");
  form->title = QStringLiteral("급식 신청서");
  BoxCanvasObject canvas;
  canvas.hashcode = QStringLiteral("9a1c.pdf");
  canvas.filename = QStringLiteral("급식.pdf");
  canvas.extension = QStringLiteral(".pdf");
  form->canvas = canvas;
  // Appends one item whose index is its position in the list, so a parent can be named by the
  // order of the calls below: 1 is the radio group and 3 the approval. Items are 60 high and 80
  // apart (tops at 100, 180, 260 and so on), so they do not overlap.
  const auto add = [&form](const QString& type, bool required, std::int64_t parent = -1) {
    MovableBoxData item;
    item.index = form->contents.size();
    item.type = type;
    item.name = type;
    item.px = 100;
    item.py = 100 + 80 * item.index;
    item.width = 200;
    item.height = 60;
    item.bNecessity = required;
    item.parentIndex = parent;
    // The approver is left open with this marker; the send later puts the picked friend in its
    // place.
    if (type == QLatin1String("approval")) item.targetUserCodes = {QStringLiteral("UNDEFINED")};
    // The form holds its items as JSON, the way a stored box carries them, and the session reads
    // them back when it opens.
    form->contents << item.toJson();
  };
  add(QStringLiteral("text"), true);
  add(QStringLiteral("radio"), true);
  add(QStringLiteral("checkbox"), false, 1);
  add(QStringLiteral("approval"), true);
  add(QStringLiteral("signature"), true, 3);
  return form;
}

}  // namespace

// Opens the stored form in a writing session and keeps both. The form stays at hand so that a case
// can check that the send left the original alone.
class FormSendTest : public BoxScreenTest {
 protected:
  // A case calls this first. It returns void because the ASSERT macros leave the function with a
  // plain return.
  void open() {
    answerServer();
    holdRooms();
    QFile pdf(makePdf(dir.filePath(QStringLiteral("급식.pdf"))));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The background must be ready before firstFrame runs, since that is when the session fetches
    // it; otherwise hasPage() below would not hold.
    http.setAnswer("/getfile", FakeAnswer::text(pdf.readAll(), 200, "application/pdf"));
    form = formBox();
    writer = session(BoxEditSession::Kind::formWrite, form);
    runToEnd(writer->firstFrame());
    ASSERT_TRUE(writer->hasPage()) << "the stored background opens";
    ASSERT_EQ(boxes().boxes.size(), 5);
    // A form opens in preview, where it is filled in and not redesigned.
    ASSERT_TRUE(boxes().previewMode);
  }
  BoxMainPtr form;
  std::shared_ptr<BoxEditSession> writer;
};

TEST_F(FormSendTest, TheFormOpensAsANewBoxOfTheSignedInUser) {
  auto first = session(BoxEditSession::Kind::formWrite, formBox());
  // The code is temporary and not the form's 440, so sending makes a new box and cannot overwrite
  // the form.
  const QString code = boxes().boxDocument->boxCode;
  EXPECT_TRUE(tixo::box::model::model_box_main::isTemporaryBoxCode(code));
  EXPECT_EQ(boxes().boxDocument->userCode, kMe);
  EXPECT_EQ(boxes().boxDocument->title,
            QLatin1Char('[') + getUserNameFromInfomation(me) + QStringLiteral("]급식 신청서"));
  // Opened again while the first session is still alive, the form gives a new box once more.
  auto again = session(BoxEditSession::Kind::formWrite, formBox());
  EXPECT_NE(boxes().boxDocument->boxCode, QStringLiteral("440"));
}

TEST_F(FormSendTest, WithoutAFriendTheSendSaysSoAndStoresNothing) {
  open();
  // The required text is empty as well, but only the missing receiver is reported: the receivers
  // are checked before the items.
  runToEnd(writer->sendForm());
  ASSERT_EQ(dialogs.asked().size(), 1);
  EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("잠깐만요!"));
  EXPECT_EQ(dialogs.asked().first().text,
            QStringLiteral("수신대상이 없습니다. 친구 목록에서 수신대상을 선택하세요."));
  EXPECT_TRUE(http.requestsTo("/setboxmessage").isEmpty());
}

TEST_F(FormSendTest, ARequiredTextLeftEmptyStopsTheSend) {
  open();
  pickFriend();
  // With a friend picked, the send gets as far as the items and stops at item 0, whose value is
  // still null.
  runToEnd(writer->sendForm());
  ASSERT_EQ(dialogs.asked().size(), 1);
  EXPECT_EQ(dialogs.asked().first().text,
            QStringLiteral("입력되지 않은 필수 입력항목이 있습니다? 다시 확인해주세요.."));
  EXPECT_TRUE(http.requestsTo("/setboxmessage").isEmpty());
}

TEST_F(FormSendTest, AValidSendPostsTheFormResponseAndMakesTheFriendTheFirstApprover) {
  open();
  pickFriend();
  // This one value is enough. The radio group is required, but its only mark is not, and the
  // approval and its signature slot do not hold a send up.
  boxes().boxes.at(0)->value = "김하늘";
  runToEnd(writer->sendForm());
  const QList<RecordedRequest> sent = http.requestsTo("/setboxmessage");
  // If the send was refused, the reason stands in a dialog, so a failure prints the dialog texts.
  ASSERT_EQ(sent.size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
  const Form message = formOf(sent.first().body);
  EXPECT_EQ(field(message, QStringLiteral("type")), QStringLiteral("FORM_BOXMESSAGE"));
  EXPECT_EQ(field(message, QStringLiteral("title")),
            QLatin1Char('[') + getUserNameFromInfomation(me) + QStringLiteral("]급식 신청서"));
  const Json response = jsonField(message, QStringLiteral("formboxresponse"));
  ASSERT_TRUE(response.is_array());
  ASSERT_EQ(response.size(), 5u);
  const Json first = response[0];
  // The keys are compared in the order they were written, which is not alphabetical, so a change
  // of order in the response fails here too.
  QStringList keys;
  for (auto it = first.begin(); it != first.end(); ++it) keys << QString::fromStdString(it.key());
  EXPECT_EQ(keys, (QStringList{"pageindex", "index", "parentindex", "name", "value"}));
  EXPECT_EQ(first["value"], "김하늘");
  // Entry 2 is the checkbox, which still points to the radio group at index 1.
  EXPECT_EQ(response[2]["parentindex"], 1);
  // A group with nothing marked is sent with null and is not left out, which keeps the five
  // entries in step with the form's items.
  EXPECT_TRUE(response[1]["value"].is_null());
  const Json properties = tixo::parseJson(field(message, QStringLiteral("properties")).toStdString());
  // The friend has replaced the open approver and is the only one in the sequence.
  EXPECT_EQ(properties["approvalsequence"]["approvalseq"], Json::array({kFriend.toStdString()}));
  // No save came before, so the send itself is the first to be given a number.
  EXPECT_EQ(boxes().boxDocument->boxCode, QStringLiteral("501"));
  EXPECT_EQ(form->title, QStringLiteral("급식 신청서")) << "the form itself is never written";
  EXPECT_EQ(form->type, QStringLiteral("PUBLIC_FORM"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return http.requestsTo("/setchatonly").size() >= 2; }));
  EXPECT_EQ(dialogs.snacks.last(), QStringLiteral("전송하기!"));
}

TEST_F(FormSendTest, ASecondPressDuringASendStartsNothing) {
  open();
  pickFriend();
  boxes().boxes.at(0)->value = "김하늘";
  // The held answer keeps the first send unfinished until releaseHeld, which leaves time for the
  // second press in between.
  http.setResponder("/setboxmessage", [](const RecordedRequest& r) {
    const QByteArray temp = field(formOf(r.body), QStringLiteral("boxcode")).toUtf8();
    return FakeAnswer::held(FakeAnswer::json("[{\"code\":\"777\",\"tempcode\":\"" + temp + "\"}]"));
  });
  // The session is passed as a parameter and not captured: a coroutine keeps its parameters in its
  // own frame, while captures would vanish with the temporary lambda at the end of this statement.
  auto sending = tixo::api::test::start([](std::shared_ptr<BoxEditSession> s) -> QCoro::Task<bool> {
    co_await s->sendForm();
    co_return true;
  }(writer));
  // Waits for one request more than have been counted so far, so the first send has reached the
  // server before the second press.
  ASSERT_TRUE(http.waitForRequests(int(http.requestCount()) + 1));
  ASSERT_TRUE(writer->isSending());
  // This runs to its end while the first answer is still held, so the second press returns at once
  // and does not wait for its turn.
  runToEnd(writer->sendForm());
  EXPECT_EQ(http.requestsTo("/setboxmessage").size(), 1);
  // Exactly one answer was being held, which confirms again that one message was posted.
  EXPECT_EQ(http.releaseHeld(), 1);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return sending->done(); }));
  // Counted again after the first send has finished, in case the second press had only been put
  // off until then.
  EXPECT_EQ(http.requestsTo("/setboxmessage").size(), 1);
  EXPECT_FALSE(writer->isSending());
}

TEST(FormRequiredCheck, OnlyMissingValuesOfTheRightItemsStopASend) {
  // The value defaults to JSON null, the state of an item that was never filled in.
  const auto item = [](std::int64_t index, const QString& type, bool required, std::int64_t parent = -1,
                       Json value = Json()) {
    auto i = std::make_shared<MovableBoxData>();
    i->index = index;
    i->type = type;
    i->bNecessity = required;
    i->parentIndex = parent;
    i->value = std::move(value);
    return i;
  };
  using tixo::box::box_send::firstMissingRequired;
  struct Case {
    const char* what;
    QList<MovableBoxDataPtr> items;
    // The index of the item that stops the send, or nothing when the send may go on.
    std::optional<std::int64_t> stops;
  };
  // The second and third cases differ only in the group: a required mark with no value stops the
  // send at index 1 when its group is required too, and is passed over when it is not. Required
  // groups, approvals and signatures do not stop it by themselves. In the last case item 0 is also
  // empty but not required, so the answer is 1.
  const QList<Case> cases = {
      {"a required radio group alone", {item(0, "radio", true), item(1, "checkbox", false, 0)}, std::nullopt},
      {"a required mark under a required group", {item(0, "radio", true), item(1, "checkbox", true, 0)}, 1},
      {"a required mark under a group that is not",
       {item(0, "radio", false), item(1, "checkbox", true, 0)},
       std::nullopt},
      {"under a required approval", {item(0, "approval", true), item(1, "signature", true, 0)}, std::nullopt},
      {"a required signature under a required group",
       {item(0, "radio", true), item(1, "signature", true, 0)},
       std::nullopt},
      {"an empty text counts as given", {item(0, "text", true, -1, "")}, std::nullopt},
      {"a text never filled", {item(0, "text", false), item(1, "text", true)}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(firstMissingRequired(c.items), c.stops) << c.what;
}
