#include "families/status.h"

#include "families/callers.h"
#include "families/school.h"
#include "foundation/json_write.h"
#include "wire/bounded_json.h"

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

// Devices registered for push and presence, one row per member and device.
constexpr const char* kSchemaV2 = R"sql(
CREATE TABLE devices (
  usercode TEXT NOT NULL,
  uuid TEXT NOT NULL,
  ver TEXT NOT NULL,
  platform TEXT NOT NULL,
  token TEXT NOT NULL,
  apn_token TEXT NOT NULL,
  voip_token TEXT NOT NULL,
  modifydate TEXT NOT NULL,
  PRIMARY KEY (usercode, uuid)
);
)sql";

const QString kMaintenance = QStringLiteral("maintenance");
const QString kRunning = QStringLiteral("running");

// The notice members a test may change, with the kind each must have.
bool acceptableNoticeMember(const std::string& key, const Json& value) {
  if (key == "task" || key == "code" || key == "showtype" || key == "title" || key == "description" ||
      key == "image" || key == "information") {
    return value.is_string();
  }
  if (key == "platform") return value.is_array();
  if (key == "enable_exit") return value.is_boolean();
  if (key == "buildnember") return value.is_number_integer();
  return false;
}

void setStatus(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  std::optional<ServiceStatus> status = readServiceStatus(store);
  if (!status) {
    respondJson(exchange, Json{{"message", "state unavailable"}}, 500);
    return;
  }
  if (!body.is_object()) {
    respondJson(exchange, Json{{"message", "a JSON object is required"}}, 400);
    return;
  }
  if (body.contains("state")) {
    const QString state = school_wire::text(body, "state");
    if (state != kRunning && state != kMaintenance) {
      respondJson(exchange, Json{{"message", "state must be running or maintenance"}}, 400);
      return;
    }
    status->state = state;
  }
  if (body.contains("notice")) {
    if (!body["notice"].is_object()) {
      respondJson(exchange, Json{{"message", "notice must be an object"}}, 400);
      return;
    }
    for (const auto& [key, value] : body["notice"].items()) {
      if (!acceptableNoticeMember(key, value)) {
        respondJson(exchange, Json{{"message", "unknown or ill-typed notice member " + key}}, 400);
        return;
      }
      status->notice[key] = value;
    }
  }
  if (!writeServiceStatus(store, *status)) {
    respondJson(exchange, Json{{"message", "not stored"}}, 500);
    return;
  }
  respondJson(exchange, Json{{"state", school_wire::utf8(status->state)}, {"notice", status->notice}});
}

void registerDevice(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  // The caller's own device ("sendercode" and "usercode" name her or nobody).
  const QString usercode = QString::number(callers::callerOf(exchange));
  const QString uuid = f.value(QStringLiteral("uuid"));
  if (usercode.isEmpty() || usercode == QLatin1String("0") || uuid.isEmpty()) {
    respondJson(exchange, Json{{"error", "usercode and uuid are required"}}, 400);
    return;
  }
  Statement upsert = store.prepare(
      "INSERT INTO devices (usercode, uuid, ver, platform, token, apn_token, voip_token, modifydate) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(usercode, uuid) DO UPDATE SET ver = excluded.ver, "
      "platform = excluded.platform, token = excluded.token, apn_token = excluded.apn_token, "
      "voip_token = excluded.voip_token, modifydate = excluded.modifydate");
  upsert.bind(1, usercode)
      .bind(2, uuid)
      .bind(3, f.value(QStringLiteral("ver")))
      .bind(4, f.value(QStringLiteral("platform")))
      .bind(5, f.value(QStringLiteral("token")))
      .bind(6, f.value(QStringLiteral("apn_token")))
      .bind(7, f.value(QStringLiteral("voip_token")))
      .bind(8, school_wire::nowText());
  if (!upsert.run()) {
    respondJson(exchange, Json{{"error", "not stored"}}, 500);
    return;
  }
  Statement rows = store.prepare(
      "SELECT usercode, uuid, ver, platform, token, apn_token, voip_token FROM devices WHERE usercode = ?1 "
      "ORDER BY modifydate, uuid");
  rows.bind(1, usercode);
  Json list = Json::array();
  static constexpr const char* kColumns[] = {"usercode", "uuid",      "ver",       "platform",
                                             "token",    "apn_token", "voip_token"};
  while (rows.next()) {
    Json device;
    for (int i = 0; i < 7; ++i) device[kColumns[i]] = school_wire::utf8(rows.text(i));
    list.push_back(std::move(device));
  }
  respondJson(exchange, list);
}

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
  status.notice = wire::parse(query.text(1), wire::kStoredRecord);
  if (status.notice.is_discarded() || !status.notice.is_object()) return std::nullopt;
  return status;
}

bool writeServiceStatus(StateStore& store, const ServiceStatus& status) {
  Statement update = store.prepare("UPDATE service_status SET state = ?1, notice = ?2 WHERE id = 1");
  update.bind(1, status.state).bind(2, QString::fromStdString(tixo::jsonText(status.notice)));
  return update.run();
}

bool registerStatusFamily(ServiceContext& context, QString* error) {
  if (!context.store.migrate("status", {kSchemaV1, kSchemaV2}, error)) return false;
  StateStore* store = &context.store;
  context.router.add("GET", "/status",
                     [store](server::HttpExchange& exchange) { answerStatus(exchange, *store); });
  context.router.add("POST", "/localservice/status",
                     [store](server::HttpExchange& exchange) { setStatus(exchange, *store); });
  context.router.add("POST", "/set_deviceinformation",
                     [store](server::HttpExchange& exchange) { registerDevice(exchange, *store); });
  return true;
}

}  // namespace tixo::service
