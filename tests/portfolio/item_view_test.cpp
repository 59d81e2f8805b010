// The portfolio's answered items: what each kind shows and what the page
// writes into the held records.

#include "portfolio_support.h"
#include "records/portfolio/portfolio_item_rules.h"
#include "records/portfolio/portfolio_item_view.h"
#include "records/portfolio/portfolio_page_items.h"
#include "support/wait.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_thumbnail_loader.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace portfolio_test;
using tixo::records::portfolio::BoxInputItem_static;
using tixo::records::portfolio::MovableBoxScreen;

namespace {

// Builds answer records with item(), puts a view over them at half scale and checks both
// directions: what the view shows for a record, and what building the view writes back into it.
// View and test hold the same record through a shared pointer, so a filled-in placeholder or a
// corrected size can be read from the test's own variable. The page layer tests at the end go
// through the shared holder(), where a switched mode reaches an existing layer without a call on
// it. Record geometry is unscaled; widget sizes are that geometry times this factor.
constexpr double kHalf = 0.5;

}  // namespace

TEST(PortfolioItemView, LongTextIsCutFromItsEndWhileTheValueStaysWhole) {
  MovableBoxDataPtr it = item(QStringLiteral("text"), QRectF(100, 100, 300, 40));
  // Ten syllables repeated 20 times make 200 UTF-16 units, one per syllable, so size() counts
  // characters here.
  const QString full = QString(QStringLiteral("가나다라마바사아자차")).repeated(20);
  ASSERT_EQ(full.size(), 200);
  it->value = full.toStdString();
  BoxInputItem_static v(it, kHalf, QPointF(0, 0), false);
  EXPECT_FALSE(v.shownText().isEmpty());
  EXPECT_LT(v.shownText().size(), 200);
  // The shown text has to be a pure prefix, so an ellipsis added at the cut would fail here.
  EXPECT_TRUE(full.startsWith(v.shownText()));
  EXPECT_EQ(QString::fromStdString(it->value.get<std::string>()), full);
  // What is left fits one line of the shown height.
  const QFontMetricsF m(tixo::widgets::lib_veko_ui::vekoFont(v.fontSize()));
  // The 300 by 40 record is 150 by 20 at half scale. Measuring with wrapping in a practically
  // unlimited height makes a second line show up as more than 20.
  EXPECT_LE(
      m.boundingRect(QRectF(0, 0, 150, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, v.shownText()).height(),
      20.0);
}

TEST(PortfolioItemView, TextWrapsFromHeight64) {
  struct Case {
    double height;
    bool wraps;
  };
  // The limit is inclusive and applies to the record's own height: 64 wraps although its view is
  // only 32 high, while 63 stays on one line.
  for (const Case c : {Case{64, true}, Case{63, false}, Case{200, true}}) {
    MovableBoxDataPtr it = item(QStringLiteral("text"), QRectF(0, 0, 400, c.height));
    it->value = "긴 답변 긴 답변 긴 답변 긴 답변 긴 답변 긴 답변";
    BoxInputItem_static v(it, kHalf, QPointF(0, 0), false);
    EXPECT_EQ(v.isWrapping(), c.wraps) << c.height;
  }
  // A height of 100 is above the limit, so it is the kind that keeps a number on one line.
  MovableBoxDataPtr number = item(QStringLiteral("number"), QRectF(0, 0, 400, 100));
  EXPECT_FALSE(BoxInputItem_static(number, kHalf, QPointF(0, 0), false).isWrapping());
}

TEST(PortfolioItemView, RequiredItemWithoutAnswerHasTheWiderBorder) {
  struct Case {
    bool required;
    tixo::Json value;
    double border;
  };
  // Null and the empty string both count as unanswered. A required item then gets 1.35 * 0.5 =
  // 0.675, and the others, including an unanswered optional one, get 0.5.
  const QList<Case> cases = {
      {true, nullptr, 1.35 * kHalf}, {true, "", 1.35 * kHalf}, {true, "답", kHalf}, {false, nullptr, kHalf}};
  for (const Case& c : cases) {
    MovableBoxDataPtr it = item(QStringLiteral("text"), QRectF(0, 0, 200, 40));
    it->bNecessity = c.required;
    it->value = c.value;
    EXPECT_DOUBLE_EQ(BoxInputItem_static(it, kHalf, QPointF(0, 0), false).borderWidth(), c.border);
  }
}

TEST(PortfolioItemView, ListWithoutAnswerShowsAndStoresThePlaceholder) {
  MovableBoxDataPtr it = item(QStringLiteral("list"), QRectF(0, 0, 200, 40));
  it->listItems = {tixo::Json{{"name", "A"}, {"value", false}}, tixo::Json{{"name", "B"}, {"value", false}}};
  BoxInputItem_static v(it, kHalf, QPointF(0, 0), false);
  // The placeholder goes in front of the two stored entries, so an entry's index here is its index
  // in listItems plus one.
  ASSERT_EQ(v.listEntries().size(), 3);
  EXPECT_EQ(v.listEntries()[0].at("name"), "...");
  EXPECT_EQ(v.listEntries()[1].at("name"), "A");
  EXPECT_EQ(v.listEntries()[2].at("name"), "B");
  EXPECT_EQ(v.listEntries()[0].at("value"), true);
  EXPECT_EQ(v.shownText(), QStringLiteral("..."));
  // Building the view has replaced the null value, so code that reads the record afterwards finds
  // the placeholder text as its value.
  EXPECT_EQ(it->value, "...");
  // With the value B, B stays chosen.
  it->value = "B";
  // The view was built while the placeholder was chosen; rebuild() makes it take up the value set
  // directly on the record.
  v.rebuild();
  EXPECT_EQ(v.shownText(), QStringLiteral("B"));
  EXPECT_EQ(v.listEntries()[2].at("value"), true);
  // A list without entries and without a value shows nothing.
  MovableBoxDataPtr bare = item(QStringLiteral("list"), QRectF(0, 0, 200, 40));
  // The view is a temporary, but the record outlives it, so the next check can tell that nothing
  // was written back.
  EXPECT_TRUE(BoxInputItem_static(bare, kHalf, QPointF(0, 0), false).shownText().isEmpty());
  EXPECT_TRUE(bare->value.is_null());
}

TEST(PortfolioItemView, CheckboxIsKeptAt36AndOnlyTheBooleanTrueMarks) {
  struct Case {
    tixo::Json value;
    bool mark;
  };
  for (const Case& c : QList<Case>{{true, true}, {false, false}, {"true", false}, {nullptr, false}}) {
    // The 20 by 20 size is too small on purpose: the view raises the record itself to 36 by 36,
    // which gives a widget of 18 by 18.
    MovableBoxDataPtr it = item(QStringLiteral("checkbox"), QRectF(10, 10, 20, 20));
    it->value = c.value;
    BoxInputItem_static v(it, kHalf, QPointF(0, 0), false);
    EXPECT_EQ(v.showsCheckMark(), c.mark) << c.value.dump();
    EXPECT_EQ(it->width, 36);
    EXPECT_EQ(it->height, 36);
    EXPECT_EQ(v.width(), 18);
    EXPECT_EQ(v.height(), 18);
  }
}

TEST(PortfolioItemView, DatesShowInKoreanOrThePlaceholder) {
  struct Case {
    tixo::Json value;
    QString shown;
  };
  // Text that is no date and a value that is no text both fall back to the placeholder, whereas a
  // missing value shows nothing at all.
  for (const Case& c : QList<Case>{{"2024-03-05", QStringLiteral("2024년 3월 5일")},
                                   {"내일", QStringLiteral("...")},
                                   {5, QStringLiteral("...")},
                                   {nullptr, QString()}}) {
    MovableBoxDataPtr it = item(QStringLiteral("date"), QRectF(0, 0, 300, 40));
    it->value = c.value;
    EXPECT_EQ(BoxInputItem_static(it, kHalf, QPointF(0, 0), false).shownText(), c.shown) << c.value.dump();
  }
}

TEST(PortfolioItemView, ReviewModeHidesEmptyAnswersButKeepsTheCounter) {
  MovableBoxDataPtr it = item(QStringLiteral("text"), QRectF(0, 0, 300, 40));
  it->limitCount = 20;
  // The last argument turns review mode on; with no value set, the field disappears but the count
  // of 0 against the limit of 20 remains.
  BoxInputItem_static v(it, kHalf, QPointF(0, 0), true);
  EXPECT_FALSE(v.showsField());
  ASSERT_TRUE(v.counter());
  EXPECT_EQ(*v.counter(), QStringLiteral("0/20"));
  // A number stored as a number shows an empty field.
  MovableBoxDataPtr n = item(QStringLiteral("number"), QRectF(0, 0, 300, 40));
  // This is a JSON number, not a string, so it isn't shown as text; outside review mode the empty
  // field still stays visible.
  n->value = 12;
  BoxInputItem_static nv(n, kHalf, QPointF(0, 0), false);
  EXPECT_TRUE(nv.showsField());
  EXPECT_TRUE(nv.shownText().isEmpty());
}

TEST(PortfolioItemView, TopCenterTextIsCentredAsOnPaper) {
  // The answers' one layout rule: the align word's column holds for the
  // text too, as the PDF export draws it.
  MovableBoxDataPtr it = item(QStringLiteral("text"), QRectF(0, 0, 300, 40));
  it->align = QStringLiteral("TOP_CENTER");
  it->value = "위";
  BoxInputItem_static v(it, kHalf, QPointF(0, 0), false);
  // The vertical part is tested as a flag because other flags may be set beside it, while the text
  // alignment must be exactly the horizontal one.
  EXPECT_TRUE(v.contentAlignment() & Qt::AlignTop);
  EXPECT_EQ(v.textAlignment(), Qt::AlignHCenter);
}

TEST(PortfolioItemView, FormatEntriesThatAreNotTextBecomeEmpty) {
  MovableBoxDataPtr it = item(QStringLiteral("format"), QRectF(0, 0, 300, 40));
  it->formatCode = QStringLiteral("${value1}반 ${value2}번");
  it->formatItems = {tixo::Json{{"value", 3}}, tixo::Json{{"value", "12"}}};
  BoxInputItem_static v(it, kHalf, QPointF(0, 0), false);
  // Both slots appear as three blanks, and the template's own space before the second makes four.
  // The stored "12" isn't part of this text either.
  EXPECT_EQ(v.shownText(), QStringLiteral("   반    번"));
  // The numeric 3 is overwritten in the record with an empty string, while the entry that already
  // was text keeps its value.
  EXPECT_EQ(it->formatItems[0].at("value"), "");
  EXPECT_EQ(it->formatItems[1].at("value"), "12");
}

TEST(PortfolioItemView, RadioChildStartsOneBorderInsideItsGroup) {
  Page page;
  MovableBoxDataPtr group = item(QStringLiteral("radio"), QRectF(100, 100, 300, 60));
  // The child is tied to the group by index, and its position counts from inside the group, not
  // from the page.
  MovableBoxDataPtr child = item(QStringLiteral("checkbox"), QRectF(10, 10, 36, 36), group->index);
  child->value = true;
  BoxInputItem_static v(group, kHalf, QPointF(0, 0), false, &page);
  ASSERT_EQ(v.children().size(), 1);
  // mapTo() needs the page to be an ancestor of the child, which is why the view is given the page
  // as parent.
  const QPoint at = v.children().first()->mapTo(&page, QPoint(0, 0));
  // The sum is 111 * 0.5 = 55.5. Widget positions are whole pixels, so the tolerance accepts both
  // 55 and 56.
  EXPECT_NEAR(at.x(), (100 + 1 + 10) * kHalf, 0.51);
  EXPECT_TRUE(v.children().first()->showsCheckMark());
}

TEST(PortfolioPageItems, ShowsTopLevelItemsOfItsPageOnlyInPreview) {
  Page page;
  MovableBoxDataPtr a = item(QStringLiteral("text"), QRectF(10, 10, 200, 40));
  MovableBoxDataPtr group = item(QStringLiteral("radio"), QRectF(100, 100, 300, 60));
  item(QStringLiteral("checkbox"), QRectF(10, 10, 36, 36), group->index);
  // No parent index and page 2: this item is top-level, so it's the page number alone that keeps
  // it out of the layer.
  item(QStringLiteral("text"), QRectF(10, 10, 200, 40), -1, 2);
  holder().setPreviewMode(false);
  MovableBoxScreen::Options o;
  o.pageNumber = 1;
  o.scale = kHalf;
  o.pageSize = QSizeF(640, 905);
  MovableBoxScreen layer(o, &page);
  layer.resize(page.size());
  // Items are listed even with preview off; only their views are missing. The count of 2 leaves
  // out the radio child and the item on page 2, and it needs page 1 to be free of leftovers from
  // other tests.
  EXPECT_EQ(layer.listedItems().size(), 2);
  EXPECT_TRUE(layer.itemViews().isEmpty());
  holder().setPreviewMode(true);
  ASSERT_EQ(layer.itemViews().size(), 2);
  EXPECT_EQ(layer.itemViews()[0]->item(), a);
  EXPECT_EQ(layer.itemViews()[1]->item(), group);  // the child only inside it
  EXPECT_EQ(layer.itemViews()[1]->children().size(), 1);
  o.pageNumber = -1;
  layer.setOptions(o);
  EXPECT_TRUE(layer.itemViews().isEmpty());
}

TEST(PortfolioPageItems, SketchHidesWhileCapturing) {
  Page page;
  holder().setPreviewMode(true);
  MovableBoxScreen::Options o;
  o.pageNumber = 1;
  o.scale = kHalf;
  o.pageSize = QSizeF(640, 905);
  o.sketchUrl = QStringLiteral("http://127.0.0.1:9/getimage?type=box&code=none.png");
  MovableBoxScreen layer(o, &page);
  layer.resize(page.size());
  // isVisible() is true only when the ancestors are shown too, so the page must be shown before
  // the sketch layer is checked.
  page.show();
  EXPECT_TRUE(layer.showsSketch());
  EXPECT_TRUE(layer.sketchLayer()->isVisible());
  holder().setCapturing(true);
  EXPECT_FALSE(layer.showsSketch());
  EXPECT_FALSE(layer.sketchLayer()->isVisible());
  holder().setCapturing(false);
  EXPECT_TRUE(layer.sketchLayer()->isVisible());
  // The sketch covers the page size as given in the options; the scale of 0.5 isn't applied to it
  // again.
  EXPECT_EQ(layer.sketchRect().size(), QSizeF(640, 905));
  // Without an address there is no sketch layer.
  o.sketchUrl.clear();
  layer.setOptions(o);
  EXPECT_FALSE(layer.sketchLayer()->isVisible());
  // The address that cannot be loaded ends its load quietly.
  EXPECT_TRUE(tixo::test::waitUntil([] { return tixo::widgets::NetworkPicture::loadsInFlight() == 0; }));
}
