#include "shell/app_main.h"

#include "api/file_cache.h"
#include "api/http_helper_accounts.h"
#include "box/model/box_interface_provider.h"
#include "engine/app_binding.h"
#include "foundation/labels_locale.h"
#include "platform/lifecycle_events.h"
#include "state/veko_interface_provider.h"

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
  tixo::app_locale::setFromPlatform();

  // Point the lower layers' hooks at the state holders before any record is read.
  VEKO_INTERFACE_INSTANCE().install();
  BOX_INTERFACE_PROVIDER::instance().install();
  tixo::api::installAccountsHooks();
  tixo::api::installGeneralCacheClearer();

  auto* root = new QWidget;
  if (tixo::engine::app::setRootWidget(root)) return 0;

  root->setAttribute(Qt::WA_DeleteOnClose);
  root->setWindowTitle(QStringLiteral("tixo"));
  root->move(kMainWindowOrigin);
  root->resize(kMainWindowClientSize);
  root->show();
  return 0;
}
