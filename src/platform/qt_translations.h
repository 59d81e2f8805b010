#pragma once
// Qt's own texts (the buttons of standard dialogs, the context menu of text
// fields, the file dialog) in the language the screens use, from the
// translations Qt ships (Debian's qt6-translations-l10n). English needs none.

#include <QString>

namespace tixo::platform {

// Installs Qt's translations for the language code ("ko", "ja", "vi"),
// replacing any installed before; answers whether one was found. "en" and
// an empty code remove them.
bool installQtTranslations(const QString& languageCode);

}  // namespace tixo::platform
