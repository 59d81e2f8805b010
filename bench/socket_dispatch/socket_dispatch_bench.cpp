// Incoming socket traffic end to end below the socket itself: the bytes of
// many chat notices ("mcm") and task broadcasts ("mts") arrive in reads that
// cut messages anywhere, go through the framing, are parsed and dispatched
// into stub pools that answer at once.
//
//   socket_dispatch_bench           100,000 messages a round, 7 rounds
//   socket_dispatch_bench --smoke   2,000 messages a round, 5 rounds (CI)
//
// Prints the median rate of the rounds with their spread (the machine is
// shared, so one round alone jumps), and "ratio" of the median to the
// 100 k messages/s line, beside the 150 k aim.

#include "foundation/json.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/socket_framing.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "models/model_veko_chat_data_hooks.h"
#include "socket/socket_dispatch.h"
#include "state/socket_hooks.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Full size: a long busy session; smoke: enough to run every path.
constexpr int kFullMessages = 100000;
constexpr int kSmokeMessages = 2000;
// Reads of this size cut messages at arbitrary places, as TCP does.
constexpr int kReadBytes = 1400;
// Rooms the client holds; notices for the rest look like new rooms.
constexpr int kHeldRooms = 40;
constexpr int kRooms = 50;
// Whole passes timed; the figure is their median.
constexpr int kFullRounds = 7;
constexpr int kSmokeRounds = 5;
// Messages per second: the line the dispatch must hold, and the aim.
constexpr double kLineRate = 100000;
constexpr double kAimRate = 150000;

class BenchDispatcher : public SocketDispatcher {
 public:
  long notifications = 0;

 protected:
  void notifySocketListeners() override { ++notifications; }
};

QHash<QString, VekoChatDataPtr>& heldChatData() {
  static QHash<QString, VekoChatDataPtr> held;
  return held;
}

void installStubPools() {
  static const UserPtr me =
      std::make_shared<User>(User::Init{.groupCode = QStringLiteral("3"), .userCode = QStringLiteral("7")});
  tixo::models::model_hooks::setLoggedInUser([] { return me; });
  for (int r = 0; r < kHeldRooms; ++r) {
    const QString code = QString::number(5000 + r);
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(
        R"({"roomcode":")" + code.toStdString() + R"(","groupcode":"3","roomtype":"2","membercodes":["7"]})");
    const RoomMainPtr room = RoomMain::fromJson(doc.root());
    heldChatData().insert(code, std::make_shared<VekoChatData>(VekoChatData::Init{.roomInfo = room}));
  }
  tixo::models::model_hooks::setGetChatDataByRoomCode(
      [](const QString& code) { return heldChatData().value(code); });

  tixo::state::socket_hooks::Hooks& h = tixo::state::socket_hooks::hooks();
  h.checkAndSetupUserPool = [](QString g, QString u) -> QCoro::Task<QList<UserPtr>> {
    static QHash<QString, UserPtr> users;
    UserPtr& user = users[g + QLatin1Char('/') + u];
    if (!user) user = std::make_shared<User>(User::Init{.groupCode = g, .userCode = u});
    co_return QList<UserPtr>{user};
  };
  h.updateBddgeCount = [](QString) -> QCoro::Task<bool> { co_return true; };
  h.vekoSoundPlay = [] {};
  h.isNotificationMuted = [](QString, QString) { return false; };
  h.getChatSchedules2 = [](QString) -> QCoro::Task<tixo::Json> { co_return tixo::Json::array(); };
  h.getEmotionAsList = [](QString, QString) -> QCoro::Task<tixo::Json> { co_return tixo::Json::array(); };
  h.updateBoxPool = [](QString) -> QCoro::Task<> { co_return; };
}

