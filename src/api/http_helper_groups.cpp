#include "api/http_helper_groups.h"

#include "api/answer_shapes.h"

#include "api/held_state.h"
#include "api/http_helper_utils.h"

#include <utility>

namespace tixo::api {

using answer_shapes::recordsOf;
using answer_shapes::requireList;
using answer_shapes::wrongShape;

namespace {

const QString kNobody = QStringLiteral("0");

GroupMainPtr readGroup(JsonView m) { return GroupMain::fromJson(m); }
InviteCodePtr readInviteCode(JsonView m) { return InviteCode::fromJson(m); }
Json readMap(JsonView m) { return m.toJson(); }

}  // namespace

// Each operation awaits named tasks only (never a temporary inside a larger
// expression) and reads its answer after the last suspension.

QCoro::Task<QList<GroupMainPtr>> HttpHelperGroups::getGroup(QString usercode) {
  const QString name = QStringLiteral("getGroup");
  if (usercode == kNobody) co_return QList<GroupMainPtr>{};

  Json body = Json::object();
  body["usercode"] = usercode.toStdString();
  body["modifydate"] = "";  // every call asks for all of the user's groups
  const QString requestText = requestBodyText(body);

  auto sending = postGzip(QString::fromLatin1(Path::getgroup2Gzip), std::move(body));
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestText)) {
    // Read after the wait: the list the holder has now, not at the call. The
    // copy shares the holder's records (and, until either changes, its
    // storage). It must be a local: QCoro's return_value(U&&) moves from a
    // non-const lvalue, which would empty the holder's own list.
    QList<GroupMainPtr> held = heldUserGroups();
    co_return held;
  }
  auto decoding = http_helper_utils::decodeGzipResponseLogged(std::move(result));
  const std::optional<JsonDocument> doc = co_await decoding;
  if (!doc) throw wrongShape(name, "the answer could not be decoded");
  co_return recordsOf<GroupMainPtr>(requireList(*doc, name), name, readGroup);
}

QCoro::Task<QList<GroupMainPtr>> HttpHelperGroups::searchGroup(QString keyword) {
  const QString name = QStringLiteral("searchGroup");
  FormFields fields{{QStringLiteral("keyword"), keyword}};
  const QString requestText = requestBodyText(fields);
  auto sending = postForm(QString::fromLatin1(Path::searchgroup), std::move(fields));
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestText)) co_return QList<GroupMainPtr>{};
  const JsonDocument doc = readAnswer(result);
  co_return recordsOf<GroupMainPtr>(requireList(doc, name), name, readGroup);
}

QCoro::Task<QList<InviteCodePtr>> HttpHelperGroups::setInviteCode(QByteArray jsonText) {
  const QString name = QStringLiteral("setInviteCode");
  const QString requestText = jsonTextBody(jsonText);
  auto sending = postJsonText(QString::fromLatin1(Path::setinvitecode), std::move(jsonText));
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::ShortPrefix, name, requestText)) co_return QList<InviteCodePtr>{};
  const JsonDocument doc = readAnswer(result);
  co_return recordsOf<InviteCodePtr>(requireList(doc, name), name, readInviteCode);
}

QCoro::Task<QList<InviteCodePtr>> HttpHelperGroups::setInviteCodeForRelationUser(QByteArray jsonText) {
  const QString name = QStringLiteral("setInviteCodeForRelationUser");
  const QString requestText = jsonTextBody(jsonText);
  auto sending = postJsonText(QString::fromLatin1(Path::setinvitecodeforrelationuser), std::move(jsonText));
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestText)) co_return QList<InviteCodePtr>{};
  const JsonDocument doc = readAnswer(result);
  co_return recordsOf<InviteCodePtr>(requireList(doc, name), name, readInviteCode);
}

QCoro::Task<QList<InviteCodePtr>> HttpHelperGroups::ckInviteCode(QString usercode, QString invitecode) {
  const QString name = QStringLiteral("ckInviteCode");
  FormFields fields{{QStringLiteral("usercode"), usercode}, {QStringLiteral("invitecode"), invitecode}};
  const QString requestText = requestBodyText(fields);
  auto sending = postForm(QString::fromLatin1(Path::ckinvitecode), std::move(fields));
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestText)) co_return QList<InviteCodePtr>{};
  const JsonDocument doc = readAnswer(result);
  co_return recordsOf<InviteCodePtr>(requireList(doc, name), name, readInviteCode);
}

QCoro::Task<QList<Json>> HttpHelperGroups::getInvitationsForUser(QString groupcode, QString usercode) {
  const QString name = QStringLiteral("getInvitationsForUser");
  FormFields fields{{QStringLiteral("groupcode"), groupcode}, {QStringLiteral("usercode"), usercode}};
  const QString requestText = requestBodyText(fields);
  auto sending = postForm(QString::fromLatin1(Path::getinvitationsforuser), std::move(fields));
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestText)) co_return QList<Json>{};
  const JsonDocument doc = readAnswer(result);
  co_return recordsOf<Json>(requireList(doc, name), name, readMap);
}

}  // namespace tixo::api
