#include "families/status.h"

namespace tixo::service {

namespace {

// Steps of the family's schema; the first row is the normal running state
// with an empty notice that no client shows.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE service_status (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  state TEXT NOT NULL,
  notice TEXT NOT NULL
);
INSERT INTO service_status (id, state, notice) VALUES (1, 'running',
  '{"task":"NONE","code":"","showtype":"POPUP","platform":[],"enable_exit":true,"buildnember":0,"title":"","description":"","image":"","information":""}');
)sql";

const QString kMaintenance = QStringLiteral("maintenance");

void answerStatus(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<ServiceStatus> status = readServiceStatus(store);
  if (!status) {
    respondJson(exchange, Json{{"message", "state unavailable"}}, 500);
    return;
  }
  const bool maintenance = status->state == kMaintenance;
  Json body;
  body["message"] = maintenance ? "maintenance" : "ok";
  body["data"] = status->notice;
  respondJson(exchange, body, maintenance ? 503 : 200);
}

}  // namespace

std::optional<ServiceStatus> readServiceStatus(StateStore& store) {
  Statement query = store.prepare("SELECT state, notice FROM service_status WHERE id = 1");
  if (!query.next()) return std::nullopt;
  ServiceStatus status;
  status.state = query.text(0);
  status.notice = Json::parse(query.text(1).toStdString(), nullptr, false);
  if (status.notice.is_discarded() || !status.notice.is_object()) return std::nullopt;
  return status;
}

bool writeServiceStatus(StateStore& store, const ServiceStatus& status) {
  Statement update = store.prepare("UPDATE service_status SET state = ?1, notice = ?2 WHERE id = 1");
  update.bind(1, status.state).bind(2, QString::fromStdString(status.notice.dump()));
  return update.run();
}

bool registerStatusFamily(ServiceContext& context, QString* error) {
  if (!context.store.migrate("status", {kSchemaV1}, error)) return false;
  StateStore* store = &context.store;
  context.router.add("GET", "/status",
                     [store](server::HttpExchange& exchange) { answerStatus(exchange, *store); });
  return true;
}

}  // namespace tixo::service
