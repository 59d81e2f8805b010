/*
 * Builds the log text for a failed call and masks secret values and e-mail addresses on the way.
 * Text goes through redactSecrets, which runs three name-based patterns and then the e-mail
 * pattern; parsed JSON goes through redactedCopy, which walks the tree and hands its strings to
 * the same function. Both routes draw on one name table, so a name added there takes effect in the
 * patterns and in isSecretField alike. logFailure gets the line from failureLine, which reads the
 * answer through answerTextForLog and redacts both bodies itself.
 */
#include "api/failure_line.h"

#include "api/charset.h"
#include "api/gzip.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace tixo::api {

namespace {

// Field names whose values are secrets or personal addresses. The mail-code
// names cover the e-mail code a user types at sign-up and reset; "email",
// "mail" and "receiver" hold addresses even when they are not well formed.
// The login credential travels as "credential" in the sign-in answers and
// in the "Authorization" header, the QR login's desktop secret as
// "poll_secret" and in its own header.
constexpr std::array<const char*, 19> kSecretFields = {
    "pass",
    "password",
    "authkey",
    "token",
    "apn_token",
    "voip_token",
    "invitecode",
    "invitationcode",
    "mailcode",
    "authcode",
    "emailcode",
    "email",
    "mail",
    "receiver",
    "useremail",
    "credential",
    "poll_secret",
    "authorization",
    "x-sauth-poll-secret",
};

// Gives "pass|password|authkey|..." for use inside a group. That "pass" comes before "password"
// does no harm: each pattern wants a quote or colon right after the name, so the match backtracks
// to the longer one.
QString secretNamePattern() {
  QStringList names;
  for (const char* n : kSecretFields) names << QRegularExpression::escape(QString::fromLatin1(n));
  return names.join(QLatin1Char('|'));
}

// "key": value inside a JSON text; the value a string or a bare scalar.
const QRegularExpression& plainMemberPattern() {
  // Group 1 is the key with its colon, group 2 the value; replaceValues relies on this numbering
  // in each member pattern. The static is compiled once, on first use.
  static const QRegularExpression re(
      QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s]+)").arg(secretNamePattern()),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// The same inside a JSON text that is itself a string value (quotes escaped).
const QRegularExpression& escapedMemberPattern() {
  // The plain pattern cannot match here, because in escaped text a backslash stands between the
  // name and its closing quote.
  static const QRegularExpression re(
      QStringLiteral("(\\\\\"(?:%1)\\\\\"\\s*:\\s*)(\\\\\"(?:[^\\\\]|\\\\[^\"])*\\\\\"|[^,}\\]\\s\\\\]+)")
          .arg(secretNamePattern()),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// "name: value" inside a map text form (keys unquoted).
const QRegularExpression& mapTextMemberPattern() {
  // The name must follow the start of the text, a brace or a comma, so "{token: x}" matches and
  // "{mytoken: x}" does not. The value runs to the next comma or closing brace.
  static const QRegularExpression re(
      QStringLiteral("((?:^|[{,]\\s*)(?:%1):\\s)([^,}]*)").arg(secretNamePattern()),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& emailPattern() {
  static const QRegularExpression re(
      QStringLiteral("[A-Za-z0-9._%+\\-]+@[A-Za-z0-9\\-]+(?:\\.[A-Za-z0-9\\-]+)+"));
  return re;
}

// Swaps group 2 of each match for the replacement and copies all else, group 1 included. With the
// plain pattern, {"token":123,"id":7} becomes {"token":"***","id":7}: a bare number turns into a
// quoted mark, so the JSON stays well formed. Text without a match comes back unchanged.
QString replaceValues(const QString& text, const QRegularExpression& re, const QString& replacement) {
  QString out;
  qsizetype last = 0;
  auto it = re.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    out += QStringView(text).mid(last, m.capturedStart(2) - last);
    out += replacement;
    last = m.capturedEnd(2);
  }
  out += QStringView(text).mid(last);
  return out;
}

QString numberText(const Json& value) { return valueText(value); }

// The value must hold a string. Passing the size keeps text after an embedded zero character.
QString stringText(const Json& value) {
  const auto& s = value.get_ref<const std::string&>();
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Rebuilds the value with secrets masked, leaving the input untouched. A secret name hides its
// whole value, even an object or array: {"a":{"token":{"b":1}}} becomes {"a":{"token":"***"}}.
Json redactedCopy(const Json& value) {
  if (value.is_object()) {
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
      const QString key = QString::fromStdString(it.key());
      out[it.key()] = isSecretField(key) ? Json(kRedacted) : redactedCopy(it.value());
    }
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(redactedCopy(element));
    return out;
  }
  // A string under a harmless name can still carry an address or a whole JSON text, so it is
  // searched as text.
  if (value.is_string()) return Json(redactSecrets(stringText(value)).toStdString());
  return value;
}

}  // namespace

// Compares whole names without regard to case: "AuthKey" is secret, "authkey2" is not.
bool isSecretField(QStringView name) {
  for (const char* n : kSecretFields) {
    if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Each pass uses the replacement that fits its quoting, so the text keeps its form. Running it
// over text already redacted leaves the marks as they are, which matters because failureLine
// redacts bodies that requestBodyText has already treated.
QString redactSecrets(const QString& text) {
  const QString redacted = QString::fromLatin1(kRedacted);
  const QString quoted = QLatin1Char('"') + redacted + QLatin1Char('"');
  const QString escapedQuoted = QStringLiteral("\\\"") + redacted + QStringLiteral("\\\"");
  QString out = replaceValues(text, plainMemberPattern(), quoted);
  out = replaceValues(out, escapedMemberPattern(), escapedQuoted);
  out = replaceValues(out, mapTextMemberPattern(), redacted);
  out.replace(emailPattern(), redacted);
  return out;
}

// Recurses through objects and arrays; empty ones give "{}" and "[]". For example
// {"a":1,"b":["x",null]} becomes {a: 1, b: [x, null]}.
QString mapTextForm(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      QString out = QStringLiteral("{");
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += QStringLiteral(", ");
        first = false;
        out += QString::fromStdString(it.key()) + QStringLiteral(": ") + mapTextForm(it.value());
      }
      return out + QLatin1Char('}');
    }
    case Json::value_t::array: {
      QString out = QStringLiteral("[");
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += QStringLiteral(", ");
        first = false;
        out += mapTextForm(element);
      }
      return out + QLatin1Char(']');
    }
    case Json::value_t::string:
      return stringText(value);
    case Json::value_t::null:
    case Json::value_t::discarded:
      return QStringLiteral("null");
    case Json::value_t::boolean:
      return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    default:
      return numberText(value);
  }
}

// Keeps the fields in their given order, repeated names included; no fields give "{}". For example
// user=ann and pass=x become {user: ann, pass: ***}.
QString requestBodyText(const FormFields& fields) {
  QString out = QStringLiteral("{");
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) out += QStringLiteral(", ");
    out += fields[i].first + QStringLiteral(": ");
    out += isSecretField(fields[i].first) ? QString::fromLatin1(kRedacted) : redactSecrets(fields[i].second);
  }
  return out + QLatin1Char('}');
}

