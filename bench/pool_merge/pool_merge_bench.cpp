// The pools' merges at two sizes, to show they stay linear:
//   rooms     fetched rooms merged into a held structure of as many
//             (mergeFetchedRooms: split by type and combine; a tenth of the
//             rooms changed type and move between the lists);
//   messages  fetched messages merged into a message pool of twice as many
//             (messagePoolTransfer, known codes included, into the pool and the
//             rooms' chat data; a quarter of the fetched codes are held).
//
//   pool_merge_bench           rooms 200 and 2,000; messages 5,000 and 50,000
//   pool_merge_bench --smoke   a tenth of each (CI)
//
// Prints the time per fetched record at both sizes and, per pool, a line
// starting "ratio" = per-record time at the larger size / at the smaller
// (target 1.3 or less).
//
// Every timed merge starts with cold caches (a buffer larger than the last
// level cache is walked first): otherwise the smaller case runs on records
// that are still cached from building them, and the ratio would measure the
// cache size instead of how the merge grows with the pool.

#include "foundation/json.h"
#include "models/model_chat_message.h"
#include "models/model_room_main.h"
#include "models/model_room_structure.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "state/model_chat_message_pool.h"
#include "state/model_room_pool.h"
#include "state/veko_interface_provider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kFullRooms = 2000;
constexpr int kFullFetchedMessages = 50000;
constexpr int kSmokeDivisor = 10;
constexpr int kSizeStep = 10;        // the smaller size is a tenth of the larger
constexpr int kMembersPerRoom = 6;   // a class room's usual handful of members in the pool
constexpr int kPoolMembers = 300;    // members of the one group
constexpr int kMessageRooms = 2000;  // rooms the messages spread over
constexpr int kFullIterations = 10;  // best of ten: the figure is the machine's, not a neighbour's build
constexpr int kSmokeIterations = 1;
constexpr size_t kCacheFlushBytes = size_t(64) << 20;  // beyond any last level cache here

const QString kGroup = QStringLiteral("3");

tixo::Json roomJson(int code, const char* type, int modifyDay) {
  tixo::Json r = tixo::Json::object();
  r["roomcode"] = std::to_string(code);
  r["roomtype"] = type;
  r["groupcode"] = "3";
  r["roomname"] = "3학년 " + std::to_string(code) + "반";
  r["modifydate"] = "2024-05-" + std::to_string(10 + modifyDay) + "T09:00:00Z";
  r["lastread"] = "0";
  r["del_yn"] = "N";
  tixo::Json members = tixo::Json::array();
  for (int m = 0; m < kMembersPerRoom; ++m)
    members.push_back(std::to_string(1000 + (code * 7 + m) % kPoolMembers));
  r["membercodes"] = members;
  return r;
}

const char* typeOf(int i) { return i % 2 == 0 ? "1" : "2"; }
const char* otherType(const char* t) { return std::strcmp(t, "1") == 0 ? "2" : "1"; }

struct RoomCase {
  std::vector<tixo::Json> held;  // the held structure's rooms, as JSON (rebuilt per iteration)
  QList<RoomMainPtr> fetched;
};

RoomCase makeRoomCase(int n) {
  RoomCase c;
  for (int i = 0; i < n; ++i) {
    const char* type = typeOf(i);
    c.held.push_back(roomJson(10000 + i, type, 0));
    const bool moved = i % 10 == 0;
    c.fetched.append(RoomMain::fromJson(roomJson(10000 + i, moved ? otherType(type) : type, 1)));
  }
  return c;
}

RoomMainStructure heldStructure(const RoomCase& c) {
  RoomMainStructure s;
  for (const tixo::Json& r : c.held) s.add(RoomMain::fromJson(r));
  return s;
}

ChatMessagePtr makeMessage(int code) {
  return std::make_shared<ChatMessage>(ChatMessage::Init{
      .code = QString::number(code),
      .roomcode = QString::number(50000 + code % kMessageRooms),
      .usercode = QString::number(1000 + code % kPoolMembers),
      .username = QStringLiteral("김선생"),
      .message = QStringLiteral("오늘 수업 자료는 공지방에 올려 두었습니다."),
      .utctime = QStringLiteral("2024-05-01 09:12:33.120Z"),
  });
}

struct MessageCase {
  ChatMessageList pool;
  QList<VekoChatDataPtr> chatData;
  QList<ChatMessageList> roomMessages;  // each room's messages before the merge
  ChatMessageList fetched;
};

// A pool of 2 * fetched messages over kMessageRooms rooms with chat data; a
// quarter of the fetched codes are the pool's newest, the rest new.
MessageCase makeMessageCase(int fetchedCount) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  holder.chatDataPublic.clear();
  holder.roomStructure.clear();
  MessageCase c;
  const int poolCount = 2 * fetchedCount;
  for (int i = 1; i <= poolCount; ++i) c.pool.append(makeMessage(i));
  QHash<QString, ChatMessageList> byRoom;
  for (const ChatMessagePtr& m : std::as_const(c.pool)) byRoom[m->roomcode].append(m);
  for (int r = 0; r < kMessageRooms; ++r) {
    const QString code = QString::number(50000 + r);
    RoomMainPtr room = RoomMain::fromJson(roomJson(50000 + r, "1", 0));
    auto chat = std::make_shared<VekoChatData>(VekoChatData::Init{.groupCode = kGroup,
                                                                  .messages = byRoom.value(code),
                                                                  .roomInfo = room,
                                                                  .roomType = QStringLiteral("1")});
    holder.addChatDataInPublic(chat, false);
    c.chatData.append(chat);
    c.roomMessages.append(chat->messages);
  }
  const int firstFetched = poolCount - fetchedCount / 4 + 1;
  for (int i = 0; i < fetchedCount; ++i) c.fetched.append(makeMessage(firstFetched + i));
  return c;
}

