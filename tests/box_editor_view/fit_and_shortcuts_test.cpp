// The page fit at the 1280-unit scale and the zoom limits, and the editor's
// shortcut table driven by synthetic key events: the gate, the first-match
// order and the conditions of its entries.

#include "box/editor/box_page_geometry.h"
#include "box/editor/box_shortcuts.h"
#include "box/editor/box_templates.h"
#include "view_support.h"

#include <cmath>

using namespace box_view_test;
using tixo::box::box_keys::KeyEventKind;
using tixo::box::box_keys::LogicalKey;
using tixo::box::box_keys::plainKey;

// The geometry cases call the fit and the zoom directly with worked sizes. The shortcut cases send
// key events through a fixture that owns the key state and a BoxShortcuts over the program-wide
// box holder, with the fixture's own flag and counter playing the screen. A chord goes in as down
// and up events, and the case then reads the holder's items, modes, selection and undo entries to
// see which shortcut ran. Item indexes and undo counts such as 0 or 1 hold only because the holder
// is empty when a case starts.
TEST(PageFit, AWideAreaFillsItsHeightAndATallOneItsWidth) {
  const QSizeF a4(595, 842);
  const tixo::box::box_page::PageFit wide = tixo::box::box_page::fitPage(QSizeF(1000, 800), a4);
  // The area is wider in proportion than the page (1.25 against 595 / 842 = 0.7067), so the height
  // decides: width 800 * 0.7067 = 565.32, left margin (1000 - 565.32) / 2 = 217.34, scale 565.32 /
  // 1280 = 0.44166.
  EXPECT_NEAR(wide.viewRatio, 1.25, 1e-9);
  EXPECT_NEAR(wide.pageRatio, 0.7067, 1e-4);
  EXPECT_NEAR(wide.width, 565.32, 0.01);
  EXPECT_DOUBLE_EQ(wide.height, 800);
  EXPECT_NEAR(wide.offset.x(), 217.34, 0.01);
  EXPECT_DOUBLE_EQ(wide.offset.y(), 0);
  EXPECT_NEAR(wide.scale, 0.44166, 1e-5);

  const tixo::box::box_page::PageFit tall = tixo::box::box_page::fitPage(QSizeF(600, 1000), a4);
  // Here the area's ratio is 0.6, below the page's 0.7067, so the width decides: height 600 /
  // 0.7067 = 849.08, top margin (1000 - 849.08) / 2 = 75.46, scale 600 / 1280 = 0.46875.
  EXPECT_DOUBLE_EQ(tall.width, 600);
  EXPECT_NEAR(tall.height, 849.08, 0.01);
  EXPECT_DOUBLE_EQ(tall.offset.x(), 0);
  EXPECT_NEAR(tall.offset.y(), 75.46, 0.01);
  EXPECT_DOUBLE_EQ(tall.scale, 0.46875);

  // A 0 x 0 area leaves the last fit in place.
  const tixo::box::box_page::PageFit kept = tixo::box::box_page::fitPage(QSizeF(0, 0), a4, tall);
  EXPECT_DOUBLE_EQ(kept.width, 600);
  EXPECT_EQ(kept.offset, tall.offset);

  // A square area still has a larger ratio (1) than this 0.7 page, so it counts as wide: the page
  // is 700 across with 150 on both sides, and the scale is 700 / 1280.
  const tixo::box::box_page::PageFit square =
      tixo::box::box_page::fitPage(QSizeF(1000, 1000), QSizeF(700, 1000));
  EXPECT_DOUBLE_EQ(square.width, 700);
  EXPECT_DOUBLE_EQ(square.offset.x(), 150);
  EXPECT_DOUBLE_EQ(square.scale, 0.546875);
}

TEST(PageFit, ZoomStaysWithinItsLimitsAroundThePointer) {
  tixo::box::box_page::ZoomPan z;
  const QSizeF area(800, 600);
  z.zoomAt(QPointF(400, 300), 100, area);
  EXPECT_DOUBLE_EQ(z.zoom, tixo::box::box_page::ZoomPan::kMaxZoom);
  z.zoomAt(QPointF(400, 300), 0.0001, area);
  EXPECT_DOUBLE_EQ(z.zoom, tixo::box::box_page::ZoomPan::kMinZoom);
  // Starts again from the default zoom and pan, since the calls above left the zoom at its
  // minimum.
  z = {};
  z.zoomAt(QPointF(200, 100), 2, area);
  EXPECT_NEAR(z.map(QPointF(200, 100)).x(), 200, 1e-9) << "the point under the pointer stays";
  z.panBy(QPointF(5000, 5000), area);
  // Dragging far to the right stops once the content's left edge meets the area's, which is a pan
  // of 0.
  EXPECT_DOUBLE_EQ(z.pan.x(), 0) << "the content never leaves the area";
}

