// The box card and the received-box card: their menus by box type, the
// status area's choice between texts and the bar graph, the received
// card's status words, the colours of another user's box message, the bar
// graph's parts, and the copy the menu saves.

#include "box_views_support.h"

#include "box/lists/box_card_actions.h"
#include "box/lists/box_card_rules.h"
#include "box/lists/box_card_widget.h"
#include "box/lists/box_rcv_card_widget.h"
#include "box/lists/vertical_bar_graph.h"
#include "domain/display_names.h"
#include "foundation/labels.h"
#include "foundation/labels_locale.h"
#include "support/wait.h"
#include "widgets/context_menu.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QTest>

#include <QUrlQuery>

using namespace box_views_test;
using tixo::box::box_card::MenuAction;

namespace {

class BoxCards : public BoxViewsFixture {};

QStringList labelsOf(const QList<tixo::box::box_card::MenuEntry>& entries) {
  QStringList out;
  for (const auto& e : entries) out << e.label;
  return out;
}

TEST(BoxCardMenu, TheEntriesOfEachOfTheTenBoxTypes) {
  // The owner, a teacher, by a secondary click, in a list.
  struct Case {
    const char* type;
    QStringList entries;
  };
  const QString open = QStringLiteral("열기");
  const Case cases[] = {
      {"PRIVATE",
       {"편집 하기", "복제 하기", "우리의 박스 만들기", "공유 서식 만들기", "나만의 서식 만들기", "삭제"}},
      {"PUBLIC", {open, "공유 해제", "공유 서식 만들기", "나만의 서식 만들기"}},
      {"FORM", {"우리의 박스 만들기", "공유 서식 만들기", "나만의 서식 만들기"}},
      {"PRIVATE_FORM", {"편집 하기", "우리의 박스 만들기", "서식 해제"}},
      {"PUBLIC_FORM", {open, "서식 해제"}},
      {"BOXMESSAGE", {open, "삭제"}},
      {"FORM_BOXMESSAGE", {open, "삭제"}},
      {"RCV_BOXMESSAGE", {open, "삭제"}},
      {"RCV_FORM_BOXMESSAGE", {open, "삭제"}},
      {"STUDENT_HISTORY", {"우리의 박스 만들기", "공유 서식 만들기", "나만의 서식 만들기"}},
  };
  tixo::box::box_card::MenuContext owner{.viewerOwnsBox = true, .viewerIsTeacher = true};
  for (const Case& c : cases) {
    EXPECT_EQ(labelsOf(tixo::box::box_card::menuEntries(QString::fromLatin1(c.type), owner)), c.entries)
        << c.type;
  }
  // The type each change writes.
  const auto privateEntries = tixo::box::box_card::menuEntries(QStringLiteral("PRIVATE"), owner);
  QStringList writes;
  for (const auto& e : privateEntries)
    if (!e.newType.isEmpty()) writes << e.newType;
  EXPECT_EQ(writes, (QStringList{"PUBLIC", "PUBLIC_FORM", "PRIVATE_FORM"}));
}

TEST(BoxCardMenu, WhoSeesWhichEntry) {
  // A student's secondary click on her own private box: no "우리의 박스
  // 만들기" and no "공유 서식 만들기" (teachers only).
  EXPECT_EQ(labelsOf(tixo::box::box_card::menuEntries(QStringLiteral("PRIVATE"), {.viewerOwnsBox = true})),
            (QStringList{"편집 하기", "복제 하기", "나만의 서식 만들기", "삭제"}));
  // A long press offers "우리의 박스 만들기" to anyone, "공유 해제" only to teachers.
  EXPECT_TRUE(labelsOf(tixo::box::box_card::menuEntries(QStringLiteral("PRIVATE"),
                                                        {.viewerOwnsBox = true, .fromLongPress = true}))
                  .contains("우리의 박스 만들기"));
  EXPECT_FALSE(labelsOf(tixo::box::box_card::menuEntries(QStringLiteral("PUBLIC"),
                                                         {.viewerOwnsBox = true, .fromLongPress = true}))
                   .contains("공유 해제"));
  // Another member's public box: open only; another's message: open only.
  EXPECT_EQ(labelsOf(tixo::box::box_card::menuEntries(QStringLiteral("PUBLIC"), {.viewerIsTeacher = true})),
            (QStringList{"열기"}));
  EXPECT_EQ(
      labelsOf(tixo::box::box_card::menuEntries(QStringLiteral("BOXMESSAGE"), {.viewerIsTeacher = true})),
      (QStringList{"열기"}));
  // Never "삭제" in a chat bubble.
  EXPECT_FALSE(labelsOf(tixo::box::box_card::menuEntries(
                            QStringLiteral("BOXMESSAGE"),
                            {.viewerOwnsBox = true, .viewerIsTeacher = true, .chatItem = true}))
                   .contains("삭제"));
}

TEST_F(BoxCards, WithoutFuncEnableASecondaryClickOffersNothing) {
  BoxMainPtr box = addBox("1", "PRIVATE", kMe, "내 문서");
  BoxCardWidget::Options options;
  options.func_enable = false;
  BoxCardWidget card(QString(), box, {}, {}, {}, 1.0, options);
  EXPECT_TRUE(card.menuFor(/*fromLongPress=*/false).isEmpty());
  EXPECT_FALSE(card.menuFor(/*fromLongPress=*/true).isEmpty());
}

// A card laid over a chat bubble: a right click opens the card's own menu
// with its press, and what the card stands on (the room's list, whose
// context menu is the bubble's menu) gets no context menu of its own.
TEST_F(BoxCards, ARightClickOnACardOpensOneMenuOnly) {
  BoxMainPtr box = addBox("1", "PRIVATE", kMe, "내 문서");
  struct Ground : QWidget {
    int menus = 0;
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
  } ground;
  ground.resize(400, 400);
  BoxCardWidget::Options options;
  options.isChatItem = true;
  auto* card = new BoxCardWidget(QString(), box, {}, {}, {}, 1.0, options, &ground);
  card->setGeometry(20, 20, 250, 300);
  ground.show();
  const QPoint at(60, 60);
  QTest::mousePress(card, Qt::RightButton, {}, at);
  ASSERT_TRUE(tixo::test::waitUntil([] { return vekoContextMenu().isOpen(); }));
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, card->mapToGlobal(at));
  QCoreApplication::sendEvent(card, &menu);
  QTest::mouseRelease(card, Qt::RightButton, {}, at);
  EXPECT_EQ(ground.menus, 0) << "a second menu under the card's own";
  vekoContextMenu().close();
  // The keyboard's menu key is the ground's.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, at, card->mapToGlobal(at));
  QCoreApplication::sendEvent(card, &key);
  EXPECT_EQ(ground.menus, 1);
}

