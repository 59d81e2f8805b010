/*
 * Builds the JSON bodies of the record and PDF calls, posts them and turns the answers into rows,
 * stored notes, a flag, a memo or texts. The record calls hand callEndpoint an endpoint, a body
 * and a reader; the reader checks the answer's shape and throws on a wrong one, so a bad answer
 * reaches the caller as an exception. The PDF calls go through pdfService instead, which catches
 * failures, logs them and yields nothing. No call leaves state behind for another, so they may run
 * in any order.
 */
#include "api/http_edr_helper.h"

#include "api/answer_shapes.h"
#include "api/endpoint_call.h"
#include "api/failure_line.h"
#include "foundation/checked_number.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "records/data/edr_records.h"

#include <exception>
#include <limits>

namespace tixo::api {

using answer_shapes::wrongShape;

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// An empty list is sent as [] and not as null, because the value starts out as an array.
Json textList(const QStringList& texts) {
  Json out = Json::array();
  for (const QString& t : texts) out.push_back(utf8(t));
  return out;
}

// A 200 answer parsed; a body that is not JSON is of the wrong shape.
JsonDocument parsedAnswer(const HttpResult& result, const char* name) {
  JsonDocument doc = JsonDocument::parse(result.text().toUtf8());
  if (!doc.ok()) throw wrongShape(QString::fromLatin1(name) + QStringLiteral(": not JSON: ") + doc.error());
  return doc;
}

// Logs a failed record call on the record channel: the status and the
// answer (redacted), never the request.
void logFailure(const QString& name, const HttpResult& result, const QString&) {
  tixoDebugEDR(name + QStringLiteral("() 실패: ") + QString::number(result.status) + QStringLiteral(" ") +
               redactSecrets(result.text()));
}

Endpoint recordEndpoint(const char* name, QString path) {
  return Endpoint{QString::fromLatin1(name), std::move(path), FailureShape::WithoutRequestBody, logFailure};
}

// All or nothing: one row that is not a map throws away the rows already gathered, so a caller
// never merges half an answer.
QList<Json> readChangedRows(const HttpResult& result) {
  const JsonDocument doc = parsedAnswer(result, "changedSince");
  const JsonView root = doc.root();
  if (!root.isList()) throw wrongShape(QStringLiteral("changedSince: the answer is not a list"));
  QList<Json> rows;
  rows.reserve(qsizetype(root.size()));
  for (JsonView row : root.items()) {
    if (!row.isMap()) throw wrongShape(QStringLiteral("changedSince: a row is not a map"));
    rows.append(row.toJson());
  }
  return rows;
}

// The stored notes, one per note sent (`sent` of them).
auto readStoredNotes(std::size_t sent) {
  // `sent` is captured by value because the reader runs once the answer is there, long after this
  // function has returned.
  return [sent](const HttpResult& result) {
    QList<HttpEdrHelper::StoredNote> stored;
    const JsonDocument doc = parsedAnswer(result, "addActivityContentBulk");
    const JsonView root = doc.root();
    if (!root.isList()) throw wrongShape(QStringLiteral("addActivityContentBulk: the answer is not a list"));
    // Tested before the count: for 3 notes, [] gives an empty result just as a failed call does,
    // while 2 entries throw below. More entries than notes pass and are all returned.
    if (root.empty()) return stored;
    if (root.size() < sent)
      throw wrongShape(QStringLiteral("addActivityContentBulk: fewer entries than notes"));
    for (JsonView entry : root.items()) {
      const JsonView code = entry["insertedRecordNo"];
      const JsonView order = entry["displayOrder"];
      // One bad entry rejects the whole answer. The code only needs a non-empty text form, whereas
      // the order must be an integer.
      if (!entry.isMap() || code.isNullOrAbsent() || code.text().isEmpty() || !order.isInteger())
        throw wrongShape(
            QStringLiteral("addActivityContentBulk: an entry without insertedRecordNo or displayOrder"));
      // An order beyond int sorts last, as the note records read one.
      const std::optional<int> place = checkedInt(order.toInteger(std::numeric_limits<std::int64_t>::max()));
      // An order of 3000000000 does not fit an int (at most 2147483647), so the entry is kept with
      // kUnplacedOrder in its place.
      stored.append(HttpEdrHelper::StoredNote{code.text(), place.value_or(EdrRecord::kUnplacedOrder)});
    }
    return stored;
  };
}

// A map without `success` reads as false, the same as a refusal; only an answer that is no map
// throws.
bool readRemoved(const HttpResult& result) {
  const JsonDocument doc = parsedAnswer(result, "removeEdrUser");
  if (!doc.root().isMap()) throw wrongShape(QStringLiteral("removeEdrUser: the answer is not a map"));
  return doc.root()["success"].toBoolean(false);
}

// Both compositions read their memo under the one name.
std::optional<QString> readMemo(const HttpResult& result) {
  // The image call's shape errors therefore also say "aiAnalyze", although its failed calls are
  // logged as "aiAnalyzeImages".
  const JsonDocument doc = parsedAnswer(result, "aiAnalyze");
  const JsonView memo = doc.root()["result"];
  if (!doc.root().isMap() || !memo.isString()) throw wrongShape(QStringLiteral("aiAnalyze: no text result"));
  return memo.string();
}

// The error kinds' names as the PDF log lines show them.
constexpr char kClientErrorKind[] = "ClientException";
constexpr char kTimeoutErrorKind[] = "TimeoutException";
// The status of the frame's synthetic answer to a time-out.
constexpr int kTimeoutStatus = 408;

// The inner `result` of a PDF service answer; absent on any failure, each
// failure logged under the call's name.
QCoro::Task<std::optional<Json>> pdfService(HttpApiClient& client, const char* path, const char* name,
                                            QString fileCode, QString userCode) {
  // The coroutine holds `client` by reference and `path` and `name` as bare pointers, so all three
  // must outlive the awaited post. The callers pass themselves and constant strings; the two codes
  // are owned copies.
  Json body = Json::object();
  body["usercode"] = utf8(userCode);
  body["code"] = utf8(fileCode);
  const QString prefix = QString::fromLatin1(name) + QStringLiteral(": ");
  try {
    auto posting = client.postJson(QString::fromLatin1(path), std::move(body));
    const HttpResult answer = co_await posting;
    // Must come before the general synthetic test, which would otherwise log a time-out as a
    // client error. A 408 sent by the server itself is not synthetic and ends up as "Unknown
    // Error: status 408".
    if (answer.synthetic && answer.status == kTimeoutStatus) {
      tixoDebugEDR(prefix + QStringLiteral("Timeout Error: ") + QString::fromLatin1(kTimeoutErrorKind));
      co_return std::nullopt;
    }
    if (answer.synthetic) {
      tixoDebugEDR(prefix + QStringLiteral("Client Error: ") + QString::fromLatin1(kClientErrorKind));
      co_return std::nullopt;
    }
    if (!answer.ok()) {
      tixoDebugEDR(prefix + QStringLiteral("Unknown Error: status ") + QString::number(answer.status));
      co_return std::nullopt;
    }
    const JsonDocument doc = JsonDocument::parse(answer.text().toUtf8());
    // Caught by the std::exception handler below, so it becomes a log line and an empty result and
    // does not reach the caller.
    if (!doc.ok()) throw answer_shapes::notJson(doc.error());
    const JsonView outer = doc.root()["result"];
    // The payload sits two levels deep: {"result": {"result": "abc"}} yields "abc", and {"result":
    // {}} yields nothing.
    if (!outer.isMap() || !outer.contains("result")) co_return std::nullopt;
    co_return outer["result"].toJson();
  } catch (const HttpTransferError&) {
    // A connection that breaks while the body is read gets the same log text as one that failed
    // before the head.
    tixoDebugEDR(prefix + QStringLiteral("Client Error: ") + QString::fromLatin1(kClientErrorKind));
  } catch (const std::exception& e) {
    tixoDebugEDR(prefix + QStringLiteral("Unknown Error: ") + QString::fromUtf8(e.what()));
  }
  // Reached only from the two handlers; each path through the try block returns or throws.
  co_return std::nullopt;
}

}  // namespace

