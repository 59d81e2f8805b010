/*
 * Sets up the state a box session runs in, so that a test can drive a save or a send and then read
 * what left the program. SetUp points the settings at the fixture's own servers, then installs the
 * signed-in state and recording hooks; a test adds server answers, rooms or a picked friend as it
 * needs them, and only then starts a session. Tasks are waited for with runToEnd, and results are
 * read from the recorded requests, tasks and snacks and from the shared box provider. The free
 * functions and DialogScript also work without the fixture, against a real service.
 */
#pragma once
// Shared helpers of the box screen tests: the signed-in member "7" of group
// "3" with a friend "21", a generated PDF of two pages, pictures, the
// editor's dialogs answered through their buttons, the forms of recorded requests, and
// a fixture with a loopback fake API server and socket peer for the save
// and send paths.

#include "api_test_support.h"

#include "box/editor/box_edit_session.h"
#include "box/editor/box_writes.h"
#include "box/editor/view/box_editor_hooks.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "platform/connectivity.h"
#include "socket/api_chat_drive.h"
#include "socket/veko_socketservice_provider.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_hooks.h"
#include "state/veko_interface_provider.h"
#include "support/dialogs.h"
#include "support/fake_http_server.h"
#include "support/fake_tcp_server.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/navigator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace box_view_test {

using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;
using namespace std::chrono_literals;

inline const QString kMe = QStringLiteral("7");
inline const QString kFriend = QStringLiteral("21");
// Joined to a user code with an underscore it names a member in the receiver tree, so the friend
// is "3_21".
inline const QString kGroup = QStringLiteral("3");

// Gives a reference, so a session and the checks work on the same list; a test that opens a second
// session clears the list first.
inline BOX_INTERFACE_PROVIDER& boxes() { return BOX_INTERFACE_PROVIDER::instance(); }

inline UserPtr member(const QString& code, const QString& name, const QString& type = QStringLiteral("1")) {
  return std::make_shared<User>(
      User::Init{.groupCode = kGroup, .userCode = code, .userName = name, .userType = type});
}

// Writes a PDF of `pages` A4 pages, each with its number drawn large.
inline QString makePdf(const QString& path, int pages = 2) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dots per inch one drawing unit is one PDF point: A4 is about 595 by 842 units, and the
  // frame below fits inside it.
  writer.setResolution(72);
  QPainter p(&writer);
  for (int i = 0; i < pages; ++i) {
    // The writer begins on its first page, so a break before page 1 would leave a blank sheet and
    // a page count one too high.
    if (i > 0) writer.newPage();
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(QRectF(40, 40, 515, 762));
    QFont f;
    f.setPixelSize(48);
    p.setFont(f);
    p.drawText(QRectF(40, 40, 515, 200), Qt::AlignCenter,
               QStringLiteral("현장 체험 학습 신청서 %1").arg(i + 1));
    // Ten lines from y = 300 to 300 + 9 * 45 = 705, above the frame's bottom edge at 802.
    for (int row = 0; row < 10; ++row) p.drawLine(QPointF(80, 300 + row * 45), QPointF(515, 300 + row * 45));
  }
  // Ending the painter finishes the document, so the file is complete before its path is handed
  // back.
  p.end();
  return path;
}

inline QString makePicture(const QString& path, QSize size, const char* format = "PNG",
                           QColor color = QColor(200, 30, 30)) {
  QImage image(size, QImage::Format_RGB32);
  // A new QImage has undefined pixels until it is filled.
  image.fill(color);
  // The format comes from the argument and not from the path's suffix, so the two may differ on
  // purpose.
  image.save(path, format);
  return path;
}

// Runs a task to its end on the real event loop.
inline void runToEnd(QCoro::Task<> task, std::chrono::milliseconds bound = tixo::test::kWaitBound) {
  // Gives the void task a value to return. The task is a parameter and not a capture, so it lives
  // in the coroutine's own frame across the suspension.
  auto wrap = [](QCoro::Task<> t) -> QCoro::Task<bool> {
    co_await std::move(t);
    co_return true;
  };
  auto out = tixo::api::test::run(wrap(std::move(task)), bound);
  // Neither this check nor the failure below ends the test: the caller goes on after a timeout or
  // an error.
  EXPECT_TRUE(out->done());
  if (out->error) ADD_FAILURE() << *out->error;
}

// The editor's dialogs answered through their own buttons (the texts in
// `answerer.presses`, in order; then the last button) and its snacks
// recorded.
class DialogScript {
 public:
  // The hook captures this and is shared by the whole process, so use one script at a time. QCoro
  // tasks start at once, so the text is recorded during the call itself.
  DialogScript() {
    tixo::box::box_editor_hooks::hooks().showTextSnack = [this](QWidget*, QString text) -> QCoro::Task<> {
      snacks.append(text);
      co_return;
    };
  }
  // The hook must go before the object it points to.
  ~DialogScript() { tixo::box::box_editor_hooks::resetHooks(); }
  const QList<tixo::test::SeenDialog>& asked() const { return answerer.seen; }
  QStringList texts() const { return answerer.texts(); }
  // Public so that a test can queue button presses or file paths before the dialog opens.
  tixo::test::DialogAnswerer answerer;
  QStringList snacks;
};

