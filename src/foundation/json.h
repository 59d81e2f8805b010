#pragma once
// JSON for the whole project. Building and holding values: tixo::Json, an
// ordered map (member order is kept, integers stay apart from floats, null
// apart from absent). Reading wire and cached texts: the read-only view.

#include <nlohmann/json.hpp>

namespace tixo {
using Json = nlohmann::ordered_json;
}  // namespace tixo
