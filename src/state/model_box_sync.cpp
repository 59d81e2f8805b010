/*
 * Brings the in-memory pools of boxes and answers up to date, first from the local tables and then
 * from the server. updateBoxPool drives the run: it restores empty pools, asks for records changed
 * since the newest held ones, merges boxes, then received answers, then looks up the box of each
 * received answer. The pools live in the BOX_INTERFACE_PROVIDER singleton, which is looked at
 * again after awaits because other runs may have changed it. The tables are read through two
 * process-wide StoredRecords objects, so a read-ahead helps only if it is started before the
 * restore. Answer fetches are detached and can finish after the run.
 */
#include "state/model_box_sync.h"

#include "api/http_box_helper.h"
#include "box/model/box_vocabulary.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/model_group.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "store/read_ahead.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tixo::box::model::model_box_main {

namespace {

using tixo::api::HttpBoxHelper;

// The values of delYn. The code compares with kLive only, so a mark other than "N" counts as
// deleted, not just "Y".
const QString kLive = QStringLiteral("N");
const QString kDeleted = QStringLiteral("Y");
// A group code that updateBoxPool treats like an empty one: the run covers every group.
const QString kNoGroup = QStringLiteral("0");
// Three U+00B7 middle dots.
const QString kDots = QStringLiteral("\u00B7\u00B7\u00B7");

// Only a login run writes the shared processing label; other runs, which may be interleaved with
// it, leave the label alone.
void showProgress(bool isLoginTime, const QString& label) {
  if (isLoginTime) VEKO_INTERFACE_PROVIDER::instance().setProcessingLabel(label);
}

// Starts the answer fetch of a box without waiting for it; it goes on after
// the run returns and merges when its reply arrives.
void startResponses(const BoxMainPtr& box, bool replaceAll) {
  // Boxes that are not of a message type get no answer fetch. The false passed to getResponses is
  // useOnlyPool, so the call goes to the server instead of stopping at the pool.
  if (!box || !box_vocabulary::isMessageType(box->type)) return;
  tixo::detach(box->getResponses(replaceAll, false), QStringLiteral("updateBoxPool getResponses"));
}

// A null record means the pool held nothing to take a date from. The empty stamp is passed on as
// "since", so the request carries no lower bound.
std::optional<tixo::DateTime> stampOf(const BoxMainPtr& box) {
  return box ? std::optional<tixo::DateTime>(box->modifyDate) : std::nullopt;
}
std::optional<tixo::DateTime> stampOf(const BoxUserResponsePtr& r) {
  return r ? std::optional<tixo::DateTime>(r->modifyDate) : std::nullopt;
}

void logFetchError(const char* what, const std::exception& e) {
  tixoDebugPrint(QStringLiteral("ERROR: updateBoxPool() ") + QString::fromLatin1(what) +
                 QStringLiteral(": ") + QString::fromUtf8(e.what()));
}

// The fetches of a run: a failure of any kind (an answer that is not JSON, a
// record that does not read) is an empty list here, like a failed request.
// `request` starts the call on the client, which lives as long as the call.
template <typename Record, typename Request>
QCoro::Task<QList<Record>> fetchOrEmpty(const char* what, Request request) {
  HttpBoxHelper client;
  try {
    auto fetching = request(client);
    QList<Record> records = co_await fetching;
    co_return records;
  } catch (const std::exception& e) {
    // The log line is the only trace of a failure: the caller gets the same empty list as for a
    // reply without records.
    logFetchError(what, e);
  }
  co_return QList<Record>{};
}

QCoro::Task<QList<BoxMainPtr>> fetchOwnBoxes(QString groupcode, QString usercode,
                                             std::optional<tixo::DateTime> since) {
  // This function is not a coroutine; it only hands back the task of fetchOrEmpty. The lambda must
  // therefore capture by value, since references to these parameters would dangle once the
  // function has returned and the request is still out.
  return fetchOrEmpty<BoxMainPtr>("getBox", [groupcode, usercode, since](HttpBoxHelper& client) {
    return client.getBox(groupcode, usercode, since);
  });
}

QCoro::Task<QList<BoxMainPtr>> fetchPublicBoxes(QString groupcode, QString usercode,
                                                std::optional<tixo::DateTime> since) {
  return fetchOrEmpty<BoxMainPtr>("getPublicBoxOfGroup", [groupcode, usercode, since](HttpBoxHelper& client) {
    return client.getPublicBoxOfGroup(groupcode, usercode, since);
  });
}

QCoro::Task<QList<BoxUserResponsePtr>> fetchReceived(QString groupcode, QString usercode,
                                                     std::optional<tixo::DateTime> since) {
  return fetchOrEmpty<BoxUserResponsePtr>("getReceivedBoxes",
                                          [groupcode, usercode, since](HttpBoxHelper& client) {
                                            return client.getReceivedBoxes(groupcode, usercode, since);
                                          });
}

// The callers pass the code of the box's owner or of the answer's sender as usercode, not the user
// code the run was started with.
QCoro::Task<QList<BoxMainPtr>> fetchBoxByCode(QString boxcode, QString groupcode, QString usercode) {
  return fetchOrEmpty<BoxMainPtr>("getBoxByCode", [boxcode, groupcode, usercode](HttpBoxHelper& client) {
    return client.getBoxByCode(boxcode, groupcode, usercode);
  });
}

// The fetched boxes into userBoxPool, each starting its answer fetch.
void mergeFetchedBoxes(const QList<BoxMainPtr>& fetched, const QString& me, bool isLoginTime) {
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  const qsizetype count = fetched.size();
  for (qsizetype i = 0; i < count; ++i) {
    const BoxMainPtr& box = fetched.at(i);
    // Counted from 1, so that the last box shows 100 percent.
    showProgress(isLoginTime, progressBoxPercent(i + 1, count));
    if (const BoxMainPtr held = holder.findBox(box->boxCode)) {
      // The held object takes the fetched data, a deletion mark included.
      held->setData(*box);
      if (box->delYn != kLive) continue;
    } else {
      // A deleted box that was never held has nothing to update, so it is neither added nor asked
      // for answers.
      if (box->delYn != kLive) continue;
      holder.addUserBoxPool(box);
    }
    // The owner fetches what changed since its newest held answer; a
    // receiver takes every answer of the box again.
    startResponses(box, box->userCode != me);
  }
}

// The received answers into userRCVBoxPool.
void mergeReceived(const QList<BoxUserResponsePtr>& answers, bool isLoginTime) {
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  const qsizetype count = answers.size();
  for (qsizetype i = 0; i < count; ++i) {
    const BoxUserResponsePtr& answer = answers.at(i);
    showProgress(isLoginTime, progressReceivedCount(i + 1, count));
    // Looked up by the pool's own key for the answer, so a record fetched twice meets its held
    // object instead of being added again.
    const BoxUserResponsePtr held = holder.userRCVBoxPool.find(model_box_pool::keyOf(*answer));
    if (!held) {
      if (answer->delYn == kLive) holder.addUserRCVBoxPool(answer);
    } else if (answer->delYn == kLive) {
      held->setData(*answer);
    } else {
      // Unlike a deleted box, which stays in its pool with the mark set, a deleted answer is taken
      // out of the pool.
      holder.removeUserRCVBox(held);
    }
  }
}

// Every received answer gets its box. The deletion mark set here is
// on the answer object only (the table keeps its row as the server sent it).
QCoro::Task<> ensureParents(QList<BoxUserResponsePtr> answers, bool isLoginTime) {
  const qsizetype count = answers.size();
  for (qsizetype i = 0; i < count; ++i) {
    const BoxUserResponsePtr answer = answers.at(i);
    showProgress(isLoginTime, progressSettingPercent(i + 1, count));
    // Looked up anew for each answer, because the pool grows during the loop: a box added for an
    // earlier answer, or by another run during an await, is found here.
    const BoxMainPtr held = BOX_INTERFACE_PROVIDER::instance().findBox(answer->boxCode);
    if (held) {
      answer->setParentBox(held);
      // The held box already says it is deleted, so the answer is marked without asking the
      // server.
      if (held->delYn != kLive) {
        answer->delYn = kDeleted;
        continue;
      }
      // A live box without approval sequence is kept as it is: its answer
      // stays live.
      if (!held->hasApproval) continue;
      // A live box with approval is read from the server again although it is held, using its own
      // group and owner codes. The steps below then go by the fresh record.
      auto fetching = fetchBoxByCode(held->boxCode, held->groupCode, held->userCode);
      const QList<BoxMainPtr> again = co_await fetching;
      if (again.isEmpty()) {
        answer->delYn = kDeleted;
        continue;
      }
      const BoxMainPtr first = again.first();
      startResponses(first, true);
      // Here the record is handed to the pool whatever its mark, because the box is already held;
      // in the branch for unknown boxes a deleted one is never added.
      BOX_INTERFACE_PROVIDER::instance().addUserBoxPool(first);
      if (first->delYn != kLive) answer->delYn = kDeleted;
      continue;
    }
    // Without a held box there is no owner code to use, so the answer's senderCode takes its place
    // in the request.
    auto fetching = fetchBoxByCode(answer->boxCode, answer->groupCode, answer->senderCode);
    const QList<BoxMainPtr> found = co_await fetching;
    // The empty test has to come first, since first() must not be called on an empty list.
    if (found.isEmpty() || found.first()->delYn != kLive) {
      answer->delYn = kDeleted;
      continue;
    }
    const BoxMainPtr first = found.first();
    startResponses(first, true);
    BOX_INTERFACE_PROVIDER::instance().addUserBoxPool(first);
  }
}

// The "data" texts of one table's rows, decoded; a row that does not decode
// is left out with a line for the log. Safe on any thread.
template <typename Ptr>
struct DecodedRows {
  QList<Ptr> items;
  // Log lines are collected here and not printed while decoding, because the decoding may run
  // inside the read-ahead. initBoxPoolFromLocalDB prints them once it accepts the rows.
  QStringList skipped;
  // Counts the rows read, skipped ones included, so it equals items plus skipped. With 5 rows of
  // which 2 do not decode, rows is 5 and items holds 3. The restore uses it to tell an empty table
  // from one with unreadable rows.
  std::size_t rows = 0;
};

template <typename Ptr, typename Read>
DecodedRows<Ptr> decodeRows(const tixo::store::TextRows& rows, const char* table, Read read) {
  DecodedRows<Ptr> out;
  out.rows = rows.rows();
  out.items.reserve(qsizetype(out.rows));
  tixo::JsonReader reader;
  for (std::size_t i = 0; i < out.rows; ++i) {
    try {
      if (rows.isNull(i, 0)) throw std::runtime_error("no data text");
      const tixo::JsonView root = reader.parse(rows.text(i, 0));
      // Text that parses but is an array or a plain value is refused like broken text, so read is
      // only called with an object.
      if (!reader.ok() || !root.isMap()) throw std::runtime_error("the data is not a JSON object");
      out.items << read(root);
    } catch (const std::exception& e) {
      out.skipped << QStringLiteral("#2  initBoxPoolFromLocalDB() skipped a row of ") +
                         QString::fromLatin1(table) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
  }
  return out;
}

// Text per parsed chunk of the box tables.
constexpr std::size_t kBoxChunkBytes = 256 * 1024;

// One table's stored records, read ahead or read now.
template <typename Ptr>
class StoredRecords {
 public:
  using Ahead = tixo::store::ReadAhead<DecodedRows<Ptr>>;
  using Read = Ptr (*)(tixo::JsonView);

  // Both texts are kept as pointers, not copied, and start() passes the table name to a callback
  // that runs later. They must be literals or other storage that outlives the reads.
  StoredRecords(const char* table, const char* orderBy, Read read)
      : table_(table), orderBy_(orderBy), read_(read) {}

  // Does nothing while an earlier read-ahead is waiting to be taken or dropped.
  void start() {
    if (pending_) return;
    // Copied into locals so that the callback captures plain values and does not depend on this
    // object.
    const char* table = table_;
    const Read read = read_;
    pending_ = Ahead::start(
        QString::fromLatin1(table_), {QStringLiteral("data")}, QString::fromLatin1(orderBy_), kBoxChunkBytes,
        [table, read](const tixo::store::TextRows& rows) { return decodeRows<Ptr>(rows, table, read); });
  }
  // A later take() then finds nothing pending and reads the table itself.
  void drop() { pending_.reset(); }

  // The read-ahead's records when it holds, else a read of the table now.
  QCoro::Task<DecodedRows<Ptr>> take() {
    // Moved out before the first await, so a read-ahead is used at most once. A second take() that
    // arrives during the wait reads the table itself, and start() may begin a new read-ahead.
    std::shared_ptr<Ahead> ahead = std::exchange(pending_, nullptr);
    if (ahead) {
      auto taking = Ahead::take(std::move(ahead));
      std::optional<std::vector<DecodedRows<Ptr>>> chunks = co_await taking;
      if (chunks) {
        // The chunks are joined in the order they are given and the row counts add up: chunks of
        // 300 and 120 rows make 420.
        DecodedRows<Ptr> all;
        for (DecodedRows<Ptr>& c : *chunks) {
          all.rows += c.rows;
          all.items.append(std::move(c.items));
          all.skipped.append(std::move(c.skipped));
        }
        co_return all;
      }
    }
    auto reading = VekoDatabaseHelper::instance().queryTextColumns(
        QString::fromLatin1(table_), {QStringLiteral("data")}, QString::fromLatin1(orderBy_));
    const tixo::store::TextRows rows = co_await reading;
    co_return decodeRows<Ptr>(rows, table_, read_);
  }

 private:
  const char* table_;
  const char* orderBy_;
  Read read_;
  std::shared_ptr<Ahead> pending_;
};

// Plain functions, because StoredRecords keeps its reader as a function pointer.
BoxMainPtr readBox(tixo::JsonView v) { return BoxMain::fromJson(v); }
BoxUserResponsePtr readResponse(tixo::JsonView v) { return BoxUserResponse::fromJson(v); }

// One object for the whole process, created on first use, so that start, take and drop all act on
// the same pending read.
StoredRecords<BoxMainPtr>& storedBoxes() {
  static StoredRecords<BoxMainPtr> records(tixo::store::table::boxpool, "boxcode ASC", &readBox);
  return records;
}

StoredRecords<BoxUserResponsePtr>& storedResponses() {
  static StoredRecords<BoxUserResponsePtr> records(tixo::store::table::boxresponsepool, "responsecode ASC",
                                                   &readResponse);
  return records;
}

}  // namespace

// --- progress texts ---

qint64 percentOf(qsizetype n, qsizetype count) {
  // Avoids the division by zero for an empty list. Otherwise adding count before dividing by twice
  // count does the rounding in integers: 1 of 8 gives (200 + 8) / 16 = 13, for 12.5 percent.
  if (count <= 0) return 0;
  return (qint64(n) * 200 + count) / (qint64(count) * 2);
}

QString progressFetchingBoxes() { return getLocalizedLabel(QStringLiteral("박스 가져오는 중") + kDots); }
QString progressGroupBoxes(qsizetype n, qsizetype count) {
  // The placeholders belong to the text that is looked up, so a translation has to keep them. The
  // numbers go in afterwards, lowest placeholder first: 3 and 10 give (3/10).
  return getLocalizedLabel(QStringLiteral("그룹박스 확인 중") + kDots + QStringLiteral(" (%1/%2)"))
      .arg(n)
      .arg(count);
}
QString progressBoxPercent(qsizetype n, qsizetype count) {
  // Only %1 is a placeholder; the percent sign after it has no digit behind it and stays, giving
  // for example (13%).
  return getLocalizedLabel(QStringLiteral("박스문서 확인 중") + kDots + QStringLiteral(" (%1%)"))
      .arg(percentOf(n, count));
}
QString progressReceived() { return getLocalizedLabel(QStringLiteral("받은 박스 확인 중") + kDots); }
QString progressReceivedCount(qsizetype n, qsizetype count) {
  return getLocalizedLabel(QStringLiteral("받은 박스 확인 중") + kDots + QStringLiteral(" (%1/%2)"))
      .arg(n)
      .arg(count);
}
QString progressSettingPercent(qsizetype n, qsizetype count) {
  return getLocalizedLabel(QStringLiteral("박스문서 설정 중") + kDots + QStringLiteral(" (%1%)"))
      .arg(percentOf(n, count));
}

// --- the run ---

QCoro::Task<QList<BoxMainPtr>> updateBoxPool(QString groupcode, QString usercode, QString description,
                                             bool isLoginTime) {
  if (!description.isEmpty())
    tixoDebugPrint(QStringLiteral("#0 updateBoxPool() description: ") + description);
  showProgress(isLoginTime, progressFetchingBoxes());

  // Has to finish before the stamps are taken: with the pools still empty there would be no stamp,
  // and the requests would go out without a date.
  auto restoring = initBoxPoolFromLocalDB();
  co_await restoring;

  const std::optional<tixo::DateTime> boxStamp =
      stampOf(BOX_INTERFACE_PROVIDER::instance().getMostRecentlyUpdatedBox(groupcode));
  auto fetchingOwn = fetchOwnBoxes(groupcode, usercode, boxStamp);
  QList<BoxMainPtr> fetched = co_await fetchingOwn;

  // Taken before mergeFetchedBoxes, so the boxes just fetched by this run cannot move the stamp
  // forward and make the public fetch pass over older changes.
  const std::optional<tixo::DateTime> publicStamp =
      stampOf(BOX_INTERFACE_PROVIDER::instance().getMostRecentlyUpdatedBox(groupcode, true));
  const bool allGroups = groupcode.isEmpty() || groupcode == kNoGroup;
  // A run over every group asks for public boxes group by group, and only while no public stamp is
  // held. A run for one group always asks, with the stamp if there is one.
  if (allGroups && !publicStamp) {
    // Over a copy: the group list may be replaced while a fetch is out.
    const QList<GroupMainPtr> groups = VEKO_INTERFACE_PROVIDER::instance().userGroups;
    const qsizetype count = groups.size();
    for (qsizetype i = 0; i < count; ++i) {
      // A null group is passed over but still counted, so the progress may jump by more than one.
      if (!groups.at(i)) continue;
      showProgress(isLoginTime, progressGroupBoxes(i + 1, count));
      auto fetchingPublic = fetchPublicBoxes(groups.at(i)->groupCode, usercode, std::nullopt);
      const QList<BoxMainPtr> publicBoxes = co_await fetchingPublic;
      fetched << publicBoxes;
    }
  }
  if (!allGroups) {
    auto fetchingPublic = fetchPublicBoxes(groupcode, usercode, publicStamp);
    const QList<BoxMainPtr> publicBoxes = co_await fetchingPublic;
    fetched << publicBoxes;
  }

  // Comes before the received answers, because ensureParents looks for their boxes in this pool
  // and asks the server for each one it does not find.
  mergeFetchedBoxes(fetched, usercode, isLoginTime);

  showProgress(isLoginTime, progressReceived());
  const std::optional<tixo::DateTime> answerStamp =
      stampOf(BOX_INTERFACE_PROVIDER::instance().getMostRecentlyUpdatedRCVBox());
  auto fetchingReceived = fetchReceived(groupcode, usercode, answerStamp);
  const QList<BoxUserResponsePtr> received = co_await fetchingReceived;
  if (!received.isEmpty()) {
    mergeReceived(received, isLoginTime);
    auto linking = ensureParents(received, isLoginTime);
    co_await linking;
  }

  // The sorting calls are made for their effect on the pools, as their results are not used. They
  // precede boxRedraw so that listeners are notified after the sorting.
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  holder.getSorteduserBoxPool();
  holder.getSorteduserRCVBoxPool();
  holder.boxRedraw();
  co_return fetched;
}

void readAheadStoredBoxes() {
  storedBoxes().start();
  storedResponses().start();
}

void dropStoredBoxesReadAhead() {
  storedBoxes().drop();
  storedResponses().drop();
}

QCoro::Task<> initBoxPoolFromLocalDB() {
  // When the pool already holds boxes, a pending read-ahead is left untouched here;
  // dropStoredBoxesReadAhead releases it.
  if (BOX_INTERFACE_PROVIDER::instance().userBoxPool.isEmpty()) {
    auto reading = storedBoxes().take();
    DecodedRows<BoxMainPtr> rows = co_await reading;
    tixoDebugPrint(QStringLiteral("#2 initBoxPoolFromLocalDB()  로컬데이터 베이스 메시지 ") +
                   QString::number(rows.rows));
    BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
    // Another run may have filled the pool while the read was out.
    if (rows.rows > 0 && holder.userBoxPool.isEmpty()) {
      for (const QString& line : std::as_const(rows.skipped)) tixoDebugPrint(line);
      holder.setUserBoxPool(std::move(rows.items));
      tixoDebugPrint(QStringLiteral("#2  initBoxPoolFromLocalDB() userBoxPool 복원된 자료 ") +
                     QString::number(holder.userBoxPool.size()) + QStringLiteral("개"));
      // The pool can still be empty although the table had rows, namely when every row was
      // skipped; last() needs at least one entry.
      if (!holder.userBoxPool.isEmpty()) {
        tixoDebugPrint(QStringLiteral("#2  initBoxPoolFromLocalDB() boxCode:") +
                       holder.userBoxPool.list().last()->boxCode);
      }
    } else if (rows.rows == 0) {
      // Tested on its own because the outer condition also fails when another run filled the pool
      // first, and then the table was not empty.
      tixoDebugPrint(QStringLiteral("#2  initBoxPoolFromLocalDB() 자료 없음."));
    }
  }

  // Checked apart from the boxes, so an empty answer pool is restored even when the box pool was
  // already filled.
  if (BOX_INTERFACE_PROVIDER::instance().userRCVBoxPool.isEmpty()) {
    auto reading = storedResponses().take();
    DecodedRows<BoxUserResponsePtr> rows = co_await reading;
    tixoDebugPrint(QStringLiteral("#2 initBoxPoolFromLocalDB()  로컬데이터 베이스 메시지 ") +
                   QString::number(rows.rows));
    BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
    if (rows.rows > 0 && holder.userRCVBoxPool.isEmpty()) {
      for (const QString& line : std::as_const(rows.skipped)) tixoDebugPrint(line);
      holder.setUserRCVBoxPool(std::move(rows.items));
      tixoDebugPrint(QStringLiteral("#2  initBoxPoolFromLocalDB() userRCVBoxPool 복원된 자료 ") +
                     QString::number(holder.userRCVBoxPool.size()) + QStringLiteral("개"));
      if (!holder.userRCVBoxPool.isEmpty()) {
        tixoDebugPrint(QStringLiteral("#2  initBoxPoolFromLocalDB() responseCode:") +
                       holder.userRCVBoxPool.list().last()->resCode);
      }
    } else if (rows.rows == 0) {
      tixoDebugPrint(QStringLiteral("#2  initBoxPoolFromLocalDB() 자료 없음."));
    }
  }
}

// --- the answer fetch of getResponses ---

QCoro::Task<> fetchBoxResponses(BoxMainPtr box, bool replaceAll) {
  if (!box) co_return;
  // Stays empty with replaceAll, which only widens the request: no held answer is removed here
  // before the merge.
  std::optional<tixo::DateTime> since;
  if (!replaceAll)
    since = stampOf(BOX_INTERFACE_PROVIDER::instance().getMostRecentlyUpdatedRCVBox(box->boxCode));
  QList<BoxUserResponsePtr> fetched;
  try {
    // The client is declared in the same block as the await, so it lives until the reply has been
    // read.
    HttpBoxHelper client;
    auto fetching = client.getBoxResponses(box->boxCode, box->groupCode, box->userCode, since);
    fetched = co_await fetching;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("ERROR: getResponses() ") + QString::fromUtf8(e.what()));
    co_return;
  }
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  // Reached only after a complete reply. The loop has no await in it, so no other run can come in
  // between two answers.
  for (const BoxUserResponsePtr& r : std::as_const(fetched)) holder.mergeFetchedResponse(r);
}

}  // namespace tixo::box::model::model_box_main
