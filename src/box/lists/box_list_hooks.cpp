#include "box/lists/box_list_hooks.h"

#include "box/model/model_box_sync.h"
#include "foundation/async.h"
#include "socket/veko_socketservice_provider.h"
#include "widgets/lib_veko_ui.h"

namespace box_list_hooks {

Hooks& hooks() {
  static Hooks h;
  return h;
}

void resetHooks() { hooks() = Hooks{}; }

QCoro::Task<QList<BoxMainPtr>> updateBoxPool(QString groupcode, QString usercode) {
  if (hooks().updateBoxPool) {
    auto syncing = hooks().updateBoxPool(std::move(groupcode), std::move(usercode));
    QList<BoxMainPtr> boxes = co_await syncing;
    co_return boxes;
  }
  auto syncing = model_box_main::updateBoxPool(std::move(groupcode), std::move(usercode));
  QList<BoxMainPtr> boxes = co_await syncing;
  co_return boxes;
}

void announceScreen(const QString& roomcode) {
  if (hooks().announceScreen) {
    hooks().announceScreen(roomcode);
    return;
  }
  tixo::detach(VEKO_SOCKETSERVICE_PROVIDER::instance().kestilSignal_for_SubWindow(roomcode),
               QStringLiteral("kestilSignal_for_SubWindow ") + roomcode);
}

void notice(const QString& text) {
  if (hooks().notice) {
    hooks().notice(text);
    return;
  }
  lib_veko_ui::toastInfo(text);
}

}  // namespace box_list_hooks
