#pragma once
// The socket service against a loopback fake server, with the fake clock
// driving its timers while the real event loop carries the bytes.

#include "foundation/socket_framing.h"
#include "platform/connectivity.h"
#include "socket/socket_protocol.h"
#include "socket/veko_socketservice_provider.h"
#include "state/socket_conn_hooks.h"
#include "state/socket_hooks.h"

#include "foundation/async.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"

#include "support/fake_clock.h"
#include "support/fake_tcp_server.h"
#include "support/test_connectivity.h"
#include "support/wait.h"

#include <QList>

#include <gtest/gtest.h>

#include <memory>

namespace socket_conn_test {

using namespace std::chrono_literals;

inline constexpr char kMyCode[] = "100";
inline constexpr char kMyGroup[] = "10";
inline constexpr char kMyName[] = "kim";
inline constexpr char kDeviceId[] = "dev-1";

// Every JSON object in a byte stream, in order.
inline QList<tixo::Json> objectsIn(const QByteArray& bytes) {
  tixo::socket::SocketFrameSplitter splitter;
  QList<tixo::Json> objects;
  for (const auto& frame : splitter.feed(bytes).frames) {
    if (!frame.isControlWord()) objects.append(tixo::parseJson(frame.bytes.toStdString()));
  }
  return objects;
}

inline QString text(const tixo::Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The objects of this connection code.
inline QList<tixo::Json> objectsWithCode(const QByteArray& bytes, const QString& code) {
  QList<tixo::Json> found;
  for (const auto& object : objectsIn(bytes)) {
    if (text(object, "connectionCode") == code) found.append(object);
  }
  return found;
}

// The member names of an object, in order.
inline QStringList keysOf(const tixo::Json& map) {
  QStringList keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys.append(QString::fromStdString(it.key()));
  return keys;
}

class SocketConnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(server.port()));
    tixo::settings().reload();
    tixo::platform::setConnectivity(&connectivity);
    setLoggedIn(std::make_shared<User>(
        User::Init{.groupCode = kMyGroup, .userCode = kMyCode, .userName = kMyName, .userType = "1"}));
    tixo::state::socket_hooks::hooks().deviceId = [] { return QString::fromLatin1(kDeviceId); };
    service();  // made now, so that it follows the fake connectivity from the start
  }
  void TearDown() override {
    service().dispose();
    tixo::test::spinEventLoop();
    tixo::state::socket_hooks::resetHooks();
    tixo::state::socket_conn_hooks::resetHooks();
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::test::restoreTestConnectivity();
  }

  static void setLoggedIn(UserPtr user) {
    static UserPtr current;
    current = std::move(user);
    tixo::models::model_hooks::setLoggedInUser([] { return current; });
  }

  static VEKO_SOCKETSERVICE_PROVIDER& service() { return VEKO_SOCKETSERVICE_INSTANCE(); }

  // Sends without waiting, as screens do.
  static void send(tixo::Json message) {
    tixo::detach(service().sendSignal(std::move(message)), QStringLiteral("test send"));
  }

  // A presence message of the logged-in user at the given place.
  static tixo::Json presence(const char* groupcode, const char* description) {
    return tixo::Json{{"connectionCode", "msc"}, {"usercode", kMyCode}, {"groupcode", groupcode},
                      {"roomcode", ""},          {"state", "online"},   {"description", description}};
  }

  // Sends a presence marker and waits until the server has it: whatever the
  // service wrote before it has arrived by then (one connection, in order).
  bool markerArrives(const char* description) {
    send(presence(kMyGroup, description));
    return server.waitForReceived(QByteArray("\"") + description + '"');
  }

  // Sends the client a harmless message after whatever the server sent
  // before, and waits until the service has read it: the earlier ones have
  // been handled by then.
  bool clientReadsMarker(const char* n) {
    server.send(QByteArray(R"({"connectionCode":"zz","n":")") + n + "\"}");
    return tixo::test::waitUntil([n] { return service().lastReceivedSignal.value("n", "") == n; });
  }

  // Opens the connection with a first presence message.
  void connectWithPresence() {
    (*service().presenceMap)["groupcode"] = kMyGroup;
    send(presence(kMyGroup, "open"));
    ASSERT_TRUE(server.waitForReceived("\"open\"")) << "no connection";
    ASSERT_TRUE(tixo::test::waitUntil([] { return service().sendQueue().isEmpty(); }));
  }

  // Runs the loop until done() holds; the fake clock moves by step while
  // the loopback is idle, steps times at most.
  bool advanceUntil(const std::function<bool()>& done, tixo::Millis step = 100ms, int steps = 200) {
    return tixo::test::advanceWhileIdle(clock, done, step * steps, step);
  }

  tixo::test::FakeClock clock;
  tixo::test::FakeTcpServer server;
  tixo::platform::FakeConnectivity connectivity{{tixo::platform::ConnectivityKind::ethernet}};
};

}  // namespace socket_conn_test
