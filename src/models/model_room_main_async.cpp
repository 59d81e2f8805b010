// The room operations that wait for the server or the local database: the
// read mark, the row write and the notices refresh.

#include "models/model_room_main.h"

#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/text_helpers.h"
#include "models/model_room_hooks.h"
#include "models/model_user_hooks.h"
#include "models/record_error.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace {

// QCoro's co_return moves from any non-const lvalue it is given, a field of
// a shared room included: the answers are copies of the fields.
template <typename T>
T copyOf(const T& value) {
  return value;
}

// The row is held by value in the coroutine frame, so the room it was built from may change or go
// away while the write is waiting.
QCoro::Task<> upsertRoomRow(tixo::Json row) {
  VekoDatabaseHelper::Rows rows;
  rows.push_back(std::move(row));
  const QString table = QString::fromLatin1(tixo::store::table::room);
  const QString key = QStringLiteral("roomcode");
  const QString description = QStringLiteral("recordRoomInfo.upsertBatchRawSQL(null)");
  auto writing = VekoDatabaseHelper::instance().upsertBatchRawSQL(description, std::move(rows), table, key);
  co_await writing;
}

// The logged-in user's own mark in the members' read state: the "lastread"
// of the first member map of that user, if any.
void takeOwnReadMark(RoomMain& room) {
  // Each early return leaves room.lastRead alone: an empty or oddly shaped answer keeps the mark
  // the room already had.
  if (room.lastReadInfo.isEmpty()) return;
  const tixo::Json& first = room.lastReadInfo.front();
  if (!first.is_object()) return;
  const auto members = first.find("members");
  if (members == first.end() || !members->is_array() || members->empty()) return;
  const QString me = tixo::models::model_hooks::loggedInUser()->userCode;
  for (const tixo::Json& member : *members) {
    if (!member.is_object() || tixo::valueText(member, "usercode") != me) continue;
    room.lastRead = tixo::valueText(member, "lastread");
    return;
  }
}

// A free coroutine that takes the room as a shared_ptr by value: its frame keeps the room alive
// across the awaits, which a member coroutine holding a bare this would not do.
QCoro::Task<QList<tixo::Json>> getAndSetChatLastReadFor(std::shared_ptr<RoomMain> room, QString msgcode) {
  QList<tixo::Json> info;
  // A message the server has not stored yet has no read mark to store.
  if (!tixo::foundation::lib_veko_data_foundation::isTemporaryCode(msgcode)) {
    auto asking = tixo::models::model_hooks::setChatLastRead(room->roomCode, std::move(msgcode));
    info = co_await asking;
  }
  // Assigned only after the server has answered, so the old state stays visible while waiting, and
  // an exception from the call leaves the room and its row untouched.
  room->lastReadInfo = std::move(info);
  // Has to run before record(), which builds the row at the moment it is called; a mark taken
  // later would miss this write.
  takeOwnReadMark(*room);
  auto writing = room->record();
  co_await writing;
  co_return copyOf(room->lastReadInfo);
}

qsizetype noticeIndex(const QList<RoomNotice>& notices, const QString& articlecode) {
  for (qsizetype i = 0; i < notices.size(); ++i) {
    if (notices[i].articlecode == articlecode) return i;
  }
  return -1;
}

bool isDeletedNotice(const RoomNotice& n) { return n.state == QLatin1StringView("D"); }

