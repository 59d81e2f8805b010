/*
 * Drives the pool code's coroutines from synchronous tests against a loopback server and shared
 * application state. SetUp points the API settings at the server, fills the holder with a user and
 * a group and installs badge hooks. A test then sets answers, awaits a pool call through run() or
 * errorOf(), and compares holder state, recorded requests, table rows and log lines. What a call
 * starts without waiting can be checked reliably only after settle(). The holder, the badge counts
 * and the environment variables are process-wide, so tests in one process share them.
 */
#pragma once
// Shared fixture of the pool tests: a loopback API server that answers every
// path with an empty JSON list unless told otherwise, the interface and box
// holders installed as the application's, the logged-in member "7" of group
// "3", a badge holder double, and builders of the server's message and room
// maps.

#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "state/box_interface_provider.h"
#include "state/model_chat_message_pool_hooks.h"
#include "state/veko_interface_provider.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"
#include "support/fake_http_server.h"
#include "support/wait.h"
#include "support/work_in_flight.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pools_test {

using tixo::Json;
using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("3");
// The default sender of built messages. It differs from the logged-in member, so these messages
// can count as unread.
inline const QString kOther = QStringLiteral("20");

inline VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

// The JSON body of a recorded request (gzip unpacked).
inline Json jsonOf(const RecordedRequest& request) {
  // With exceptions switched off, a body that is not JSON parses to a discarded value instead of
  // throwing here.
  return Json::parse(request.decodedBody().toStdString(), nullptr, false);
}

// A message map as the server sends it.
inline Json messageJson(const QString& code, const QString& room, const QString& sender = kOther,
                        std::optional<QString> boxcode = std::nullopt) {
  Json m = Json::object();
  m["code"] = code.toStdString();
  m["roomcode"] = room.toStdString();
  m["usercode"] = sender.toStdString();
  m["username"] = "someone";
  m["message"] = "hello " + code.toStdString();
  m["utctime"] = "2024-05-01 00:00:00.000Z";
  // Whether a box code was passed decides, not its text: std::nullopt gives type "0" and no
  // boxcode key, while "" gives type "1" with an empty boxcode.
  m["type"] = boxcode ? "1" : "0";
  m["insertdate"] = "2024-05-01 00:00:00.000Z";
  if (boxcode) m["boxcode"] = boxcode->toStdString();
  return m;
}

// Only code lacks a default, so {.code = "101"} is a type "1" room of group "3". Designated
// initializers must follow the declaration order, so reordering these fields breaks callers that
// name several. The strings are bare pointers and must outlive the spec, as literals do.
struct RoomSpec {
  const char* code;
  const char* type = "1";
  const char* group = "3";
  const char* modifydate = "2024-05-01T00:00:00Z";
  const char* name = "room";
  std::vector<const char*> members = {};
  bool deleted = false;
  const char* lastread = "0";
};

// A room map as the server sends it.
inline Json roomJson(const RoomSpec& s) {
  Json r = Json::object();
  r["roomcode"] = s.code;
  r["roomtype"] = s.type;
  r["groupcode"] = s.group;
  r["roomname"] = s.name;
  r["modifydate"] = s.modifydate;
  r["lastread"] = s.lastread;
  r["del_yn"] = s.deleted ? "Y" : "N";
  Json codes = Json::array();
  for (const char* c : s.members) codes.push_back(c);
  r["membercodes"] = codes;
  return r;
}

// Goes through the same map as a fetched room, so a held room and the server's copy differ only
// where their specs do.
inline RoomMainPtr room(const RoomSpec& s) { return RoomMain::fromJson(roomJson(s)); }

// No items give [], and a single item still gives an array of one.
inline QByteArray listOf(std::initializer_list<Json> items) {
  Json list = Json::array();
  for (const Json& item : items) list.push_back(item);
  return QByteArray::fromStdString(tixo::jsonText(list));
}

inline ChatMessagePtr message(const QString& code, const QString& room, const QString& sender = kOther) {
  return ChatMessage::fromJson(messageJson(code, room, sender));
}

// A null entry is shown as "null" instead of being dereferenced, so a wrong list fails with a
// readable difference.
inline QStringList codesOf(const ChatMessageList& messages) {
  QStringList out;
  for (const ChatMessagePtr& m : messages) out << (m ? m->code : QStringLiteral("null"));
  return out;
}

inline QStringList roomCodesOf(const QList<RoomMainPtr>& rooms) {
  QStringList out;
  for (const RoomMainPtr& r : rooms) out << (r ? r->roomCode : QStringLiteral("null"));
  return out;
}

inline UserPtr member(const QString& group, const QString& code, const QString& name = QStringLiteral("m")) {
  Json map = Json::object();
  map["groupcode"] = group.toStdString();
  map["usercode"] = code.toStdString();
  map["username"] = name.toStdString();
  map["del_yn"] = "N";
  return User::fromJson(map);
}

inline GroupMainPtr group(const QString& code) {
  return std::make_shared<GroupMain>(code, QStringLiteral("group ") + code, QString(), QString(), false,
                                     false);
}

// Chat data of the room (its group and type) holding the messages.
inline VekoChatDataPtr chatOf(const RoomMainPtr& r, ChatMessageList messages = {}) {
  // The room's group and type are read here, so it must not be null.
  return std::make_shared<VekoChatData>(VekoChatData::Init{
      .groupCode = r->groupCode, .messages = std::move(messages), .roomInfo = r, .roomType = r->roomType});
}

