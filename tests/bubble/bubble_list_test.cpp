// The painted message list: a room of every kind drawn at the three widths,
// taps reaching the bubble's callbacks (resend once until the message is
// registered again), swipes that answer, the position kept while pictures
// arrive and older messages load above, and scrolling to any distance.

#include "bubble_support.h"

#include "bubble/bubble_style.h"
#include "bubble/bubble_swipe.h"
#include "chatroom/chat_room_list_view.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/wait.h"

#include <QMouseEvent>
#include <QTest>

namespace bubble_test {
namespace {

using namespace std::chrono_literals;

// Hours before 9 fall on the previous UTC day: kstTime(28, 8, 30) gives "2024-04-27
// 23:30:00.000Z". Building the wall time as Qt::UTC keeps the time zone of the test machine out of
// the sum.
QString kstTime(int day, int hour, int minute) {
  // Korean wall time as UTC text (9 hours earlier).
  const QDateTime kst(QDate(2024, 4, day), QTime(hour, minute), Qt::UTC);
  return kst.addSecs(-9 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u'Z';
}

// Puts a real list view over an in-memory model and picture source. The view keeps pointers to
// both, so it is declared after them: members are destroyed in reverse order, and the view goes
// first.
class BubbleList : public BubbleTest {
 protected:
  void SetUp() override {
    // The base must run first, because the item builder set below calls bubbleOf, which reads the
    // callbacks and the user pool prepared there.
    BubbleTest::SetUp();
    view = std::make_unique<tixo::chatroom::ChatMessageListView>();
    view->setPictureSource(&pictures);
    view->setBackground(QColor::fromRgba(0xFFC9D8EA));  // the room's default colour
    // The width is read from the viewport on each call, not captured once, so rows built after a
    // resize get the new width.
    view->setItemBuilder(
        [this](int row) { return bubbleOf(model.messages, row, view->viewport()->width()); });
    tixo::chatroom::WelcomeFacts facts;
    facts.privateType = QStringLiteral("0");
    facts.roomType = QStringLiteral("1");
    facts.userDesc = QStringLiteral("김선생");
    facts.groupName = QStringLiteral("타익소 중학교");
    view->setWelcome(facts);
    view->setModel(&model);
    view->resize(390, 760);
    view->show();
    tixo::test::spinEventLoop();
  }
  void TearDown() override {
    // The base spins the event loop, so the view is destroyed before it. No late event can then
    // reach a view whose test is over.
    view.reset();
    BubbleTest::TearDown();
  }

  // n numbered texts, codes first..first+n-1 (oldest first), newest first in the list.
  ChatMessageList numbered(int n, int first = 1) {
    // Counts down so that the newest code lands in row 0: numbered(60, 41) gives codes 100 to 41,
    // with code 80 in row 20.
    ChatMessageList out;
    for (int i = n - 1; i >= 0; --i) {
      const int code = first + i;
      // Codes divisible by three are mine, the rest come from "8". The time is derived from the
      // code and stays a valid clock time: code 125 gives 8 + 2 = 10 o'clock and minute 5. The
      // hour wraps after 17, so code 600 is back at 8:00.
      out << text(QString::number(code), code % 3 == 0 ? kMe : QStringLiteral("8"),
                  QStringLiteral("메시지 %1번").arg(code), kstTime(29, 8 + (code / 60) % 10, code % 60));
    }
    return out;
  }

  // Element rectangles are measured from the top of their row, so the row's own top is added to
  // get a point in the viewport. The horizontal position needs no shift.
  QPoint centreOf(int row, const tixo::bubble::Element& e) {
    const QRectF r = view->rowRect(row);
    return (e.rect.center() + QPointF(0, r.top())).toPoint();
  }
  // Returns the first element of that kind, or null. The pointer leads into the row's layout
  // rather than to a copy, so look the element up again after anything that may lay the row out
  // anew.
  const tixo::bubble::Element* find(int row, tixo::bubble::ElementKind kind) {
    const tixo::bubble::BubbleLayout& layout = view->layoutOf(row);
    for (const tixo::bubble::Element& e : layout.elements)
      if (e.kind == kind) return &e;
    return nullptr;
  }
  void click(const QPoint& at) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    tixo::test::spinEventLoop();
  }

  MemoryPictures pictures;
  MessagesModel model;
  std::unique_ptr<tixo::chatroom::ChatMessageListView> view;
};

TEST_F(BubbleList, ARoomOfEveryKindIsDrawnAtThreeWidths) {
  ChatMessageList list;
  // Messages are written below from oldest to newest and prepended, which leaves the list newest
  // first as the model expects. The returned pointer shares the message with the list, so later
  // edits to it show up there too.
  const auto add = [&](ChatMessagePtr m) {
    list.prepend(m);
    return m;
  };
  add(text(QStringLiteral("101"), QStringLiteral("8"), QStringLiteral("좋은 아침입니다. 오늘도 힘내요!"),
           kstTime(28, 8, 30)));
  add(text(QStringLiteral("102"), QStringLiteral("8"), QStringLiteral("체육복 꼭 챙기세요."),
           kstTime(28, 8, 31)));
  add(text(QStringLiteral("103"), kMe, QStringLiteral("네, 알겠습니다! 😀 준비물도 확인했어요."),
           kstTime(29, 9, 2)));
  add(text(QStringLiteral("104"), QStringLiteral("9"), QString::fromUtf8("😀😀😀"), kstTime(29, 9, 3)));
  const ChatMessagePtr reply =
      add(text(QStringLiteral("105"), QStringLiteral("9"), QStringLiteral("제 준비물은 실내화랑 물병이에요."),
               kstTime(29, 9, 4)));
  // Names message 103, which is in the same list, so the answered message can be found among the
  // neighbours handed to the builder.
  reply->editExtras().parent = QStringLiteral("103");
  const ChatMessagePtr photo =
      add(text(QStringLiteral("106"), QStringLiteral("8"), QStringLiteral("사진"), kstTime(29, 9, 5)));
  attach(photo, QStringLiteral("IMAGE"), QStringLiteral("https://example.test/class.png"));
  pictures.serve(QStringLiteral("https://example.test/class.png"), solid(640, 400, 0xFF4E7BC8));
  const ChatMessagePtr gif = add(text(QStringLiteral("107"), kMe, QStringLiteral("사진"), kstTime(29, 9, 6)));
  attach(gif, QStringLiteral("IMAGE"), QStringLiteral("https://example.test/dance.gif"),
         QStringLiteral("gif"));
  pictures.serve(QStringLiteral("https://example.test/dance.gif"), solid(300, 300, 0xFFE46C4E));
  const ChatMessagePtr svg =
      add(text(QStringLiteral("108"), QStringLiteral("8"), QStringLiteral("사진"), kstTime(29, 9, 7)));
  // The "fail:" prefix makes MemoryPictures answer with the failed state, so this row is drawn as
  // a picture that could not be loaded.
  attach(svg, QStringLiteral("IMAGE"), QStringLiteral("fail:https://example.test/missing.svg"),
         QStringLiteral("svg"));
  const ChatMessagePtr web =
      add(text(QStringLiteral("109"), QStringLiteral("9"),
               QStringLiteral("https://www.school.example/letters/12"), kstTime(29, 9, 8)));
  web->editExtras().linkdatas.push_back(link(QStringLiteral("4월 가정통신문"),
                                             QStringLiteral("현장체험학습 안내와 준비물"),
                                             QStringLiteral("https://www.school.example/letters/12"),
                                             QStringLiteral("https://example.test/letter.jpg"), 255));
  pictures.serve(QStringLiteral("https://example.test/letter.jpg"), solid(800, 420, 0xFF7FB069));
  const ChatMessagePtr doc =
      add(text(QStringLiteral("110"), QStringLiteral("8"), QStringLiteral("문서"), kstTime(29, 9, 9)));
  attach(doc, QStringLiteral("DOCUMENT"), QStringLiteral("https://example.test/letter.txt"),
         QStringLiteral("txt"));
  const ChatMessagePtr failed = add(text(QStringLiteral("temporary_code_12345"), kMe,
                                         QStringLiteral("보내지 못한 메시지"), kstTime(29, 9, 10)));
  failed->isFailed = true;
  const ChatMessagePtr unread =
      add(text(QStringLiteral("111"), kMe, QStringLiteral("내일 봬요!"), kstTime(30, 9, 11)));
  unread->editExtras().unreads = {QStringLiteral("8"), QStringLiteral("9")};
  model.setMessages(list);
  // These pictures are for looking at and nothing is asserted on them. The bounds are checked
  // afterwards, at the narrowest width, where an overflow is most likely.
  for (int width : {390, 700, 1000}) {
    view->resize(width, 1500);
    tixo::test::spinEventLoop();
    save(view.get(), QStringLiteral("bubble_kinds_%1").arg(width));
  }
  // Nothing is laid out wider than the view.
  view->resize(390, 1500);
  for (int row = 0; row < model.rowCount(); ++row) {
    for (const tixo::bubble::Element& e : view->layoutOf(row).elements) {
      // The search frame is exempt from the bounds. Other elements may pass the edges by half a
      // pixel, which leaves room for fractional positions.
      if (e.kind == tixo::bubble::ElementKind::searchFrame) continue;
      EXPECT_LE(e.rect.right(), 390.5) << row << " kind " << int(e.kind);
      EXPECT_GE(e.rect.left(), -0.5) << row << " kind " << int(e.kind);
    }
  }
}

TEST_F(BubbleList, ResendIsTappedOnceUntilTheRoomRegistersTheMessageAgain) {
  const ChatMessagePtr failed = text(QStringLiteral("temporary_code_54321"), kMe, QStringLiteral("실패"));
  failed->isFailed = true;
  model.setMessages({failed});
  tixo::test::spinEventLoop();
  // Searches the current layout each time. A tap changes what the row shows, so an element found
  // before it may no longer be there.
  const auto retryButton = [&]() -> const tixo::bubble::Element* {
    for (const tixo::bubble::Element& e : view->layoutOf(0).elements)
      if (e.action == tixo::bubble::Action::retry) return &e;
    return nullptr;
  };
  ASSERT_NE(retryButton(), nullptr);
  click(centreOf(0, *retryButton()));
  ASSERT_EQ(calls.filter(QStringLiteral("retry:")).size(), 1) << calls.join(',').toStdString();
  // The recorded onRetry only notes the call, so the flag was set by the tap handling itself and
  // not by the callback.
  EXPECT_TRUE(failed->isProcessing);
  EXPECT_NE(find(0, tixo::bubble::ElementKind::spinner), nullptr);
  save(view.get(), QStringLiteral("bubble_resend_processing"));
  // The button is still in the layout while the message is processing. The second tap reaches it
  // but must not add a second "retry:" entry.
  click(centreOf(0, *retryButton()));
  EXPECT_EQ(calls.filter(QStringLiteral("retry:")).size(), 1);
  // The room registers it again (the flag clears): the button acts again.
  failed->isProcessing = false;
  // The flag was changed directly on the message, so the view is told to build the row again
  // before the next tap.
  view->invalidateMessage(failed.get());
  click(centreOf(0, *retryButton()));
  EXPECT_EQ(calls.filter(QStringLiteral("retry:")).size(), 2);
  // Delete always acts.
  for (const tixo::bubble::Element& e : view->layoutOf(0).elements) {
    if (e.action != tixo::bubble::Action::remove) continue;
    click(centreOf(0, e));
    // Leave the loop at once: the click spins the event loop and may replace the layout being
    // walked.
    break;
  }
  EXPECT_EQ(calls.filter(QStringLiteral("delete:")).size(), 1);
}

TEST_F(BubbleList, TheAvatarAndTheReplyPreviewCallBack) {
  const ChatMessagePtr parent =
      text(QStringLiteral("50"), QStringLiteral("8"), QStringLiteral("질문 있어요"));
  const ChatMessagePtr reply = text(QStringLiteral("51"), QStringLiteral("9"), QStringLiteral("답변입니다"));
  reply->editExtras().parent = QStringLiteral("50");
  // Newest first: the reply is row 0 and the message it answers is row 1.
  model.setMessages({reply, parent});
  tixo::test::spinEventLoop();
  const tixo::bubble::Element* avatar = find(0, tixo::bubble::ElementKind::avatar);
  ASSERT_NE(avatar, nullptr);
  click(centreOf(0, *avatar));
  EXPECT_TRUE(calls.contains(QStringLiteral("profile:51"))) << calls.join(',').toStdString();
  const tixo::bubble::Element* panel = find(0, tixo::bubble::ElementKind::replyPanel);
  ASSERT_NE(panel, nullptr);
  // Emptied so that the entries checked next can come only from the press on the preview.
  calls.clear();
  // Press and release are sent apart so that the callbacks can be checked while the button is
  // still down. The jump carries the parent's code 50, but the unfocus carries the reply's own
  // code 51.
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0, *panel));
  // The preview answers the press itself, with the answered message.
  EXPECT_TRUE(calls.contains(QStringLiteral("toParent:50"))) << calls.join(',').toStdString();
  EXPECT_TRUE(calls.contains(QStringLiteral("unfocus:51")));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0, *panel));
  // A double click on the text bubble answers (desktop).
  calls.clear();
  const tixo::bubble::Element* ground = find(0, tixo::bubble::ElementKind::ground);
  // The point lies 6 left of and 4 above the bottom right corner of the ground, so it is on the
  // bubble but away from the preview panel and the middle of the text.
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                     (ground->rect.bottomRight() + QPointF(-6, -4 + view->rowRect(0).top())).toPoint());
  EXPECT_TRUE(calls.contains(QStringLiteral("reply:51"))) << calls.join(',').toStdString();
}

