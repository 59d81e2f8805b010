// The file cards and the box messages of the chat bubble: the size labels,
// the kinds' thumbnails, a desktop save into the downloads folder under a
// safe name that is remembered and then opened and shown (program kinds are
// saved and only shown), received box messages drawn as received without
// touching the pooled box, the deleted-box display state and the fetch that
// ends it, the box progress in the status block, and the cards drawn at the
// three widths.

#include "bubble_support.h"

#include "api_test_support.h"
#include "box/lists/box_card_widget.h"
#include "box/lists/box_list_hooks.h"
#include "box/lists/box_list_screens.h"
#include "box/lists/box_rcv_card_widget.h"
#include "bubble/bubble_attachment.h"
#include "bubble/bubble_box.h"
#include "chatroom/chat_room_list_view.h"
#include "foundation/folders.h"
#include "foundation/json_write.h"
#include "foundation/preferences.h"
#include "foundation/preferences_store.h"
#include "platform/file_manager.h"
#include "platform/system_launcher.h"
#include "state/box_interface_provider.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/screens.h"
#include "support/wait.h"
#include "widgets/navigator.h"
#include "widgets/pdf_viewer_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTest>

#include <cmath>
#include <limits>

namespace bubble_test {
namespace {

using namespace std::chrono_literals;
using tixo::api::test::run;
using tixo::bubble::Action;
using tixo::bubble::ElementKind;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;
namespace prefs = tixo::foundation::lib_veko_data_shared_preference;

// The size is a Json value and not a number, so a test can pass text in its place. "filename" at
// the top is the stored code F123, while the name to show is under "infomation".
tixo::Json fileEntry(const QString& kind, const QString& address, const QString& name,
                     const QString& extension, tixo::Json size = 2048) {
  return tixo::Json{{"content_type", kind.toStdString()},
                    {"file", address.toStdString()},
                    {"filename", "F123"},
                    {"infomation",
                     {{"content_type", kind.toStdString()},
                      {"filename", name.toStdString()},
                      {"extension", extension.toStdString()},
                      {"identifier", "sorvani"},
                      {"filesize", size}}}};
}

TEST(AttachmentLabels, SizeTextsRoundHalvesAwayFromZero) {
  struct Case {
    double bytes;
    const char* text;
  };
  // The unit is chosen before rounding, so 1048575 stays in kilobytes and reads 1024.0KB. 1280
  // bytes are exactly 1.25KB and round up to 1.3. 1177.6 bytes are 1.15KB, which a double holds as
  // slightly less, yet the label must still say 1.2. Zero is written as 0.0KB and not as 0B.
  const Case cases[] = {
      {1048576, "1.0MB"},
      {1048575, "1024.0KB"},
      {1536, "1.5KB"},
      {1023, "1023B"},
      {0, "0.0KB"},
      {1280, "1.3KB"},
      {1177.6, "1.2KB"},
      {3.5 * 1048576, "3.5MB"},
      {1, "1B"},
      {1024, "1.0KB"},
      {1572864 + 52429, "1.6MB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tixo::bubble::attachmentSizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
  EXPECT_EQ(tixo::bubble::attachmentSizeText(std::numeric_limits<double>::quiet_NaN()),
            QStringLiteral("NaN"));

  const QString address = QStringLiteral("https://x/getfile");
  EXPECT_EQ(tixo::bubble::attachmentSizeLabel(fileEntry("DOCUMENT", address, "a.hwp", "hwp", 1048576)),
            QStringLiteral("용량: 1.0MB"));
  // A size that is missing or not a number counts as nothing.
  EXPECT_EQ(tixo::bubble::attachmentSizeLabel(fileEntry("DOCUMENT", address, "a.hwp", "hwp", "12")),
            QStringLiteral("용량: 0.0KB"));
  EXPECT_EQ(tixo::bubble::attachmentSizeLabel(tixo::Json{{"content_type", "DOCUMENT"}}),
            QStringLiteral("용량: 0.0KB"));
  // Both the folder part and the extension are left out of the shown name.
  EXPECT_EQ(
      tixo::bubble::attachmentDisplayName(fileEntry("DOCUMENT", address, "folder/가정통신문.pdf", "pdf")),
      QStringLiteral("가정통신문"));
  EXPECT_EQ(tixo::bubble::attachmentDisplayName(tixo::Json{{"content_type", "DOCUMENT"}}), QString());
}

TEST(AttachmentLabels, VideosAndPdfPagesHaveThumbnails) {
  const QString address = QStringLiteral("https://x/getfile");
  // The extension is written "Pdf" on purpose: letter case must not matter. The code in the
  // address is the stored F123, not the shown file name.
  EXPECT_TRUE(tixo::bubble::attachmentThumbnailAddress(fileEntry("DOCUMENT", address, "a.pdf", "Pdf"))
                  .contains(QStringLiteral("type=pdf_thumb&code=F123")));
  EXPECT_TRUE(tixo::bubble::attachmentThumbnailAddress(fileEntry("VIDEO", address, "a.mp4", "mp4"))
                  .contains(QStringLiteral("type=video_thumb&code=F123")));
  // For documents the extension decides, so an hwp file of the same kind as the PDF above gets no
  // thumbnail.
  EXPECT_TRUE(
      tixo::bubble::attachmentThumbnailAddress(fileEntry("DOCUMENT", address, "a.hwp", "hwp")).isEmpty());
  EXPECT_TRUE(
      tixo::bubble::attachmentThumbnailAddress(fileEntry("ARCHIVE", address, "a.zip", "zip")).isEmpty());
  EXPECT_EQ(tixo::bubble::attachmentLook(QStringLiteral("EXECUTEABLE")).icon, QStringLiteral("apps"));
  // A kind that is not known still gets a look, with this colour.
  EXPECT_EQ(tixo::bubble::attachmentLook(QStringLiteral("SOMETHING")).color, QColor::fromRgba(0xFFE066E5));
}

// --- the desktop cards ---

class AttachmentCards : public BubbleTest {
 protected:
  void SetUp() override {
    // The base comes first because it installs the holder and the callbacks that bubbleOf needs.
    BubbleTest::SetUp();
    auto loading = tixo::PreferencesStore::getInstance();
    // Runs the loading task to its end. A load that gave no value becomes null and stops the test
    // in the next line.
    store = run(std::move(loading))->value.value_or(nullptr);
    ASSERT_NE(store, nullptr);
    // The answer repeats the query, so the content of a saved file tells which address it came
    // from: "file code=L1" for address("L1").
    server.setResponder("/getfile", [](const tixo::test::RecordedRequest& r) {
      return FakeAnswer::text("file " + r.query, 200, "application/octet-stream");
    });
    // The fakes note what would be opened or revealed, so nothing on the test machine is started.
    tixo::platform::setSystemLauncher(&launcher);
    tixo::platform::setFileManager(&files);
  }
  void TearDown() override {
    // The registered pointers lead to members of this fixture, so they are taken back before the
    // fixture is destroyed.
    tixo::platform::setSystemLauncher(nullptr);
    tixo::platform::setFileManager(nullptr);
    BubbleTest::TearDown();
  }
  QString address(const char* code) const {
    return server.url(QStringLiteral("/getfile"), false).toString() + QStringLiteral("?code=") +
           QString::fromLatin1(code);
  }
  ChatMessagePtr messageWith(const QString& code, const tixo::Json& entry) {
    const ChatMessagePtr m = text(code, QStringLiteral("8"), QString());
    // The entry's own content_type picks the list it goes into. An entry without that field cannot
    // be passed here.
    m->attachmentsOfKind(QString::fromStdString(entry["content_type"].get<std::string>())).push_back(entry);
    return m;
  }
  // Builds a fresh layout on every call, so the result shows the message's state at that moment,
  // such as saved or not saved.
  tixo::bubble::BubbleLayout layoutOf(const ChatMessagePtr& m) {
    tixo::bubble::BubbleEnv env;
    env.desktop = true;
    return tixo::bubble::layoutBubble(bubbleOf({m}, 0, 390), env, 390);
  }
  // Returns a pointer into the given layout, so the caller must keep that layout alive while using
  // it. Elements other than buttons are skipped even if they carry the same action.
  static const tixo::bubble::Element* withAction(const tixo::bubble::BubbleLayout& layout, Action action) {
    for (const tixo::bubble::Element& e : layout.elements)
      if (e.action == action && e.kind == ElementKind::button) return &e;
    return nullptr;
  }
  static QStringList buttonTexts(const tixo::bubble::BubbleLayout& layout) {
    QStringList out;
    for (const tixo::bubble::Element& e : layout.elements)
      if (e.kind == ElementKind::button && e.text) out << e.text->shownText();
    return out;
  }
  // Acts as a click on a desktop card: finds the button in a new layout, runs its action and waits
  // for the end. It returns false when the card has no such button.
  bool press(const ChatMessagePtr& m, Action action) {
    const tixo::bubble::BubbleLayout layout = layoutOf(m);
    const tixo::bubble::Element* button = withAction(layout, action);
    if (!button) return false;
    tixo::bubble::AttachmentContext context;
    context.relayout = [this] { ++relayouts; };
    // The message, the element and the context are taken by value, so the coroutine owns them and
    // does not depend on the local layout or on captures.
    auto running = [](ChatMessagePtr message, tixo::bubble::Element e,
                      tixo::bubble::AttachmentContext c) -> QCoro::Task<int> {
      auto acting = tixo::bubble::runAttachmentAction(message, e, c);
      co_await acting;
      co_return 0;
    }(m, *button, context);
    // Allows up to 30 seconds and reports whether the action finished in that time, not whether it
    // succeeded: a failed download also returns true.
    return run(std::move(running), 30s)->done();
  }

  tixo::PreferencesStore* store = nullptr;
  FakeHttpServer server;
  tixo::platform::FakeSystemLauncher launcher;
  tixo::platform::FakeFileManager files;
  int relayouts = 0;
};

TEST_F(AttachmentCards, SaveWritesTheSafeNameIntoDownloadsRemembersItAndThenOffersOpenAndShow) {
  // The name tries to climb out of the folder and holds a colon. The saved name drops the leading
  // path and turns the colon into an underscore.
  const ChatMessagePtr m = messageWith(
      QStringLiteral("501"), fileEntry("DOCUMENT", address("L1"), "../../가정통신문:4월.hwp", "hwp"));
  EXPECT_EQ(buttonTexts(layoutOf(m)),
            (QStringList{QStringLiteral("다른 이름으로 저장"), QStringLiteral("저장")}));
  // A tap on a card that was not saved does nothing.
  const QString saved = tixo::platform::downloadsDir() + QStringLiteral("/가정통신문_4월.hwp");
  // fileFirst is the main button, although it is listed last: it saves while there is no file and
  // opens once there is one. fileSecond shows the file in its folder.
  ASSERT_TRUE(press(m, Action::fileFirst));
  ASSERT_TRUE(QFileInfo::exists(saved))
      << QDir(tixo::platform::downloadsDir()).entryList().join(u',').toStdString();
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "file code=L1");
  // The path is remembered under the room and the message code, so it can be found without the
  // message object.
  EXPECT_EQ(prefs::getVekoPreferString(QStringLiteral("chat_FileCache"), kRoom, QStringLiteral("501")),
            saved);
  EXPECT_EQ(m->extras().cachedFilePath, saved);
  // A save also opens the file straight away, so there is one entry here before the open button
  // was ever pressed.
  EXPECT_EQ(launcher.openedFiles, QStringList{saved});
  EXPECT_FALSE(m->isProcessing);
  EXPECT_GE(relayouts, 2);  // the ring on, and off again

  // Saved: "열기" and "파일보기".
  EXPECT_EQ(buttonTexts(layoutOf(m)), (QStringList{QStringLiteral("파일보기"), QStringLiteral("열기")}));
  ASSERT_TRUE(press(m, Action::fileSecond));
  EXPECT_EQ(files.revealed, QStringList{saved});
  ASSERT_TRUE(press(m, Action::fileFirst));
  EXPECT_EQ(launcher.openedFiles, (QStringList{saved, saved}));

  // The record outlives the message object; a record whose file went is
  // dropped and the card offers "저장" again.
  const ChatMessagePtr again = messageWith(
      QStringLiteral("501"), fileEntry("DOCUMENT", address("L1"), "../../가정통신문:4월.hwp", "hwp"));
  // This is a new object with the same code 501 and no path of its own, so the buttons can come
  // only from the stored record.
  EXPECT_EQ(buttonTexts(layoutOf(again)), (QStringList{QStringLiteral("파일보기"), QStringLiteral("열기")}));
  ASSERT_TRUE(QFile::remove(saved));
  const ChatMessagePtr gone = messageWith(
      QStringLiteral("501"), fileEntry("DOCUMENT", address("L1"), "../../가정통신문:4월.hwp", "hwp"));
  // Laying out the card is what notices the missing file. The layout has to come before the next
  // check, which expects the record to be gone.
  EXPECT_EQ(buttonTexts(layoutOf(gone)),
            (QStringList{QStringLiteral("다른 이름으로 저장"), QStringLiteral("저장")}));
  EXPECT_EQ(prefs::getVekoPreferString(QStringLiteral("chat_FileCache"), kRoom, QStringLiteral("501")),
            QString());
}

// Two messages with different codes share one file name. The first keeps the name and the second
// gets " (1)" before the extension, and each message remembers its own path.
TEST_F(AttachmentCards, ASecondSaveOfTheSameNameDoesNotOverwriteTheFirst) {
  const ChatMessagePtr first =
      messageWith(QStringLiteral("601"), fileEntry("ARCHIVE", address("A1"), "사진.zip", "zip"));
  const ChatMessagePtr second =
      messageWith(QStringLiteral("602"), fileEntry("ARCHIVE", address("A2"), "사진.zip", "zip"));
  ASSERT_TRUE(press(first, Action::fileFirst));
  ASSERT_TRUE(press(second, Action::fileFirst));
  EXPECT_EQ(first->extras().cachedFilePath, tixo::platform::downloadsDir() + QStringLiteral("/사진.zip"));
  EXPECT_EQ(second->extras().cachedFilePath,
            tixo::platform::downloadsDir() + QStringLiteral("/사진 (1).zip"));
}

TEST_F(AttachmentCards, AProgramIsSavedButNeverLaunched) {
  // The kind and the extension are both covered: 702 has the kind UNDEFINED but ends in sh, and
  // 703 claims to be a document and has "pdf" in its name but ends in bat.
  for (const auto& [code, kind, name, ext] :
       {std::tuple{"701", "EXECUTEABLE", "setup.exe", "exe"}, std::tuple{"702", "UNDEFINED", "run.sh", "sh"},
        std::tuple{"703", "DOCUMENT", "letter.pdf.bat", "bat"}}) {
    const ChatMessagePtr m = messageWith(QString::fromLatin1(code),
                                         fileEntry(kind, address(code), QString::fromLatin1(name), ext));
    ASSERT_TRUE(press(m, Action::fileFirst)) << name;
    const QString saved = tixo::platform::downloadsDir() + u'/' + QString::fromLatin1(name);
    EXPECT_TRUE(QFileInfo::exists(saved)) << name;
    // Where another file would be opened after the save, a program is shown in its folder instead.
    EXPECT_TRUE(files.revealed.contains(saved)) << name;
    // "열기" on the saved program shows it again; it never runs.
    ASSERT_TRUE(press(m, Action::fileFirst)) << name;
    // Once from the save and once from the press on the saved card.
    EXPECT_EQ(files.revealed.count(saved), 2) << name;
  }
  EXPECT_TRUE(launcher.openedFiles.isEmpty()) << launcher.openedFiles.join(u',').toStdString();
}

TEST_F(AttachmentCards, AFailedDownloadRecordsNothingAndClearsTheRing) {
  server.setAnswer("/missing", FakeAnswer::text("no", 404));
  const ChatMessagePtr m = messageWith(
      QStringLiteral("801"),
      fileEntry("DOCUMENT", server.url(QStringLiteral("/missing"), false).toString(), "a.txt", "txt"));
  ASSERT_TRUE(press(m, Action::fileFirst));
  // The path is an optional that stays unset after a failure, so the card offers saving again.
  EXPECT_FALSE(m->extras().cachedFilePath);
  EXPECT_FALSE(tixo::bubble::isDownloadingAttachment(*m));
  EXPECT_TRUE(launcher.openedFiles.isEmpty());
  EXPECT_EQ(buttonTexts(layoutOf(m)),
            (QStringList{QStringLiteral("다른 이름으로 저장"), QStringLiteral("저장")}));
}

TEST_F(AttachmentCards, FilesOfOneKindStandSideBySideAndAnEntryWithoutKindHasNoCard) {
  const ChatMessagePtr m = text(QStringLiteral("901"), QStringLiteral("8"), QString());
  m->attachmentsOfKind(QStringLiteral("DOCUMENT"))
      .push_back(fileEntry("DOCUMENT", address("D1"), "a.pdf", "pdf"));
  m->attachmentsOfKind(QStringLiteral("DOCUMENT"))
      .push_back(fileEntry("DOCUMENT", address("D2"), "b.hwp", "hwp"));
  // This entry has no content_type, so it must not add a card to the two documents.
  m->attachmentsOfKind(QStringLiteral("SOUND")).push_back(tixo::Json{{"file", "x"}});
  const tixo::bubble::BubbleLayout layout = layoutOf(m);
  QList<QRectF> cards;
  int thumbs = 0;
  for (const tixo::bubble::Element& e : layout.elements) {
    if (e.kind == ElementKind::fileCard) cards << e.rect;
    if (e.kind == ElementKind::fileThumb) ++thumbs;
  }
  ASSERT_EQ(cards.size(), 2);
  // The same top and a greater left edge mean that the second card stands beside the first and not
  // below it.
  EXPECT_DOUBLE_EQ(cards[0].top(), cards[1].top());
  EXPECT_GT(cards[1].left(), cards[0].right());
  EXPECT_EQ(thumbs, 1);  // the PDF's page
  // A message still on its way rings every card.
  const ChatMessagePtr sending = text(QStringLiteral("temporary_code_11111"), kMe, QString());
  sending->attachmentsOfKind(QStringLiteral("VIDEO"))
      .push_back(fileEntry("VIDEO", address("V"), "a.mp4", "mp4"));
  for (const tixo::bubble::Element& e : layoutOf(sending).elements)
    if (e.kind == ElementKind::fileBadge) {
      // Tag 1 on the badge stands for the ring. The temporary code marks a message that is still
      // being sent.
      EXPECT_EQ(e.tag, 1);
    }
}

TEST_F(AttachmentCards, OnAPhoneATapDownloadsOnceAtATimeAndAPdfOpensInTheViewer) {
  // The variable is read from the process environment, so it stays set for later tests unless it
  // is removed, as the end of this test does.
  qputenv("TIXO_PLATFORM", "android");
  installPdfViewerScreens();
  // The stack is declared before the navigator that points to it, so it is destroyed after it.
  QStackedWidget stack;
  tixo::shell::StackNavigator navigator(&stack);
  tixo::shell::setNavigator(&navigator);
  // Acts as a tap on a phone card. Unlike press, it starts the action and returns at once, so a
  // second tap can be made while the first is running.
  const auto tap = [this](const ChatMessagePtr& m) {
    tixo::bubble::BubbleEnv env;
    env.desktop = false;
    const tixo::bubble::BubbleLayout layout = tixo::bubble::layoutBubble(bubbleOf({m}, 0, 390), env, 390);
    EXPECT_TRUE(buttonTexts(layout).isEmpty());  // phones have no buttons
    const tixo::bubble::Element* card = nullptr;
    for (const tixo::bubble::Element& e : layout.elements)
      if (e.kind == ElementKind::fileCard) card = &e;
    tixo::bubble::AttachmentContext context;
    context.desktop = false;
    context.relayout = [this] { ++relayouts; };
    return tixo::api::test::start([](ChatMessagePtr message, tixo::bubble::Element e,
                                     tixo::bubble::AttachmentContext c) -> QCoro::Task<int> {
      auto acting = tixo::bubble::runAttachmentAction(message, e, c);
      co_await acting;
      co_return 0;
    }(m, *card, context));
  };
  // The 300 ms delay keeps the first download running while the second tap is made.
  server.setAnswer("/slow", FakeAnswer::delayed(FakeAnswer::text("slow file"), 300ms));
  const ChatMessagePtr doc = messageWith(
      QStringLiteral("1001"),
      fileEntry("DOCUMENT", server.url(QStringLiteral("/slow"), false).toString(), "알림장.hwp", "hwp"));
  auto first = tap(doc);
  // The message is marked as downloading before tap returns. The second tap relies on this, since
  // it comes before any event is handled.
  EXPECT_TRUE(tixo::bubble::isDownloadingAttachment(*doc));
  auto second = tap(doc);  // while the first runs: nothing
  EXPECT_TRUE(tixo::test::waitUntil([&] { return first->done() && second->done(); }));
  EXPECT_FALSE(tixo::bubble::isDownloadingAttachment(*doc));
  // A single request shows that the second tap ended without starting a download of its own.
  EXPECT_EQ(server.requestsTo("/slow").size(), 1);
  // On a phone the file goes into the documents folder and not into downloads as on the desktop.
  EXPECT_TRUE(QFileInfo::exists(tixo::platform::documentsDir() + QStringLiteral("/알림장.hwp")));

  const ChatMessagePtr pdf =
      messageWith(QStringLiteral("1002"), fileEntry("DOCUMENT", address("P1"), "시간표.pdf", "pdf"));
  auto opened = tap(pdf);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return opened->done(); }));
  // A PDF is downloaded first and then opens in the app's own viewer, which becomes the one screen
  // on the stack.
  EXPECT_EQ(navigator.stackNames(), QStringList{QStringLiteral("pdf_viewer")});
  EXPECT_EQ(pdf->extras().cachedFilePath, tixo::platform::documentsDir() + QStringLiteral("/시간표.pdf"));
  // The navigator is local, so it is unregistered before it is destroyed.
  tixo::shell::setNavigator(nullptr);
  qunsetenv("TIXO_PLATFORM");
}

