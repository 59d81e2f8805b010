// The admin manager over a large school: a generated group answered by a
// loopback server on a thread of its own, measured on the screen itself.
//
//   admin_grid_bench           3,000 members, 150 public rooms, 6,000 room
//                              memberships, 200 temporary users
//   admin_grid_bench --smoke   a tenth of that (CI)
//
// Prints the time from the last answer to the painted all-members sheet,
// the time to open a room sheet (median of five first openings), the mean
// and worst time per keystroke of the query "2학년,3학년 담임 -국어 반:3" typed
// character by character on the all-members sheet (each keystroke's median
// over the rounds; the worst single one beside it), and the time of "모두
// 펴기" on the room tree, each with its target (Release), then "모두 펴기" on
// the widget-per-row tree of the box lists for comparison, and "ratio worst
// keystroke / 16 ms: X".

#include "admin/admin_function_bar.h"
#include "admin/admin_grid_view.h"
#include "admin/admin_room_tree.h"
#include "admin/layout_admin_manager_view.h"
#include "box/lists/tree_view.h"
#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "foundation/settings.h"
#include "models/model_group.h"
#include "models/model_user_hooks.h"
#include "state/veko_interface_provider.h"
#include "support/fake_http_server.h"
#include "support/fake_tcp_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using tixo::Json;
using tixo::test::FakeAnswer;
using Clock = std::chrono::steady_clock;

constexpr char kGroup[] = "9";
constexpr char kAdmin[] = "100000";
constexpr char kQuery[] = "2학년,3학년 담임 -국어 반:3";
// Targets (Release).
constexpr double kFirstSheetTargetMs = 300;
constexpr double kRoomSheetTargetMs = 50;
constexpr double kKeystrokeTargetMs = 16;
constexpr double kExpandAllTargetMs = 200;

struct Size {
  int members;
  int rooms;
  int memberships;
  int temporaries;
};
constexpr Size kFull{3000, 150, 6000, 200};
constexpr Size kSmoke{300, 15, 600, 20};

const char* const kSurnames[] = {"김", "이", "박", "최", "정", "강", "조", "윤",
                                 "장", "임", "한", "오", "서", "신", "권"};
const char* const kGiven[] = {"하늘", "서준", "지우", "민서", "도윤", "서아", "하준", "지민", "예준", "수아",
                              "시우", "하은", "주원", "지호", "유나", "건우", "채원", "우진", "다은", "현우"};
const char* const kSubjects[] = {"국어", "수학", "영어", "과학", "사회", "체육", "음악", "미술"};
const char* const kDepts[] = {"교무부", "연구부", "학생부", "1학년부", "2학년부", "3학년부", "행정실"};

std::string nameOf(int i) {
  return std::string(kSurnames[i % 15]) + kGiven[(i / 15) % 20] + (i >= 300 ? std::to_string(i / 300) : "");
}

Json member(int i, bool temporary) {
  Json m = Json::object();
  m["groupcode"] = kGroup;
  m["usercode"] = std::to_string((temporary ? 200000 : 100000) + i);
  m["username"] = nameOf(i + (temporary ? 7 : 0));
  m["message"] = temporary ? "temporary_user_information" : "";
  const int kind = i % 10;  // 8 of 10 students, 1 teacher, 1 guardian
  if (i == 0 || kind == 8) {
    m["usertype"] = "1";
    m["userdept"] = kDepts[i % 7];
    m["userduty"] = i % 3 == 0 ? "담임" : "";
    m["subject"] = kSubjects[i % 8];
    if (i % 3 == 0) {
      m["usergrade"] = std::to_string(1 + (i / 10) % 3);
      m["userclass"] = std::to_string(1 + (i / 30) % 15);
    }
  } else if (kind == 9) {
    m["usertype"] = "3";
  } else {
    m["usertype"] = "2";
    m["usergrade"] = std::to_string(1 + i % 3);
    m["userclass"] = std::to_string(1 + (i / 3) % 15);
    m["usernumber"] = std::to_string(1 + (i / 45) % 30);
  }
  m["userinserttime"] = "2024-03-0" + std::to_string(1 + i % 9) + "T01:02:03.000Z";
  m["usermodifytime"] = "2024-05-1" + std::to_string(i % 10) + "T04:05:06.000Z";
  m["del_yn"] = "N";
  return m;
}

