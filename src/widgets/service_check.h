#pragma once
// The service status check: asks the API server for the service's status
// and, by the answer, shows nothing, the operators' notice as a dialog, or
// the notice as a full page (maintenance_notice.h).
//
// - running, broken, unknown: nothing.
// - maintenance: the notice on every check, without a close button, as a
//   dialog ("POPUP") or a page ("FULL_SCREEN").
// - newversion: only when the notice names this platform and this build is
//   older than the notice's; a dialog at most once per day and notice (and
//   never after "그만 보기"), a page on every check until the update.
//
// The group list runs it after its first presence signal, the chat list
// after its first frame, each with its own screen as the context.

#include "api/http_helper_school.h"
#include "foundation/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tixo::widgets::service_check {

// Starts the check and returns at once; the answer is handled when it comes.
void tixoServiceCheck(QWidget* context);

// The check, for callers that wait for it (tests): the status call, then
// handleServiceStatus.
QCoro::Task<> runServiceCheck(QPointer<QWidget> context);

// Handles one status answer. Errors (a member of an unexpected kind, a local
// build number that is not known yet) are logged; nothing is shown then.
QCoro::Task<> handleServiceStatus(tixo::api::ServiceStatusResult result, QPointer<QWidget> context);

// The key of "shown today" flags: the process's day ("yyyyMMdd") and the
// notice code, joined by ":".
QString dayKey(const QString& noticeCode);

// The running platform's name as notices list it ("WINDOWS").
QString platformTag();

// Preference names of the notices.
inline constexpr char kLastName[] = "tixo_service_noti_last";
inline constexpr char kReadName[] = "tixo_service_noti_read";
inline constexpr char kNoMoreShowName[] = "tixo_service_noti_nomoreshow";

}  // namespace tixo::widgets::service_check

using tixo::widgets::service_check::tixoServiceCheck;
