/*
 * Talks to the server's chat endpoints and turns the answers into chat messages, stored-message
 * replies or room notices. Fetching messages runs as a send half and a read half, the latter
 * decoding the gzip body and, at launch or login, recording the messages before returning them.
 * Storing a message starts a detached request that shares one ChatSend with the waiting caller;
 * whichever of answer and timer settles it first decides whether the reply is returned or goes to
 * the late-reply function. That function normally leads to applyStoredReply, which gives a held
 * message its code. The notice calls pass callEndpoint a reader that checks the shape of the
 * answer and builds one map per notice.
 */
#include "api/http_chat_helper.h"

#include "api/answer_shapes.h"
#include "api/endpoint_call.h"
#include "api/http_helper_utils.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "models/model_chat_message_table.h"
#include "models/model_user_hooks.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <utility>

namespace tixo::api {

using answer_shapes::wrongShape;

namespace {

// The user code for which the message calls and setChatArticle return empty before sending.
// getArticles has no such test, as it sends the signed-in user's own code.
const QString kNobody = QStringLiteral("0");
const QString kMethodInsert = QStringLiteral("insert");
const QString kMethodModify = QStringLiteral("modify");
// A notice the server did not store comes back with this code.
const QString kNoArticle = QStringLiteral("0");

// The names printed after "Timeout Error: " and "Client Error: ".
constexpr char kTimeoutKind[] = "TimeoutException";
constexpr char kClientErrorKind[] = "ClientException";

// A member as the server sent it; null when it is missing.
Json sentValue(JsonView item, std::string_view key) {
  // A missing member and one sent as null both end up as null, so the maps built with this hold
  // the key either way.
  const JsonView value = item[key];
  return value.isAbsent() ? Json() : value.toJson();
}

// Gives the text form, where sentValue keeps the JSON type the server used: a code sent as the
// number 15 becomes "15".
Json textValue(JsonView item, std::string_view key) { return item[key].text().toStdString(); }

// --- setChatOnly's bounded wait ---

// One send, shared by the bounded wait and the request, which may outlive
// it. Settled once: by the answer or by the bound. The waiting coroutine is
// resumed through the event loop, never inside the signal that settles it.
struct ChatSend {
  enum class State { Waiting, Answered, TimedOut };
  State state = State::Waiting;
  QList<Json> reply;
  QString tempcode;
  HttpChatHelper::LateReply onLateReply;
  // Empty until the caller has suspended. If the send settles earlier, only the state changes, and
  // await_ready then lets the caller go on without suspending.
  std::coroutine_handle<> waiter;