// The kind goes into the path unescaped, so pass one of the Kind words: "tab" gives
// "/api/edr/tab/changed".
QString HttpEdrHelper::changedPath(const QString& kind) {
  return QStringLiteral("/api/edr/") + kind + QStringLiteral("/changed");
}

QCoro::Task<QList<Json>> HttpEdrHelper::changedSince(QString kind, QString usercode, QString groupcode,
                                                     QStringList parentcodes, QString modifydate) {
  Json body = Json::object();
  body["usercode"] = utf8(usercode);
  body["groupcode"] = utf8(groupcode);
  body["parentcodes"] = textList(parentcodes);
  body["modifydate"] = utf8(modifydate);
  auto calling = callEndpoint(*this, recordEndpoint("changedSince", changedPath(kind)), std::move(body),
                              readChangedRows);
  QList<Json> rows = co_await calling;
  co_return rows;
}

QCoro::Task<QList<HttpEdrHelper::StoredNote>> HttpEdrHelper::addActivityContentBulk(QList<Json> notes) {
  Json list = Json::array();
  // Moving out of `notes` leaves the caller's list intact: it is a by-value parameter, and the
  // non-const loop detaches it from any list still sharing its data.
  for (Json& note : notes) list.push_back(std::move(note));
  // Counted before the list is moved into the body; afterwards its size would no longer tell how
  // many notes were sent, and the reader's check would be void.
  const std::size_t sent = list.size();
  Json body = Json::object();
  body["activityContentLst"] = std::move(list);
  auto calling = callEndpoint(
      *this, recordEndpoint("addActivityContentBulk", QString::fromLatin1(Path::activityContentBulk)),
      std::move(body), readStoredNotes(sent));
  QList<StoredNote> stored = co_await calling;
  co_return stored;
}

