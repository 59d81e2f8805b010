/*
 * Holds emotion records in one pool, mirrors them in a local table and answers questions about
 * them by room and message. The fetch and the two posts pass their answers through takeAnswer(),
 * which decodes them, merges them into the pool, signals the change and leaves the table write
 * running on its own. Each of these calls notes epoch_ before its first wait and gives up its
 * result when the number has changed since. getList() and getSummaryForMSG() read the pool alone
 * and neither load nor fetch.
 */
#include "state/emotion_interface_provider.h"

#include "api/http_emotion_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "state/socket_hooks.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString kMsg = QStringLiteral("MSG");
const QString kMeal = QStringLiteral("SCH_MEAL");
const QString kLive = QStringLiteral("N");

QString emotionTable() { return QString::fromLatin1(tixo::store::table::emotionpool); }

// A text first-insertion-ordered set: the summary keeps symbols, users and
// codes in the order they were first seen.
struct OrderedTexts {
  QStringList items;
  QSet<QString> seen;
  // items and seen must change together: seen answers the duplicate test, items keeps the order.
  // Adding a, b, a leaves items at a, b.
  void add(const QString& v) {
    if (seen.contains(v)) return;
    seen.insert(v);
    items << v;
  }
};

// The tabled rows as records, oldest modification first. Throws on a row
// that does not decode (the caller logs it and keeps the pool).
QList<EmotionPtr> decodeRows(const VekoDatabaseHelper::Rows& rows) {
  QList<EmotionPtr> out = tixo::state::mirror::decodeDataRows<EmotionPtr>(
      rows, [](tixo::JsonView map) { return Emotion::fromJson(map); });
  std::stable_sort(out.begin(), out.end(),
                   [](const EmotionPtr& a, const EmotionPtr& b) { return a->modifydate < b->modifydate; });
  return out;
}

// The socket task "EMOTION": reloads the room and answers the fresh records
// as maps, for the log.
QCoro::Task<tixo::Json> reloadForSocket(QString roomcode, QString usercode) {
  // The socket hook gives the room first, getEmotionAsList() takes the user first; both are
  // QString, so a swap would compile unnoticed.
  auto fetching = EMOTION_INTERFACE_INSTANCE().getEmotionAsList(std::move(usercode), std::move(roomcode));
  const QList<EmotionPtr> fresh = co_await fetching;
  tixo::Json list = tixo::Json::array();
  for (const EmotionPtr& e : fresh) list.push_back(e->toJson());
  co_return list;
}

}  // namespace

EMOTION_INTERFACE_PROVIDER& EMOTION_INTERFACE_PROVIDER::instance() {
  static EMOTION_INTERFACE_PROVIDER* holder = new EMOTION_INTERFACE_PROVIDER();
  return *holder;
}

EMOTION_INTERFACE_PROVIDER::EMOTION_INTERFACE_PROVIDER() = default;

EMOTION_INTERFACE_PROVIDER::~EMOTION_INTERFACE_PROVIDER() = default;

void EMOTION_INTERFACE_PROVIDER::install() {
  if (installed_) return;
  installed_ = true;
  connect(&VekoDatabaseHelper::instance(), &VekoDatabaseHelper::cacheWasReset, this,
          &EMOTION_INTERFACE_PROVIDER::clear);
  tixo::state::socket_hooks::hooks().getEmotionAsList = &reloadForSocket;
}

void EMOTION_INTERFACE_PROVIDER::clear() {
  resetMirror(emotionTable(), QStringLiteral("EMOTION_INTERFACE_PROVIDER.clear()"));
  Q_EMIT changed();
}

QCoro::Task<> EMOTION_INTERFACE_PROVIDER::initEmotionPoolFromLocalDB() {
  auto loading = loadMirrorOnce(emotionTable(), &decodeRows);
  const std::optional<QString> refused = co_await loading;
  // A failed load is logged and not thrown, so the callers go on with the pool as it stands.
  if (refused) tixoDebugEMOTION(QStringLiteral("ERROR:  initEmotionPoolFromLocalDB(): ") + *refused);
}

QCoro::Task<QList<EmotionPtr>> EMOTION_INTERFACE_PROVIDER::getEmotionAsList(QString usercode,
                                                                            QString roomcode) {
  const quint64 epoch = epoch_;
  // The stored rows must be in the pool before the date is searched; otherwise the request would
  // go out without the date they provide.
  auto loading = initEmotionPoolFromLocalDB();
  co_await loading;
  if (epoch != epoch_) co_return QList<EmotionPtr>{};

  // The newest date among the room's live message records. Dates of 3 May and 5 May give 5 May,
  // even if a deleted record carries 7 May. An empty room code or no match leaves it unset.
  std::optional<tixo::DateTime> since;
  if (!roomcode.isEmpty()) {
    for (const EmotionPtr& e : std::as_const(*pool_)) {
      if (e->isDeleted() || e->parenttype != kMsg || e->origincode != roomcode) continue;
      if (!since || e->modifydate > *since) since = e->modifydate;
    }
  }
  tixo::api::HttpEmotionHelper helper;
  auto asking = helper.getEmotion(usercode, since, roomcode);
  const QList<tixo::Json> maps = co_await asking;
  if (epoch != epoch_) co_return QList<EmotionPtr>{};
  tixoDebugEMOTION(QStringLiteral("getEmotionAsList() 새로 받은 공감 정보: ") + QString::number(maps.size()));
  co_return takeAnswer(maps, epoch);
}

