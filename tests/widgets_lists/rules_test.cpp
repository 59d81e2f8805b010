// The width and layout rules of the list components as tables: which parts a
// list card shows, the item builder's grid, the section header, the profile
// card's text column, the sliding row's actions and thresholds, the
// composite avatar's tiles and the tab widths.

#include "widgets/group_separator.h"
#include "widgets/item_builder.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_layout.h"
#include "widgets/popup_item.h"
#include "widgets/profile_card.h"
#include "widgets/profile_card_multiple.h"
#include "widgets/slidable_row.h"
#include "widgets/veko_tab_bar.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tixo::widgets::ListCardBadgeArea;
using tixo::widgets::ListCardFacts;
using tixo::widgets::listCardLayout;

// One row of the table: the facts given to listCardLayout, then the parts expected from them. The
// rows are filled by position, so the order of the fields matters.
struct CardCase {
  const char* what;
  // In the rows below the fifth fact is "2" for personal rooms and "1" for the public one, and the
  // last is the badge count.
  ListCardFacts facts;
  bool collage, memberBox, gap;
  ListCardBadgeArea area;
  bool time, blank;
};

// Two width limits are pinned, both exclusive. Up to 256 the card keeps the badge alone; above it
// the time joins the badge in a column; above 280 the gap and the member box may appear too. So
// 270 gives time but no box, and 300 gives both. Card type and room then take parts away again.
TEST(ListCardLayout, PartsByTypeWidthAndRoom) {
  using T = VekoListCardType;
  using A = ListCardBadgeArea;
  // The multichat rows all expect the collage. A chat card gets it for the personal room of five,
  // and loses it when the room is public, has an override picture, or is a one-to-one or memo
  // room.
  const CardCase cases[] = {
      {"multichat 250: badge only, no box",
       {T::multichatitem, 250, 5, true, "2", "0", false, 1},
       true,
       false,
       false,
       A::badgeOnly,
       false,
       false},
      {"multichat 270: time above badge, no box",
       {T::multichatitem, 270, 5, true, "2", "0", false, 1},
       true,
       false,
       false,
       A::column,
       true,
       false},
      {"multichat 300: time and box",
       {T::multichatitem, 300, 5, true, "2", "0", false, 1},
       true,
       true,
       true,
       A::column,
       true,
       false},
      {"exactly 280 is not wide",
       {T::multichatitem, 280, 5, true, "2", "0", false, 1},
       true,
       false,
       false,
       A::column,
       true,
       false},
      {"exactly 256 is narrow",
       {T::chatitem, 256, 2, true, "2", "0", false, 1},
       false,
       false,
       false,
       A::badgeOnly,
       false,
       false},
      {"group: no time, no room box, badge 0 blank",
       {T::groupitem, 300, 0, false, "", "", false, 0},
       false,
       false,
       false,
       A::column,
       false,
       true},
      {"personal room of 5 without override: collage",
       {T::chatitem, 300, 5, true, "2", "0", false, 1},
       true,
       true,
       true,
       A::column,
       true,
       false},
      {"override picture: single thumbnail",
       {T::chatitem, 300, 5, true, "2", "0", true, 1},
       false,
       true,
       true,
       A::column,
       true,
       false},
      {"public room of 5: single thumbnail",
       {T::chatitem, 300, 5, true, "1", "0", false, 1},
       false,
       true,
       true,
       A::column,
       true,
       false},
      {"one-to-one chat card: no member box",
       {T::chatitem, 300, 2, true, "2", "3", false, 1},
       false,
       false,
       true,
       A::column,
       true,
       false},
      {"memo room chat card: no member box",
       {T::chatitem, 300, 1, true, "2", "1", false, 1},
       false,
       false,
       true,
       A::column,
       true,
       false},
      {"multichat shows the box even for private kind 3",
       {T::multichatitem, 300, 3, true, "2", "3", false, 1},
       true,
       true,
       true,
       A::column,
       true,
       false},
      {"user item: no badge area",
       {T::useritem, 300, 0, false, "", "", false, 1},
       false,
       false,
       true,
       A::none,
       false,
       false},
      {"select item narrow: nothing extra",
       {T::selectitem, 250, 0, false, "", "", false, 1},
       false,
       false,
       false,
       A::none,
       false,
       false},
  };
  for (const auto& c : cases) {
    // The checks are shared by all rows, so the trace is what names the failing one.
    SCOPED_TRACE(c.what);
    const auto l = listCardLayout(c.facts);
    EXPECT_EQ(l.collage, c.collage);
    EXPECT_EQ(l.memberCountBox, c.memberBox);
    EXPECT_EQ(l.gapBeforeBadgeArea, c.gap);
    EXPECT_EQ(l.badgeArea, c.area);
    EXPECT_EQ(l.timeText, c.time);
    EXPECT_EQ(l.badgeBlank, c.blank);
  }
}