namespace {

// Wires a BoxShortcuts to the shared holder and to a screen made of lambdas over this fixture. The
// lambdas read hasPage when they are called, so a case can take the page away halfway through.
// They capture this, so the fixture must stay where it was built.
struct ShortcutFixture {
  ShortcutFixture() {
    // Static, because the hook set below is not taken back and may be called after this fixture is
    // gone.
    static UserPtr me = member(kMe, QStringLiteral("나"));
    tixo::models::model_hooks::setLoggedInUser([] { return me; });
    tixo::box::box_shortcuts::Screen screen;
    screen.hasPage = [this] { return hasPage; };
    screen.pageNumber = [this] { return hasPage ? std::optional<int>(1) : std::nullopt; };
    screen.save = [this] { ++saves; };
    screen.rebuild = [] {};
    shortcuts = std::make_unique<BoxShortcuts>(boxes(), keys, screen);
    // Switched on for each fixture because the reset between cases does not touch the workspace,
    // and an earlier case may have left it off.
    boxes().setWorkSpaceOn(true);
  }
  void down(LogicalKey k) { shortcuts->handleKeyEvent({KeyEventKind::down, k}); }
  void up(LogicalKey k) { shortcuts->handleKeyEvent({KeyEventKind::up, k}); }
  void repeat(LogicalKey k) { shortcuts->handleKeyEvent({KeyEventKind::repeat, k}); }
  // Presses the modifiers, then the key, then lets everything go.
  void chord(const QList<LogicalKey>& modifiers, int key) {
    // What goes down here comes up again below, so a later chord in the same case does not run
    // with this one's modifiers still held.
    for (const LogicalKey& m : modifiers) down(m);
    down(plainKey(key));
    up(plainKey(key));
    for (const LogicalKey& m : modifiers) up(m);
  }
  int count(const QString& code) const {
    int n = 0;
    for (const auto& e : boxes().undoBuffer) n += e.code == code;
    return n;
  }
  // Places an item straight in the holder, without going through a shortcut. In an empty holder
  // the first one is index 0, which the cases use to select it.
  MovableBoxDataPtr addAt(double x, double y) {
    MovableBoxDataPtr item = boxes().addBox(1);
    item->px = x;
    item->py = y;
    return item;
  }

  KEY_INTERFACE_PROVIDER keys;
  std::unique_ptr<BoxShortcuts> shortcuts;
  bool hasPage = true;
  int saves = 0;
};

const LogicalKey kCtrl = tixo::box::box_keys::controlLeft();
const LogicalKey kShift = tixo::box::box_keys::shiftLeft();
const LogicalKey kAlt = tixo::box::box_keys::altLeft();
const LogicalKey kMeta = tixo::box::box_keys::metaLeft();

}  // namespace

TEST(Shortcuts, SaveWorksFromTextFieldsAndPreviewButOnlyWithAPageAndWithoutShiftOrAlt) {
  ShortcutFixture f;
  // Both conditions that block the other shortcuts are set at once, so the saves below show that
  // saving passes either of them.
  boxes().setWorkSpaceOn(false);
  boxes().setPreviewMode(true);
  f.chord({kCtrl}, Qt::Key_S);
  EXPECT_EQ(f.saves, 1);
  f.chord({kMeta}, Qt::Key_S);
  EXPECT_EQ(f.saves, 2);
  f.chord({kCtrl, kShift}, Qt::Key_S);
  f.chord({kCtrl, kAlt}, Qt::Key_S);
  EXPECT_EQ(f.saves, 2);
  f.hasPage = false;
  f.chord({kCtrl}, Qt::Key_S);
  EXPECT_EQ(f.saves, 2);
}

