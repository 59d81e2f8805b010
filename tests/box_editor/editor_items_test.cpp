// The editor holder's document, item operations and undo buffer: the
// scripted session of a form being built, and the rules each operation
// keeps at its edges.

#include "box_editor_support.h"

#include "foundation/json_write.h"

using namespace box_editor_test;

namespace {

// Each case begins with an empty list, nothing selected, an empty copy buffer and an undo history
// holding the single entry INIT at pointer 0. The counts and pointers expected below build on that
// state.
class EditorItems : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sign-in comes first because a document opened from null takes its user and group codes
    // from the member, as OpeningDocuments checks.
    signInMember();
    // Called with false as the last argument, this also starts a new undo history, so entries
    // recorded by an earlier case are gone.
    holder().setDocument(nullptr, false, false);
    // The holder outlives each case: nothing selected carries over.
    holder().clearSelection(QStringLiteral("next case"));
    // An empty load empties the list but keeps the selection, which is why the selection is
    // cleared separately. With no page given it adds no undo entry, so INIT stays alone.
    holder().loadBoxData(std::nullopt, {});
    holder().copyBuffer.clear();
  }
};

TEST_F(EditorItems, AScriptedSessionKeepsIndexesUndoEntriesAndNames) {
  // add, add a radio with three marks, add, delete the radio, paste, undo
  // twice, record: the session of a form being laid out by hand.
  addItem(1, QStringLiteral("a_b07"));
  // An entry is recorded after its operation, so its snapshot is the list as that operation left
  // it. Undo steps the pointer back and restores the entry it lands on.
  holder().addUndoBuffer(QStringLiteral("ADD_INPUT_ITEM"), 1);
  const MovableBoxDataPtr radio = addRadio(1, QStringLiteral("kind"), 3);
  holder().addUndoBuffer(QStringLiteral("ADD_INPUT_ITEM"), 1);
  addItem(1, QStringLiteral("a_b01"));
  holder().addUndoBuffer(QStringLiteral("ADD_INPUT_ITEM"), 1);
  // One item, a radio with its three marks, and one more item: 1 + 4 + 1 = 6.
  ASSERT_EQ(holder().boxes.size(), 6);
  ASSERT_TRUE(listIsSound());

  // The radio sits at 1 and its marks at 2 to 4. All four go together, and a_b01 moves from index
  // 5 to 1.
  EXPECT_TRUE(holder().deleteBox(radio->index));
  holder().addUndoBuffer(QStringLiteral("DELETE_INPUT_ITEM"), 1);
  EXPECT_EQ(names(), (QStringList{"a_b07", "a_b01"}));
  EXPECT_TRUE(listIsSound());

  holder().addSelection(0);
  holder().addSelection(1);
  holder().copyBoxes();
  // Copies are appended in order and named one after the other. For a_b07 the first free number is
  // 02, as 01 is taken; the copy of a_b01 then finds 02 taken as well and becomes a_b03.
  ASSERT_TRUE(holder().pasteBoxes(1));
  holder().addUndoBuffer(QStringLiteral("DUPLICATE_INPUT_ITEM"), 1);
  EXPECT_EQ(names(), (QStringList{"a_b07", "a_b01", "a_b02", "a_b03"}));
  EXPECT_TRUE(listIsSound());
  // 50 units down and right of what was copied, and the pasted copies are
  // the selection.
  EXPECT_DOUBLE_EQ(holder().boxes[2]->px, holder().boxes[0]->px + 50);
  EXPECT_DOUBLE_EQ(holder().boxes[3]->py, holder().boxes[1]->py + 50);
  EXPECT_EQ(holder().selectedBoxes.size(), 2);

  // The pointer stands at 5: INIT is 0, the three additions 1 to 3, the deletion 4, the
  // duplication 5. Two steps back land on 3, the list just before the radio was deleted.
  holder().undo();
  holder().undo();
  EXPECT_EQ(holder().undoPointer, 3);
  EXPECT_EQ(names(), (QStringList{"a_b07", "kind", "o0", "o1", "o2", "a_b01"}));
  EXPECT_TRUE(listIsSound());
  // The radio is back at index 1, so its marks at 2 to 4 must point there again.
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(holder().boxes[k]->parentIndex, 1);
  EXPECT_TRUE(holder().selectedBoxes.isEmpty());

  // Recording with the pointer at 3 drops entries 4 and 5, the undone deletion and duplication,
  // and appends the new one as entry 4.
  holder().addUndoBuffer(QStringLiteral("ATTRIBUTE_CHANGED_INPUT_ITEM"), 1);
  EXPECT_EQ(undoCodes(), (QStringList{"INIT", "ADD_INPUT_ITEM", "ADD_INPUT_ITEM", "ADD_INPUT_ITEM",
                                      "ATTRIBUTE_CHANGED_INPUT_ITEM"}));
  EXPECT_EQ(holder().undoPointer, 4);
  // Snapshots never hold a focused or selected item.
  for (const auto& entry : holder().undoBuffer)
    for (const auto& map : entry.snapshot) {
      EXPECT_FALSE(map["focus"].get<bool>());
      EXPECT_FALSE(map["isselected"].get<bool>());
    }
}

