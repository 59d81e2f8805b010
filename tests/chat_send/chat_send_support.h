/*
 * Points the HTTP API and the socket at two servers inside the test process and reads back what
 * arrived there. The fixture puts the settings, connectivity, navigator, user and hooks in place
 * before a test and takes down the shared ones afterwards. A test picks the store's behaviour with
 * answerStores or failStores, drives a send through runToEnd, then looks at stores() through the
 * form helpers and at socketObjects() through the JSON one. Alerts and snacks land in static lists
 * that outlive the fixture, so SetUp empties them.
 */
#pragma once
// The send and share routines against a loopback fake API server and a fake
// socket peer: the logged-in member "7" of group "G1", rooms built here, the
// store answered with the request's own temporary code and growing server
// codes, and recorders for alerts and snacks.

#include "api_test_support.h"

#include "foundation/async.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "foundation/socket_framing.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "platform/connectivity.h"
#include "socket/api_chat_drive.h"
#include "socket/chat_send.h"
#include "socket/veko_socketservice_provider.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_hooks.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/fake_tcp_server.h"
#include "support/socket_marker.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "support/work_in_flight.h"
#include "widgets/navigator.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace chat_send_test {

using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;
using namespace std::chrono_literals;

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("G1");

inline VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

using Form = QList<QPair<QString, QString>>;

// The fields of an urlencoded body, in order.
inline Form formOf(const QByteArray& body) {
  Form out;
  for (const QByteArray& pair : body.split('&')) {
    if (pair.isEmpty()) continue;
    const qsizetype eq = pair.indexOf('=');
    QByteArray key = pair.left(eq);
    QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
    // Plus signs become spaces before the percent decoding; the other way round an encoded plus
    // would be lost. "a+b%2Bc" gives "a b+c".
    key.replace('+', ' ');
    value.replace('+', ' ');
    out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
  }
  return out;
}
inline QStringList namesOf(const Form& form) {
  QStringList names;
  for (const auto& f : form) names.append(f.first);
  return names;
}
// Gives the first match when a name occurs twice. The marker text for a missing field lets a test
// tell "sent empty" from "not sent".
inline QString field(const Form& form, const QString& name) {
  for (const auto& f : form) {
    if (f.first == name) return f.second;
  }
  return QStringLiteral("<absent>");
}

// A plain field of a multipart body ("type", "content_type", ...).
inline QByteArray multipartField(const QByteArray& body, const QByteArray& name) {
  // The quote before the name keeps "type" from matching inside name="content_type".
  const QByteArray marker = "name=\"" + name + "\"";
  const qsizetype at = body.indexOf(marker);
  if (at < 0) return "<absent>";
  // A part's value starts after the blank line that ends its headers, hence the 4 bytes skipped,
  // and is read up to the next line break, so this suits values of one line.
  const qsizetype start = body.indexOf("\r\n\r\n", at);
  const qsizetype end = body.indexOf("\r\n", start + 4);
  return body.mid(start + 4, end - start - 4);
}

