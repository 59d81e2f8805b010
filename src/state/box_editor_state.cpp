/*
 * Edits the items of all pages in one flat list and keeps the selection, the copy buffer and the
 * undo buffer in step with it. Items are shared records, so a write through a selection entry
 * shows on the page while list and selection hold the same record; where they may differ, the
 * entry is looked up again by its index. Deletions end in a renumbering pass, which can itself
 * start a further deletion for orphans. Undo entries are complete stored copies of the list, taken
 * after a change, and stepping through them rebuilds new records. Listeners can be notified more
 * than once in a call, because public methods call each other.
 */
#include "state/box_editor_state.h"

#include "box/model/box_vocabulary.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/text_helpers.h"
#include "foundation/veko_colors.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"

#include <QSet>

#include <algorithm>
#include <exception>

namespace {

const QString kLoadUndoCode = QStringLiteral("LOADS_BOX_DATA");
const QString kMoveUndoCode = QStringLiteral("MOVE_INPUT_ITEM");
constexpr double kPageWidth = MovableBoxData::kPageWidth;
// A pasted copy lands this far down and right on the page it was copied
// from, so it does not hide its source.
constexpr double kPasteShift = 50;

QRgb randomItemColor() { return VekoColors::getRandomColor().rgba(); }

// Takes 0 to 9 only; QChar::isDigit would also accept decimal digits of other scripts.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Strips the whole run of digits, not just two: "Item_2024" gives "Item_", and a name of digits
// alone gives an empty text.
QString withoutTrailingDigits(const QString& name) {
  qsizetype end = name.size();
  while (end > 0 && isAsciiDigit(name.at(end - 1))) --end;
  return name.left(end);
}

// Looks at the last two characters only, so "a123" passes as well as "a12", while "a7" does not.
bool endsInTwoDigits(const QString& name) {
  return name.size() >= 2 && isAsciiDigit(name.at(name.size() - 1)) && isAsciiDigit(name.at(name.size() - 2));
}

// Pads numbers below 10: 7 gives "07", 12 stays "12".
QString twoDigits(int n) { return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n); }

// The anchors are the geometry a scale starts from. setTransfromScale computes from them and not
// from the present size, so repeated calls do not multiply up.
void setAnchors(MovableBoxData& item) {
  item.anchorOffset = QPointF(item.px, item.py);
  item.anchorSize = QSizeF(item.width, item.height);
}

// The stored form as the undo buffer keeps it: nothing focused or selected.
tixo::Json snapshotOf(const MovableBoxData& item) {
  // The flags are changed in the stored form only; the live item stays selected while its snapshot
  // is taken.
  tixo::Json map = item.toJson();
  map["focus"] = false;
  map["isselected"] = false;
  return map;
}

// A copy of the item's settings for duplicating and pasting: new lists with
// the same entries, no answer, a new colour; the caller sets the rest.
MovableBoxDataPtr settingsCopy(const MovableBoxData& src) {
  auto copy = std::make_shared<MovableBoxData>();
  copy->width = src.width;
  copy->height = src.height;
  copy->fontScale = src.fontScale;
  copy->pageIndex = src.pageIndex;
  // With the parent index taken over, a duplicated child stays a child of the same parent.
  // pasteBoxes overwrites both page and parent.
  copy->parentIndex = src.parentIndex;
  copy->align = src.align;
  copy->visible = src.visible;
  copy->focus = src.focus;
  copy->isSelected = src.isSelected;
  copy->type = src.type;
  copy->bNecessity = src.bNecessity;
  copy->isAlterFlag = src.isAlterFlag;
  copy->limitCount = src.limitCount;
  copy->targetGroupId = src.targetGroupId;
  copy->targetUserId = src.targetUserId;
  copy->formatCode = src.formatCode;
  copy->targetUserCodes = src.targetUserCodes;
  copy->forwardsUserCodes = src.forwardsUserCodes;
  copy->listItems = src.listItems;
  copy->radioItems = src.radioItems;
  copy->formatItems = src.formatItems;
  // Qt containers share until written; detach so later edits of either
  // item's lists never show through the other.
  copy->targetUserCodes.detach();
  copy->forwardsUserCodes.detach();
  copy->listItems.detach();
  copy->radioItems.detach();
  copy->formatItems.detach();
  // Null is what checkInputValues reads as "no value entered".
  copy->value = tixo::Json();
  copy->color = randomItemColor();
  return copy;
}