TEST(VerticalBarGraphParts, FiveAnswersTwoDoneOneUnread) {
  const auto g = VerticalBarGraph::geometry(QRectF(0, 0, 100, 80), /*labelsFirst=*/true, 1.0, 5, 2, 1);
  EXPECT_DOUBLE_EQ(g.frame.height(), 50);
  EXPECT_DOUBLE_EQ(g.frame.width(), 10);
  // Red to three fifths of the height, blue over the lowest fifth, both on the bottom edge.
  EXPECT_DOUBLE_EQ(g.red.height(), 30);
  EXPECT_DOUBLE_EQ(g.blue.height(), 10);
  EXPECT_DOUBLE_EQ(g.red.bottom(), g.frame.bottom());
  EXPECT_DOUBLE_EQ(g.blue.bottom(), g.frame.bottom());
  EXPECT_EQ(g.openText, "3");
  EXPECT_EQ(g.unreadText, "1");
  // The numbers stand left of the bar.
  EXPECT_LT(g.numbers.right(), g.frame.left());
  // Nothing open and nothing unread: no bars and no numbers.
  const auto done = VerticalBarGraph::geometry(QRectF(0, 0, 100, 80), true, 2.0, 4, 4, 0);
  EXPECT_DOUBLE_EQ(done.red.height(), 0);
  EXPECT_DOUBLE_EQ(done.blue.height(), 0);
  EXPECT_TRUE(done.openText.isEmpty());
  EXPECT_TRUE(done.unreadText.isEmpty());
  EXPECT_DOUBLE_EQ(done.frame.height(), 100);  // sizes follow the scale
}

