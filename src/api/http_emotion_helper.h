#pragma once
// HttpEmotionHelper: the client of the reaction endpoints (reactions on chat
// messages and on school meals). Its callers (the reaction state holder) turn
// the returned maps into Emotion records, pool them and store them; this
// class keeps nothing between calls.

#include "api/http_api_client.h"
#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

namespace tixo::api {

class HttpEmotionHelper : public HttpApiClient {
 public:
  HttpEmotionHelper() = default;

  struct Path {
    static constexpr char getemotion[] = "getemotion";
    static constexpr char setemotion[] = "setemotion";
  };

  static constexpr std::array<const char*, 2> kPaths = {Path::getemotion, Path::setemotion};

  // The reactions on the messages of a room changed since the given time
  // (all of them without one). Each map carries its "emotioninfo" already
  // decoded from its JSON text. Empty on a failed call; throws
  // HttpAnswerError for a 200 answer that is not a list of reactions whose
  // "emotioninfo" is a JSON text.
  QCoro::Task<QList<Json>> getEmotion(QString userCode, std::optional<DateTime> since, QString roomCode);

  // Adds ("insert") or changes ("modify") one reaction; answers as
  // getEmotion. Nothing is sent, and the list is empty, for the user code
  // "0" or an empty parent type, parent code or reaction information.
  QCoro::Task<QList<Json>> setEmotion(QString userCode, QString parentType, QString parentCode,
                                      QString emotionInfo, QString del_yn, QString emotionCode,
                                      QString method, std::optional<QString> roomCode = std::nullopt);

  // One reaction of an answer as a map, its "emotioninfo" text decoded in
  // place. Throws HttpAnswerError when the element is not an object or its
  // "emotioninfo" is not a JSON text. (The meal articles carry reactions of
  // the same shape.)
  static Json decodeReaction(JsonView element);
};

}  // namespace tixo::api
