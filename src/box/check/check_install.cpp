#include "box/check/check_install.h"

#include "box/check/response_check_view.h"
#include "box/lists/box_list_screens.h"
#include "box/model/box_interface_provider.h"
#include "foundation/labels.h"
#include "shell/navigator.h"

#include <QPointer>

namespace box_check {

void installBoxCheckScreens() {
  tixo::shell::registerScreen(
      QStringLiteral("LayoutBoxResponseCheckView"), [](const QVariantMap& args) -> QWidget* {
        ResponseCheckState::Params p;
        // The box lists hand the box, its tree tabs and a close action; a
        // caller by name gives the box's code.
        p.boxMain = box_list_screens::boxOf(args);
        if (!p.boxMain) {
          const QString code = args.value(QStringLiteral("boxcode")).toString();
          const QList<BoxMainPtr> pooled = BOX_INTERFACE_PROVIDER::instance().getBoxFromPool(code);
          p.boxMain = pooled.isEmpty() ? BoxMainPtr() : pooled.first();
        }
        p.treeTabs = args.value(QString::fromLatin1(box_list_screens::kTreeTabs)).toStringList();
        if (p.treeTabs.isEmpty()) p.treeTabs = args.value(QStringLiteral("treetabs")).toStringList();
        if (p.treeTabs.isEmpty())
          p.treeTabs = {getLocalizedLabel(QStringLiteral("public_chatlist")),
                        getLocalizedLabel(QStringLiteral("personal_chatlist")),
                        getLocalizedLabel(QStringLiteral("friend"))};
        p.allowResponseList = args.value(QStringLiteral("allowResponseList"), true).toBool();
        if (std::function<void()> given = box_list_screens::closeActionOf(args)) {
          p.onClose = std::move(given);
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

}  // namespace box_check
