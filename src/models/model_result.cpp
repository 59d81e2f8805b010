/*
 * Checks and reads a server answer down to its result code, and keeps the process-wide list of
 * such answers.
 */
#include "models/model_result.h"

#include "foundation/json_write.h"
#include "models/user_json_read.h"

Result Result::fromJson(tixo::JsonView map) {
  // Called only for the check: the texts returned are dropped, and a failure leaves before a
  // Result is built.
  tixo::user_json_read::requiredText("Result", map, "email");
  tixo::user_json_read::requiredText("Result", map, "message");
  Result r;
  r.resultcode = map.text("resultcode");
  return r;
}

Result Result::fromJson(const tixo::Json& map) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  return fromJson(doc.root());
}

namespace tixo::models::model_result {
QList<Result>& resultList() {
  static QList<Result> list;
  return list;
}
}  // namespace tixo::models::model_result
