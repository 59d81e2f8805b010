// The box writes against the real localservice: a saved and a sent box are
// stored, a status update is accepted and one for an unknown box refused,
// and the send's "BOXMESSAGE" task travels through the relay to a receiver
// running in a process of its own, whose pools then hold its answer.

#include "box/editor/box_writes.h"
#include "foundation/async.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "socket/veko_socketservice_provider.h"
#include "state/box_interface_provider.h"
#include "state/socket_hooks.h"
#include "support/second_process.h"
#include "support/service_credentials.h"
#include "support/wait.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using tixo::Json;

namespace {

// Both members, 7 in this process and 9 in the other, belong to this group.
const QString kGroup = QStringLiteral("3");

// localservice with its API and relay on free ports; killed at the end.
class BoxService {
 public:
  // Port 0 lets the system choose, so runs side by side don't collide. The chosen ports are read
  // from what the service prints. If it fails to start or says nothing for 30 seconds, the ports
  // stay 0, and the caller has to check them before going on.
  explicit BoxService(const QString& dataDir) {
    process_.start(QStringLiteral(TIXO_BINARY_DIR "/localservice"),
                   {QStringLiteral("--data"), dataDir, QStringLiteral("--certs"),
                    QStringLiteral(TIXO_TEST_CERT_DIR), QStringLiteral("--port"), QStringLiteral("0"),
                    QStringLiteral("--socket-port"), QStringLiteral("0")});
    static const QRegularExpression api(QStringLiteral("localservice listening on 127\\.0\\.0\\.1:(\\d+)"));
    static const QRegularExpression relay(QStringLiteral("localservice socket on 127\\.0\\.0\\.1:(\\d+)"));
    tixo::test::waitUntil(
        [&] {
          // Output can arrive in pieces, so it is gathered and the whole text is searched on each
          // round.
          output_ += process_.readAllStandardOutput();
          const QString text = QString::fromUtf8(output_);
          if (const auto m = api.match(text); m.hasMatch()) apiPort = quint16(m.captured(1).toUInt());
          if (const auto m = relay.match(text); m.hasMatch()) socketPort = quint16(m.captured(1).toUInt());
          // A process that has ended will print nothing more, so the wait stops at once instead of
          // using up its 30 seconds.
          return (apiPort && socketPort) || process_.state() == QProcess::NotRunning;
        },
        30s);
  }
  ~BoxService() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    // Waits for the process to be gone, since the data folder it works in is removed right after.
    process_.waitForFinished(5000);
  }
  // Reading takes the text out of the process, so a second call gives just what came in since.
  QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }
  quint16 apiPort = 0;
  quint16 socketPort = 0;

 private:
  QProcess process_;
  QByteArray output_;
};

// The member's client, signed in with a credential of hers minted into the
// state of the service whose data folder is serviceData.
UserPtr becomeClient(const QString& serviceData, const QString& code, quint16 apiPort, quint16 socketPort) {
  // The environment is filled before the settings are reloaded, so that they can pick up the ports
  // of this run. It belongs to this process alone; the receiver calls this function for itself.
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(apiPort));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
  qputenv("TIXO_SOCKET_PORT", QByteArray::number(socketPort));
  tixo::settings().reload();
  // Static because the hook below outlives this call and reads the variable each time it is asked.
  // A later call replaces the user it answers with.
  static UserPtr me;
  me = std::make_shared<User>(User::Init{.groupCode = kGroup, .userCode = code, .userName = code});
  tixo::models::model_hooks::setLoggedInUser([] { return me; });
  // An EXPECT, because a function that returns a value can't use ASSERT.
  EXPECT_FALSE(tixo::test::actAs(serviceData, code).isEmpty());
  // Each member gets a device of her own, box-device-7 and box-device-9.
  tixo::state::socket_hooks::hooks().deviceId = [code] { return QStringLiteral("box-device-") + code; };
  BOX_INTERFACE_PROVIDER::instance().install();
  return me;
}