TEST(Shortcuts, EscapeWorksWithoutAPageAndAFormReturnsToPreview) {
  ShortcutFixture f;
  // Changed on the screen the shortcuts already hold, since the fixture handed its own over in the
  // constructor.
  f.shortcuts->screen().isFormView = true;
  f.hasPage = false;
  boxes().setSelectMode(true);
  f.chord({}, Qt::Key_Escape);
  EXPECT_FALSE(boxes().selectMode);
  EXPECT_TRUE(boxes().previewMode);
  // In preview only the save combination passes the gate.
  f.hasPage = true;
  // With the page back and the workspace on, preview is the one condition left that can stop the A
  // key from adding an item.
  f.chord({}, Qt::Key_A);
  EXPECT_TRUE(boxes().boxes.isEmpty());
}

TEST(Shortcuts, ArrowsMoveTheSelectionOnlyWithControlOrMetaAndShiftIsTheFineStep) {
  ShortcutFixture f;
  f.addAt(100, 100);
  boxes().addSelection(0);
  f.chord({}, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(boxes().boxes.at(0)->px, 100);
  f.chord({kCtrl}, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(boxes().boxes.at(0)->px, 101);
  f.chord({kCtrl, kShift}, Qt::Key_Down);
  EXPECT_NEAR(boxes().boxes.at(0)->py, 100.1, 1e-9);
  f.chord({kCtrl, kAlt}, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(boxes().boxes.at(0)->px, 101);
  f.chord({kMeta}, Qt::Key_Left);
  EXPECT_DOUBLE_EQ(boxes().boxes.at(0)->px, 100);
  // Three of the five chords moved something: 100 to 101 right, 100 to 100.1 down, and 101 back to
  // 100. The plain arrow and the one with Alt left no undo entry.
  EXPECT_EQ(f.count(QStringLiteral("MOVE_INPUT_ITEM")), 3);
}

TEST(Shortcuts, HoldingAAddsOneItemAndEachPressOneMore) {
  ShortcutFixture f;
  f.down(plainKey(Qt::Key_A));
  // Repeats are what a held key sends. They must not count as presses, or holding A would pile up
  // items and undo entries.
  f.repeat(plainKey(Qt::Key_A));
  f.repeat(plainKey(Qt::Key_A));
  f.up(plainKey(Qt::Key_A));
  EXPECT_EQ(boxes().boxes.size(), 1);
  f.chord({}, Qt::Key_A);
  EXPECT_EQ(boxes().boxes.size(), 2);
  EXPECT_EQ(f.count(tixo::box::box_shortcuts::kAddUndoCode), 2);
  // Off the page (workspace off) nothing but saving passes.
  boxes().setWorkSpaceOn(false);
  f.chord({}, Qt::Key_A);
  EXPECT_EQ(boxes().boxes.size(), 2);
}

TEST(Shortcuts, ModesFollowSAndTAndTNeedsASelection) {
  ShortcutFixture f;
  // Nothing is selected yet, so T is refused; the same key works below once item 0 is selected.
  f.chord({}, Qt::Key_T);
  EXPECT_FALSE(boxes().transformMode);
  f.chord({}, Qt::Key_S);
  EXPECT_TRUE(boxes().selectMode);
  f.addAt(10, 10);
  boxes().addSelection(0);
  f.chord({}, Qt::Key_T);
  EXPECT_TRUE(boxes().transformMode);
  f.chord({kCtrl}, Qt::Key_D);
  EXPECT_TRUE(boxes().selectedBoxes.isEmpty());
}

TEST(Shortcuts, DeleteAndControlBackspaceDeleteTheFocusedAndSelectedWithOneEntry) {
  ShortcutFixture f;
  const MovableBoxDataPtr group = f.addAt(10, 10);
  group->type = QStringLiteral("radio");
  MovableBoxDataPtr mark = boxes().addBox(1);
  mark->type = QStringLiteral("checkbox");
  // A mark is tied to its group by the group's index, which is how deleting the group finds it.
  mark->parentIndex = group->index;
  f.addAt(300, 10);
  f.addAt(600, 10);
  boxes().addSelection(0);
  // Backspace counts only with Control: alone or with Meta it leaves all four items, although the
  // group is selected.
  f.chord({}, Qt::Key_Backspace);
  f.chord({kMeta}, Qt::Key_Backspace);
  EXPECT_EQ(boxes().boxes.size(), 4);
  EXPECT_EQ(f.count(tixo::box::box_shortcuts::kDeleteUndoCode), 0);
  f.chord({kCtrl}, Qt::Key_Backspace);
  EXPECT_EQ(boxes().boxes.size(), 2) << "the group went with its mark";
  EXPECT_EQ(f.count(tixo::box::box_shortcuts::kDeleteUndoCode), 1);
  f.chord({}, Qt::Key_Delete);  // nothing focused or selected
  EXPECT_EQ(f.count(tixo::box::box_shortcuts::kDeleteUndoCode), 1);
  // Focus alone is enough for Delete. Two items are left after the first deletion, so index 1 is
  // the last of them.
  boxes().setFocus(1);
  f.chord({}, Qt::Key_Delete);
  EXPECT_EQ(boxes().boxes.size(), 1);
  EXPECT_EQ(f.count(tixo::box::box_shortcuts::kDeleteUndoCode), 2);
}

TEST(Shortcuts, SelectAllCopyPasteUndoAndRedoFollowTheirModifiers) {
  ShortcutFixture f;
  f.addAt(10, 10);
  f.addAt(300, 10);
  // Records the two items as an undo step, so that undoing the paste further down has a state with
  // two items to come back to.
  boxes().addUndoBuffer(QStringLiteral("ADD_INPUT_ITEM"), 1);
  boxes().addSelection(0);
  f.chord({kCtrl, kAlt}, Qt::Key_A);
  EXPECT_EQ(boxes().selectedBoxes.size(), 1) << "Ctrl+Alt+A matches nothing";
  f.chord({kCtrl}, Qt::Key_A);
  EXPECT_EQ(boxes().selectedBoxes.size(), 2);
  // A paste with nothing copied records nothing.
  f.chord({kCtrl}, Qt::Key_V);
  EXPECT_EQ(f.count(tixo::box::box_shortcuts::kPasteUndoCode), 0);
  // Holding both Meta and Control still copies; one does not cancel the other.
  f.chord({kMeta, kCtrl}, Qt::Key_C);
  EXPECT_EQ(boxes().copyBuffer.size(), 2);
  f.chord({kCtrl}, Qt::Key_V);
  EXPECT_EQ(boxes().boxes.size(), 4);
  EXPECT_EQ(f.count(tixo::box::box_shortcuts::kPasteUndoCode), 1);
  f.chord({kCtrl, kAlt}, Qt::Key_Z);  // Alt does not stop undo
  EXPECT_EQ(boxes().boxes.size(), 2);
  f.chord({kCtrl, kShift}, Qt::Key_Z);
  EXPECT_EQ(boxes().boxes.size(), 4);
  f.chord({kCtrl}, Qt::Key_I);
  EXPECT_EQ(boxes().selectedBoxes.size(), 4);
}

TEST(Shortcuts, AltAndADigitLoadAStoredTemplateAndAltSixNothing) {
  ShortcutFixture f;
  f.addAt(10, 10);
  for (int n = 1; n <= 5; ++n) {
    f.chord({kAlt}, Qt::Key_0 + n);
    // The count equals the template's own size, so loading replaces what was on the page,
    // including the item added above, and does not append to it.
    EXPECT_EQ(boxes().boxes.size(), tixo::box::saved_data::storedData(n).size()) << "template " << n;
  }
  const qsizetype items = boxes().boxes.size();
  f.chord({kAlt}, Qt::Key_6);
  EXPECT_EQ(boxes().boxes.size(), items);
  // Five loads left five entries, so Alt+6 recorded nothing either.
  EXPECT_EQ(f.count(QStringLiteral("LOADS_BOX_DATA")), 5);
  // The holder keeps shared pointers, so the items are written out as JSON here; a list of the
  // pointers would change along with the items and prove nothing.
  const QList<tixo::Json> before = [] {
    QList<tixo::Json> out;
    for (const auto& b : boxes().boxes) out << b->toJson();
    return out;
  }();
  boxes().selectAll(1, false);
  f.chord({kAlt}, Qt::Key_P);  // prints at most; changes nothing
  for (qsizetype i = 0; i < before.size(); ++i) {
    tixo::Json now = boxes().boxes.at(i)->toJson();
    // Selecting the items may change this one field, so it is levelled before the comparison and
    // everything else must match exactly.
    now["focus"] = before.at(i)["focus"];
    EXPECT_EQ(now, before.at(i));
  }
}