// --- box messages ---

BoxMainPtr boxOf(const QString& code, const QString& owner, const QString& type, int items) {
  auto box = std::make_shared<BoxMain>();
  box->boxCode = code;
  box->groupCode = kGroup;
  box->userCode = owner;
  box->type = type;
  box->title = QStringLiteral("현장체험학습 참가 안내");
  box->desc = QStringLiteral("준비물을 확인해 주세요.");
  // The number of items matters for the progress: with none there is nothing to answer, and
  // reading is what counts.
  for (int i = 0; i < items; ++i) box->contents << tixo::Json{{"index", i}, {"type", "text"}};
  box->receivers.groupCode = kGroup;
  box->receivers.boxCode = code;
  return box;
}

BoxUserResponsePtr answerOf(const QString& box, const QString& res, const QString& user,
                            const QString& status, const QString& sender = QStringLiteral("8")) {
  auto r = std::make_shared<BoxUserResponse>();
  r->boxCode = box;
  r->resCode = res;
  r->groupCode = kGroup;
  r->userCode = user;
  r->senderCode = sender;
  r->status = status;
  return r;
}

ChatMessagePtr boxMessage(const QString& code, const QString& sender, const QString& boxcode) {
  const ChatMessagePtr m = text(code, sender, QStringLiteral("현장체험학습 참가 안내"));
  // The box code in the extras is the only tie between a message and its box. The box itself is
  // looked up by that code.
  m->editExtras().boxcode = boxcode;
  return m;
}

