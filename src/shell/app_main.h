#pragma once
// The application's one exported entry point. The host owns the QApplication
// and runs exec(); app_main starts the application and returns at once.

#include <QtCore/qglobal.h>

#if defined(TIXO_APP_BUILD)
#define TIXO_APP_EXPORT Q_DECL_EXPORT
#else
#define TIXO_APP_EXPORT Q_DECL_IMPORT
#endif

extern "C" {
// argv holds the UTF-8 arguments after the program path.
TIXO_APP_EXPORT int app_main(int argc, const char* const* argv);
using AppMainFunction = int (*)(int argc, const char* const* argv);
}
