#pragma once
// The box editor's screens as the navigator knows them (BoxEditArgs and
// BoxFormArgs, widgets/box_routes.h): the box record, else a box of the own-box
// pool by its code, else a box's stored form as JSON text; none of them: a
// new box (the form view needs a form box).
//
// Opened without a close action, Close resets the editor, leaves the screen
// and refreshes the user's box pool. The box lists hand their own close
// callbacks, or open the screens directly through makeBoxScreen.

#include "box/model/model_box_main.h"
#include "widgets/box_routes.h"

#include <functional>

class QWidget;

namespace tixo::box::box_editor_screens {

// Registers both screens with the navigator (the start-up's wiring).
void installBoxEditorScreens();

// The screen that opens the box: the form write view for a box whose type
// contains "FORM", the editor otherwise (and for none).
QWidget* makeBoxScreen(BoxMainPtr box, std::function<void()> onClose, QWidget* parent = nullptr);

// The box the arguments name, or none.
BoxMainPtr boxOfArgs(const BoxMainPtr& boxMain, const QString& boxcode, const QString& box);

}  // namespace tixo::box::box_editor_screens
