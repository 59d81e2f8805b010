// The bubble's action menu and its reactions: which entries a message
// offers by owner and schedule state, what share does after the share page,
// what reply, notice and copy do, the reactions offered and the pill under
// the bubble, and the reaction sheet's own lines.

#include "bubble_support.h"

#include "bubble/bubble_actions.h"
#include "bubble/bubble_paint.h"
#include "bubble/bubble_reactions.h"
#include "bubble/bubble_reactions_sheet.h"
#include "models/model_veko_schedule.h"
#include "state/emotion_interface_provider.h"
#include "support/fake_http_server.h"
#include "support/wait.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace bubble_test {
namespace {

using tixo::bubble::ActionMenuEntry;

// Keeps the order of the entries, so comparing the result with a list checks both which entries
// are offered and where each stands. Labels are left out and compared on their own.
QStringList keysOf(const QList<ActionMenuEntry>& entries) {
  QStringList out;
  for (const ActionMenuEntry& e : entries) out << e.key;
  return out;
}

// Only the deleted flag is set; the other fields keep their defaults, as the tests here tell
// schedules apart by nothing else.
VekoSchedulePtr schedule(bool deleted) {
  auto s = std::make_shared<VekoSchedule>();
  s->isDeleted = deleted;
  return s;
}

// Builds one reaction group with the code list and the user list the same length. The codes are
// made up from the position, so users {"8", "9"} get codes "100" and "101". An empty user list
// gives a group that exists but that nobody belongs to, which several tests use as the "nothing to
// show" case.
EmotionGroup group(const QString& expression, const QStringList& users) {
  QStringList codes;
  for (qsizetype i = 0; i < users.size(); ++i) codes << QString::number(100 + i);
  return EmotionGroup(expression, codes, users);
}

class BubbleActions : public BubbleTest {};

// The schedule entry leads the menu only for the user's own message, and only when the hint is not
// false and no extraction is running. The other four entries stay the same, in the same order, in
// every case.
TEST_F(BubbleActions, EntriesByOwnerAndScheduleState) {
  enum class Schedules { none, deletedOnly, live };
  struct Case {
    const char* name;
    QString sender;
    // Three states matter: unset still offers the schedule entry on an own message, just as true
    // does, while false takes it away.
    std::optional<bool> hint;
    bool processing;
    Schedules schedules;
    QStringList keys;
    QString scheduleLabel;  // "" when there is no schedule entry
  };
  const QStringList common{"reply", "copy", "notification", "share"};
  const QStringList withSchedule = QStringList{"schedule"} + common;
  // The label follows the schedules that are left, not the hint alone: with the hint true, one
  // live schedule gives "일정등록", while a list holding only a deleted one gives "일정확인", the same as
  // an unset hint with no schedules. The first case carries a live schedule and a true hint, yet
  // the sender "8" alone keeps the entry out.
  const Case cases[] = {
      {"another member's message", QStringLiteral("8"), true, false, Schedules::live, common, ""},
      {"another member's, hint unset", QStringLiteral("8"), std::nullopt, false, Schedules::none, common, ""},
      {"own, hint unset", kMe, std::nullopt, false, Schedules::none, withSchedule, "일정확인"},
      {"own, hint true, a schedule left", kMe, true, false, Schedules::live, withSchedule, "일정등록"},
      {"own, only a deleted schedule", kMe, true, false, Schedules::deletedOnly, withSchedule, "일정확인"},
      {"own, hint false", kMe, false, false, Schedules::none, common, ""},
      {"own, extraction running", kMe, true, true, Schedules::none, common, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Building the entries also removes deleted schedules from the message, so each case needs a
    // fresh message; a shared one would carry the previous case's changes along.
    ChatMessagePtr m = text(QStringLiteral("5"), c.sender, QStringLiteral("내일 9시 회의"));
    m->hasSchedule = c.hint;
    m->isProcessing = c.processing;
    if (c.schedules == Schedules::deletedOnly) m->editExtras().vekoSchedule = {schedule(true)};
    // A deleted schedule stands beside the live one, so the case proves that the live one decides
    // the label and that the deleted one is dropped from the list.
    if (c.schedules == Schedules::live) m->editExtras().vekoSchedule = {schedule(true), schedule(false)};
    const QList<ActionMenuEntry> entries = tixo::bubble::actionMenuEntries(*m, kMe);
    EXPECT_EQ(keysOf(entries), c.keys);
    // The first entry is the schedule entry only in the cases that name a label; in the others it
    // is "reply", whose label is not checked here.
    if (!c.scheduleLabel.isEmpty()) {
      EXPECT_EQ(entries.first().label, c.scheduleLabel);
    }
    EXPECT_EQ(entries.last().key, "share");
    EXPECT_EQ(entries.last().label, "공유하기");
    // The deleted schedules leave the message's own list.
    for (const VekoSchedulePtr& s : m->extras().vekoSchedule) EXPECT_FALSE(s->isDeleted);
  }
}

// Runs eight kinds for two senders, sixteen messages, and expects one and the same list, so
// neither the kind of content nor the owner adds or removes a row.
TEST_F(BubbleActions, EveryKindOffersReplyCopyNoticeAndShare) {
  // Pictures, files, links and plain text, own or not: the same four rows
  // under the reactions row.
  const char* kinds[] = {"IMAGE", "DOCUMENT", "VIDEO", "SOUND", "ARCHIVE", "EXECUTEABLE", "link", "text"};
  for (const char* kind : kinds) {
    for (const QString& sender : {kMe, QStringLiteral("8")}) {
      SCOPED_TRACE(std::string(kind) + " from " + sender.toStdString());
      ChatMessagePtr m = text(QStringLiteral("6"), sender, QStringLiteral("자료"));
      // Without this the user's own messages would start with the schedule entry, since an unset
      // hint offers it, and the two senders could not share one expected list.
      m->hasSchedule = false;
      const QString k = QString::fromLatin1(kind);
      if (k == QLatin1String("link")) {
        m->editExtras().linkdatas.push_back(link("제목", "설명", "https://a.example", ""));
      } else if (k != QLatin1String("text")) {
        // The address and the extension are the same for every kind, so the kind alone is what
        // varies between these messages.
        attach(m, k, QStringLiteral("https://h/f"), QStringLiteral("pdf"));
      }
      EXPECT_EQ(keysOf(tixo::bubble::actionMenuEntries(*m, kMe)),
                (QStringList{"reply", "copy", "notification", "share"}));
    }
  }
}

// The plan has one follow-up, taken by rank: a picture file first, then attachments, then links,
// then the bare text. Executables do not count as attachments to save, so a message with nothing
// else falls through to its link or its text.
TEST_F(BubbleActions, ShareFollowsTheFirstCaseThatFits) {
  struct Case {
    const char* name;
    // The attachments are added in this order, and the expected plan must not depend on it.
    QStringList kinds;
    bool withLink;
    // Handed to the plan beside the message; it is filled in only for the case that expects the
    // picture to be saved.
    QString imageFile;
    tixo::bubble::ShareFollowUp followUp;
    // Names the one kind of attachment to save; it stays empty for the other follow-ups.
    QString kind;
  };
  using F = tixo::bubble::ShareFollowUp;
  // Where two kinds of attachment compete, the lower ranked one is attached first: {"DOCUMENT",
  // "ARCHIVE"} must still give "ARCHIVE", and {"VIDEO", "SOUND"} must give "SOUND". A plan that
  // took the first attachment it met would fail these rows.
  const Case cases[] = {
      {"picture and document: the picture",
       {"IMAGE", "DOCUMENT"},
       false,
       "https://h/p.png",
       F::saveImage,
       ""},
      {"archive before document", {"DOCUMENT", "ARCHIVE"}, false, "", F::saveAttachments, "ARCHIVE"},
      {"document before sound", {"SOUND", "DOCUMENT"}, false, "", F::saveAttachments, "DOCUMENT"},
      {"sound before video", {"VIDEO", "SOUND"}, false, "", F::saveAttachments, "SOUND"},
      {"video", {"VIDEO"}, false, "", F::saveAttachments, "VIDEO"},
      {"other files", {"UNDEFINED"}, false, "", F::saveAttachments, "UNDEFINED"},
      {"executables only: the text", {"EXECUTEABLE"}, false, "", F::shareText, ""},
      {"executables and a link: the link", {"EXECUTEABLE"}, true, "", F::shareLinks, ""},
      {"plain text", {}, false, "", F::shareText, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChatMessagePtr m = text(QStringLiteral("7"), kMe, QStringLiteral("본문"));
    for (const QString& k : c.kinds) attach(m, k, QStringLiteral("https://h/") + k);
    if (c.withLink) m->editExtras().linkdatas.push_back(link("t", "d", "https://a.example", ""));
    const tixo::bubble::SharePlan plan = tixo::bubble::sharePlanOf(*m, c.imageFile);
    EXPECT_EQ(plan.followUp, c.followUp);
    EXPECT_EQ(plan.kind, c.kind);
  }
  EXPECT_EQ(tixo::bubble::savedPictureName(QStringLiteral("김선생"), QStringLiteral("2024.05.01 10:00")),
            QStringLiteral("Veko_김선생_[2024.05.01 10:00].png"));
  // An empty sender drops out together with its underscore, so the name does not become
  // "Veko__[t].png".
  EXPECT_EQ(tixo::bubble::savedPictureName(QString(), QStringLiteral("t")), QStringLiteral("Veko_[t].png"));
  // A decomposed sender name is saved composed.
  const QString decomposed = QStringLiteral("김선생").normalized(QString::NormalizationForm_D);
  // Decomposed, the three syllables become nine code units that look the same on screen. QString
  // compares code units, so this holds only if the name is composed again on the way.
  EXPECT_EQ(tixo::bubble::savedPictureName(decomposed, QStringLiteral("t")),
            QStringLiteral("Veko_김선생_[t].png"));
}

// Runs reply, notice and copy one after the other on the same message, waiting for each to finish,
// then checks the two callbacks and the clipboard together.
TEST_F(BubbleActions, ReplyAndNoticeGoToTheRoomAndCopyTakesTheText) {
  ChatMessagePtr m = text(QStringLiteral("9"), QStringLiteral("8"), QStringLiteral("복사할 글"));
  QStringList seen;
  tixo::bubble::ActionMenuContext c;
  c.message = m;
  c.onNotice = [&](const ChatMessagePtr& x) { seen << "notice:" + x->code; };
  c.onReplyEvent = [&](const ChatMessagePtr& x) { seen << "reply:" + x->code; };
  for (const QString& key :
       {tixo::bubble::kActionReply, tixo::bubble::kActionNotice, tixo::bubble::kActionCopy}) {
    // The flag is shared with the coroutine below rather than captured by reference: if the wait
    // fails and the test returns early, a coroutine that finishes later still writes to live
    // memory.
    auto done = std::make_shared<bool>(false);
    // The task and the flag are passed as parameters because a coroutine keeps its parameters in
    // its own frame. Captures would sit in the lambda object, which is gone at the end of this
    // statement while the coroutine may still be suspended.
    [](QCoro::Task<> t, std::shared_ptr<bool> d) -> QCoro::Task<> {
      co_await std::move(t);
      *d = true;
    }(tixo::bubble::runBubbleAction(key, c), done);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return *done; }));
  }
  // The order is that of the loop above, and copy adds nothing: it reaches neither callback.
  EXPECT_EQ(seen, (QStringList{"reply:9", "notice:9"}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("복사할 글"));

  // Without the room's reply callback, reply does nothing.
  c.onReplyEvent = nullptr;
  [](QCoro::Task<> t) -> QCoro::Task<> {
    co_await std::move(t);
  }(tixo::bubble::runBubbleAction(tixo::bubble::kActionReply, c));
  // Still the two calls from the loop; the cleared callback is skipped instead of being called
  // empty.
  EXPECT_EQ(seen.size(), 2);

  // A message with only documents copies its text too.
  ChatMessagePtr doc = text(QStringLiteral("10"), kMe, QStringLiteral("첨부 설명"));
  attach(doc, QStringLiteral("DOCUMENT"), QStringLiteral("https://h/d.pdf"), QStringLiteral("pdf"));
  c.message = doc;
  [](QCoro::Task<> t) -> QCoro::Task<> {
    co_await std::move(t);
  }(tixo::bubble::runBubbleAction(tixo::bubble::kActionCopy, c));
  // The clipboard holds "복사할 글" from the loop until this copy lands, so waiting for the new text
  // cannot be satisfied by the earlier one.
  EXPECT_TRUE(tixo::test::waitUntil([] { return QGuiApplication::clipboard()->text() == "첨부 설명"; }));
}

// A message with pictures puts a file URL on the clipboard rather than its text "사진". The picture
// goes from the server to a local file, and that file's address is what gets pasted.
TEST_F(BubbleActions, CopyPutsTheFirstPictureOnTheClipboardAsAFile) {
  tixo::test::FakeHttpServer http;
  QByteArray png;
  {
    // The buffer writes straight into png, and the block ends its use of the array before the
    // bytes are handed to the server.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    solid(40, 30, 0xFF3366CC).save(&buffer, "PNG");
  }
  // Both addresses answer with the same bytes, so the content of the copied file cannot tell which
  // picture was taken; the server's request log does that at the end.
  http.setAnswer("/first.png", tixo::test::FakeAnswer::text(png, 200, "image/png"));
  http.setAnswer("/second.png", tixo::test::FakeAnswer::text(png, 200, "image/png"));
  QWidget window;
  window.resize(390, 700);
  window.show();
  ChatMessagePtr m = text(QStringLiteral("15"), QStringLiteral("8"), QStringLiteral("사진"));
  attach(m, QStringLiteral("IMAGE"), http.url(QStringLiteral("/first.png"), false).toString());
  attach(m, QStringLiteral("IMAGE"), http.url(QStringLiteral("/second.png"), false).toString());
  // The clipboard belongs to the whole application. Emptying it first makes the wait for URLs
  // below depend on this copy alone.
  QGuiApplication::clipboard()->clear();
  tixo::bubble::ActionMenuContext c;
  c.anchor = &window;
  c.message = m;
  [](QCoro::Task<> t) -> QCoro::Task<> {
    co_await std::move(t);
  }(tixo::bubble::runBubbleAction(tixo::bubble::kActionCopy, c));
  ASSERT_TRUE(tixo::test::waitUntil([] {
    // The clipboard owns this object and may replace it whenever its content changes, so it is
    // asked for again on each poll and once more after the wait instead of being kept.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasUrls();
  }));
  const QList<QUrl> urls = QGuiApplication::clipboard()->mimeData()->urls();
  ASSERT_EQ(urls.size(), 1);
  EXPECT_TRUE(urls.first().isLocalFile());
  QFile copied(urls.first().toLocalFile());
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  // Byte for byte equal, so the picture was stored as it was received, not decoded and encoded
  // again.
  EXPECT_EQ(copied.readAll(), png);
  // Only the first picture was fetched.
  EXPECT_TRUE(http.requestsTo("/second.png").isEmpty());
}

// The menu leaves the schedule entry out while an extraction runs, but one may start while the
// menu is already open. The action therefore has to check the flag itself, and it answers with a
// notice.
TEST_F(BubbleActions, ScheduleWhileAnExtractionRunsAsksTheUserToWait) {
  QWidget window;
  window.resize(390, 700);
  window.show();
  ChatMessagePtr m = text(QStringLiteral("14"), kMe, QStringLiteral("다음 주 화요일 3시 상담"));
  m->isProcessing = true;  // started after the menu opened
  // The notices are recorded outside the window, so one left by an earlier action would be the
  // first() read below.
  tixo::bubble::clearShownActionNotices();
  tixo::bubble::ActionMenuContext c;
  c.anchor = &window;
  c.message = m;
  [](QCoro::Task<> t) -> QCoro::Task<> {
    co_await std::move(t);
  }(tixo::bubble::runBubbleAction(tixo::bubble::kActionSchedule, c));
  ASSERT_TRUE(tixo::test::waitUntil([] { return !tixo::bubble::shownActionNotices().isEmpty(); }));
  EXPECT_EQ(tixo::bubble::shownActionNotices().first(),
            QStringLiteral("일정 정보를 찾고있습니다. 잠시만 기다려주세요."));
  // The notice is also a real widget under the anchor's window, found by its object name at any
  // depth.
  EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("bubble_waiting_snack_bar")), nullptr);
  // The flag belongs to the extraction already under way, so turning the user away must not clear
  // it.
  EXPECT_TRUE(m->isProcessing);
}

