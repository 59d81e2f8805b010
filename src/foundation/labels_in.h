#pragma once
// A label of the table in one fixed language, whatever the application
// locale: for texts matched in stored data or files, which keep one language
// (the upload workbook's sheets are named by the Korean role words).

#include <QString>

namespace tixo::foundation::veko_localization {

// The text of `key` in the table's `language` (ko, ja, en, vi); the key
// itself where that language lacks it or the table does not hold the
// language.
QString getLabelIn(const QString& language, const QString& key);

}  // namespace tixo::foundation::veko_localization
