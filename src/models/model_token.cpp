#include "models/model_token.h"

#include "foundation/json_write.h"
#include "models/user_json_read.h"

Token Token::fromJson(tixo::JsonView map) {
  static constexpr std::string_view kCarried[] = {"uuid", "ver", "token", "apn_token", "voip_token"};
  for (std::string_view key : kCarried) tixo::user_json_read::textOrNull("Token", map, key);
  Token t;
  t.usercode = map.text("usercode");
  return t;
}

Token Token::fromJson(const tixo::Json& map) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  return fromJson(doc.root());
}

namespace tixo::models::model_token {
QList<Token>& tokenList() {
  static QList<Token> list;
  return list;
}
}  // namespace tixo::models::model_token