// Redacts the tree before flattening it: there each value is still whole, while in the flat text a
// comma inside a value looks like its end.
QString requestBodyText(const Json& value) { return mapTextForm(redactedCopy(value)); }

QString jsonTextBody(const QByteArray& jsonText) { return redactSecrets(QString::fromUtf8(jsonText)); }

// The owner is used only when the shape is not ShortPrefix. Callers may pass raw bodies, as both
// are redacted here.
QString failureLine(FailureShape shape, const QString& name, int status, const QString& requestBody,
                    const QString& answerText, const QString& owner) {
  QString line = QStringLiteral("ERROR: ");
  if (shape != FailureShape::ShortPrefix) line += owner + QLatin1Char('.');
  line += name + QStringLiteral("() [") + QString::number(status) + QStringLiteral("] ");
  if (shape != FailureShape::WithoutRequestBody)
    line += QStringLiteral("requestBody: ") + redactSecrets(requestBody) + QLatin1Char(' ');
  line += QStringLiteral("response.body: ") + redactSecrets(answerText);
  return line;
}

QString answerTextForLog(const HttpResult& result) {
  if (!hasGzipMagic(result.body)) return result.text();
  // The smaller of the two limits applies, so logging never asks for more than 1,048,576 unpacked
  // bytes.
  const GunzipResult unpacked =
      gzipDecompress(result.body, std::min(kLoggedAnswerBytes, maxUnpackedAnswerBytes()));
  if (!unpacked.ok)
    return QStringLiteral("(gzip, %1 bytes, not unpacked: %2)").arg(result.body.size()).arg(unpacked.error);
  // The charset is applied to the unpacked bytes, since the content type describes the text and
  // not its compressed form.
  return decodeText(unpacked.bytes, charsetOf(result.header("content-type")));
}

QString failureLine(FailureShape shape, const QString& name, const HttpResult& result,
                    const QString& requestBody, const QString& owner) {
  return failureLine(shape, name, result.status, requestBody, answerTextForLog(result), owner);
}

void logFailure(FailureShape shape, const QString& name, const HttpResult& result, const QString& requestBody,
                const QString& owner) {
  tixoDebugPrint(failureLine(shape, name, result, requestBody, owner));
}

}  // namespace tixo::api