// The box pools and the box links are shared by the whole process, so they are cleared before and
// after each test. Otherwise a box from one test could be found in the next.
class BoxBubbles : public BubbleTest {
 protected:
  void SetUp() override {
    BubbleTest::SetUp();
    BOX_INTERFACE_INSTANCE().install();
    BOX_INTERFACE_INSTANCE().clearPools();
    tixo::bubble::clearBoxLinks();
  }
  void TearDown() override {
    tixo::bubble::clearBoxLinks();
    BOX_INTERFACE_INSTANCE().clearPools();
    BubbleTest::TearDown();
  }
  tixo::bubble::BubbleLayout layoutOf(const ChatMessagePtr& m, double width = 390) {
    tixo::bubble::BubbleEnv env;
    return tixo::bubble::layoutBubble(bubbleOf({m}, 0, width), env, width);
  }
};

TEST_F(BoxBubbles, AReceivedBoxMessageIsShownAsReceivedAndThePooledBoxKeepsItsType) {
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  holder.addUserBoxPool(boxOf(QStringLiteral("B1"), QStringLiteral("8"), QStringLiteral("BOXMESSAGE"), 1));
  // My own answer to a box sent by "8" is what makes the box a received one.
  holder.addUserRCVBoxPool(
      answerOf(QStringLiteral("B1"), QStringLiteral("R1"), kMe, QStringLiteral("UNREAD")));
  const ChatMessagePtr m = boxMessage(QStringLiteral("11"), QStringLiteral("8"), QStringLiteral("B1"));
  // The layout creates the link between message and box, and existingBoxLinkOf only looks it up,
  // so the layout has to come first.
  const tixo::bubble::BubbleLayout layout = layoutOf(m);
  EXPECT_EQ(layout.kind, tixo::bubble::ContentKind::box);
  const tixo::bubble::BoxLinkPtr link = tixo::bubble::existingBoxLinkOf(*m);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->displayType, QStringLiteral("RCV_BOXMESSAGE"));
  EXPECT_TRUE(link->showsReceivedCard());
  // The "RCV_" form is held in the link alone. The pooled box is shared with other users of the
  // pool, so its type must stay as it was.
  EXPECT_EQ(holder.findBox(QStringLiteral("B1"))->type, QStringLiteral("BOXMESSAGE"));
  EXPECT_EQ(link->currentBox->type, QStringLiteral("BOXMESSAGE"));  // the copy keeps it too
  EXPECT_EQ(m->message, QStringLiteral("현장체험학습 참가 안내"));

  // A received form shows the sender's card (and opens the check screen).
  holder.addUserBoxPool(
      boxOf(QStringLiteral("B2"), QStringLiteral("8"), QStringLiteral("FORM_BOXMESSAGE"), 1));
  holder.addUserRCVBoxPool(answerOf(QStringLiteral("B2"), QStringLiteral("R2"), kMe, QStringLiteral("READ")));
  const ChatMessagePtr form = boxMessage(QStringLiteral("12"), QStringLiteral("8"), QStringLiteral("B2"));
  // Called for its side effect, the link that is read next.
  layoutOf(form);
  const tixo::bubble::BoxLinkPtr formLink = tixo::bubble::existingBoxLinkOf(*form);
  ASSERT_TRUE(formLink);
  EXPECT_EQ(formLink->displayType, QStringLiteral("RCV_FORM_BOXMESSAGE"));
  // A received form differs from a plain received box: its display type also gets the prefix, but
  // it uses the sender's card and carries no answer.
  EXPECT_FALSE(formLink->showsReceivedCard());
  EXPECT_FALSE(formLink->currentBoxUserResponse);
  EXPECT_EQ(holder.findBox(QStringLiteral("B2"))->type, QStringLiteral("FORM_BOXMESSAGE"));

  // The display rule on its own.
  const auto own = answerOf(QStringLiteral("B3"), QStringLiteral("R3"), kMe, QStringLiteral("DONE"), kMe);
  EXPECT_EQ(tixo::bubble::boxDisplayType(QStringLiteral("RCV_FORM_BOXMESSAGE"), own.get(), kMe),
            QStringLiteral("FORM_BOXMESSAGE"));
  EXPECT_EQ(tixo::bubble::boxDisplayType(QStringLiteral("PUBLIC"), own.get(), QStringLiteral("8")),
            QStringLiteral("PUBLIC"));
  // Without an answer nothing marks the box as received, so the type is passed through unchanged.
  EXPECT_EQ(tixo::bubble::boxDisplayType(QStringLiteral("BOXMESSAGE"), nullptr, kMe),
            QStringLiteral("BOXMESSAGE"));
}

