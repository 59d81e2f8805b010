// The fill-in items on a page: what a tap, a choice, typing and the format
// form write into the box holder's items.

#include "box_answer_support.h"
#include "pointer_events.h"

#include "box/answer/box_answer_hooks.h"
#include "box/answer/box_input_rules.h"
#include "box/answer/format_value_form.h"
#include "support/fake_clock.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace box_answer_test;

namespace {

// Drives the fill-in controls as a user would and checks what ends up in the shared box holder. A
// test adds items with item() or radio(), usually hosts controls for them on a Page, acts on
// those, and then reads the result back from the holder by index. The holder is one instance for
// the whole process, so SetUp empties it before each test; that is why the first item a test adds
// is at index 0. The date and signature tests also replace hooks, which TearDown clears again.
class FillInItems : public ::testing::Test {
 protected:
  void SetUp() override {
    signInMember();
    holder().setDocument(nullptr, false, false);
    holder().loadBoxData(std::nullopt, {});
  }
  // The date and signature hooks capture local variables of their test by reference. Left
  // installed, they would refer to variables that no longer exist once that test has returned.
  void TearDown() override {
    tixo::box::box_answer_hooks::setMakeDatePicker({});
    tixo::box::box_answer_hooks::setOpenSignaturePanel({});
  }
  // The comparison is by JSON type as well as content: an unanswered null is not false, and the
  // text "123" is not the number 123. The index is the item's place in the holder, not its place
  // within a group.
  static bool valueIs(std::int64_t index, const tixo::Json& v) { return holder().boxes[index]->value == v; }
};

TEST_F(FillInItems, ASingleChoiceGroupKeepsOnlyTheLastTap) {
  // radio() adds the group first and its marks after it, so the group is box 0 and a, b and c are
  // boxes 1, 2 and 3.
  const auto group = radio(QStringLiteral("학습형태"), QRectF(100, 100, 600, 60),
                           {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  Page page(800);
  BoxInputItem_static* control = page.add(group);
  page.show();
  // An assertion rather than an expectation, because the lines below index into the children.
  ASSERT_EQ(control->children().size(), 3);
  control->children()[0]->tap();
  control->children()[1]->tap();
  EXPECT_TRUE(valueIs(1, false));
  EXPECT_TRUE(valueIs(2, true));
  EXPECT_TRUE(valueIs(3, false));
  // A choice is held twice: in each mark's own value and in the group's radioItems. The two are
  // offset by one, so box 2 belongs to entries[1], and both have to agree after a tap.
  const auto& entries = holder().boxes[0]->radioItems;
  EXPECT_EQ(entries[0]["value"], false);
  EXPECT_EQ(entries[1]["value"], true);
  EXPECT_EQ(entries[2]["value"], false);
  // Tapping the chosen mark again leaves none chosen.
  control->children()[1]->tap();
  EXPECT_TRUE(valueIs(2, false));
  EXPECT_EQ(holder().boxes[0]->radioItems[1]["value"], false);
}

TEST_F(FillInItems, AMultipleChoiceGroupKeepsAnsweredMarks) {
  const auto group = radio(QStringLiteral("중복"), QRectF(100, 100, 600, 60),
                           {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, true);
  // The rule is called directly, without a page or control, so this covers the holder's side of a
  // tap alone.
  tixo::box::box_input::tapCheckbox(holder(), holder().boxes[1]);
  tixo::box::box_input::tapCheckbox(holder(), holder().boxes[3]);
  EXPECT_TRUE(valueIs(1, true));
  EXPECT_TRUE(valueIs(2, false));  // unanswered became false
  EXPECT_TRUE(valueIs(3, true));
  // Read through the pointer that radio() returned, so the taps have to change that same group
  // object, not a replacement for it.
  EXPECT_EQ(group->radioItems[0]["value"], true);
  EXPECT_EQ(group->radioItems[2]["value"], true);
}

TEST_F(FillInItems, AnUnansweredListShowsAndStoresThePlaceholder) {
  const auto list = item(QStringLiteral("list"), QStringLiteral("교통편"), QRectF(100, 100, 300, 60));
  list->listItems = {tixo::Json{{"name", "버스"}, {"value", false}},
                     tixo::Json{{"name", "기차"}, {"value", false}}};
  Page page(800);
  BoxInputItem_static* control = page.add(list);
  page.show();
  // The placeholder stands ahead of the real entries, so a position in the shown list is one more
  // than the position in listItems.
  EXPECT_EQ(control->listChoiceNames(), (QStringList{"...", "버스", "기차"}));
  // Nothing has been chosen yet: putting the control on the page is enough to turn the null value
  // into "...".
  EXPECT_TRUE(valueIs(0, "..."));
  ASSERT_TRUE(control->listField());
  EXPECT_EQ(control->listField()->currentText(), QStringLiteral("..."));

  // Counted after the placeholder was stored, so that the difference below comes from the choice
  // alone.
  const qsizetype entries = holder().undoBuffer.size();
  // Emitting the signal does not move the combo box's current index, so the handler must go by the
  // number passed. Position 2 is "기차", which is listItems[1].
  Q_EMIT control->listField()->activated(2);
  EXPECT_TRUE(valueIs(0, "기차"));
  EXPECT_EQ(holder().boxes[0]->listItems[1]["value"], true);
  EXPECT_EQ(holder().undoBuffer.size(), entries + 1);
  EXPECT_EQ(holder().undoBuffer.last().code, QStringLiteral("ATTRIBUTE_CHANGED_INPUT_ITEM"));

  // The wheel over the list never changes the answer: the page gets it.
  struct WheelPage : Page {
    using Page::Page;
    int wheels = 0;
    void wheelEvent(QWheelEvent* event) override {
      // Qt hands a wheel event to the parent when the child ignores it, so this count rises only
      // if the list let the event through.
      ++wheels;
      event->accept();
    }
  } host(800);
  BoxInputItem_static* hosted = host.add(holder().boxes[0]);
  host.show();
  box_answer_test::wheelAt(hosted->listField(), QPointF(10, 10), 3);
  EXPECT_EQ(host.wheels, 1);
  EXPECT_TRUE(valueIs(0, "기차"));
  EXPECT_EQ(hosted->listField()->currentText(), QStringLiteral("기차"));

  // Choosing the placeholder again clears the answer (it shows "..." again).
  tixo::box::box_input::chooseListEntry(holder(), holder().boxes[0], QStringLiteral("..."));
  EXPECT_EQ(holder().boxes[0]->listItems[1]["value"], false);
  // The choice above went straight to the holder and not through this control, so the control has
  // to be told to read the item again.
  control->refresh();
  EXPECT_TRUE(valueIs(0, "..."));

  // A list whose entry is marked true takes it as the answer.
  holder().boxes[0]->value = tixo::Json();
  // With the value null and an entry marked, the refresh takes that entry's name instead of
  // falling back to "...".
  holder().boxes[0]->listItems[0]["value"] = true;
  control->refresh();
  EXPECT_TRUE(valueIs(0, "버스"));
}

TEST_F(FillInItems, TheFormatFormStoresTheFilledCode) {
  const auto format = item(QStringLiteral("format"), QStringLiteral("신청일"), QRectF(100, 100, 400, 60));
  format->formatCode = QStringLiteral("${value1}년 ${value2}월 ");
  format->formatItems = {tixo::Json{{"name", "년"}, {"value", ""}},
                         tixo::Json{{"name", "월"}, {"value", ""}}};
  Page page(800);
  BoxInputItem_static* control = page.add(format);
  page.show();
  // Each unfilled part shows as three spaces. The four spaces before "월" are those three plus the
  // one that follows "년" in the code.
  EXPECT_EQ(control->shownText(), QStringLiteral("   년    월 "));
  control->tap();
  ASSERT_TRUE(control->openDialog());
  auto* form = control->openDialog()->findChild<DynamicForm_For_FromatInputItems*>();
  ASSERT_TRUE(form);
  ASSERT_EQ(form->fields().size(), 2);
  EXPECT_EQ(form->previewText(), QStringLiteral("미리보기"));
  QTest::keyClicks(form->fields()[0], QStringLiteral("2024"));
  QTest::keyClicks(form->fields()[1], QStringLiteral("3"));
  EXPECT_EQ(form->previewText(), QStringLiteral("2024년 3월 "));
  // A layer over the page, not a window of its own.
  EXPECT_FALSE(control->openDialog()->isWindow());
  EXPECT_EQ(control->openDialog()->parentWidget(), &page);
  {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
    // Saving an image does not create missing folders, so the folder has to exist first.
    QDir().mkpath(dir);
    page.grab().save(dir + QStringLiteral("fill_in_items_format_form_800.png"));
  }
  // Typing already writes the entries; the value waits for the save.
  EXPECT_EQ(holder().boxes[0]->formatItems[0]["value"], "2024");
  EXPECT_TRUE(holder().boxes[0]->value.is_null());
  form->saveButton()->click();
  EXPECT_TRUE(valueIs(0, "2024년 3월 "));
  // The dialog may go away only once the event loop has run, so its absence is waited for.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return !control->openDialog(); }));
  EXPECT_EQ(control->shownText(), QStringLiteral("2024년 3월 "));
}

TEST_F(FillInItems, FormatFormRules) {
  using tixo::box::box_format::formatWithTexts;
  const QString code = QStringLiteral("${value1}년 ${value2}월 ");
  EXPECT_EQ(formatWithTexts(code, {"2024", "3"}).preview, QStringLiteral("2024년 3월 "));
  // An empty text removes its part entirely in the preview, unlike the three spaces the control
  // shows on the page.
  EXPECT_EQ(formatWithTexts(code, {"", "3"}).preview, QStringLiteral("년 3월 "));
  EXPECT_EQ(formatWithTexts(code, {"", ""}).joined, QString());
  // A repeated part is replaced everywhere it occurs, while ${value3} stays as written because
  // only two texts are given.
  EXPECT_EQ(formatWithTexts(QStringLiteral("${value1}/${value1}/${value3}"), {"a", "b"}).preview,
            QStringLiteral("a/a/${value3}"));
  // Each replacement works on the result of the one before.
  EXPECT_EQ(formatWithTexts(QStringLiteral("${value1}-${value2}"), {"${value2}", "x"}).preview,
            QStringLiteral("x-x"));

  // Both fields empty: the preview heading, and saving stores no value.
  const auto format = item(QStringLiteral("format"), QStringLiteral("f"), QRectF(0, 0, 100, 40));
  format->formatCode = code;
  format->formatItems = {tixo::Json{{"name", "년"}, {"value", false}},
                         tixo::Json{{"name", "월"}, {"value", ""}}};
  // The form receives the item as JSON rather than the shared pointer, yet its edits must reach
  // box 0 in the holder, as the checks below show.
  DynamicForm_For_FromatInputItems form(format->toJson());
  EXPECT_EQ(form.fields()[0]->text(), QString());  // a value that is not text reads as empty
  form.saveButton()->click();
  EXPECT_TRUE(holder().boxes[0]->value.is_null());
  // Cancelling keeps what was typed in the entries but stores no value.
  QTest::keyClicks(form.fields()[1], QStringLiteral("5"));
  form.cancelButton()->click();
  EXPECT_EQ(holder().boxes[0]->formatItems[1]["value"], "5");
  EXPECT_TRUE(holder().boxes[0]->value.is_null());
}

TEST_F(FillInItems, TextFieldsFilterLimitAndWrap) {
  const auto phone = item(QStringLiteral("phone"), QStringLiteral("연락처"), QRectF(100, 100, 400, 60));
  const auto number = item(QStringLiteral("number"), QStringLiteral("일수"), QRectF(100, 200, 200, 60));
  // The height of 63 is deliberate: it is one unit below the 64 at which the field takes several
  // lines.
  const auto limited = item(QStringLiteral("text"), QStringLiteral("이름"), QRectF(100, 300, 400, 63));
  limited->limitCount = 10;
  const auto tall = item(QStringLiteral("text"), QStringLiteral("내용"), QRectF(100, 400, 400, 64));
  Page page(800);
  BoxInputItem_static* phoneField = page.add(phone);
  BoxInputItem_static* numberField = page.add(number);
  BoxInputItem_static* limitedField = page.add(limited);
  BoxInputItem_static* tallField = page.add(tall);
  page.show();
  ASSERT_TRUE(phoneField->lineField());
  QTest::keyClicks(phoneField->lineField(), QStringLiteral("01012345678"));
  // The hyphens are put in during typing, grouping eleven digits as 3-4-4, and the stored value
  // includes them.
  EXPECT_EQ(phoneField->lineField()->text(), QStringLiteral("010-1234-5678"));
  EXPECT_TRUE(valueIs(0, "010-1234-5678"));
  QTest::keyClicks(numberField->lineField(), QStringLiteral("12a3"));
  EXPECT_TRUE(valueIs(1, "123"));  // each key passes the filter on its own: "a" is dropped
  // setText delivers the whole string in one change, and as a programmatic change it emits
  // textChanged but not textEdited. The minus and the first point stay; the second point and what
  // follows it are cut.
  numberField->lineField()->setText(QStringLiteral("-3.5.1"));
  EXPECT_TRUE(valueIs(1, "-3.5"));
  // Twelve letters against a limit of 10: "k" and "l" are dropped.
  QTest::keyClicks(limitedField->lineField(), QStringLiteral("abcdefghijkl"));
  EXPECT_TRUE(valueIs(2, "abcdefghij"));
  EXPECT_FALSE(limitedField->textField());
  ASSERT_TRUE(tallField->textField());  // 64 units high: any number of lines
  EXPECT_FALSE(tallField->lineField());
  // An emptied field holds no value.
  limitedField->lineField()->clear();
  EXPECT_TRUE(holder().boxes[2]->value.is_null());
  EXPECT_EQ(limitedField->lineField()->placeholderText(), QStringLiteral("*이름"));
}

TEST_F(FillInItems, ReviewAndApprovalModes) {
  const auto text = item(QStringLiteral("text"), QStringLiteral("이름"), QRectF(100, 100, 300, 50));
  const auto approval = item(QStringLiteral("approval"), QStringLiteral("결재"), QRectF(600, 100, 480, 120));
  // The three signatures become children through the approval item's index, so they have to be
  // added after it.
  for (int k = 0; k < 3; ++k)
    item(QStringLiteral("signature"), QString(), QRectF(10 + 150 * k, 40, 140, 70), approval->index);
  Page page(800);
  BoxInputItem_static* reviewed = page.add(text, false, true);
  page.show();
  // In review the field still exists but stays hidden even though its page is shown, and it
  // carries no prompt.
  EXPECT_FALSE(reviewed->lineField()->isVisible());
  EXPECT_EQ(reviewed->lineField()->placeholderText(), QString());

  // The last argument is the approval order, counted from 0. With 1, only the middle signature can
  // be edited, although the layer itself is added as not editable.
  BoxInputItem_static* layer = page.add(approval, false, false, false, 1);
  ASSERT_EQ(layer->children().size(), 3);
  EXPECT_FALSE(layer->children()[0]->options().isEditable);
  EXPECT_TRUE(layer->children()[1]->options().isEditable);
  EXPECT_FALSE(layer->children()[2]->options().isEditable);
  BoxInputItem_static* editing = page.add(approval, true, false, true);
  EXPECT_TRUE(editing->children().isEmpty());  // hidden while a response is edited
}

TEST_F(FillInItems, DatesComeFromThePickerAndShowAsKoreanDates) {
  // The calendar opens at today as the clock has it: 2023-11-20 in Seoul.
  tixo::test::FakeClock clock(1700460000LL * 1000 * 1000);
  std::function<void(QDate)> chosen;
  QDate firstShown;
  // This replacement picker records the opening day and keeps the callback, so the test can choose
  // a day without a real calendar. The widget it returns is owned by the parent it is given.
  tixo::box::box_answer_hooks::setMakeDatePicker(
      [&](QDate first, std::function<void(QDate)> onDay, QWidget* parent) {
        firstShown = first;
        chosen = std::move(onDay);
        return new QWidget(parent);
      });
  const auto date = item(QStringLiteral("date"), QStringLiteral("신청일"), QRectF(100, 100, 300, 50));
  Page page(800);
  BoxInputItem_static* control = page.add(date);
  page.show();
  EXPECT_EQ(control->shownText(), QStringLiteral("*신청일"));
  control->tap();
  ASSERT_TRUE(control->openDialog());
  EXPECT_FALSE(control->openDialog()->isWindow()) << "a sheet in the window";
  {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
    QDir().mkpath(dir);
    page.grab().save(dir + QStringLiteral("fill_in_items_date_sheet_800.png"));
  }
  // 1700460000 seconds is 06:00 UTC on 20 November, which is 15:00 in Seoul.
  EXPECT_EQ(firstShown, QDate(2023, 11, 20));
  ASSERT_TRUE(chosen);
  chosen(QDate(2024, 3, 5));
  // The day is stored as text with a midnight time down to milliseconds, while the control shows
  // only the date, without leading zeros.
  EXPECT_TRUE(valueIs(0, "2024-03-05 00:00:00.000"));
  EXPECT_TRUE(tixo::test::waitUntil([&] { return !control->openDialog(); }));
  EXPECT_EQ(control->shownText(), QStringLiteral("2024년 3월 5일"));

  // Clearing in the sheet removes the value without a notification.
  control->tap();
  // The first sheet has closed by now, so the button is looked up in the dialog opened by the
  // second tap.
  auto* clear = control->openDialog()->findChild<QPushButton*>(QStringLiteral("dateClear"));
  ASSERT_TRUE(clear);
  clear->click();
  EXPECT_TRUE(holder().boxes[0]->value.is_null());
  // Text that cannot be read as a date still yields a display text, "...", rather than an empty
  // optional.
  EXPECT_EQ(tixo::box::box_input::dateDisplayText(tixo::Json("not a date")),
            std::optional<QString>(QStringLiteral("...")));
}

TEST_F(FillInItems, SignaturesOpenThePadAndKeepItsDrawing) {
  const QString svg = QStringLiteral(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><path d="M5 40 L50 5 L95 40" )"
      R"(stroke="black" fill="none" stroke-width="3"/></svg>)");
  double aspect = 0;
  // This replacement pad finishes at once: it puts the drawing in the shared holders object, which
  // the control reads after the task completes.
  tixo::box::box_answer_hooks::setOpenSignaturePanel(
      [&](QWidget*, tixo::box::box_answer_hooks::SignatureHoldersPtr holders, double ratio) -> QCoro::Task<> {
        aspect = ratio;
        holders->svg = svg;
        co_return;
      });
  const auto sign = item(QStringLiteral("signature"), QStringLiteral("학생 서명"), QRectF(100, 100, 200, 80));
  Page page(800);
  BoxInputItem_static* control = page.add(sign);
  page.show();
  // The name appears without the star that the text and date items put in front of theirs.
  EXPECT_EQ(control->shownText(), QStringLiteral("학생 서명"));
  control->tap();
  EXPECT_TRUE(tixo::test::waitUntil([&] { return !holder().boxes[0]->value.is_null(); }));
  // The pad is given the item's width over its height: 200 / 80 = 2.5.
  EXPECT_DOUBLE_EQ(aspect, 2.5);
  EXPECT_TRUE(valueIs(0, svg.toStdString()));
  // Once a drawing is stored, the name is no longer shown as text.
  EXPECT_EQ(control->shownText(), QString());
}

}  // namespace
