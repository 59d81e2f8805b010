/*
 * Fills the local database with made-up users, rooms, messages and boxes whose number is set by a
 * CacheSize. Values are worked out from loop counters, with no randomness, so the same size stages
 * the same rows. Records pass through the model classes, so the stored JSON has the shape those
 * classes write. writeCache opens the database, sets up the tables, stages the rows in memory and
 * hands them to writeStaged in one go. describeCache supplies the account and groups without
 * touching the database. User codes tie the tables together: group g owns a block of perGroup
 * codes, which rooms, messages and boxes compute again by the same formula.
 */
#include "cache_generator.h"

#include "box/model/model_box_main.h"
#include "foundation/date_time.h"
#include "foundation/json_write.h"
#include "models/model_chat_message.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "store/sqlite_db.h"
#include "store/veko_database_helper.h"

#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace startup_bench {

namespace {

// Codes start far apart so that each kind reads like the server's.
constexpr int kFirstGroup = 101;
constexpr int kFirstUser = 1000;
constexpr int kFirstRoom = 50000;
constexpr long long kFirstMessage = 1000000;
constexpr int kFirstBox = 90000;
// Of every ten rooms of a group, three are public.
constexpr int kPublicPerTen = 3;
// Includes the account user "7", so the member loop adds seven others.
constexpr int kMembersPerRoom = 8;

// The length 10 is repeated as % 10 in userMap and in the message rows; removing an entry without
// changing both would read past the end.
const char* const kSurnames[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임"};
// Picked with i % 6 in writeCache, so that number must follow the length of this list.
const char* const kTexts[] = {
    "안녕하세요, 오늘 수업 자료를 올립니다. 확인 부탁드립니다.",
    "내일 현장 체험 학습 준비물 안내입니다. 도시락과 물을 챙겨 주세요.",
    "네 알겠습니다!",
    "가정통신문 회신은 금요일까지 부탁드립니다. https://example.org/notice",
    "회의는 3시에 교무실에서 합니다.",
    "감사합니다 :)",
};

std::string groupCode(int g) { return std::to_string(kFirstGroup + g); }

// The varying fields derive from n. For n = 7 the name is the eighth surname plus 학생7, the type
// "2", grade 2, class 8, number 8 and image code 70007.
tixo::Json userMap(const std::string& group, const std::string& code, int n) {
  tixo::Json u = tixo::Json::object();
  u["groupcode"] = group;
  u["usercode"] = code;
  u["username"] = std::string(kSurnames[n % 10]) + "학생" + std::to_string(n % 400);
  u["usertype"] = n % 10 == 0 ? "1" : "2";
  u["usergrade"] = std::to_string(1 + n % 6);
  u["userclass"] = std::to_string(1 + n % 8);
  u["usernumber"] = std::to_string(1 + n % 30);
  u["userimage"] = "https://127.0.0.1:22319/getimage?type=user&code=" + std::to_string(70000 + n);
  u["del_yn"] = "N";
  u["userrelations"] = tixo::Json::array();
  u["userinserttime"] = "2024-03-02 09:00:00";
  u["usermodifytime"] = "2024-04-01 09:00:00";
  return u;
}

using Value = std::pair<bool, std::string>;  // (is an integer, text)

// One table's rows, made on the UI thread (records read hooks of the
// holders) and written on the helper's connection in one transaction.
struct Staged {
  const char* sql;
  // Values stand in the order of the ? marks in sql, since binding goes by position.
  std::vector<std::vector<Value>> rows;
};

// waitFor blocks until the lambda has finished, which is why it may capture the tables by
// reference. Errors are printed and do not stop the run: a statement that fails to prepare skips
// its table, a failing row only itself.
void writeStaged(const std::vector<Staged>& tables) {
  QCoro::waitFor(VekoDatabaseHelper::instance().withConnection([&tables](tixo::store::Database& db) {
    tixo::store::SqlError error;
    tixo::store::Transaction tx(db, &error);
    for (const Staged& table : tables) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db.handle(), table.sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "generator: %s\n", sqlite3_errmsg(db.handle()));
        continue;
      }
      for (const auto& row : table.rows) {
        // SQLite numbers bind parameters from 1.
        int i = 1;
        for (const auto& [isInteger, value] : row) {
          if (isInteger) {
            sqlite3_bind_int64(stmt, i, std::stoll(value));
          } else {
            // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the string must
            // stay unchanged until the step below. It does, as the row belongs to the caller's
            // tables.
            sqlite3_bind_text(stmt, i, value.data(), int(value.size()), SQLITE_STATIC);
          }
          ++i;
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
          std::fprintf(stderr, "generator: %s\n", sqlite3_errmsg(db.handle()));
        // A stepped statement must be reset before new values can be bound for the next row.
        sqlite3_reset(stmt);
      }
      sqlite3_finalize(stmt);
    }
    tx.commit(&error);
    if (error.failed()) std::fprintf(stderr, "generator: %s\n", qPrintable(error.text()));
  }));
}