TEST_F(EditorItems, DeletingAParentRenumbersLaterChildrenAndOrphansGo) {
  addItem(1, QStringLiteral("first"));
  const MovableBoxDataPtr radio = addRadio(1, QStringLiteral("r"), 3);
  const MovableBoxDataPtr later = addRadio(1, QStringLiteral("later"), 2);
  // The list is first at 0, the radio at 1 with marks at 2 to 4, then this second radio at 5 with
  // marks at 6 and 7.
  ASSERT_EQ(later->index, 5);
  EXPECT_TRUE(holder().deleteBox(radio->index));
  EXPECT_EQ(names(), (QStringList{"first", "later", "o0", "o1"}));
  // Removing four records moves the second radio from 5 to 1, and the parentIndex of its marks has
  // to follow from 5 to 1. Marks left pointing at 5 would have no parent.
  EXPECT_EQ(holder().boxes[2]->parentIndex, 1);
  EXPECT_EQ(holder().boxes[3]->parentIndex, 1);
  EXPECT_TRUE(listIsSound());

  // A parent that stops being a container loses its marks at the next
  // renumbering.
  holder().boxes[1]->type = QStringLiteral("text");
  addItem(1, QStringLiteral("x"));
  // Deleting x at 4 is what sets off the renumbering. The marks at 2 and 3 go with it, because the
  // item at 1 is now of type text.
  holder().deleteBox(4);
  EXPECT_EQ(names(), (QStringList{"first", "later"}));
  EXPECT_TRUE(listIsSound());
}

TEST_F(EditorItems, DeletingSeveralPositionsTakesThemFromTheListAsItWas) {
  for (const char* n : {"p0", "p1", "p2", "p3"}) addItem(1, QString::fromLatin1(n));
  Notifications seen;
  // Both numbers refer to the list before the call: 2 is p2 and 0 is p0. That leaves p1 and p3,
  // renumbered 0 and 1.
  EXPECT_TRUE(holder().deleteMultipleBoxes({2, 0}));
  EXPECT_EQ(names(), (QStringList{"p1", "p3"}));
  EXPECT_TRUE(listIsSound());
  EXPECT_GE(seen.count(), 1);
  // Two items remain, so position 7 matches nothing and the call reports that nothing was deleted.
  EXPECT_FALSE(holder().deleteMultipleBoxes({7}));
}

TEST_F(EditorItems, ChildQueriesAndRemovingTheKthChild) {
  const MovableBoxDataPtr radio = addRadio(1, QStringLiteral("r"), 3);
  EXPECT_EQ(holder().getChildrens(radio->index).size(), 3);
  // getChildID takes an index in the whole list and gives the place among the parent's children,
  // counted from 0. The radio itself is no child, so it has none; the mark at index 3 is the
  // third, place 2.
  EXPECT_FALSE(holder().getChildID(0).has_value());
  EXPECT_EQ(holder().getChildID(3), std::optional<qsizetype>(2));
  // The second argument is the child's place, not its list index: 1 takes o1, which sits at index
  // 2.
  holder().removeChildsAt(radio->index, 1);
  EXPECT_EQ(names(), (QStringList{"r", "o0", "o2"}));
  holder().removeChildsAt(radio->index, 5);  // out of range: nothing
  holder().removeChildsAt(radio->index, -1);
  EXPECT_EQ(holder().boxes.size(), 3);
  // The children go and the parent stays, unlike deleteBox, which takes both.
  holder().deleteChildren(radio->index);
  EXPECT_EQ(names(), (QStringList{"r"}));
}

