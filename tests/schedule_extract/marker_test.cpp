// The bubble's schedule marker: its faces, where the bubble puts it, a tap
// that runs the extraction, and pictures of it beside bubbles at three
// window widths.

#include "extract_fixture.h"

#include "schedule/schedule_marker.h"
#include "widgets/lib_veko_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace schedule_extract_test {
namespace {

using tixo::schedule::schedule_marker::Face;
using tixo::schedule::schedule_marker::FaceKind;

// Only the title, the start and the owner are set. With no end, a test makes a schedule upcoming
// or over through the start alone.
VekoSchedulePtr scheduleAt(tixo::DateTime start) {
  auto s = std::make_shared<VekoSchedule>();
  s->title = QStringLiteral("회의");
  s->start = start;
  s->userCode = kMe;
  return s;
}

// One message is changed step by step, so each face is reached from the one before. The pale flag
// needs a fixture clock past 28 February 2025 9:00, while the schedule of 6 March is still ahead.
TEST_F(ExtractTest, TheFaceFollowsTheMessage) {
  ChatMessagePtr m = message();
  EXPECT_EQ(tixo::schedule::schedule_marker::faceOf(*m), (Face{FaceKind::none, 0, false}));
  m->editExtras().vekoSchedule = {scheduleAt(local(2025, 3, 5, 14)), scheduleAt(local(2025, 3, 6, 9))};
  EXPECT_EQ(tixo::schedule::schedule_marker::faceOf(*m), (Face{FaceKind::count, 2, false}));
  // Both schedules stay attached here, so this shows that processing outranks the count. It has to
  // be cleared again below, or the pale case would meet the spinner.
  m->isProcessing = true;
  EXPECT_EQ(tixo::schedule::schedule_marker::faceOf(*m).kind, FaceKind::processing);
  m->isProcessing = false;
  // Pale once every schedule is over.
  m->editExtras().vekoSchedule = {scheduleAt(local(2025, 2, 27, 9)), scheduleAt(local(2025, 2, 28, 9))};
  EXPECT_EQ(tixo::schedule::schedule_marker::faceOf(*m), (Face{FaceKind::count, 2, true}));

  // Sizes: circles of radius 11 and 10 and the pill, each with its border.
  EXPECT_EQ(tixo::schedule::schedule_marker::sizeOf(Face{FaceKind::processing}), QSize(24, 24));
  // Radius 10 gives 20 across plus a border of 1 on each side, so 22; the spinner's radius 11
  // gives 24 the same way.
  EXPECT_EQ(tixo::schedule::schedule_marker::sizeOf(Face{FaceKind::none}), QSize(22, 22));
  const QSize pill = tixo::schedule::schedule_marker::sizeOf(Face{FaceKind::count, 3});
  EXPECT_EQ(pill.height(), 25);
  // The sum is 31, and only a lower bound is checked, because the width also grows with the
  // digits, as 3 against 13 shows next.
  EXPECT_GT(pill.width(), 2 * 8 + 13 + 2);
  EXPECT_LT(tixo::schedule::schedule_marker::sizeOf(Face{FaceKind::count, 3}).width(),
            tixo::schedule::schedule_marker::sizeOf(Face{FaceKind::count, 13}).width());
  EXPECT_EQ(tixo::schedule::schedule_marker::countText(3), QStringLiteral(" 3"));
}

TEST_F(ExtractTest, WhereTheBubbleShowsTheMarker) {
  ChatMessagePtr m = message();
  tixo::schedule::schedule_marker::Placement p =
      tixo::schedule::schedule_marker::placementOf(*m, true, false);
  EXPECT_FALSE(p.hintMarker);
  EXPECT_FALSE(p.countMarker);
  // Until this is set the message shows neither marker; the hint needs an explicit true.
  m->hasSchedule = true;
  p = tixo::schedule::schedule_marker::placementOf(*m, true, false);
  EXPECT_TRUE(p.hintMarker);
  EXPECT_EQ(p.hintRight, 11);
  EXPECT_EQ(p.hintBottom, 3);
  EXPECT_EQ(p.bubbleRightPadding, 14);
  EXPECT_EQ(tixo::schedule::schedule_marker::placementOf(*m, false, false).hintRight, 3);
  // hasSchedule is still true, so attached schedules replace the hint: the two markers are not
  // shown together.
  m->editExtras().vekoSchedule = {scheduleAt(local(2025, 3, 5, 14))};
  p = tixo::schedule::schedule_marker::placementOf(*m, false, false);
  EXPECT_FALSE(p.hintMarker);
  EXPECT_TRUE(p.countMarker);
  EXPECT_EQ(p.countTopGap, 5);
  EXPECT_EQ(p.countLeadingSpace, 5);
  EXPECT_EQ(p.countTrailingSpace, 0);
  EXPECT_EQ(tixo::schedule::schedule_marker::placementOf(*m, false, true).countLeadingSpace, 0);
  EXPECT_EQ(tixo::schedule::schedule_marker::placementOf(*m, true, false).countTrailingSpace, 8);
}

TEST_F(ExtractTest, ATapTurnsTheCheckIntoTheSpinnerAndThenTheCount) {
  // The held answer keeps the extraction in flight until releaseHeld(), which gives the test time
  // to look at the spinner and tap again.
  http.setAnswer(
      kCompletions,
      FakeAnswer::held(completion(QStringLiteral("[{\"title\": \"회의\", \"start\": \"2025-03-05T14:00:00\", "
                                                 "\"textrange\": {\"text\": \"3월 5일\"}}]"))));
  ChatMessagePtr m = message();
  m->hasSchedule = true;
  auto* marker = new ScheduleMarker(bubble);
  int bubbleRebuilds = 0;
  marker->bind(m, bubble, [&] { ++bubbleRebuilds; });
  marker->show();
  EXPECT_EQ(marker->face().kind, FaceKind::none);
  QTest::mouseClick(marker, Qt::LeftButton, {}, marker->rect().center());
  // The tap only starts asynchronous work. Waiting for the request makes sure the extraction is
  // under way before the face is read.
  ASSERT_TRUE(http.waitForRequests(1));
  EXPECT_EQ(marker->face().kind, FaceKind::processing);
  // The face went from 22 to 24 pixels across, so the marker must have resized itself along with
  // it.
  EXPECT_EQ(marker->size(), marker->sizeHint());
  QTest::mouseClick(marker, Qt::LeftButton, {}, marker->rect().center());  // a second tap does nothing
  // A wrongly started second request would go out only when events run. Without this spin the
  // count of 1 would prove nothing.
  tixo::test::spinEventLoop();
  EXPECT_EQ(http.requestsTo(kCompletions).size(), 1);
  clock_.advance(80ms);
  EXPECT_EQ(marker->spinnerStep(), 1);  // it turns on the project clock
  http.releaseHeld();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return topNames().last() == tixo::schedule::schedule_screens::kListScreen; }));
  // The list is closed before the flag is awaited, and the extra spin lets the marker take its
  // final face before it is compared.
  closeTop();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !m->isProcessing; }));
  tixo::test::spinEventLoop();
  EXPECT_EQ(marker->face(), (Face{FaceKind::count, 1, false}));
  EXPECT_GE(bubbleRebuilds, 2);
}

