#pragma once
// The school announcements' screens, registered by name with the navigator
// (the shell's wiring calls installAnnouncementScreens once):
//   "Announcement_Collection_View" {groupcode, group}      (announcement_collection_view.h)
//   "AnnouncementDetailView"       {row, selectors, boardLabel, showWriter}
//                                                          (announcement_detail_view.h)

namespace tixo::announcements {

void installAnnouncementScreens();

}  // namespace tixo::announcements
