// The fill-in screen's rules: the required-item check and its names, laying
// stored values (and the check screen's cleared copy), the cancel's change
// check and restore, the page fit and capture, the page buttons, the sketch
// list merge and the menu bar's controls; and the sketch drawing's undo,
// redo and erase.

#include "box/answer/box_response_rules.h"
#include "box/answer/box_response_values.h"
#include "box/answer/sketch_tools.h"

#include <gtest/gtest.h>

namespace {

using tixo::Json;

// The value defaults to a null Json, so a case that leaves it out builds an unanswered item; that
// is a different input from the empty text "", and the cases below use both. Each call allocates
// its own item behind a shared pointer, which lets a test change an answer through the list after
// building it.
MovableBoxDataPtr make(const char* type, const char* name, int page, int index, int parent, bool required,
                       Json value = nullptr) {
  auto item = std::make_shared<MovableBoxData>();
  item->type = QString::fromLatin1(type);
  item->name = QString::fromUtf8(name);
  item->pageIndex = page;
  item->index = index;
  item->parentIndex = parent;
  item->bNecessity = required;
  item->value = std::move(value);
  return item;
}

// A group and its children are tied by numbers alone: a child's parentIndex holds the index of its
// group, and -1 marks a top-level item. In the case with the group "묶음" at index 0, the text "안"
// has parentIndex 0 and is therefore judged as a child, where "" passes; the same "" at top level
// fails in the first case.
TEST(RequiredItems, TheFirstFailingItemIsNamed) {
  struct Case {
    const char* what;
    QList<MovableBoxDataPtr> items;
    bool complete;
    // Stays empty in the complete cases, where the loop expects an empty list instead of this
    // name.
    QString named;
  };
  const QList<Case> cases{
      {"empty top-level text", {make("text", "학년", 1, 0, -1, true, "")}, false, QStringLiteral("학년")},
      {"page 2 is prefixed", {make("text", "성명", 2, 0, -1, true)}, false, QStringLiteral("p2:성명")},
      {"unanswered list", {make("list", "반", 1, 0, -1, true, "...")}, false, QStringLiteral("반")},
      {"answered text", {make("text", "학년", 1, 0, -1, true, "2")}, true, {}},
      {"required child with the empty text passes",
       {make("group", "묶음", 1, 0, -1, true, "x"), make("text", "안", 1, 1, 0, true, "")},
       true,
       {}},
      {"top-level signature without value fails",
       {make("signature", "서명", 1, 0, -1, true)},
       false,
       QStringLiteral("서명")},
      {"signature inside a required group passes",
       {make("group", "묶음", 1, 0, -1, true, "x"), make("signature", "서명", 1, 1, 0, true)},
       true,
       {}},
      {"approval children are never reported",
       {make("approval", "결재", 1, 0, -1, true), make("signature", "담임", 1, 1, 0, true)},
       true,
       {}},
      {"radio all false names the group",
       {make("radio", "참가", 3, 0, -1, true), make("checkbox", "예", 3, 1, 0, false, false),
        make("checkbox", "아니오", 3, 2, 0, false, false)},
       false,
       QStringLiteral("p3:참가")},
      {"radio without options passes", {make("radio", "참가", 1, 0, -1, true)}, true, {}},
      {"a chosen radio goes on to a later empty item",
       {make("radio", "참가", 1, 0, -1, true), make("checkbox", "예", 1, 1, 0, false, true),
        make("text", "사유", 1, 2, -1, true)},
       false,
       QStringLiteral("사유")},
      {"children of a group that is not required are not examined",
       {make("radio", "선택", 1, 0, -1, false), make("checkbox", "예", 1, 1, 0, true, false)},
       true,
       {}},
  };
  for (const Case& c : cases) {
    const tixo::box::box_response::RequiredCheck check = tixo::box::box_response::checkRequiredItems(c.items);
    EXPECT_EQ(check.complete, c.complete) << c.what;
    // The whole list is compared, so an extra name fails the case just as a missing one does.
    EXPECT_EQ(check.unrecorded, c.complete ? QStringList{} : QStringList{c.named}) << c.what;
  }
  // The count in the message comes from the list's size, and the page prefix is already part of
  // the name passed in.
  EXPECT_EQ(tixo::box::box_response::missingItemsMessage({QStringLiteral("p2:성명")}),
            QStringLiteral("입력되지 않은 필수입력 항목이 1 개 있습니다?\n\n 필수: p2:성명"));
  EXPECT_EQ(tixo::box::box_response::formatUnrecordedItems({}), QString());
  EXPECT_EQ(tixo::box::box_response::formatUnrecordedItems({"a", "b", "c"}), QStringLiteral("a, b, c"));
  // Three names are spelled out and the rest only counted: five names give "a, b, c" and 5 - 3 = 2
  // others. Exactly three, as above, get no count.
  EXPECT_EQ(tixo::box::box_response::formatUnrecordedItems({"a", "b", "c", "d", "e"}),
            QStringLiteral("a, b, c 외 2개"));
}

// The key is page, index and parent together; an entry that differs in one of them leaves the
// content's value alone.
TEST(StoredValues, EntriesMatchByPageIndexAndParentTheFirstWinning) {
  const QList<Json> contents{
      Json{{"pageindex", 1}, {"index", 0}, {"parentindex", -1}, {"value", "old"}},
      Json{{"pageindex", 1}, {"index", 1}, {"parentindex", 0}, {"value", nullptr}},
      Json{{"pageindex", 2}, {"index", 2}, {"parentindex", -1}, {"value", "kept"}},
  };
  // The first entry holds its page as the string "1" and its index as 0.0, yet must match the
  // integers 1 and 0, so the numbers are compared by value and not by Json type.
  const QList<Json> entries{
      Json{{"pageindex", "1"}, {"index", 0.0}, {"parentindex", -1}, {"value", "first"}},
      Json{{"pageindex", 1}, {"index", 0}, {"parentindex", -1}, {"value", "second"}},
      Json{{"pageindex", 1}, {"index", 1}, {"parentindex", 5}, {"value", true}},  // another parent
  };
  const QList<Json> laid = tixo::box::box_response::contentsWithAnswers(contents, entries);
  EXPECT_EQ(laid[0]["value"], Json("first"));
  // The entry for index 1 names parent 5 while the content has parent 0, so its true is not taken
  // over.
  EXPECT_TRUE(laid[1]["value"].is_null());
  EXPECT_EQ(laid[2]["value"], Json("kept"));
  // The check screen's copy: an item the answer does not hold shows empty.
  const QList<Json> cleared = tixo::box::box_response::contentsWithAnswers(contents, entries, true);
  EXPECT_TRUE(cleared[2]["value"].is_null());
  EXPECT_EQ(contents[0]["value"], Json("old"));  // the source is never written
}

TEST(CancelEdit, ChangedAndChangedBackAndRestored) {
  // The list is deliberately out of order, index 1 before index 0, while the stored entries are
  // sorted. Comparing or restoring by position would pair "2" with "1"; the checks below pass only
  // if items are matched by their keys.
  QList<MovableBoxDataPtr> items{make("text", "b", 1, 1, -1, false, "2"),
                                 make("text", "a", 1, 0, -1, false, "1")};
  const QList<Json> stored =
      tixo::box::box_response::responseEntries(tixo::box::box_response::sortedByIndex(items));
  EXPECT_EQ(stored[0]["name"], Json("a"));  // index order
  EXPECT_FALSE(tixo::box::box_response::isModified(items, stored));
  items[0]->value = "3";
  EXPECT_TRUE(tixo::box::box_response::isModified(items, stored));
  // Setting the old value back counts as unchanged, so the check compares values and does not
  // remember that an edit took place.
  items[0]->value = "2";
  EXPECT_FALSE(tixo::box::box_response::isModified(items, stored));
  items[0]->value = "9";
  items[1]->value = "8";
  tixo::box::box_response::restoreValues(items, stored);
  EXPECT_EQ(items[0]->value, Json("2"));
  EXPECT_EQ(items[1]->value, Json("1"));
}

// In the 1000 x 800 area the height limits the page: 800 * 595 / 842 = 565.3 wide, leaving (1000 -
// 565.3) / 2 = 217.3 on each side. In the 500 x 800 area the width limits it: 500 * 842 / 595 =
// 707.6 high, with 46.2 above and below. Both expected scales equal the fitted width divided by
// 1280, such as 500 / 1280 = 0.390625.
TEST(PageFit, TheAFourExamples) {
  const QSizeF a4(595, 842);
  const tixo::box::box_response::PageFit tall = tixo::box::box_response::fitPage(QSizeF(1000, 800), a4);
  EXPECT_NEAR(tall.height, 800, 1e-9);
  EXPECT_NEAR(tall.width, 565.3, 0.1);
  EXPECT_NEAR(tall.offset.x(), 217.3, 0.1);
  EXPECT_NEAR(tall.scale, 0.4417, 0.0001);
  const tixo::box::box_response::PageFit narrow = tixo::box::box_response::fitPage(QSizeF(500, 800), a4);
  EXPECT_NEAR(narrow.width, 500, 1e-9);
  EXPECT_NEAR(narrow.height, 707.6, 0.1);
  EXPECT_NEAR(narrow.offset.y(), 46.2, 0.1);
  EXPECT_NEAR(narrow.scale, 0.390625, 1e-9);
  // A page without size keeps the previous fit.
  const tixo::box::box_response::PageFit kept =
      tixo::box::box_response::fitPage(QSizeF(300, 300), QSizeF(0, 0), narrow);
  EXPECT_EQ(kept.width, narrow.width);
  // The capture: 2048 wide, the page's proportions.
  const auto capture = tixo::box::box_response::captureGeometry(a4, tall.width, tall.offset);
  // The result is dereferenced next, so a missing capture has to stop the test here. The height is
  // 2048 * 842 / 595 = 2898.2, rounded to 2898.
  ASSERT_TRUE(capture);
  EXPECT_EQ(capture->size, QSize(2048, 2898));
  // The crop is the fit's offset enlarged by the same factor as the page, here about 217.3 * 3.62
  // = 787.
  EXPECT_NEAR(capture->crop.x(), tall.offset.x() * 2048 / tall.width, 1e-6);
  EXPECT_FALSE(tixo::box::box_response::captureGeometry(a4, 0, {}));
  // The page buttons wrap around.
  EXPECT_EQ(tixo::box::box_response::previousPage(1, 3), 3);
  EXPECT_EQ(tixo::box::box_response::nextPage(3, 3), 1);
  EXPECT_EQ(tixo::box::box_response::nextPage(1, 3), 2);
}

// The capture's height comes from the PDF's page: a page beyond int once
// scaled (1e300 points tall), or so tall that its picture would take
// gigabytes, gives no capture; the tallest one taken beside them does.
TEST(PageFit, ACaptureOfAPageBeyondItsBoundIsNotTaken) {
  using tixo::box::box_response::captureGeometry;
  using tixo::box::box_response::kMaxCaptureAspect;
  EXPECT_FALSE(captureGeometry(QSizeF(595, 1e300), 500, {}));
  // An ordinary height over a tiny width is refused too, because the bound applies to the ratio of
  // height to width.
  EXPECT_FALSE(captureGeometry(QSizeF(1e-300, 842), 500, {}));
  EXPECT_FALSE(captureGeometry(QSizeF(595, 595.0 * kMaxCaptureAspect + 1), 500, {}));
  // Exactly at the bound is still accepted; one point more, as above, is not.
  const auto tallest = captureGeometry(QSizeF(595, 595.0 * kMaxCaptureAspect), 500, {});
  ASSERT_TRUE(tallest);
  EXPECT_EQ(tallest->size, QSize(2048, 2048 * kMaxCaptureAspect));
}

// Entries are grouped by user code, with that user's pages in content_data. The merge returns the
// new list, so each result has to be assigned back.
TEST(Sketches, APageSavedAgainReplacesItsEntry) {
  const Json page3{{"pageindex", 3}, {"filename", "a.png"}};
  QList<Json> list = tixo::box::box_response::mergeSketchPage({}, QStringLiteral("7"), page3);
  list = tixo::box::box_response::mergeSketchPage(list, QStringLiteral("7"),
                                                  Json{{"pageindex", 3}, {"filename", "b.png"}});
  list = tixo::box::box_response::mergeSketchPage(list, QStringLiteral("7"),
                                                  Json{{"pageindex", 1}, {"filename", "c.png"}});
  // The same page from another user opens a second entry and leaves user 7's page 3 as it is.
  list = tixo::box::box_response::mergeSketchPage(list, QStringLiteral("9"), page3);
  ASSERT_EQ(list.size(), 2);
  ASSERT_EQ(list[0]["content_data"].size(), 2u);
  EXPECT_EQ(list[0]["content_data"][0]["filename"], Json("b.png"));
  // With -1 as the index, the entry is found by page 3, even though that page is stored as the
  // string "3".
  EXPECT_EQ(tixo::box::box_response::resolveSketchIndex(
                {Json{{"usercode", "7"}, {"sketch_information", {{"pageindex", 2}}}},
                 Json{{"usercode", "9"}, {"sketch_information", {{"pageindex", "3"}}}}},
                -1, 3),
            1);
  // Sketch indexes count from 0, so the last of three is 2 and wraps to 0; the page numbers above
  // count from 1.
  EXPECT_EQ(tixo::box::box_response::nextSketchIndex(2, 3), 0);
  EXPECT_TRUE(tixo::box::box_response::sketchAddress(QStringLiteral("7"), QStringLiteral("a b&c.png"))
                  .contains("a%20b%26c.png"));
}

TEST(MenuBar, ControlsByState) {
  using S = tixo::box::box_response::MenuState;
  // Joining the names checks their order as well as which ones are present.
  const auto controls = [](S s) { return tixo::box::box_response::menuControls(s).join(QLatin1Char(' ')); };
  EXPECT_EQ(controls({.hasItems = true}), QStringLiteral("download sketch respond close"));
  EXPECT_EQ(controls({.editing = true, .hasItems = true}), QStringLiteral("cancel save"));
  EXPECT_EQ(controls({.submitted = true, .hasItems = true}), QStringLiteral("download sketch close"));
  // Submitted wins over editing: cancel and save give way to the completion line.
  EXPECT_EQ(controls({.editing = true, .submitted = true, .hasItems = true}),
            QStringLiteral("response_complete_line"));
  EXPECT_EQ(controls({.sharedForm = true}), QStringLiteral("download send sketch close"));
  EXPECT_EQ(controls({.hasItems = true, .sketchMode = true}), QStringLiteral("download sketch close"));
}

// The two lines cross at (5, 5), where the eraser is then set down. It is kept as a third stroke
// but not counted as drawn, which is why strokes() and drawnCount() differ.
TEST(SketchDrawing, UndoRedoAndEraseAreStrokes) {
  SketchDrawing drawing;
  drawing.begin(QPointF(0, 0), Qt::red, 2.5, false);
  drawing.extend(QPointF(10, 10));
  drawing.end();
  drawing.begin(QPointF(0, 10), Qt::blue, 5, false);
  drawing.extend(QPointF(10, 0));
  drawing.end();
  EXPECT_EQ(drawing.drawnCount(), 2);
  drawing.begin(QPointF(5, 5), Qt::white, 10, true);
  drawing.end();
  EXPECT_EQ(drawing.strokes().size(), 3);
  EXPECT_EQ(drawing.drawnCount(), 2);
  drawing.undo();  // the eraser goes first
  EXPECT_EQ(drawing.strokes().size(), 2);
  drawing.undo();
  EXPECT_TRUE(drawing.canRedo());
  // The eraser and the blue line are both undone by now, and redo brings back the one undone last,
  // the blue line. Had the eraser returned first, the drawn count would have stayed at 1.
  drawing.redo();
  EXPECT_EQ(drawing.drawnCount(), 2);
  // A second finger drops the stroke being drawn.
  drawing.begin(QPointF(1, 1), Qt::red, 2.5, false);
  drawing.dropCurrent();
  EXPECT_EQ(drawing.drawnCount(), 2);
  const QImage picture = drawing.render(std::nullopt, QSize(20, 20));
  EXPECT_EQ(picture.size(), QSize(20, 20));
  drawing.clear();
  EXPECT_TRUE(drawing.isEmpty());
  // Clearing also leaves nothing to redo, so wiped strokes cannot come back that way.
  EXPECT_FALSE(drawing.canRedo());
}

}  // namespace
