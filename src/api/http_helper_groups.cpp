/*
 * Turns group and invite code calls into coroutines: each operation pairs an Endpoint with a body
 * (gzipped JSON, form fields or the caller's raw bytes) and a reader, hands them to callEndpoint
 * and awaits the result. The readers build the records and throw on an answer of the wrong shape,
 * and since nothing here catches, that exception reaches whoever awaits the operation. getGroup
 * alone works with an optional result, because it has to tell a failed call, which falls back to
 * heldUserGroups(), from an answered call without groups.
 */
#include "api/http_helper_groups.h"

#include "api/answer_shapes.h"
#include "api/endpoint_call.h"

#include "api/held_state.h"
#include "api/http_helper_utils.h"

#include <utility>

namespace tixo::api {

using answer_shapes::recordsOf;
using answer_shapes::requireList;
using answer_shapes::wrongShape;

namespace {

// Compared as exact text, so only "0" stops a call; an empty user code still goes to the server.
const QString kNobody = QStringLiteral("0");

GroupMainPtr readGroup(JsonView m) { return GroupMain::fromJson(m); }
InviteCodePtr readInviteCode(JsonView m) { return InviteCode::fromJson(m); }
// toJson() makes an owned value, so the returned list does not depend on the document the view
// looks into.
Json readMap(JsonView m) { return m.toJson(); }

}  // namespace

// Each operation awaits named tasks only (never a temporary inside a larger
// expression) and reads its answer after the last suspension.

QCoro::Task<QList<GroupMainPtr>> HttpHelperGroups::getGroup(QString usercode) {
  const QString name = QStringLiteral("getGroup");
  // Returns before any request and gives an empty list, not the held one that a failed call gives.
  if (usercode == kNobody) co_return QList<GroupMainPtr>{};

  Json body = Json::object();
  body["usercode"] = usercode.toStdString();
  body["modifydate"] = "";  // every call asks for all of the user's groups

  const Endpoint endpoint{name, Path::getgroup2Gzip};
  auto calling = callEndpoint(*this, endpoint, GzipBody{std::move(body)},
                              [name](const std::optional<JsonDocument>& doc) {
                                const JsonDocument& unpacked = endpoint_readers::unpacked(doc, name);
                                // The optional wrapper separates two outcomes: an answered call
                                // with zero groups is an engaged optional holding an empty list,
                                // while a failed call leaves it empty and takes the fallback
                                // below.
                                return std::optional<QList<GroupMainPtr>>(
                                    recordsOf<GroupMainPtr>(requireList(unpacked, name), name, readGroup));
                              });
  std::optional<QList<GroupMainPtr>> groups = co_await calling;
  if (!groups) {
    // Read after the wait: the list the holder has now, not at the call. The
    // copy shares the holder's records (and, until either changes, its
    // storage). It must be a local: QCoro's return_value(U&&) moves from a
    // non-const lvalue, which would empty the holder's own list.
    QList<GroupMainPtr> held = heldUserGroups();
    co_return held;
  }
  // The optional belongs to this coroutine alone, so its list can be moved out, unlike the
  // holder's list above.
  QList<GroupMainPtr> read = std::move(*groups);
  co_return read;
}

QCoro::Task<QList<GroupMainPtr>> HttpHelperGroups::searchGroup(QString keyword) {
  const Endpoint endpoint{QStringLiteral("searchGroup"), Path::searchgroup};
  FormFields fields{{QStringLiteral("keyword"), keyword}};
  auto calling = callEndpoint(*this, endpoint, std::move(fields),
                              endpoint_readers::listOf<GroupMainPtr>(endpoint.name, readGroup));
  QList<GroupMainPtr> answer = co_await calling;
  co_return answer;
}

QCoro::Task<QList<InviteCodePtr>> HttpHelperGroups::setInviteCode(QByteArray jsonText) {
  // Apart from name and path, the ShortPrefix failure shape is all that sets this operation apart
  // from setInviteCodeForRelationUser; keep it if the two are ever folded together.
  const Endpoint endpoint{QStringLiteral("setInviteCode"), Path::setinvitecode, FailureShape::ShortPrefix};
  auto calling = callEndpoint(*this, endpoint, std::move(jsonText),
                              endpoint_readers::listOf<InviteCodePtr>(endpoint.name, readInviteCode));
  QList<InviteCodePtr> answer = co_await calling;
  co_return answer;
}

QCoro::Task<QList<InviteCodePtr>> HttpHelperGroups::setInviteCodeForRelationUser(QByteArray jsonText) {
  const Endpoint endpoint{QStringLiteral("setInviteCodeForRelationUser"), Path::setinvitecodeforrelationuser};
  auto calling = callEndpoint(*this, endpoint, std::move(jsonText),
                              endpoint_readers::listOf<InviteCodePtr>(endpoint.name, readInviteCode));
  QList<InviteCodePtr> answer = co_await calling;
  co_return answer;
}

QCoro::Task<QList<InviteCodePtr>> HttpHelperGroups::ckInviteCode(QString usercode, QString invitecode) {
  const Endpoint endpoint{QStringLiteral("ckInviteCode"), Path::ckinvitecode};
  FormFields fields{{QStringLiteral("usercode"), usercode}, {QStringLiteral("invitecode"), invitecode}};
  auto calling = callEndpoint(*this, endpoint, std::move(fields),
                              endpoint_readers::listOf<InviteCodePtr>(endpoint.name, readInviteCode));
  QList<InviteCodePtr> answer = co_await calling;
  co_return answer;
}

QCoro::Task<QList<Json>> HttpHelperGroups::getInvitationsForUser(QString groupcode, QString usercode) {
  const Endpoint endpoint{QStringLiteral("getInvitationsForUser"), Path::getinvitationsforuser};
  FormFields fields{{QStringLiteral("groupcode"), groupcode}, {QStringLiteral("usercode"), usercode}};
  auto calling = callEndpoint(*this, endpoint, std::move(fields),
                              endpoint_readers::listOf<Json>(endpoint.name, readMap));
  QList<Json> answer = co_await calling;
  co_return answer;
}

}  // namespace tixo::api