TEST_F(BoxBubbles, TheProgressInTheStatusBlock) {
  struct Case {
    const char* name;
    const char* type;
    int items;
    QStringList statuses;
    bool mine;
    bool approvalRejected;
    tixo::bubble::BoxProgress::Show show;
    const char* label;
    int total, answered;
  };
  using Show = tixo::bubble::BoxProgress::Show;
  // Each row gives the number of items, the receivers' statuses and what the status block should
  // show. When all have finished, the owner sees a label and a receiver sees nothing. With no
  // items, READ is enough to finish. A rejected approval asks for a label with no text, even
  // though one answer is still open.
  const Case cases[] = {
      {"two of three done", "BOXMESSAGE", 2, {"DONE", "DONE", "UNREAD"}, true, false, Show::graph, "", 3, 2},
      {"all done, owner",
       "BOXMESSAGE",
       2,
       {"DONE", "DONE", "DONE"},
       true,
       false,
       Show::label,
       "완료\n3개",
       3,
       3},
      {"all done, receiver",
       "BOXMESSAGE",
       2,
       {"DONE", "DONE", "DONE"},
       false,
       false,
       Show::nothing,
       "",
       3,
       3},
      {"no items, all read, owner",
       "BOXMESSAGE",
       0,
       {"READ", "READ"},
       true,
       false,
       Show::label,
       "모두\n읽음",
       2,
       0},
      {"no items, all read, receiver",
       "BOXMESSAGE",
       0,
       {"READ", "READ"},
       false,
       false,
       Show::nothing,
       "",
       2,
       0},
      {"no items, one unread", "BOXMESSAGE", 0, {"READ", "UNREAD"}, true, false, Show::graph, "", 2, 2},
      {"no answers", "BOXMESSAGE", 1, {}, true, false, Show::label, "완료\n0개", 0, 0},
      {"rejected form", "FORM_BOXMESSAGE", 1, {"DONE", "UNREAD"}, true, true, Show::label, "", 2, 1},
  };
  for (const Case& c : cases) {
    const QString owner = c.mine ? kMe : QStringLiteral("8");
    BoxMainPtr box = boxOf(QStringLiteral("P"), owner, QString::fromLatin1(c.type), c.items);
    int n = 0;
    for (const QString& s : c.statuses) {
      ++n;
      // The answers are put straight into the box, since boxProgressOf reads the box it is given
      // and needs no pool.
      box->responseList << answerOf(QStringLiteral("P"), QString::number(n), QStringLiteral("u%1").arg(n), s);
    }
    if (c.approvalRejected) {
      box->hasApproval = true;
      ApprovalInfo info;
      info.approval_status = QStringLiteral("REJECTED");
      box->approvalInfo = info;
    }
    const tixo::bubble::BoxProgress p = tixo::bubble::boxProgressOf(*box, box->type, c.mine);
    EXPECT_EQ(p.show, c.show) << c.name;
    EXPECT_EQ(p.label, QString::fromUtf8(c.label)) << c.name;
    EXPECT_EQ(p.total, c.total) << c.name;
    // The answered count is compared just for graphs. In the other rows that number has no effect
    // on the result.
    if (c.show == Show::graph) {
      EXPECT_EQ(p.answered, c.answered) << c.name;
    }
  }

  // In the bubble: a graph beside the owner's card, no unread count.
  BoxMainPtr box = boxOf(QStringLiteral("B9"), kMe, QStringLiteral("BOXMESSAGE"), 1);
  BOX_INTERFACE_INSTANCE().addUserBoxPool(box);
  // Here the answers go through the pool, so this part also checks that they reach the copy of the
  // box held by the link.
  BOX_INTERFACE_INSTANCE().addAllUserRCVBoxPool(
      {answerOf(QStringLiteral("B9"), QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("DONE"), kMe),
       answerOf(QStringLiteral("B9"), QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("UNREAD"),
                kMe),
       answerOf(QStringLiteral("B9"), QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("READ"),
                kMe)});
  const ChatMessagePtr m = boxMessage(QStringLiteral("21"), kMe, QStringLiteral("B9"));
  // Three unread members would give the count "3" beside an ordinary message. The loop below
  // checks that no text shows it, because the graph takes its place.
  m->editExtras().unreads = {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10")};
  const tixo::bubble::BubbleLayout layout = layoutOf(m);
  int graphs = 0;
  bool openBox = false;
  for (const tixo::bubble::Element& e : layout.elements) {
    // Three answers, one each of DONE, UNREAD and READ, give the label "3,1,1".
    if (e.kind == ElementKind::boxProgress && e.label == QStringLiteral("3,1,1")) ++graphs;
    if (e.action == Action::openBox) openBox = true;
    if (e.kind == ElementKind::text && e.text) {
      EXPECT_NE(e.text->shownText(), QStringLiteral("3"));
    }
  }
  // Collected for the failure message, so a wrong label can be read from the test output.
  QStringList shown;
  for (const tixo::bubble::Element& e : layout.elements)
    if (e.kind == ElementKind::boxProgress) shown << e.label;
  const tixo::bubble::BoxLinkPtr link = tixo::bubble::existingBoxLinkOf(*m);
  EXPECT_EQ(graphs, 1) << shown.join(u'|').toStdString() << " kind " << int(layout.kind) << " responses "
                       << (link && link->currentBox ? link->currentBox->responseList.size() : -1) << " type "
                       << (link ? link->displayType.toStdString() : "");
  EXPECT_TRUE(openBox);
}

TEST_F(BoxBubbles, AMissingBoxShowsTheDeletedNoteUntilTheFetchFindsItAlive) {
  FakeHttpServer api;
  tixo::api::test::pointApiAt(api.port());
  tixo::Json answer = tixo::Json::array();
  // The answer is captured by reference, so changing the variable later changes what the server
  // sends. It starts as an empty array, which means that no such box exists.
  api.setResponder("/getboxbycode", [&answer](const tixo::test::RecordedRequest&) {
    return FakeAnswer::json(QByteArray::fromStdString(tixo::jsonText(answer)));
  });
  api.setResponder("/getboxresponse",
                   [](const tixo::test::RecordedRequest&) { return FakeAnswer::json("[]"); });

  const ChatMessagePtr m = boxMessage(QStringLiteral("31"), QStringLiteral("8"), QStringLiteral("404"));
  // The box is not in the pool, so this layout starts the fetch. Until it ends the message is
  // drawn as text with the deleted note.
  const tixo::bubble::BubbleLayout first = layoutOf(m);
  EXPECT_EQ(first.kind, tixo::bubble::ContentKind::text);
  bool note = false;
  for (const tixo::bubble::Element& e : first.elements)
    if (e.kind == ElementKind::text && e.text && e.text->shownText() == tixo::bubble::kDeletedBoxNote)
      note = true;
  EXPECT_TRUE(note);
  // The note belongs to the display alone. The stored message must not be overwritten, or its text
  // would be lost when the box turns out to exist.
  EXPECT_EQ(m->message, QStringLiteral("현장체험학습 참가 안내"));  // the record keeps its text
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !tixo::bubble::existingBoxLinkOf(*m)->fetching; }));
  // The empty answer confirms the state, so the note stays after the fetch is over.
  EXPECT_TRUE(tixo::bubble::existingBoxLinkOf(*m)->deleted);
  EXPECT_EQ(tixo::bubble::shownMessageText(*m), tixo::bubble::kDeletedBoxNote);

  // The next message of a live box on the server: linked once it arrives.
  BoxMainPtr live = boxOf(QStringLiteral("405"), QStringLiteral("8"), QStringLiteral("BOXMESSAGE"), 0);
  live->modifyDate = live->insertDate = tixo::DateTime::now();
  // From here on the server knows box 405. The second message has another code, so its first
  // layout starts a fetch of its own.
  answer = tixo::Json::array({live->toJson()});
  const ChatMessagePtr later = boxMessage(QStringLiteral("32"), QStringLiteral("8"), QStringLiteral("405"));
  // Even a live box is drawn as text at first, because the layout does not wait for the server.
  EXPECT_EQ(layoutOf(later).kind, tixo::bubble::ContentKind::text);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return tixo::bubble::existingBoxLinkOf(*later)->boxLinked; }));
  EXPECT_FALSE(tixo::bubble::existingBoxLinkOf(*later)->deleted);
  EXPECT_EQ(tixo::bubble::shownMessageText(*later), later->message);
  // A new layout is needed to see the change, since the earlier one was made before the box
  // arrived.
  EXPECT_EQ(layoutOf(later).kind, tixo::bubble::ContentKind::box);
  // The fetch also adds the box to the shared pool, where other messages with the same code can
  // find it.
  EXPECT_TRUE(BOX_INTERFACE_INSTANCE().findBox(QStringLiteral("405")));
}

