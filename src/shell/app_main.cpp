#include "shell/app_main.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

namespace {

constexpr QPoint kMainWindowOrigin{10, 10};
constexpr QSize kMainWindowClientSize{390, 960};

}  // namespace

extern "C" int app_main(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);

  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("tixo"));
  window->move(kMainWindowOrigin);
  window->resize(kMainWindowClientSize);
  window->show();
  return 0;
}
