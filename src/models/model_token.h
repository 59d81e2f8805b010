#pragma once
// Token: one entry of the device-registration answer. Only the member's code
// is kept; the entry's other texts are checked and dropped.

#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QList>
#include <QString>

class Token {
 public:
  // Throws tixo::RecordError when "uuid", "ver", "token", "apn_token" or
  // "voip_token" holds something other than text or null.
  static Token fromJson(tixo::JsonView map);
  static Token fromJson(const tixo::Json& map);

  QString usercode;  // the text of the value ("null" when absent)
};

namespace tixo::models::model_token {
// Device registration answers (process-wide, empty at first use).
QList<Token>& tokenList();
}  // namespace tixo::models::model_token