// --- the cards drawn ---

class BubbleCardsList : public BoxBubbles {
 protected:
  void SetUp() override {
    BoxBubbles::SetUp();
    view = std::make_unique<tixo::chatroom::ChatMessageListView>();
    view->setPictureSource(&pictures);
    view->setBackground(QColor::fromRgba(0xFFC9D8EA));
    view->setItemBuilder(
        [this](int row) { return bubbleOf(model.messages, row, view->viewport()->width()); });
    view->setModel(&model);
    view->resize(390, 1500);
    view->show();
  }
  void TearDown() override {
    // The view goes before the pools are cleared, so its cards no longer exist when their boxes
    // are removed.
    view.reset();
    BoxBubbles::TearDown();
  }
  MemoryPictures pictures;
  MessagesModel model;
  std::unique_ptr<tixo::chatroom::ChatMessageListView> view;
};

TEST_F(BubbleCardsList, FileCardsAndBoxCardsAtThreeWidths) {
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  holder.addUserBoxPool(boxOf(QStringLiteral("C1"), QStringLiteral("8"), QStringLiteral("BOXMESSAGE"), 1));
  holder.addUserRCVBoxPool(
      answerOf(QStringLiteral("C1"), QStringLiteral("R1"), kMe, QStringLiteral("UNREAD")));
  BoxMainPtr mine = boxOf(QStringLiteral("C2"), kMe, QStringLiteral("BOXMESSAGE"), 2);
  mine->title = QStringLiteral("학부모 상담 주간 참석 여부");
  holder.addUserBoxPool(mine);
  // One answer in each state, so my own box is drawn with a graph and not with a finished label.
  holder.addAllUserRCVBoxPool(
      {answerOf(QStringLiteral("C2"), QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("DONE"), kMe),
       answerOf(QStringLiteral("C2"), QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("UNREAD"),
                kMe),
       answerOf(QStringLiteral("C2"), QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("READ"),
                kMe)});

  // The three sizes used here cover the three units: 183500 bytes read 179.2KB, 3145728 read 3.0MB
  // and the 900 of the program below read 900B.
  const ChatMessagePtr files = text(QStringLiteral("41"), QStringLiteral("8"), QString());
  files->attachmentsOfKind(QStringLiteral("DOCUMENT"))
      .push_back(fileEntry("DOCUMENT", "https://x/f", "4월 가정통신문.pdf", "pdf", 183500));
  files->attachmentsOfKind(QStringLiteral("SOUND"))
      .push_back(fileEntry("SOUND", "https://x/s", "합창 연습.m4a", "m4a", 3145728));
  const ChatMessagePtr program = text(QStringLiteral("42"), kMe, QString());
  program->attachmentsOfKind(QStringLiteral("EXECUTEABLE"))
      .push_back(fileEntry("EXECUTEABLE", "https://x/e", "설치 프로그램.exe", "exe", 900));
  const ChatMessagePtr received = boxMessage(QStringLiteral("43"), QStringLiteral("8"), QStringLiteral("C1"));
  const ChatMessagePtr sent = boxMessage(QStringLiteral("44"), kMe, QStringLiteral("C2"));
  // No box C404 is in the pool, so this row stands for the deleted note and is not counted among
  // the cards awaited below.
  const ChatMessagePtr gone = boxMessage(QStringLiteral("45"), QStringLiteral("8"), QStringLiteral("C404"));
  model.setMessages({gone, sent, received, program, files});
  for (int width : {390, 700, 1000}) {
    view->resize(width, 1900);
    // Box cards are widgets that appear after the layout, so the picture waits for two of them,
    // the received box and the sent one.
    tixo::test::waitUntil([&] { return view->boxCardHost()->cards().size() >= 2; });
    tixo::test::spinEventLoop();
    save(view.get(), QStringLiteral("bubble_cards_%1").arg(width));
  }
  // The received box shows the received card, the own box the box card.
  ASSERT_TRUE(view->boxCardHost()->cardOf(received.get()));
  // The casts tell the two classes apart: a received box uses BoxRCVCardWidget and my own uses
  // BoxCardWidget.
  EXPECT_TRUE(qobject_cast<BoxRCVCardWidget*>(view->boxCardHost()->cardOf(received.get())));
  EXPECT_TRUE(qobject_cast<BoxCardWidget*>(view->boxCardHost()->cardOf(sent.get())));
  EXPECT_TRUE(view->boxCardHost()->cardOf(received.get())->isVisible());
}

