#pragma once
// HttpChatHelper: the client of the chat endpoints: the gzip message list
// after a message code, storing one new message, and the room notices (which
// the wire calls articles). Every caller makes one for its call.
//
// Storing a message waits at most kSetChatOnlyBound for the server; the send
// path shows the message at once under a temporary code and marks it failed
// when the answer is empty. The request is not withdrawn when the bound
// expires: it goes on in the background, and a success that arrives later is
// handed to the caller's late-reply function, so that the message takes its
// code after all instead of being resent as a duplicate.

#include "api/http_api_client.h"
#include "foundation/json.h"
#include "models/model_chat_message.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tixo::api {

class HttpChatHelper : public HttpApiClient {
 public:
  HttpChatHelper() = default;

  struct Path {
    static constexpr char getchat2Gzip[] = "getchat2Gzip";
    static constexpr char setchatonly[] = "setchatonly";
    static constexpr char setchatarticle[] = "setchatarticle";
    static constexpr char getarticles[] = "getarticles";
  };

  static constexpr std::array<const char*, 4> kPaths = {Path::getchat2Gzip, Path::setchatonly,
                                                        Path::setchatarticle, Path::getarticles};

  // A sent message is reported failed after this long without an answer:
  // the user must not watch a spinner for the client's full 30 s.
  static constexpr Millis kSetChatOnlyBound = 5s;
  // The notices' changed-since mark goes out shifted by the Korean
  // wall-clock offset (UTC + 9 h), which is how the server compares it.
  static constexpr qint64 kArticleShiftSeconds = 32'400;

  // Called at most once, with the reply list of a send whose bound had
  // expired, when that late reply is a non-empty list.
  using LateReply = std::function<void(const QList<Json>& reply)>;

  // The messages after the message code `chatcode` ("0" for all), in the
  // server's order. With storeflag set at launch or login they are written
  // to the local message table first (other senders' blocked messages are
  // then left out of the answer too). Nothing is sent for the user code "0".
  QCoro::Task<ChatMessageList> getChat(QString chatcode, QString usercode, bool enable_update,
                                       bool isLaunchTime, bool isLoginTime, bool storeflag);
  // getChat in two halves, so that a caller can send the request while it
  // still prepares what the answer is merged into: sendChat sends it,
  // readChat reads the answer as getChat does (for the user code "0"
  // nothing is sent and nothing read).
  QCoro::Task<HttpResult> sendChat(QString chatcode, QString usercode);
  QCoro::Task<ChatMessageList> readChat(HttpResult result, QString chatcode, QString usercode,
                                        bool enable_update, bool isLaunchTime, bool isLoginTime,
                                        bool storeflag);

  // Stores one message. Answers the reply list whatever the status; every
  // failure, the bound included, is an empty list (never an error). The
  // texts linkdatas, attachedimages and attachedfiles are the JSON texts of
  // the lists (empty texts for empty lists); no content kind goes out as
  // the empty text. privateValue is the room's `private` value.
  QCoro::Task<QList<Json>> setChatOnly(QString tempcode, QString boxcode, QString message, QString usercode,
                                       QString roomcode, QString privateValue, QString linkdatas,
                                       QString attachedimages, QString attachedfiles,
                                       std::optional<QString> contentType, QString parentcode,
                                       LateReply onLateReply = {});

  // The room's notices changed since `since` (a date-time text; the empty
  // text asks for all), one map per notice with the keys articlecode,
  // roomcode, usercode, msgcode (texts), override, override_images,
  // override_files, override_links, state, insertdate, modifydate (as sent).
  // Throws DateTimeParseError, before any request, for a since text that is
  // not a date.
  QCoro::Task<QList<Json>> getArticles(QString roomcode, QString since);

  // Registers ("insert") or changes ("modify") a notice; state "Y" shown,
  // "N" disabled, "D" deleted. Answers one map per notice the server
  // confirms (message, articlecode, roomcode, usercode, msgcode, override,
  // state, modifydate); any other method is sent but answers empty.
  QCoro::Task<QList<Json>> setChatArticle(QString method, QString roomcode, QString usercode, QString msgcode,
                                          QString articlecode, QString override, QString state);

  // What a reply list of setChatOnly says of the stored message: its last
  // object's tempcode, code and utctime (in their text forms). Nothing for an
  // empty list or a last element that is not an object with a code.
  struct StoredMessage {
    QString tempcode;
    QString code;
    QString utctime;
  };
  static std::optional<StoredMessage> storedMessageOf(const QList<Json>& reply);

  // Gives the message the stored code and time of the reply and clears its
  // failed mark; false (nothing changed) when the reply names none.
  static bool applyStoredReply(ChatMessage& message, const QList<Json>& reply);

  // A late-reply function for a message: applies the reply to it when it is
  // still held anywhere, then tells `changed` (when given) so that the
  // screens showing it refresh.
  static LateReply applyingLateReply(std::weak_ptr<ChatMessage> message,
                                     std::function<void(const ChatMessagePtr&)> changed = {});

  // The since text of getArticles: parsed (no zone means local time),
  // shifted by kArticleShiftSeconds and written as syncServerTimeZone writes
  // it; a text with a zone stays in UTC and ends in "Z". The empty text stays
  // empty. Throws DateTimeParseError for a text that is not a date.
  static QString articleSinceText(const QString& since);
};

// The notices fetch in the form the room record's hook takes
// (model_hooks::setGetArticles): a client of its own per call, the notices
// as one JSON list. The interface holder installs it at start-up.
QCoro::Task<Json> getArticlesForRoom(QString roomcode, QString modifydate);

}  // namespace tixo::api
