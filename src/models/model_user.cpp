#include "models/model_user.h"

#include "foundation/api_base.h"
#include "foundation/json_write.h"
#include "foundation/string_intern.h"
#include "models/model_user_hooks.h"
#include "models/record_error.h"
#include "models/user_json_read.h"

#include <QStringBuilder>

#include <algorithm>
#include <utility>

namespace rr = tixo::user_json_read;

namespace {

constexpr std::string_view kRecord = "User";

// The picture code that names the default picture.
const QString& defaultImageCode() {
  static const QString code = QStringLiteral("default");
  return code;
}

// "https://<api>/getimage": the start of every picture address.
QString getimageBase() { return tixo::api::apiUrl(QStringLiteral("getimage")).toString(); }

QString addressFrom(const QString& base, QLatin1StringView type, const QString& code) {
  // At its exact size: every member keeps three of these.
  return base % QLatin1StringView("?type=") % type % QLatin1StringView("&code=") % code;
}

// The picture code of a "userimage"/"userimagebg" value: split at ".", the
// first empty piece (if any) dropped, the first remaining piece; "default"
// when the value is absent, null or empty, or nothing remains.
QString imageCodeFromValue(tixo::JsonView v) {
  if (v.isNullOrAbsent()) return defaultImageCode();
  const QString text = v.text();
  QStringList pieces = text.split(QLatin1Char('.'));
  const qsizetype firstEmpty = pieces.indexOf(QString());
  if (firstEmpty >= 0) pieces.removeAt(firstEmpty);
  if (pieces.isEmpty()) return defaultImageCode();
  return pieces.front();
}

// "groupcode": a whole number gives its digits, a text is taken as it is,
// anything else gives "0".
QString groupCodeFromValue(tixo::JsonView v) {
  if (v.isInteger() || v.isString()) return v.text();
  return QStringLiteral("0");
}

// "userclass"/"usernumber": any present value but null becomes its text.
QString looseText(tixo::JsonView v) {
  if (v.isNullOrAbsent()) return QString();
  if (v.isString()) return v.string();
  return v.text();
}

// The text of a value for setFromMap; a null value leaves the field.
void setTextIfNotNull(tixo::JsonView map, std::string_view key, QString& field) {
  const tixo::JsonView v = map[key];
  if (v.isAbsent() || v.isNull()) return;
  field = v.isString() ? v.string() : v.text();
}

tixo::DateTime parsedOrNow(const QString& text) {
  if (auto parsed = tixo::DateTime::tryParse(QStringView(text))) return *parsed;
  return tixo::DateTime::now();
}

}  // namespace

// --- construction ---

User::User() {
  const QString base = getimageBase();
  userImage = addressFrom(base, QLatin1StringView("user"), defaultImageCode());
  userImageThumb = addressFrom(base, QLatin1StringView("userthumb"), defaultImageCode());
  userImageBg = addressFrom(base, QLatin1StringView("user_bg"), defaultImageCode());
}

User::User(Init init)
    : resultCode(std::move(init.resultCode)),
      accountProvider(std::move(init.accountProvider)),
      hasPassword(init.hasPassword),
      userEmail(std::move(init.userEmail)),
      resultMessage(std::move(init.resultMessage)),
      groupCode(std::move(init.groupCode)),
      userCode(std::move(init.userCode)),
      userName(std::move(init.userName)),
      userDesc(std::move(init.userDesc)),
      userGrade(std::move(init.userGrade)),
      userClass(std::move(init.userClass)),
      userNumber(std::move(init.userNumber)),
      userImage(std::move(init.userImage)),
      userImageThumb(std::move(init.userImageThumb)),
      userImageBg(std::move(init.userImageBg)),
      userType(std::move(init.userType)),
      userDept(std::move(init.userDept)),
      userDuty(std::move(init.userDuty)),
      userSubject(std::move(init.userSubject)),
      userIsNew(std::move(init.userIsNew)),
      userClassOld(std::move(init.userClassOld)),
      userNumberOld(std::move(init.userNumberOld)),
      del_yn(std::move(init.del_yn)),
      isDeleted(init.isDeleted),
      relationUserCodes(std::move(init.relationUserCodes)),
      blockersUserCodes(std::move(init.blockersUserCodes)),
      blockedUserCodes(std::move(init.blockedUserCodes)),
      userRoomOur(std::move(init.userRoomOur)),
      userInsertTime(std::move(init.userInsertTime)),
      userModifyTime(std::move(init.userModifyTime)),
      searching_table(std::move(init.searching_table)) {}

