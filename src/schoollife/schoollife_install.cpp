#include "schoollife/schoollife_install.h"

#include "schoollife/school_life_view.h"
#include "shell/navigator.h"

namespace tixo::schoollife {

void installSchoolLifeScreens() {
  tixo::shell::registerScreen(QString::fromLatin1(kSchoolLifeScreen), &SchoolLifeView::fromArgs);
}

}  // namespace tixo::schoollife
