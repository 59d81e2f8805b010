#pragma once
// EMOTION_INTERFACE_PROVIDER: every reaction the client knows, in one
// in-memory pool mirrored by the local table veko_emotionpool.
//
// A reaction (Emotion) is one user's symbol on a chat message ("MSG", keyed
// to its room by origincode) or on a school meal article ("SCH_MEAL"). The
// holder fetches a room's reactions incrementally (only those changed since
// the newest live one it holds for that room), posts new reactions and
// removals, merges every answer by emotioncode (a known record is updated in
// place, so screens holding it see the change; others are appended) and
// builds the per-symbol summary a chat bubble shows. Removals are records
// with del_yn "Y"; they stay in the pool and the table.
//
// One instance per process, made on first use. install() makes it follow the
// cache: whenever VekoDatabaseHelper resets the cache (every login
// completion, logout and account withdrawal) both lists are emptied, the
// table is emptied once more after any write still queued, and answers of
// requests started before the reset are dropped, so a new login never sees
// the reactions of the previous account. Everything runs on the UI thread;
// changed() is emitted synchronously.

#include "foundation/json.h"
#include "models/model_emotion.h"

#include "state/mirrored_pool.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class EMOTION_INTERFACE_PROVIDER : public QObject, private MirroredPool<EmotionPtr> {
  Q_OBJECT
 public:
  static EMOTION_INTERFACE_PROVIDER& instance();
  ~EMOTION_INTERFACE_PROVIDER() override;

  // Follows the cache resets and installs the socket task's reaction reload.
  // Called once by the start-up; calling it again changes nothing.
  void install();

  // --- pool ---
  // The working pool: every read, merge and summary uses it.
  const QList<EmotionPtr>& emotionPool() const { return *pool_; }
  // The records last loaded from the table; once a load found rows it is
  // the same list as emotionPool.
  const QList<EmotionPtr>& emotionPoolFromLocalDB() const { return *fromLocal_; }

  // Loads the table into the pool unless an earlier load found rows. The
  // rows are sorted by modifydate, oldest first, and replace the pool. A row
  // that does not decode fails the load (logged); the pool keeps what it held.
  QCoro::Task<> initEmotionPoolFromLocalDB();

  // The room's reactions changed since the newest live "MSG" reaction held
  // for it (all of them when it holds none, or with an empty room code):
  // merged, stored without waiting, and answered. An answer that arrives
  // after a cache reset is dropped and answers an empty list.
  QCoro::Task<QList<EmotionPtr>> getEmotionAsList(QString usercode, QString roomcode);

  // Merges by emotioncode in list order; notifies once (also for an empty list).
  void updateOrAdd(const QList<EmotionPtr>& list);

  // Upserts one row per record (code = emotioncode, data = its JSON text).
  QCoro::Task<> recordVekoEmotion(QList<EmotionPtr> list);

  // Adds ("insert") or changes ("modify") a reaction on a chat message;
  // emotioninfo is the JSON text of the symbol list. The answered records
  // are merged (listeners are notified even when there are none), stored
  // without waiting and answered. Nothing is sent for the user code "0" or
  // an empty parentcode or emotioninfo.
  QCoro::Task<QList<EmotionPtr>> setEmotionAsList(QString method, QString usercode, QString parentcode,
                                                  QString emotioninfo, QString origincode,
                                                  QString del_yn = QStringLiteral("N"),
                                                  QString emotioncode = QString());

  // Adds or removes (del_yn "Y") the user's reaction on a meal article; the
  // answered records are merged and stored as above and answered as maps.
  QCoro::Task<QList<tixo::Json>> setEmotion(QString usercode, QString parentcode, QString emotioninfo,
                                            QString del_yn, QString emotioncode);

  // --- selections (the pool is not changed) ---
  // The live "MSG" reactions of the message in that room, in pool order.
  QList<EmotionPtr> getList(const QString& roomcode, const QString& msgcode) const;
  // One group per symbol, in order of first use on the message: the codes
  // of its reactions and the users who used it (each once). Entries without
  // a symbol are skipped; a symbol with no live reaction has no group.
  QList<EmotionGroup> getSummaryForMSG(const QString& roomcode, const QString& msgcode) const;

  // Empties both lists, drops the answers of requests still out and
  // notifies. The cache reset calls it; the logout routine may too.
  void clear();

 Q_SIGNALS:
  void changed();

 private:
  EMOTION_INTERFACE_PROVIDER();
  // Merges, starts the table write and answers the records, unless the
  // cache was reset since `epoch` (then nothing and an empty list).
  QList<EmotionPtr> takeAnswer(const QList<tixo::Json>& maps, quint64 epoch);

  bool installed_ = false;
};

inline EMOTION_INTERFACE_PROVIDER& EMOTION_INTERFACE_INSTANCE() {
  return EMOTION_INTERFACE_PROVIDER::instance();
}
