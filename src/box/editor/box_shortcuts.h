#pragma once
// The box editor's keyboard shortcuts: one table, tried in order, the first
// entry whose key and modifiers match decides (its condition then says
// whether its action runs). The editor screen hands every key event of its
// window here; the table reads the held keys from KEY_INTERFACE_PROVIDER
// and acts on BOX_INTERFACE_PROVIDER.
//
//   Escape            leave select, transform and (outside forms) preview
//                     mode, nothing selected
//   Alt+P             the selected items' stored forms on the box channel
//   Ctrl/Meta+arrow   move the selection (Shift: the fine step)
//   Alt+1 .. Alt+5    load a stored template over every page
//   A                 a new item on the page
//   Ctrl/Meta+S       save (also from text fields and in preview mode)
//   S, ₩              select mode
//   T                 transform mode (with a selection)
//   Ctrl/Meta+D, +A, +I   clear, select all (Shift: add), invert
//   Meta+C/V, Ctrl+C/V    copy, paste
//   Ctrl/Meta+Z, +Shift+Z undo, redo
//   Delete, Ctrl+Backspace  delete the focused and selected items
//
// Every shortcut but the save combination stays silent while the page is
// not the keyboard's target (workSpaceOn off) or in preview mode, and only
// a key press runs one: holding a key runs its shortcut once. The handler
// never consumes an event, so text fields still receive it.

#include "box/editor/box_key_state.h"

#include <QString>

#include <functional>
#include <optional>

class BOX_INTERFACE_PROVIDER;

namespace tixo::box::box_shortcuts {

inline const QString kAddUndoCode = QStringLiteral("ADD_INPUT_ITEM");
inline const QString kPasteUndoCode = QStringLiteral("DUPLICATE_INPUT_ITEM");
inline const QString kDeleteUndoCode = QStringLiteral("DELETE_INPUT_ITEM");

// What the table needs of the screen.
struct Screen {
  // A page is shown.
  std::function<bool()> hasPage;
  // The 1-based number of the page page-bound entries use; none when unknown.
  std::function<std::optional<int>()> pageNumber;
  // The box is a form (preview is its starting mode).
  bool isFormView = false;
  // Starts saving the box (not awaited).
  std::function<void()> save;
  // Asks the screen to redraw.
  std::function<void()> rebuild;
};

}  // namespace tixo::box::box_shortcuts

class BoxShortcuts {
 public:
  BoxShortcuts(BOX_INTERFACE_PROVIDER& editor, KEY_INTERFACE_PROVIDER& keys,
               tixo::box::box_shortcuts::Screen screen);

  // Updates the held keys and runs the table for a key press that passes the
  // gate. Always false: the event is never consumed.
  bool handleKeyEvent(const tixo::box::box_keys::BoxKeyEvent& event);
  // Runs the table once for the keys held now.
  void shortCutEvent();

  tixo::box::box_shortcuts::Screen& screen() { return screen_; }

 private:
  bool holdsKey(int qtKey) const;
  bool holdsArrow() const;
  void deleteFocusedAndSelected(int page);

  BOX_INTERFACE_PROVIDER& editor_;
  KEY_INTERFACE_PROVIDER& keys_;
  tixo::box::box_shortcuts::Screen screen_;
};