TEST_F(EditorItems, SelectAllInvertAndCageFollowTheirPage) {
  const auto a = addItem(1, QStringLiteral("a"));
  const auto b = addItem(1, QStringLiteral("b"));
  const auto other = addItem(2, QStringLiteral("other"));
  const auto radio = addRadio(1, QStringLiteral("r"), 1);
  holder().addSelection(a->index);
  // The first item is already selected here, so a count of 3 (a, b and r) shows it isn't entered a
  // second time.
  holder().selectAll(1, false);
  // Every top-level item of the page once; children never.
  ASSERT_EQ(holder().selectedBoxes.size(), 3);
  EXPECT_FALSE(holder().boxes[4]->isSelected);
  EXPECT_FALSE(other->isSelected);

  holder().clearSelection(QStringLiteral("test"));
  holder().addSelection(a->index);
  a->focus = false;
  // Unlike selectAll, inverting does take in children: the radio's mark o0 is picked along with
  // it, in list order. The item on page 2 stays out.
  holder().invertSelection(1);
  EXPECT_FALSE(a->isSelected);
  EXPECT_FALSE(a->focus);  // inverting leaves focus as it was
  EXPECT_TRUE(b->isSelected);
  QStringList picked;
  for (const auto& s : holder().selectedBoxes) picked << s->name;
  EXPECT_EQ(picked, (QStringList{"b", "r", "o0"}));

  // The cage: strict overlap, its page only, Shift adds.
  holder().clearSelection(QStringLiteral("test"));
  a->px = 100, a->py = 100, a->width = 50, a->height = 40;
  b->px = 300, b->py = 100, b->width = 50, b->height = 40;
  // Given the same position as a but on page 2, this item can be kept out of the cage by the page
  // check alone.
  other->px = 100, other->py = 100;
  radio->px = 900, radio->py = 900;
  // The arguments after the page are the cage's top left corner, whether to add to the selection,
  // then width and height. The item spans 100 to 150 across, so a cage starting at 150 shares an
  // edge with it but no area.
  holder().setSelectionFromSelectionCage(1, QPointF(150, 100), false, 100, 40);  // touches a's edge
  EXPECT_TRUE(holder().selectedBoxes.isEmpty());
  // The cage covers 120 to 130 across and 110 to 120 down, wholly inside a. Overlap is enough; the
  // cage need not enclose the item.
  holder().setSelectionFromSelectionCage(1, QPointF(120, 110), false, 10, 10);
  ASSERT_EQ(holder().selectedBoxes.size(), 1);
  EXPECT_FALSE(other->isSelected);
  // The cage reaches 400 across and 200 down, so it covers a and b while the radio at 900 stays
  // outside.
  holder().setSelectionFromSelectionCage(1, QPointF(0, 0), true, 400, 200);
  EXPECT_EQ(holder().selectedBoxes.size(), 2);  // a once, b added
  // This lies over b's place, but b is on page 1. Without adding, a cage that hits nothing empties
  // the selection.
  holder().setSelectionFromSelectionCage(2, QPointF(320, 110), false, 10, 10);
  EXPECT_TRUE(holder().selectedBoxes.isEmpty());
}