// "anything but false" / "anything but the empty text", as the entered-value
// test reads an entry.
bool entryHoldsChoice(const tixo::Json& entry) {
  // Only a boolean false counts as not chosen. An entry without "value", with null, or that is no
  // object counts as holding a choice.
  const auto it = entry.is_object() ? entry.find("value") : entry.end();
  return !(it != entry.end() && it->is_boolean() && !it->get<bool>());
}
// The same reading for text: {"value": ""} is empty, while a number or a missing "value" counts as
// held text.
bool entryHoldsText(const tixo::Json& entry) {
  const auto it = entry.is_object() ? entry.find("value") : entry.end();
  return !(it != entry.end() && it->is_string() && it->get<std::string>().empty());
}

}  // namespace

// --- the document ---

void BoxEditorState::setDocument(const BoxMainPtr& box, bool replaceAuthor, bool usenotify) {
  // Needs a signed-in user: the codes read from it go into an empty document and into the owner of
  // a box that is taken over.
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  if (!box) {
    boxDocument = BoxMain::reset(me->groupCode, me->userCode);
  } else {
    try {
      BoxMainPtr copy = BoxMain::fromJson(box->toJson());
      if (replaceAuthor && tixo::models::model_user::isNotMyCode(box->userCode)) {
        copy->boxCode = tixo::box::model::model_box_main::kTemporaryBoxCodePrefix +
                        QString::number(tixo::foundation::lib_veko_data_foundation::generateRandomCode());
        copy->userCode = me->userCode;
      }
      // Assigned only once the copy is complete, so an exception on the way leaves no half-changed
      // document behind.
      boxDocument = copy;
    } catch (const std::exception& e) {
      // Our own stored form always reads back; should it not, the caller's
      // box stays untouched and an empty document of the user opens.
      tixoDebugPrint(QStringLiteral("setDocument() ") + QString::fromUtf8(e.what()));
      boxDocument = BoxMain::reset(me->groupCode, me->userCode);
    }
  }
  // A new document starts a new undo history: an undo must never bring
  // back the items of the document edited before.
  undoBuffer = {BoxUndoObject{kInitUndoCode, {}}};
  // The first entry has an empty snapshot, so undoing back to it empties the item list. Loaded
  // items can come back only from an entry recorded after loading, such as the one loadBoxData
  // adds when given a page.
  undoPointer = 0;
  if (usenotify) editorChanged();
}

// Replaces the document alone; the items, the selection and the undo buffer stay as they are.
void BoxEditorState::resetDocument() {
  boxDocument = BoxMain::reset(QStringLiteral("0"), QStringLiteral("0"));
}

bool BoxEditorState::loadBoxData(std::optional<int> page, const QList<tixo::Json>& maps) {
  boxes.clear();
  const bool loaded = !maps.isEmpty();
  if (loaded) {
    // The list is already empty here, so this only drops the selection entries. If there were
    // some, it notifies before the new items are in.
    clearSelection(QStringLiteral("loadBoxInputUIData"));
    for (const tixo::Json& map : maps) {
      try {
        MovableBoxDataPtr item = MovableBoxData::fromJson(map);
        // Taken from the list and not from a loop counter, so a skipped map leaves no gap: if the
        // second of three maps fails, the third item gets index 1.
        item->index = boxes.size();
        boxes.append(std::move(item));
      } catch (const std::exception& e) {
        // One unreadable item costs only itself.
        tixoDebugPrint(QStringLiteral("loadBoxData() skipped an item: ") + QString::fromUtf8(e.what()));
      }
    }
  }
  // Runs after the list is filled, so the snapshot holds the loaded items. An empty load is
  // recorded too, with an empty snapshot.
  if (page) addUndoBuffer(kLoadUndoCode, *page);
  editorChanged();
  // Tells whether maps were given, not whether they could be read: it is true even if each one was
  // skipped.
  return loaded;
}

void BoxEditorState::setPreviewMode(bool on) {
  previewMode = on;
  editorChanged();
}

void BoxEditorState::setTransformMode(bool on) {
  transformMode = on;
  // Makes the geometry shown now the start of the next scale, whether the mode is switched on or
  // off.
  updateCoordinateBuffer();
  editorChanged();
}

void BoxEditorState::setSelectMode(bool on) {
  selectMode = on;
  updateCoordinateBuffer();
  editorChanged();
}

void BoxEditorState::updateCoordinateBuffer() {
  for (MovableBoxDataPtr& entry : selectedBoxes) {
    // Searches by the index value. An entry whose index is no longer in the list is passed over
    // and keeps its old record.
    const auto it = std::find_if(boxes.cbegin(), boxes.cend(),
                                 [&](const MovableBoxDataPtr& b) { return b->index == entry->index; });
    if (it == boxes.cend()) continue;
    (*it)->isSelected = true;
    (*it)->focus = true;
    setAnchors(**it);
    // Points the selection at the list's own record, so that a later write through the entry
    // reaches the item on the page.
    entry = *it;
  }
}

