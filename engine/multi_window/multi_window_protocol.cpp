/*
 * Packs a sub window's start data into one standard-codec map of three texts and unpacks it again;
 * both directions share the same key constants, so the two sides have to run with matching keys.
 */
#include "engine/multi_window/multi_window_protocol.h"

namespace tixo::engine::multi_window {

namespace {
constexpr char kStartArguments[] = "arguments";
constexpr char kStartServer[] = "server";
constexpr char kStartToken[] = "token";
}  // namespace

ByteBuffer encodeStart(const SubWindowStart& start) {
  EncodableMap map;
  map.set(kStartArguments, start.arguments);
  map.set(kStartServer, start.server);
  map.set(kStartToken, start.token);
  return StandardMessageCodec::encode(EncodableValue(std::move(map)));
}

std::optional<SubWindowStart> decodeStart(const ByteBuffer& bytes) {
  const std::optional<EncodableValue> value = StandardMessageCodec::decode(bytes);
  const EncodableMap* map = value ? value->getIf<EncodableMap>() : nullptr;
  if (!map) return std::nullopt;
  const EncodableValue* arguments = map->find(kStartArguments);
  const EncodableValue* server = map->find(kStartServer);
  const EncodableValue* token = map->find(kStartToken);
  // One missing or wrongly typed entry rejects the whole map, so the caller gets all three texts
  // or nothing. Empty texts pass, and extra keys are ignored.
  if (!arguments || !arguments->is<std::string>() || !server || !server->is<std::string>() || !token ||
      !token->is<std::string>()) {
    return std::nullopt;
  }
  return SubWindowStart{arguments->stringOr(""), server->stringOr(""), token->stringOr("")};
}

}  // namespace tixo::engine::multi_window
