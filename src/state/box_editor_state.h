#pragma once
// The editor half of BOX_INTERFACE_PROVIDER: the box document that is open,
// every input item of all its pages in one flat list, the selection, the
// copy buffer, the undo buffer, the screen modes and a few interaction
// flags. The box editor, the form-write screen and the answering, review,
// portfolio and list screens all work on the one holder of their window.
//
// Items are shared records (MovableBoxDataPtr). The list `boxes` keeps three
// rules that every operation here restores before it returns:
//   - an item's index is its position in `boxes`;
//   - parentIndex is -1 for a top-level item, else its parent's index, and a
//     parent is a "radio", "approval" or "group" item;
//   - children stand after their parent.
// Coordinates are page units: a page is 1280 units wide, a top-level item
// is placed from its page's top-left corner, a child from its parent's.
//
// The selection holds the selected records themselves. An edit replaces an
// item by a copy (updateBox); the selection then takes the new record of the
// same index, so that a later move or scale acts on what is shown. Undo and
// redo rebuild every item from a snapshot and leave nothing selected.
//
// Every operation runs on the UI thread and notifies synchronously through
// editorChanged(), which the holder turns into its changed() signal.

#include "box/model/model_box_main.h"
#include "box/model/movable_box_model.h"
#include "foundation/json.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <optional>

// One entry of the undo buffer: the undo code of a change and the stored
// form of every item at that moment (all pages, list order, none focused or
// selected).
struct BoxUndoObject {
  QString code;
  QList<tixo::Json> snapshot;
};

class BoxEditorState {
 public:
  virtual ~BoxEditorState() = default;

  // The undo code of the buffer's first entry.
  static inline const QString kInitUndoCode = QStringLiteral("INIT");

  // --- the document (opening, modes, flags) ---

  // Opens a deep copy of the box (its stored form read back), or a new empty
  // "PRIVATE" box of the signed-in user for none. With replaceAuthor a box
  // of another owner gets a temporary box code and the signed-in user as
  // owner. The item list is left as it is; the undo buffer starts again
  // from its first entry, so an undo never brings back another document's
  // items.
  void setDocument(const BoxMainPtr& box, bool replaceAuthor = false, bool usenotify = true);
  // An empty box of group "0" and user "0"; does not notify.
  void resetDocument();
  // Replaces the item list by the items of the maps (each index its
  // position, parent indexes as stored). With a page, records
  // "LOADS_BOX_DATA" for it (nothing below page 1). True when the list was
  // not empty; an empty list keeps the selection.
  bool loadBoxData(std::optional<int> page, const QList<tixo::Json>& maps);

  void setPreviewMode(bool on);
  void setTransformMode(bool on);
  void setSelectMode(bool on);
  // Puts the selected and focus flags and the anchors on the current record
  // of each selected index; does not notify.
  void updateCoordinateBuffer();
  // The sketch records of the page a response screen shows; clears the
  // capturing flag; notifies once.
  void setSketches(QList<tixo::Json> list);
  // Focus on the item of that index only; notifies.
  void setFocus(std::int64_t index);
  // Unselects and unfocuses every item and empties the selection; nothing
  // (no notification) when nothing is selected. label names the caller.
  void clearSelection(const QString& label);

  bool workSpaceOn() const { return workSpaceOn_; }
  bool isCapturing() const { return capturing_; }
  bool isPaintingMode() const { return paintingMode_; }
  bool isVisible_AttributeSelection() const { return attributeSelection_; }
  // Each notifies only when the value changes.
  void setWorkSpaceOn(bool on);
  void setCapturing(bool on);
  void setPaintingMode(bool on);
  void setVisible_AttributeSelection(bool on);
  // Painting mode off without a notification (the sketch layer closing).
  void offPaintingMode() { paintingMode_ = false; }

  // --- item editing ---

  // Appends a new "text" item on the page (10, 10, 100 x 100, a random
  // colour) and returns it; notifies.
  MovableBoxDataPtr addBox(std::int64_t page);
  // Deletes the item of that index with its children, renumbers, and
  // deletes children left without a parent kind. Notifies unless it runs
  // inside another deletion. Whether the item count changed.
  bool deleteBox(std::int64_t index, bool isSubprocess = false);
  // Makes every index its position again (children follow their parent)
  // and deletes the orphans that leaves.
  void restoreIndexSequence();
  // Deletes the items at these positions of the list as it is now, with
  // their children; notifies. Whether the item count changed.
  bool deleteMultipleBoxes(QList<std::int64_t> positions);
  // Deletes the k-th child of the parent; nothing for a k out of range.
  void removeChildsAt(std::int64_t parent, std::int64_t k);
  // The items whose parent is that index, in list order.
  QList<MovableBoxDataPtr> getChildrens(std::int64_t parent) const;
  // The place of the item at that position among its parent's children;
  // none for a top-level item or a position out of range.
  std::optional<qsizetype> getChildID(std::int64_t position) const;
  // Puts the record in place of the item with that index.
  void updateBox(std::int64_t index, const MovableBoxDataPtr& item, bool withNotify = true);