QCoro::Task<> announce(bool* sent) {
  // Makes the member present on the relay. The caller's flag is written through a pointer after
  // the send is over, so the caller has to keep it alive until then; both callers wait for it.
  auto sending = VEKO_SOCKETSERVICE_INSTANCE().sendSignal(Json{{"connectionCode", "msc"},
                                                               {"usercode", ""},
                                                               {"groupcode", kGroup.toStdString()},
                                                               {"roomcode", "boxlistview"},
                                                               {"state", "online"},
                                                               {"description", "box relay test"}});
  co_await sending;
  *sent = true;
}

template <typename T>
std::optional<T> await(QCoro::Task<T> task) {
  // Result and flag are shared with the running task, so they stay valid if the wait gives up and
  // this function returns first. The caller then gets an empty optional. The outer optional thus
  // tells whether the task ended, and what is inside is the task's own result.
  auto out = std::make_shared<std::optional<T>>();
  auto done = std::make_shared<bool>(false);
  // The lambda takes its data as parameters, not captures: a coroutine keeps its parameters in its
  // own frame, while captures would vanish with the temporary lambda.
  tixo::detach(
      [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o, std::shared_ptr<bool> d) -> QCoro::Task<> {
        *o = co_await std::move(t);
        *d = true;
      }(std::move(task), out, done),
      QStringLiteral("await"));
  tixo::test::waitUntil([&] { return *done; });
  return *out;
}

// The receiver: present on the relay, it reports the box task that reaches
// it and the answer its pools hold after the task's sync.
TEST(BoxRelayPeer, ReceivesTheBoxAndItsAnswer) {
  // The case below starts this one by name in a second process and hands it the ports and the data
  // folder.
  TIXO_PEER_CASE();
  becomeClient(tixo::test::peer::argText("serviceData"), QStringLiteral("9"),
               quint16(tixo::test::peer::arg("api").get<int>()),
               quint16(tixo::test::peer::arg("socket").get<int>()));
  std::optional<Json> task;
  // Connected before the presence goes out, so a task that arrives right after it is not missed.
  // Other kinds of message are passed over.
  QObject::connect(&VEKO_SOCKETSERVICE_INSTANCE(), &VEKO_SOCKETSERVICE_PROVIDER::incomingMessage,
                   &VEKO_SOCKETSERVICE_INSTANCE(), [&task](const Json& m) {
                     if (m.value("connectionCode", "") == "mts") task = m;
                   });
  bool present = false;
  tixo::detach(announce(&present), QStringLiteral("presence"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return present; }));
  // The sender waits for this word, so it must not be given before the presence has been sent.
  tixo::test::peer::report("ready");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return task.has_value(); }));
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  // The task is just the announcement. The answer reaches the pool later, through the sync that
  // follows, so it needs a wait of its own.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !holder.userRCVBoxPool.isEmpty(); }));
  const BoxUserResponsePtr answer = holder.userRCVBoxPool.list().first();
  // The checks are made in the sending process, which alone knows the code the service gave the
  // box.
  tixo::test::peer::report("received", Json{{"task", (*task)["task"]},
                                            {"boxcode", answer->boxCode.toStdString()},
                                            {"usercode", answer->userCode.toStdString()},
                                            {"status", answer->status.toStdString()}});
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
}

