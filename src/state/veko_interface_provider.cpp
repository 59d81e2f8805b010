/*
 * Creates the one state holder, fills its placeholder records and connects it to the local
 * database and the endpoint clients. The preferences store arrives later: instance() keeps asking
 * for it until prefs is set, and until then the login flag reads as false and its writes are
 * skipped. The game and commercial flags take another path, through the shared preference
 * functions, with a field that follows. Setters change their field before they emit changed(), so
 * listeners read the new value.
 */
#include "state/veko_interface_provider.h"

#include "api/http_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/preferences.h"
#include "foundation/preferences_store.h"
#include "store/veko_database_helper.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>
#include <utility>

namespace {

namespace prefs_api = tixo::foundation::lib_veko_data_shared_preference;

// Both flags are stored under the key scheme with the parts "0" and "0".
const QString& flagPart() {
  static const QString zero = QStringLiteral("0");
  return zero;
}

const QString& loginStateKey() {
  static const QString key = QStringLiteral("isLoginState");
  return key;
}

// The member map the holder's user records start from: nobody, in no group.
tixo::Json defaultUserMap() {
  tixo::Json map = tixo::Json::object();
  map["groupcode"] = "0";
  map["usercode"] = "0";
  map["userrelations"] = tixo::Json::array();
  for (const char* key : {"email", "username", "userdesc", "usertype", "userdept", "subject", "usergrade",
                          "userclass", "usernumber", "userinserttime", "usermodifytime"}) {
    map[key] = "";
  }
  return map;
}

}  // namespace

// Nothing the constructor runs may call instance(), because entering a function-local static again
// while it is being initialized is undefined.
VEKO_INTERFACE_PROVIDER& VEKO_INTERFACE_PROVIDER::instance() {
  static auto* provider = new VEKO_INTERFACE_PROVIDER;  // lives as long as the process
  // Runs at every call, so a request that failed, or was turned away on another thread, is tried
  // again by a later one.
  provider->requestPreferences();
  return *provider;
}

VEKO_INTERFACE_PROVIDER::VEKO_INTERFACE_PROVIDER()
    : deviceInfoPlugin(&tixo::platform::deviceInfoPlugin()),
      databaseHelper(&VekoDatabaseHelper::instance()),
      apiClient(std::make_unique<tixo::api::HttpHelper>()),
      processingLabel(getLocalizedLabel(QStringLiteral("login"))) {
  currentGroupInfo = GroupMain::placeholder();
  accountUser = User::fromJson(defaultUserMap());
  userinfo = User::fromJson(defaultUserMap());
  tixo::Json unknown = defaultUserMap();
  // The unknown user keeps user code "0" but carries no group code in its map, unlike the two
  // records above.
  unknown.erase("groupcode");
  unknown["username"] = getLocalizedLabel(QStringLiteral("unknown_user")).toStdString();
  unknownUser = User::fromJson(unknown);
  // The store asks this holder whether the process is a sub window, and
  // reports a reset older schema and the progress of login-time writes.
  databaseHelper->setSubWindowSource([this] { return issubwindow; });
  // The endpoint clients read the held groups and package information.
  tixo::api::heldState().userGroups = [this] { return userGroups; };
  // The written return type matters: without it the lambda would return a copy, and a client's
  // change would not reach the holder. The bare this stays valid because instance() never deletes
  // the holder.
  tixo::api::heldState().packageInfo = [this]() -> tixo::api::PackageInfo& { return packageInfo; };
  // Only raises the two flags; listeners are not notified here and see them at the next changed().
  connect(databaseHelper, &VekoDatabaseHelper::olderSchemaWasReset, this, [this] {
    isLoginProcess = true;
    isDatabaseReset = true;
  });
  // With this as the context object, Qt runs the lambda in the holder's thread, queued when the
  // signal is emitted from another one.
  connect(databaseHelper, &VekoDatabaseHelper::loginWriteProgress, this,
          [this](const QString& label) { setProcessingLabel(label, true); });
}

// Defined here because the header only declares HttpHelper, and destroying the unique_ptr needs
// the complete type.
VEKO_INTERFACE_PROVIDER::~VEKO_INTERFACE_PROVIDER() = default;