// --- reading ---

QString User::imageBase() { return getimageBase(); }

UserPtr User::fromJson(tixo::JsonView map) { return fromJson(map, getimageBase()); }

UserPtr User::fromJson(tixo::JsonView map, const QString& base, tixo::StringIntern* intern) {
  const auto shared = [intern](QString text) { return intern ? intern->intern(text) : text; };
  auto u = std::shared_ptr<User>(new User(NoDefaults{}));
  u->userCode = map.textOr("usercode", QStringLiteral("0"));

  u->relationUserCodes = rr::codeList(kRecord, map, "relationusercodes");
  u->relationUserCodes.removeAll(u->userCode);  // never holds its own code
  u->blockersUserCodes = rr::codeList(kRecord, map, "blockersusercodes");
  u->blockedUserCodes = rr::codeList(kRecord, map, "blockedusercodes");

  const QString imageCode = imageCodeFromValue(map["userimage"]);
  u->userImage = addressFrom(base, QLatin1StringView("user"), imageCode);
  u->userImageThumb = addressFrom(base, QLatin1StringView("userthumb"), imageCode);
  u->userImageBg = addressFrom(base, QLatin1StringView("user_bg"), imageCodeFromValue(map["userimagebg"]));

  u->groupCode = shared(groupCodeFromValue(map["groupcode"]));

  u->userName = rr::textOrNull(kRecord, map, "username");
  u->userType = shared(rr::textOrNull(kRecord, map, "usertype"));
  u->userDept = shared(rr::textOrNull(kRecord, map, "userdept"));
  u->userDuty = shared(rr::textOrNull(kRecord, map, "userduty"));
  u->userSubject = shared(rr::textOrNull(kRecord, map, "subject"));
  u->userDesc = rr::textOrNull(kRecord, map, "userdesc");
  u->userGrade = shared(rr::textOrNull(kRecord, map, "usergrade"));

  u->userClass = shared(looseText(map["userclass"]));
  u->userNumber = shared(looseText(map["usernumber"]));

  // Only the number 1 means "has a password"; the JSON value true does not.
  const tixo::JsonView hasPassword = map["haspassword"];
  if (!hasPassword.isAbsent()) u->hasPassword = rr::isNumberOne(hasPassword);

  u->resultCode = map.textOr("resultcode", QString());
  u->accountProvider = map.textOr("provider", QString());
  u->userEmail = rr::textOrNull(kRecord, map, "email");
  u->resultMessage = rr::textOrNull(kRecord, map, "message");

  u->userIsNew = shared(rr::textOrNull(kRecord, map, "isnew", QStringLiteral("0")));
  u->userClassOld = shared(rr::textOrNull(kRecord, map, "userclassold"));
  u->userNumberOld = shared(rr::textOrNull(kRecord, map, "usernumberold"));
  u->userRoomOur = shared(rr::textOrNull(kRecord, map, "userroomour"));
  u->userInsertTime = shared(rr::textOrNull(kRecord, map, "userinserttime"));
  u->userModifyTime = shared(rr::textOrNull(kRecord, map, "usermodifytime"));

  u->del_yn = shared(rr::textOrNull(kRecord, map, "del_yn", QStringLiteral("N")));
  u->isDeleted = u->del_yn == QLatin1StringView("Y");
  return u;
}

UserPtr User::fromJson(const tixo::Json& map) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  return fromJson(doc.root());
}

// --- writing ---