// Input and expected grid for a list of n items; rows holds the number of cells in each row, and
// its length is also the expected row count.
struct GridCase {
  const char* what;
  qreal width;
  bool landscape;
  qreal item;
  int n;
  int columns;
  qreal cell;
  QList<int> rows;
};

// In portrait, 32 goes to the sides and 10 to each gap between columns. For 420 with three
// columns, 420 - 32 - 20 leaves 368, so a cell is 122.67 wide. Landscape sets more aside: four
// cells of 212.5 use 850 of 1000, where the portrait sum would leave 938 for them.
TEST(ItemBuilderGrid, ColumnsCellsAndRows) {
  // The two extreme item widths go opposite ways: a width of 0 gives no finite column count and
  // falls back to two columns, while an infinite one gives zero columns, raised to one so that the
  // cell width has a divisor.
  const qreal inf = std::numeric_limits<qreal>::infinity();
  const GridCase cases[] = {
      {"389 wide always two columns", 389, false, 50, 3, 2, (389 - 32 - 10) / 2.0, {2, 1}},
      {"landscape 1000 / 200: four columns of 212.5", 1000, true, 200, 4, 4, 212.5, {4}},
      {"seven items in three columns", 420, false, 120, 7, 3, (420 - 32 - 20) / 3.0, {3, 3, 1}},
      {"item width 0 is not finite: two columns", 500, false, 0, 2, 2, (500 - 32 - 10) / 2.0, {2}},
      {"infinite item width: zero columns become one", 500, false, inf, 1, 1, 500 - 32, {1}},
      {"item wider than the room: one column, not none", 400, false, 500, 2, 1, 400 - 32, {1, 1}},
      {"no items: no rows", 600, false, 100, 0, 5, (600 - 32 - 40) / 5.0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto g = tixo::widgets::dynamicGrid(c.width, c.landscape, c.item, c.n);
    EXPECT_EQ(g.columns, c.columns);
    // Thirds have no exact binary form, so cell widths are compared within a few units of the last
    // place.
    EXPECT_DOUBLE_EQ(g.cellWidth, c.cell);
    EXPECT_EQ(g.cellsPerRow, c.rows);
    EXPECT_EQ(g.rows, c.rows.size());
  }
}

TEST(ItemBuilderGrid, BuilderGetsRunningIndexItemAndCellWidth) {
  QList<QString> items{"a", "b", "c", "d", "e", "f", "g"};
  QStringList calls;
  // Seven items in three columns give rows of 3, 3 and 1. The index handed to the callback runs on
  // across rows, so the last call gets 6 and not 0.
  const auto rows = VekoWidgetBuilder::dynamic_widgetbuilder<QString>(
      420, false, 120,
      [&calls](int index, const QString& item, qreal cellWidth) -> QWidget* {
        // The cell width goes through the same default number formatting here and in the expected
        // strings, so the two texts match digit for digit.
        calls << QStringLiteral("%1:%2:%3").arg(index).arg(item).arg(cellWidth);
        return new QWidget();
      },
      items);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(calls.size(), 7);
  EXPECT_EQ(calls.first(), QStringLiteral("0:a:%1").arg(368.0 / 3));
  EXPECT_EQ(calls.last(), QStringLiteral("6:g:%1").arg(368.0 / 3));
  // static_cast checks nothing at run time; it relies on the builder having made each row an
  // ItemBuilderRow.
  auto* last = static_cast<tixo::widgets::ItemBuilderRow*>(rows.last());
  EXPECT_EQ(last->cells().size(), 1);
  // A short last row is not padded to three columns: its natural width is one cell and the two
  // sides of 16, about 154.67.
  EXPECT_DOUBLE_EQ(last->naturalWidth(), 16 + 368.0 / 3 + 16);
  // A row narrower than its cells shrinks as a whole.
  auto* first = static_cast<tixo::widgets::ItemBuilderRow*>(rows.first());
  // The full row is naturally 16 + 368 + 2 x 10 + 16 = 420 wide, so 210 halves it.
  first->resize(210, 40);
  first->show();  // a hidden widget gets its resize only when shown
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(first->scaleFactor(), 210 / 420.0);
  EXPECT_LE(first->cells().last()->geometry().right(), 210);
  // The test deletes the rows itself, after the last use of first and last.
  qDeleteAll(rows);
}

// Parts appear one by one as the header widens. The count is missing at 220 and present at 230,
// the gap is there by 251, and the view button by 261. A chat header has no view button even at
// 400.
TEST(GroupSeparatorRules, LabelCountGapAndViewButtonByWidth) {
  struct Case {
    qreal width;
    GroupSeparatorType kind;
    bool gap, count, view;
  };
  const Case cases[] = {
      {230, GroupSeparatorType::defalut, false, true, false},
      {220, GroupSeparatorType::defalut, false, false, false},
      {251, GroupSeparatorType::members, true, true, false},
      {261, GroupSeparatorType::members, true, true, true},
      {261, GroupSeparatorType::defalut, true, true, true},
      {400, GroupSeparatorType::chat, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const auto l = tixo::widgets::group_separator::layoutFor(c.kind, c.width);
    EXPECT_EQ(l.gapBeforeCount, c.gap);
    EXPECT_EQ(l.count, c.count);
    EXPECT_EQ(l.viewButton, c.view);
  }
  // A chat header uses the given name as its label, with one space added at the end.
  EXPECT_EQ(tixo::widgets::group_separator::labelText(GroupSeparatorType::chat, QStringLiteral("3학년 2반")),
            QStringLiteral("3학년 2반 "));
  EXPECT_TRUE(
      tixo::widgets::group_separator::labelText(GroupSeparatorType::defalut, {}).endsWith(QLatin1Char(' ')));
  // The text is the type name, a dot and the enumerator exactly as spelled in the code, so
  // renaming an enumerator changes what this must return.
  EXPECT_EQ(tixo::widgets::group_separator::toString(GroupSeparatorType::defalut),
            QStringLiteral("GroupSeparatorType.defalut"));
  EXPECT_EQ(tixo::widgets::group_separator::toString(GroupSeparatorType::members),
            QStringLiteral("GroupSeparatorType.members"));
}

// The fallback of 100 applies once the difference is no longer positive, not whenever it is below
// 100: 101 still gives 1, while 100 and 40 both give 100.
TEST(ProfileCardRules, TextColumnIsWidthLessAHundredWithAFloorOfAHundred) {
  EXPECT_EQ(tixo::widgets::profile_card::textColumnWidth(390), 290);
  EXPECT_EQ(tixo::widgets::profile_card::textColumnWidth(101), 1);
  EXPECT_EQ(tixo::widgets::profile_card::textColumnWidth(100), 100);
  EXPECT_EQ(tixo::widgets::profile_card::textColumnWidth(40), 100);
}

TEST(SlidableRowRules, ActionsAndExtentByRoom) {
  using tixo::widgets::slidable_row::Action;
  struct Case {
    const char* what;
    QString privateType;
    VEKOROOMTYPE kind;
    // Lists compare element by element, so the order of the actions is checked as well as their
    // presence.
    QList<Action> actions;
    qreal extent;
  };
  // The share of the row that slides open follows the number of actions: 0.375 for two, 0.5 for
  // three.
  const Case cases[] = {
      {"public room: mute, pin", "0", VEKOROOMTYPE::public_, {Action::mute, Action::pin}, 0.375},
      {"personal room: mute, pin, delete",
       "3",
       VEKOROOMTYPE::personal,
       {Action::mute, Action::pin, Action::remove},
       0.5},
      {"memo room: pin, delete, no mute", "1", VEKOROOMTYPE::personal, {Action::pin, Action::remove}, 0.375},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RoomMain room;
    room.privateType = c.privateType;
    const auto rules = tixo::widgets::slidable_row::rulesFor(room, c.kind);
    QList<Action> got;
    for (const auto& a : rules.actions) got << a.action;
    EXPECT_EQ(got, c.actions);
    EXPECT_DOUBLE_EQ(rules.extentRatio, c.extent);
    // The opening threshold scales with the extent, 0.3 for two actions and 0.4 for three, whereas
    // the closing one stays at 0.9.
    EXPECT_DOUBLE_EQ(rules.openThreshold, 0.8 * c.extent);
    EXPECT_DOUBLE_EQ(rules.closeThreshold, 0.9);
  }
}

// The two glyphs follow opposite conventions: the mute glyph shows what a tap will do, the pin
// glyph shows the present state.
TEST(SlidableRowRules, IconsFollowMuteAndPinState) {
  using tixo::widgets::Glyph;
  RoomMain room;
  room.mute = true;
  room.pined = true;
  // For this room the actions are mute, pin and delete, at indexes 0, 1 and 2.
  auto rules = tixo::widgets::slidable_row::rulesFor(room, VEKOROOMTYPE::personal);
  EXPECT_EQ(rules.actions[0].glyph, Glyph::notificationsActive);  // muted: the action unmutes
  EXPECT_EQ(rules.actions[1].glyph, Glyph::pushPin);
  EXPECT_EQ(rules.actions[2].background, QColor::fromRgba(0xFFEE4444u));
  room.mute = false;
  room.pined = false;
  // The rules are values computed from the room at the time of the call, so they are built again
  // after the room changes.
  rules = tixo::widgets::slidable_row::rulesFor(room, VEKOROOMTYPE::personal);
  EXPECT_EQ(rules.actions[0].glyph, Glyph::notificationsOff);
  EXPECT_EQ(rules.actions[1].glyph, Glyph::pushPinOutlined);
}

TEST(SlidableRowRules, ReleaseSettlesByThreshold) {
  RoomMain room;
  const auto rules =
      tixo::widgets::slidable_row::rulesFor(room, VEKOROOMTYPE::personal);  // extent 0.5, open at 0.4
  // The first argument says whether the row was open; the second over the third is compared with a
  // threshold. A closed row opens from 40 of 100, which is 0.8 x 0.5, and 39 is not enough.
  EXPECT_FALSE(tixo::widgets::slidable_row::settlesOpen(false, 39, 100, rules));
  EXPECT_TRUE(tixo::widgets::slidable_row::settlesOpen(false, 40, 100, rules));
  // A row that was open is measured against 0.9 instead: 90 of 100 stays open and 89 closes.
  EXPECT_TRUE(tixo::widgets::slidable_row::settlesOpen(true, 90, 100, rules));
  EXPECT_FALSE(tixo::widgets::slidable_row::settlesOpen(true, 89, 100, rules));
  // A total of 0 gives no ratio to compare, and the row settles closed.
  EXPECT_FALSE(tixo::widgets::slidable_row::settlesOpen(false, 10, 0, rules));
}

TEST(MultipleProfileRules, TilesByResolvedCount) {
  using tixo::widgets::MultipleProfileKind;
  struct Case {
    // n counts every member including the signed-in user, while the others list indexes the
    // members without that user. That is why n = 3 yields indexes 0 and 1.
    int n;
    MultipleProfileKind kind;
    QList<int> others;
    QList<QRectF> rects;
  };
  // One or two members need no tiles at all, and six get the same four tiles as five would. Tiles
  // fill a 50 pixel square: 16 + 34 and 22 + 28 both reach 50. With four tiles the columns are 0.5
  // apart, 25.25 - 24.75, but the rows touch and end at 49.5.
  const Case cases[] = {
      {1, MultipleProfileKind::single, {}, {}},
      {2, MultipleProfileKind::single, {}, {}},
      {3, MultipleProfileKind::member2build, {0, 1}, {QRectF(0, 0, 34, 34), QRectF(16, 16, 34, 34)}},
      {4,
       MultipleProfileKind::member3build,
       {0, 2, 1},
       {QRectF(14, 0, 28, 28), QRectF(0, 22, 28, 28), QRectF(22, 22, 28, 28)}},
      {6,
       MultipleProfileKind::member4build,
       {0, 1, 2, 3},
       {QRectF(0, 0, 24.75, 24.75), QRectF(25.25, 0, 24.75, 24.75), QRectF(0, 24.75, 24.75, 24.75),
        QRectF(25.25, 24.75, 24.75, 24.75)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const auto layout = tixo::widgets::multipleProfileLayout(c.n);
    EXPECT_EQ(layout.kind, c.kind);
    QList<int> others;
    QList<QRectF> rects;
    // Indexes and rectangles are collected in tile order, so {0, 2, 1} also fixes which tile comes
    // first in the list.
    for (const auto& t : layout.tiles) {
      others << t.otherIndex;
      rects << t.rect;
    }
    EXPECT_EQ(others, c.others);
    EXPECT_EQ(rects, c.rects);
  }
  const auto four = tixo::widgets::multipleProfileLayout(4);
  // The name counts members, so this layout has three tiles. The top one has a ground of black at
  // alpha 0x1F, about 12 percent; the next is opaque white.
  EXPECT_EQ(four.tiles[0].ground, QColor::fromRgba(0x1F000000u));
  EXPECT_EQ(four.tiles[1].ground, QColor(Qt::white));
  const auto five = tixo::widgets::multipleProfileLayout(5);
  // Corners run clockwise from the top left. For the top left tile, index 0 is the outer corner
  // and index 2 the one facing the centre; for the bottom right tile, index 2 is the outer one.
  EXPECT_DOUBLE_EQ(five.tiles[0].boxRadii[0], 11.25);  // the outer corner
  EXPECT_DOUBLE_EQ(five.tiles[0].boxRadii[2], 5.270833333333334);
  EXPECT_DOUBLE_EQ(five.tiles[3].boxRadii[2], 11.25);
  // The picture is clipped with a radius 1 smaller than that of its box, 11.25 - 1.
  EXPECT_DOUBLE_EQ(five.tiles[3].clipRadii[2], 10.25);
}

TEST(TabBarRules, TabWidthIsClampedBetween16And300) {
  const QFont font = tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Medium);
  // The label width is held between 16 and 300, then 16 is added on each side. An empty label
  // measures 0, counts as 16 and gives 48.
  EXPECT_DOUBLE_EQ(tixo::widgets::custom_tab::tabWidth(QString(), font), 16 + 16 + 16);
  // Only a lower bound is checked, because the width of one letter depends on the font the
  // platform supplies.
  const qreal one = tixo::widgets::custom_tab::tabWidth(QStringLiteral("i"), font);
  EXPECT_GE(one, 16 + 16 + 16);
  // 200 wide letters measure far more than 300, so the tab stops at 332.
  EXPECT_DOUBLE_EQ(tixo::widgets::custom_tab::tabWidth(QString(200, QLatin1Char('W')), font), 16 + 300 + 16);
}

TEST(TabBarRules, ControllerAnnouncesOnlyRealChanges) {
  VekoTabController controller(3);
  // The spy has to exist before the first setIndex, since it records only signals sent while it is
  // connected.
  QSignalSpy spy(&controller, &VekoTabController::currentChanged);
  controller.setIndex(0);  // already selected
  controller.setIndex(1);
  controller.setIndex(1);  // the same tab again
  controller.setIndex(5);  // out of range
  controller.setIndex(-1);
  controller.setIndex(2);
  // Of six calls, two change the selection: 0 to 1 and 1 to 2. ASSERT protects the indexing of the
  // two recorded signals below.
  ASSERT_EQ(spy.size(), 2);
  EXPECT_EQ(spy[0][0].toInt(), 1);
  EXPECT_EQ(spy[1][0].toInt(), 2);
  EXPECT_EQ(controller.index(), 2);
}

TEST(PopupItemRules, LabelIsAtMostTwoLinesWithAnEllipsis) {
  const QFont font = tixo::widgets::lib_veko_ui::vekoFont(14);
  const QString ellipsis = QStringLiteral("\u2026");
  auto lines = tixo::widgets::elidedLines(QStringLiteral("삭제"), font, 144, 2);
  EXPECT_EQ(lines, QStringList{QStringLiteral("삭제")});
  // Three hard lines in a limit of two: the second line ends in an ellipsis although "b" itself
  // fits, to show that "c" was dropped.
  lines = tixo::widgets::elidedLines(QStringLiteral("a\nb\nc"), font, 144, 2);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("a"));
  EXPECT_TRUE(lines[1].endsWith(ellipsis));
  // No soft wrap: a long line is cut, not wrapped onto the second.
  lines = tixo::widgets::elidedLines(QString(80, QLatin1Char('x')), font, 144, 2);
  // The limit of two lines is a maximum: text without a line break yields one line, even when it
  // is too long for 144 pixels.
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(ellipsis));
}

}  // namespace
