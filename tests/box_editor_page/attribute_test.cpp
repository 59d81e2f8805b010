// The attribute panel: type changes with their child items and the one
// approval sequence per document, changes across the selection under one
// undo entry, the entry rows and their buttons, the automatic format code,
// the limit field, the approver and forward picks, and the attribute column
// that lists the page's cards.

#include "box/editor/box_attribute_editor.h"
#include "box/editor/view/attribute_box.h"
#include "page_support.h"

#include <QComboBox>
#include <QLineEdit>

using namespace box_page_test;
using tixo::Json;

namespace {

// Drives the attribute editor against the shared holder and checks the items, the undo entries and
// the alerts it leaves behind. The fixture gives the editor a dialog callback that records each
// question and replies from a queue, so no window has to be answered. Steps that may ask something
// are coroutines and go through run, which waits for their end; the other edits are plain calls
// that have taken effect on return. The closing cases leave the fixture aside and work with the
// attribute column and a single card, widgets over the same holder.
struct EditorFixture {
  EditorFixture()
      : editor(holder(), [this](QString title, QString text, QStringList buttons) -> QCoro::Task<int> {
          dialogs.asked.append({title, text, buttons});
          // Each queued answer is used once; with the queue empty the reply is 0, the index of the
          // first button, so a case that expects only an alert need not queue anything.
          co_return dialogs.answers.isEmpty() ? 0 : dialogs.answers.takeFirst();
        }) {
    signInMember();
  }
  // Runs a step of the editor to its end.
  void run(QCoro::Task<> task) {
    bool done = false;
    // The task and the flag come in as parameters, which are kept in the coroutine's own frame, so
    // the flag is set only after the awaited step has finished.
    auto wrapper = [](QCoro::Task<> t, bool* d) -> QCoro::Task<> {
      co_await std::move(t);
      *d = true;
    };
    // The task object is kept in a variable so that it stays alive for the whole wait below.
    auto running = wrapper(std::move(task), &done);
    tixo::test::waitUntil([&] { return done; });
    EXPECT_TRUE(done);
  }
  // Declared before the editor on purpose: members are built in this order and destroyed in
  // reverse, so the recorder exists for as long as the editor can call back into it.
  DialogRecorder dialogs;
  BoxAttributeEditor editor;
};

QStringList namesOf(const QList<Json>& entries) {
  QStringList out;
  // An entry without a name gives an empty string and is not skipped, so the result keeps one
  // element per entry.
  for (const Json& e : entries) out << QString::fromStdString(e.value("name", ""));
  return out;
}

}  // namespace

TEST(AttributeEditor, TextToRadioMakesOneEntryAndOne36SquareCheckBoxChild) {
  EditorFixture f;
  item(QRectF(100, 100, 300, 100), QStringLiteral("text"), QStringLiteral("성별"));
  // The type change creates both halves of a radio row at once: the entry in radioItems and the
  // checkbox child that stands for it on the page.
  f.run(f.editor.changeType(0, QStringLiteral("radio")));
  ASSERT_EQ(holder().boxes.size(), 2);
  const MovableBoxDataPtr group = holder().boxes.at(0);
  EXPECT_EQ(group->type, QStringLiteral("radio"));
  ASSERT_EQ(group->radioItems.size(), 1);
  EXPECT_EQ(group->radioItems.first(), (Json{{"name", ""}, {"value", false}}));
  const MovableBoxDataPtr mark = holder().boxes.at(1);
  EXPECT_EQ(mark->type, QStringLiteral("checkbox"));
  EXPECT_EQ(mark->parentIndex, 0);
  EXPECT_DOUBLE_EQ(mark->width, 36);
  EXPECT_DOUBLE_EQ(mark->height, 36);
  EXPECT_EQ(undoCodes().last(), tixo::box::box_attribute::kChangedUndoCode);
}