TEST_F(BubbleList, ASwipePastTheThresholdAnswersOnceAndSlidesBack) {
  // Drives the slide back, so the test decides how much time passes. The detector is used here
  // without a view.
  tixo::test::FakeClock clock;
  tixo::bubble::VekoSwipeDetector swipe;
  int replies = 0;
  swipe.onSwipeReply = [&] { ++replies; };
  // 79.5 to the left arms it; the release answers once.
  swipe.pointerDown();
  swipe.dragStart(QPointF(300, 100), 0);
  swipe.dragUpdate(QPointF(220.5, 100), -79.5, 40);
  EXPECT_TRUE(swipe.swipeArmed());
  EXPECT_TRUE(swipe.dragEnd());
  EXPECT_EQ(replies, 1);
  EXPECT_FALSE(swipe.swipeArmed());
  clock.advance(300ms);
  // Together with the 300 ms above, five frames of 16 ms make 380 ms, by which time the bubble
  // must be back at 0.
  for (int i = 0; i < 5; ++i) clock.advance(16ms);
  EXPECT_EQ(swipe.dragOffset(), 0);
  // 100 to the left stops at 80.
  swipe.pointerDown();
  swipe.dragStart(QPointF(300, 100), 1000);
  // The pointer travels 100 but the offset is held at -80, so the bubble cannot be pulled further
  // than that.
  swipe.dragUpdate(QPointF(200, 100), -100, 1040);
  EXPECT_EQ(swipe.dragOffset(), -80);
  // Back to 50 before the release: armed, but no answer.
  swipe.dragUpdate(QPointF(230, 100), 30, 1060);
  // Arming lasts for the whole drag even when the bubble moves back. The release must therefore
  // look at the final offset as well, and here it answers nothing.
  EXPECT_TRUE(swipe.swipeArmed());
  EXPECT_FALSE(swipe.dragEnd());
  EXPECT_EQ(replies, 1);
  // To the right nothing moves.
  clock.advance(400ms);
  swipe.pointerDown();
  swipe.dragStart(QPointF(100, 100), 2000);
  swipe.dragUpdate(QPointF(160, 100), 60, 2040);
  EXPECT_EQ(swipe.dragOffset(), 0);
  EXPECT_FALSE(swipe.dragEnd());
  EXPECT_EQ(replies, 1);
}

