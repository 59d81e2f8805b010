// The chat list of one group: selecting and ordering its rooms, and one
// search keystroke over them.
//
//   chat_list_bench           2,000 rooms
//   chat_list_bench --smoke   200 rooms (CI)
//
// Prints the time of one ordering and of one two-word search keystroke.

#include "chatlist/chat_list_rules.h"
#include "foundation/json.h"
#include "models/model_chat_message.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "state/chat_data_list.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

// Builds a pool of synthetic rooms once, outside the timed spans, then times two passes over it
// through msOf. The pool is const, so each repeat starts from the same input, and only the result
// of the last repeat is kept. The figures are printed and not judged: main returns 0 however long
// a pass takes.
constexpr int kFullRooms = 2000;
constexpr int kSmokeRooms = 200;
constexpr int kMessagesPerRoom = 5;  // the few newest messages a room holds in memory
constexpr int kPinnedEvery = 20;     // a handful of pinned rooms

ChatDataList buildPool(int rooms) {
  ChatDataList pool;
  for (int i = 0; i < rooms; ++i) {
    tixo::Json r = tixo::Json::object();
    r["roomcode"] = std::to_string(i);
    r["roomtype"] = "1";
    r["groupcode"] = "3";
    r["roomname"] = "방 " + std::to_string(i) + " 수학 동아리";
    r["del_yn"] = "N";
    RoomMainPtr room = RoomMain::fromJson(r);
    // Rooms 0, 20, 40 and so on are pinned: 100 of 2,000, or 10 of 200.
    room->pined = i % kPinnedEvery == 0;
    room->memberNameText = QStringLiteral("김하늘,이서준,박지민,");
    ChatMessageList messages;
    for (int m = 0; m < kMessagesPerRoom; ++m) {
      tixo::Json msg = tixo::Json::object();
      // Codes stay unique across the pool: room 2 holds 10 to 14, room 3 starts at 15.
      msg["code"] = std::to_string(i * kMessagesPerRoom + m);
      msg["roomcode"] = std::to_string(i);
      msg["message"] = "내일 회의 자료 " + std::to_string(m);
      char when[40];
      // The day stops at 28, so it exists in every month. Month and day repeat together every 84
      // rooms, so rooms 0 and 84 carry equal times and the ordering meets ties.
      std::snprintf(when, sizeof when, "2024-%02d-%02d 09:%02d:00.000Z", 1 + i % 12, 1 + i % 28, m);
      msg["utctime"] = when;
      messages.append(ChatMessage::fromJson(msg));
    }
    pool.append(std::make_shared<VekoChatData>(VekoChatData::Init{.groupCode = QStringLiteral("3"),
                                                                  .messages = messages,
                                                                  .roomInfo = room,
                                                                  .roomType = QStringLiteral("1")}));
  }
  return pool;
}

// One clock spans all the repeats, so the result is a mean and a slow first run is averaged in:
// 50,000,000 ns over 10 repeats gives 5 ms. repeats must be above zero, being the divisor.
double msOf(const std::function<void()>& fn, int repeats) {
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < repeats; ++i) fn();
  return double(t.nsecsElapsed()) / 1e6 / repeats;
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
  QCoreApplication app(argc, argv);
  const int rooms = smoke ? kSmokeRooms : kFullRooms;
  const ChatDataList pool = buildPool(rooms);
  const int repeats = smoke ? 3 : 10;
  QList<VekoChatDataPtr> ordered;
  const double orderMs = msOf(
      [&] {
        const auto base =
            tixo::chatlist::chat_list::baseSelection(pool, QStringLiteral("3"), VEKOROOMTYPE::public_);
        ordered = tixo::chatlist::chat_list::orderRooms(base);
      },
      repeats);
  QList<VekoChatDataPtr> found;
  const double searchMs = msOf(
      [&] {
        // Selection and ordering are timed here again, so this figure is the whole keystroke, not
        // the search alone.
        const auto base =
            tixo::chatlist::chat_list::baseSelection(pool, QStringLiteral("3"), VEKOROOMTYPE::public_);
        // The first word is in every room's name; ㄱㅎ are the initials of 김하늘, found in
        // memberNameText but not in the name.
        found = tixo::chatlist::chat_list::orderRooms(
            tixo::chatlist::chat_list::searchRooms(base, QStringLiteral("수학 ㄱㅎ")));
      },
      repeats);
  // Uses the results, so the compiler can't drop the work that made them.
  benchmark::DoNotOptimize(ordered);
  benchmark::DoNotOptimize(found);
  std::printf("rooms %d\n", rooms);
  std::printf("select and order: %.3f ms\n", orderMs);
  std::printf("search keystroke (two words, one by initials): %.3f ms, %lld rooms found\n", searchMs,
              static_cast<long long>(found.size()));
  return 0;
}
