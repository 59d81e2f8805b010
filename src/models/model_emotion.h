#pragma once
// Emotion: one reaction of one user on one item (a chat message "MSG" or a
// school meal "SCH_MEAL"). The reaction pool and its local table hold these
// records (one JSON text each) and merge fresh server rows into pooled ones
// with setValue. EmotionGroup: the summary of one reaction symbol on one
// message, built by the reaction state holder for the chat bubble.

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class Emotion;
using EmotionPtr = std::shared_ptr<Emotion>;

// One entry of emotioninfo: text keys to text values, in their order. Each
// entry carries at least "expression", the reaction symbol.
using EmotionInfoEntry = QList<QPair<QString, QString>>;

class Emotion {
 public:
  // Throws tixo::RecordError, and makes no record, when "insertdate" or
  // "modifydate" is present but not text (null included), "parenttype" is
  // neither text nor null, or "emotioninfo" is absent, not a list, or holds
  // an element that is not a map of texts.
  static EmotionPtr fromJson(tixo::JsonView map);
  static EmotionPtr fromJson(const tixo::Json& map);

  // The nine fields in their order; the dates in the stored UTC form.
  tixo::Json toJson() const;

  // Copies all nine fields of another record into this one.
  void setValue(const Emotion& other);

  // Removed: del_yn is anything but "N".
  bool isDeleted() const;

  QString emotioncode;
  QString usercode;
  QString parenttype;  // "MSG" or "SCH_MEAL"
  QString parentcode;  // the message code for "MSG"
  QString origincode;  // the room code for "MSG"
  QList<EmotionInfoEntry> emotioninfo;
  tixo::DateTime insertdate;  // local time
  tixo::DateTime modifydate;  // local time
  QString del_yn = QStringLiteral("N");
};

class EmotionGroup {
 public:
  EmotionGroup() = default;
  EmotionGroup(QString expression, QStringList emotioncodes, QStringList usercodes);

  // "expression", "count" (the number of user codes), "emotioncodes",
  // "usercodes".
  tixo::Json toJson() const;

  QString expression;
  QStringList emotioncodes;
  QStringList usercodes;
};

namespace tixo::models::model_emotion {
// The value of key in one emotioninfo entry; empty when the entry has none.
QString infoValue(const EmotionInfoEntry& entry, const QString& key);
}  // namespace tixo::models::model_emotion
