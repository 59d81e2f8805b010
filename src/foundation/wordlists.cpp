#include "foundation/wordlists.h"

#include "foundation/debug_channels.h"

#include <QFile>

namespace tixo::wordlists {

QStringList load(const QString& name) {
  QFile file(QStringLiteral(":/wordlists/") + name);
  if (!file.open(QIODevice::ReadOnly)) {
    tixoDebugPrint(QStringLiteral("word list missing: ") + name, "wordlists");
    return {};
  }
  const QString text = QString::fromUtf8(file.readAll());
  QStringList entries;
  for (QStringView line : QStringView(text).split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    // An empty entry would match everywhere (and mask nothing useful), so it is never a word.
    if (!line.isEmpty()) entries.append(line.toString());
  }
  return entries;
}

}  // namespace tixo::wordlists
