#pragma once
// RoomReactions: the open room's view of the reaction holder. Bubbles are
// built many times a second while the list scrolls; each asks for its
// message's per-symbol summary, which this keeps per message code until the
// reaction holder changes (then all are dropped at once and changed() tells
// the list to lay its rows out again). The summaries are exactly the
// holder's getSummaryForMSG.

#include "models/model_emotion.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace tixo::chatroom {

class RoomReactions : public QObject {
  Q_OBJECT
 public:
  explicit RoomReactions(QObject* parent = nullptr);

  // The summary of the message in that room.
  const QList<EmotionGroup>& summaryOf(const QString& roomcode, const QString& msgcode);

 Q_SIGNALS:
  // The reaction holder changed: summaries may differ.
  void changed();

 private:
  QHash<QString, QList<EmotionGroup>> summaries_;  // key: room + "/" + message
};

}  // namespace tixo::chatroom
