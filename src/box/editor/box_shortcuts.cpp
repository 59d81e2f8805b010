/*
 * Turns key events into editor actions. Each event first updates the shared key state; a press
 * that passes the gate then runs the table, where the first matching entry acts and returns.
 * Entries match either on the last key's label or on keys still held, so their order decides when
 * several could match. Actions go to the editor or to the screen's callbacks, and those that
 * change items also record an undo entry.
 */
#include "box/editor/box_shortcuts.h"

#include "box/editor/box_templates.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "state/box_interface_provider.h"

#include <utility>

using tixo::box::box_keys::KeyEventKind;
using tixo::box::box_keys::plainKey;

namespace {

const QStringList kArrowLabels = {QStringLiteral("Arrow Up"), QStringLiteral("Arrow Down"),
                                  QStringLiteral("Arrow Left"), QStringLiteral("Arrow Right")};
// The select-mode key: "S", and the key in the backslash position, which
// types the won sign on Korean layouts.
const QStringList kSelectModeLabels = {QStringLiteral("S"), QStringLiteral("₩"), QStringLiteral("\\")};

}  // namespace

// The editor and the key state are held by reference and must outlive this object; the screen's
// callbacks are owned.
BoxShortcuts::BoxShortcuts(BOX_INTERFACE_PROVIDER& editor, KEY_INTERFACE_PROVIDER& keys,
                           tixo::box::box_shortcuts::Screen screen)
    : editor_(editor), keys_(keys), screen_(std::move(screen)) {}

bool BoxShortcuts::holdsKey(int qtKey) const { return keys_.pressedKeys().contains(plainKey(qtKey)); }

bool BoxShortcuts::holdsArrow() const {
  return holdsKey(Qt::Key_Up) || holdsKey(Qt::Key_Down) || holdsKey(Qt::Key_Left) || holdsKey(Qt::Key_Right);
}

bool BoxShortcuts::handleKeyEvent(const tixo::box::box_keys::BoxKeyEvent& event) {
  // This comes first because the modifiers, held keys and label read afterwards, here and in the
  // table, all come from this state.
  keys_.updateKey(event);
  const bool down = event.kind == KeyEventKind::down;
  const bool ctrlOrMeta = keys_.isControlPressed || keys_.isMetaPressed;
  // Tested ahead of the gate below, so saving works where the other shortcuts are silent. Shift or
  // Alt held as well makes it an ordinary event that must pass the gate.
  const bool saveCombination =
      ctrlOrMeta && !keys_.isShiftPressed && !keys_.isAltPressed && holdsKey(Qt::Key_S);
  if (saveCombination) {
    if (down) shortCutEvent();
    return false;
  }
  if (!editor_.workSpaceOn() || editor_.previewMode) return false;
  if (down) shortCutEvent();
  return false;
}