TEST_F(EditorItems, MovingTheSelectionStepsAndRecordsOnce) {
  const auto a = addItem(1, QStringLiteral("a"));
  holder().addSelection(a->index);
  const qsizetype entries = holder().undoBuffer.size();
  // The flag picks the fine step: 0.1 with true, so 10 becomes 9.9, and 1 with false, so 10
  // becomes 11 below.
  holder().moveSelection(QStringLiteral("Arrow Left"), true);
  EXPECT_DOUBLE_EQ(a->px, 9.9);
  holder().moveSelection(QStringLiteral("Arrow Down"), false);
  EXPECT_DOUBLE_EQ(a->py, 11);
  holder().moveSelection(QStringLiteral("Escape"), false);  // moves nothing, still recorded
  EXPECT_DOUBLE_EQ(a->py, 11);
  EXPECT_EQ(holder().undoBuffer.size(), entries + 3);
  EXPECT_EQ(holder().undoBuffer.last().code, QStringLiteral("MOVE_INPUT_ITEM"));
  // An edit replaces the record; the selection moves the new one.
  holder().updateBox(a->index, a->copyWith({.name = QStringLiteral("renamed")}));
  holder().moveSelection(QStringLiteral("Arrow Right"), false);
  EXPECT_DOUBLE_EQ(holder().boxes[0]->px, 10.9);
  holder().clearSelection(QStringLiteral("t"));
  const qsizetype after = holder().undoBuffer.size();
  // With nothing selected there is no move to undo, so no entry is recorded, in contrast to the
  // unknown key above.
  holder().moveSelection(QStringLiteral("Arrow Up"), false);
  EXPECT_EQ(holder().undoBuffer.size(), after);
}