tixo::Json User::toJson() const {
  using rr::toJson;
  tixo::Json j = tixo::Json::object();
  j["resultcode"] = toJson(resultCode);
  j["message"] = toJson(resultMessage);
  j["groupcode"] = toJson(groupCode);
  j["provider"] = toJson(accountProvider);
  j["email"] = toJson(userEmail);
  if (hasPassword.has_value()) {
    j["haspassword"] = *hasPassword ? tixo::Json(1) : tixo::Json(false);
  } else {
    j["haspassword"] = nullptr;
  }
  j["usercode"] = toJson(userCode);
  j["username"] = toJson(userName);
  j["userdesc"] = toJson(userDesc);
  j["usergrade"] = toJson(userGrade);
  j["userclass"] = toJson(userClass);
  j["usernumber"] = toJson(userNumber);
  j["userimage"] = toJson(tixo::models::model_user::imageCodeOf(userImage));
  j["userimagebg"] = toJson(tixo::models::model_user::imageCodeOf(userImageBg));
  j["usertype"] = toJson(userType);
  j["userdept"] = toJson(userDept);
  j["userduty"] = toJson(userDuty);
  j["subject"] = toJson(userSubject);
  j["isnew"] = toJson(userIsNew);
  j["userclassold"] = toJson(userClassOld);
  j["usernumberold"] = toJson(userNumberOld);
  j["relationusercodes"] = toJson(relationUserCodes);
  j["blockedusercodes"] = toJson(blockedUserCodes);
  j["blockersusercodes"] = toJson(blockersUserCodes);
  j["userroomour"] = toJson(userRoomOur);
  // The held state is written back as it is (an account waiting for the
  // identity check stays "P"), and "Y" whenever the record is deleted, so
  // that a stored or re-sent record does not turn a pending account active.
  j["del_yn"] = toJson(isDeleted ? QStringLiteral("Y") : del_yn);
  j["userinserttime"] = toJson(userInsertTime);
  j["usermodifytime"] = toJson(userModifyTime);
  return j;
}

// --- updating ---

void User::setFromMap(tixo::JsonView map) {
  if (map.contains("groupcode")) {
    const tixo::JsonView v = map["groupcode"];
    groupCode = v.isNull() ? QStringLiteral("0") : (v.isString() ? v.string() : v.text());
  }
  setTextIfNotNull(map, "provider", accountProvider);
  setTextIfNotNull(map, "email", userEmail);
  setTextIfNotNull(map, "message", resultMessage);
  setTextIfNotNull(map, "username", userName);
  setTextIfNotNull(map, "userdesc", userDesc);
  setTextIfNotNull(map, "usergrade", userGrade);
  setTextIfNotNull(map, "userclass", userClass);
  setTextIfNotNull(map, "usernumber", userNumber);
  setTextIfNotNull(map, "usertype", userType);
  setTextIfNotNull(map, "userdept", userDept);
  setTextIfNotNull(map, "userduty", userDuty);
  setTextIfNotNull(map, "subject", userSubject);
  setTextIfNotNull(map, "isnew", userIsNew);
  setTextIfNotNull(map, "userclassold", userClassOld);
  setTextIfNotNull(map, "usernumberold", userNumberOld);
  setTextIfNotNull(map, "userinserttime", userInsertTime);
  setTextIfNotNull(map, "usermodifytime", userModifyTime);

  if (map.contains("haspassword")) hasPassword = rr::isNumberOne(map["haspassword"]);

  // Cell edits carry whole picture codes: no splitting at "." here.
  const struct {
    std::string_view key;
    QLatin1StringView type;
    QString User::*field;
  } images[] = {
      {"userimage", QLatin1StringView("user"), &User::userImage},
      {"userimagethumb", QLatin1StringView("userthumb"), &User::userImageThumb},
      {"userimagebg", QLatin1StringView("user_bg"), &User::userImageBg},
  };
  for (const auto& image : images) {
    const tixo::JsonView v = map[image.key];
    if (v.isNullOrAbsent()) continue;
    this->*image.field = addressFrom(getimageBase(), image.type, v.text());
  }

  if (map.contains("relationusercodes")) relationUserCodes = rr::codeList(kRecord, map, "relationusercodes");
  if (map.contains("blockersusercodes")) blockersUserCodes = rr::codeList(kRecord, map, "blockersusercodes");
  if (map.contains("blockedusercodes")) blockedUserCodes = rr::codeList(kRecord, map, "blockedusercodes");

  if (map.contains("searching_table")) searching_table = rr::requiredText(kRecord, map, "searching_table");

  if (map.contains("del_yn")) {
    setTextIfNotNull(map, "del_yn", del_yn);
    isDeleted = del_yn == QLatin1StringView("Y");
  }
}

void User::setFromMap(const tixo::Json& map) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  setFromMap(doc.root());
}