TEST(AttributeEditor, ASecondApprovalItemIsRefusedWithItsAlert) {
  EditorFixture f;
  item(QRectF(100, 100, 300, 100), QStringLiteral("approval"), QStringLiteral("결재 시퀀스"));
  item(QRectF(100, 300, 300, 100), QStringLiteral("text"), QString());
  // Kept so that the refusal can be shown to add no undo entry, besides leaving the type as it
  // was.
  const QStringList before = undoCodes();
  f.run(f.editor.changeType(1, QStringLiteral("approval")));
  ASSERT_EQ(f.dialogs.asked.size(), 1);
  EXPECT_EQ(f.dialogs.asked.first().title, QStringLiteral("알림!"));
  EXPECT_EQ(f.dialogs.asked.first().text, QStringLiteral("결재 시퀀스는 하나만 추가할 수 있습니다."));
  EXPECT_EQ(f.dialogs.asked.first().buttons, QStringList{QStringLiteral("확인")});
  EXPECT_EQ(holder().boxes.at(1)->type, QStringLiteral("text"));
  EXPECT_EQ(undoCodes(), before);
  EXPECT_FALSE(f.editor.hasApprovalSeq(0)) << "the item's own approval never counts";
}

TEST(AttributeEditor, AnApprovalItemGetsItsNameARowAndASignatureSlotAndLosesThemAgain) {
  EditorFixture f;
  item(QRectF(100, 100, 300, 100));
  f.run(f.editor.changeType(0, QStringLiteral("approval")));
  ASSERT_EQ(holder().boxes.size(), 2);
  EXPECT_EQ(holder().boxes.at(0)->name, QStringLiteral("결재 시퀀스"));
  EXPECT_EQ(holder().boxes.at(0)->targetUserCodes, QStringList{QStringLiteral("UNDEFINED")});
  EXPECT_EQ(holder().boxes.at(1)->type, QStringLiteral("signature"));
  // Going back to text takes away what the approval type brought: the signature child is deleted
  // and the name it had set is cleared.
  f.run(f.editor.changeType(0, QStringLiteral("text")));
  ASSERT_EQ(holder().boxes.size(), 1);
  EXPECT_TRUE(holder().boxes.at(0)->name.isEmpty());
}

TEST(AttributeEditor, RemovingRadioRowTwoDeletesChildTwo) {
  EditorFixture f;
  const MovableBoxDataPtr group =
      item(QRectF(100, 100, 400, 100), QStringLiteral("radio"), QStringLiteral("과목"));
  // Entries and children are built in the same order because a row and its child belong together
  // by position, not by a stored link.
  for (const char* name : {"국어", "수학", "영어"}) {
    group->radioItems.append(Json{{"name", name}, {"value", false}});
    item(QRectF(10, 10, 36, 36), QStringLiteral("checkbox"), QString::fromUtf8(name), 1, group->index);
  }
  // Rows count from 0, so 1 is the second row, 수학. Both lists must lose that same position, or the
  // remaining names and marks would no longer match.
  f.editor.removeEntry(0, 1);
  EXPECT_EQ(namesOf(holder().boxes.at(0)->radioItems),
            (QStringList{QStringLiteral("국어"), QStringLiteral("영어")}));
  QStringList children;
  for (const auto& c : holder().getChildrens(0)) children << c->name;
  EXPECT_EQ(children, (QStringList{QStringLiteral("국어"), QStringLiteral("영어")}));
  EXPECT_EQ(undoCodes().last(), tixo::box::box_attribute::kChangedUndoCode);
  // Adding a row adds its mark too: two children are left after the removal, so there are three
  // now.
  f.editor.addEntry(0);
  EXPECT_EQ(holder().getChildrens(0).size(), 3);
  EXPECT_DOUBLE_EQ(holder().getChildrens(0).last()->width, 36);
}

