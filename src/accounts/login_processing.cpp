#include "accounts/login_processing.h"

#include "accounts/flush_local_data.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "socket/veko_socketservice_provider.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <exception>

namespace tixo::accounts {

namespace {

// The presence that announces the new login; the socket service adds
// issubwindow and uuid and forces usercode when it sends it.
tixo::Json loginPresence(const VEKO_INTERFACE_PROVIDER& holder) {
  const UserPtr& me = holder.userinfo;
  tixo::Json map = tixo::Json::object();
  map["connectionCode"] = "msc";
  map["buildnumber"] = holder.buildnumber;
  map["description"] = "LOGIN()";
  map["usercode"] = me ? me->userCode.toStdString() : std::string("0");
  map["username"] = me ? me->userName.toStdString() : std::string();
  map["groupcode"] = "grouplist";
  map["roomcode"] = "";
  map["msgcode"] = "";
  map["state"] = "online";
  return map;
}

void setStep(VEKO_INTERFACE_PROVIDER& holder, const char* tag) {
  holder.setProcessingLabel(std::nullopt, true, QString::fromLatin1(tag));
}

// The record in a log line: the stored form without the e-mail address.
QString loggableUser(const User& user) {
  tixo::Json map = user.toJson();
  if (map.contains("email")) map["email"] = "***";
  return QString::fromStdString(tixo::jsonText(map));
}

// Whether the cache holds this user's login (its one veko_user row is hers).
QCoro::Task<bool> cacheIsOf(QString usercode) {
  try {
    auto reading = VekoDatabaseHelper::instance().queryAllRows(QString::fromLatin1(tixo::store::table::user),
                                                               QStringLiteral("usercode ASC"));
    const VekoDatabaseHelper::Rows rows = co_await reading;
    if (rows.size() != 1) co_return false;
    const auto code = rows.front().find("usercode");
    if (code == rows.front().end()) co_return false;
    const QString stored = code->is_string() ? QString::fromStdString(code->get<std::string>())
                                             : QString::fromStdString(tixo::jsonText(*code));
    co_return stored == usercode;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("로그인: 저장된 사용자 확인 실패: ") + QString::fromUtf8(e.what()));
    co_return false;
  }
}

QCoro::Task<> runLogin(UserPtr user) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  holder.isLoginProcess = true;
  setStep(holder, "LOGIN_OK");
  tixoDebugPrint(QStringLiteral("로그인 성공 ") + loggableUser(*user));
  holder.userinfo = user;

  VekoDatabaseHelper::Row row = VekoDatabaseHelper::Row::object();
  row["usercode"] = user->userCode.toStdString();
  row["data"] = tixo::jsonText(user->toJson());

  // A sign-in of the user whose cache this is (after the service refused her
  // credential, or a start that found none) keeps her cache: the tables and
  // preferences stay and the load fetches what changed. Anyone else's login
  // starts from an empty cache.
  auto checking = cacheIsOf(user->userCode);
  const bool keepCache = co_await checking;
  holder.loginKeepsCache = keepCache;
  if (keepCache) {
    tixoDebugPrint(QStringLiteral("로컬 데이터 유지 (같은 사용자의 로그인)"));
  } else {
    tixoDebugPrint(QStringLiteral("기존 로컬 데이터 삭제( 로그인 성공된 캐이스)"));
  }
  auto flush = flushLocalData({}, keepCache);
  co_await flush;

  auto insert =
      VekoDatabaseHelper::instance().insert(QStringLiteral("veko_user"), QStringLiteral("usercode"), row);
  const qint64 inserted = co_await insert;
  if (inserted < 0) {
    // The load reads the user from this row: without it the login cannot
    // complete, and going on would leave a half-logged-in process.
    throw std::runtime_error("the logged-in user could not be stored");
  }

  BOX_INTERFACE_INSTANCE().userBoxPool.clear();
  BOX_INTERFACE_INSTANCE().userRCVBoxPool.clear();

  setStep(holder, "FETCHING_SART");
  auto load = holder.loadAppInitData(QStringLiteral("로그인()"));
  co_await load;

  setStep(holder, "FETCHING_END");
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_PROVIDER::instance();
  socket.presenceMap = tixo::socket::makeSocketMessage(loginPresence(holder));
  auto send = socket.sendSignal(socket.presenceMap);
  co_await send;

  setStep(holder, "DONE");
  holder.setIsLoginState(true);
  setStep(holder, "END");
}

}  // namespace

QCoro::Task<> loginProcessing(UserPtr user) {
  const QString code = user ? user->userCode : QStringLiteral("0");
  tixoDebugPrint(QStringLiteral("로그인 프로세싱 시작 ") + code);
  if (code == QLatin1String("0")) co_return;

  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  std::exception_ptr failure;
  try {
    auto run = runLogin(std::move(user));
    co_await run;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A failed login must not leave the processing form up for ever: the
    // flag goes down, the label returns to its resting text and the caller
    // gets the failure.
    holder.isLoginProcess = false;
    holder.loginKeepsCache = false;
    setStep(holder, "END");
    std::rethrow_exception(failure);
  }
}

}  // namespace tixo::accounts