void BoxEditorState::setSketches(QList<tixo::Json> list) {
  sketches = std::move(list);
  // Set directly, because setCapturing would send a notification of its own before the one below.
  capturing_ = false;
  editorChanged();
}

void BoxEditorState::setFocus(std::int64_t index) {
  // An index that no item has takes the focus from every item. The selected flags are not touched.
  for (const MovableBoxDataPtr& item : std::as_const(boxes)) item->focus = item->index == index;
  editorChanged();
}

void BoxEditorState::clearSelection(const QString& label) {
  editorDebugPrint(QStringLiteral("clearSelection desc:") + label);
  // With nothing selected the item flags are left alone as well, so a focus given by setFocus
  // survives this call.
  if (selectedBoxes.isEmpty()) return;
  for (const MovableBoxDataPtr& item : std::as_const(boxes)) {
    item->isSelected = false;
    item->focus = false;
  }
  selectedBoxes.clear();
  editorChanged();
}

void BoxEditorState::setWorkSpaceOn(bool on) {
  if (workSpaceOn_ == on) return;
  workSpaceOn_ = on;
  editorChanged();
}

void BoxEditorState::setCapturing(bool on) {
  if (capturing_ == on) return;
  capturing_ = on;
  editorChanged();
}

void BoxEditorState::setPaintingMode(bool on) {
  if (paintingMode_ == on) return;
  paintingMode_ = on;
  editorChanged();
}

void BoxEditorState::setVisible_AttributeSelection(bool on) {
  if (attributeSelection_ == on) return;
  attributeSelection_ = on;
  editorChanged();
}

// --- selection helpers ---

MovableBoxDataPtr BoxEditorState::currentOf(const MovableBoxDataPtr& entry) const {
  const std::int64_t i = entry->index;
  // Both position and index must match. A replaced record is found through its place in the list;
  // if that place holds an item with another index, the entry itself is returned, so callers get a
  // record either way.
  if (i >= 0 && i < boxes.size() && boxes.at(i)->index == i) return boxes.at(i);
  return entry;
}

// Compares indexes and not pointers, so an item whose record was replaced still counts as
// selected.
bool BoxEditorState::isSelectedIndex(std::int64_t index) const {
  return std::any_of(selectedBoxes.cbegin(), selectedBoxes.cend(),
                     [index](const MovableBoxDataPtr& s) { return s->index == index; });
}

// Call this while the index still names the item that is going away. After a renumbering the same
// number may belong to the next item, which would then lose its selection.
void BoxEditorState::removeFromSelection(std::int64_t index) {
  selectedBoxes.removeIf([index](const MovableBoxDataPtr& s) { return s->index == index; });
}

// Does not look for an existing entry. Callers test isSelectedIndex first or begin with an emptied
// selection; otherwise the item would stand in the selection twice.
void BoxEditorState::select(const MovableBoxDataPtr& item) {
  item->isSelected = true;
  item->focus = true;
  setAnchors(*item);
  selectedBoxes.append(item);
}

// --- item editing ---

MovableBoxDataPtr BoxEditorState::addBox(std::int64_t page) {
  auto item = std::make_shared<MovableBoxData>();
  item->px = 10;
  item->py = 10;
  item->width = 100;
  item->height = 100;
  item->fontScale = 1.0;
  item->pageIndex = page;
  // Read before the append, so it is the position the item is about to take.
  item->index = boxes.size();
  item->color = randomItemColor();
  item->visible = true;
  item->type = QStringLiteral("text");
  item->limitCount = 0;
  item->targetGroupId = 0;
  item->targetUserId = QStringLiteral("0");
  item->align = QStringLiteral("CENTER");
  item->parentIndex = -1;
  boxes.append(item);
  editorChanged();
  return item;
}

QList<MovableBoxDataPtr> BoxEditorState::getChildrens(std::int64_t parent) const {
  // A list of its own, holding shared pointers, so a caller can delete from `boxes` while looping
  // over the result. A parent of -1 gives the top-level items.
  QList<MovableBoxDataPtr> out;
  for (const MovableBoxDataPtr& item : boxes)
    if (item->parentIndex == parent) out << item;
  return out;
}

std::optional<qsizetype> BoxEditorState::getChildID(std::int64_t position) const {
  if (position < 0 || position >= boxes.size()) return std::nullopt;
  const MovableBoxDataPtr& item = boxes.at(position);
  if (item->parentIndex < 0) return std::nullopt;
  // Counts among siblings in list order: with parent 2 and its children at positions 3 and 4,
  // position 4 gives 1.
  const QList<MovableBoxDataPtr> siblings = getChildrens(item->parentIndex);
  for (qsizetype k = 0; k < siblings.size(); ++k)
    if (siblings.at(k)->index == item->index) return k;
  return std::nullopt;
}