struct Data {
  QByteArray members;
  QByteArray temporaries;
  QByteArray rooms;
  QByteArray entries;
  int memberCount = 0;
  QString roomName;  // a room of about the mean size
};

Data generate(const Size& size) {
  Json members = Json::array();
  QList<QStringList> roomsOf(size.members);
  // Memberships spread over the rooms: member i sits in rooms i, i + 1 ...
  for (int k = 0; k < size.memberships; ++k) {
    const int user = k % size.members;
    const int room = (k * 7 + k / size.members) % size.rooms;
    const QString code = QString::number(5000 + room);
    if (!roomsOf[user].contains(code)) roomsOf[user] << code;
  }
  Json entries = Json::array();
  for (int i = 0; i < size.members; ++i) {
    Json m = member(i, false);
    m["userroomour"] = roomsOf[i].join(u',').toStdString();
    for (const QString& code : roomsOf[i]) {
      entries.push_back(Json{{"groupcode", kGroup},
                             {"usercode", m["usercode"]},
                             {"username", m["username"]},
                             {"resultcode", code.toStdString()},
                             {"del_yn", "N"}});
    }
    members.push_back(std::move(m));
  }
  Json temps = Json::array();
  for (int i = 0; i < size.temporaries; ++i) {
    Json t = member(i * 13 + 1, true);
    t["usercode"] = std::to_string(200000 + i);
    t["userroomour"] = std::to_string(5000 + i % size.rooms);
    temps.push_back(std::move(t));
  }
  Json rooms = Json::array();
  for (int r = 0; r < size.rooms; ++r) {
    rooms.push_back(
        Json{{"roomcode", std::to_string(5000 + r)},
             {"groupcode", kGroup},
             {"roomname", (r < 45 ? std::to_string(1 + r / 15) + "학년 " + std::to_string(1 + r % 15) + "반"
                                  : std::string("동아리 ") + std::to_string(r))},
             {"roomtype", "1"},
             {"del_yn", "N"}});
  }
  Data out;
  out.members = QByteArray::fromStdString(tixo::jsonText(members));
  out.temporaries = QByteArray::fromStdString(tixo::jsonText(temps));
  out.rooms = QByteArray::fromStdString(tixo::jsonText(rooms));
  out.entries = QByteArray::fromStdString(tixo::jsonText(entries));
  out.memberCount = size.members;
  // A class room (the first 45 rooms are classes) of about the mean size.
  out.roomName = size.rooms > 18 ? QStringLiteral("2학년 3반") : QStringLiteral("1학년 3반");
  return out;
}

// The loopback server, made and run on its own thread.
class ServerThread : public QThread {
 public:
  explicit ServerThread(const Data& data) : data_(data) {}
  std::atomic<quint16> port{0};
  std::atomic<qint64> lastAnswerNs{0};

 protected:
  void run() override {
    tixo::test::FakeHttpServer server;
    const auto stamp = [this] {
      lastAnswerNs =
          std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    };
    server.setResponder("/getgroupuserbulkGzip", [this, stamp](const tixo::test::RecordedRequest&) {
      stamp();
      return FakeAnswer::gzipJson(data_.members);
    });
    server.setResponder("/getgroupusertempGzip", [this, stamp](const tixo::test::RecordedRequest&) {
      stamp();
      return FakeAnswer::gzipJson(data_.temporaries);
    });
    server.setResponder("/getroomgroup", [this, stamp](const tixo::test::RecordedRequest&) {
      stamp();
      return FakeAnswer::json(data_.rooms);
    });
    server.setResponder("/getuserroomallgroup", [this, stamp](const tixo::test::RecordedRequest&) {
      stamp();
      return FakeAnswer::json(data_.entries);
    });
    server.setDefaultAnswer(FakeAnswer::json("[]"));
    port = server.port();
    exec();
  }

 private:
  const Data& data_;
};

double msSince(qint64 startNs) {
  const qint64 now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  return double(now - startNs) / 1e6;
}

