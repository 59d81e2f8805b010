// The box controls show their Korean texts: every case of this program
// runs with the application locale set to ko_KR.

#include "support/korean_locale_env.h"
