#include "shell/app_main.h"

#include "foundation/async.h"
#include "shell/app_start.h"

#include <QStringList>

extern "C" int app_main(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
  // The start runs on the event loop the host is about to enter; an error
  // that ends it (bad sub-window arguments) is logged by detach.
  tixo::detach(tixo::shell::startApplication(std::move(arguments)), QStringLiteral("main()"));
  return 0;
}
