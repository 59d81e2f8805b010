#pragma once
// The chat room's state against a loopback fake API server and a fake
// socket peer, with the fake clock: the logged-in member "7" of group "G1",
// a public room "900" with members 7, 8 and 9, messages put into the
// application's pool, the server's read marks kept per member, and a
// recording screen.

#include "api_test_support.h"

#include "chatroom/chat_room_screen.h"
#include "chatroom/chat_room_state.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "foundation/socket_framing.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "platform/clipboard.h"
#include "platform/connectivity.h"
#include "socket/api_chat_drive.h"
#include "socket/veko_socketservice_provider.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/fake_tcp_server.h"
#include "support/socket_marker.h"
#include "support/wait.h"
#include "support/work_in_flight.h"
#include "widgets/navigator.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace chatroom_test {

using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;
using namespace std::chrono_literals;

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("G1");
inline const QString kRoom = QStringLiteral("900");

inline VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

using Form = QList<QPair<QString, QString>>;
Form formOf(const QByteArray& body);
QString field(const Form& form, const QString& name);
QStringList namesOf(const Form& form);
QString text(const tixo::Json& map, const char* key);
// The task code of an "mts" message (empty for others).
QString taskcodeOf(const tixo::Json& message);

UserPtr member(const QString& group, const QString& code, const QString& name);

// A screen that records what the state asked of it.
class RecordingScreen : public tixo::chatroom::ChatRoomScreen {
 public:
  struct Scroll {
    int index;
    double alignment;
    bool animated;
  };
  QList<Scroll> scrolls;
  QStringList alerts;
  QList<QStringList> previews;  // the file names of each file preview
  QStringList previewTitles;
  int imagePreviews = 0;
  int networkAlerts = 0;
  int focusCount = 0;
  bool answerSend = true;
  std::function<void()> closeNetworkAlert;

  QCoro::Task<> scrollToIndex(int index, double alignment, tixo::Millis duration) override;
  void jumpToIndex(int index, double alignment) override { scrolls.append({index, alignment, false}); }
  void focusInput() override { ++focusCount; }
  QCoro::Task<> showAlert(QString text) override;
  void showNetworkAlert(std::function<void()> closed) override;
  QCoro::Task<bool> confirmFileSend(QString title, QList<tixo::platform::PickedFile> files) override;
  QCoro::Task<bool> confirmImageSend(QByteArray bytes) override;
};

// A message of the room for the pool.
ChatMessagePtr message(const QString& code, const QString& usercode, const QString& text,
                       const QString& roomcode = kRoom,
                       const QString& utctime = QStringLiteral("2024-04-30 01:00:00.000Z"));

class ChatRoomTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The room's chat data, held by the interface holder; private kind and
  // members as given (codes), the last read mark as given.
  VekoChatDataPtr makeRoom(const QString& roomcode = kRoom, const QString& privateType = QStringLiteral("0"),
                           const QStringList& members = {kMe, QStringLiteral("8"), QStringLiteral("9")},
                           const QString& lastRead = QStringLiteral("0"),
                           const QString& roomType = QStringLiteral("1"));
  // n messages of the room in the pool, codes first..first+n-1 (oldest
  // first), from the members in turn but the logged-in user.
  void poolMessages(int n, int first = 1, const QString& roomcode = kRoom);

  // Opens the room's state on the recording screen and lets its start run.
  VekoChatInterfaceState& open(VekoChatInterfaceState::Args args);
  VekoChatInterfaceState& open(VekoChatDataPtr chat) {
    VekoChatInterfaceState::Args args;
    args.chatData = std::move(chat);
    args.roomType = VEKOROOMTYPE::public_;
    return open(std::move(args));
  }

  // The fake time a settle may pass: enough for the room's own steps (the
  // first frame, the 600 ms completion, the 333 ms scroll, the read mark),
  // short of every time-out (the 5 s send bound, the 5 s first-load
  // fallback) and of the 3 s heartbeat.
  static constexpr tixo::Millis kSettleFakeTime{2000};
  // Runs the event loop until done holds (true) or the suite's real-time
  // bound passes (false). Fake time passes only while the loop is idle (no
  // loopback I/O, no queued work for a moment of real time), in 10 ms steps,
  // and never more than fakeTime in all: how long the program waits on its
  // own timers, never how long the machine takes.
  bool settle(const std::function<bool()>& done, tixo::Millis fakeTime = kSettleFakeTime);
  // Moves the fake clock by that much in small steps.
  void advance(tixo::Millis by);
  // Starts the task and settles until it is done.
  template <typename T>
  std::shared_ptr<tixo::api::test::Pending<T>> run(QCoro::Task<T> task) {
    auto out = tixo::api::test::start(std::move(task));
    settle([&] { return out->done(); });
    return out;
  }
  std::shared_ptr<tixo::api::test::Pending<bool>> run(QCoro::Task<> task);
  // Starts the task without waiting for it.
  static std::shared_ptr<tixo::api::test::Pending<bool>> start(QCoro::Task<> task);

  // The server side: messages the chat fetch answers (after the asked
  // code), the members' read marks (setchatlastread raises the caller's),
  // the stores answered with growing codes.
  void serveMessages(QList<tixo::Json> messages) { serverMessages = std::move(messages); }
  tixo::Json serverMessage(qint64 code, const QString& usercode, const QString& text,
                           const QString& roomcode = kRoom) const;
  void answerStores(int firstCode = 501);
  QList<RecordedRequest> requestsTo(const QByteArray& path) const { return http.requestsTo(path); }

  // Each JSON object the socket peer received with that connection code,
  // once per qid, in arrival order.
  QList<tixo::Json> socketObjects(const QString& code) const;
  // Every object (any code) in arrival order, once per qid.
  QList<tixo::Json> socketStream() const;
  // Every object as written: the same message sent twice counts twice (only
  // a connection's first message, which the reconnect and the queue both
  // write, counts once).
  QList<tixo::Json> socketWrites(const QString& code) const;
  bool waitForSocketObjects(const QString& code, int count);
  // Delivers a socket message to the client as the server would.
  void serverSends(const tixo::Json& message);

  std::unique_ptr<tixo::test::FakeClock> clock;
  tixo::test::FakeHttpServer http;
  tixo::test::FakeTcpServer tcp;
  tixo::platform::FakeConnectivity connectivity{{tixo::platform::ConnectivityKind::wifi}};
  tixo::platform::FakeClipboard clipboard;
  tixo::shell::RecordingNavigator navigator;
  RecordingScreen screen;
  UserPtr me;
  std::unique_ptr<VekoChatInterfaceState> state;
  QList<tixo::Json> serverMessages;
  QMap<QString, qint64> serverReads;  // usercode -> last read code
  QStringList dataAlerts;             // api_chatDrive alerts (room creation)
};

}  // namespace chatroom_test
