#pragma once
// The one log line of a failed call, in its three shapes, with secrets and
// personal data taken out before anything is logged.

#include "api/http_types.h"
#include "api/request_styles.h"
#include "foundation/json.h"

#include <QString>

namespace tixo::api {

enum class FailureShape {
  Full,                // "ERROR: HttpHelp.<name>() [<status>] requestBody: <body> response.body: <text>"
  WithoutRequestBody,  // "ERROR: HttpHelp.<name>() [<status>] response.body: <text>"
  ShortPrefix,         // "ERROR: <name>() [<status>] requestBody: <body> response.body: <text>"
};

// The owner label of the full and body-less shapes for the classic clients.
inline constexpr char kDefaultFailureOwner[] = "HttpHelp";

// The redacted value that stands in for a secret or an e-mail address.
inline constexpr char kRedacted[] = "***";

// True for the field names whose values never reach a log line (passwords,
// keys, tokens, invitation and mail codes, e-mail addresses).
bool isSecretField(QStringView name);

// Replaces, inside any text (a JSON text, a map text form, an answer body),
// the values of the secret fields and every e-mail address with "***"; the
// rest of the text is kept as it stands.
QString redactSecrets(const QString& text);

// The map text form of form fields, "{name: value, name: value}", redacted.
QString requestBodyText(const FormFields& fields);
// The map text form of a JSON value ("{a: 1, b: [x, y]}", texts unquoted),
// redacted.
QString requestBodyText(const Json& value);
// A JSON text handed over by the caller, as it stands but redacted.
QString jsonTextBody(const QByteArray& jsonText);

// The map text form of a JSON value, not redacted (for success log lines
// that print an answer).
QString mapTextForm(const Json& value);

// The answer's text as a person reads it: a gzip body (by its magic bytes,
// whatever the headers say) unpacked first, up to kLoggedAnswerBytes; one
// that does not unpack is named by its size and the reason, never written
// as its compressed bytes. Not redacted.
inline constexpr qsizetype kLoggedAnswerBytes = qsizetype(1) << 20;
QString answerTextForLog(const HttpResult& result);

// Builds the line; the answer text is the result read as above, so a
// synthetic answer shows with its status and JSON body. Both texts are redacted.
QString failureLine(FailureShape shape, const QString& name, int status, const QString& requestBody,
                    const QString& answerText,
                    const QString& owner = QString::fromLatin1(kDefaultFailureOwner));
QString failureLine(FailureShape shape, const QString& name, const HttpResult& result,
                    const QString& requestBody,
                    const QString& owner = QString::fromLatin1(kDefaultFailureOwner));

// Writes the line on the general channel (tixoDebugPrint).
void logFailure(FailureShape shape, const QString& name, const HttpResult& result, const QString& requestBody,
                const QString& owner = QString::fromLatin1(kDefaultFailureOwner));

}  // namespace tixo::api