  // Selects the item at that position (once); always notifies.
  void addSelection(std::int64_t index);
  // Every top-level item of the page; additive keeps the selection.
  void selectAll(std::int64_t page, bool additive);
  void invertSelection(std::int64_t page);
  // "Arrow Up", "Arrow Down", "Arrow Left", "Arrow Right" move the
  // selection by 1 unit (0.1 when fine) and record "MOVE_INPUT_ITEM".
  void moveSelection(const QString& keyLabel, bool fine);
  void copyBoxes();
  // Pastes the copy buffer on the page (50 units down and right on the
  // page it was copied from) with generated names; false for an empty
  // buffer or a failure.
  bool pasteBoxes(std::int64_t page);
  // base, or base followed by the smallest free two-digit number.
  QString generateUniqueName(const QString& base) const;
  // The name of a pasted or duplicated copy of an item of that name.
  QString printGeneratedName(const QString& name) const;

  // The first "approval" item, or null.
  MovableBoxDataPtr getApprovalNode() const;
  bool hasApprovalSequence() const;
  // Whether any item holds an entered value.
  bool checkInputValues() const;
  // Clears every entered value; notifies.
  void resetInputValues();
  // The format code with "${valueN}" replaced by entry N's value; an empty
  // value or false shows as "000".
  static QString getPreviewFormatResult(const QList<tixo::Json>& entries, const QString& code);

  // A copy of the item beside it (right, or below when that would leave the
  // page) or on it; the copy alone is selected. The copy's index in a list.
  QList<std::int64_t> duplicateBox(std::int64_t index, bool autospacing = true);
  // Copies in place of several items; the copies alone are selected.
  QList<std::int64_t> duplicateBoxes(const QList<std::int64_t>& indexes);
  void setPosition(std::int64_t index, QPointF position);
  // Takes the item of that index out of the selection; always notifies.
  void deSelection(std::int64_t index);
  // Scales the selection from its anchors around the first selected item.
  void setTransfromScale(double sx, double sy);
  // Selects the top-level items of the page that the cage overlaps (strictly);
  // with Shift adds to the selection, without it replaces it.
  void setSelectionFromSelectionCage(std::int64_t page, QPointF origin, bool isShiftPressed, double cageWidth,
                                     double cageHeight);
  // Deletes every child of the parent (the parent stays).
  void deleteChildren(std::int64_t parent);

  // --- undo and redo ---

  // Records the items of all pages under the code; nothing below page 1.
  void addUndoBuffer(const QString& code, std::int64_t page);
  void undo();
  void redo();

  // --- fields ---
  double boxCardScale = 1.0;
  BoxMainPtr boxDocument;
  QList<tixo::Json> sketches;
  bool selectMode = false;
  bool transformMode = false;
  bool previewMode = false;
  QList<BoxUndoObject> undoBuffer{BoxUndoObject{kInitUndoCode, {}}};
  qsizetype undoPointer = 0;
  QList<tixo::Json> copyBuffer;
  QList<MovableBoxDataPtr> selectedBoxes;
  QList<MovableBoxDataPtr> boxes;

 protected:
  // The holder's notification.
  virtual void editorChanged() = 0;
  // A line of the box debug channel (printed only while both debug
  // switches are on).
  virtual void editorDebugPrint(const QString& line) const = 0;

 private:
  // The current record of a selection entry (same index), or the entry.
  MovableBoxDataPtr currentOf(const MovableBoxDataPtr& entry) const;
  bool isSelectedIndex(std::int64_t index) const;
  void removeFromSelection(std::int64_t index);
  void select(const MovableBoxDataPtr& item);
  void restoreSnapshot(qsizetype entry);
  // One entry back or forward, clamped to the buffer (-1 only when empty).
  void stepUndoPointer(qsizetype step);
  // The smallest n >= 1 not used by a name that is base and two digits.
  QString nextNumberedName(const QString& base) const;

  bool workSpaceOn_ = false;
  bool capturing_ = false;
  bool paintingMode_ = false;
  bool attributeSelection_ = false;
};