// What the badge holder double saw.
struct BadgeDouble {
  static inline tixo::state::model_chat_message_pool_hooks::GroupBadgeInfo stored{};
  static inline QList<tixo::state::model_chat_message_pool_hooks::GroupBadgeInfo> updates;
  static inline int notifications = 0;
  static void reset() {
    stored = {};
    updates.clear();
    notifications = 0;
  }
};

class PoolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    server_.setDefaultAnswer(FakeAnswer::json("[]"));
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(server_.port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    // Comes after the three variables are set, so that the reload can see this server's port.
    tixo::settings().reload();
    holder().install();
    BOX_INTERFACE_INSTANCE().install();
    me_ = member(kGroup, kMe, QStringLiteral("나"));
    holder().userinfo = me_;
    holder().userGroups = {group(kGroup)};
    // The pool and userinfo share one record, so tests can compare member lists with me_ by
    // pointer.
    holder().userPool.append(me_);

    BadgeDouble::reset();
    auto& badge = tixo::state::model_chat_message_pool_hooks::hooks();
    badge.storedBadgeCounts = [] { return BadgeDouble::stored; };
    badge.updateBadgeCountFunction = [](tixo::state::model_chat_message_pool_hooks::GroupBadgeInfo info,
                                        bool) {
      BadgeDouble::updates.append(info);
      // Written back so that the next refresh compares with the counts last announced: after an
      // update with 2 unread, a recount of 2 announces nothing.
      BadgeDouble::stored = info;
    };
    badge.badgeNotifyListeners = [] { ++BadgeDouble::notifications; };
  }
  // The hooks are process-wide, so they are put back before the next test.
  void TearDown() override { tixo::state::model_chat_message_pool_hooks::resetHooks(); }

  // Runs the task to its end on the real event loop; fails the test when it
  // throws or does not end.
  template <typename T>
  T run(QCoro::Task<T> task) {
    // Owned jointly with the collecting coroutine, so a task that ends after the wait gave up
    // still writes to live memory.
    auto out = std::make_shared<Outcome<T>>();
    [[maybe_unused]] auto running = collect(std::move(task), out);
    tixo::test::waitUntil([&] { return out->done; }, tixo::test::kWaitBound);
    EXPECT_TRUE(out->done);
    EXPECT_TRUE(out->error.empty()) << out->error;
    // A throw or a time-out leaves no value; the checks above have then failed the test, and T{}
    // lets it go on. T must therefore be default constructible.
    return out->value ? std::move(*out->value) : T{};
  }
  // An Outcome cannot hold a void value, so the task is wrapped to return a bool and handed to the
  // template above. The lambda captures nothing and takes the task as a parameter, so the
  // coroutine frame owns it after the lambda itself is gone.
  void run(QCoro::Task<> task) {
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
      co_await std::move(t);
      co_return true;
    }(std::move(task));
    run(std::move(wrapped));
  }
  // What the task threw ("" when it did not).
  template <typename T>
  std::string errorOf(QCoro::Task<T> task) {
    // Same path as run(), but a throw is the result here and does not fail the test; only a task
    // that does not end does.
    auto out = std::make_shared<Outcome<T>>();
    [[maybe_unused]] auto running = collect(std::move(task), out);
    tixo::test::waitUntil([&] { return out->done; }, tixo::test::kWaitBound);
    EXPECT_TRUE(out->done);
    return out->error;
  }

  // Lets work started without waiting (box follow-ups, badge refreshes)
  // reach its end.
  static void settle() { EXPECT_TRUE(tixo::test::waitForBackgroundWorkToEnd()); }

  // SetUp clears the collected lines, so a count covers the running test only.
  static QStringList logLines(const QString& containing) {
    QStringList out;
    for (const QString& line : debugReportsNotifier().lines())
      if (line.contains(containing)) out << line;
    return out;
  }

  // Writes rows into a local table.
  void writeRows(const char* table, const char* key, VekoDatabaseHelper::Rows rows) {
    run(VekoDatabaseHelper::instance().upsertBatchRawSQL(
        QStringLiteral("test"), std::move(rows), QString::fromLatin1(table), QString::fromLatin1(key)));
  }
  VekoDatabaseHelper::Rows tableRows(const char* table, const char* orderBy) {
    return run(VekoDatabaseHelper::instance().queryAllRows(QString::fromLatin1(table),
                                                           QString::fromLatin1(orderBy)));
  }

  // Takes the path without its leading slash, unlike setAnswer().
  QList<RecordedRequest> requestsTo(const char* path) { return server_.requestsTo(QByteArray("/") + path); }

  tixo::test::FakeHttpServer server_;
  UserPtr me_;

 private:
  template <typename T>
  struct Outcome {
    std::optional<T> value;
    std::string error;
    bool done = false;
  };
  template <typename T>
  static QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
      T value = co_await task;
      out->value = std::move(value);
    } catch (const std::exception& e) {
      out->error = e.what();
      if (out->error.empty()) out->error = "exception";
    }
    // Set last, after the value or the error, because the waiting side reads both as soon as it
    // sees this flag.
    out->done = true;
  }
};

}  // namespace pools_test