// A bubble-like row: the message in a rounded box and the marker where the
// placement puts it.
QWidget* bubbleRow(const ChatMessagePtr& m, bool own, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(12, 6, 12, 6);
  column->setSpacing(0);
  const tixo::schedule::schedule_marker::Placement place =
      tixo::schedule::schedule_marker::placementOf(*m, own, false);
  auto* box = new QLabel(m->message, row);
  box->setWordWrap(true);
  box->setFont(tixo::widgets::lib_veko_ui::vekoFont(15));
  // The placement's padding widens only the right margin, so the text wraps earlier beside a hint:
  // 10 + 14 = 24 for an own message.
  box->setContentsMargins(10, 7, 10 + place.bubbleRightPadding, 7);
  // Font and margins must be set before this, since both feed the size hint. The height is then
  // asked for the capped width, because wrapping makes it depend on that width.
  const int width = std::min(268, box->sizeHint().width());
  box->setFixedSize(width, box->heightForWidth(width));
  box->setStyleSheet(own ? QStringLiteral("background: #6EA9E6; color: white; border-radius: 13px;")
                         : QStringLiteral("background: #F8F8FF; color: #202020; border-radius: 13px;"));
  auto* line = new QHBoxLayout;
  if (own) line->addStretch(1);
  line->addWidget(box);
  if (!own) line->addStretch(1);
  column->addLayout(line);
  auto* marker = new ScheduleMarker(box);
  marker->bind(m, box);
  // The marker is a child of the box, so these are box coordinates: in an own box 268 wide, a
  // marker of 22 with a right gap of 11 starts at x = 235.
  if (place.hintMarker) {
    marker->move(box->width() - place.hintRight - marker->width(),
                 box->height() - place.hintBottom - marker->height());
  } else {
    // Below the bubble the marker must belong to the row, as a child of the box would be clipped
    // to the box's fixed size.
    marker->setParent(row);
    auto* under = new QHBoxLayout;
    under->setContentsMargins(0, place.countTopGap, 0, 0);
    if (own) under->addStretch(1);
    under->addSpacing(place.countLeadingSpace);
    under->addWidget(marker);
    under->addSpacing(place.countTrailingSpace);
    if (!own) under->addStretch(1);
    column->addLayout(under);
  }
  // This comes last because setParent() hides a widget. It also keeps the marker hidden for a
  // message with neither placement, which takes the else branch too.
  marker->setVisible(place.hintMarker || place.countMarker);
  return row;
}

