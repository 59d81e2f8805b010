#pragma once
// Result: the answer of the sign-up, password reset and account deletion
// calls.

#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QList>
#include <QString>

class Result {
 public:
  // Throws tixo::RecordError when "email" or "message" is missing or not
  // text (the answer always carries both, though the record keeps neither).
  static Result fromJson(tixo::JsonView map);
  static Result fromJson(const tixo::Json& map);

  QString resultcode;  // the text of the value ("null" when absent)
};

namespace tixo::models::model_result {
QList<Result>& resultList();
}  // namespace tixo::models::model_result
