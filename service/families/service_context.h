#pragma once
// What an endpoint family gets when it registers: the API router for its
// routes, the state store for its tables, and the service's options.

#include "foundation/json_write.h"
#include "http/router.h"
#include "service_options.h"
#include "store/state_store.h"

#include <nlohmann/json.hpp>

namespace tixo::service {

// Member order matters on the wire; the service builds its answers with it.
using Json = nlohmann::ordered_json;

struct ServiceContext {
  server::Router& router;
  StateStore& store;
  const ServiceOptions& options;
};

// Answers with a JSON value (UTF-8, members in order).
inline void respondJson(server::HttpExchange& exchange, const Json& value, int status = 200) {
  const std::string text = tixo::jsonText(value);
  exchange.respond(status, QByteArray::fromStdString(text));
}

}  // namespace tixo::service