// A choice is offered as long as the user is not in a group with that expression: with no groups
// all six remain, and with the user in every group none does.
TEST_F(BubbleActions, TheReactionsRowOffersWhatTheUserHasNotGiven) {
  EXPECT_EQ(tixo::bubble::offeredChoices({}, kMe).size(), 6);
  QList<EmotionGroup> all;
  // Filled from the choices themselves, so each expression has a group holding both the user and
  // member "8".
  for (const tixo::bubble::ReactionChoice& c : tixo::bubble::reactionChoices())
    all << group(c.expression, {kMe, "8"});
  EXPECT_TRUE(tixo::bubble::offeredChoices(all, kMe).isEmpty());
  // Another member's reactions do not take a choice away.
  EXPECT_EQ(tixo::bubble::offeredChoices(all, QStringLiteral("9")).size(), 6);
  EXPECT_TRUE(tixo::bubble::hasEmotion(all, tixo::bubble::kCheckMark, kMe));
  // The result is a JSON array with a single object, and the symbol stands in it as itself, not as
  // an escape.
  EXPECT_EQ(tixo::bubble::emotionInfoText(QStringLiteral("\U0001F44D")),
            QStringLiteral("[{\"expression\":\"👍\"}]"));
}

// Checks the pill's text by itself first, then where the pill lands in a laid out bubble for
// another member's message and for an own one.
TEST_F(BubbleActions, ThePillCountsEachSymbol) {
  struct Case {
    QString expression;
    QStringList users;
    QString text;
  };
  // A count appears only from the second user on: a heart from one user is the bare symbol, from
  // three it is the symbol followed by "3 ". The check mark leaves its symbol out of the text
  // because a badge is drawn for it, so one user gives an empty text and two give " 2 ".
  const Case cases[] = {
      {tixo::bubble::kHeart, {"8"}, tixo::bubble::kHeart},
      {tixo::bubble::kHeart, {"8", "9", kMe}, tixo::bubble::kHeart + "3 "},
      {tixo::bubble::kCheckMark, {"8"}, ""},
      {tixo::bubble::kCheckMark, {"8", "9"}, " 2 "},
  };
  for (const Case& c : cases) EXPECT_EQ(tixo::bubble::pillText(group(c.expression, c.users)), c.text);

  // Laid out: one pill under the bubble; a check group draws its badge.
  ChatMessagePtr m = text(QStringLiteral("11"), QStringLiteral("8"), QStringLiteral("좋아요"));
  tixo::bubble::VekoChatBubble b = bubbleOf({m}, 0, 390);
  // Laid out before the reactions are set, to give the height that the pill has to add to.
  const tixo::bubble::BubbleLayout plain = tixo::bubble::layoutBubble(b, {}, 390);
  // Covers the three situations at once: a group with a count, a check group whose text is empty,
  // and a group without users, which must leave no trace in the pill.
  b.reactionSummary = {group(tixo::bubble::kHeart, {"8", "9", kMe}), group(tixo::bubble::kCheckMark, {"8"}),
                       group(QStringLiteral("\U0001F622"), {})};
  const tixo::bubble::BubbleLayout laid = tixo::bubble::layoutBubble(b, {}, 390);
  // These pointers lead into the layout's own element list, so the layout must stay alive and
  // unchanged while they are read.
  const tixo::bubble::Element* pill = nullptr;
  const tixo::bubble::Element* ground = nullptr;
  int checks = 0;
  QStringList texts;
  for (const tixo::bubble::Element& e : laid.elements) {
    if (e.kind == tixo::bubble::ElementKind::reactionPill) pill = &e;
    if (e.kind == tixo::bubble::ElementKind::ground) ground = &e;
    if (e.kind == tixo::bubble::ElementKind::reactionCheck) ++checks;
    // Texts are collected only after the pill has been met. This relies on the list holding the
    // message's text before the pill and the pill before its own texts; otherwise the message
    // would be counted among them.
    if (pill && e.kind == tixo::bubble::ElementKind::text && e.text) texts << e.text->text();
  }
  ASSERT_TRUE(pill && ground);
  EXPECT_EQ(pill->action, tixo::bubble::Action::reactions);
  // The check group has one user and so no text, but its badge is still drawn.
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(texts, QStringList{tixo::bubble::kHeart + "3 "});
  EXPECT_NEAR(pill->rect.top(), ground->rect.bottom() + 5, 0.5);
  EXPECT_NEAR(pill->rect.left(), ground->rect.left() + 10, 0.5);  // another member's: 10 after the edge
  EXPECT_GT(laid.height, plain.height);
  // The pill lies below the bubble's ground, not on it, so this shows that the hit test reaches
  // past the ground.
  EXPECT_EQ(laid.hitTest(pill->rect.center())->action, tixo::bubble::Action::reactions);

  // Own message: the pill ends 8 before the bubble's right edge.
  ChatMessagePtr own = text(QStringLiteral("12"), kMe, QStringLiteral("공지 확인 부탁해요"));
  tixo::bubble::VekoChatBubble ob = bubbleOf({own}, 0, 390);
  ob.reactionSummary = {group(tixo::bubble::kCheckMark, {"8", "9"})};
  const tixo::bubble::BubbleLayout ol = tixo::bubble::layoutBubble(ob, {}, 390);
  const tixo::bubble::Element* opill = nullptr;
  const tixo::bubble::Element* oground = nullptr;
  for (const tixo::bubble::Element& e : ol.elements) {
    if (e.kind == tixo::bubble::ElementKind::reactionPill) opill = &e;
    if (e.kind == tixo::bubble::ElementKind::ground) oground = &e;
  }
  ASSERT_TRUE(opill && oground);
  // The pill of an own message is measured from the right edge, so a longer text makes it grow to
  // the left.
  EXPECT_NEAR(opill->rect.right(), oground->rect.right() - 8, 0.5);

  // No group with a user: no pill.
  ob.reactionSummary = {group(tixo::bubble::kHeart, {})};
  // The loop binds to a data member of the temporary layout, which keeps the whole temporary alive
  // until the loop ends. An accessor returning a reference would not do that.
  for (const tixo::bubble::Element& e : tixo::bubble::layoutBubble(ob, {}, 390).elements)
    EXPECT_NE(e.kind, tixo::bubble::ElementKind::reactionPill);
}

