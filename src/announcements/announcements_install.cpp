/*
 * Ties each screen's argument type to the fromArgs function that builds its widget, so the
 * navigator can make either screen from its arguments alone.
 */
#include "announcements/announcements_install.h"

#include "announcements/announcement_collection_view.h"
#include "announcements/announcement_detail_view.h"
#include "widgets/navigator.h"

namespace tixo::announcements {

void installAnnouncementScreens() {
  using tixo::shell::registerScreen;
  registerScreen<tixo::routes::AnnouncementCollectionArgs>(&Announcement_Collection_View::fromArgs);
  registerScreen<tixo::routes::AnnouncementDetailArgs>(&AnnouncementDetailView::fromArgs);
}

}  // namespace tixo::announcements
