#pragma once
// A call bounded as a whole: the answer's body included, not only the wait
// for its head. The client's own time-out still applies underneath.

#include "api/http_client_with_timeout.h"
#include "foundation/clock.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::api {

// The whole answer, or none when it has not fully arrived within bound.
// Rethrows what the call threw (a body that broke off). A call that outlives
// its bound keeps running to its end on its own client and is then dropped.
QCoro::Task<std::optional<HttpResult>> fetchWithin(HttpRequest request, Millis clientTimeout, Millis bound);

// The same with the body capped: none also when the body grows beyond
// maxBytes (a Content-Length beyond it ends the call before anything is
// read), whatever the status. Pages of outside web sites are read this way.
QCoro::Task<std::optional<HttpResult>> fetchWithin(HttpRequest request, Millis clientTimeout, Millis bound,
                                                   qsizetype maxBytes);

}  // namespace tixo::api
