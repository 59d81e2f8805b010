#include "foundation/string_intern.h"

#include <QByteArray>

namespace tixo {

QString StringIntern::fromUtf8(std::string_view utf8) {
  // Empty texts are made as the JSON reader makes them (nothing to share).
  if (utf8.empty()) return QString::fromUtf8(utf8.data(), 0);
  const auto it = map_.find(utf8);
  if (it != map_.end()) return it->second;
  QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  map_.emplace(std::string(utf8), text);
  return text;
}

QString StringIntern::intern(const QString& text) {
  if (text.isEmpty()) return text;
  const QByteArray utf8 = text.toUtf8();
  const std::string_view key(utf8.constData(), size_t(utf8.size()));
  const auto it = map_.find(key);
  if (it != map_.end()) return it->second;
  map_.emplace(std::string(key), text);
  return text;
}

}  // namespace tixo
