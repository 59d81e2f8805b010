#pragma once
// Small readers shared by the incoming handlers: members of a received map
// "as text" (the text form of whatever the peer sent; "null" for a missing
// member), optional members, and the logged-in user's code.

#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/json_write.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

namespace tixo::socket::socket_handlers {

inline tixo::Json js(const QString& s) { return tixo::Json(s.toStdString()); }

// The member of a map, or null when missing (or when this is not a map).
inline const tixo::Json& memberOf(const tixo::Json& map, std::string_view key) {
  static const tixo::Json kNull;
  if (!map.is_object()) return kNull;
  auto it = map.find(std::string(key));
  return it == map.end() ? kNull : *it;
}

inline bool hasMember(const tixo::Json& map, std::string_view key) {
  return map.is_object() && map.find(std::string(key)) != map.end();
}

// The text form of a member ("null" when missing).
inline QString textOf(const tixo::Json& map, std::string_view key) {
  return tixo::valueText(memberOf(map, key));
}

// The text form of a member that is there and not null; none otherwise.
inline std::optional<QString> optionalTextOf(const tixo::Json& map, std::string_view key) {
  const tixo::Json& v = memberOf(map, key);
  if (v.is_null()) return std::nullopt;
  return tixo::valueText(v);
}

// The elements of a list member, each as text (empty when not a list).
inline QStringList textsOf(const tixo::Json& map, std::string_view key) {
  QStringList texts;
  const tixo::Json& v = memberOf(map, key);
  if (!v.is_array()) return texts;
  for (const tixo::Json& e : v) texts.append(tixo::valueText(e));
  return texts;
}

inline QString jsonLog(const tixo::Json& value) { return QString::fromStdString(tixo::jsonText(value)); }

// Builds and writes a socket-channel line only when someone keeps it (the
// channel prints, or the report collects), so that the hot paths do not
// serialise whole messages for nothing.
template <typename Build>
void logSocket(Build build) {
  if (DEBUGFLAG || tixo::debug::channelFlag(tixo::debug::Channel::Socket)) tixoDebugSOCKET(build());
}

}  // namespace tixo::socket::socket_handlers