QCoro::Task<bool> HttpEdrHelper::removeEdrUser(QString editor, QString edrcode, QString groupcode,
                                               QString usercode) {
  Json body = Json::object();
  body["editor"] = utf8(editor);
  body["edrcode"] = utf8(edrcode);
  body["groupcode"] = utf8(groupcode);
  body["usercode"] = utf8(usercode);
  auto calling =
      callEndpoint(*this, recordEndpoint("removeEdrUser", QString::fromLatin1(Path::removeEdrUser)),
                   std::move(body), readRemoved);
  // False does not tell a refusal from a failed call.
  const bool removed = co_await calling;
  co_return removed;
}

QCoro::Task<std::optional<QString>> HttpEdrHelper::aiAnalyze(AiRequest request) {
  auto asking = analyze(Path::aiAnalyze, std::move(request), false);
  std::optional<QString> memo = co_await asking;
  co_return memo;
}

QCoro::Task<std::optional<QString>> HttpEdrHelper::aiAnalyzeImages(AiRequest request) {
  auto asking = analyze(Path::aiAnalyzeImages, std::move(request), true);
  std::optional<QString> memo = co_await asking;
  co_return memo;
}

// `withImages` picks the body field and the logged name but not the path, so both callers must
// pass a path and flag that belong together.
QCoro::Task<std::optional<QString>> HttpEdrHelper::analyze(const char* path, AiRequest request,
                                                           bool withImages) {
  Json body = Json::object();
  body["usercode"] = utf8(request.usercode);
  body["groupcode"] = utf8(request.groupcode);
  body["model"] = utf8(request.model);
  body["title"] = utf8(request.title);
  body["tags"] = textList(request.tags);
  body["request"] = utf8(request.request);
  // Only one source is sent; whatever the request holds in the other field is dropped silently.
  if (withImages) {
    body["images"] = textList(request.images);
  } else {
    body["text"] = utf8(request.text);
  }
  // The composing takes longer than the other record calls may wait.
  HttpApiClient patient(kAiTimeout);
  const Endpoint endpoint =
      recordEndpoint(withImages ? "aiAnalyzeImages" : "aiAnalyze", QString::fromLatin1(path));
  // `patient` is declared before this task and lives in the same coroutine frame, so it outlasts
  // the call that uses it.
  auto calling = callEndpoint(patient, endpoint, std::move(body), readMemo);
  std::optional<QString> memo = co_await calling;
  co_return memo;
}

QCoro::Task<std::optional<QString>> HttpEdrHelper::pdfPageExtract(QString fileCode, QString userCode) {
  auto calling =
      pdfService(*this, Path::pdfextract, "pdfPageExtract", std::move(fileCode), std::move(userCode));
  const std::optional<Json> result = co_await calling;
  if (!result) co_return std::nullopt;
  // This runs outside pdfService's try block. Without the test, get<std::string>() on another type
  // would throw to the caller, who is promised that this call never fails.
  if (!result->is_string()) {
    tixoDebugEDR(QStringLiteral("pdfPageExtract: Unknown Error: result: a text was expected"));
    co_return std::nullopt;
  }
  co_return QString::fromStdString(result->get<std::string>());
}

QCoro::Task<std::optional<QStringList>> HttpEdrHelper::pdfPagesToJpg(QString fileCode, QString userCode) {
  auto calling =
      // Its failures are logged under the same texts as the text extraction's.
      pdfService(*this, Path::pdfpagestoimages, "pdfPageExtract", std::move(fileCode), std::move(userCode));
  const std::optional<Json> result = co_await calling;
  if (!result) co_return std::nullopt;
  if (!result->is_array()) {
    tixoDebugEDR(QStringLiteral("pdfPageExtract: Unknown Error: result: a list was expected"));
    co_return std::nullopt;
  }
  // An empty array gives an empty list, which differs from the absent result of a failure.
  // Elements that are not strings are kept as their JSON text, so the number 12 becomes "12" and
  // page positions do not shift.
  QStringList pages;
  for (const Json& page : *result)
    pages << (page.is_string() ? QString::fromStdString(page.get<std::string>())
                               : QString::fromStdString(tixo::jsonText(page)));
  co_return pages;
}

}  // namespace tixo::api