// --- preferences ---

void VEKO_INTERFACE_PROVIDER::requestPreferences() {
  if (!installed_ || prefs || requestingPrefs_) return;
  // Coroutines run on the UI thread only; a call from elsewhere leaves the
  // request to the next UI-thread call.
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  // Set before the coroutine starts, since it may run to its end inside the detach line and clear
  // the flag. Set afterwards, the flag would stay up and block every later request.
  requestingPrefs_ = true;
  tixo::detach(requestOnce(this), QStringLiteral("VEKO_INTERFACE_PROVIDER.initialize"));
}

QCoro::Task<> VEKO_INTERFACE_PROVIDER::requestOnce(VEKO_INTERFACE_PROVIDER* holder) {
  try {
    auto initializing = holder->initialize();
    co_await initializing;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("VEKO_INTERFACE_PROVIDER.initialize() failed: ") +
                   QString::fromUtf8(e.what()));
  }
  // Reached after success and after a logged failure alike, so that a failed request can be
  // repeated.
  holder->requestingPrefs_ = false;
}

QCoro::Task<> VEKO_INTERFACE_PROVIDER::initialize() {
  auto asking = tixo::PreferencesStore::getInstance();
  tixo::PreferencesStore* store = co_await asking;
  // A null store leaves prefs unset, which keeps requestPreferences() willing to ask again.
  if (store) prefs = store;
}

QCoro::Task<> VEKO_INTERFACE_PROVIDER::loadFromPrefs() {
  isLoginState_ = prefs ? prefs->getBool(loginStateKey()).value_or(false) : false;
  co_return;
}

QCoro::Task<> VEKO_INTERFACE_PROVIDER::_saveToPrefs(bool value) {
  if (prefs) prefs->setBool(loginStateKey(), value);  // the store persists it in the background
  co_return;
}

// --- flags ---

void VEKO_INTERFACE_PROVIDER::notifySwallowing(const char* what) {
  try {
    Q_EMIT changed();
  } catch (const std::exception& e) {
    tixoDebugPrint(QString::fromLatin1(what) + QStringLiteral(": a listener failed: ") +
                   QString::fromUtf8(e.what()));
  } catch (...) {
    tixoDebugPrint(QString::fromLatin1(what) + QStringLiteral(": a listener failed"));
  }
}

void VEKO_INTERFACE_PROVIDER::setIsLoginState(bool value) {
  isLoginState_ = value;
  Q_EMIT changed();
  tixo::detach(_saveToPrefs(value), QStringLiteral("VEKO_INTERFACE_PROVIDER._saveToPrefs"));
}

void VEKO_INTERFACE_PROVIDER::setKbdfocused(const QVariant& /*value*/) {
  // Qt has no build phase during which a change notification must wait for
  // the frame to end, so listeners hear of it at once.
  notifySwallowing("kbdfocused");
}

// Not const, because reading may write: the preference decides the answer and isGame_ is only
// brought into line with it.
bool VEKO_INTERFACE_PROVIDER::isGame() {
  const bool stored = prefs_api::getVekoPreferBool(QStringLiteral("GAME_FLAG"), flagPart(), flagPart());
  if (stored != isGame_) isGame_ = stored;
  return stored;
}

void VEKO_INTERFACE_PROVIDER::setIsGame(bool value) {
  tixo::detach(prefs_api::setVekoPreferBool(QStringLiteral("GAME_FLAG"), flagPart(), flagPart(), value),
               QStringLiteral("VEKO_INTERFACE_PROVIDER.isGame"));
  isGame_ = value;
}

bool VEKO_INTERFACE_PROVIDER::isOnCommercial() {
  const bool stored =
      prefs_api::getVekoPreferBool(QStringLiteral("ADVERTISEMENT_FLAG"), flagPart(), flagPart());
  if (stored != isOnCommercial_) isOnCommercial_ = stored;
  return stored;
}