bool BoxEditorState::deleteBox(std::int64_t index, bool isSubprocess) {
  const qsizetype before = boxes.size();
  // Each child's index is read when its turn comes: the deletions before it
  // renumbered the list. A child already gone (deleted as an orphan on the
  // way) is not looked for again.
  for (const MovableBoxDataPtr& child : getChildrens(index)) {
    // The test compares pointers, since indexes may have shifted. Passing true keeps the nested
    // call from sending its own final notification.
    if (boxes.contains(child)) deleteBox(child->index, true);
  }
  // Children stand after their parent, so deleting and renumbering them has left this item's index
  // unchanged.
  const auto it = std::find_if(boxes.cbegin(), boxes.cend(),
                               [index](const MovableBoxDataPtr& b) { return b->index == index; });
  if (it != boxes.cend()) {
    // Must come before the renumbering below, while the index still belongs to this item.
    removeFromSelection(index);
    boxes.erase(it);
  }
  restoreIndexSequence();
  if (!isSubprocess) editorChanged();
  // The counts also cover children and orphans. An index that is not found gives false unless the
  // renumbering removed an orphan.
  return before != boxes.size();
}

void BoxEditorState::restoreIndexSequence() {
  QList<std::int64_t> orphans;
  const qsizetype n = boxes.size();
  for (qsizetype i = 0; i < n; ++i) {
    const MovableBoxDataPtr& item = boxes.at(i);
    const std::int64_t old = item->index;
    // Goes from front to back: after a deletion the old indexes still to come are larger than i,
    // so a parent index already rewritten is not rewritten again. Take old indexes 0, 2, 3 with
    // item 3 a child of 2: at i = 1 the child's parent becomes 1 and the parent's index becomes 1,
    // then at i = 2 the child's index becomes 2.
    if (old != i) {
      for (const MovableBoxDataPtr& other : std::as_const(boxes))
        if (other->parentIndex == old) other->parentIndex = i;
    }
    item->index = i;
    // Read after the rewriting above. The parent stands earlier in the list and already has its
    // new index, so boxes.at(parent) is the right item.
    const std::int64_t parent = item->parentIndex;
    if (parent < 0) continue;
    // A parent index that points nowhere leaves the child without a parent
    // as surely as a parent of the wrong kind.
    const bool orphan =
        parent >= n || !tixo::box::model::box_vocabulary::isParentItemType(boxes.at(parent)->type);
    if (orphan && !orphans.contains(i)) orphans << i;
  }
  // Deleted after the loop, since the loop relies on a fixed length. deleteMultipleBoxes calls
  // this method again; that ends because each round removes at least one item.
  if (!orphans.isEmpty()) deleteMultipleBoxes(orphans);
}

bool BoxEditorState::deleteMultipleBoxes(QList<std::int64_t> positions) {
  const qsizetype before = boxes.size();
  std::sort(positions.begin(), positions.end());
  // Without this, positions 2, 4, 4 would delete position 4 twice, and the second time it would
  // hit the item that had moved up into it.
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  // From the highest position down: children stand after their parent, so
  // the lower positions keep naming the same items.
  for (auto p = positions.crbegin(); p != positions.crend(); ++p) {
    // Tested anew for each position, because earlier deletions may have shortened the list.
    if (*p < 0 || *p >= boxes.size()) continue;
    // Holds its own pointer, which keeps the record alive and independent of the list while the
    // children are deleted.
    const MovableBoxDataPtr target = boxes.at(*p);
    for (const MovableBoxDataPtr& child : getChildrens(target->index)) {
      if (boxes.contains(child)) deleteBox(child->index);
    }
    // Finds the record by pointer, as deleting children may have renumbered the list. It gives
    // false if the item already went as an orphan.
    if (boxes.removeOne(target)) removeFromSelection(target->index);
  }
  restoreIndexSequence();
  editorChanged();
  return before != boxes.size();
}

// k counts among the children and is not a list position: for children with indexes 5 and 6, k = 1
// deletes item 6.
void BoxEditorState::removeChildsAt(std::int64_t parent, std::int64_t k) {
  const QList<MovableBoxDataPtr> children = getChildrens(parent);
  if (k < 0 || k >= children.size()) return;
  deleteBox(children.at(k)->index);
}

void BoxEditorState::updateBox(std::int64_t index, const MovableBoxDataPtr& item, bool withNotify) {
  if (!item) return;
  for (MovableBoxDataPtr& held : boxes) {
    if (held->index != index) continue;
    // The record goes in as it is, so it must already carry this index and the right parent index.
    // Selected and focus flags also come from the caller's record.
    held = item;
    break;
  }
  for (MovableBoxDataPtr& entry : selectedBoxes)
    if (entry->index == index) entry = item;
  if (withNotify) editorChanged();
}