TEST(BoxRelay, StoredWritesAndTheirTaskReachTheReceiver) {
  // Declared before the service so that it is destroyed after it: the process is stopped first,
  // then its folder removed.
  QTemporaryDir data;
  BoxService service(data.path());
  ASSERT_TRUE(service.apiPort && service.socketPort) << service.errors().toStdString();
  // Has to match the suite and case name of the receiver above.
  tixo::test::SecondProcess peer(QStringLiteral("BoxRelayPeer.ReceivesTheBoxAndItsAnswer"));
  peer.arg(QStringLiteral("api"), int(service.apiPort));
  peer.arg(QStringLiteral("socket"), int(service.socketPort));
  peer.arg(QStringLiteral("serviceData"), data.path().toStdString());
  ASSERT_TRUE(peer.start());
  // Without this wait the message could be sent before member 9 is present on the relay.
  ASSERT_TRUE(peer.waitForResult(QStringLiteral("ready"))) << peer.output().toStdString();

  const UserPtr me = becomeClient(data.path(), QStringLiteral("7"), service.apiPort, service.socketPort);
  bool present = false;
  tixo::detach(announce(&present), QStringLiteral("presence"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return present; }));

  // A document saved for the first time takes its stored code.
  BoxMainPtr document = BoxMain::reset(kGroup, me->userCode);
  document->boxCode = QStringLiteral("temporary_boxcode_24680");
  document->title = QStringLiteral("현장체험학습 신청서");
  const auto saved = await(tixo::box::model::model_box_main::saveBoxDocument(document));
  ASSERT_TRUE(saved && *saved);
  // The reply names the temporary code along with the stored one, which ties it to the document
  // that was sent.
  EXPECT_EQ((**saved)["tempcode"], "temporary_boxcode_24680");
  // The stored code is put into the document by hand, because the status update that follows must
  // name a box the service knows.
  document->boxCode = QString::fromStdString((**saved)["code"].get<std::string>());
  EXPECT_EQ(await(tixo::box::model::model_box_main::updateStatusCode(document, QStringLiteral("WORKING"))),
            std::optional<bool>(true));
  EXPECT_EQ(document->status, std::optional<QString>(QStringLiteral("WORKING")));
  BoxMainPtr unknown = BoxMain::reset(kGroup, me->userCode);
  unknown->boxCode = QStringLiteral("99999");
  // The inner false is the service's refusal, not a wait that ran out. The local record keeps
  // delYn at N, so a change is not applied before it is accepted.
  EXPECT_EQ(await(tixo::box::model::model_box_main::updateDel_yn(unknown)), std::optional<bool>(false));
  EXPECT_EQ(unknown->delYn, QStringLiteral("N"));

  // A box message to member 9: stored with 9's answer, announced to 9.
  BoxMainPtr message = BoxMain::reset(kGroup, me->userCode);
  message->boxCode = QStringLiteral("temporary_boxcode_13579");
  message->title = QStringLiteral("가정통신문 회신");
  auto nine = std::make_shared<User>(User::Init{.groupCode = kGroup, .userCode = QStringLiteral("9")});
  // The receiver is given twice, as a code and as a user.
  message->receivers.userCodeList = {QStringLiteral("9")};
  message->receivers.userList = {nine};
  const auto sent = await(tixo::box::model::model_box_main::sendBoxMessage(message));
  ASSERT_TRUE(sent && *sent);
  const std::string code = (**sent)["code"].get<std::string>();
  // Sending adds the sender's own code, 7, behind the receivers.
  EXPECT_EQ(message->receivers.userCodeList, (QStringList{"9", "7"}));

  const auto received = peer.waitForResult(QStringLiteral("received"));
  ASSERT_TRUE(received) << peer.output().toStdString();
  EXPECT_EQ((*received)["task"]["taskcode"], "BOXMESSAGE");
  EXPECT_EQ((*received)["task"]["data"]["method"], "NEW_BOXMESSAGE");
  // The code from the service's reply must turn up both in the relayed task and in the answer the
  // receiver's pool holds.
  EXPECT_EQ((*received)["task"]["data"]["boxcode"], code);
  EXPECT_EQ((*received)["boxcode"], code);
  EXPECT_EQ((*received)["usercode"], "9");
  EXPECT_EQ((*received)["status"], "UNREAD");
  // The receiver's result can be judged once its process has ended.
  EXPECT_TRUE(peer.waitForFinished());
  EXPECT_TRUE(peer.passed()) << peer.output().toStdString();
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
}

}  // namespace
