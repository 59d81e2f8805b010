#pragma once
// The school-life screen as other screens open it: its typed arguments
// (widgets/screen_args.h). Callers include this header, not the screen's.

#include "models/model_group.h"
#include "widgets/screen_args.h"

#include <QString>

namespace tixo::routes {

// The "학교생활" tab of a school group: the group's record, or its code when
// the caller holds none; with neither, the interface holder's current group.
struct SchoolLifeArgs {
  static constexpr char kScreen[] = "SchoolLifeView";
  GroupMainPtr group{};
  QString groupcode = QStringLiteral("0");
  static constexpr auto fields() {
    return std::tuple{tixo::shell::arg("group", &SchoolLifeArgs::group),
                      tixo::shell::arg("groupcode", &SchoolLifeArgs::groupcode)};
  }
};

}  // namespace tixo::routes
