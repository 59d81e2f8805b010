#pragma once
// The school news screens as other screens open them: their typed
// arguments (widgets/screen_args.h). Callers include this header, not the
// screens'.
//
//   Announcement_Collection_View  the "학교 소식" tab of a school group
//   AnnouncementDetailView        one post of a board, read from its page

#include "announcements/board_parse.h"
#include "announcements/site_family.h"
#include "models/model_group.h"
#include "widgets/screen_args.h"

#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(tixo::announcements::BoardRow)
Q_DECLARE_METATYPE(tixo::announcements::DetailSelectors)

namespace tixo::routes {

// The group's record, or its code when the caller holds none; with
// neither, the interface holder's current group.
struct AnnouncementCollectionArgs {
  static constexpr char kScreen[] = "Announcement_Collection_View";
  GroupMainPtr group{};
  QString groupcode = QStringLiteral("0");
  static constexpr auto fields() {
    return std::tuple{tixo::shell::arg("group", &AnnouncementCollectionArgs::group),
                      tixo::shell::arg("groupcode", &AnnouncementCollectionArgs::groupcode)};
  }
};

// The row tapped, how its family reads a post, the board's name for the
// top bar and whether the writer is shown.
struct AnnouncementDetailArgs {
  static constexpr char kScreen[] = "AnnouncementDetailView";
  tixo::announcements::BoardRow row{};
  tixo::announcements::DetailSelectors selectors{};
  QString boardLabel{};
  bool showWriter = false;
  static constexpr auto fields() {
    return std::tuple{tixo::shell::requiredArg("row", &AnnouncementDetailArgs::row),
                      tixo::shell::requiredArg("selectors", &AnnouncementDetailArgs::selectors),
                      tixo::shell::arg("boardLabel", &AnnouncementDetailArgs::boardLabel),
                      tixo::shell::arg("showWriter", &AnnouncementDetailArgs::showWriter)};
  }
};

}  // namespace tixo::routes
