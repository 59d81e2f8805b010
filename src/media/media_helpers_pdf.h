#pragma once
// The text of a PDF attachment, extracted by the service (the chat bubble
// parses schedules out of it).

#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::media::parser_pdf {

// The file code of a stored file's download address: the text after its last
// "code=", or the whole address when it has none.
QString fileCodeOf(const QString& address);

// Asks the server for the text of the stored PDF at the download address,
// for the logged-in user; the text trimmed, or "" when there is none or the
// request failed. Never throws.
QCoro::Task<QString> extractPdfTextFromYora(QString address);

}  // namespace tixo::media::parser_pdf
