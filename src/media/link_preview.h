#pragma once
// Link previews: the link-data record of a web address found in a chat text.
//
// scrapeOGTags fetches the page with browser-like headers (HTTPS first, then
// HTTP, then up to four more requests with other header sets while the title
// or the picture is missing), reads its Open Graph and plain meta tags, its
// title and its pictures, probes the picture for size and border colour and
// builds the record:
//   {"title", "description", "mimetype", "url", "homepage", "thumbimage",
//    "image", and "extension" for links to files}
// Each request is bounded by 5 s as a whole and reads at most 2 MiB of page;
// a preview makes at most six page requests and one picture probe.
//
// Everything runs on the UI event loop (pages are parsed on a worker).

#include "foundation/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::foundation::lib_veko_data_web {

// The link-data record of the address (normalised with formatURL first).
// Throws when one of the extra requests fails, when a page cannot be read or
// when the home page cannot be derived; the HTTPS and HTTP requests never
// fail it (their failures are logged and leave no answer).
QCoro::Task<tixo::Json> scrapeOGTags(QString text);

// The records of the addresses, in order; the empty list when any preview
// fails (the failure is logged as "Error fetching link data: ...").
QCoro::Task<QList<tixo::Json>> setlinkData(QStringList addresses);

// The server's readable summary of the page, for the logged-in user; nothing
// when the server gives none.
QCoro::Task<std::optional<QString>> extractReadableSummary(QString address);

}  // namespace tixo::foundation::lib_veko_data_web