TEST_F(ExtractTest, MarkerPictures) {
  QWidget page;
  // The page is laid out and painted as if shown, but no window appears on the screen.
  page.setAttribute(Qt::WA_DontShowOnScreen);
  page.setAutoFillBackground(true);
  QPalette pal = page.palette();
  pal.setColor(QPalette::Window, QColor::fromRgba(0xFFC9D8EAu));
  page.setPalette(pal);
  auto* column = new QVBoxLayout(&page);
  column->setContentsMargins(0, 16, 0, 16);
  column->setSpacing(10);

  ChatMessagePtr hint = message(QStringLiteral("3월 5일 오후 2시 회의"));
  hint->hasSchedule = true;
  ChatMessagePtr spinning = message(QStringLiteral("내일 오전 10시 학부모 상담 있습니다"));
  spinning->hasSchedule = true;
  spinning->isProcessing = true;
  ChatMessagePtr counted =
      message(QStringLiteral("3월 5일 오후 2시 회의, 3월 6일 오전 9시 체육대회"), QStringLiteral("8"));
  counted->editExtras().vekoSchedule = {scheduleAt(local(2025, 3, 5, 14)), scheduleAt(local(2025, 3, 6, 9))};
  ChatMessagePtr past = message(QStringLiteral("지난주 금요일 오후 3시 현장학습"));
  past->editExtras().vekoSchedule = {scheduleAt(local(2025, 2, 21, 15))};
  // The own flag is given by hand and has to agree with the sender: only the counted message was
  // made for another user, "8".
  for (const auto& [m, own] :
       {std::pair{hint, true}, std::pair{spinning, true}, std::pair{counted, false}, std::pair{past, true}}) {
    column->addWidget(bubbleRow(m, own, &page));
  }
  column->addStretch(1);
  for (const int width : {390, 700, 1000}) {
    page.resize(width, 420);
    page.show();
    tixo::test::spinEventLoop();
    // The search is recursive, so it finds hint markers inside the boxes as well as count markers
    // in the rows: one for each of the four messages.
    QList<ScheduleMarker*> markers = page.findChildren<ScheduleMarker*>();
    ASSERT_EQ(markers.size(), 4);
    for (ScheduleMarker* marker : markers) {
      EXPECT_TRUE(marker->isVisible());
      EXPECT_GE(marker->width(), marker->sizeHint().width());
    }
    saveScreen(&page, QStringLiteral("schedule_marker_%1").arg(width));
  }
}

}  // namespace
}  // namespace schedule_extract_test