  // The first outcome wins. The resume is queued, so the other side can still call in before the
  // waiter runs; the state test drops that call, and emptying the handle keeps the coroutine from
  // being resumed twice.
  void settle(State outcome) {
    if (state != State::Waiting) return;
    state = outcome;
    if (auto h = std::exchange(waiter, {})) {
      // Resuming runs setChatOnly out of the block that owns the timer. Done directly from the
      // timeout signal, that would destroy the timer while it is still emitting.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
  }
};

// Holds a plain pointer: the ChatSend stays alive through the shared pointer in the frame of the
// coroutine that waits.
struct ChatSendAwaiter {
  ChatSend* send;
  bool await_ready() const noexcept { return send->state != ChatSend::State::Waiting; }
  void await_suspend(std::coroutine_handle<> h) noexcept { send->waiter = h; }
  void await_resume() const noexcept {}
};

// The send's answer: the body as JSON whatever the status; a list is the
// reply, anything else (an object, no JSON at all) an empty one.
// The body of a message fetch.
Json chatRequest(const QString& chatcode, const QString& usercode) {
  // readChat builds this body a second time for its failure line, so both halves must be given the
  // same codes for the line to show what was sent.
  Json body = Json::object();
  body["chatcode"] = chatcode.toStdString();
  body["usercode"] = usercode.toStdString();
  return body;
}

// An empty list from the server and an unreadable body give the same result, so setChatOnly's
// caller sees both as a message that was not stored.
QList<Json> replyListOf(const HttpResult& result) {
  QList<Json> reply;
  const JsonDocument doc = JsonDocument::parse(result.text().toUtf8());
  if (!doc.ok() || !doc.root().isList()) return reply;
  for (JsonView item : doc.root().items()) reply.append(item.toJson());
  return reply;
}

// The request itself, with a client of its own so that it can go on after
// the helper that started it is gone.
QCoro::Task<> runChatSend(HttpRequest request, std::shared_ptr<ChatSend> send) {
  HttpClientWithTimeout client(kRequestTimeout);
  QList<Json> reply;
  try {
    auto fetching = client.fetch(std::move(request));
    HttpResult result = co_await fetching;
    reply = replyListOf(result);
  } catch (const HttpTransferError&) {
    // fetch throws this when the transfer breaks while the body is read. A refused connection or a
    // missing head comes back as a synthetic answer instead and passes through replyListOf. Once
    // the bound has expired, the failure stays silent, since the timeout has its own line.
    if (send->state == ChatSend::State::Waiting) {
      tixoDebugPrint(QStringLiteral("Client Error: ") + QString::fromLatin1(kClientErrorKind));
    }
  } catch (const std::exception&) {
    // Any other failure is an empty reply without a line of its own.
  }

  // Nothing suspends between this test and settle, so the timer cannot slip in between. With the 5
  // s bound, an answer after 2 s is handed to the waiting caller here; one after 8 s finds
  // TimedOut and takes the late path below.
  if (send->state == ChatSend::State::Waiting) {
    // The reply is put in place before settling, because the resumed caller takes it from here.
    send->reply = std::move(reply);
    send->settle(ChatSend::State::Answered);
    co_return;
  }
  // The caller has already been given an empty list at this point. An empty late reply changes
  // nothing, so the message keeps its failed mark.
  if (reply.isEmpty() || !send->onLateReply) co_return;
  tixoDebugPrint(QStringLiteral("setChatOnly: late answer for ") + send->tempcode);
  // setChatOnly does not wait for this coroutine, so an error from the late-reply function is
  // logged here rather than passed to a caller.
  try {
    send->onLateReply(reply);
  } catch (const std::exception& e) {
    tixoDebugPrint(QString::fromUtf8(e.what()), QStringLiteral("setChatOnly late reply failed:"));
  }
}

}  // namespace

QCoro::Task<ChatMessageList> HttpChatHelper::getChat(QString chatcode, QString usercode, bool enable_update,
                                                     bool isLaunchTime, bool isLoginTime, bool storeflag) {
  if (usercode == kNobody) co_return ChatMessageList{};
  auto sending = sendChat(chatcode, usercode);
  HttpResult result = co_await sending;
  auto reading =
      readChat(std::move(result), chatcode, usercode, enable_update, isLaunchTime, isLoginTime, storeflag);
  ChatMessageList messages = co_await reading;
  co_return messages;
}

QCoro::Task<HttpResult> HttpChatHelper::sendChat(QString chatcode, QString usercode) {
  // The matching readChat must get the same user code: its own test for "0" is what keeps this
  // blank result from being read as an answer.
  if (usercode == kNobody) co_return HttpResult{};  // nothing sent; readChat answers nothing
  auto sending = postGzip(QString::fromLatin1(Path::getchat2Gzip), chatRequest(chatcode, usercode));
  HttpResult result = co_await sending;
  co_return result;
}

QCoro::Task<ChatMessageList> HttpChatHelper::readChat(HttpResult result, QString chatcode, QString usercode,
                                                      bool enable_update, bool isLaunchTime, bool isLoginTime,
                                                      bool storeflag) {
  if (usercode == kNobody) co_return ChatMessageList{};
  // A failed request, the client's synthetic 408 and 503 included, looks to the caller like a
  // fetch without new messages. A successful answer with a malformed body throws instead.
  if (!result.ok()) {
    const QString requestText = requestBodyText(chatRequest(chatcode, usercode));
    // This line goes to the console only; the debug report never sees it.
    http_helper_utils::consolePrint(
        failureLine(FailureShape::Full, QStringLiteral("getChat"), result, requestText));
    co_return ChatMessageList{};
  }

  auto decoding = http_helper_utils::decodeGzipResponse(std::move(result));
  const std::optional<JsonDocument> doc = co_await decoding;
  if (!doc) throw wrongShape("getChat", "the answer could not be decoded");
  const JsonView list = doc->root();
  if (!list.isList()) throw wrongShape("getChat", "the answer is not a JSON list");
  ChatMessageList messages;
  messages.reserve(qsizetype(list.size()));
  for (JsonView item : list.items()) {
    // One bad element rejects the whole answer. Recording starts after the loop, so no part of
    // such an answer reaches the local table.
    if (!item.isMap()) throw wrongShape("getChat", "a message of the answer is not a JSON object");
    messages.append(ChatMessage::fromJson(item));
  }

  // storeflag alone is not enough: with both time flags false the messages are returned as they
  // came and nothing is written.
  if (storeflag && (isLoginTime || isLaunchTime)) {
    models::model_chat_message::RecordMessegeOptions options;
    options.isLoginTime = isLoginTime;
    auto recording = models::model_chat_message::recordMessege(messages, QStringLiteral("getChat()"),
                                                               enable_update, options);
    // Awaited before returning, because recording may also take messages out of the list that is
    // answered.
    co_await recording;
  }
  co_return messages;
}

QCoro::Task<QList<Json>> HttpChatHelper::setChatOnly(QString tempcode, QString boxcode, QString message,
                                                     QString usercode, QString roomcode, QString privateValue,
                                                     QString linkdatas, QString attachedimages,
                                                     QString attachedfiles,
                                                     std::optional<QString> contentType, QString parentcode,
                                                     LateReply onLateReply) {
  if (usercode == kNobody) co_return QList<Json>{};

  // The parent code goes third on the wire although it is the last argument.
  const FormFields fields{
      {QStringLiteral("tempcode"), tempcode},
      {QStringLiteral("boxcode"), boxcode},
      {QStringLiteral("parentcode"), parentcode},
      {QStringLiteral("message"), message},
      {QStringLiteral("usercode"), usercode},
      {QStringLiteral("roomcode"), roomcode},
      {QStringLiteral("private"), privateValue},
      {QStringLiteral("linkdatas"), linkdatas},
      {QStringLiteral("attachedimages"), attachedimages},
      {QStringLiteral("content_type"), contentType.value_or(QString())},
      {QStringLiteral("attachedfiles"), attachedfiles},
  };

  // Shared by this coroutine, the request and the timer's connection, so it lasts until the last
  // of them is done, even when the caller stopped waiting long before.
  auto send = std::make_shared<ChatSend>();
  // Both fields are set before the request starts, since a QCoro task runs at once up to its first
  // suspension.
  send->tempcode = tempcode;
  send->onLateReply = std::move(onLateReply);
  detach(runChatSend(formRequest(apiUrl(QString::fromLatin1(Path::setchatonly)), fields), send),
         QStringLiteral("setChatOnly"));

  {
    Timer bound;
    bound.setSingleShot(true);
    bound.setInterval(kSetChatOnlyBound);
    // Settling does not cancel the request; it only moves a later answer onto the late path.
    QObject::connect(&bound, &Timer::timeout, &bound, [send] { send->settle(ChatSend::State::TimedOut); });
    bound.start();
    ChatSendAwaiter waiting{send.get()};
    co_await waiting;
  }  // the bound and its connection go away here

  if (send->state == ChatSend::State::TimedOut) {
    tixoDebugPrint(QStringLiteral("Timeout Error: ") + QString::fromLatin1(kTimeoutKind));
    co_return QList<Json>{};
  }
  // The reply may be empty here too, after a failed transfer or an answer that was no list. In
  // that case the late-reply function is never called, as the send was settled by its answer.
  QList<Json> reply = std::exchange(send->reply, {});
  co_return reply;
}

QString HttpChatHelper::articleSinceText(const QString& since) {
  if (since.isEmpty()) return since;
  // A mark of 10:00 UTC goes out as 19:00 with its "Z", and 20:00 becomes 05:00 of the next day. A
  // text without a zone is shifted by the same nine hours and written without one.
  const DateTime parsed = DateTime::parse(QStringView(since));
  const DateTime shifted = parsed.add(std::chrono::seconds(kArticleShiftSeconds));
  // A UTC value writes its trailing "Z"; a local one is written without zone.
  return shifted.isUtc() ? shifted.toString() : shifted.toLocal().toString();
}

QCoro::Task<QList<Json>> HttpChatHelper::getArticles(QString roomcode, QString since) {
  // Converted before the request is built. As this is a coroutine, a parse error reaches the
  // caller when it awaits the task.
  const QString modifydate = articleSinceText(since);
  const FormFields fields{{QStringLiteral("sendercode"), models::model_hooks::loggedInUser()->userCode},
                          {QStringLiteral("roomcode"), roomcode},
                          {QStringLiteral("modifydate"), modifydate}};
  auto read = [roomcode](const HttpResult& result) -> QList<Json> {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    const JsonView answer = doc.root();
    if (!answer.isMap()) throw wrongShape("getArticles", "the answer is not a JSON object");

    QList<Json> notices;
    const JsonView articles = answer.list("articles");
    // An answer that names another room counts as empty even when it carries notices, so they
    // cannot be shown in the wrong room.
    if (answer.text("roomcode") != roomcode || articles.empty()) return notices;
    for (JsonView item : articles.items()) {
      if (!item.isMap()) throw wrongShape("getArticles", "a notice of the answer is not a JSON object");
      Json notice = Json::object();
      notice["articlecode"] = textValue(item, "articlecode");
      notice["roomcode"] = textValue(item, "roomcode");
      notice["usercode"] = textValue(item, "usercode");
      notice["msgcode"] = textValue(item, "msgcode");
      for (const char* key : {"override", "override_images", "override_files", "override_links", "state",
                              "insertdate", "modifydate"}) {
        // Together with the four codes above, each notice has all eleven keys, with null where the
        // server sent nothing.
        notice[key] = sentValue(item, key);
      }
      notices.append(std::move(notice));
    }
    return notices;
  };
  auto calling =
      callEndpoint(*this, Endpoint{QStringLiteral("getArticles"), Path::getarticles}, fields, read);
  QList<Json> answer = co_await calling;
  co_return answer;
}

QCoro::Task<QList<Json>> HttpChatHelper::setChatArticle(QString method, QString roomcode, QString usercode,
                                                        QString msgcode, QString articlecode,
                                                        QString override, QString state) {
  if (usercode == kNobody) co_return QList<Json>{};
  const FormFields fields{
      {QStringLiteral("method"), method},     {QStringLiteral("articlecode"), articlecode},
      {QStringLiteral("roomcode"), roomcode}, {QStringLiteral("usercode"), usercode},
      {QStringLiteral("msgcode"), msgcode},   {QStringLiteral("override"), override},
      {QStringLiteral("state"), state}};
  auto read = [method](const HttpResult& result) -> QList<Json> {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    const JsonView list = doc.root();
    // The shape is checked before the method, so an answer that is not a list throws even for a
    // method whose result would be empty.
    if (!list.isList()) throw wrongShape("setChatArticle", "the answer is not a JSON list");

    QList<Json> notices;
    if (method != kMethodInsert && method != kMethodModify) return notices;
    for (JsonView item : list.items()) {
      if (!item.isMap()) throw wrongShape("setChatArticle", "a notice of the answer is not a JSON object");
      // Skips the one notice and keeps the rest: articlecodes "0" and "15" in an answer give a
      // single map, for "15".
      if (item.text("articlecode") == kNoArticle) continue;
      Json notice = Json::object();
      for (const char* key :
           {"message", "articlecode", "roomcode", "usercode", "msgcode", "override", "state", "modifydate"}) {
        // The codes keep the server's JSON type here, whereas getArticles turns them into text.
        notice[key] = sentValue(item, key);
      }
      notices.append(std::move(notice));
    }
    return notices;
  };
  auto calling =
      callEndpoint(*this, Endpoint{QStringLiteral("setChatArticle"), Path::setchatarticle}, fields, read);
  QList<Json> answer = co_await calling;
  co_return answer;
}

std::optional<HttpChatHelper::StoredMessage> HttpChatHelper::storedMessageOf(const QList<Json>& reply) {
  if (reply.isEmpty()) return std::nullopt;
  // Earlier elements are not consulted, so a last element without a code means no stored message
  // even if one before it has a code.
  const Json& last = reply.last();
  if (!last.is_object() || !last.contains("code") || last["code"].is_null()) return std::nullopt;
  // Text forms through the reading view, so that a number code reads as its
  // digits exactly as every other reader writes it.
  const JsonDocument doc = JsonDocument::parse(jsonBytes(last));
  // A code sent as the number 120 is read as "120". A missing tempcode or utctime becomes the
  // empty text and does not reject the reply; only the code is required.
  const JsonView view = doc.root();
  return StoredMessage{view.textOr("tempcode", QString()), view.text("code"),
                       view.textOr("utctime", QString())};
}

// The reply's tempcode is not compared with the message, so the caller must pair the two
// correctly. The failed mark is cleared because a late reply can reach a message already shown as
// failed.
bool HttpChatHelper::applyStoredReply(ChatMessage& message, const QList<Json>& reply) {
  const std::optional<StoredMessage> stored = storedMessageOf(reply);
  if (!stored) return false;
  message.code = stored->code;
  message.setUtctime(stored->utctime);
  message.isFailed = false;
  return true;
}

HttpChatHelper::LateReply HttpChatHelper::applyingLateReply(
    std::weak_ptr<ChatMessage> message, std::function<void(const ChatMessagePtr&)> changed) {
  return [message = std::move(message), changed = std::move(changed)](const QList<Json>& reply) {
    // The weak pointer lets the message go while the request is still running; the lock then holds
    // it until `changed` has returned. If the message is gone or the reply has no code, `changed`
    // is not called.
    const ChatMessagePtr held = message.lock();
    if (!held || !applyStoredReply(*held, reply)) return;
    if (changed) changed(held);
  };
}

QCoro::Task<Json> getArticlesForRoom(QString roomcode, QString modifydate) {
  // Lives in this coroutine's frame, so it outlasts the fetch that runs on it.
  HttpChatHelper helper;
  auto fetching = helper.getArticles(std::move(roomcode), std::move(modifydate));
  const QList<Json> notices = co_await fetching;
  // Started as an array, so a room without notices gives an empty JSON list and not null.
  Json list = Json::array();
  for (const Json& notice : notices) list.push_back(notice);
  co_return list;
}

}  // namespace tixo::api
