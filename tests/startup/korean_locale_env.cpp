// The progress texts of the login's load are checked in Korean: every case
// of this program starts with the application locale set to ko_KR (a case
// that checks another language sets it itself).

#include "support/korean_locale_env.h"