// The wire bytes of count messages, alternating chat notices and tasks.
QByteArray makeStream(int count) {
  static const char* kTasks[] = {"SCHEDULE", "EMOTION", "BOXMESSAGE", "notice_registration"};
  std::string out;
  for (int i = 0; i < count; ++i) {
    tixo::Json m = tixo::Json::object();
    const std::string room = std::to_string(5000 + i % kRooms);
    if (i % 2 == 0) {
      m["connectionCode"] = "mcm";
      m["buildnumber"] = 402;
      m["usercode"] = std::to_string(200 + i % 90);
      m["username"] = "김선생";
      m["groupcode"] = "3";
      m["roomcode"] = room;
      m["msgcode"] = std::to_string(1000000 + i);
      m["receivers"] = tixo::Json::array();
      m["text"] = "안녕하세요, 오늘 수업 자료를 올립니다";
      m["state"] = "online";
      m["currenttime_members"] = tixo::Json::array({"7", "201", "202"});
      m["issubwindow"] = false;
      m["uuid"] = "device-1";
      m["qid"] = 123456 + i;
    } else {
      const char* task = kTasks[(i / 2) % 4];
      m["connectionCode"] = "mts";
      m["buildnumber"] = 402;
      m["usercode"] = std::to_string(200 + i % 90);
      m["groupcode"] = "3";
      m["target_roomcodes"] = tixo::Json::array({room});
      m["receivers"] = tixo::Json::array({"7", "201"});
      m["issubwindow"] = false;
      m["state"] = "online";
      m["taskcode"] = task;
      m["task"] = {{"taskcode", task}, {"data", {{"method", task}, {"groupcode", "3"}, {"roomcode", room}}}};
      m["uuid"] = "device-2";
      m["qid"] = 654321 + i;
    }
    tixo::appendJsonText(out, m);
  }
  return QByteArray::fromStdString(out);
}

// One pass: framing, parse, dispatch. Answers the messages dispatched.
long runOnce(const QByteArray& stream) {
  tixo::socket::SocketFrameSplitter splitter;
  BenchDispatcher dispatcher;
  long dispatched = 0;
  for (qsizetype at = 0; at < stream.size(); at += kReadBytes) {
    const QByteArray read = stream.mid(at, kReadBytes);
    const tixo::socket::SocketFrameSplitter::Result result = splitter.feed(read);
    for (const tixo::socket::SocketFrame& frame : result.frames) {
      if (frame.isControlWord()) continue;
      const tixo::JsonDocument doc = tixo::JsonDocument::parse(frame.bytes);
      if (!doc.ok()) continue;
      dispatcher.dispatch(doc.root());
      ++dispatched;
    }
  }
  QCoreApplication::processEvents();
  return dispatched;
}

const QByteArray* gStream = nullptr;

void BM_FrameParseDispatch(benchmark::State& state) {
  long total = 0;
  for (auto _ : state) {
    total += runOnce(*gStream);
  }
  state.SetItemsProcessed(total);
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      smoke = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);
  installStubPools();
  const int count = smoke ? kSmokeMessages : kFullMessages;
  const QByteArray stream = makeStream(count);
  gStream = &stream;
  std::printf("messages %d (mcm and mts), wire bytes %lld, reads of %d bytes\n", count,
              static_cast<long long>(stream.size()), kReadBytes);

  const int rounds = smoke ? kSmokeRounds : kFullRounds;
  std::vector<double> rates;
  long dispatched = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    dispatched = runOnce(stream);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rates.push_back(double(dispatched) / took.count());
    if (dispatched != count) break;
  }
  if (dispatched != count) std::printf("WARNING: %ld of %d messages dispatched\n", dispatched, count);
  std::sort(rates.begin(), rates.end());
  const double median = rates[rates.size() / 2];
  std::printf("%.0f messages/s (median of %zu rounds; spread %.0f to %.0f)\n", median, rates.size(),
              rates.front(), rates.back());
  const double ratio = median / kLineRate;
  std::printf("ratio median / 100 k line: %.2f (line 1.00: %s; aim 1.50 = 150 k: %s)\n", ratio,
              median >= kLineRate ? "met" : "missed", median >= kAimRate ? "met" : "missed");

  benchmark::RegisterBenchmark("frame_parse_dispatch", BM_FrameParseDispatch)->Unit(benchmark::kMillisecond);
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  if (!smoke) benchmark::RunSpecifiedBenchmarks();
  return dispatched == count ? 0 : 1;
}