TEST_F(BoxCards, TheStatusAreaOfABoxMessageInAList) {
  struct Case {
    const char* name;
    QStringList statuses;  // of other users' answers
    int items;
    tixo::box::box_card::StatusKind kind;
    QString text;
  };
  const Case cases[] = {
      // The box's own status word ("WORKING") names the text.
      {"one answer: a text, no graph", {"UNREAD"}, 2, tixo::box::box_card::StatusKind::text, "작성 중"},
      {"two answers and items: the graph",
       {"UNREAD", "DONE"},
       2,
       tixo::box::box_card::StatusKind::barGraph,
       ""},
      {"two answers without items: a text",
       {"READ", "READ"},
       0,
       tixo::box::box_card::StatusKind::text,
       "모두 읽음"},
      {"all done: reviewed", {"DONE", "DONE", "DONE"}, 2, tixo::box::box_card::StatusKind::text, "확인 완료"},
      {"no answer: complete in its own colour", {}, 2, tixo::box::box_card::StatusKind::text, "응답 완료"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString code = QString::number(100 + n++);
    BoxMainPtr box = addBox(code, "BOXMESSAGE", kMe, "안내", {}, {}, c.items);
    int k = 0;
    for (const QString& s : c.statuses) {
      addAnswer(code + QString::number(k), box, QString::number(20 + k), s);
      ++k;
    }
    addAnswer(code + "9", box, kMe, "DONE");  // the owner's own answer never counts
    BoxCardWidget card(QString(), box, {}, {}, {}, 1.0);
    EXPECT_EQ(card.status().kind, c.kind);
    EXPECT_EQ(card.status().text, c.text);
    EXPECT_EQ(card.status().counts.total, c.statuses.size());
  }
  // Everything reviewed reads in black; nothing answered in the box's status colour.
  BoxMainPtr reviewed = addBox("120", "BOXMESSAGE", kMe, "확인", {}, {}, 1);
  addAnswer("1201", reviewed, "20", "DONE");
  BoxCardWidget reviewedCard(QString(), reviewed, {}, {}, {}, 1.0);
  EXPECT_EQ(reviewedCard.status().color, QColor(Qt::black));
  BoxMainPtr none = addBox("121", "BOXMESSAGE", kMe, "없음", {}, {}, 1);
  BoxCardWidget noneCard(QString(), none, {}, {}, {}, 1.0);
  EXPECT_EQ(noneCard.status().color, QColor::fromRgba(tixo::box::box_card::kStatusWorking));
}

TEST_F(BoxCards, TheListStatusTextFitsItsAreaInEveryLanguage) {
  // "Approval in Progress" once lost its start at the area's left edge
  // ("al in Progress"): the text wraps at its spaces and, if still too
  // wide, is drawn smaller, never cut.
  BoxMainPtr box = addBox("125", "BOXMESSAGE", kMe, "안내", {}, {}, 1);
  addAnswer("1251", box, "20", "UNREAD");
  BoxCardWidget card(QString(), box, {}, {}, {}, 1.0);
  const QRectF room = card.statusRect();
  ASSERT_FALSE(room.isEmpty());
  const char* keys[] = {"approval_in_progress", "approval_complete", "approval_done",
                        "approval_in_queue",    "rejected",          "all_read",
                        "document_reviewed",    "response_complete", "writing"};
  for (const char* lang : {"ko", "en", "ja", "vi"}) {
    tixo::app_locale::set(tixo::AppLocale{QString::fromLatin1(lang), QString()});
    for (const char* key : keys) {
      for (const QString& text : {getLocalizedLabel(QString::fromLatin1(key)),
                                  "1/2\n" + getLocalizedLabel(QString::fromLatin1(key))}) {
        SCOPED_TRACE(std::string(lang) + " " + text.toStdString());
        const QFont font = BoxCardWidget::statusFont(text, room.size(), 1.0);
        const QRectF need = QFontMetricsF(font).boundingRect(QRectF(QPointF(0, 0), room.size()),
                                                             BoxCardWidget::kStatusTextFlags, text);
        EXPECT_LE(need.width(), room.width() + 0.01);
        EXPECT_LE(need.height(), room.height() + 0.01);
      }
    }
  }
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  // A short text keeps the card's text size.
  EXPECT_EQ(BoxCardWidget::statusFont(QStringLiteral("작성 중"), room.size(), 1.0).pixelSize(), 12);
}

TEST_F(BoxCards, OtherBoxesCountTheOwnersAnswersAndShowHowManyAreComplete) {
  // Only box messages gather answers from the pool: another box carries the
  // answers it was given.
  BoxMainPtr box = addBox("130", "PRIVATE", kMe, "설문", {}, {}, 1);
  box->responseList = {addAnswer("1301", box, kMe, "DONE"), addAnswer("1302", box, "20", "DONE"),
                       addAnswer("1303", box, "21", "DONE")};
  tixo::box::box_card::CardApproval state;
  const tixo::box::box_card::StatusArea area =
      tixo::box::box_card::statusArea(*box, state, {true, kMe, false, false});
  EXPECT_EQ(area.counts.total, 3);
  EXPECT_EQ(area.text, "3개응답 완료");
  EXPECT_EQ(area.color, QColor::fromRgba(tixo::box::box_card::kApprovalRed));
}

TEST_F(BoxCards, AnotherUsersBoxMessageShowsTheReceivedColoursWithoutChangingTheBox) {
  BoxMainPtr theirs = addBox("140", "BOXMESSAGE", "8", "다른 선생님의 안내");
  BoxMainPtr mine = addBox("141", "FORM_BOXMESSAGE", kMe, "내 신청서");
  BoxCardWidget theirCard(QString(), theirs, {}, {}, {}, 1.0);
  BoxCardWidget myCard(QString(), mine, {}, {}, {}, 1.0);
  EXPECT_EQ(theirCard.displayType(), "RCV_BOXMESSAGE");
  EXPECT_EQ(theirs->type, "BOXMESSAGE");
  EXPECT_EQ(myCard.displayType(), "FORM_BOXMESSAGE");
  EXPECT_EQ(theirCard.ownerText(), getUserNameFromInfomation(app().PickUserFromPool(kGroup, "8")));
}

TEST_F(BoxCards, TheBadgeFollowsTheOpenAnswers) {
  BoxMainPtr one = addBox("150", "BOXMESSAGE", kMe, "하나");
  addAnswer("1501", one, "20", "UNREAD");
  BoxMainPtr two = addBox("151", "BOXMESSAGE", kMe, "둘");
  addAnswer("1511", two, "20", "UNREAD");
  addAnswer("1512", two, "21", "READ");
  BoxMainPtr finished = addBox("152", "BOXMESSAGE", kMe, "끝");
  addAnswer("1521", finished, "20", "DONE");
  EXPECT_EQ(BoxCardWidget(QString(), one, {}, {}, {}, 1.0).badgeIcon(),
            tixo::box::box_card::BadgeIcon::document);
  EXPECT_EQ(BoxCardWidget(QString(), two, {}, {}, {}, 1.0).badgeIcon(),
            tixo::box::box_card::BadgeIcon::documents);
  EXPECT_EQ(BoxCardWidget(QString(), finished, {}, {}, {}, 1.0).badgeIcon(),
            tixo::box::box_card::BadgeIcon::none);
}

TEST_F(BoxCards, AReceivedCardReadsItsAnswersStatus) {
  struct Case {
    const char* status;
    QString text;
    std::optional<QColor> color;
  };
  const Case cases[] = {
      {"READ", "읽음", std::nullopt},
      {"UNREAD", "안 읽음", QColor::fromRgba(tixo::box::box_card::kStatusUnread)},
      {"WORKING", "작성 중", QColor::fromRgba(tixo::box::box_card::kStatusWorking)},
      {"DONE", "응답 완료", QColor::fromRgba(tixo::box::box_card::kStatusDone)},
  };
  BoxMainPtr box = addBox("160", "BOXMESSAGE", "8", "받은 안내", {kMe}, {}, 1);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    BoxUserResponsePtr r = addAnswer(QString::number(1600 + n++), box, kMe, QString::fromLatin1(c.status));
    BoxRCVCardWidget card(QString(), {}, {}, {}, {}, 250, 1.0, r);
    EXPECT_EQ(card.statusText(), c.text);
    EXPECT_EQ(card.statusColor(), c.color);
    EXPECT_EQ(card.displayType(), "RCV_BOXMESSAGE");
    // The reply arrow until the answer is done; one menu entry, "열기".
    EXPECT_EQ(card.badgeIcon(), c.text == "응답 완료" ? tixo::box::box_card::BadgeIcon::none
                                                      : tixo::box::box_card::BadgeIcon::reply);
    EXPECT_EQ(labelsOf(card.menuFor(false)), QStringList{"열기"});
  }
}

