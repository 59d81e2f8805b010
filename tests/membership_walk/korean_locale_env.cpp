// The membership screens' texts are checked in Korean: every case of this
// program runs with the application locale set to ko_KR.

#include "support/korean_locale_env.h"

#include <QString>

#include <ostream>

// Readable texts in failure messages.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
