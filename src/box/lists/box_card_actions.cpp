/*
 * Runs the box card's actions as coroutines that wait for a storage call and then bring the screen
 * up to date. Copying, retyping and deleting end in a redraw through the shared box interface,
 * whether or not the write succeeded, while marking an answer read changes just the answer object.
 * Copying and deleting first check ownership and return before any write if it fails.
 */
#include "box/lists/box_card_actions.h"

#include "box/editor/box_writes.h"
#include "box/lists/box_list_hooks.h"
#include "foundation/debug_channels.h"
#include "foundation/text_helpers.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"

#include <exception>

namespace tixo::box::box_card_actions {

namespace {

// Falls back to "0" when nobody is signed in, so the pool update still gets a code.
QString myCode() {
  const UserPtr me = models::model_hooks::loggedInUser();
  return me ? me->userCode : QStringLiteral("0");
}

}  // namespace

QCoro::Task<> copyBox(BoxMainPtr box) {
  if (!box || !models::model_user::isMyCode(box->userCode)) co_return;
  // Going through JSON gives a separate box, so the overwrites below leave the original untouched;
  // fields not overwritten carry over.
  tixo::Json stored = box->toJson();
  stored["boxcode"] = (model::model_box_main::kTemporaryBoxCodePrefix +
                       QString::number(foundation::lib_veko_data_foundation::generateRandomCode()))
                          .toStdString();
  stored["type"] = "PRIVATE";
  // A box titled "Plan" is copied as "Plan_사본".
  stored["title"] = (box->title + QStringLiteral("_사본")).toStdString();
  const BoxMainPtr copy = BoxMain::fromJson(stored);
  // The copy is stored before the pools are asked for it.
  auto saving = model::model_box_main::saveBoxDocument(copy);
  const std::optional<tixo::Json> saved = co_await saving;
  // A failed save is just logged; the pool update and redraw still run.
  if (!saved)
    tixoDebugBOX(QStringLiteral("copyBox(): the copy of ") + box->boxCode + QStringLiteral(" was not saved"));
  auto syncing = box_list_hooks::updateBoxPool(box->groupCode, myCode());
  co_await syncing;
  BOX_INTERFACE_INSTANCE().boxRedraw();
}

QCoro::Task<bool> changeType(BoxMainPtr box, QString type) {
  if (!box) co_return false;
  auto updating = model::model_box_main::updateType(box, type);
  const bool done = co_await updating;
  if (!done) box_list_hooks::notice(kTypeChangeRefused);
  BOX_INTERFACE_INSTANCE().boxRedraw();
  co_return done;
}

QCoro::Task<bool> deleteBox(BoxMainPtr box) {
  if (!box || !models::model_user::isMyCode(box->userCode)) co_return false;
  auto updating = model::model_box_main::updateDel_yn(box);
  const bool done = co_await updating;
  if (!done) box_list_hooks::notice(kDeleteRefused);
  BOX_INTERFACE_INSTANCE().boxRedraw();
  co_return done;
}

QCoro::Task<> markRead(BoxUserResponsePtr answer) {
  if (!answer) co_return;
  try {
    auto writing = model::model_box_main::updateStatusCode(answer, QStringLiteral("READ"));
    const bool done = co_await writing;
    // The status in memory follows the stored one, so a refused write leaves it as it was.
    if (done) answer->status = QStringLiteral("READ");
  } catch (const std::exception& e) {
    tixoDebugBOX(QStringLiteral("markRead(): ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace tixo::box::box_card_actions