template <typename Pred>
bool spinUntil(Pred done, int boundMs = 120000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > boundMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  const Size size = smoke ? kSmoke : kFull;
  const Data data = generate(size);

  ServerThread serverThread(data);
  serverThread.start();
  while (serverThread.port == 0) QThread::msleep(5);
  tixo::test::FakeTcpServer socket;
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(serverThread.port.load()));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
  qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket.port()));
  tixo::settings().reload();

  const GroupMainPtr group = GroupMain::fromJson(
      Json{{"groupcode", kGroup}, {"grouptype", "SCH_HIGH"}, {"groupname", "벤치고등학교"}});
  group->isGroupAdmin = true;
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  holder.setCurrentGroupInfo(group);
  const UserPtr admin = User::fromJson(Json{{"groupcode", kGroup}, {"usercode", kAdmin}, {"usertype", "1"}});
  holder.userinfo = admin;
  tixo::models::model_hooks::setLoggedInUser([admin] { return admin; });

  auto view = std::make_unique<tixo::admin::LayoutAdminManagerView>();
  tixo::admin::_LayoutAdminManagerViewState& state = view->state();
  view->resize(1440, 900);
  view->show();

  // 1. From the last answer to the painted all-members sheet.
  const bool loaded = spinUntil([&] {
    tixo::admin::AdminSheetGrid* grid = view->currentGrid();
    return grid && grid->gridModel()->rowCount() > 0 && !state.isLoading;
  });
  if (!loaded) {
    std::printf("the load did not finish\n");
    return 1;
  }
  view->repaint();
  const double firstSheetMs = msSince(serverThread.lastAnswerNs);
  const int shownRows = view->currentGrid()->gridModel()->rowCount();

  // 2. Room sheets: the given one and the class rooms after it, each opened
  // for the first time; the figure is their median, the slowest beside it.
  int roomIndex = -1;
  for (int i = 0; i < state.adminRoomList.size(); ++i)
    if (state.adminRoomList[i]->roomName == data.roomName) roomIndex = i;
  if (roomIndex < 0) {
    std::printf("no room named %s\n", qPrintable(data.roomName));
    return 1;
  }
  constexpr int kRoomSheets = 5;
  QList<double> roomTimes;
  int roomRows = 0;
  QElapsedTimer timer;
  for (int k = 0; k < kRoomSheets && roomIndex + k < state.adminRoomList.size(); ++k) {
    const RoomMainPtr room = state.adminRoomList[roomIndex + k];
    const int sheet = int(state.sheetTabs.size());
    timer.restart();
    state.openRoomSheetByTitle(room);
    spinUntil([&] {
      return view->currentGrid() && view->currentGrid()->sheetIndex() == sheet && !state.rebuildPending();
    });
    view->repaint();
    roomTimes << double(timer.nsecsElapsed()) / 1e6;
    if (k == 0) roomRows = view->currentGrid()->gridModel()->rowCount();
  }
  std::sort(roomTimes.begin(), roomTimes.end());
  const double roomSheetMs = roomTimes[roomTimes.size() / 2];
  const double roomSheetWorstMs = roomTimes.last();

  // 3. The query typed on the all-members sheet.
  state.onSheetTabTapped(0);
  spinUntil([&] { return !state.rebuildPending(); });
  view->repaint();
  QPlainTextEdit* field = view->functionBar()->searchField();
  const QString query = QString::fromUtf8(kQuery);
  // The query is typed several times; a keystroke's figure is its median
  // over the rounds (a first drawing of new glyphs and the machine's other
  // work fall out), the worst single one is printed beside it.
  const int rounds = smoke ? 3 : 5;
  QList<QList<double>> times(query.size());
  double total = 0;
  double worstSingle = 0;
  for (int round = 0; round < rounds; ++round) {
    if (round > 0) {
      field->clear();
      spinUntil([&] { return !state.rebuildPending(); });
      QCoreApplication::processEvents();
    }
    for (qsizetype k = 0; k < query.size(); ++k) {
      timer.restart();
      field->moveCursor(QTextCursor::End);
      field->insertPlainText(QString(query[k]));
      // The search ran with the edit; the rebuild and the paint of what
      // changed follow on the event loop.
      spinUntil([&] { return !state.rebuildPending(); });
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      const double ms = double(timer.nsecsElapsed()) / 1e6;
      times[k] << ms;
      total += ms;
      worstSingle = std::max(worstSingle, ms);
    }
  }
  double worst = 0;
  for (QList<double>& t : times) {
    std::sort(t.begin(), t.end());
    worst = std::max(worst, t[t.size() / 2]);
  }
  const double meanMs = total / double(query.size() * rounds);
  const int keptRows = view->currentGrid()->gridModel()->rowCount();

  // 4. "모두 펴기".
  tixo::admin::AdminRoomTree* tree = view->roomTree();
  const QList<TixoPopupMenuItem> entries = tree->panelMenuEntries(QPoint());
  timer.restart();
  entries.at(2).onTap()();
  spinUntil([&] { return !state.rebuildPending(); });
  tree->viewport()->repaint();
  const double expandMs = double(timer.nsecsElapsed()) / 1e6;
  const qsizetype treeRows = tree->rows().size();

  // The same rows as the generic tree of the box lists makes them, widgets
  // per row (a picture, a name and a sub-line, as the painted rows show):
  // what "모두 펴기" would cost on it.
  const auto rowWidget = [](QString name, QString sub, int picture) {
    return [name, sub, picture](QWidget* parent) -> QWidget* {
      auto* row = new QWidget(parent);
      auto* across = new QHBoxLayout(row);
      auto* thumb = new QWidget(row);
      thumb->setFixedSize(picture, picture);
      across->addWidget(thumb);
      auto* lines = new QVBoxLayout;
      lines->addWidget(new QLabel(name, row));
      lines->addWidget(new QLabel(sub, row));
      across->addLayout(lines);
      return row;
    };
  };
  QList<TreeNode> roomNodes;
  for (const RoomMainPtr& r : state.adminRoomList) {
    TreeNode node;
    node.content = rowWidget(r->roomName, QStringLiteral(" (%1명)").arg(r->members.size()), 36);
    QList<TreeNode> members;
    for (const UserPtr& u : r->members) {
      TreeNode leaf;
      leaf.content = rowWidget(u->userName, u->userDept, 30);
      members << leaf;
    }
    node.children = members;
    roomNodes << node;
  }
  TreeNode rootNode;
  rootNode.key = TreeNodeKey::owner(QStringLiteral("tree_main"));
  rootNode.content = [](QWidget* parent) -> QWidget* {
    return new QLabel(QStringLiteral("전체 구성원"), parent);
  };
  rootNode.children = roomNodes;
  TreeController widgetController;
  widgetController.expandNode(*rootNode.key);
  TreeView widgetTree(copyTreeNodes({rootNode}), &widgetController);
  widgetTree.resize(331, 800);
  widgetTree.show();
  QCoreApplication::processEvents();
  timer.restart();
  widgetController.expandAll();
  widgetTree.rebuild();
  widgetTree.repaint();
  const double widgetExpandMs = double(timer.nsecsElapsed()) / 1e6;
  widgetTree.hide();

  std::printf("admin grid: %d members, %d rooms, %d memberships, %d temporary users%s\n", size.members,
              size.rooms, size.memberships, size.temporaries, smoke ? " (smoke)" : "");
  std::printf("first sheet painted after the last answer: %.1f ms (target %.0f ms, %d rows)\n", firstSheetMs,
              kFirstSheetTargetMs, shownRows);
  std::printf(
      "room sheet opened: %.1f ms (median of %lld sheets; target %.0f ms), slowest %.1f ms, %d rows\n",
      roomSheetMs, static_cast<long long>(roomTimes.size()), kRoomSheetTargetMs, roomSheetWorstMs, roomRows);
  std::printf(
      "keystroke: mean %.2f ms, worst %.2f ms (median of %d rounds; target %.0f ms), worst single %.2f ms, "
      "%d rows kept\n",
      meanMs, worst, rounds, kKeystrokeTargetMs, worstSingle, keptRows);
  std::printf("모두 펴기: %.1f ms (target %.0f ms, %lld rows)\n", expandMs, kExpandAllTargetMs,
              static_cast<long long>(treeRows));
  std::printf("모두 펴기 on the widget-per-row tree of the box lists: %.1f ms\n", widgetExpandMs);
  std::printf("ratio worst keystroke / 16 ms: %.3f\n", worst / kKeystrokeTargetMs);

  view.reset();
  serverThread.quit();
  serverThread.wait();
  return 0;
}
