/*
 * Sends pool synchronisation, screen announcements and notices to a replacement function where the
 * shared Hooks object holds one, and otherwise to the model, the socket service or a toast. Pages
 * start with followPools(), which ties their refresh to two change signals, and use
 * syncPoolThenRedraw() when the redraw has to wait for the answer. BoxListCover keeps at most one
 * view over a page and disposes of the previous one.
 */
#include "box/lists/box_list_hooks.h"

#include "foundation/async.h"
#include "models/model_user_hooks.h"
#include "socket/veko_socketservice_provider.h"
#include "state/box_interface_provider.h"
#include "state/model_box_sync.h"
#include "widgets/lib_veko_ui.h"

namespace tixo::box::box_list_hooks {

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
  auto syncing = model::model_box_main::updateBoxPool(std::move(groupcode), std::move(usercode));
  QList<BoxMainPtr> boxes = co_await syncing;
  co_return boxes;
}

void syncPoolThenRedraw(QObject* page, QString groupcode, QString usercode, Redraw when,
                        std::function<void()> redraw, QString label) {
  // The lambda captures nothing and takes all it needs as parameters: those are kept in the
  // coroutine's frame, while captures would go with the temporary lambda at the first suspension.
  tixo::detach(
      [](QPointer<QObject> alive, QString group, QString user, Redraw condition,
         std::function<void()> then) -> QCoro::Task<> {
        auto syncing = updateBoxPool(std::move(group), std::move(user));
        const QList<BoxMainPtr> fetched = co_await syncing;
        // The page may have been destroyed during the wait, so it is checked before `then`, which
        // may use it.
        if (!alive || (condition == Redraw::whenFetched && fetched.isEmpty())) co_return;
        then();
      }(QPointer<QObject>(page), std::move(groupcode), std::move(usercode), when, std::move(redraw)),
      std::move(label));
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
  widgets::lib_veko_ui::toastInfo(text);
}

QString myGroup() {
  const UserPtr me = models::model_hooks::loggedInUser();
  return me ? me->groupCode : QString();
}

// With no one signed in the code is "0", whereas myGroup() and myType() give an empty string.
QString myCode() {
  const UserPtr me = models::model_hooks::loggedInUser();
  return me ? me->userCode : QStringLiteral("0");
}

QString myType() {
  const UserPtr me = models::model_hooks::loggedInUser();
  return me ? me->userType : QString();
}

// Both connections have the page as context, so they end with it. The fetched boxes are not used
// here: the page redraws through the signals, not through this call's result.
void followPools(QObject* page, std::function<void()> refresh, const QString& label) {
  QObject::connect(&BOX_INTERFACE_INSTANCE(), &BOX_INTERFACE_PROVIDER::changed, page, refresh);
  QObject::connect(&VEKO_SOCKETSERVICE_PROVIDER::instance(), &VEKO_SOCKETSERVICE_PROVIDER::changed, page,
                   std::move(refresh));
  tixo::detach(updateBoxPool(myGroup(), myCode()), label);
}

void clearEditingModes() {
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  holder.setPreviewMode(false);
  holder.setSelectMode(false);
  holder.setTransformMode(false);
  holder.boxes.clear();
}

}  // namespace tixo::box::box_list_hooks

// The old view is closed first, even when `view` is null, so passing null just uncovers the page.
// The new view becomes a child of the page, and raise() puts it above its siblings.
void BoxListCover::show(QWidget* page, QWidget* view, const QRect& area) {
  close();
  if (!view) return;
  view_ = view;
  view->setParent(page);
  view->setGeometry(area);
  view->show();
  view->raise();
}

void BoxListCover::close() {
  if (!view_) return;
  view_->hide();
  // Clearing the pointer at once lets view() report no cover and show() set a new one while the
  // old view still waits for its deletion.
  view_->deleteLater();
  view_ = nullptr;
}

void BoxListCover::fit(const QRect& area) {
  if (view_) view_->setGeometry(area);
}
