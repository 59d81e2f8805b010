#pragma once
// JSON for the whole project. Building and holding values: tixo::Json, an
// ordered map (member order is kept, integers stay apart from floats, null
// apart from absent). Reading wire and cached texts: the read-only view of
// foundation/json_view.h (tixo::JsonDocument, tixo::JsonView). Writing texts
// and the text form of values: foundation/json_write.h (tixo::jsonText,
// tixo::valueText); never nlohmann's dump() for wire or stored text, which
// writes 1e-07 where the peers expect 1e-7.

#include <nlohmann/json.hpp>

namespace tixo {
using Json = nlohmann::ordered_json;
}  // namespace tixo