TEST_F(BubbleList, ADragToTheLeftOnABubbleAnswersIt) {
  model.setMessages({text(QStringLiteral("60"), QStringLiteral("8"), QStringLiteral("스와이프해 보세요"))});
  tixo::test::spinEventLoop();
  const tixo::bubble::Element* ground = find(0, tixo::bubble::ElementKind::ground);
  ASSERT_NE(ground, nullptr);
  const QPoint from = (ground->rect.center() + QPointF(0, view->rowRect(0).top())).toPoint();
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
  for (int i = 1; i <= 10; ++i) {
    // A move event names no button as its cause but lists the left one as held. Without the held
    // button it would be plain hovering and not a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(from.x() - i * 10, from.y()),
                     view->viewport()->mapToGlobal(QPointF(from.x() - i * 10, from.y())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
  }
  // Ten steps of 10 make 100 to the left, held at -80. This is checked before the release, which
  // starts the slide back.
  EXPECT_EQ(view->swipe()->dragOffset(), -80);
  save(view.get(), QStringLiteral("bubble_swiped"));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, from - QPoint(100, 0));
  EXPECT_EQ(calls.filter(QStringLiteral("reply:60")).size(), 1) << calls.join(',').toStdString();
}

TEST_F(BubbleList, OlderMessagesLoadingAboveAndPicturesArrivingLeaveTheScreenInPlace) {
  model.setMessages(numbered(60, 41));
  tixo::test::spinEventLoop();
  // Scroll back a little way: row 20 at the middle.
  view->jumpToIndex(20, 0.5);
  const ChatMessagePtr anchor = model.messages.at(20);
  const QRectF before = view->rowRect(20);
  ASSERT_FALSE(before.isEmpty());
  // Forty older messages arrive above.
  model.appendOlder(numbered(40, 1));
  tixo::test::spinEventLoop();
  EXPECT_EQ(model.messages.at(20), anchor);
  EXPECT_EQ(view->rowRect(20), before);
  // A picture message on screen above the anchor grows when its picture comes.
  const ChatMessagePtr photo = model.messages.at(24);
  attach(photo, QStringLiteral("IMAGE"), QStringLiteral("https://example.test/late.png"));
  view->invalidateMessage(photo.get());
  tixo::test::spinEventLoop();
  // Measured after the attachment was added, while its picture is still loading. Only the change
  // made by the arriving picture is then compared.
  const QRectF held = view->rowRect(20);
  const qreal photoBefore = view->rowRect(24).height();
  pictures.serve(QStringLiteral("https://example.test/late.png"), solid(400, 1200, 0xFF123456));
  tixo::test::spinEventLoop();
  EXPECT_GT(view->rowRect(24).height(), photoBefore);
  EXPECT_EQ(view->rowRect(20), held) << "the rows under the picture moved";
  // A new message at the bottom while reading back: the screen stays.
  model.prepend(text(QStringLiteral("999"), QStringLiteral("8"), QStringLiteral("새 메시지")));
  tixo::test::spinEventLoop();
  // The new message takes row 0 and pushes the anchor from row 20 to 21. Its number changes, but
  // its place on the screen must not.
  EXPECT_EQ(model.messages.at(21), anchor);
  EXPECT_EQ(view->rowRect(21), held);
}

