#pragma once
// The charset of a fetched page and the decoding of its body, shared by the
// link previews and the school-announcement scrapers.

#include "api/http_types.h"

#include <QByteArray>
#include <QString>

namespace tixo::foundation::lib_veko_data_web {

// The charset an answer declares in its "content-type" header, lower case and
// trimmed. Without one the application locale decides: Korean (Korea) gives
// "euc-kr", Japanese (Japan) "shift_jis", anything else (or no locale yet)
// "utf-8". Never fails. Reads the application locale: call it on the UI thread.
QString getCharset(const tixo::api::HeaderList& headers);

// The body as text. "euc-kr" (any case) is read as CP949 (the Windows
// superset of EUC-KR that Korean sites actually send), every other charset as
// UTF-8 ("shift_jis" pages too); invalid sequences make the strict reading
// fail, and then the bytes are read as UTF-8 with each malformed sequence
// replaced by U+FFFD. Never fails; safe on any thread.
QString decodeBody(const QByteArray& body, const QString& charset);

}  // namespace tixo::foundation::lib_veko_data_web