Value text(std::string s) { return {false, std::move(s)}; }
// Kept as text so that a row holds one element type; writeStaged turns it back with stoll.
Value integer(long long n) { return {true, std::to_string(n)}; }

}  // namespace

GeneratedCache describeCache(const CacheSize& size) {
  GeneratedCache out;
  out.me = QStringLiteral("7");
  for (int g = 0; g < size.groups; ++g) {
    out.groups.push_back(tixo::Json{{"groupcode", groupCode(g)},
                                    {"grouptype", g % 2 == 0 ? "SCH_ELEMENTARY" : "default"},
                                    {"groupname", "그룹 " + std::to_string(g)},
                                    {"groupdesc", "학교 공동체"},
                                    {"modifydate", "2024-04-01 09:00:00"}});
  }

  out.account = User::fromJson(userMap("0", "7", 7))->toJson();
  return out;
}

// Returns the bytes of JSON in the data columns, counted while staging. Keys and other columns are
// not included.
std::uint64_t writeCache(const CacheSize& size) {
  VekoDatabaseHelper& db = VekoDatabaseHelper::instance();
  // The tables must exist before the inserts are prepared, so both calls finish first.
  QCoro::waitFor(db.database());
  QCoro::waitFor(db.initNewTables(QStringLiteral("CHECK_ALL")));
  const GeneratedCache described = describeCache(size);
  struct {
    std::uint64_t jsonBytes = 0;
    tixo::Json account;
  } out;
  out.account = described.account;

  // The account row and the members (the user is a member of every group).
  const int perGroup = size.groups > 0 ? std::max(1, size.users / size.groups) : 0;
  std::vector<Staged> tables;
  {
    Staged user{"INSERT INTO veko_user (usercode, data) VALUES (?, ?)", {}};
    const std::string accountText = tixo::jsonText(out.account);
    out.jsonBytes += accountText.size();
    user.rows.push_back({text("7"), text(accountText)});
    tables.push_back(std::move(user));

    Staged pool{"INSERT INTO veko_userpool (usercode, data) VALUES (?, ?)", {}};
    int written = 0;
    // Stops at whichever limit comes first. With 1000 users and 3 groups perGroup is 333, giving
    // 999 rows; with 2 users and 5 groups only the first two groups get a row.
    for (int g = 0; g < size.groups && written < size.users; ++g) {
      for (int k = 0; k < perGroup && written < size.users; ++k, ++written) {
        // The account takes the first place of each group but still uses up a number, which keeps
        // group g's block starting at kFirstUser + g * perGroup.
        const std::string code = k == 0 ? std::string("7") : std::to_string(kFirstUser + written);
        const std::string data =
            tixo::jsonText(User::fromJson(userMap(groupCode(g), code, written))->toJson());
        out.jsonBytes += data.size();
        // The group is part of the key because "7" occurs in several groups.
        pool.rows.push_back({text(groupCode(g) + "/" + code), text(data)});
      }
    }
    tables.push_back(std::move(pool));
  }

  // Rooms: spread over the groups, three in ten public.
  {
    Staged room{"INSERT INTO veko_room (roomcode, type, lastread, data, state) VALUES (?, ?, ?, ?, ?)", {}};
    for (int r = 0; r < size.rooms; ++r) {
      const int g = size.groups > 0 ? r % size.groups : 0;
      // r / groups is the room's index within its group. With 10 groups, room 25 has index 2 and
      // is public, room 35 has index 3 and is not. Plain r % 10 would there make all rooms of
      // three groups public.
      const bool isPublic = (r / std::max(1, size.groups)) % 10 < kPublicPerTen;
      tixo::Json members = tixo::Json::array();
      members.push_back("7");
      // Takes seven consecutive offsets, wrapped within the group's block. With perGroup 50, room
      // 3 of group 0 gets 1022 to 1028. They are distinct as long as perGroup is at least 7.
      for (int m = 1; m < kMembersPerRoom; ++m)
        members.push_back(std::to_string(kFirstUser + g * perGroup + (r * 7 + m) % std::max(1, perGroup)));
      tixo::Json map = tixo::Json::object();
      map["roomcode"] = std::to_string(kFirstRoom + r);
      map["roomname"] = isPublic ? "우리 반 " + std::to_string(r) : "";
      map["roomtype"] = isPublic ? "1" : "2";
      map["groupcode"] = groupCode(g);
      map["private"] = isPublic ? "0" : "3";
      map["membercodes"] = members;
      map["lastread"] = std::to_string(kFirstMessage);
      map["del_yn"] = "N";
      map["modifydate"] = "2024-04-01 09:00:00";
      const RoomMainPtr parsed = RoomMain::fromJson(map);
      const tixo::Json row = parsed->tableRow();
      const std::string data = row.value("data", std::string());
      out.jsonBytes += data.size();
      room.rows.push_back({integer(kFirstRoom + r), text(isPublic ? "1" : "2"),
                           text(std::to_string(kFirstMessage)), text(data), text("N")});
    }
    tables.push_back(std::move(room));
  }

  // Messages: round the rooms, senders among each room's members.
  {
    Staged message{"INSERT INTO veko_messagepool (msgcode, roomcode, type, data) VALUES (?, ?, ?, ?)", {}};
    for (int i = 0; i < size.messages; ++i) {
      // Spreads neighbouring messages over distant rooms: with 300 rooms, messages 0 to 3 go to
      // rooms 0, 119, 238 and 57.
      const int r = size.rooms > 0 ? (i * 7919) % size.rooms : 0;
      // Must match the group formula of the room rows, or the sender would come from another
      // group's block.
      const int g = size.groups > 0 ? r % size.groups : 0;
      const int sender = kFirstUser + g * perGroup + (i % std::max(1, perGroup));
      tixo::Json map = tixo::Json::object();
      map["code"] = std::to_string(kFirstMessage + i);
      map["parent"] = "";
      map["roomcode"] = std::to_string(kFirstRoom + r);
      map["usercode"] = std::to_string(sender);
      map["username"] = std::string(kSurnames[sender % 10]) + "학생" + std::to_string(sender % 400);
      map["userimage"] = std::to_string(70000 + sender % 5000);
      map["message"] = kTexts[i % 6];
      // The remainders keep day and hour to one digit, so the fixed zeros in front stay valid.
      // Message 25 gets 2024-04-08 05:00; times therefore do not rise with message codes.
      map["utctime"] =
          "2024-04-0" + std::to_string(1 + i % 9) + " 0" + std::to_string(i % 10) + ":00:00.000Z";
      map["type"] = "0";
      map["isblocked"] = false;
      map["isnoti"] = false;
      map["insertdate"] = map["utctime"];
      const std::string data = tixo::jsonText(ChatMessage::fromJson(map)->toJson());
      out.jsonBytes += data.size();
      message.rows.push_back(
          {integer(kFirstMessage + i), text(std::to_string(kFirstRoom + r)), text("0"), text(data)});
    }
    tables.push_back(std::move(message));
  }

  // Boxes: documents and box messages of the groups' members.
  {
    Staged box{"INSERT INTO veko_boxpool (boxcode, groupcode, usercode, type, data) VALUES (?, ?, ?, ?, ?)",
               {}};
    const char* const types[] = {"PRIVATE", "PUBLIC", "MESSAGE"};
    for (int b = 0; b < size.boxes; ++b) {
      const int g = size.groups > 0 ? b % size.groups : 0;
      // Owner goes by fours and type by threes, so the account gets all three types: box 0 is
      // PRIVATE, box 4 PUBLIC, box 8 MESSAGE.
      const std::string owner =
          b % 4 == 0 ? std::string("7") : std::to_string(kFirstUser + g * perGroup + b % 50);
      BoxMainPtr record = BoxMain::reset(QString::fromStdString(groupCode(g)), QString::fromStdString(owner));
      record->boxCode = QString::number(kFirstBox + b);
      record->type = QString::fromLatin1(types[b % 3]);
      record->title = QStringLiteral("가정통신문 ") + QString::number(b);
      record->insertDate = tixo::DateTime::parse(QStringLiteral("2024-04-01 09:00:00.000Z")).toLocal();
      record->modifyDate = record->insertDate;
      const std::string data = tixo::jsonText(record->toJson());
      out.jsonBytes += data.size();
      box.rows.push_back(
          {integer(kFirstBox + b), text(groupCode(g)), text(owner), text(types[b % 3]), text(data)});
    }
    tables.push_back(std::move(box));
  }
  // Comes after all staging, so the transaction does not stay open while the models build their
  // JSON.
  writeStaged(tables);
  return out.jsonBytes;
}

}  // namespace startup_bench