TEST_F(EditorItems, PastedNamesAndPositions) {
  // The copied item is added first and the present names after it, so the new name is checked
  // against both. Trailing digits are taken off before a name is sought: Q1 gives Q when that is
  // free and Q01 when it isn't. Gaps are filled, so with grade01 and grade03 taken, grade becomes
  // grade02.
  struct Case {
    const char* copied;
    QStringList present;  // names besides the copied item
    const char* pasted;
  };
  const QList<Case> cases = {
      {"Q1", {}, "Q"},
      {"Q1", {"Q"}, "Q01"},
      {"Q1", {"Q", "Q01"}, "Q02"},
      {"", {}, "01"},
      {"a_b07", {"a_b01"}, "a_b02"},
      {"grade", {"grade01", "grade03"}, "grade02"},
      {"x[1].y_05", {}, "x[1].y_01"},  // taken literally, not as a pattern
      {"a.b", {"a.b"}, "a.b01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copied);
    // Names left over from the previous round would count as taken and change the number given.
    holder().loadBoxData(std::nullopt, {});
    const auto src = addItem(1, QString::fromLatin1(c.copied));
    for (const QString& n : c.present) addItem(1, n);
    // The previous paste left its copies selected and the empty load keeps a selection, so it has
    // to be cleared or copyBoxes would work from the old one.
    holder().clearSelection(QStringLiteral("t"));
    holder().addSelection(src->index);
    holder().copyBoxes();
    ASSERT_TRUE(holder().pasteBoxes(2));
    EXPECT_EQ(holder().boxes.last()->name, QString::fromLatin1(c.pasted));
    // Another page: the copied position unchanged.
    EXPECT_DOUBLE_EQ(holder().boxes.last()->px, src->px);
    EXPECT_EQ(holder().boxes.last()->pageIndex, 2);
  }
  // A name that no item holds comes back unchanged, without a number.
  EXPECT_EQ(holder().generateUniqueName(QStringLiteral("free")), QStringLiteral("free"));
}

TEST_F(EditorItems, PastingARadioBringsItsMarksAndAnEmptyBufferStillNotifies) {
  const auto radio = addRadio(1, QStringLiteral("r"), 2);
  holder().boxes[1]->value = true;
  // Selecting the radio alone is enough; its marks come along with the copy.
  holder().addSelection(radio->index);
  holder().copyBoxes();
  ASSERT_TRUE(holder().pasteBoxes(1));
  // The radio and its two marks are three records, and three more are appended. The new radio is
  // at 3 and its marks at 4 and 5, so their parentIndex must be 3, not the original's 0.
  EXPECT_EQ(holder().boxes.size(), 6);
  EXPECT_TRUE(listIsSound());
  EXPECT_EQ(holder().boxes[4]->parentIndex, 3);
  EXPECT_EQ(holder().boxes[4]->value, tixo::Json(true));  // children keep their values
  EXPECT_TRUE(holder().boxes[3]->value.is_null());
  EXPECT_NE(holder().boxes[3]->color, radio->color);

  holder().copyBuffer.clear();
  Notifications seen;
  EXPECT_FALSE(holder().pasteBoxes(1));
  EXPECT_EQ(seen.count(), 1);
}

TEST_F(EditorItems, DuplicatesBesideBelowAndInPlace) {
  const auto wide = addItem(1, QStringLiteral("w"));
  wide->px = 600, wide->py = 20, wide->width = 400, wide->height = 30;
  // The result lists the indexes of the copies. To the right, the copy would run from 1000 to
  // 1400; it goes below instead, at 20 + 30 = 50, with px kept.
  EXPECT_EQ(holder().duplicateBox(wide->index), QList<std::int64_t>{1});
  EXPECT_DOUBLE_EQ(holder().boxes[1]->px, 600);
  EXPECT_DOUBLE_EQ(holder().boxes[1]->py, 50);
  wide->px = 400;
  // From 400 the copy goes beside the original, at 400 + 400 = 800.
  holder().duplicateBox(wide->index);
  EXPECT_DOUBLE_EQ(holder().boxes[2]->px, 800);
  wide->value = "x";
  // With false the copy stays at the original's own position. The value isn't carried over, and
  // the copy becomes the whole selection.
  holder().duplicateBox(wide->index, false);
  // This is a reference into the list, so it must not be used after the next addItem, which may
  // move the list's elements.
  const auto& copy = holder().boxes[3];
  EXPECT_DOUBLE_EQ(copy->px, 400);
  EXPECT_TRUE(copy->value.is_null());
  EXPECT_NE(copy->name, wide->name);
  ASSERT_EQ(holder().selectedBoxes.size(), 1);
  EXPECT_EQ(holder().selectedBoxes[0], copy);

  const auto a = addItem(1, QStringLiteral("a"));
  const auto b = addItem(1, QStringLiteral("b"));
  Notifications seen;
  // The list holds w, its three copies, then a at 4 and b at 5. Copies follow the order of the
  // request, so b's copy comes first, at 6.
  EXPECT_EQ(holder().duplicateBoxes({b->index, a->index}), (QList<std::int64_t>{6, 7}));
  EXPECT_EQ(seen.count(), 2);  // the selection's clearing, then once for all the copies
  EXPECT_EQ(holder().selectedBoxes.size(), 2);
  EXPECT_EQ(holder().boxes[6]->name, QStringLiteral("b01"));
}

TEST_F(EditorItems, TransformScalesFromTheAnchorsWithoutCompounding) {
  const auto a = addItem(1, QStringLiteral("a"));
  const auto b = addItem(1, QStringLiteral("b"));
  a->px = 100, a->py = 100, a->width = 50, a->height = 40;
  b->px = 300, b->py = 200, b->width = 50, b->height = 40;
  holder().addSelection(a->index);
  holder().addSelection(b->index);
  holder().setTransfromScale(3, 3);
  // Both calls measure from the selection's top left corner, 100 and 100, and from the sizes
  // before scaling. So b lands at 100 + 200 * 2 = 500 across and 100 + 100 * 0.5 = 150 down.
  // Building on the first call would give 1300 across.
  holder().setTransfromScale(2, 0.5);
  EXPECT_DOUBLE_EQ(a->px, 100);
  EXPECT_DOUBLE_EQ(b->px, 500);
  EXPECT_DOUBLE_EQ(b->py, 150);
  EXPECT_DOUBLE_EQ(b->width, 100);
  EXPECT_DOUBLE_EQ(a->height, 20);
  // A negative factor doesn't mirror the item: its width stops at 0.
  holder().setTransfromScale(-1, 1);
  EXPECT_DOUBLE_EQ(a->width, 0);

  holder().deSelection(a->index);
  EXPECT_FALSE(a->isSelected);
  ASSERT_EQ(holder().selectedBoxes.size(), 1);
  Notifications seen;
  // No item has index 42, and listeners are still told once.
  holder().deSelection(42);
  EXPECT_EQ(seen.count(), 1);
}

TEST_F(EditorItems, EnteredValuesAndTheFormatPreview) {
  const auto list = addItem(1, QStringLiteral("l"), QStringLiteral("list"));
  // A list item is judged by its entries: one whose value is false counts as not filled in.
  list->listItems = {tixo::Json{{"name", "a"}, {"value", false}}};
  EXPECT_FALSE(holder().checkInputValues());
  list->listItems[0]["value"] = true;
  EXPECT_TRUE(holder().checkInputValues());
  holder().resetInputValues();
  EXPECT_FALSE(holder().checkInputValues());

  const QList<tixo::Json> entries = {tixo::Json{{"name", "a"}, {"value", "7"}},
                                     tixo::Json{{"name", "b"}, {"value", ""}},
                                     tixo::Json{{"name", "c"}, {"value", false}}};
  // Placeholders count from 1, so ${value1} is the first entry. An empty text and false both
  // become 000.
  EXPECT_EQ(BoxEditorState::getPreviewFormatResult(entries, QStringLiteral("${value1}-${value2}-${value3}")),
            QStringLiteral("7-000-000"));
  // There are three entries, so ${value4} stays as written, while both occurrences of ${value1}
  // are replaced.
  EXPECT_EQ(BoxEditorState::getPreviewFormatResult(entries, QStringLiteral("${value4}/${value1}${value1}")),
            QStringLiteral("${value4}/77"));
}

TEST_F(EditorItems, UndoAndRedoAtTheirEnds) {
  Notifications seen;
  holder().undo();  // the first entry: nothing there
  EXPECT_EQ(holder().undoPointer, 0);
  EXPECT_TRUE(holder().boxes.isEmpty());
  EXPECT_EQ(seen.take(), 1);

  // Page 0 records nothing and tells nobody.
  holder().addUndoBuffer(QStringLiteral("X"), 0);
  EXPECT_EQ(holder().undoBuffer.size(), 1);
  EXPECT_EQ(seen.take(), 0);

  for (const char* code : {"A", "B", "C"}) {
    addItem(1, QString::fromLatin1(code));
    holder().addUndoBuffer(QString::fromLatin1(code), 1);
  }
  holder().undo();
  holder().undo();
  // Two undos from 3 leave the pointer at 1, the entry A. Recording D there drops B and C, and its
  // snapshot holds just the item A.
  holder().addUndoBuffer(QStringLiteral("D"), 1);
  EXPECT_EQ(undoCodes(), (QStringList{"INIT", "A", "D"}));
  EXPECT_EQ(holder().undoPointer, 2);
  // The pointer is already on the last entry and stays there, but the snapshot is restored all the
  // same; the check on the record below depends on that.
  holder().redo();
  EXPECT_EQ(holder().undoPointer, 2);
  EXPECT_EQ(names(), QStringList{"A"});

  // Restored items are new records, unselected.
  holder().addSelection(0);
  holder().addUndoBuffer(QStringLiteral("E"), 1);
  const auto before = holder().boxes[0];
  holder().redo();
  EXPECT_NE(holder().boxes[0], before);
  EXPECT_FALSE(holder().boxes[0]->isSelected);
  EXPECT_FALSE(holder().boxes[0]->focus);
}

TEST_F(EditorItems, OpeningDocuments) {
  holder().setDocument(nullptr);
  ASSERT_TRUE(holder().boxDocument);
  EXPECT_EQ(holder().boxDocument->type, QStringLiteral("PRIVATE"));
  EXPECT_EQ(holder().boxDocument->boxCode, QStringLiteral("0"));
  EXPECT_EQ(holder().boxDocument->userCode, kMe);
  EXPECT_EQ(holder().boxDocument->groupCode, kGroup);

  // This box belongs to user 9, not to the signed-in member. Opened with true, it becomes a
  // document of the member's own: her user code, a temporary code with five characters after the
  // prefix, and the content kept.
  auto others = BoxMain::reset(kGroup, QStringLiteral("9"));
  others->boxCode = QStringLiteral("55");
  others->title = QStringLiteral("남의 문서");
  holder().setDocument(others, true);
  EXPECT_TRUE(holder().boxDocument->boxCode.startsWith(QStringLiteral("temporary_boxcode_")));
  EXPECT_EQ(holder().boxDocument->boxCode.size(), QStringLiteral("temporary_boxcode_").size() + 5);
  EXPECT_EQ(holder().boxDocument->userCode, kMe);
  EXPECT_EQ(holder().boxDocument->title, QStringLiteral("남의 문서"));
  EXPECT_EQ(others->boxCode, QStringLiteral("55"));  // the caller's box is not touched
  EXPECT_EQ(others->userCode, QStringLiteral("9"));

  // The member's own box keeps its code, but the holder still works on a separate record.
  auto mine = BoxMain::reset(kGroup, kMe);
  mine->boxCode = QStringLiteral("56");
  holder().setDocument(mine, true);
  EXPECT_EQ(holder().boxDocument->boxCode, QStringLiteral("56"));
  EXPECT_NE(holder().boxDocument, mine);

  // Opening starts a new undo history.
  addItem(1, QStringLiteral("left over"));
  holder().addUndoBuffer(QStringLiteral("ADD_INPUT_ITEM"), 1);
  holder().setDocument(mine, true, false);
  EXPECT_EQ(undoCodes(), QStringList{"INIT"});

  holder().resetDocument();
  EXPECT_EQ(holder().boxDocument->userCode, QStringLiteral("0"));
}

TEST_F(EditorItems, LoadingItemsRenumbersAndRecordsForAPage) {
  // Going through a real record gives the loader a map with the record's other fields at their
  // defaults.
  auto map = [](std::int64_t index, std::int64_t parent) {
    auto item = std::make_shared<MovableBoxData>();
    item->index = index;
    item->parentIndex = parent;
    return item->toJson();
  };
  // Items are numbered by position, so 5, 9 and 12 become 0, 1 and 2. The parentIndex 3 is taken
  // as given and not translated to the new numbers.
  EXPECT_TRUE(holder().loadBoxData(std::nullopt, {map(5, -1), map(9, -1), map(12, 3)}));
  EXPECT_EQ(holder().boxes[2]->index, 2);
  EXPECT_EQ(holder().boxes[2]->parentIndex, 3);
  EXPECT_EQ(holder().undoBuffer.size(), 1);
  // Page 0 leaves no undo entry, just as no page at all did above.
  holder().loadBoxData(0, {map(1, -1)});
  EXPECT_EQ(holder().undoBuffer.size(), 1);

  holder().addSelection(0);
  // An empty load returns false, yet it still empties the list and, for page 2, records that empty
  // state.
  EXPECT_FALSE(holder().loadBoxData(2, {}));
  EXPECT_TRUE(holder().boxes.isEmpty());
  EXPECT_EQ(holder().selectedBoxes.size(), 1);  // an empty load keeps the selection
  EXPECT_EQ(holder().undoBuffer.last().code, QStringLiteral("LOADS_BOX_DATA"));
  EXPECT_TRUE(holder().undoBuffer.last().snapshot.isEmpty());
}

TEST_F(EditorItems, ModesAndFlagsNotifyAsTheyShould) {
  Notifications seen;
  holder().setSelectMode(true);  // nothing selected: notifies, changes no item
  EXPECT_EQ(seen.take(), 1);
  // Setting the value it already has notifies nobody; the repeated call below is silent for the
  // same reason.
  holder().setWorkSpaceOn(holder().workSpaceOn());
  EXPECT_EQ(seen.take(), 0);
  holder().setVisible_AttributeSelection(true);
  holder().setVisible_AttributeSelection(true);
  EXPECT_EQ(seen.take(), 1);
  holder().setCapturing(true);
  // Receiving sketches ends the capture. The two notifications are one for switching capturing on
  // and one for this call.
  holder().setSketches({tixo::Json{{"usercode", "7"}}});
  EXPECT_FALSE(holder().isCapturing());
  EXPECT_EQ(seen.take(), 2);
  holder().setPaintingMode(true);
  holder().offPaintingMode();
  EXPECT_FALSE(holder().isPaintingMode());
  EXPECT_EQ(seen.take(), 1);

  // A stale selection entry takes the current record of its index.
  const auto a = addItem(1, QStringLiteral("a"));
  holder().addSelection(a->index);
  const auto renamed = a->copyWith({.name = QStringLiteral("b")});
  renamed->isSelected = false;
  // Putting a record straight into the list leaves the selection pointing at the old one, which is
  // the stale entry the next call has to repair.
  holder().boxes[0] = renamed;
  holder().setTransformMode(true);
  EXPECT_TRUE(renamed->isSelected);
  // Scaling measures from this offset, so the current record needs one of its own.
  EXPECT_TRUE(renamed->anchorOffset.has_value());
  EXPECT_EQ(holder().selectedBoxes[0], renamed);
  holder().setFocus(0);
  EXPECT_TRUE(renamed->focus);
}

}  // namespace