using Form = QList<QPair<QString, QString>>;

// Keeps the fields in the order they were sent, repeated names included.
inline Form formOf(const QByteArray& body) {
  Form out;
  for (const QByteArray& pair : body.split('&')) {
    // Splitting an empty body yields one empty piece; skipping it gives an empty form.
    if (pair.isEmpty()) continue;
    const qsizetype eq = pair.indexOf('=');
    QByteArray key = pair.left(eq);
    QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
    // Plus signs are turned into spaces before percent decoding, so an encoded plus survives:
    // "a+b%2Bc" becomes "a b+c". Decoding after the split likewise keeps an encoded "&" or "="
    // inside its value.
    key.replace('+', ' ');
    value.replace('+', ' ');
    out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
  }
  return out;
}
inline QString field(const Form& form, const QString& name) {
  for (const auto& f : form)
    if (f.first == name) return f.second;
  // Tells a field that was not sent from one sent empty. With a repeated name the first value
  // wins.
  return QStringLiteral("<absent>");
}
inline tixo::Json jsonField(const Form& form, const QString& name) {
  return tixo::parseJson(field(form, name).toStdString());
}

// A signed-in member with a fake API server and socket peer behind the
// send and share routines.
class BoxScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tixo::api::test::pointApiAt(http.port());
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(tcp.port()));
    // Must follow the qputenv calls, since the socket's host and port reach the settings through
    // the environment.
    tixo::settings().reload();
    tixo::platform::setConnectivity(&connectivity);
    tixo::shell::setNavigator(&navigator);
    VEKO_INTERFACE_INSTANCE().install();
    me = member(kMe, QStringLiteral("나"));
    friendUser = member(kFriend, QStringLiteral("김하늘"), QStringLiteral("2"));
    VEKO_INTERFACE_INSTANCE().userinfo = me;
    VEKO_INTERFACE_INSTANCE().accountUser = member(kMe, QStringLiteral("나"));
    // The account user is a separate object with the same user code, so this change leaves `me` in
    // group "3".
    VEKO_INTERFACE_INSTANCE().accountUser->groupCode = QStringLiteral("0");
    VEKO_INTERFACE_INSTANCE().userPool.append(me);
    VEKO_INTERFACE_INSTANCE().userPool.append(friendUser);
    VEKO_INTERFACE_INSTANCE().userGroups.append(
        std::make_shared<GroupMain>(kGroup, QStringLiteral("새봄 학교"), QString(), QString(), false, false));
    tixo::state::socket_hooks::hooks().deviceId = [] { return QStringLiteral("dev-box"); };
    VEKO_SOCKETSERVICE_INSTANCE();
    // Clears whatever hooks were set before, then replaces the two that would show something on
    // screen.
    tixo::socket::api_chatDrive::resetHooks();
    tixo::socket::api_chatDrive::hooks().showAlert = [](QObject*, std::optional<QString>,
                                                        QString) -> QCoro::Task<> { co_return; };
    tixo::socket::api_chatDrive::hooks().showTextSnack = [](QObject*, QString, QSize,
                                                            QPoint) -> QCoro::Task<> { co_return; };
    tixo::box::box_write_hooks::setSendBoxTask([this](QStringList& receivers, const tixo::Json& data) {
      // The list is the caller's own, so the sender's code added here is visible to it: ["21"]
      // becomes ["21", "7"], and a list already holding "7" stays as it is.
      if (!receivers.contains(kMe)) receivers.append(kMe);
      tasks.append(data);
    });
    // Shown: the dialogs stand in its window.
    context.resize(800, 600);
    context.show();
  }
  void TearDown() override {
    // The recorder captures the fixture, so it is removed while the fixture still exists.
    tixo::box::box_write_hooks::setSendBoxTask({});
    tixo::state::holder_hooks::setGetPrivateRoom({});
    // Disposed before the hooks are reset and while the fake socket peer, a member, is still
    // alive.
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::socket::api_chatDrive::resetHooks();
    tixo::state::socket_hooks::resetHooks();
    // The navigator is a member too; the global pointer must not outlive it.
    tixo::shell::setNavigator(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  // The stores answered with growing codes, the box writes with the code
  // that was sent as "tempcode".
  void answerServer() {
    http.setResponder("/upload_multiple_content", [](const RecordedRequest&) {
      // Each upload gets this same answer, whatever was sent.
      return FakeAnswer::json(R"([{"filename":"5f2b9c.pdf","content_type":"DOCUMENT"}])");
    });
    for (const char* path : {"/savebox", "/setboxmessage"}) {
      http.setResponder(path, [this](const RecordedRequest& r) {
        // Box writes carry their temporary code in "boxcode"; the chat write below carries it in
        // "tempcode".
        const QByteArray temp = field(formOf(r.body), QStringLiteral("boxcode")).toUtf8();
        // Both paths share one counter, so a save followed by a send gets "501" and then "502".
        // The code is a JSON string here but a number in the chat answer.
        return FakeAnswer::json("[{\"code\":\"" + QByteArray::number(nextBox++) + "\",\"tempcode\":\"" +
                                temp + "\"}]");
      });
    }
    http.setResponder("/setchatonly", [this](const RecordedRequest& r) {
      const QByteArray temp = field(formOf(r.body), QStringLiteral("tempcode")).toUtf8();
      return FakeAnswer::json("[{\"tempcode\":\"" + temp + "\",\"code\":" + QByteArray::number(nextChat++) +
                              ",\"utctime\":\"2024-05-01 09:00:00.000Z\"}]");
    });
  }

  // The one-to-one rooms of the signed-in member: with the friend (701) and
  // with nobody else (702, held in the personal rooms).
  void holdRooms() {
    auto own = std::make_shared<RoomMain>();
    // The same code the hook below gives for a room without another member, so the held room and
    // the looked-up one agree.
    own->roomCode = QStringLiteral("702");
    own->roomType = QStringLiteral("2");
    own->groupCode = kGroup;
    own->privateType = QStringLiteral("1");
    own->memberCodes = {kMe};
    own->members = {me};
    VEKO_INTERFACE_INSTANCE().addChatDataInPersonal(
        std::make_shared<VekoChatData>(VekoChatData::Init{
            .groupCode = kGroup, .messages = {}, .roomInfo = own, .roomType = QStringLiteral("2")}),
        false);
    tixo::state::holder_hooks::setGetPrivateRoom(
        [](QString usercode, QString, QString other) -> QCoro::Task<QList<RoomMainPtr>> {
          auto room = std::make_shared<RoomMain>();
          room->roomType = QStringLiteral("2");
          room->groupCode = kGroup;
          // An empty `other` asks for the member's own room, 702; with the friend's code the
          // answer is 701 with both members. Each call builds a new room.
          if (other.isEmpty()) {
            room->roomCode = QStringLiteral("702");
            room->privateType = QStringLiteral("1");
            room->memberCodes = {usercode};
          } else {
            room->roomCode = QStringLiteral("701");
            room->privateType = QStringLiteral("3");
            room->memberCodes = {usercode, other};
          }
          co_return QList<RoomMainPtr>{room};
        });
  }

  // The friend picked in the receiver panel.
  void pickFriend() {
    tixo::Json entry = tixo::Json::object();
    entry["groupcode"] = kGroup.toStdString();
    entry["roomcode"] = nullptr;
    entry["checked"] = false;
    entry["userlist"] = tixo::Json::array({(kGroup + QLatin1Char('_') + kFriend).toStdString()});
    // Assigning replaces any earlier pick, so the friend is the sole selection.
    ADMIN_CENTRAL_INSTANCE().currentSelectionRTreeNodes = {entry};
  }

  std::shared_ptr<BoxEditSession> session(BoxEditSession::Kind kind, BoxMainPtr box = nullptr) {
    auto made = std::make_shared<BoxEditSession>(kind, std::move(box), boxes(), ADMIN_CENTRAL_INSTANCE());
    // The context is set before start, so that it is in place for whatever start shows; the caller
    // gets a session already started.
    made->setContext(&context);
    made->start();
    return made;
  }

  // The paths of the box and chat writes, in order; the member and room
  // loads the signed-in state starts on its own are left out.
  QStringList paths() const {
    QStringList out;
    for (const RecordedRequest& r : http.requests()) {
      const QString path = QString::fromUtf8(r.path);
      // The first path is matched by its beginning, which drops longer variants too; the second
      // must match exactly.
      if (!path.startsWith(QLatin1String("/getgroupuser")) && path != QLatin1String("/getroomgroup"))
        out << path;
    }
    return out;
  }

  // Members are destroyed in reverse order, so the two servers outlast the context widget and the
  // dialog script.
  tixo::test::FakeHttpServer http;
  tixo::test::FakeTcpServer tcp;
  tixo::platform::FakeConnectivity connectivity{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::shell::RecordingNavigator navigator;
  QTemporaryDir dir;
  QWidget context;
  DialogScript dialogs;
  UserPtr me;
  UserPtr friendUser;
  // Filled by the send hook from SetUp, one entry per call, in order.
  QList<tixo::Json> tasks;
  // The two counters start far apart, and apart from rooms 701 and 702, so a code in a failed
  // check shows where it came from.
  int nextBox = 501;
  int nextChat = 9001;
};

}  // namespace box_view_test