// The sheet gets one section per group that has users and offers a cancel button only in sections
// where the user is listed.
TEST_F(BubbleActions, OnlyTheUsersOwnLinesInTheSheetCanBeTakenBack) {
  QWidget window;
  window.resize(390, 800);
  window.show();
  ChatMessagePtr m = text(QStringLiteral("13"), QStringLiteral("8"), QStringLiteral("현장체험학습"));
  // The user is in the heart group only; the check group belongs to another member and the last
  // group to nobody, so two sections are expected from three groups.
  const QList<EmotionGroup> summary = {group(tixo::bubble::kHeart, {"8", kMe}),
                                       group(tixo::bubble::kCheckMark, {"9"}),
                                       group(QStringLiteral("\U0001F632"), {})};
  tixo::bubble::ReactionSheet* sheet = tixo::bubble::ReactionSheet::open(&window, m, summary);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->sections(), (QStringList{tixo::bubble::kHeart, tixo::bubble::kCheckMark}));
  EXPECT_EQ(sheet->membersOf(tixo::bubble::kHeart), (QStringList{"8", kMe}));
  EXPECT_NE(sheet->cancelButton(tixo::bubble::kHeart), nullptr);
  EXPECT_EQ(sheet->cancelButton(tixo::bubble::kCheckMark), nullptr);
  // Sections start open, so the first toggle closes one.
  EXPECT_TRUE(sheet->isSectionOpen(tixo::bubble::kCheckMark));
  sheet->toggleSection(tixo::bubble::kCheckMark);
  EXPECT_FALSE(sheet->isSectionOpen(tixo::bubble::kCheckMark));
  // Out of range values are pulled to the nearest limit instead of being refused: 0.1 becomes 0.3,
  // and 2 becomes 0.9.
  sheet->setHeightFraction(0.1);
  EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.3);
  sheet->setHeightFraction(2);
  EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.9);
  // Nothing to show: no sheet.
  EXPECT_EQ(tixo::bubble::ReactionSheet::open(&window, m, {group(tixo::bubble::kHeart, {})}), nullptr);
}