// Puts the pool and the rooms' messages back as they were, each list an own
// copy: a list still shared with the case would be copied by the first
// append inside the timed merge, which a running client never does.
void resetMessageCase(const MessageCase& c) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  holder.messagePool = c.pool;
  holder.messagePool.detach();
  for (qsizetype i = 0; i < c.chatData.size(); ++i) {
    c.chatData[i]->messages = c.roomMessages[i];
    c.chatData[i]->messages.detach();
  }
}

// Walks a buffer larger than the caches, so that the merge that follows
// finds none of its records cached.
void flushCaches() {
  static std::vector<unsigned char> buffer(kCacheFlushBytes);
  unsigned sum = 0;
  for (size_t i = 0; i < buffer.size(); i += 64) {
    buffer[i] = static_cast<unsigned char>(buffer[i] + 1);
    sum += buffer[i];
  }
  benchmark::DoNotOptimize(sum);
}

struct Figures {
  double seconds = std::numeric_limits<double>::infinity();
  int records = 0;
  double perRecordUs() const { return seconds * 1e6 / double(records); }
};

int iterations = kFullIterations;
int roomSizes[2] = {kFullRooms / kSizeStep, kFullRooms};
int messageSizes[2] = {kFullFetchedMessages / kSizeStep, kFullFetchedMessages};
Figures roomFigures[2];
Figures messageFigures[2];

void BM_Rooms(benchmark::State& state) {
  const int which = int(state.range(0));
  const RoomCase c = makeRoomCase(roomSizes[which]);
  for (auto _ : state) {
    RoomMainStructure held = heldStructure(c);
    flushCaches();
    QElapsedTimer timer;
    timer.start();
    RoomMainStructure fetched = tixo::models::model_room::mergeFetchedRooms(held, c.fetched);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    benchmark::DoNotOptimize(fetched);
    state.SetIterationTime(seconds);
    roomFigures[which].seconds = std::min(roomFigures[which].seconds, seconds);
    roomFigures[which].records = roomSizes[which];
    if (held.publicRooms->size() + held.personalRooms->size() != roomSizes[which])
      state.SkipWithError("the merge lost or added rooms");
  }
}

void BM_Messages(benchmark::State& state) {
  const int which = int(state.range(0));
  const MessageCase c = makeMessageCase(messageSizes[which]);
  const qsizetype expected = c.pool.size() + c.fetched.size() - c.fetched.size() / 4;
  for (auto _ : state) {
    resetMessageCase(c);
    flushCaches();
    QElapsedTimer timer;
    timer.start();
    tixo::models::model_chat_message::messagePoolTransfer(c.fetched);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    messageFigures[which].seconds = std::min(messageFigures[which].seconds, seconds);
    messageFigures[which].records = messageSizes[which];
    if (VEKO_INTERFACE_INSTANCE().messagePool.size() != expected)
      state.SkipWithError("the transfer miscounted");
  }
}

void printPair(const char* what, const Figures (&f)[2], const int (&sizes)[2]) {
  for (int i = 0; i < 2; ++i)
    std::printf("%s: %d fetched: %.3f us per record (%.2f ms)\n", what, sizes[i], f[i].perRecordUs(),
                f[i].seconds * 1e3);
  std::printf("ratio %s per-record time %d/%d: %.2f (target 1.3 or less)\n", what, sizes[1], sizes[0],
              f[1].perRecordUs() / f[0].perRecordUs());
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0)
      smoke = true;
    else
      args.push_back(argv[i]);
  }
  int count = int(args.size());

  QTemporaryDir dataDir;  // nothing is written, but the holders' folders must not be the user's
  qputenv("TIXO_DATA_DIR", dataDir.path().toUtf8());
  QCoreApplication app(count, args.data());

  if (smoke) {
    for (int& n : roomSizes) n /= kSmokeDivisor;
    for (int& n : messageSizes) n /= kSmokeDivisor;
    iterations = kSmokeIterations;
  }
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  holder.install();
  for (int m = 0; m < kPoolMembers; ++m) {
    tixo::Json u = tixo::Json::object();
    u["groupcode"] = "3";
    u["usercode"] = std::to_string(1000 + m);
    u["username"] = "member " + std::to_string(m);
    u["del_yn"] = "N";
    holder.userPool.append(User::fromJson(u));
  }

  for (const char* name : {"pool_merge/rooms", "pool_merge/messages"}) {
    const bool rooms = std::strcmp(name, "pool_merge/rooms") == 0;
    benchmark::RegisterBenchmark(name, rooms ? BM_Rooms : BM_Messages)
        ->Arg(0)
        ->Arg(1)
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  printPair("rooms", roomFigures, roomSizes);
  printPair("messages", messageFigures, messageSizes);
  return 0;
}