// A missing key and a value that is not a string both give a null QString, which compares equal to
// "".
inline QString text(const tixo::Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

inline UserPtr member(const QString& group, const QString& code, const QString& name) {
  return std::make_shared<User>(User::Init{.groupCode = group, .userCode = code, .userName = name});
}

// Chat data of a personal room with the given members.
inline VekoChatDataPtr personalRoom(const QString& roomcode, const QString& privateType,
                                    QList<UserPtr> members) {
  auto room = std::make_shared<RoomMain>();
  room->roomCode = roomcode;
  room->roomType = QStringLiteral("2");
  room->groupCode = kGroup;
  room->privateType = privateType;
  // Members and their codes are filled together, so both lists have the same order and length.
  for (const UserPtr& m : members) {
    room->members.append(m);
    room->memberCodes.append(m->userCode);
  }
  return std::make_shared<VekoChatData>(VekoChatData::Init{
      .groupCode = kGroup, .messages = {}, .roomInfo = room, .roomType = QStringLiteral("2")});
}

struct Alert {
  std::optional<QString> title;
  QString text;
};
inline QList<Alert>& alerts() {
  static QList<Alert> shown;
  return shown;
}
inline QStringList& snacks() {
  static QStringList shown;
  return shown;
}

// Runs a task to its end on the real event loop.
template <typename T>
T runToEnd(QCoro::Task<T> task) {
  // A task that threw adds a failure and yields a default value, such as a null message or false,
  // so the test carries on and callers have to check the result before using it.
  auto out = tixo::api::test::run(std::move(task));
  EXPECT_TRUE(out->done());
  if (out->error) ADD_FAILURE() << *out->error;
  return out->value.value_or(T{});
}
inline void runToEnd(QCoro::Task<> task) {
  // Turns a task without a value into one that yields true, so the overload above can run it;
  // after an exception its default of false fails the expectation. The task is passed as a
  // parameter, not captured, so the coroutine's frame owns it while it runs.
  auto wrapper = [](QCoro::Task<> t) -> QCoro::Task<bool> {
    co_await std::move(t);
    co_return true;
  };
  EXPECT_TRUE(runToEnd(wrapper(std::move(task))));
}

class ChatSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The servers are members and already listen here, so their ports are known. The socket
    // variables must be set before the reload that reads them.
    tixo::api::test::pointApiAt(http.port());
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(tcp.port()));
    tixo::settings().reload();
    tixo::platform::setConnectivity(&connectivity);
    tixo::shell::setNavigator(&navigator);

    holder().install();
    me = member(kGroup, kMe, QStringLiteral("나"));
    holder().userinfo = me;
    holder().accountUser = member(QStringLiteral("0"), kMe, QStringLiteral("나"));
    tixo::state::socket_hooks::hooks().deviceId = [] { return QStringLiteral("dev-send"); };
    // Asked for only after the address, connectivity, user and device id are in place; the result
    // is not needed here.
    VEKO_SOCKETSERVICE_INSTANCE();

    alerts().clear();
    snacks().clear();
    // The reset comes first so that hooks changed by an earlier test don't linger; the two below
    // then record and finish at once, so no send waits on a dialog.
    tixo::socket::api_chatDrive::resetHooks();
    tixo::socket::api_chatDrive::hooks().showAlert = [](QObject*, std::optional<QString> title,
                                                        QString message) -> QCoro::Task<> {
      alerts().append(Alert{std::move(title), std::move(message)});
      co_return;
    };
    tixo::socket::api_chatDrive::hooks().showTextSnack = [](QObject*, QString message, QSize,
                                                            QPoint) -> QCoro::Task<> {
      snacks().append(std::move(message));
      co_return;
    };
  }

  void TearDown() override {
    // The service is closed and the loop spun while the recording hooks and the navigator are
    // still in place, so leftover events meet them. The failed sends live in a singleton and would
    // otherwise show up in the next test's list.
    VEKO_SOCKETSERVICE_INSTANCE().dispose();
    tixo::test::spinEventLoop();
    tixo::socket::api_chatDrive::resetHooks();
    tixo::socket::api_chatDrive::FailedChatSends::instance().clear();
    tixo::state::socket_hooks::resetHooks();
    tixo::shell::setNavigator(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  // Stores answer with the request's temporary code and the next server code.
  void answerStores(int firstCode = 501) {
    // The counter is shared with the responder, which goes on running after this function has
    // returned: the first store gets 501, the next 502.
    auto next = std::make_shared<int>(firstCode);
    http.setResponder("/setchatonly", [next](const RecordedRequest& r) {
      const QByteArray temp = field(formOf(r.body), QStringLiteral("tempcode")).toUtf8();
      return FakeAnswer::json("[{\"tempcode\":\"" + temp + "\",\"code\":" + QByteArray::number((*next)++) +
                              ",\"utctime\":\"2024-05-01 09:00:00.000Z\"}]");
    });
  }

  // Every store fails with a server error.
  void failStores() {
    http.setResponder("/setchatonly", [](const RecordedRequest&) { return FakeAnswer::json("[]", 500); });
  }

  QList<RecordedRequest> stores() const { return http.requestsTo("/setchatonly"); }

  // Every JSON object the socket peer received with that connection code,
  // once each (the first message of a new connection is written twice, under
  // one qid, by the reconnect and by the queue).
  QList<tixo::Json> socketObjects(const QString& code) const {
    // Each call reads all connections from the start with new splitters, so polling doesn't add up
    // old results. The seen ids span the connections, which is how a message repeated after a
    // reconnect counts once.
    QList<tixo::Json> found;
    QSet<QString> seen;
    for (int c = 0; c < tcp.connectionCount(); ++c) {
      tixo::socket::SocketFrameSplitter splitter;
      for (const auto& frame : splitter.feed(tcp.received(c)).frames) {
        if (frame.isControlWord()) continue;
        const tixo::Json object = tixo::parseJson(frame.bytes.toStdString());
        if (text(object, "connectionCode") != code) continue;
        const QString qid = QString::fromStdString(tixo::jsonText(object.value("qid", tixo::Json())));
        if (seen.contains(qid)) continue;
        seen.insert(qid);
        found.append(object);
      }
    }
    return found;
  }
  bool waitForSocketObjects(const QString& code, int count) {
    // True as soon as at least this many have come; a test that needs an exact number has to
    // compare the size itself.
    return tixo::test::waitUntil([&] { return socketObjects(code).size() >= count; });
  }

  tixo::test::FakeHttpServer http;
  tixo::test::FakeTcpServer tcp;
  tixo::platform::FakeConnectivity connectivity{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::shell::RecordingNavigator navigator;
  UserPtr me;
};

inline bool isTemporaryCodeForm(const QString& code) {
  // Five digits without a leading zero, so 10000 to 99999: "temporary_code_10000" fits,
  // "temporary_code_01234" does not.
  static const QRegularExpression form(QStringLiteral("^temporary_code_([1-9][0-9]{4})$"));
  return form.match(code).hasMatch();
}

}  // namespace chat_send_test