// The menu stands at the pressed point, grows away from the nearer side
// edge and stays 8 px inside the window on every side.
TEST_F(BubbleActions, TheMenuIsPlacedByItsPointInsideTheWindow) {
  // With the 8 px margin the menu's corner can lie between 8 and 360 - 8 - 220 = 132 across, and
  // between 8 and 420 - 8 - 260 = 152 down. A point at x 300 is in the right half and gives 300 -
  // 220 = 80. The middle, 180, still opens to the right and is then pulled back to 132. At (355,
  // 415) the corner would be (135, 415) and ends at (132, 152).
  const QSize area(360, 420);
  const QSize menu(220, 260);
  const struct {
    const char* name;
    QPoint point;
    QPoint corner;
  } cases[] = {
      {"in the left half: to the right of the point", {40, 60}, {40, 60}},
      {"in the right half: to the left of the point", {300, 60}, {80, 60}},
      {"the middle: to the right, moved in", {180, 100}, {132, 100}},
      {"near the bottom: moved up", {40, 400}, {40, 152}},
      {"the bottom right corner", {355, 415}, {132, 152}},
      {"the top left corner", {2, 3}, {8, 8}},
      {"the top right corner", {358, 1}, {132, 8}},
      {"the bottom left corner", {1, 419}, {8, 152}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QPoint corner = tixo::bubble::menuPlacement(area, c.point, menu);
    EXPECT_EQ(corner.x(), c.corner.x());
    EXPECT_EQ(corner.y(), c.corner.y());
    const QRect placed(tixo::bubble::menuPlacement(area, c.point, menu), menu);
    // Checks the margin independently of the expected corners: a menu at x 132 covers the pixels
    // 132 to 351, and 351 is the last column inside the margin.
    EXPECT_TRUE(QRect(QPoint(), area).adjusted(8, 8, -8, -8).contains(placed));
  }
  // Larger than the window: its top and left edges stay inside.
  EXPECT_EQ(tixo::bubble::menuPlacement(QSize(200, 150), QPoint(150, 140), menu), QPoint(8, 8));
}

// A right click on a bubble near each edge of a small window: the menu that
// opens lies inside the window, which sits on a larger screen.
TEST_F(BubbleActions, TheMenuOfABubbleNearEachEdgeStaysInsideASmallWindow) {
  QWidget window;
  // Without a frame the window's geometry and its client area are the same rectangle, so the
  // presses at the edges are at the edges of the window itself.
  window.setWindowFlags(Qt::FramelessWindowHint);
  window.setGeometry(250, 150, 300, 300);
  // The anchor is a child, not the window. It fills the window, so a press point means the same
  // place in either one's coordinates.
  auto* list = new QWidget(&window);
  list->setGeometry(window.rect());
  window.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return window.isVisible(); }));
  // In global coordinates, because the menu's geometry is compared with it directly further down.
  const QRect inside = QRect(window.mapToGlobal(QPoint()), window.size());
  const QRect screen = window.screen()->geometry();
  // Room on the screen below and to the right of the window, where a menu
  // kept only inside the screen would go.
  ASSERT_TRUE(screen.contains(inside.adjusted(0, 0, 140, 140)));
  const int w = window.width();
  const int h = window.height();
  const struct {
    const char* name;
    QPoint at;
  } presses[] = {{"top left", {6, 6}},
                 {"top", {w / 2, 4}},
                 {"top right", {w - 6, 10}},
                 {"right", {w - 4, h / 2}},
                 {"bottom right", {w - 5, h - 5}},
                 {"bottom", {w / 2, h - 3}},
                 {"bottom left", {8, h - 8}},
                 {"left", {3, h / 2}}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.name);
    tixo::bubble::ActionMenuContext c;
    c.anchor = list;
    c.message = text(QStringLiteral("30"), kMe, QStringLiteral("가장자리의 말풍선"));
    // The task and the context both live until the end of the round, and the menu is closed and
    // gone before either is destroyed.
    auto showing = [](QCoro::Task<> t) -> QCoro::Task<> {
      co_await std::move(t);
    }(tixo::bubble::showPopupMenuInChatInterface(c, list->mapToGlobal(press.at)));
    // Existing is not enough here: the geometry is read next, so the menu has to be on screen in
    // its final place first.
    ASSERT_TRUE(tixo::test::waitUntil([] {
      return tixo::bubble::BubbleActionMenu::current() &&
             tixo::bubble::BubbleActionMenu::current()->isVisible();
    }));
    tixo::bubble::BubbleActionMenu* menu = tixo::bubble::BubbleActionMenu::current();
    EXPECT_TRUE(inside.contains(menu->geometry()))
        << "menu at " << menu->geometry().x() << "," << menu->geometry().y() << " " << menu->width() << "x"
        << menu->height() << " in " << inside.x() << "," << inside.y() << " " << inside.width() << "x"
        << inside.height();
    menu->close();
    // There is one current menu for the whole application. Starting the next round before it is
    // gone would let that round's wait find the old menu.
    ASSERT_TRUE(tixo::test::waitUntil([] { return tixo::bubble::BubbleActionMenu::current() == nullptr; }));
  }
}

