/*
 * Reads each file below a folder whole and looks for the secret's bytes in four encodings.
 */
#include "support/secret_search.h"

#include <QDirIterator>
#include <QFile>
#include <QUrl>

namespace tixo::test {

QStringList filesHolding(const QString& folder, const QByteArray& secret) {
  // Every byte array contains the empty one, so an empty secret would match every readable file.
  if (secret.isEmpty()) return {};
  const QString text = QString::fromUtf8(secret);
  // The UTF-16 form has this machine's byte order and no byte order mark.
  const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()),
                         text.size() * qsizetype(sizeof(char16_t)));
  const QList<QByteArray> forms{secret, utf16, secret.toBase64(), QUrl::toPercentEncoding(text)};
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    for (const QByteArray& form : forms) {
      if (bytes.contains(form)) {
        found << path;
        break;
      }
    }
  }
  return found;
}

}  // namespace tixo::test
