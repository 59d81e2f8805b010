#include "box/check/check_install.h"

#include "box/check/response_check_view.h"
#include "foundation/labels.h"
#include "state/box_interface_provider.h"
#include "widgets/box_routes.h"
#include "widgets/navigator.h"

#include <QPointer>

namespace tixo::box::box_check {

void installBoxCheckScreens() {
  using tixo::routes::BoxCheckArgs;
  tixo::shell::registerScreen<BoxCheckArgs>([](const BoxCheckArgs& args) -> QWidget* {
    ResponseCheckState::Params p;
    // The box lists hand the box, its tree tabs and a close action; a
    // caller by name gives the box's code.
    p.boxMain = args.boxMain;
    if (!p.boxMain) {
      const QList<BoxMainPtr> pooled = BOX_INTERFACE_PROVIDER::instance().getBoxFromPool(args.boxcode);
      p.boxMain = pooled.isEmpty() ? BoxMainPtr() : pooled.first();
    }
    p.treeTabs = args.treeTabs;
    if (p.treeTabs.isEmpty())
      p.treeTabs = {getLocalizedLabel(QStringLiteral("public_chatlist")),
                    getLocalizedLabel(QStringLiteral("personal_chatlist")),
                    getLocalizedLabel(QStringLiteral("friend"))};
    p.allowResponseList = args.allowResponseList;
    if (args.onClose) {
      p.onClose = args.onClose;
      return BOX_INTERFACE_INSTANCE().trackDocumentScreen(new LayoutBoxResponseCheckView(std::move(p)));
    }
    auto holder = std::make_shared<QPointer<QWidget>>();
    p.onClose = [holder] {
      // Only the screen that is on top closes itself.
      if (*holder && tixo::shell::navigator().currentWidget() == holder->data())
        tixo::shell::navigator().pop();
    };
    auto* view = new LayoutBoxResponseCheckView(std::move(p));
    *holder = view;
    return BOX_INTERFACE_INSTANCE().trackDocumentScreen(view);
  });
}

}  // namespace tixo::box::box_check
