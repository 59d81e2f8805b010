#include "shell/app_main.h"

#include "engine/app_binding.h"
#include "platform/lifecycle_events.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

namespace {

// Where the window goes when no engine hosts the application (the host's
// own window takes this place otherwise).
constexpr QPoint kMainWindowOrigin{10, 10};
constexpr QSize kMainWindowClientSize{390, 960};

}  // namespace

extern "C" int app_main(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);

  tixo::platform::LifecycleEvents::instance().attach();

  auto* root = new QWidget;
  if (tixo::engine::app::setRootWidget(root)) return 0;

  root->setAttribute(Qt::WA_DeleteOnClose);
  root->setWindowTitle(QStringLiteral("tixo"));
  root->move(kMainWindowOrigin);
  root->resize(kMainWindowClientSize);
  root->show();
  return 0;
}
