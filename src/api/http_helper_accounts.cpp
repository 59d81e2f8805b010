/*
 * Builds the requests of the account and user operations and reads their answers into records, raw
 * JSON or a single code. Most operations fill form fields or a JSON body, choose a failure line
 * shape in an Endpoint, and pass both to callEndpoint with one of the readers from the unnamed
 * namespace. The two list uploads post directly instead, because they must throw on a refused
 * status. Several reads take the sender from the signed-in user of the model hooks, where the code
 * "0" means nobody. installAccountsHooks closes the circle by giving the record layer a fetch that
 * runs getGroupUsers on a client of its own.
 */
#include "api/http_helper_accounts.h"

#include "api/answer_shapes.h"
#include "api/endpoint_call.h"

#include "api/http_helper.h"
#include "api/http_helper_utils.h"
#include "foundation/debug_channels.h"
#include "models/model_group_hooks.h"
#include "models/model_user_hooks.h"

#include <utility>

namespace tixo::api {

using answer_shapes::recordsOf;
using answer_shapes::requireList;
using answer_shapes::wrongShape;

namespace {

// Compared both with the signed-in user's code and with codes in answers, where it marks an entry
// to drop.
const QString kNobody = QStringLiteral("0");

QList<UserPtr> usersOf(JsonView list, const QString& name) {
  return recordsOf<UserPtr>(list, name, [](JsonView m) { return User::fromJson(m); });
}

// Read afresh on each call, so a request carries the user signed in when it starts. The hook's
// result is dereferenced at once and must therefore point to a user even while nobody is signed
// in.
QString signedInUserCode() { return models::model_hooks::loggedInUser()->userCode; }

Result readResult(JsonView m) { return Result::fromJson(m); }
Registration readRegistration(JsonView m) { return Registration::fromJson(m); }
UserPtr readUser(JsonView m) { return User::fromJson(m); }

// The account calls: form style, the body-less failure line (the fields hold
// an address or a password), and a list of records on 200.
template <typename Record, typename Reader>
QCoro::Task<QList<Record>> accountCall(HttpApiClient& client, QString name, const char* path,
                                       FormFields fields, Reader read) {
  // The name has been moved into the endpoint here, so the reader below takes endpoint.name and
  // not name. This is a plain function that hands back the task of callEndpoint, and the client
  // passed in has to live until that task is done.
  const Endpoint endpoint{std::move(name), path, FailureShape::WithoutRequestBody};
  return callEndpoint(client, endpoint, std::move(fields),
                      endpoint_readers::listOf<Record>(endpoint.name, read));
}

// The user list answers.
auto userList(const QString& name) { return endpoint_readers::listOf<UserPtr>(name, readUser); }

// An answer kept whole, the one element of the result.
QList<Json> wholeAnswer(const HttpResult& result) {
  // No shape is required beyond valid JSON. Since the answer is wrapped, even a 200 answer of []
  // gives a list with one element, which keeps it distinct from the empty list of a failed call.
  const JsonDocument doc = HttpApiClient::readAnswer(result);
  return QList<Json>{doc.root().toJson()};
}

// The gzip member reads: a list of members without user code "0".
auto membersOf(QString name) {
  // The reader owns its copy of the name, because it runs after the function that made it has
  // returned. The filter works on the finished records: members with the codes "0", "12" and "0"
  // leave only "12".
  return [name = std::move(name)](const std::optional<JsonDocument>& doc) {
    QList<UserPtr> users = usersOf(requireList(endpoint_readers::unpacked(doc, name), name), name);
    users.removeIf([](const UserPtr& user) { return user->userCode == kNobody; });
    return users;
  };
}

// The first element's integer `code` of the admin manager's upload answers.
qint64 firstCode(const HttpResult& result, const QString& name) {
  // An answer of [{"code": 7}, {"code": 9}] gives 7; later elements are not looked at.
  const JsonDocument doc = HttpApiClient::readAnswer(result);
  const JsonView list = requireList(doc, name);
  const JsonView first = list.at(0);
  if (!first.isMap()) throw wrongShape(name, "the first element is not a JSON object");
  const JsonView code = first["code"];
  // Text such as "7" is refused, not converted. Big integers are excluded as well, because the
  // result has to fit a qint64.
  if (!code.isInteger() || code.isBigInteger()) throw wrongShape(name, "the member code is not an integer");
  return code.toInteger();
}

// The answer kept whole, written on a success line after `prefix`.
auto loggedAnswer(QString prefix) {
  // The prefix is captured by value since the reader outlives this call. The line must be printed
  // before value is moved into the result.
  return [prefix = std::move(prefix)](const HttpResult& result) {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    Json value = doc.root().toJson();
    tixoDebugPrint(prefix + mapTextForm(value));
    return std::optional<Json>(std::move(value));
  };
}

// The helper lives in this coroutine's frame until the fetch has finished. Returning the inner
// task directly would destroy the client while its request is still running.
QCoro::Task<QList<UserPtr>> fetchGroupUsers(QString groupCode, QString description, QString since) {
  HttpHelper helper;
  auto fetching = helper.getGroupUsers(std::move(groupCode), std::move(description), std::move(since));
  QList<UserPtr> users = co_await fetching;
  co_return users;
}

}  // namespace

// The hook receives a plain function pointer with no state, so nothing has to be kept alive for
// it.
void installAccountsHooks() { models::model_hooks::setGetGroupUsers(&fetchGroupUsers); }

// Each operation awaits named tasks only (never a temporary inside a larger
// expression) and reads its answer after the last suspension.

// --- account family ---

QCoro::Task<QList<UserPtr>> HttpHelperAccounts::loginUser(QString email, QString password) {
  // Both values go out as the caller typed them, with no trimming or check for empty text.
  FormFields fields{{QStringLiteral("email"), email}, {QStringLiteral("pass"), password}};
  auto calling =
      accountCall<UserPtr>(*this, QStringLiteral("loginUser"), Path::loginuser, std::move(fields), readUser);
  QList<UserPtr> users = co_await calling;
  co_return users;
}

QCoro::Task<QList<Result>> HttpHelperAccounts::regUser(QString email, QString password, QString usercode,
                                                       std::optional<QString> mailcode) {
  FormFields fields{{QStringLiteral("email"), email},
                    {QStringLiteral("pass"), password},
                    {QStringLiteral("usercode"), usercode}};
  // The test is for presence, not content: an empty mailcode that was passed is still sent as a
  // fourth field.
  if (mailcode) fields.append({QStringLiteral("mailcode"), *mailcode});
  auto calling =
      accountCall<Result>(*this, QStringLiteral("regUser"), Path::reguser, std::move(fields), readResult);
  QList<Result> results = co_await calling;
  co_return results;
}

QCoro::Task<QList<Result>> HttpHelperAccounts::passReset(QString email, QString newPassword,
                                                         std::optional<QString> mailcode) {
  // Unlike regUser, no user code is sent; the address alone names the account. The form has two
  // fields, or three with a mailcode.
  FormFields fields{{QStringLiteral("email"), email}, {QStringLiteral("pass"), newPassword}};
  if (mailcode) fields.append({QStringLiteral("mailcode"), *mailcode});
  auto calling =
      accountCall<Result>(*this, QStringLiteral("passReset"), Path::passreset, std::move(fields), readResult);
  QList<Result> results = co_await calling;
  co_return results;
}

QCoro::Task<QList<Result>> HttpHelperAccounts::delUser(QString email, QString usercode) {
  // Both values come from the caller; the signed-in user is not consulted.
  FormFields fields{{QStringLiteral("email"), email}, {QStringLiteral("usercode"), usercode}};
  auto calling =
      accountCall<Result>(*this, QStringLiteral("delUser"), Path::deluser, std::move(fields), readResult);
  QList<Result> results = co_await calling;
  co_return results;
}

QCoro::Task<QList<Registration>> HttpHelperAccounts::sendMail(QString receiver) {
  FormFields fields{{QStringLiteral("receiver"), receiver}};
  auto calling = accountCall<Registration>(*this, QStringLiteral("sendMail"), Path::sendmail,
                                           std::move(fields), readRegistration);
  QList<Registration> registrations = co_await calling;
  co_return registrations;
}

QCoro::Task<QList<Registration>> HttpHelperAccounts::sendMailCheck(QString receiver) {
  FormFields fields{{QStringLiteral("receiver"), receiver}};
  // Differs from sendMail in the path and the name used in messages; the field and the record type
  // are the same.
  auto calling = accountCall<Registration>(*this, QStringLiteral("sendMailCheck"), Path::sendmailck,
                                           std::move(fields), readRegistration);
  QList<Registration> registrations = co_await calling;
  co_return registrations;
}

QCoro::Task<QList<Registration>> HttpHelperAccounts::checkMailCode(QString receiver, QString mailcode) {
  FormFields fields{{QStringLiteral("receiver"), receiver}, {QStringLiteral("mailcode"), mailcode}};
  auto calling = accountCall<Registration>(*this, QStringLiteral("checkMailCode"), kCheckMailCodePath,
                                           std::move(fields), readRegistration);
  QList<Registration> registrations = co_await calling;
  co_return registrations;
}

QCoro::Task<> HttpHelperAccounts::removeToken() {
  tixoDebugPrint(QStringLiteral("삭제대상 토큰이 없습니다."));
  // The co_return makes this a coroutine, so callers can await it like the other operations
  // although it never suspends.
  co_return;
}

// --- user reads ---

QCoro::Task<QList<UserPtr>> HttpHelperAccounts::getUser(QString usercode) {
  const Endpoint endpoint{QStringLiteral("getUser"), Path::getuser};
  FormFields fields;
  const QString sender = signedInUserCode();
  // The field is left out for "0" instead of being sent with that value. Signed in as "12" and
  // asking for "30", the form is sendercode=12, usercode=30; signed out, it is usercode=30 alone.
  if (sender != kNobody) fields.append({QStringLiteral("sendercode"), sender});
  fields.append({QStringLiteral("usercode"), usercode});
  auto calling = callEndpoint(*this, endpoint, std::move(fields), userList(endpoint.name));
  QList<UserPtr> users = co_await calling;
  co_return users;
}

QCoro::Task<QList<UserPtr>> HttpHelperAccounts::getUserByGroupCode(QString groupcode, QString usercode,
                                                                   bool withretired) {
  // On this way withretired has no effect, because getUser takes no such choice. Only the exact
  // text "0" is diverted; an empty group code goes out with the request below.
  if (groupcode == kNobody) {
    auto asking = getUser(usercode);
    QList<UserPtr> users = co_await asking;
    co_return users;
  }
  const Endpoint endpoint{QStringLiteral("getUserByGroupCode"), Path::getuserbygroupcode};
  // In contrast to getUser, sendercode is sent even when it is "0". The flag travels as the word
  // true or false.
  FormFields fields{
      {QStringLiteral("sendercode"), signedInUserCode()},
      {QStringLiteral("groupcode"), groupcode},
      {QStringLiteral("usercode"), usercode},
      {QStringLiteral("withretired"), withretired ? QStringLiteral("true") : QStringLiteral("false")}};
  auto calling = callEndpoint(*this, endpoint, std::move(fields), userList(endpoint.name));
  QList<UserPtr> users = co_await calling;
  co_return users;
}

QCoro::Task<QList<UserPtr>> HttpHelperAccounts::getGroupUsers(QString groupcode, QString description,
                                                              QString changedSince) {
  const QString name = QStringLiteral("getGroupUsers");
  const QString sender = signedInUserCode();
  // The empty list returned here looks the same to the caller as a failed call or a group without
  // changes.
  if (sender == kNobody) co_return QList<UserPtr>{};

  Json body = Json::object();
  body["groupcode"] = groupcode.toStdString();
  // This is the user who asks, not a member being looked up; the group code and the time mark
  // select the members.
  body["usercode"] = sender.toStdString();
  body["modifydate"] = http_helper_utils::syncServerTimeZone(changedSince).toStdString();
  body["desc"] = description.toStdString();

  const Endpoint endpoint{name, Path::getgroupuserGzip, FailureShape::ShortPrefix};
  auto calling = callEndpoint(*this, endpoint, GzipBody{std::move(body)}, membersOf(name));
  QList<UserPtr> members = co_await calling;
  co_return members;
}

QCoro::Task<QList<UserPtr>> HttpHelperAccounts::getGroupUsersBulk(QStringList groupcodes, QString description,
                                                                  std::optional<QString> modifyDate) {
  const QString name = QStringLiteral("getGroupUsersBulk");
  const QString sender = signedInUserCode();
  if (sender == kNobody) co_return QList<UserPtr>{};

  // Starting from an explicit array keeps the type right when no group codes are given: the
  // request is still sent, with an empty list. Codes keep the caller's order and duplicates are
  // not removed.
  Json codes = Json::array();
  for (const QString& code : groupcodes) codes.push_back(code.toStdString());
  Json body = Json::object();
  body["groupcodes"] = std::move(codes);
  body["usercode"] = sender.toStdString();
  // The mark is always present in the body. Only a given date passes through the time zone
  // conversion; a missing one becomes empty text directly.
  body["modifydate"] = modifyDate ? http_helper_utils::syncServerTimeZone(*modifyDate).toStdString() : "";
  body["desc"] = description.toStdString();

  const Endpoint endpoint{name, Path::getgroupuserbulkGzip, FailureShape::ShortPrefix};
  auto calling = callEndpoint(*this, endpoint, GzipBody{std::move(body)}, membersOf(name));
  QList<UserPtr> members = co_await calling;
  co_return members;
}

QCoro::Task<QList<UserPtr>> HttpHelperAccounts::getGroupTempUsers(QString groupcode) {
  const QString name = QStringLiteral("getGroupTempUsers");
  Json body = Json::object();
  body["groupcode"] = groupcode.toStdString();
  body["usercode"] = signedInUserCode().toStdString();

  const Endpoint endpoint{name, Path::getgroupusertempGzip};
  // This reader does not use membersOf, so entries with user code "0" stay in the result. The
  // lambda copies the name it needs for its error texts.
  auto calling = callEndpoint(
      *this, endpoint, GzipBody{std::move(body)}, [name](const std::optional<JsonDocument>& doc) {
        return usersOf(requireList(endpoint_readers::unpacked(doc, name), name), name);
      });
  QList<UserPtr> users = co_await calling;
  co_return users;
}

// --- user writes ---

QCoro::Task<std::optional<Json>> HttpHelperAccounts::updateUserInfomation(FormFields fields) {
  // The fields are not checked or extended here. An engaged result means that a 200 answer was
  // decoded, not that the server accepted the change; the caller has to look into the answer for
  // that.
  const Endpoint endpoint{QStringLiteral("updateUserInfomation"), Path::updateuserinformation,
                          FailureShape::ShortPrefix};
  auto calling = callEndpoint(*this, endpoint, std::move(fields),
                              loggedAnswer(QStringLiteral(" apiUpdateUserInfomation ")));
  std::optional<Json> answer = co_await calling;
  co_return answer;
}

QCoro::Task<std::optional<Json>> HttpHelperAccounts::admin_updateUserInfomations(QByteArray jsonText) {
  const Endpoint endpoint{QStringLiteral("admin_updateUserInfomations"), Path::updateuserinformations};
  // The bytes are moved through without being parsed, so malformed text is not noticed on this
  // side.
  auto calling = callEndpoint(*this, endpoint, std::move(jsonText),
                              loggedAnswer(QStringLiteral("admin_updateUserInfomations.result ")));
  std::optional<Json> answer = co_await calling;
  co_return answer;
}

QCoro::Task<qint64> HttpHelperAccounts::reSetUsers(QByteArray jsonText) {
  auto sending = postJsonText(QString::fromLatin1(Path::resetusers), std::move(jsonText));
  HttpResult result = co_await sending;
  // The status is checked before the answer is read, so a refusal surfaces as HttpOperationError
  // and not as a complaint about the answer's shape. The status goes along so the caller can tell
  // a 413 from other refusals.
  if (!result.ok()) throw HttpOperationError("Faild to reSetUsers...", result.status);
  co_return firstCode(result, QStringLiteral("reSetUsers"));
}

QCoro::Task<qint64> HttpHelperAccounts::record_Temporary_Users(QByteArray jsonText) {
  auto sending = postJsonText(QString::fromLatin1(Path::recordtemporaryusers), std::move(jsonText));
  HttpResult result = co_await sending;
  // Same order as in reSetUsers; only the path and the two message names differ.
  if (!result.ok()) throw HttpOperationError("Faild to record_Temporary_Users...", result.status);
  co_return firstCode(result, QStringLiteral("record_Temporary_Users"));
}

QCoro::Task<QList<Json>> HttpHelperAccounts::setUserBlock(QString method, QString groupcode, QString usercode,
                                                          QString othercode) {
  const Endpoint endpoint{QStringLiteral("setUserBlock"), Path::setuserblock};
  // The caller supplies both user codes: usercode is the one who blocks and othercode the one
  // blocked. The method text is passed on unchecked.
  FormFields fields{{QStringLiteral("method"), method},
                    {QStringLiteral("groupcode"), groupcode},
                    {QStringLiteral("usercode"), usercode},
                    {QStringLiteral("othercode"), othercode}};
  auto calling = callEndpoint(*this, endpoint, std::move(fields), wholeAnswer);
  QList<Json> answer = co_await calling;
  co_return answer;
}

QCoro::Task<QList<Json>> HttpHelperAccounts::updateRelationUsers(QString groupcode, QString usercode,
                                                                 QString othercode) {
  const Endpoint endpoint{QStringLiteral("updateRelationUsers"), Path::updaterelationusers};
  // The method is fixed, so this operation cannot create a relation. Otherwise the fields and the
  // reader match setUserBlock.
  FormFields fields{{QStringLiteral("method"), QStringLiteral("remove")},
                    {QStringLiteral("groupcode"), groupcode},
                    {QStringLiteral("usercode"), usercode},
                    {QStringLiteral("othercode"), othercode}};
  auto calling = callEndpoint(*this, endpoint, std::move(fields), wholeAnswer);
  QList<Json> answer = co_await calling;
  co_return answer;
}

}  // namespace tixo::api