void BoxShortcuts::shortCutEvent() {
  const QString label = keys_.lastKeyLabel.value_or(QString());
  const bool ctrl = keys_.isControlPressed;
  const bool meta = keys_.isMetaPressed;
  const bool shift = keys_.isShiftPressed;
  const bool alt = keys_.isAltPressed;
  const bool ctrlOrMeta = ctrl || meta;
  const bool noModifier = !ctrl && !meta && !shift && !alt;
  const std::optional<int> page = screen_.pageNumber ? screen_.pageNumber() : std::nullopt;

  // 1. Escape, with or without a page.
  if (label == QLatin1String("Escape")) {
    editor_.setSelectMode(false);
    editor_.setTransformMode(false);
    // The flag is passed as the new mode: a form goes back to its preview, another box leaves it.
    editor_.setPreviewMode(screen_.isFormView);
    editor_.clearSelection(QStringLiteral("Escape"));
    if (screen_.rebuild) screen_.rebuild();
    return;
  }
  const bool hasPage = screen_.hasPage && screen_.hasPage();
  // 2. Alt+P: the selected items' stored forms.
  if (label == QLatin1String("P") && alt && !ctrlOrMeta && !shift) {
    if (!hasPage) return;
    // std::as_const keeps the loop from detaching the implicitly shared list.
    for (const MovableBoxDataPtr& item : std::as_const(editor_.selectedBoxes))
      editor_.boxDebugPrint(QStringLiteral("Loaded Data: ") +
                            QString::fromStdString(tixo::jsonText(item->toJson())));
    return;
  }
  // Every further entry needs a shown page.
  if (!hasPage) return;

  // 3. Ctrl/Meta + an arrow: move the selection.
  if (holdsArrow() && ctrlOrMeta && !alt) {
    if (keys_.lastKeyLabel) editor_.moveSelection(*keys_.lastKeyLabel, shift);
    return;
  }
  // 4. Alt + 1..5: a stored template.
  if (alt && !ctrlOrMeta && !shift && label.size() == 1 && label.at(0) >= QLatin1Char('1') &&
      label.at(0) <= QLatin1Char('5')) {
    // The one-character test guards at(0), and the range test keeps n within the stored templates:
    // the label "3" loads storedData(3).
    const int n = label.at(0).digitValue();
    if (page) editor_.loadBoxData(*page, tixo::box::saved_data::storedData(n));
    editor_.boxDebugPrint(QStringLiteral("Loaded Data: ") + label);
    return;
  }
  // 5. A: a new item.
  if (label == QLatin1String("A") && noModifier) {
    // Without a page number nothing is added or recorded, but the key still counts as handled. The
    // undo entry is written after the item has been added.
    if (page) {
      editor_.addBox(*page);
      editor_.addUndoBuffer(tixo::box::box_shortcuts::kAddUndoCode, *page);
      editor_.boxDebugPrint(QStringLiteral("----------------------------------- 인풋 추가"));
    }
    return;
  }
  // 6. Ctrl/Meta + S: save.
  if (holdsKey(Qt::Key_S) && ctrlOrMeta && !shift && !alt) {
    // S is tested as held, not as the last key: pressing D while Ctrl and S are down matches here,
    // before the entry for D. The callback is checked because calling an unset std::function
    // throws.
    if (screen_.save) screen_.save();
    return;
  }
  // 7. S or the won sign: select mode.
  if (kSelectModeLabels.contains(label) && noModifier) {
    editor_.setSelectMode(true);
    editor_.boxDebugPrint(QStringLiteral("----------------------------------- 선택 모드"));
    return;
  }
  // 8. T: transform mode.
  if (label == QLatin1String("T") && noModifier) {
    // Transform mode needs something to act on; with an empty selection only a message is written
    // and the mode stays as it was.
    if (editor_.selectedBoxes.isEmpty()) {
      editor_.boxDebugPrint(
          QStringLiteral("----------------------------------- 트렌스폼 모드: 선택된 입력UI가 없습니다."));
      return;
    }
    editor_.setTransformMode(true);
    editor_.boxDebugPrint(QStringLiteral("----------------------------------- 트렌스폼 모드"));
    return;
  }
  // 9. Ctrl/Meta + D: nothing selected.
  if (label == QLatin1String("D") && ctrlOrMeta && !shift && !alt) {
    editor_.clearSelection(QStringLiteral("UnSelect)"));
    return;
  }
  // 10. Ctrl/Meta + A: select all (Shift: add to the selection).
  if (label == QLatin1String("A") && ctrlOrMeta && !alt) {
    // The plain A entry above requires no modifier, so the two cannot both match. Shift is passed
    // on to keep what is already selected.
    if (page) editor_.selectAll(*page, shift);
    return;
  }
  // 11. Ctrl/Meta + I: invert the selection.
  if (label == QLatin1String("I") && ctrlOrMeta && !shift && !alt) {
    if (page) editor_.invertSelection(*page);
    editor_.boxDebugPrint(QStringLiteral("invert Selection CMD + I or CTRL + I"));
    return;
  }
  // Shared by the Meta and Ctrl entries. An undo entry is recorded only when pasteBoxes() reports
  // success; the debug line is written either way.
  const auto paste = [&](const QString& line) {
    if (page && editor_.pasteBoxes(*page))
      editor_.addUndoBuffer(tixo::box::box_shortcuts::kPasteUndoCode, *page);
    editor_.boxDebugPrint(line);
  };
  // 12, 13. Meta + C / V.
  if (label == QLatin1String("C") && meta && !shift) {
    // With Meta and Ctrl both held, the Meta entries match first and return, so the Ctrl entries
    // further down do not copy or paste a second time.
    editor_.copyBoxes();
    editor_.boxDebugPrint(QStringLiteral("copBoxes CMD + C"));
    return;
  }
  if (label == QLatin1String("V") && meta && !shift) {
    paste(QStringLiteral("Command + V pressed"));
    return;
  }
  // 14, 15. Undo and redo (Alt is not excluded).
  if (label == QLatin1String("Z") && ctrlOrMeta) {
    if (shift) {
      editor_.redo();
      editor_.boxDebugPrint(QStringLiteral("REDO"));
    } else {
      editor_.undo();
      editor_.boxDebugPrint(QStringLiteral("UNDO"));
    }
    return;
  }
  // 16, 17. Ctrl + C / V.
  if (label == QLatin1String("C") && ctrl && !shift) {
    editor_.copyBoxes();
    editor_.boxDebugPrint(QStringLiteral("Control + C pressed"));
    return;
  }
  if (label == QLatin1String("V") && ctrl && !shift) {
    paste(QStringLiteral("Control + V pressed"));
    return;
  }
  // 18. Delete, or Ctrl + Backspace.
  if ((label == QLatin1String("Delete") && noModifier) || (label == QLatin1String("Backspace") && ctrl)) {
    // An unknown page does not stop the deletion; 0, which is no page in 1-based numbering, goes
    // into the undo entry.
    deleteFocusedAndSelected(page.value_or(0));
    editor_.boxDebugPrint(tixo::box::box_shortcuts::kDeleteUndoCode);
    return;
  }
}

// Deletes in two passes, focused items and then selected ones, and records both as one undo step.
void BoxShortcuts::deleteFocusedAndSelected(int page) {
  const qsizetype before = editor_.boxes.size();
  const auto deleteEach = [this](const QList<MovableBoxDataPtr>& items) {
    for (const MovableBoxDataPtr& item : items) {
      // An item that went with its parent is no longer in the list.
      if (!editor_.boxes.contains(item)) continue;
      editor_.deleteBox(item->index);
    }
  };
  // The items are collected first because deleteBox() changes the list being searched.
  QList<MovableBoxDataPtr> focused;
  for (const MovableBoxDataPtr& item : std::as_const(editor_.boxes))
    if (item->focus) focused.append(item);
  deleteEach(focused);
  // Collected after the first pass, so items already deleted are not in it.
  QList<MovableBoxDataPtr> selected;
  for (const MovableBoxDataPtr& item : std::as_const(editor_.boxes))
    if (item->isSelected) selected.append(item);
  deleteEach(selected);
  // If six items shrink to three, one entry covers all three deletions; an unchanged count records
  // nothing.
  if (editor_.boxes.size() != before) editor_.addUndoBuffer(tixo::box::box_shortcuts::kDeleteUndoCode, page);
}
