#include "chatroom/room_media_open.h"

#include "foundation/json_write.h"
#include "shell/navigator.h"

#include <QVariant>

#include <algorithm>

namespace chatroom {

namespace {

QString textOf(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return QString();
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return QString();
  return tixo::valueText(*it);
}

qint64 codeNumber(const tixo::Json& item) {
  bool ok = false;
  const qint64 n = textOf(item, "msgcode").toLongLong(&ok);
  return ok ? n : 0;
}

}  // namespace

void sortMediaByMessageCode(QList<tixo::Json>& items) {
  if (items.isEmpty() || !items.first().is_object() || !items.first().contains("msgcode")) return;
  std::stable_sort(items.begin(), items.end(),
                   [](const tixo::Json& a, const tixo::Json& b) { return codeNumber(a) < codeNumber(b); });
}

int mediaStartPosition(const QList<tixo::Json>& items, int index, const QString& msgcode) {
  if (msgcode == QLatin1String("undefined")) return index;
  for (int i = 0; i < items.size(); ++i) {
    if (textOf(items[i], "msgcode") == msgcode) return i;
  }
  return -1;
}

void openMediaViewer(const MediaItems& items, int index, const QString& msgcode) {
  if (!items || items->isEmpty()) return;
  sortMediaByMessageCode(*items);
  const int start = mediaStartPosition(*items, index, msgcode);
  tixo::shell::navigator().push(
      QStringLiteral("MediaViewer"),
      QVariantMap{{QStringLiteral("items"), QVariant::fromValue(items)}, {QStringLiteral("start"), start}});
}

void openVideoPlayer(const tixo::Json& item, bool showTopBar) {
  tixo::shell::navigator().push(
      QStringLiteral("VideoPlayerScreen"),
      QVariantMap{{QStringLiteral("item"), QString::fromStdString(tixo::jsonText(item))},
                  {QStringLiteral("showTopBar"), showTopBar}});
}

}  // namespace chatroom