void BoxEditorState::addSelection(std::int64_t index) {
  if (!isSelectedIndex(index) && index >= 0 && index < boxes.size()) select(boxes.at(index));
  editorChanged();
}

void BoxEditorState::selectAll(std::int64_t page, bool additive) {
  if (!additive) selectedBoxes.clear();
  for (const MovableBoxDataPtr& item : std::as_const(boxes)) {
    // Items of other pages leave the selection even when additive is set; what additive keeps is
    // the selection on this page.
    if (item->pageIndex != page) {
      item->isSelected = false;
      item->focus = false;
      removeFromSelection(item->index);
    } else if (item->parentIndex < 0 && !isSelectedIndex(item->index)) {
      select(item);
    }
  }
  editorChanged();
}

void BoxEditorState::invertSelection(std::int64_t page) {
  for (const MovableBoxDataPtr& item : std::as_const(boxes)) {
    if (item->pageIndex != page) {
      item->isSelected = false;
      item->focus = false;
      removeFromSelection(item->index);
      continue;
    }
    // The item's flag decides, not the selection list; the test before the append keeps an item
    // from being entered twice if the two disagree.
    item->isSelected = !item->isSelected;
    if (item->isSelected) {
      setAnchors(*item);
      if (!isSelectedIndex(item->index)) selectedBoxes.append(item);
    } else {
      removeFromSelection(item->index);
    }
  }
  editorChanged();
}

void BoxEditorState::moveSelection(const QString& keyLabel, bool fine) {
  if (selectedBoxes.isEmpty()) return;
  const double step = fine ? 0.1 : 1.0;
  for (const MovableBoxDataPtr& entry : std::as_const(selectedBoxes)) {
    const MovableBoxDataPtr item = currentOf(entry);
    if (keyLabel == QLatin1String("Arrow Up")) {
      item->py -= step;
    } else if (keyLabel == QLatin1String("Arrow Down")) {
      item->py += step;
    } else if (keyLabel == QLatin1String("Arrow Left")) {
      item->px -= step;
    } else if (keyLabel == QLatin1String("Arrow Right")) {
      item->px += step;
    }
  }
  // Recorded after the move, because an entry holds the state after its change: with entries for
  // start, load and move, one undo goes back to the load entry and so to the old positions.
  addUndoBuffer(kMoveUndoCode, currentOf(selectedBoxes.last())->pageIndex);
  editorChanged();
}

void BoxEditorState::copyBoxes() {
  // Emptied even when nothing is selected, so a paste after that returns false.
  copyBuffer.clear();
  QSet<std::int64_t> copied;
  for (const MovableBoxDataPtr& entry : std::as_const(selectedBoxes)) {
    const MovableBoxDataPtr item = currentOf(entry);
    // Selected children are passed over here; they are copied with their parent when that is
    // selected.
    if (item->parentIndex != -1 || copied.contains(item->index)) continue;
    copied.insert(item->index);
    tixo::Json map = item->toJson();
    tixo::Json children = tixo::Json::array();
    for (const MovableBoxDataPtr& child : getChildrens(item->index)) children.push_back(child->toJson());
    // pasteBoxes looks for the children under this same key. The stored form is independent of the
    // items, so later edits do not change what will be pasted.
    map["childrens"] = std::move(children);
    copyBuffer.append(std::move(map));
  }
  editorChanged();
}

bool BoxEditorState::pasteBoxes(std::int64_t page) {
  if (copyBuffer.isEmpty()) {
    editorChanged();
    return false;
  }
  clearSelection(QStringLiteral("pasteBoxes"));
  try {
    for (tixo::Json& entry : copyBuffer) {
      const MovableBoxDataPtr src = MovableBoxData::fromJson(entry);
      if (src->parentIndex != -1) continue;
      // Measured from the stored place: an item at x 100 on page 1 lands at 150 on page 1 and at
      // 100 on page 2. Pasting again on page 1 gives 150 again.
      const double shift = src->pageIndex == page ? kPasteShift : 0;
      MovableBoxDataPtr item = settingsCopy(*src);
      item->px = src->px + shift;
      item->py = src->py + shift;
      item->pageIndex = page;
      item->index = boxes.size();
      item->focus = false;
      item->isSelected = false;
      item->parentIndex = -1;
      // Generated before the append but after earlier copies are in the list, so several pasted
      // items do not get the same number.
      item->name = printGeneratedName(src->name);
      boxes.append(item);
      addSelection(item->index);
      const auto children = entry.find("childrens");
      if (children == entry.end() || !children->is_array()) continue;
      // The new values are written into the copy buffer itself, and each further paste overwrites
      // them. A child's coordinates count from its parent, so they need no shift.
      for (tixo::Json& child : *children) {
        // Children follow directly behind their parent: in a list of five items the parent gets
        // index 5 and its children 6 and 7.
        child["index"] = std::int64_t(boxes.size());
        child["pageindex"] = page;
        child["parentindex"] = item->index;
        boxes.append(MovableBoxData::fromJson(child));
      }
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("pasteBoxes() ") + QString::fromUtf8(e.what()));
    return false;
  }
  editorChanged();
  return true;
}