TEST_F(BubbleList, NewMessagesFollowWhileTheNewestIsInView) {
  model.setMessages(numbered(30));
  tixo::test::spinEventLoop();
  ASSERT_TRUE(view->isAtNewest());
  model.prepend(text(QStringLiteral("100"), kMe, QStringLiteral("방금 보낸 메시지")));
  tixo::test::spinEventLoop();
  EXPECT_TRUE(view->isAtNewest());
  EXPECT_EQ(view->visibleItems().first().index, 0);
}

TEST_F(BubbleList, AnyRowIsReachedAtAnyDistanceAndOnlyRowsOnScreenAreLaidOut) {
  model.setMessages(numbered(5000));
  tixo::test::spinEventLoop();
  // A running count of layouts. The later check subtracts this value, so it covers just the
  // layouts made by the jump.
  const int made = view->layoutsMade();
  EXPECT_LT(made, 200) << "rows far off screen were laid out";
  view->jumpToIndex(4321, 0.5);
  tixo::test::spinEventLoop();
  const QRectF r = view->rowRect(4321);
  ASSERT_FALSE(r.isEmpty());
  EXPECT_NEAR(r.bottom(), view->viewport()->height() * 0.5, 1.0);
  EXPECT_LT(view->layoutsMade() - made, 200);
  // The welcome block is the top of the list.
  view->jumpToIndex(5000, 0);
  tixo::test::spinEventLoop();
  EXPECT_GE(view->rowRect(5000).top(), -0.5);
  EXPECT_NEAR(view->rowRect(5000).top(), 0, 0.5) << "a gap above the top of the list";
  save(view.get(), QStringLiteral("bubble_list_top"));
  // And an animated scroll across the whole room arrives.
  tixo::test::FakeClock clock;
  bool arrived = false;
  // The view and the flag are parameters, not captures. A coroutine copies its parameters into its
  // own frame, but captures live in the lambda object, and this temporary one is gone after the
  // statement while the scroll is still running.
  auto scrolling = [](tixo::chatroom::ChatMessageListView* v, bool* done) -> QCoro::Task<> {
    co_await v->scrollToIndex(0, 0.01, 333ms);
    *done = true;
  }(view.get(), &arrived);
  // Forty frames of 16 ms allow 640 ms for a scroll of 333 ms, and the loop ends as soon as it
  // arrives.
  for (int i = 0; i < 40 && !arrived; ++i) clock.advance(16ms);
  EXPECT_TRUE(arrived);
  EXPECT_EQ(view->visibleItems().first().index, 0);
}