TEST_F(BoxCards, ARequestWaitingForApprovalReadsAsQueuedThenByProgress) {
  // An approval box of teacher 8 with approvers 7 (me) and 20, and my unread answer.
  BoxMainPtr box = addBox("170", "FORM_BOXMESSAGE", "8", "결재 문서", {kMe}, {}, 0);
  box->hasApproval = true;
  box->approvalSequence = {kMe, QStringLiteral("20")};
  box->contents = {
      tixo::Json{{"type", "approval"}, {"name", "결재"}, {"pageindex", 1}, {"index", 0}, {"parentindex", -1}},
      tixo::Json{{"type", "signature"}, {"name", "1"}, {"pageindex", 1}, {"index", 1}, {"parentindex", 0}},
      tixo::Json{{"type", "signature"}, {"name", "2"}, {"pageindex", 1}, {"index", 2}, {"parentindex", 0}}};
  addAnswer("1701", box, "8", "DONE");
  BoxUserResponsePtr mine = addAnswer("1702", box, kMe, "READ");
  BoxRCVCardWidget card(QString(), {}, {}, {}, {}, 250, 1.0, mine);
  EXPECT_EQ(card.statusText(), "결재 대기 중\n결재 요청");
  BoxRCVCardWidget chat(QString(), {}, {}, {}, {}, 250, 1.0, mine, /*isChatItem=*/true);
  EXPECT_EQ(chat.statusText(), "결재\n대기\n결재\n요청");
  EXPECT_EQ(card.badgeIcon(), tixo::box::box_card::BadgeIcon::signature);
}