QString BoxEditorState::nextNumberedName(const QString& base) const {
  QSet<int> used;
  for (const MovableBoxDataPtr& item : boxes) {
    const QString& name = item->name;
    // The length must be exactly base plus two, so "Item_123" does not count as a number of
    // "Item_".
    if (name.size() != base.size() + 2 || !name.startsWith(base) || !endsInTwoDigits(name)) continue;
    used.insert(name.right(2).toInt());
  }
  // Fills gaps: with 01, 02 and 04 in use the result is 03. The number 00 is never given.
  int n = 1;
  while (used.contains(n)) ++n;
  return base + twoDigits(n);
}

QString BoxEditorState::generateUniqueName(const QString& base) const {
  // If "Title" is free it is returned unchanged; if it is taken the first numbered form is
  // "Title01".
  const bool taken =
      std::any_of(boxes.cbegin(), boxes.cend(), [&](const MovableBoxDataPtr& b) { return b->name == base; });
  return taken ? nextNumberedName(base) : base;
}

QString BoxEditorState::printGeneratedName(const QString& name) const {
  const QString base = withoutTrailingDigits(name);
  // A name with an underscore and two final digits gets a number in any case: "text_01" becomes
  // "text_02" if that is free. Others try the bare base first: "Title7" becomes "Title", or
  // "Title01" when an item is already called that.
  const QString result = name.contains(QLatin1Char('_')) && endsInTwoDigits(name) ? nextNumberedName(base)
                                                                                  : generateUniqueName(base);
  tixoDebugPrint(QStringLiteral("Generated name: ") + result);
  return result;
}

MovableBoxDataPtr BoxEditorState::getApprovalNode() const {
  for (const MovableBoxDataPtr& item : boxes)
    if (item->type == QLatin1String("approval")) return item;
  return {};
}

bool BoxEditorState::hasApprovalSequence() const { return getApprovalNode() != nullptr; }

bool BoxEditorState::checkInputValues() const {
  for (const MovableBoxDataPtr& item : boxes) {
    if (!item->value.is_null()) return true;
    for (const tixo::Json& e : item->listItems)
      if (entryHoldsChoice(e)) return true;
    for (const tixo::Json& e : item->radioItems)
      if (entryHoldsChoice(e)) return true;
    for (const tixo::Json& e : item->formatItems)
      if (entryHoldsText(e)) return true;
  }
  return false;
}

void BoxEditorState::resetInputValues() {
  for (const MovableBoxDataPtr& item : std::as_const(boxes)) {
    // This and the loops below write exactly what checkInputValues reads as not entered: null,
    // false and the empty text. Change the two methods together.
    item->value = tixo::Json();
    for (tixo::Json& e : item->listItems)
      if (e.is_object()) e["value"] = false;
    for (tixo::Json& e : item->radioItems)
      if (e.is_object()) e["value"] = false;
    for (tixo::Json& e : item->formatItems)
      if (e.is_object()) e["value"] = "";
  }
  editorChanged();
}

QString BoxEditorState::getPreviewFormatResult(const QList<tixo::Json>& entries, const QString& code) {
  QString result = code;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const tixo::Json& entry = entries.at(i);
    const tixo::Json value = entry.is_object() ? entry.value("value", tixo::Json()) : tixo::Json();
    QString text = tixo::valueText(value);
    // Tested on the text, so a boolean false and the word "false" are treated alike.
    if (text.isEmpty() || text == QLatin1String("false")) text = QStringLiteral("000");
    // Placeholders count from 1. The closing brace is part of the search text, so "${value1}" does
    // not match inside "${value10}". For entry texts "12" and empty, "${value1}-${value2}" becomes
    // "12-000".
    result.replace(QStringLiteral("${value%1}").arg(i + 1), text);
  }
  return result;
}