void User::setUserData(const User& other) {
  if (other.userCode != userCode) throw tixo::RecordError("Cannot set data from another user code.");
  if (&other == this) return;
  accountProvider = other.accountProvider;
  hasPassword = other.hasPassword;
  userEmail = other.userEmail;
  resultMessage = other.resultMessage;
  groupCode = other.groupCode;
  userName = other.userName;
  userDesc = other.userDesc;
  userGrade = other.userGrade;
  userClass = other.userClass;
  userNumber = other.userNumber;
  userImage = other.userImage;
  userImageThumb = other.userImageThumb;
  userImageBg = other.userImageBg;
  userType = other.userType;
  userDept = other.userDept;
  userDuty = other.userDuty;
  userSubject = other.userSubject;
  userIsNew = other.userIsNew;
  userClassOld = other.userClassOld;
  userNumberOld = other.userNumberOld;
  del_yn = other.del_yn;
  isDeleted = other.isDeleted;
  // QStringList copies are values: a later change to one record's list
  // never reaches the other.
  relationUserCodes = other.relationUserCodes;
  blockersUserCodes = other.blockersUserCodes;
  blockedUserCodes = other.blockedUserCodes;
  userRoomOur = other.userRoomOur;
  userInsertTime = other.userInsertTime;
  userModifyTime = other.userModifyTime;
  searching_table = other.searching_table;
}

EdrUser User::toEdrUser() const {
  EdrUser e;
  e.groupcode = groupCode;
  e.usercode = userCode;
  e.usertype = userType;
  e.username = userName;
  e.userdesc = userDesc;
  e.usergrade = userGrade;
  e.userclass = userClass;
  e.usernumber = userNumber;
  e.userimage = userImage;
  e.userimagebg = userImageBg;
  e.insertdate = parsedOrNow(userInsertTime);
  e.modifydate = parsedOrNow(userModifyTime);
  e.del_yn = isDeleted ? QStringLiteral("Y") : QStringLiteral("N");
  return e;
}

QList<UserPtr> User::userRelations() {
  relationUserCodes.removeAll(userCode);
  QList<UserPtr> out;
  out.reserve(relationUserCodes.size());
  // A copy: a pool double may touch this record while we look members up.
  const QStringList codes = relationUserCodes;
  for (const QString& code : codes) {
    UserPtr found = tixo::models::model_hooks::pickUserFromPool(groupCode, code);
    if (!found || found->userCode == QLatin1StringView("0")) continue;
    out.push_back(std::move(found));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const UserPtr& a, const UserPtr& b) { return a->userName < b->userName; });
  return out;
}

UserType User::userTypeClass() const { return tixo::models::model_user::userTypeFromText(userType); }

// --- file-level functions ---

namespace tixo::models::model_user {

QString toString(UserType type) {
  switch (type) {
    case UserType::PRIMARY:
      return QStringLiteral("UserType.PRIMARY");
    case UserType::MEMBER:
      return QStringLiteral("UserType.MEMBER");
    case UserType::ASSOCIATE:
      return QStringLiteral("UserType.ASSOCIATE");
  }
  return QStringLiteral("UserType.ASSOCIATE");
}

UserType userTypeFromText(const QString& userType) {
  if (userType == QLatin1StringView("1")) return UserType::PRIMARY;
  if (userType == QLatin1StringView("2")) return UserType::MEMBER;
  return UserType::ASSOCIATE;
}

QString imageAddress(const QString& type, const QString& code) {
  return getimageBase() + QLatin1StringView("?type=") + type + QLatin1StringView("&code=") + code;
}

QString imageCodeOf(const QString& address) {
  static const QLatin1StringView kMark("code=");
  const qsizetype at = address.lastIndexOf(kMark);
  if (at < 0) return address;
  return address.mid(at + kMark.size());
}

bool isMe(const User& user) { return user.userCode == model_hooks::loggedInUser()->userCode; }
bool isNotMe(const User& user) { return !isMe(user); }

bool isMyCode(const std::optional<QString>& code) {
  if (!code) return false;
  return *code == model_hooks::loggedInUser()->userCode;
}
bool isNotMyCode(const std::optional<QString>& code) { return !isMyCode(code); }

bool isTeacher(const User& user) { return user.userType == QLatin1StringView("1"); }
bool isStudent(const User& user) { return user.userType == QLatin1StringView("2"); }
bool isGuest(const User& user) { return user.userType == QLatin1StringView("3"); }

bool isTeacherCode(const QString& code) {
  const UserPtr me = model_hooks::loggedInUser();
  const UserPtr member = model_hooks::pickUserFromPool(me->groupCode, code);
  return member && isTeacher(*member);
}

bool isFamilyUserCode(const QString& code) {
  return model_hooks::loggedInUser()->relationUserCodes.contains(code);
}

}  // namespace tixo::models::model_user
