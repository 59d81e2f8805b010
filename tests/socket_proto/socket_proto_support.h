/*
 * Lets socket protocol tests run without a connection by pointing the model hooks at
 * function-local statics: a user pool, chat data keyed by room code, and the logged-in user. A
 * test fills those containers, and code that goes through the hooks reads them. The fixture
 * installs the hooks in SetUp and empties them in TearDown, since statics outlive a single test
 * case. The recording subclasses override protected virtuals, so outgoing traffic ends up in plain
 * members that a test can compare. Coroutine results reach ordinary test code through runNow.
 */
#pragma once
// Doubles for the socket protocol tests: a sender base that records what it
// would hand to the connection, a dispatcher that counts notifications, and
// hooks that write one line per call into a shared log.

#include "foundation/json.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_group_hooks.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "models/model_veko_chat_data_hooks.h"
#include "socket/socket_dispatch.h"
#include "socket/socket_protocol.h"
#include "socket/socket_signal_senders.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace socket_test {

inline constexpr const char* kMyCode = "7";
inline constexpr const char* kMyGroup = "3";

// One line per hook call, "name(arg, arg)"; reset by the fixture.
inline QStringList& hookLog() {
  // A static local of an inline function is one object for the whole program, so lines recorded
  // from different source files land in the same list.
  static QStringList log;
  return log;
}
inline void record(const QString& line) { hookLog().append(line); }

// A parse error is a non-fatal failure: the test is marked failed but goes on with whatever
// parseJson returned.
inline tixo::Json parse(const char* text) {
  QString error;
  tixo::Json value = tixo::parseJson(text, &error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return value;
}

inline std::string textOf(const tixo::Json& value) { return tixo::jsonText(value); }

inline UserPtr makeUser(const QString& group, const QString& code, const QString& name,
                        const QString& type = QStringLiteral("1")) {
  return std::make_shared<User>(
      User::Init{.groupCode = group, .userCode = code, .userName = name, .userType = type});
}

// Runs a task that completes without the event loop (every hook here
// answers at once) and answers its value.
template <typename T>
T runNow(QCoro::Task<T> task) {
  // Stays empty unless the task finishes, which tells "not done" from any real value. In that case
  // the expectation fails and a default-made T is returned, so T needs a default constructor.
  std::optional<T> result;
  // Captures nothing on purpose: parameters are moved into the coroutine frame, while captures
  // would live in the lambda object. The frame keeps a pointer to the local result, so the task
  // has to finish before runNow returns.
  auto wrapper = [](QCoro::Task<T> t, std::optional<T>* out) -> QCoro::Task<> {
    *out = co_await std::move(t);
  };
  auto running = wrapper(std::move(task), &result);
  tixo::test::spinEventLoop();
  EXPECT_TRUE(result.has_value());
  return result.value_or(T{});
}
inline void runNow(QCoro::Task<> task) {
  // With no value to hold, a flag set after the await shows that the task ran to its end.
  bool done = false;
  auto wrapper = [](QCoro::Task<> t, bool* out) -> QCoro::Task<> {
    co_await std::move(t);
    *out = true;
  };
  auto running = wrapper(std::move(task), &done);
  tixo::test::spinEventLoop();
  EXPECT_TRUE(done);
}

// Both enqueue overrides answer true without suspending, which is what lets runNow finish a sender
// at once. Shared presence sends are only counted and never enter `sent`; their content is read
// from `presence`.
class RecordingSenders : public SocketSignalSenders {
 public:
  std::vector<tixo::Json> sent;
  tixo::Json presence = tixo::socket::socket_protocol::initialPresence(402, QStringLiteral("APPINFO"));
  int presenceSends = 0;
  QStringList disconnects;

  std::string lastText() const { return sent.empty() ? std::string() : tixo::jsonText(sent.back()); }

 protected:
  QCoro::Task<bool> enqueueSocketMessage(tixo::Json message) override {
    sent.push_back(std::move(message));
    co_return true;
  }
  // Hands out a reference, so changes a sender makes to the shared message stay visible in
  // `presence` afterwards.
  tixo::Json& sharedPresenceMessage() override { return presence; }
  QCoro::Task<bool> enqueueSharedPresenceMessage() override {
    ++presenceSends;
    co_return true;
  }
  void disconnectWithoutWaiting(const QString& description) override { disconnects.append(description); }
};

class RecordingDispatcher : public SocketDispatcher {
 public:
  int notifications = 0;

 protected:
  void notifySocketListeners() override { ++notifications; }
};

// The logged-in user, an empty pool and a clean hook log in every case.
class SocketProtoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hookLog().clear();
    tixo::state::socket_hooks::resetHooks();
    me_ = makeUser(kMyGroup, kMyCode, QStringLiteral("나"));
    setLoggedIn(me_);
    // The lambda returns the list by value at each call, so users a test adds to pool() later are
    // seen by the next call.
    tixo::models::model_hooks::setUserPool([] { return pool(); });
    tixo::models::model_hooks::setGetChatDataByRoomCode(
        [](const QString& code) { return chatData().value(code); });
    // The first user matching both group and code wins, and the flag argument is ignored. Without
    // a match the answer comes from placeholderUser.
    tixo::models::model_hooks::setPickUserFromPool([](const QString& g, const QString& u, bool) -> UserPtr {
      for (const UserPtr& p : pool()) {
        if (p->groupCode == g && p->userCode == u) return p;
      }
      return tixo::models::model_hooks::placeholderUser(g, u);
    });
  }
  void TearDown() override {
    tixo::state::socket_hooks::resetHooks();
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::models::model_hooks::setUserPool({});
    tixo::models::model_hooks::setGetChatDataByRoomCode({});
    tixo::models::model_hooks::setPickUserFromPool({});
    pool().clear();
    chatData().clear();
    VEKO_INTERFACE_INSTANCE().userGroups.clear();
  }

  // The hook reads the static, not a captured copy, so calling this again switches the user for
  // everyone. It leaves me_ unchanged.
  static void setLoggedIn(UserPtr user) {
    static UserPtr current;
    current = std::move(user);
    tixo::models::model_hooks::setLoggedInUser([] { return current; });
  }
  static QList<UserPtr>& pool() {
    static QList<UserPtr> users;
    return users;
  }

 public:
  // "group/room" of the rooms whose notification preference is set.
  static QSet<QString>& mutedRooms() {
    static QSet<QString> rooms;
    return rooms;
  }
  static QHash<QString, VekoChatDataPtr>& chatData() {
    static QHash<QString, VekoChatDataPtr> held;
    return held;
  }
  // A held chat room with the given members.
  static RoomMainPtr holdRoom(const QString& roomcode, const QStringList& memberCodes) {
    // The JSON is written to text and parsed again because RoomMain::fromJson takes the root of a
    // JsonDocument. Member codes are set directly afterwards. Holding the same room code twice
    // replaces the earlier entry.
    tixo::Json map = tixo::Json::object();
    map["roomcode"] = roomcode.toStdString();
    map["groupcode"] = kMyGroup;
    map["roomtype"] = "2";
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
    RoomMainPtr room = RoomMain::fromJson(doc.root());
    room->memberCodes = memberCodes;
    auto data =
        std::make_shared<VekoChatData>(VekoChatData::Init{.groupCode = QString(kMyGroup), .roomInfo = room});
    chatData().insert(roomcode, data);
    return room;
  }

  UserPtr me_;
};

}  // namespace socket_test