TEST_F(BubbleList, AnSvgAnsweringNotFoundShowsTheBrokenPictureIcon) {
  tixo::test::FakeHttpServer server;
  server.setAnswer("/missing.svg", tixo::test::FakeAnswer::text("not here", 404));
  server.setAnswer("/logo.svg",
                   tixo::test::FakeAnswer::text(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" )"
                                                R"(height="10"><rect width="10" height="10" )"
                                                R"(fill="#2E7D32"/></svg>)",
                                                200, "image/svg+xml"));
  tixo::bubble::NetworkPictureSource network;
  view->setPictureSource(&network);
  const QString missing = server.url(QStringLiteral("/missing.svg"), false).toString();
  const QString logo = server.url(QStringLiteral("/logo.svg"), false).toString();
  const ChatMessagePtr broken = text(QStringLiteral("70"), QStringLiteral("8"), QStringLiteral("사진"));
  attach(broken, QStringLiteral("IMAGE"), missing, QStringLiteral("svg"));
  const ChatMessagePtr drawn = text(QStringLiteral("71"), QStringLiteral("8"), QStringLiteral("사진"));
  attach(drawn, QStringLiteral("IMAGE"), logo, QStringLiteral("svg"));
  model.setMessages({drawn, broken});
  tixo::test::spinEventLoop();
  // Both answers arrive over HTTP, so the source is polled until one address has failed and the
  // other has loaded. Only then is the picture taken.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return network.svg(missing, 100).state == tixo::bubble::PictureSource::State::failed &&
           network.svg(logo, 100).state == tixo::bubble::PictureSource::State::loaded;
  })) << server.requestCount();
  const QImage image = save(view.get(), QStringLiteral("bubble_svg"));
  const tixo::bubble::Element* brokenFrame = find(1, tixo::bubble::ElementKind::svgPicture);
  const tixo::bubble::Element* drawnFrame = find(0, tixo::bubble::ElementKind::svgPicture);
  ASSERT_TRUE(brokenFrame && drawnFrame);
  // The broken picture's light icon on the dark frame; the drawing's green.
  const QRect brokenArea = brokenFrame->rect.translated(0, view->rowRect(1).top()).toAlignedRect();
  const QRect drawnArea = drawnFrame->rect.translated(0, view->rowRect(0).top()).toAlignedRect();
  // A 40 by 40 square around the centre is averaged, so the check does not hang on a single pixel
  // of the icon.
  const QColor centre = meanColor(image, QRect(brokenArea.center() - QPoint(20, 20), QSize(40, 40)));
  EXPECT_GT(centre.red(), 110) << "no broken-picture icon";
  const QColor green = meanColor(image, QRect(drawnArea.center() - QPoint(20, 20), QSize(40, 40)));
  // The fill #2E7D32 has green 125 and red 46, a difference of 79, so the margin of 40 leaves room
  // for blending.
  EXPECT_GT(green.green(), green.red() + 40) << "the drawing is not shown";
  // The network source is local to this test and the view outlives it, so the view goes back to
  // the fixture's pictures before the source is destroyed.
  view->setPictureSource(&pictures);
}

}  // namespace
}  // namespace bubble_test