QCoro::Task<QList<RoomNotice>> updateArticlesFor(std::shared_ptr<RoomMain> room) {
  // With nothing held there is no newest date to ask from. An empty answer leaves the list empty,
  // so the next call comes this way again.
  if (room->notifications.isEmpty()) {
    auto fetching = tixo::models::model_room::getRoomArticles(room->roomCode);
    QList<RoomNotice> all = co_await fetching;
    room->notifications = std::move(all);
    co_return copyOf(room->notifications);
  }

  QList<RoomNotice> fetched;
  bool incrementalFailed = false;
  try {
    // Also reorders the held list, newest first, even when the fetch then brings nothing.
    const tixo::DateTime latest = RoomMain::getLatestModifyDate(room->notifications);
    const QString since = latest.toLocal().toString();  // local wall-clock time, no zone
    auto fetching = tixo::models::model_room::getRoomArticles(room->roomCode, since);
    fetched = co_await fetching;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("RoomMain.updateArticles() incremental fetch failed: ") +
                   QString::fromUtf8(e.what()));
    // co_await is not allowed inside a catch handler, so the handler only sets this flag and the
    // full fetch waits below.
    incrementalFailed = true;
  }

  if (incrementalFailed) {
    auto fetching = tixo::models::model_room::getRoomArticles(room->roomCode);
    fetched = co_await fetching;
    QSet<QString> answered;
    QSet<QString> deleted;
    for (const RoomNotice& n : std::as_const(fetched)) {
      answered.insert(n.articlecode);
      if (isDeletedNotice(n)) deleted.insert(n.articlecode);
    }
    // Absence counts as deletion here because the answer is the whole list. An incremental answer
    // lists changes only and must not prune this way.
    room->notifications.removeIf([&](const RoomNotice& held) {
      return !answered.contains(held.articlecode) || deleted.contains(held.articlecode);
    });
  }

  // From the last to the first, so that new notices end at the front in the
  // order the server sent them.
  QList<RoomNotice>& held = room->notifications;
  // Held [A] and fetched [C, B]: B goes in front first, then C, giving [C, B, A]. If a code occurs
  // twice in the answer, the earlier entry is applied last and wins.
  for (qsizetype i = fetched.size() - 1; i >= 0; --i) {
    const RoomNotice& n = fetched[i];
    const qsizetype at = noticeIndex(held, n.articlecode);
    if (at < 0) {
      held.prepend(n);
    } else {
      held[at].updateFrom(n);
    }
  }
  // Comes after the merge because a held notice learns of its deletion there: updateFrom copies
  // state "D" onto it, and it is dropped here.
  held.removeIf(isDeletedNotice);
  co_return copyOf(room->notifications);
}

}  // namespace

QCoro::Task<QList<tixo::Json>> RoomMain::getAndSetChatLastRead(QString msgcode) {
  return getAndSetChatLastReadFor(selfForAsync(), std::move(msgcode));
}

QCoro::Task<> RoomMain::record() { return upsertRoomRow(tableRow()); }

QCoro::Task<QList<RoomNotice>> RoomMain::updateArticles() { return updateArticlesFor(selfForAsync()); }

tixo::DateTime RoomMain::getLatestModifyDate(QList<RoomNotice>& notices) {
  // Text order matches date order only while the texts share one fixed-width form: month "9" would
  // rank above "10".
  std::stable_sort(notices.begin(), notices.end(),
                   [](const RoomNotice& a, const RoomNotice& b) { return b.modifydate < a.modifydate; });
  if (notices.isEmpty()) throw tixo::RecordError("RoomMain.getLatestModifyDate(): no notices");
  const QString& text = notices.front().modifydate;
  const auto parsed = tixo::DateTime::tryParse(QStringView(text));
  if (!parsed) {
    throw tixo::RecordError("RoomMain.getLatestModifyDate(): not a date: " + text.toStdString());
  }
  return parsed->toLocal();
}

namespace tixo::models::model_room {

QCoro::Task<QList<RoomNotice>> getRoomArticles(QString roomcode, QString modifydate) {
  auto asking = model_hooks::getArticles(std::move(roomcode), std::move(modifydate));
  const tixo::Json answer = co_await asking;
  const std::string text = tixo::jsonText(answer);
  tixoDebugPrint(QStringLiteral("getRoomArticles() 📦 JSON 수신 용량: ") +
                 QString::fromStdString(tixo::doubleText(double(text.size()) / 1024.0)) +
                 QStringLiteral(" kb"));
  QList<RoomNotice> notices;
  // The views come from doc, so doc has to live until the loop has built the notices.
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(text);
  const tixo::JsonView list = doc.root();
  if (!list.isList()) co_return notices;
  notices.reserve(qsizetype(list.size()));
  for (tixo::JsonView entry : list.items()) notices.push_back(RoomNotice::fromJson(entry));
  co_return notices;
}

}  // namespace tixo::models::model_room
