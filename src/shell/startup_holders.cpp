/*
 * Fills a window's holder registry in one fixed sequence, using three kinds of entry. Shared
 * entries name a function that answers a process-wide holder, new-instance entries name a function
 * that makes a holder for a given owner, and existing entries pass in an object already at hand.
 * Two of the shared functions also start their holder's asynchronous initialisation as they hand
 * it out.
 */
#include "shell/startup_holders.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "membership/room_invitation.h"
#include "models/model_veko_list_card_model.h"
#include "shell/named_holders.h"
#include "socket/veko_socketservice_provider.h"
#include "state/admin_central_provider.h"
#include "state/badge_provider.h"
#include "state/box_interface_provider.h"
#include "state/edr_providers.h"
#include "state/emotion_interface_provider.h"
#include "state/position_provider.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_auth_provider.h"
#include "state/veko_interface_provider.h"

namespace tixo::shell {

namespace {

// Every call starts initialize() again, so this belongs to the registry entry alone; code that
// just needs the holder uses VEKO_INTERFACE_INSTANCE(). The holder is returned without waiting for
// the task, so whoever receives it may see it before its initialisation has finished.
VEKO_INTERFACE_PROVIDER& interfaceHolderStarted() {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  tixo::detach(holder.initialize(), QStringLiteral("VEKO_INTERFACE_PROVIDER.initialize"));
  return holder;
}

// This initialize() never suspends, so the generation has gone up and changed() has been emitted
// before the holder is returned. A listener that connects afterwards does not get that first
// signal, and each further call raises the generation by one more.
BOX_PAINTING_PROVIDER& paintingHolderStarted() {
  BOX_PAINTING_PROVIDER& holder = BOX_PAINTING_PROVIDER::instance();
  tixo::detach(holder.initialize(), QStringLiteral("BOX_PAINTING_PROVIDER.initialize"));
  return holder;
}

// T needs a default constructor and must derive from QObject. The parent is set only after
// construction, so T's constructor can't rely on parent(); from then on the owner deletes the
// object. With a null owner the caller has to delete it.
template <typename T>
T* madeWith(QObject* owner) {
  T* made = new T;
  made->setParent(owner);
  return made;
}

}  // namespace

void registerStartupHolders(HolderRegistry& r, WindowKind kind) {
  // Emptying first keeps a second call from adding the same holders on top of the earlier ones.
  if (r.size() > 0) r.clear();
  // Only the main window gets this entry, so every later holder sits one place earlier in a sub
  // window: VEKO_INTERFACE_PROVIDER is second in the main window and first in a sub window.
  if (kind == WindowKind::main) {
    r.addSharedInstance<VekoAuthProvider>(QStringLiteral("VekoAuthProvider"), &VekoAuthProvider::instance);
  }
  r.addSharedInstance<VEKO_INTERFACE_PROVIDER>(QStringLiteral("VEKO_INTERFACE_PROVIDER"),
                                               &interfaceHolderStarted);
  // Each window is its own process: the process-wide pool is the window's.
  r.addSharedInstance<RoomInvitationPoolProvider>(QStringLiteral("RoomInvitationPoolProvider"),
                                                  &RoomInvitationPoolProvider::instance);
  r.addSharedInstance<VEKO_SOCKETSERVICE_PROVIDER>(QStringLiteral("VEKO_SOCKETSERVICE_PROVIDER"),
                                                   &VEKO_SOCKETSERVICE_PROVIDER::instance);
  // The function's address is passed, not an object, so the holder gets the owner that is handed
  // to madeWith() as its parent.
  r.addNewInstance<VekoListCardModel>(QStringLiteral("VekoListCardModel"), &madeWith<VekoListCardModel>);
  // Each window is its own process, so the window's admin holder (the one
  // the box workspace reaches through ADMIN_CENTRAL_INSTANCE) is this
  // window's new instance.
  r.addSharedInstance<ADMIN_CENTRAL_PROVIDER>(QStringLiteral("ADMIN_CENTRAL_PROVIDER"),
                                              &ADMIN_CENTRAL_PROVIDER::instance);
  r.addNewInstance<KEY_INTERFACE_PROVIDER>(QStringLiteral("KEY_INTERFACE_PROVIDER"),
                                           &madeWith<KEY_INTERFACE_PROVIDER>);
  r.addNewInstance<PositionProvider>(QStringLiteral("PositionProvider"), &madeWith<PositionProvider>);
  r.addSharedInstance<BOX_INTERFACE_PROVIDER>(QStringLiteral("BOX_INTERFACE_PROVIDER"),
                                              &BOX_INTERFACE_PROVIDER::instance);
  r.addSharedInstance<BOX_PAINTING_PROVIDER>(QStringLiteral("BOX_PAINTING_PROVIDER"), &paintingHolderStarted);
  r.addSharedInstance<EMOTION_INTERFACE_PROVIDER>(QStringLiteral("EMOTION_INTERFACE_PROVIDER"),
                                                  &EMOTION_INTERFACE_PROVIDER::instance);
  r.addSharedInstance<SCHEDULE_INTERFACE_PROVIDER>(QStringLiteral("SCHEDULE_INTERFACE_PROVIDER"),
                                                   &SCHEDULE_INTERFACE_PROVIDER::instance);
  r.addSharedInstance<Badgeprovider>(QStringLiteral("Badgeprovider"), &Badgeprovider::instance);
  // Made with the portfolio-reference mode off.
  r.addNewInstance<IsPortfolioEditEnvProvider>(QStringLiteral("IsPortfolioEditEnvProvider"),
                                               &madeWith<IsPortfolioEditEnvProvider>);
  // Unlike the entries above, the EDR accessors are called right here, so these holders must be
  // obtainable by the time registration runs.
  r.addExisting<EdrActivityContentProvider>(QStringLiteral("EdrActivityContentProvider"),
                                            EDR_ACTIVITY_CONTENT_INSTANCE());
  r.addExisting<EdrActivityProvider>(QStringLiteral("EdrActivityProvider"), EDR_ACTIVITY_INSTANCE());
  r.addExisting<EdrPermissionProvider>(QStringLiteral("EdrPermissionProvider"), EDR_PERMISSION_INSTANCE());
  r.addExisting<EdrUserProvider>(QStringLiteral("EdrUserProvider"), EDR_USER_INSTANCE());
  r.addExisting<EdrSectionProvider>(QStringLiteral("EdrSectionProvider"), EDR_SECTION_INSTANCE());
  r.addExisting<SelectedTabCodeProvider>(QStringLiteral("SelectedTabCodeProvider"),
                                         SELECTED_TAB_CODE_INSTANCE());
  r.addExisting<EdrTabProvider>(QStringLiteral("EdrTabProvider"), EDR_TAB_INSTANCE());
  r.addExisting<EdrFinalProvider>(QStringLiteral("EdrFinalProvider"), EDR_FINAL_INSTANCE());
  r.addExisting<EdrMainProvider>(QStringLiteral("EdrMainProvider"), EDR_MAIN_INSTANCE());
  r.addNewInstance<EnterEdrTimeProvider>(QStringLiteral("EnterEdrTimeProvider"),
                                         &madeWith<EnterEdrTimeProvider>);
  // The count is a quick check after editing the list: 24 for a main window, 23 for a sub window.
  tixoDebugPrint(QStringLiteral("state holders registered: ") + QString::number(r.size()));
}

}  // namespace tixo::shell