TEST(AttributeEditor, AFontChangeWithThreeSelectedChangesAllThreeUnderOneUndoEntry) {
  EditorFixture f;
  for (int i = 0; i < 4; ++i) item(QRectF(100, 100 + 120 * i, 200, 80));
  for (int i = 0; i < 3; ++i) holder().addSelection(i);
  // Taken after the selection is made, so the difference of one below belongs to the font change
  // alone.
  const qsizetype entries = holder().undoBuffer.size();
  // Item 1 is among the selected, so the change spreads to items 0 to 2; one entry covers all
  // three.
  f.editor.setFontScale(1, 1.5);
  ASSERT_EQ(holder().undoBuffer.size(), entries + 1);
  // A reference into the buffer, so it is read here, before a further change can add to the
  // buffer.
  const BoxUndoObject& entry = holder().undoBuffer.last();
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(holder().boxes.at(i)->fontScale, 1.5);
    // The default of 0.0 makes a missing key fail the check. Reading 1.5 shows that the entry is
    // taken after the whole selection has changed.
    EXPECT_DOUBLE_EQ(entry.snapshot.at(i).value("fontscale", 0.0), 1.5) << "the snapshot holds item " << i;
  }
  EXPECT_DOUBLE_EQ(holder().boxes.at(3)->fontScale, 1.0);
  // Not among the selection: only the panel's item.
  f.editor.setFontScale(3, 2.0);
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->fontScale, 1.5);
  // Alignment reaches the selection even then.
  f.editor.setAlign(3, QStringLiteral("TOP_LEFT"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(holder().boxes.at(i)->align, QStringLiteral("TOP_LEFT"));
}

TEST(AttributeEditor, ATypeChangeAmongSeveralSelectedAsksBeforeReachingTheOthers) {
  EditorFixture f;
  for (int i = 0; i < 3; ++i) item(QRectF(100, 100 + 120 * i, 200, 80));
  for (int i = 0; i < 3; ++i) holder().addSelection(i);
  // Answer 0 takes the change to the whole selection; answer 1, queued further down, keeps it to
  // the item the panel shows.
  f.dialogs.answers = {0};
  f.run(f.editor.changeType(0, QStringLiteral("number")));
  ASSERT_EQ(f.dialogs.asked.size(), 1);
  EXPECT_EQ(f.dialogs.asked.first().text, QStringLiteral("선택된 입력 아이템에 변경사항 적용할까요?"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(holder().boxes.at(i)->type, QStringLiteral("number"));
  f.dialogs.answers = {1};
  f.run(f.editor.changeType(0, QStringLiteral("date")));
  EXPECT_EQ(holder().boxes.at(0)->type, QStringLiteral("date"));
  // Still number from the first round, although item 1 is selected as before.
  EXPECT_EQ(holder().boxes.at(1)->type, QStringLiteral("number"));
}

TEST(AttributeEditor, TheAutomaticFormatCodeSkipsUnnamedEntriesButCountsThem) {
  const QList<Json> entries = {Json{{"name", "년"}, {"value", ""}}, Json{{"name", ""}, {"value", ""}},
                               Json{{"name", "월"}, {"value", ""}}};
  // The number in a placeholder is the entry's position counted from 1. The unnamed second entry
  // gives no text but keeps its number, so 월 gets value3 and not value2; each part ends with a
  // space.
  EXPECT_EQ(tixo::box::box_attribute::automaticFormatCode(entries),
            QStringLiteral("${value1}년 ${value3}월 "));

  EditorFixture f;
  const MovableBoxDataPtr format = item(QRectF(100, 100, 300, 60), QStringLiteral("format"));
  format->isAlterFlag = true;
  // On an item without entries this makes row 0. With the two rows added later there are three,
  // and row 1 stays unnamed, which is why the code jumps from value1 to value3.
  f.editor.addEntry(0);
  f.editor.typeEntry(0, 0, QStringLiteral("년"));
  f.editor.addEntry(0);
  f.editor.addEntry(0);
  f.editor.typeEntry(0, 2, QStringLiteral("일"));
  EXPECT_EQ(holder().boxes.at(0)->formatCode, QStringLiteral("${value1}년 ${value3}일 "));
  // Without the flag a typed code stays as typed.
  f.editor.setAlterFlag(0, false);
  f.editor.typeFormatCode(0, QStringLiteral("${value1}-${value3}"));
  // With the flag on, a new row would build the code anew; here the typed text has to survive it.
  f.editor.addEntry(0);
  EXPECT_EQ(holder().boxes.at(0)->formatCode, QStringLiteral("${value1}-${value3}"));
}

TEST(AttributeEditor, TheEntryRowsButtonsFollowTheirPlace) {
  using tixo::box::box_attribute::rowButtons;
  // The arguments are the row and the number of rows. Of three rows the first can be removed but
  // offers no add button, while the last has both; with no entries at all the one row shown can
  // only add.
  EXPECT_FALSE(rowButtons(0, 0).remove);
  EXPECT_TRUE(rowButtons(0, 0).add);
  EXPECT_TRUE(rowButtons(0, 1).add);
  EXPECT_TRUE(rowButtons(0, 3).remove);
  EXPECT_FALSE(rowButtons(0, 3).add);
  EXPECT_TRUE(rowButtons(2, 3).remove);
  EXPECT_TRUE(rowButtons(2, 3).add);
  // The format hint shows the row counted from 1 in two digits, so row 0 reads 01; the list hint
  // is the same text without a number.
  EXPECT_EQ(tixo::box::box_attribute::entryHint(QStringLiteral("format"), 0), QStringLiteral("항목 이름 01"));
  EXPECT_EQ(tixo::box::box_attribute::entryHint(QStringLiteral("list"), 4), QStringLiteral("선택 항목"));
}

TEST(AttributeEditor, TheLimitStoresWithoutNotifyingAndANegativeOneEmptiesTheField) {
  EditorFixture f;
  item(QRectF(100, 100, 300, 60));
  // The filter keeps a leading minus and digits and stops at the first other character: -3a4
  // becomes -3, with the 4 dropped as well, and a7 becomes empty.
  EXPECT_EQ(tixo::box::box_attribute::limitFieldFilter(QStringLiteral("-3a4")), QStringLiteral("-3"));
  EXPECT_EQ(tixo::box::box_attribute::limitFieldFilter(QStringLiteral("a7")), QString());
  int notifications = 0;
  QObject counting;  // the connection ends with the case
  QObject::connect(&holder(), &BOX_INTERFACE_PROVIDER::changed, &counting, [&] { ++notifications; });
  f.editor.typeLimit(0, QStringLiteral("7"));
  EXPECT_EQ(holder().boxes.at(0)->limitCount, 7);
  // Checked before commitLimit is called, since only typing is required to stay silent.
  EXPECT_EQ(notifications, 0);
  // A negative number is stored as it is and reported with true; empty text stores 0 and returns
  // false.
  EXPECT_TRUE(f.editor.commitLimit(0, QStringLiteral("-3")));
  EXPECT_EQ(holder().boxes.at(0)->limitCount, -3);
  EXPECT_FALSE(f.editor.commitLimit(0, QString()));
  EXPECT_EQ(holder().boxes.at(0)->limitCount, 0);
}

TEST(AttributeEditor, AnApproverAlreadyListedIsRefusedAndANewOneFillsTheRowAndItsSlot) {
  EditorFixture f;
  item(QRectF(100, 100, 300, 100));
  f.run(f.editor.changeType(0, QStringLiteral("approval")));
  f.editor.addApprover(0);
  ASSERT_EQ(holder().getChildrens(0).size(), 2);
  // The key is a group and a user joined by an underscore. Only the user part, 21, is stored, both
  // in the row and in the signature child at the same position.
  f.run(f.editor.approverPicked(0, 0, Json{{"usercodes", Json::array({"3_21"})}}));
  EXPECT_EQ(holder().boxes.at(0)->targetUserCodes.at(0), QStringLiteral("21"));
  EXPECT_EQ(holder().getChildrens(0).at(0)->targetUserId, QStringLiteral("21"));
  // The same user for the second row: an alert is shown and the row stays at its unset value.
  f.run(f.editor.approverPicked(0, 1, Json{{"usercodes", Json::array({"3_21"})}}));
  ASSERT_EQ(f.dialogs.asked.size(), 1);
  EXPECT_EQ(f.dialogs.asked.first().text, QStringLiteral("이미 등록된 사용자입니다."));
  EXPECT_EQ(holder().boxes.at(0)->targetUserCodes.at(1), QStringLiteral("UNDEFINED"));
  // A key of another group, or without a user part, changes nothing.
  f.run(f.editor.approverPicked(0, 1, Json{{"usercodes", Json::array({"9_30", "30"})}}));
  EXPECT_EQ(holder().boxes.at(0)->targetUserCodes.at(1), QStringLiteral("UNDEFINED"));
}

TEST(AttributeEditor, ForwardPicksFillTheRowsAndTouchNoItem) {
  EditorFixture f;
  item(QRectF(100, 100, 300, 100));
  f.run(f.editor.changeType(0, QStringLiteral("approval")));
  f.editor.addForward(0);
  f.editor.addForward(0);
  EXPECT_TRUE(f.editor.forwardsUnset(0));
  const qsizetype items = holder().boxes.size();
  // Three picks meet two rows. Filling starts at row 0 and runs on to row 1, and the third user is
  // dropped because no row is left for it.
  f.run(f.editor.forwardPicked(0, 0, Json{{"usercodes", Json::array({"3_40", "3_41", "3_42"})}}, true));
  EXPECT_EQ(holder().boxes.at(0)->forwardsUserCodes,
            (QStringList{QStringLiteral("40"), QStringLiteral("41")}));
  // Approver rows come with a signature child each; forward rows do not, so the item count stays
  // put.
  EXPECT_EQ(holder().boxes.size(), items);
  // User 40 already stands in row 0, so picking it for row 1 brings up the same alert as for
  // approvers.
  f.run(f.editor.forwardPicked(0, 1, Json{{"usercodes", Json::array({"3_40"})}}, false));
  ASSERT_EQ(f.dialogs.asked.size(), 1);
  EXPECT_EQ(f.dialogs.asked.first().text, QStringLiteral("이미 등록된 사용자입니다."));
}

TEST(AttributeColumn, ListsTheTopLevelItemsOfThePageAndOnlyTheSelectionWhenAsked) {
  signInMember();
  const MovableBoxDataPtr group =
      item(QRectF(100, 100, 400, 100), QStringLiteral("radio"), QStringLiteral("과목"));
  for (int k = 0; k < 3; ++k)
    item(QRectF(10, 10, 36, 36), QStringLiteral("checkbox"), QString(), 1, group->index);
  item(QRectF(100, 300, 200, 60), QStringLiteral("text"), QStringLiteral("이름"));
  item(QRectF(100, 300, 200, 60), QStringLiteral("text"), QStringLiteral("다른 쪽"), 2);
  AttributeScreen column(holder());
  column.resize(331, 800);
  column.setPage(1);
  // Six items exist, but the three marks belong to the radio and the last text lies on page 2,
  // which leaves two cards.
  ASSERT_EQ(column.cards().size(), 2);
  EXPECT_EQ(column.cards().at(0)->nameField()->text(), QStringLiteral("과목"));
  EXPECT_EQ(column.cards().at(0)->entryFields().size(), 1) << "an empty radio shows one row";
  holder().setVisible_AttributeSelection(true);
  column.rebuild();
  EXPECT_TRUE(column.cards().isEmpty());
  // Index 4 is the text item on page 1: the radio is 0, its marks are 1 to 3 and the item on page
  // 2 is 5.
  holder().addSelection(4);
  column.rebuild();
  ASSERT_EQ(column.cards().size(), 1);
  EXPECT_EQ(column.cards().first()->nameField()->text(), QStringLiteral("이름"));
}

TEST(AttributeCard, TypingAndTheTypeSelectorReachTheItem) {
  signInMember();
  DialogRecorder dialogs;
  item(QRectF(100, 100, 300, 60), QStringLiteral("text"), QStringLiteral("이름"));
  AttributeBox card(holder());
  card.resize(331, 300);
  card.setItem(holder().boxes.at(0));
  card.show();
  EXPECT_EQ(card.typeSelector()->currentText(), QStringLiteral("text"));
  ASSERT_NE(card.limitField(), nullptr);
  card.nameField()->setFocus();
  typeText(card.nameField(), QStringLiteral("과"));
  EXPECT_EQ(holder().boxes.at(0)->name, QStringLiteral("이름과"));
  card.typeSelector()->setCurrentIndex(
      int(tixo::box::box_attribute::typeWords().indexOf(QStringLiteral("list"))));
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal is
  // sent by hand.
  Q_EMIT card.typeSelector()->activated(card.typeSelector()->currentIndex());
  // The type change runs as a coroutine and may end after the signal returns, so the card is
  // refreshed only once the item shows the new type.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return holder().boxes.at(0)->type == QLatin1String("list"); }));
  card.refresh();
  EXPECT_EQ(card.entryFields().size(), 1);
  // The limit field belongs to the text type and is gone for a list, so callers have to expect a
  // null pointer here.
  EXPECT_EQ(card.limitField(), nullptr);
  ASSERT_NE(card.addButton(0), nullptr);
  QTest::keyClicks(card.entryFields().first(), QStringLiteral("A"));
  EXPECT_EQ(namesOf(holder().boxes.at(0)->listItems), QStringList{QStringLiteral("A")});
  QTest::mouseClick(card.addButton(0), Qt::LeftButton);
  EXPECT_EQ(card.entryFields().size(), 2);
  EXPECT_NE(card.removeButton(1), nullptr);
}
