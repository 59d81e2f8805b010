/*
 * Reads the answer of the e-mail code calls into a Registration value, by way of a JsonView for
 * either input form, and keeps the process-wide list of answers.
 */
#include "models/model_registration.h"

#include "foundation/json_write.h"
#include "models/user_json_read.h"

Registration Registration::fromJson(tixo::JsonView map) {
  Registration r;
  const tixo::JsonView result = map["result"];
  if (result.isBoolean()) {
    r.result = result.toBoolean();
  } else if (!result.isNullOrAbsent()) {
    // Reached by a present value of another kind, such as the text "true". Null or absent passes
    // and leaves result at false.
    tixo::user_json_read::fail("Registration", "result", "is not a boolean");
  }
  r.mail = tixo::user_json_read::requiredText("Registration", map, "mail");
  r.authkey = map.text("authkey");
  return r;
}

Registration Registration::fromJson(const tixo::Json& map) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  return fromJson(doc.root());
}

namespace tixo::models::model_registration {
QList<Registration>& regList() {
  static QList<Registration> list;
  return list;
}
}  // namespace tixo::models::model_registration