// Nothing is awaited between the epoch test and the merge, so no reset can come between them. A
// stale answer yields an empty list, with no merge, signal or table write. The whole answer is
// decoded first, so a record that throws while decoding does so before the pool is touched.
QList<EmotionPtr> EMOTION_INTERFACE_PROVIDER::takeAnswer(const QList<tixo::Json>& maps, quint64 epoch) {
  if (epoch != epoch_) return {};
  QList<EmotionPtr> records;
  records.reserve(maps.size());
  for (const tixo::Json& m : maps) records << Emotion::fromJson(m);
  updateOrAdd(records);
  // Not awaited: the caller gets its records without waiting for the table write to finish.
  tixo::detach(recordVekoEmotion(records), QStringLiteral("recordVekoEmotion()"));
  return records;
}

void EMOTION_INTERFACE_PROVIDER::updateOrAdd(const QList<EmotionPtr>& list) {
  mergeIntoPool(
      list, [](const Emotion& e) { return e.emotioncode; },
      [](Emotion& held, const Emotion& incoming) { held.setValue(incoming); });
  Q_EMIT changed();
}

QCoro::Task<> EMOTION_INTERFACE_PROVIDER::recordVekoEmotion(QList<EmotionPtr> list) {
  VekoDatabaseHelper::Rows rows;
  rows.reserve(std::size_t(list.size()));
  for (const EmotionPtr& e : std::as_const(list)) {
    if (e) rows.push_back(tixo::state::mirror::mirrorRow(e->emotioncode.toStdString(), e->toJson()));
  }
  auto writing = tixo::state::mirror::upsertMirrorRows(QStringLiteral("recordVekoEmotion()"), std::move(rows),
                                                       emotionTable());
  co_await writing;
}

// origincode has to be the room code, since getList() and the date search compare it with the
// room.
QCoro::Task<QList<EmotionPtr>> EMOTION_INTERFACE_PROVIDER::setEmotionAsList(
    QString method, QString usercode, QString parentcode, QString emotioninfo, QString origincode,
    QString del_yn, QString emotioncode) {
  const quint64 epoch = epoch_;
  tixo::api::HttpEmotionHelper helper;
  auto posting =
      helper.setEmotion(usercode, kMsg, parentcode, emotioninfo, del_yn, emotioncode, method, origincode);
  const QList<tixo::Json> maps = co_await posting;
  co_return takeAnswer(maps, epoch);
}

// Posts with parent type SCH_MEAL and no origin, so getList() leaves these records out although
// they share the pool. The returned maps are written from the decoded records, not passed on from
// the server.
QCoro::Task<QList<tixo::Json>> EMOTION_INTERFACE_PROVIDER::setEmotion(QString usercode, QString parentcode,
                                                                      QString emotioninfo, QString del_yn,
                                                                      QString emotioncode) {
  const quint64 epoch = epoch_;
  tixo::api::HttpEmotionHelper helper;
  auto posting = helper.setEmotion(usercode, kMeal, parentcode, emotioninfo, del_yn, emotioncode,
                                   QStringLiteral("insert"), QString());
  const QList<tixo::Json> maps = co_await posting;
  const QList<EmotionPtr> records = takeAnswer(maps, epoch);
  QList<tixo::Json> out;
  out.reserve(records.size());
  for (const EmotionPtr& e : records) out << e->toJson();
  co_return out;
}

QList<EmotionPtr> EMOTION_INTERFACE_PROVIDER::getList(const QString& roomcode, const QString& msgcode) const {
  QList<EmotionPtr> out;
  for (const EmotionPtr& e : std::as_const(*pool_)) {
    if (e->del_yn == kLive && e->parenttype == kMsg && e->origincode == roomcode && e->parentcode == msgcode)
      out << e;
  }
  return out;
}

// If record e1 of user u1 holds symbols A and B, and e2 of u2 holds A, the result is A with codes
// e1, e2 and users u1, u2, then B with e1 and u1. Should u1 have a second record with A, the codes
// grow but the users do not, so the two lists may differ in length.
QList<EmotionGroup> EMOTION_INTERFACE_PROVIDER::getSummaryForMSG(const QString& roomcode,
                                                                 const QString& msgcode) const {
  OrderedTexts symbols;
  QHash<QString, OrderedTexts> users;
  QHash<QString, OrderedTexts> codes;
  const QString expressionKey = QStringLiteral("expression");
  for (const EmotionPtr& e : getList(roomcode, msgcode)) {
    for (const EmotionInfoEntry& entry : std::as_const(e->emotioninfo)) {
      const QString symbol = tixo::models::model_emotion::infoValue(entry, expressionKey);
      if (symbol.isEmpty()) continue;
      symbols.add(symbol);
      users[symbol].add(e->usercode);
      codes[symbol].add(e->emotioncode);
    }
  }
  QList<EmotionGroup> out;
  out.reserve(symbols.items.size());
  for (const QString& symbol : std::as_const(symbols.items))
    out << EmotionGroup(symbol, codes.value(symbol).items, users.value(symbol).items);
  return out;
}
