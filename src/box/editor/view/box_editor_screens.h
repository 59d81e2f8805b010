#pragma once
// The box editor's screens as the navigator knows them:
//
//   "LayoutBoxEditView"  args: "boxcode" (a box of the own-box pool) or
//                        "box" (a box's stored form as JSON text); neither:
//                        a new box
//   "LayoutBoxFormView"  the same arguments; a form box is required
//
// Opened this way, Close resets the editor, leaves the screen and refreshes
// the user's box pool. The box lists open the screens directly, with their
// own close callbacks, through makeBoxScreen.

#include "box/model/model_box_main.h"

#include <QVariantMap>

#include <functional>

class QWidget;

namespace box_editor_screens {

// Registers both screens with the navigator (the start-up's wiring).
void installBoxEditorScreens();

// The screen that opens the box: the form write view for a box whose type
// contains "FORM", the editor otherwise (and for none).
QWidget* makeBoxScreen(BoxMainPtr box, std::function<void()> onClose, QWidget* parent = nullptr);

// The box the arguments name, or none.
BoxMainPtr boxOfArgs(const QVariantMap& args);

}  // namespace box_editor_screens
