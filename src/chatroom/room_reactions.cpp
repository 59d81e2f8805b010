/*
 * Serves summaries from a hash filled on first request and emptied before each change is passed
 * on.
 */
#include "chatroom/room_reactions.h"

#include "state/emotion_interface_provider.h"

namespace tixo::chatroom {

RoomReactions::RoomReactions(QObject* parent) : QObject(parent) {
  connect(&EMOTION_INTERFACE_INSTANCE(), &EMOTION_INTERFACE_PROVIDER::changed, this, [this] {
    summaries_.clear();
    Q_EMIT changed();
  });
}

// The reference points into the hash; a later insert or clear can invalidate it.
const QList<EmotionGroup>& RoomReactions::summaryOf(const QString& roomcode, const QString& msgcode) {
  const QString key = roomcode + u'/' + msgcode;
  auto it = summaries_.find(key);
  if (it == summaries_.end())
    it = summaries_.insert(key, EMOTION_INTERFACE_INSTANCE().getSummaryForMSG(roomcode, msgcode));
  return *it;
}

}  // namespace tixo::chatroom
