#pragma once
// Answer text decoding by the charset an answer declares.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tixo::api {

// The charset parameter of a Content-Type value ("text/html; charset=EUC-KR"
// gives "EUC-KR"); empty when there is none.
QByteArray charsetOf(const QByteArray& contentType);

// Decodes bytes in the named charset; UTF-8 (malformed sequences replaced)
// when the name is empty or not known here.
QString decodeText(const QByteArray& bytes, const QByteArray& charset);

// Decodes bytes with ICU's converter of that name. Nothing when ICU does not
// know it, or (stopAtInvalid) at the first invalid or unmapped sequence,
// which is otherwise substituted.
std::optional<QString> decodeWithIcu(const QByteArray& bytes, const char* converter,
                                     bool stopAtInvalid = false);

// Strict UTF-8: nothing when the bytes hold a malformed sequence.
std::optional<QString> decodeUtf8Strict(const QByteArray& bytes);

}  // namespace tixo::api
