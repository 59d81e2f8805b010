/*
 * Hands the navigator SchoolLifeView::fromArgs as the factory for the screen opened with
 * SchoolLifeArgs.
 */
#include "schoollife/schoollife_install.h"

#include "schoollife/school_life_view.h"
#include "widgets/navigator.h"

namespace tixo::schoollife {

void installSchoolLifeScreens() {
  tixo::shell::registerScreen<tixo::routes::SchoolLifeArgs>(&SchoolLifeView::fromArgs);
}

}  // namespace tixo::schoollife