TEST_F(BubbleCardsList, TheSendersCardOpensTheCheckScreenOnceAndItsCloseSyncsTheBoxPools) {
  tixo::box::box_list_screens::installBoxListScreens();
  QStackedWidget stack;
  tixo::shell::StackNavigator navigator(&stack);
  tixo::shell::setNavigator(&navigator);
  tixo::test::registerScreenNamed(QStringLiteral("bubble_test_room"),
                                  [](const QVariantMap&) { return new QWidget; });
  // A plain screen stands for the room at index 0. The check screen then opens at index 1, and
  // closing it has something to return to.
  navigator.push(tixo::test::screenNamed(QStringLiteral("bubble_test_room")));
  int syncs = 0;
  // Replaces the real synchronisation with a counter. The hook keeps the lambda and a reference to
  // syncs, so it is reset at the end, before the local counter is gone.
  tixo::box::box_list_hooks::hooks().updateBoxPool = [&syncs](QString,
                                                              QString) -> QCoro::Task<QList<BoxMainPtr>> {
    ++syncs;
    co_return QList<BoxMainPtr>{};
  };
  BoxMainPtr mine = boxOf(QStringLiteral("S1"), kMe, QStringLiteral("BOXMESSAGE"), 1);
  BOX_INTERFACE_INSTANCE().addUserBoxPool(mine);
  const ChatMessagePtr sent = boxMessage(QStringLiteral("51"), kMe, QStringLiteral("S1"));
  model.setMessages({sent});
  // The card is made once the row has been laid out, so the test waits for it before tapping.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view->boxCardHost()->cardOf(sent.get()) != nullptr; }));
  auto* card = qobject_cast<BoxCardWidget*>(view->boxCardHost()->cardOf(sent.get()));
  ASSERT_NE(card, nullptr);
  card->tap();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        // value(1) gives an empty string while the stack has one screen, so polling before the
        // push is no error.
        return navigator.stackNames().value(1) == QLatin1String(tixo::box::box_list_screens::kCheckView);
      },
      5s));
  // The flag stays set as long as the screen is open. This is what makes the second tap and the
  // double tap below do nothing.
  EXPECT_TRUE(sent->isProcessing);
  // A second tap while the screen is open does nothing.
  card->tap();
  card->doubleTap();
  tixo::test::spinEventLoop();
  EXPECT_EQ(navigator.stackNames().size(), 2);
  // The screen's close action: back, the flag cleared, the pools synchronised.
  const std::function<void()> close = tixo::box::box_list_screens::closeActionOf(navigator.current().args);
  ASSERT_TRUE(close);
  close();
  EXPECT_EQ(navigator.stackNames(), QStringList{QStringLiteral("bubble_test_room")});
  EXPECT_FALSE(sent->isProcessing);
  // Going back and clearing the flag happen within the call, but the synchronisation is a
  // coroutine and is waited for. The hook must stay in place until it has run.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return syncs == 1; }));
  tixo::box::box_list_hooks::resetHooks();
  tixo::shell::setNavigator(nullptr);
}

}  // namespace
}  // namespace bubble_test
