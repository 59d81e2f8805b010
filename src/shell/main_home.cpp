/*
 * Sets up the top-level home screen, which hosts the group list, and registers the factories
 * through which the navigator creates the shell's screens. The home announces itself to the
 * interface holder for as long as it lives and becomes the notification context once, after it is
 * first shown.
 */
#include "shell/main_home.h"

#include "shell/group_home.h"
#include "shell/more_page.h"
#include "state/badge_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/chatlist_routes.h"
#include "widgets/maintenance_notice.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/room_routes.h"
#include "widgets/shell_routes.h"

#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>

Veko_Home::Veko_Home(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Veko_Home"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Matched by the detach in the destructor, so the holder's key does not outlive this widget.
  VEKO_INTERFACE_INSTANCE().homeKey.attach(this);
  // Only the group list is ever shown; the other pages are not made.
  page_ = tixo::shell::makeScreen(tixo::routes::GroupListArgs{});
  page_->setParent(this);
  layout->addWidget(page_);
}

Veko_Home::~Veko_Home() { VEKO_INTERFACE_INSTANCE().homeKey.detach(this); }

QStringList Veko_Home::pageNames() {
  using namespace tixo::shell;
  using namespace tixo::routes;
  // The names come from the argument types, so they follow the navigator's naming; of these pages
  // the constructor creates only the first.
  return {screenName<GroupListArgs>(), screenName<NoticeViewArgs>(), screenName<LocationFriendsArgs>(),
          screenName<ShoppingViewArgs>(), screenName<MoreViewArgs>()};
}

void Veko_Home::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later show events, such as after being hidden, must not claim the context again.
  if (firstShown_) return;
  firstShown_ = true;
  // The home reads the holders it shows through (the badge holder is made
  // here if nobody did yet).
  (void)VEKO_INTERFACE_INSTANCE();
  (void)BADGE_INTERFACE_INSTANCE();
  QPointer<Veko_Home> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        // Queued, so it runs once control is back in the event loop; the home may have been
        // destroyed by then.
        if (self) NotificationsProvider::setContext(self);
      },
      Qt::QueuedConnection);
}

namespace tixo::shell {

// Has to run before one of these screens is requested by its arguments. Each factory returns a
// widget without a parent, which the requester must place.
void installHomeScreens() {
  using namespace tixo::routes;
  registerScreen<HomeArgs>([](const HomeArgs&) -> QWidget* { return new Veko_Home; });
  registerScreen<GroupHomeArgs>(&Veko_GroupHome::fromArgs);
  registerScreen<MoreViewArgs>([](const MoreViewArgs&) -> QWidget* { return new MoreView; });
  registerScreen<MaintenanceArgs>(&UnderMaintenance::fromArgs);
}

}  // namespace tixo::shell