void VEKO_INTERFACE_PROVIDER::setIsOnCommercial(bool value) {
  // The write is started before changed() goes out, because a listener calling isOnCommercial() is
  // answered from the preference and not from the field.
  tixo::detach(
      prefs_api::setVekoPreferBool(QStringLiteral("ADVERTISEMENT_FLAG"), flagPart(), flagPart(), value),
      QStringLiteral("VEKO_INTERFACE_PROVIDER.isOnCommercial"));
  isOnCommercial_ = value;
  Q_EMIT changed();
}

void VEKO_INTERFACE_PROVIDER::setAuto_navigation_flag(bool value) {
  // Also ends the recursion when a listener sets the same value again from within the
  // notification.
  if (value == auto_navigation_flag_) return;
  auto_navigation_flag_ = value;
  notifySwallowing("auto_navigation_flag");
}

void VEKO_INTERFACE_PROVIDER::setUpdateState(int value) {
  // There is no check for an equal value: setting 3 twice notifies twice, so a listener must not
  // set the state again unconditionally.
  updateState_ = value;
  notifySwallowing("updateState");
}

QCoro::Task<int> VEKO_INTERFACE_PROVIDER::setAppBadgeCount(QString /*description*/) { co_return 0; }

// --- processing label ---

QString VEKO_INTERFACE_PROVIDER::processingLabelForTag(const QString& tag) {
  // Tags match by exact case and spelling, including "FETCHING_SART" as written below. An empty or
  // unlisted tag, such as "start", falls through to the last text.
  if (tag == QLatin1String("START"))
    return getLocalizedLabel(QStringLiteral("login")) + QStringLiteral("···");
  if (tag == QLatin1String("LOGIN")) return getLocalizedLabel(QStringLiteral("waiting_message"));
  if (tag == QLatin1String("LOGIN_OK"))
    return getLocalizedLabel(QStringLiteral("사용자 정보가 확인되었습니다."));
  if (tag == QLatin1String("FETCHING_SART"))
    return getLocalizedLabel(QStringLiteral("채팅 데이터를 가져오고 있습니다."));
  if (tag == QLatin1String("CHAT_SETUP")) return getLocalizedLabel(QStringLiteral("데이터 설정 중."));
  if (tag == QLatin1String("FETCHING_END")) return getLocalizedLabel(QStringLiteral("마무리 중입니다."));
  if (tag == QLatin1String("DONE")) return getLocalizedLabel(QStringLiteral("complete"));
  if (tag == QLatin1String("END")) return getLocalizedLabel(QStringLiteral("login"));
  return getLocalizedLabel(QStringLiteral("작업 중"));
}

void VEKO_INTERFACE_PROVIDER::setProcessingLabel(std::optional<QString> message, bool notifyFlag,
                                                 const QString& tag) {
  if (!notifyFlag) return;
  // A message that is present but empty still counts as given and blanks the label; only nullopt
  // turns to the tag, so nullopt with "DONE" shows the localized "complete".
  processingLabel = message ? *std::move(message) : processingLabelForTag(tag);
  Q_EMIT changed();
}

// --- shared caches ---

void VEKO_INTERFACE_PROVIDER::setMealDataBuffer(const tixo::Json& meal) {
  // Compared as texts: one side may carry the code as a number.
  const QString code = tixo::valueText(meal, "groupcode");
  // The non-const reference lets the assignment replace the entry where it stands, keeping the
  // order. Filled only through here, the buffer holds one entry per group code.
  for (tixo::Json& entry : mealDataBuffer) {
    if (tixo::valueText(entry, "groupcode") == code) {
      entry = meal;
      return;
    }
  }
  mealDataBuffer.append(meal);
}

// --- process-wide dates ---

tixo::DateTime VEKO_INTERFACE_PROVIDER::_todayObject() {
  // Read once: a process that runs past midnight keeps the day of the first call.
  static const tixo::DateTime today = tixo::DateTime::now();
  return today;
}

QString VEKO_INTERFACE_PROVIDER::_todayCode() {
  static const QString code = [] {
    // Derived from _todayObject() and not from a second clock reading, so both name the same day
    // even if their first calls fall on either side of midnight. The padding keeps eight digits: 7
    // March 2024 gives "20240307".
    const tixo::DateTime::Fields f = _todayObject().toLocal().fields();
    return QString::asprintf("%04d%02d%02d", f.year, f.month, f.day);
  }();
  return code;
}
