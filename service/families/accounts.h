#pragma once
// The accounts family: e-mail accounts (sign-in, sign-up with a mailed code,
// password reset, deletion) and the members of groups (one record per group
// and user), with their blocks and family relations, answered in the shapes
// the client's User, Result and Registration records read.
//
// Tables:
// - user_codes: every user code ever given out (accounts, members invited
//   before they joined); code 1 is the built-in support user.
// - accounts: one row per e-mail account; the password is kept only as a
//   salted PBKDF2-SHA256 digest with its own salt and iteration count; state
//   "N" active, "Y" deleted, "P" waiting for the identity check.
// - members: one row per group and user; `data` holds the member's own
//   fields as a JSON object under the record's keys; `istemp` 1 marks a
//   member invited but not joined; `modifystamp` (ms, strictly increasing)
//   drives the changed-since reads; a member who left keeps the row with
//   del_yn "Y".
// - user_blocks, user_relations: (group, user, other) pairs.
// - mail_codes: the one live code per address and purpose ("signup",
//   "reset"), with its time and the wrong tries so far. The service sends no
//   mail: the code stays in this table, where a test or the demo operator
//   reads it.
//
// Who calls is the user of the request's login credential (families/callers.h);
// what she may do to other members follows from her place in the group:
// a group's administrators change its members, upload its rosters and mint
// its invite codes; anyone else changes only her own record, within what
// the group allows.

#include "families/service_context.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace tixo::server {
struct HttpRequest;
class HttpExchange;
}  // namespace tixo::server

namespace tixo::service {

bool registerAccountsFamily(ServiceContext& context, QString* error);

namespace accounts {

// The built-in support user every member pool holds.
inline constexpr qint64 kSupportUserCode = 1;

// --- request and answer helpers ---

// A form body's fields: exchange.request().form() (http/form_body.h).
// The JSON value of a body, gzip-compressed or not; nothing when it is not JSON.
std::optional<Json> jsonBody(const server::HttpRequest& request);
// A gzip-compressed JSON answer, as the "...Gzip" calls expect.
void respondGzipJson(server::HttpExchange& exchange, const Json& value, int status = 200);
// {"error": what} with the status.
void respondError(server::HttpExchange& exchange, int status, const char* what);
// A code sent as text: its value when it is a positive whole number.
std::optional<qint64> codeOf(const QString& text);
// A JSON member as text: strings as they are, numbers as their digits,
// anything else empty.
QString textOf(const Json& value);

// Whom a member of a JSON object names as the one who acts, set beside the
// caller: nobody (absent, null, empty or "null": the caller acts), the
// caller, or somebody else (another code, or an object or a list where a
// code belongs). For the actor fields nested in a body, which the gate
// before the handlers does not read.
enum class Actor { nobody, caller, other };
Actor actorNamed(const Json& object, const char* key, qint64 caller);

// --- time ---

// Milliseconds since the epoch, strictly greater than every stamp given
// before in this process.
qint64 nextStamp();
// "yyyy-MM-ddTHH:mm:ss.zzzZ".
std::string utcText(qint64 ms);
// An ISO-8601 date-time text ("T" or a blank, optional fraction and zone; no
// zone is local time). Nothing when it is no date.
std::optional<qint64> parseDateMs(const QString& text);

// --- passwords and codes ---

struct PasswordDigest {
  QByteArray salt;
  QByteArray digest;
  int iterations = 0;
};
PasswordDigest digestPassword(const QString& password);
bool passwordMatches(const QString& password, const PasswordDigest& stored);

// Every check of an account's password by a caller (sign-in, credentials)
// goes through here: after a few wrong tries of the account, each further
// one must wait for a delay that doubles with every wrong try, and a try
// within it is refused unchecked (TooSoon, *waitMs the rest of the wait).
enum class PasswordCheck { Right, Wrong, TooSoon };
PasswordCheck checkAccountPassword(qint64 usercode, const QString& password, const PasswordDigest& stored,
                                   qint64* waitMs = nullptr);
// The first of those delays (the service option --login-retry-delay-ms).
void setPasswordRetryDelay(qint64 firstDelayMs);
// `length` characters from an alphabet without look-alikes (no 0/O, 1/I).
QString randomCode(int length);

// --- accounts and members ---

// A new user code (never reused).
qint64 allocateUserCode(StateStore& store);
// Creates an account for the address (usercode 0: a new user code). Nothing
// when the address is taken.
std::optional<qint64> createAccount(StateStore& store, const QString& email, const QString& password,
                                    qint64 usercode = 0, const QString& state = QStringLiteral("N"));

// The member fields a row keeps in `data` (the rest is computed).
extern const QStringList kMemberDataKeys;

// Inserts or replaces the member's row: the data keys of `fields` (others
// ignored), joined or temporary, active.
bool putMember(StateStore& store, qint64 groupcode, qint64 usercode, const Json& fields, bool temporary);
// Changes the data keys present in `changes`; false when there is no such
// member.
bool updateMember(StateStore& store, qint64 groupcode, qint64 usercode, const Json& changes);
// Marks the member as joined (no longer temporary).
void markJoined(StateStore& store, qint64 groupcode, qint64 usercode);
// The member's row exists, is joined and not deleted.
bool isActiveMember(StateStore& store, qint64 groupcode, qint64 usercode);
// The member record as the client reads it; the e-mail only when asked for
// (the member's own look-ups). Nothing when there is no row.
std::optional<Json> memberRecord(StateStore& store, qint64 groupcode, qint64 usercode,
                                 bool withEmail = false);
// The groups the user is a joined, active member of, in code order.
QList<qint64> groupsOfUser(StateStore& store, qint64 usercode);
// The member's name in any group (the first joined one), or the empty text.
QString memberName(StateStore& store, qint64 usercode);
// Links two members of a group both ways (guardian and child).
void addRelation(StateStore& store, qint64 groupcode, qint64 usercode, qint64 othercode);

// The live mail code of an address for a purpose ("signup", "reset").
std::optional<QString> liveMailCode(StateStore& store, const QString& receiver, const QString& purpose);

// The member routes (reads, writes, blocks, relations).
void registerMemberRoutes(ServiceContext& context);

}  // namespace accounts
}  // namespace tixo::service
