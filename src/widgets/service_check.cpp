/*
 * Asks the server for its status and turns the answer into nothing, a dialog or a pushed page.
 * Control runs from tixoServiceCheck through runServiceCheck to handleServiceStatus, which hands
 * maintenance and new-version answers to their own handlers. Those read the notice under "data"
 * with the member readers, which throw NoticeError on an unexpected kind; handleServiceStatus
 * catches and logs it, so a malformed notice shows nothing. New-version notices also depend on
 * stored preferences that remember what was shown on which day. Both ways of showing receive the
 * whole answer body, not just the notice.
 */
#include "widgets/service_check.h"

#include "api/http_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/platform_kind.h"
#include "foundation/preferences.h"
#include "state/veko_interface_provider.h"
#include "widgets/maintenance_notice.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"

#include <QVariantMap>

#include <stdexcept>

namespace tixo::widgets::service_check {

namespace {

namespace prefs = tixo::foundation::lib_veko_data_shared_preference;
using tixo::api::TixoServiceStatus;

// The two "showtype" values acted on, compared case-sensitively; with any other value nothing is
// shown.
const QString kPopup = QStringLiteral("POPUP");
const QString kFullScreen = QStringLiteral("FULL_SCREEN");
// Stands for a missing or null text member, so a notice without "showtype" matches neither way of
// showing.
const QString kUndefined = QStringLiteral("undefined");

// A notice member of a kind the check cannot read.
struct NoticeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn, it lets the readers below end on this call without returning a value.
[[noreturn]] void wrongKind(const char* key) {
  throw NoticeError(std::string("the notice member \"") + key + "\" is of an unexpected kind");
}

// The notice of an answer body: its member "data" (an empty notice when the
// body has none).
tixo::Json noticeOf(const std::optional<tixo::Json>& body) {
  // A missing body or null "data" is not an error: the empty notice names no platform and no show
  // type, so neither handler shows anything.
  if (!body || !body->is_object()) return tixo::Json::object();
  const auto it = body->find("data");
  if (it == body->end() || it->is_null()) return tixo::Json::object();
  if (!it->is_object()) wrongKind("data");
  return *it;
}

// Integers are accepted as text too, so a numeric "code" still works; booleans, fractions and
// nested values throw.
QString textMember(const tixo::Json& notice, const char* key) {
  const auto it = notice.find(key);
  if (it == notice.end() || it->is_null()) return kUndefined;
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  if (it->is_number_integer()) return tixo::valueText(*it);
  wrongKind(key);
}

bool boolMember(const tixo::Json& notice, const char* key) {
  const auto it = notice.find(key);
  if (it == notice.end() || it->is_null()) return false;
  if (!it->is_boolean()) wrongKind(key);
  return it->get<bool>();
}

// One entry that is not a string rejects the whole notice, while a missing list just matches no
// platform.
QStringList platformsOf(const tixo::Json& notice) {
  const auto it = notice.find("platform");
  if (it == notice.end() || it->is_null()) return {};
  if (!it->is_array()) wrongKind("platform");
  QStringList platforms;
  for (const tixo::Json& entry : *it) {
    if (!entry.is_string()) wrongKind("platform");
    platforms << QString::fromStdString(entry.get<std::string>());
  }
  return platforms;
}

// "buildnember" (so spelled on the wire): an integer, or a text holding
// one (0 when it does not parse).
qint64 serverBuildOf(const tixo::Json& notice) {
  // Unlike the other members, this one is required: missing or null throws. Unparsable text gives
  // 0 instead, which no local build of 0 or more is older than.
  const auto it = notice.find("buildnember");
  if (it == notice.end() || it->is_null()) wrongKind("buildnember");
  if (it->is_number_integer()) return it->get<qint64>();
  if (it->is_string()) {
    bool ok = false;
    const qint64 value = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
    return ok ? value : 0;
  }
  wrongKind("buildnember");
}

// Throws rather than falling back to 0, because 0 would make this build look older than any
// positive server build.
qint64 localBuild() {
  const QString text = VEKO_INTERFACE_INSTANCE().packageInfo.buildNumber;
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  if (!ok) throw NoticeError("the package build number is not known yet: " + text.toStdString());
  return value;
}

void showNoticeDialog(const QPointer<QWidget>& context, const tixo::Json& body, bool enableExit) {
  maintenance_notice::showDialog(context.data(), body, enableExit);
}

void showNoticePage(const tixo::Json& body, bool enableExit) {
  tixo::shell::navigator().push(tixo::routes::MaintenanceArgs{
      .data = QString::fromStdString(tixo::jsonText(body)), .enableExit = enableExit});
}

void handleMaintenance(const tixo::Json& body, const QPointer<QWidget>& context) {
  const QString showType = textMember(noticeOf(body), "showtype");
  if (showType == kPopup) {
    showNoticeDialog(context, body, false);
  } else if (showType == kFullScreen) {
    showNoticePage(body, false);
  }
}

// Takes its arguments by value, since they must outlive the suspension at the co_await; a
// reference could dangle by then.
QCoro::Task<> handleNewVersion(tixo::Json body, QPointer<QWidget> context) {
  const tixo::Json notice = noticeOf(body);
  // Checked first, so a notice for other platforms neither resets the flags nor needs a valid
  // build number.
  if (!platformsOf(notice).contains(platformTag())) co_return;
  const bool enableExit = boolMember(notice, "enable_exit");
  const QString showType = textMember(notice, "showtype");
  const QString code = textMember(notice, "code");

  // A new day (or a new notice) starts the "shown today" flags afresh.
  const QString key = dayKey(code);
  // Only names starting with the "read" prefix are cleared; the "no more show" flags are keyed by
  // the notice code without the day and survive.
  if (prefs::getVekoPreferString(QString::fromLatin1(kLastName), QString(), QString()) != key) {
    prefs::setVekoPreferString(QString::fromLatin1(kLastName), QString(), QString(), key);
    prefs::removeVekoPreferByPrefix({QString::fromLatin1(kReadName)});
  }

  // Strictly older: local 120 against 121 is outdated, 121 against 121 is not.
  const bool outdated = localBuild() < serverBuildOf(notice);
  const bool show = !prefs::getVekoPreferBool(QString::fromLatin1(kReadName), showType, key) &&
                    !prefs::getVekoPreferBool(QString::fromLatin1(kNoMoreShowName), showType, code);
  if (!show || !outdated) co_return;
  if (showType == kPopup) {
    // The flag is stored before the dialog opens, under the same name, show type and key that the
    // test above reads.
    auto storing = prefs::setVekoPreferBool(QString::fromLatin1(kReadName), showType, key, true);
    co_await storing;
    showNoticeDialog(context, body, enableExit);
  } else if (showType == kFullScreen) {
    // No "shown" flag: the page comes back on every check until the update.
    showNoticePage(body, enableExit);
  }
}

// The built-in sample of a test announcement: it names no real platform.
tixo::Json sampleTestNotice() {
  return tixo::Json{{"message", "newversion_test"},
                    {"data",
                     {{"code", "newversion_test"},
                      {"showtype", "POPUP"},
                      {"enable_exit", true},
                      {"buildnember", 0},
                      {"platform", tixo::Json::array({"TEST"})}}}};
}

}  // namespace

// Joining day and code makes the key change when either does, which is what triggers the reset in
// handleNewVersion.
QString dayKey(const QString& noticeCode) {
  return VEKO_INTERFACE_PROVIDER::_todayCode() + QLatin1Char(':') + noticeCode;
}

// Upper case because the lookup in the notice's platform list is exact: an entry "windows" would
// not match "WINDOWS".
QString platformTag() { return tixo::platform::platformName().toUpper(); }

void tixoServiceCheck(QWidget* context) {
  tixo::detach(runServiceCheck(QPointer<QWidget>(context)), QStringLiteral("tixoServiceCheck"));
}

// The helper lives in this coroutine until the call has finished. The QPointer turns null if the
// screen is destroyed during the wait.
QCoro::Task<> runServiceCheck(QPointer<QWidget> context) {
  tixo::api::HttpHelper helper;
  auto checking = helper.checkServer();
  tixo::api::ServiceStatusResult result = co_await checking;
  auto handling = handleServiceStatus(std::move(result), context);
  co_await handling;
}

QCoro::Task<> handleServiceStatus(tixo::api::ServiceStatusResult result, QPointer<QWidget> context) {
  try {
    switch (result.state) {
      case TixoServiceStatus::running:
        tixoDebugPrint(tixo::api::toString(result.state));
        break;
      case TixoServiceStatus::maintenance:
        tixoDebugPrint(tixo::api::toString(result.state));
        handleMaintenance(result.data.value_or(tixo::Json::object()), context);
        break;
      case TixoServiceStatus::newversion: {
        tixoDebugPrint(tixo::api::toString(result.state));
        auto handling = handleNewVersion(result.data.value_or(tixo::Json::object()), context);
        co_await handling;
        break;
      }
      // Ignores the answer's own data and runs the sample through the normal path, where its
      // platform "TEST" has to match like any other.
      case TixoServiceStatus::newversion_test: {
        auto handling = handleNewVersion(sampleTestNotice(), context);
        co_await handling;
        break;
      }
      case TixoServiceStatus::broken:
      case TixoServiceStatus::unknown:
        break;
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("tixoServiceCheck: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace tixo::widgets::service_check
