// The fill-in items drawn over a page at a phone's and a desktop's width,
// saved as pictures to look at (screens/ beside the test program).

#include "box_answer_support.h"

#include "box/answer/format_value_form.h"
#include "box/editor/box_templates.h"
#include "support/screen_check.h"

#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QTest>

using namespace box_answer_test;

namespace {

// The shown texts of the page's controls, by item index.
QMap<std::int64_t, QString> shownTextsOf(const QWidget& page) {
  QMap<std::int64_t, QString> out;
  for (const auto* control : page.findChildren<BoxInputItem_static*>(QString(), Qt::FindDirectChildrenOnly))
    out.insert(control->item()->index, control->shownText());
  return out;
}

// Every control lies on the page at its place, scaled to the page's width.
void expectPlacedOnThePage(const QWidget& page, double scale) {
  for (const auto* control : page.findChildren<BoxInputItem_static*>(QString(), Qt::FindDirectChildrenOnly)) {
    SCOPED_TRACE(control->item()->index);
    EXPECT_TRUE(control->isVisible());
    EXPECT_TRUE(page.rect().contains(control->geometry()));
    EXPECT_NEAR(control->x(), control->item()->px * scale, 1.0);
    EXPECT_NEAR(control->y(), control->item()->py * scale, 1.0);
  }
}

class FillInRender : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    signInMember();
    holder().setDocument(nullptr, false, false);
  }
};

// The application form of the five-page set, partly answered, on its page.
TEST_P(FillInRender, TheApplicationPage) {
  const int width = GetParam();
  ASSERT_TRUE(holder().loadBoxData(1, tixo::box::saved_data::stored_data5()));
  holder().boxes[0]->value = "김하늘";
  holder().boxes[2]->value = "010-1234-5678";
  holder().boxes[91]->value = true;  // the second learning-kind mark
  holder().boxes[17]->value = "2024-03-05 00:00:00.000";
  Page page(width);
  int added = 0;
  for (const auto& it : std::as_const(holder().boxes))
    if (it->pageIndex == 1 && it->isTopLevel()) {
      page.add(it);
      ++added;
    }
  page.show();
  EXPECT_TRUE(savePng(&page, QStringLiteral("fill_in_application_%1").arg(width)));
  // The answers read as written; the date in its Korean form.
  const QMap<std::int64_t, QString> shown = shownTextsOf(page);
  EXPECT_EQ(shown.size(), added);
  EXPECT_EQ(shown.value(0), QStringLiteral("김하늘"));
  EXPECT_EQ(shown.value(2), QStringLiteral("010-1234-5678"));
  EXPECT_EQ(shown.value(17), QStringLiteral("2024년 3월 5일"));
  expectPlacedOnThePage(page, page.scale());
}

// The reply form in review: not editable, answers only.
TEST_P(FillInRender, TheReplyFormInReview) {
  const int width = GetParam();
  ASSERT_TRUE(holder().loadBoxData(1, tixo::box::saved_data::stored_data1()));
  holder().boxes[3]->value = "이서준";
  holder().boxes[8]->value = true;
  Page page(width);
  for (const auto& it : std::as_const(holder().boxes))
    if (it->isTopLevel()) page.add(it, false, true);
  page.show();
  EXPECT_TRUE(savePng(&page, QStringLiteral("fill_in_review_%1").arg(width)));
  // In review nothing takes typing; the answer reads as written.
  EXPECT_EQ(shownTextsOf(page).value(3), QStringLiteral("이서준"));
  for (const auto* control : page.findChildren<BoxInputItem_static*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (control->lineField()) {
      EXPECT_TRUE(control->lineField()->isReadOnly() || !control->lineField()->isEnabled());
    }
    if (control->textField()) {
      EXPECT_TRUE(control->textField()->isReadOnly() || !control->textField()->isEnabled());
    }
  }
  expectPlacedOnThePage(page, page.scale());
}

TEST_P(FillInRender, TheFormatForm) {
  ASSERT_TRUE(holder().loadBoxData(1, tixo::box::saved_data::stored_data5()));
  QWidget host;
  host.resize(GetParam(), 600);
  host.show();
  QDialog* dialog = DynamicForm_For_FromatInputItems::open(&host, *holder().boxes[4]);
  ASSERT_TRUE(dialog);
  auto* form = dialog->findChild<DynamicForm_For_FromatInputItems*>();
  QTest::keyClicks(form->fields()[0], QStringLiteral("2024"));
  QTest::keyClicks(form->fields()[1], QStringLiteral("3"));
  dialog->adjustSize();
  EXPECT_TRUE(savePng(dialog, QStringLiteral("format_form_%1").arg(GetParam())));
  dialog->close();
}

INSTANTIATE_TEST_SUITE_P(Widths, FillInRender, ::testing::Values(390, 1000));

}  // namespace