TEST_F(BoxCards, TheCopyIsSavedAsAPrivateBoxBeforeThePoolsAreAsked) {
  server_.setAnswer("/savebox", FakeAnswer::json(R"([{"code": "901", "tempcode": "x"}])"));
  BoxMainPtr box = addBox("180", "PRIVATE", kMe, "체험학습 신청서", {}, {}, 2);
  BoxCardWidget card(QString(), box, {}, {}, {}, 1.0);
  const auto entries = card.menuFor(false);
  const auto copy =
      std::find_if(entries.cbegin(), entries.cend(),
                   [](const tixo::box::box_card::MenuEntry& e) { return e.action == MenuAction::copy; });
  ASSERT_NE(copy, entries.cend());
  card.runMenuEntry(*copy);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !syncs.isEmpty(); }));
  const auto saves = server_.requestsTo("/savebox");
  ASSERT_EQ(saves.size(), 1);
  QByteArray body = saves[0].body;
  body.replace('+', "%20");
  const QUrlQuery form(QString::fromUtf8(body));
  EXPECT_EQ(form.queryItemValue("type", QUrl::FullyDecoded), "PRIVATE");
  EXPECT_EQ(form.queryItemValue("title", QUrl::FullyDecoded), "체험학습 신청서_사본");
  EXPECT_TRUE(form.queryItemValue("boxcode").startsWith("temporary_boxcode_"));
  EXPECT_EQ(syncs, QStringList{"G1/7"});
}

}  // namespace
