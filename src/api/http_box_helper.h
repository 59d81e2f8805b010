#pragma once
// HttpBoxHelper: the client of the box endpoints (saving, updating and
// sending boxes, answers, and the gzip box and response lists). Every caller
// makes one for its call; it keeps no state between calls.
//
// No operation raises an error for a failed request: a status other than 200
// writes the full failure line under the operation's name and gives the
// failure result (an empty list for the reads, nothing for the writes). A
// 200 answer that is not JSON, or not a list where a list is read, is an
// HttpAnswerError toward the caller, and nothing is recorded.
//
// Every read hands what it fetched to the box tables' recorders
// (model_box_main::recordBox / recordBoxResponse) before returning it, so the
// local tables mirror what the server sent. The writes record nothing: their
// callers update the pools once the server accepted the write.

#include "api/http_api_client.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "foundation/date_time.h"
#include "foundation/json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

namespace tixo::api {

class HttpBoxHelper : public HttpApiClient {
 public:
  HttpBoxHelper() = default;

  struct Path {
    static constexpr char savebox[] = "savebox";
    static constexpr char updatebox[] = "updatebox";
    static constexpr char setboxmessage[] = "setboxmessage";
    static constexpr char setboxresponse[] = "setboxresponse";
    static constexpr char updateuserboxresponses[] = "updateuserboxresponses";
    static constexpr char getboxbycode[] = "getboxbycode";
    static constexpr char getboxGzip[] = "getboxGzip";
    static constexpr char getpublicboxGzip[] = "getpublicboxGzip";
    static constexpr char getreceivedboxesGzip[] = "getreceivedboxesGzip";
    static constexpr char getboxresponsesGzip[] = "getboxresponsesGzip";
  };

  static constexpr std::array<const char*, 10> kPaths = {
      Path::savebox,
      Path::updatebox,
      Path::setboxmessage,
      Path::setboxresponse,
      Path::updateuserboxresponses,
      Path::getboxbycode,
      Path::getboxGzip,
      Path::getpublicboxGzip,
      Path::getreceivedboxesGzip,
      Path::getboxresponsesGzip,
  };

  // --- reads (an empty list on failure) ---

  // One box by code (form style). Every box of the answer gets its answers
  // from the received-answer pool (boxes whose type contains "MESSAGE"),
  // then the list is recorded.
  QCoro::Task<QList<BoxMainPtr>> getBoxByCode(QString boxcode, QString groupcode, QString usercode);
  // The user's boxes changed since `since` (all without one). Boxes of type
  // "BOXMESSAGE" get their answers from the pool; the list is recorded.
  QCoro::Task<QList<BoxMainPtr>> getBox(QString groupcode, QString usercode, std::optional<DateTime> since);
  // The group's public boxes, as getBox. Nothing is sent, and the list is
  // empty, when either code is "0" or empty.
  QCoro::Task<QList<BoxMainPtr>> getPublicBoxOfGroup(QString groupcode, QString usercode,
                                                     std::optional<DateTime> since);
  // The answers the user received, recorded (an empty list too).
  QCoro::Task<QList<BoxUserResponsePtr>> getReceivedBoxes(QString groupcode, QString usercode,
                                                          std::optional<DateTime> since);
  // The answers to one box (usercode: the box's owner), recorded when there
  // are any. The signed-in user goes out as `sendercode`.
  QCoro::Task<QList<BoxUserResponsePtr>> getBoxResponses(QString boxcode, QString groupcode, QString usercode,
                                                         std::optional<DateTime> since);

  // --- writes (nothing on failure) ---

  // Stores a box document: the first object of the reply list ({code,
  // tempcode, ...}); nothing for an empty list.
  QCoro::Task<std::optional<Json>> saveBox(BoxMainPtr box);
  // Sends a box message. Without form items the type goes out as
  // "BOXMESSAGE" and `formboxresponse` empty; with them the box's own type
  // and the items' JSON text. `receivers` is the distinct codes of the
  // box's resolved receiver users.
  QCoro::Task<std::optional<Json>> setBoxMessage(BoxMainPtr box, std::optional<QList<Json>> formItems);
  // Changes one field of several boxes; the decoded answer.
  QCoro::Task<std::optional<Json>> updateBox(QList<BoxMainPtr> boxes, QString key, QString value);
  // Stores one answer; refused locally (nothing sent) without an answer code.
  QCoro::Task<std::optional<Json>> saveBoxResponse(BoxUserResponsePtr response);
  // Changes one field of several answers; the decoded answer.
  QCoro::Task<std::optional<Json>> updateUserBoxResponses(QList<BoxUserResponsePtr> responses, QString key,
                                                          QString value);
};

namespace box_reads {

// The one getBoxByCode request, answer reading, answer gathering and
// recording, shared by HttpBoxHelper and HttpHelper: only the client that
// carries the request differs. The client must outlive the call.
QCoro::Task<QList<BoxMainPtr>> getBoxByCode(HttpApiClient& client, QString boxcode, QString groupcode,
                                            QString usercode);

}  // namespace box_reads

}  // namespace tixo::api
