#pragma once
// Registration: the answer of the e-mail code calls.

#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QList>
#include <QString>

class Registration {
 public:
  // Throws tixo::RecordError when "result" is neither a boolean nor null, or
  // "mail" is missing or not text.
  static Registration fromJson(tixo::JsonView map);
  static Registration fromJson(const tixo::Json& map);

  bool result = false;
  QString mail;
  // The text of "authkey"; the password reset screen reads "0" as "this
  // address is not registered".
  QString authkey;
};

namespace tixo::models::model_registration {
QList<Registration>& regList();
}  // namespace tixo::models::model_registration
