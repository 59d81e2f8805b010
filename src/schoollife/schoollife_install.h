#pragma once
// The school-life page's screen, registered by name with the navigator (the
// shell's wiring calls installSchoolLifeScreens once, and installs the meal
// list's month picker, schoollife_hooks.h):
//   "SchoolLifeView" {groupcode, group}   (school_life_view.h)

namespace tixo::schoollife {

void installSchoolLifeScreens();

}  // namespace tixo::schoollife