QList<std::int64_t> BoxEditorState::duplicateBox(std::int64_t index, bool autospacing) {
  const auto it = std::find_if(boxes.cbegin(), boxes.cend(),
                               [index](const MovableBoxDataPtr& b) { return b->index == index; });
  if (it == boxes.cend()) return {};
  // Holds the record itself, because the append below can move the list's storage and leave the
  // iterator invalid.
  const MovableBoxDataPtr src = *it;
  clearSelection(QStringLiteral("duplicateBox()"));
  // px + 2 * width is the right edge of a copy placed beside its source. With width 100 on a page
  // of 1280, a source at 1080 ends at exactly 1280 and the copy goes right; at 1100 it would reach
  // 1300, so the copy goes below.
  const bool overflow = src->px + 2 * src->width > kPageWidth;
  QPointF at(src->px, src->py);
  if (autospacing)
    at = overflow ? QPointF(src->px, src->py + src->height) : QPointF(src->px + src->width, src->py);
  MovableBoxDataPtr copy = settingsCopy(*src);
  copy->px = at.x();
  copy->py = at.y();
  copy->index = boxes.size();
  copy->name = printGeneratedName(src->name);
  copy->anchorOffset = at;
  boxes.append(copy);
  addSelection(copy->index);
  editorChanged();
  return {copy->index};
}

QList<std::int64_t> BoxEditorState::duplicateBoxes(const QList<std::int64_t>& indexes) {
  if (!indexes.isEmpty()) clearSelection(QStringLiteral("duplicateBoxes()"));
  QList<std::int64_t> made;
  for (std::int64_t index : indexes) {
    // Copies are only appended, so the indexes passed in keep naming the same items throughout the
    // loop.
    const auto it = std::find_if(boxes.cbegin(), boxes.cend(),
                                 [index](const MovableBoxDataPtr& b) { return b->index == index; });
    if (it == boxes.cend()) continue;
    const MovableBoxDataPtr src = *it;
    MovableBoxDataPtr copy = settingsCopy(*src);
    copy->px = src->px;
    copy->py = src->py;
    copy->index = boxes.size();
    copy->name = printGeneratedName(src->name);
    copy->anchorOffset = QPointF(src->px, src->py);
    boxes.append(copy);
    // Flags and selection are set here without addSelection, which would notify for each copy.
    copy->isSelected = true;
    copy->focus = true;
    selectedBoxes.append(copy);
    made << copy->index;
  }
  editorChanged();
  return made;
}

void BoxEditorState::setPosition(std::int64_t index, QPointF position) {
  // The index serves as the list position. No undo entry is recorded and the anchors stay as they
  // were.
  if (index < 0 || index >= boxes.size()) return;
  boxes.at(index)->px = position.x();
  boxes.at(index)->py = position.y();
  editorChanged();
}

void BoxEditorState::deSelection(std::int64_t index) {
  editorDebugPrint(QStringLiteral("deSelection %1").arg(index));
  for (const MovableBoxDataPtr& entry : std::as_const(selectedBoxes)) {
    if (entry->index != index) continue;
    // The list's record and the selection entry may be different objects, so the flags are cleared
    // on both.
    const MovableBoxDataPtr item = currentOf(entry);
    item->isSelected = false;
    item->focus = false;
    entry->isSelected = false;
    entry->focus = false;
  }
  // Removed after the loop, as taking entries out during it would disturb the iteration.
  removeFromSelection(index);
  editorChanged();
}

void BoxEditorState::setTransfromScale(double sx, double sy) {
  // A negative factor would give negative sizes. At 0 the item shrinks to nothing, but its anchors
  // remain and a larger factor brings it back.
  sx = std::max(sx, 0.0);
  sy = std::max(sy, 0.0);
  if (selectedBoxes.isEmpty()) return;
  const MovableBoxDataPtr first = currentOf(selectedBoxes.first());
  const QPointF anchor = first->anchorOffset.value_or(QPointF(first->px, first->py));
  for (const MovableBoxDataPtr& entry : std::as_const(selectedBoxes)) {
    const MovableBoxDataPtr item = currentOf(entry);
    // An item may have been selected without both anchors, as duplicateBoxes sets only the offset;
    // it then starts from its present geometry.
    if (!item->anchorOffset || !item->anchorSize) setAnchors(*item);
    const QPointF saved = *item->anchorOffset;
    const QSizeF size = *item->anchorSize;
    // Distance from the first item's anchor is scaled along with the size. With anchor x 100, an
    // item saved at x 300 with width 50 goes to 500 with width 100 for a factor of 2; a later call
    // with 1 returns it to 300 and 50.
    item->px = anchor.x() + (saved.x() - anchor.x()) * sx;
    item->py = anchor.y() + (saved.y() - anchor.y()) * sy;
    item->width = size.width() * sx;
    item->height = size.height() * sy;
  }
  editorChanged();
}

