#include "platform/qt_translations.h"

#include "foundation/debug_channels.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace tixo::platform {

namespace {

std::unique_ptr<QTranslator>& installed() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

bool installQtTranslations(const QString& languageCode) {
  if (!QCoreApplication::instance()) return false;
  if (std::unique_ptr<QTranslator>& old = installed()) {
    QCoreApplication::removeTranslator(old.get());
    old.reset();
  }
  if (languageCode.isEmpty() || languageCode == QLatin1String("en")) return false;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto translator = std::make_unique<QTranslator>();
  // qtbase holds the widgets' texts; "qt_" is the older meta file of the
  // same modules, tried when a system ships only that.
  if (!translator->load(QStringLiteral("qtbase_") + languageCode, folder) &&
      !translator->load(QStringLiteral("qt_") + languageCode, folder)) {
    tixoDebugPrint(QStringLiteral("no Qt translations for ") + languageCode + QStringLiteral(" in ") +
                   folder);
    return false;
  }
  QCoreApplication::installTranslator(translator.get());
  installed() = std::move(translator);
  return true;
}

}  // namespace tixo::platform