// The menu, a reacted bubble and the sheet, drawn to be looked at.
TEST_F(BubbleActions, TheMenuThePillAndTheSheetAsDrawn) {
  for (int width : {390, 700, 1000}) {
    QWidget window;
    window.resize(width, 700);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    // The same colour fills the painted picture below, so bubbles and sheet are seen on the same
    // ground.
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFC9D8EA));
    window.setPalette(pal);
    window.show();

    ChatMessagePtr other =
        text(QStringLiteral("20"), QStringLiteral("8"),
             QStringLiteral("내일은 현장체험학습이 있습니다. 8시 30분까지 정문으로 오세요."));
    ChatMessagePtr own = text(QStringLiteral("21"), kMe, QStringLiteral("다들 잘 다녀오세요!"));
    // The index picks the message out of the list: 1 is the other member's, and 0, further down,
    // the user's own.
    tixo::bubble::VekoChatBubble ob = bubbleOf({own, other}, 1, width);
    ob.reactionSummary = {group(tixo::bubble::kCheckMark, {"8", "9", kMe}),
                          group(tixo::bubble::kHeart, {"9"}),
                          group(QStringLiteral("\U0001F606"), {"8", "9"})};
    tixo::bubble::VekoChatBubble mb = bubbleOf({own, other}, 0, width);
    mb.reactionSummary = {group(QStringLiteral("\U0001F44D"), {"8"})};

    QImage picture(width, 700, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor::fromRgba(0xFFC9D8EA));
    {
      // The painter lives in its own block because it has to finish with the image before the
      // image is saved.
      QPainter p(&picture);
      qreal y = 20;
      for (const tixo::bubble::VekoChatBubble* b : {&ob, &mb}) {
        const tixo::bubble::BubbleLayout l = tixo::bubble::layoutBubble(*b, {}, width);
        p.save();
        // Each bubble is laid out from its own origin, so the painter is moved down to it. The
        // save and restore around it keep the offsets from adding up: a first bubble 100 high puts
        // the second at 20 + 100 = 120.
        p.translate(0, y);
        tixo::bubble::paintBubble(p, l, {});
        p.restore();
        y += l.height;
      }
    }
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
    // Creates the directory with any missing parents and also succeeds when it is already there;
    // saving a picture would not create it.
    QDir().mkpath(dir);
    picture.save(dir + QStringLiteral("bubble_reactions_%1.png").arg(width));

    tixo::bubble::ActionMenuContext c;
    c.message = own;
    auto showing = [](QCoro::Task<> t) -> QCoro::Task<> {
      co_await std::move(t);
    }(tixo::bubble::showPopupMenuInChatInterface(c, window.mapToGlobal(QPoint(40, 60))));
    ASSERT_TRUE(tixo::test::waitUntil([] { return tixo::bubble::BubbleActionMenu::current() != nullptr; }));
    tixo::bubble::BubbleActionMenu* menu = tixo::bubble::BubbleActionMenu::current();
    // For the picture alone: the menu fades in.
    tixo::test::runEventLoopFor(std::chrono::milliseconds(50));
    menu->grab().save(dir + QStringLiteral("bubble_action_menu_%1.png").arg(width));
    // The message is the user's own, has no hint set and no extraction running, so the schedule
    // entry leads.
    EXPECT_EQ(menu->entries().first().key, "schedule");
    menu->close();
    ASSERT_TRUE(tixo::test::waitUntil([] { return tixo::bubble::BubbleActionMenu::current() == nullptr; }));

    tixo::bubble::ReactionSheet* sheet =
        tixo::bubble::ReactionSheet::open(&window, other, ob.reactionSummary);
    ASSERT_NE(sheet, nullptr);
    // For the picture alone: the sheet slides in.
    tixo::test::runEventLoopFor(std::chrono::milliseconds(50));
    // Grabs the window, not the sheet, so the picture shows the sheet in place over the window at
    // this width.
    window.grab().save(dir + QStringLiteral("bubble_reaction_sheet_%1.png").arg(width));
    sheet->close();
  }
}

}  // namespace
}  // namespace bubble_test