void BoxEditorState::setSelectionFromSelectionCage(std::int64_t page, QPointF origin, bool isShiftPressed,
                                                   double cageWidth, double cageHeight) {
  editorDebugPrint(QStringLiteral("isShiftPressed:") +
                   (isShiftPressed ? QStringLiteral("true") : QStringLiteral("false")));
  if (!isShiftPressed) selectedBoxes.clear();
  for (const MovableBoxDataPtr& item : std::as_const(boxes)) {
    if (item->pageIndex != page || item->parentIndex >= 0) continue;
    // With Shift an item already selected stays so, even if the cage misses it.
    if (isShiftPressed && isSelectedIndex(item->index)) continue;
    // The origin is read as the cage's top-left corner. An item from x 100 to 200 is not hit by a
    // cage that starts at 200, since touching edges do not overlap.
    const bool hit = origin.x() + cageWidth > item->px && item->px + item->width > origin.x() &&
                     origin.y() + cageHeight > item->py && item->py + item->height > origin.y();
    if (hit) {
      select(item);
    } else {
      item->isSelected = false;
      item->focus = false;
    }
  }
  editorChanged();
}

void BoxEditorState::deleteChildren(std::int64_t parent) {
  for (const MovableBoxDataPtr& child : getChildrens(parent)) {
    // A child's index is read at its turn, because each deletion renumbers the list; the pointer
    // test skips one that is already gone.
    if (boxes.contains(child)) deleteBox(child->index);
  }
}

// --- undo and redo ---

void BoxEditorState::addUndoBuffer(const QString& code, std::int64_t page) {
  // Returns before anything is dropped, so the entries available to redo also stay.
  if (page < 1) return;
  QList<tixo::Json> snapshot;
  snapshot.reserve(boxes.size());
  // Takes the items of all pages; the page argument only decides whether to record and appears in
  // the debug line.
  for (const MovableBoxDataPtr& item : std::as_const(boxes)) snapshot.append(snapshotOf(*item));
  // A new change after an undo discards the entries ahead of the pointer. With five entries and
  // the pointer at 2, entries 4 and 3 go and the new one becomes entry 3.
  for (qsizetype last = undoBuffer.size() - 1; last > undoPointer; --last) {
    undoBuffer.removeAt(last);
    editorDebugPrint(QStringLiteral("addUndoBuffer() removed at: %1").arg(last));
  }
  undoBuffer.append(BoxUndoObject{code, std::move(snapshot)});
  undoPointer = undoBuffer.size() - 1;
  editorChanged();
  editorDebugPrint(QStringLiteral("addUndoBuffer() %1 / page: #%2 : %3,%4")
                       .arg(code)
                       .arg(page)
                       .arg(undoPointer)
                       .arg(undoBuffer.size()));
}

void BoxEditorState::restoreSnapshot(qsizetype entry) {
  boxes.clear();
  // The maps carry the indexes and parent indexes of the moment they were taken, so nothing is
  // renumbered here. The entry must lie within the buffer, which undo and redo test first.
  for (const tixo::Json& map : undoBuffer.at(entry).snapshot) {
    try {
      boxes.append(MovableBoxData::fromJson(map));
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("undo snapshot item skipped: ") + QString::fromUtf8(e.what()));
    }
  }
  // The restored records show unselected; a selection of the replaced ones
  // would move or scale items nobody sees as selected.
  selectedBoxes.clear();
  editorChanged();
}

void BoxEditorState::stepUndoPointer(qsizetype step) {
  undoPointer += step;
  // The order matters for an empty buffer: the pointer is first raised to 0 and then set to -1,
  // which undo and redo recognise as nothing to restore.
  if (undoPointer < 0) undoPointer = 0;
  if (undoPointer >= undoBuffer.size()) undoPointer = undoBuffer.size() - 1;
}

void BoxEditorState::undo() {
  // The pointer names the entry of the last recorded state, so it steps back before reading. At
  // the first entry it stays there and that snapshot is restored again.
  stepUndoPointer(-1);
  editorDebugPrint(QStringLiteral("undo() %1 / %2").arg(undoPointer).arg(undoBuffer.size()));
  if (undoPointer < 0 || undoPointer >= undoBuffer.size()) {
    editorDebugPrint(QStringLiteral("DO NOTTHING!"));
    return;
  }
  restoreSnapshot(undoPointer);
}

void BoxEditorState::redo() {
  // At the newest entry the pointer does not move, yet the snapshot is still restored, so item
  // changes made without an undo entry are lost.
  stepUndoPointer(+1);
  editorDebugPrint(QStringLiteral("redo() %1 / %2").arg(undoPointer).arg(undoBuffer.size()));
  if (undoPointer < 0 || undoPointer >= undoBuffer.size()) {
    editorDebugPrint(QStringLiteral("DO NOTTHING!"));
    return;
  }
  restoreSnapshot(undoPointer);
}
