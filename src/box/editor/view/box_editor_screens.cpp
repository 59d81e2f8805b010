/*
 * Connects the two box screens to the navigator and decides which box and which close action each
 * one gets. The navigator calls the registered factories with route arguments; boxOfArgs() turns
 * these into a box and closeOr() supplies a close action if none came. makeBoxScreen() is the
 * direct way in, choosing the screen by the box's type.
 */
#include "box/editor/view/box_editor_screens.h"

#include "box/editor/view/layout_box_edit_view.h"
#include "box/editor/view/layout_box_form_view.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"
#include "state/model_box_sync.h"
#include "widgets/navigator.h"

#include <exception>

namespace tixo::box::box_editor_screens {

namespace {

// The screen is popped first and the pool update runs detached, so closing does not wait for it.
// With no user, or user code "0", there is no update.
void closeFromNavigator() {
  tixo::shell::navigator().pop();
  const UserPtr me = models::model_hooks::loggedInUser();
  if (!me || me->userCode == QLatin1String("0")) return;
  // The user code is a parameter, not a capture: parameters are kept in the coroutine's frame,
  // while captures would vanish with the temporary lambda at the first suspension.
  tixo::detach(
      [](QString user) -> QCoro::Task<> {
        auto syncing =
            model::model_box_main::updateBoxPool(QString(), user, QStringLiteral("box editor closed"));
        co_await syncing;
      }(me->userCode),
      QStringLiteral("box pool after the editor"));
}

}  // namespace

BoxMainPtr boxOfArgs(const BoxMainPtr& boxMain, const QString& boxcode, const QString& box) {
  // The box lists hand the box itself.
  if (boxMain) return boxMain;
  // A given code settles the result: if findBox() finds nothing, the JSON text is not tried.
  if (!boxcode.isEmpty()) return BOX_INTERFACE_PROVIDER::instance().findBox(boxcode);
  const QString& text = box;
  if (text.isEmpty()) return nullptr;
  try {
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(text.toUtf8());
    if (!doc.ok()) return nullptr;
    return BoxMain::fromJson(doc.root());
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("box screen arguments: ") + QString::fromUtf8(e.what()));
    return nullptr;
  }
}

QWidget* makeBoxScreen(BoxMainPtr box, std::function<void()> onClose, QWidget* parent) {
  // A null box fails this test and opens the editor.
  if (box && box->type.contains(QStringLiteral("FORM")))
    return new LayoutBoxFormView(std::move(box), std::move(onClose), parent);
  return new LayoutBoxEditView(std::move(box), std::move(onClose), parent);
}

namespace {

// The close action the box lists hand over (they show the screen inside
// their page), else the navigator's.
std::function<void()> closeOr(const std::function<void()>& given) {
  return given ? given : std::function<void()>(&closeFromNavigator);
}

}  // namespace

void installBoxEditorScreens() {
  using tixo::routes::BoxEditArgs;
  using tixo::routes::BoxFormArgs;
  // Here the argument type picks the screen; the box's own type is not looked at.
  tixo::shell::registerScreen<BoxEditArgs>([](const BoxEditArgs& args) -> QWidget* {
    return BOX_INTERFACE_INSTANCE().trackDocumentScreen(
        new LayoutBoxEditView(boxOfArgs(args.boxMain, args.boxcode, args.box), closeOr(args.onClose)));
  });
  tixo::shell::registerScreen<BoxFormArgs>([](const BoxFormArgs& args) -> QWidget* {
    return BOX_INTERFACE_INSTANCE().trackDocumentScreen(
        new LayoutBoxFormView(boxOfArgs(args.boxMain, args.boxcode, args.box), closeOr(args.onClose)));
  });
}

}  // namespace tixo::box::box_editor_screens
