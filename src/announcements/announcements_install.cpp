#include "announcements/announcements_install.h"

#include "announcements/announcement_collection_view.h"
#include "announcements/announcement_detail_view.h"
#include "shell/navigator.h"

namespace tixo::announcements {

void installAnnouncementScreens() {
  using tixo::shell::registerScreen;
  registerScreen(QString::fromLatin1(kAnnouncementCollectionScreen), &Announcement_Collection_View::fromArgs);
  registerScreen(QString::fromLatin1(kAnnouncementDetailScreen), &AnnouncementDetailView::fromArgs);
}

}  // namespace tixo::announcements
