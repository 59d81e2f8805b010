#pragma once
// HttpHelper's accounts and users operations: signing in and up, password
// reset, account deletion, the sign-up and reset mails; single members and
// the member lists of groups; member information changes one by one or in
// bulk, the admin manager's list uploads; blocks and family relations.
//
// Every operation is one request. A status other than 200 (real or
// synthetic) logs the failure line and gives the operation's empty result,
// except reSetUsers and record_Temporary_Users, which throw. A 200 answer that
// is not JSON, or not of the shape the operation reads, throws toward the
// caller (HttpAnswerError, or tixo::RecordError from a record reader).
//
// The account calls carry e-mail addresses and passwords: their failure line
// never holds the request body.

#include "api/http_api_client.h"
#include "api/http_helper_paths.h"
#include "foundation/json.h"
#include "models/model_registration.h"
#include "models/model_result.h"
#include "models/model_user.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace tixo::api {

// A list upload of the admin manager that the server refused, with the
// answer's status (413: the list is larger than the service takes).
class HttpOperationError : public std::runtime_error {
 public:
  explicit HttpOperationError(const char* what, int status = 0) : std::runtime_error(what), status_(status) {}
  int status() const { return status_; }

 private:
  int status_ = 0;
};

class HttpHelperAccounts : public virtual HttpApiClient {
 public:
  using Path = HttpHelperPaths::Path;

  // --- account family (form style, failure line without request body) ---
  QCoro::Task<QList<UserPtr>> loginUser(QString email, QString password);
  // The path of the mail code confirmation (see checkMailCode).
  static constexpr char kCheckMailCodePath[] = "ckmailcode";

  // Sign-up, with the holder's current user code. The server registers an
  // address only with the code it mailed there: the sign-up page passes the
  // typed code, which goes out last as `mailcode`; without one the fields are
  // the three of the classic call.
  QCoro::Task<QList<Result>> regUser(QString email, QString password, QString usercode,
                                     std::optional<QString> mailcode = std::nullopt);
  // The same for the reset code of passReset.
  QCoro::Task<QList<Result>> passReset(QString email, QString newPassword,
                                       std::optional<QString> mailcode = std::nullopt);
  QCoro::Task<QList<Result>> delUser(QString email, QString usercode);
  // The sign-up mail code request.
  QCoro::Task<QList<Registration>> sendMail(QString receiver);
  // The password reset mail code request.
  QCoro::Task<QList<Registration>> sendMailCheck(QString receiver);
  // Asks whether the typed code is the one mailed to the address (sign-up or
  // reset); the first record's `result` is true when it is. Form style,
  // fields `receiver` and `mailcode`; the answer never carries the code.
  QCoro::Task<QList<Registration>> checkMailCode(QString receiver, QString mailcode);
  // Sends nothing: the device keeps no push token on the desktop. Logs
  // "삭제대상 토큰이 없습니다." and completes.
  QCoro::Task<> removeToken();

  // --- user reads ---
  // sendercode (only while someone is signed in), then usercode.
  QCoro::Task<QList<UserPtr>> getUser(QString usercode);
  // The group code "0" asks getUser instead.
  QCoro::Task<QList<UserPtr>> getUserByGroupCode(QString groupcode, QString usercode, bool withretired);
  // The group's members changed since `changedSince` (converted to local
  // time; all of them when it is empty or no date), without user code "0".
  // Nothing is sent while nobody is signed in.
  QCoro::Task<QList<UserPtr>> getGroupUsers(QString groupcode, QString description, QString changedSince);
  // The same for several groups at once; without modifyDate the mark is the
  // empty text.
  QCoro::Task<QList<UserPtr>> getGroupUsersBulk(QStringList groupcodes, QString description,
                                                std::optional<QString> modifyDate = std::nullopt);
  // The group's invited members who have not joined yet; sent even while
  // nobody is signed in (usercode "0").
  QCoro::Task<QList<UserPtr>> getGroupTempUsers(QString groupcode);

  // --- user writes ---
  // The caller's fields in the caller's order (callers send one, `userinfo`,
  // the JSON text of the changed members). The decoded answer, nothing on
  // failure.
  QCoro::Task<std::optional<tixo::Json>> updateUserInfomation(FormFields fields);
  // The admin grid's JSON text, unchanged. The decoded answer, nothing on
  // failure.
  QCoro::Task<std::optional<tixo::Json>> admin_updateUserInfomations(QByteArray jsonText);
  // The admin manager's whole-list upload and its add-person dialog: the
  // first element's integer `code`. A status other than 200 throws
  // HttpOperationError and logs nothing.
  QCoro::Task<qint64> reSetUsers(QByteArray jsonText);
  QCoro::Task<qint64> record_Temporary_Users(QByteArray jsonText);
  // method "insert" blocks the other member, "remove" lifts the block. The
  // answer as a one-element list, empty on failure.
  QCoro::Task<QList<tixo::Json>> setUserBlock(QString method, QString groupcode, QString usercode,
                                              QString othercode);
  // Ends a family relation (method "remove").
  QCoro::Task<QList<tixo::Json>> updateRelationUsers(QString groupcode, QString usercode, QString othercode);

 protected:
  HttpHelperAccounts() = default;
};

// Installs the member fetch of the record layer's hooks
// (model_hooks::setGetGroupUsers): each call makes its own HttpHelper for the
// one request. The interface holder calls it once at start-up.
void installAccountsHooks();

}  // namespace tixo::api
