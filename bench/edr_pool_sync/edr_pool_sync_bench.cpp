// The notes' pool sync over a large stored record: the changed-since answer
// of the server, sent from a loopback server on a thread of its own, read,
// merged into the held notes (changed rows into their instances, deleted
// ones dropped) and the holder notified. Timed on the UI thread from the
// moment the server sends the answer to the holder's notification; the
// table writes that follow on the store's worker are not counted.
//
//   edr_pool_sync_bench           300 students, 40 activities, 24,000 notes;
//                                 2,000 changed and 200 deleted, five rounds
//   edr_pool_sync_bench --smoke   30 students, 10 activities, 600 notes;
//                                 100 changed and 10 deleted, one round (CI)
//
// Each round changes and deletes notes of its own, so every round merges
// as many rows into a pool of about the same size.
//
// Target (Release): under 50 ms. Prints the figures and a line starting
// "ratio".

#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/edr_pool_sync.h"
#include "state/edr_providers.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"
#include "support/fake_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;

constexpr char kChangedNotes[] = "/api/edr/activitycontent/changed";
constexpr char kGroup[] = "3";
constexpr char kMe[] = "7";
constexpr int kFirstStudent = 500;
constexpr int kFirstActivity = 4000;
constexpr int kNotesPer = 2;  // per student and activity
constexpr std::chrono::seconds kBound{120};

struct Size {
  int students;
  int activities;
  int changed;
  int deleted;
  int rounds;
  int notes() const { return students * activities * kNotesPer; }
};

std::string noteCode(int n) { return std::to_string(n + 1); }

tixo::Json noteRow(int n, const Size& size, const std::string& content, const std::string& modified) {
  const int perActivity = size.students * kNotesPer;
  tixo::Json row = tixo::Json::object();
  row["no"] = noteCode(n);
  row["activitycode"] = std::to_string(kFirstActivity + n / perActivity);
  row["studentusercode"] = std::to_string(kFirstStudent + (n % perActivity) / kNotesPer);
  row["writerusercode"] = kMe;
  row["content"] = content;
  row["displayorder"] = n % kNotesPer;
  row["insertdate"] = "2024-03-01T09:00:00.000Z";
  row["modifydate"] = modified;
  row["del_yn"] = "N";
  return row;
}

const std::string kText =
    "수업 시간에 적극적으로 참여하며 친구들의 의견을 경청하고 존중하는 태도를 보임. 모둠 활동에서 역할을 "
    "책임감 있게 수행함.";

// The stored record: every note in the notes' table.
void storeRecord(const Size& size) {
  VekoDatabaseHelper::Rows rows;
  rows.reserve(size_t(size.notes()));
  for (int n = 0; n < size.notes(); ++n) {
    tixo::Json row = tixo::Json::object();
    row["edractivitycontentcode"] = noteCode(n);
    row["data"] = tixo::jsonText(noteRow(n, size, kText, "2024-03-01T09:00:00.000Z"));
    rows.push_back(std::move(row));
  }
  QCoro::waitFor(VekoDatabaseHelper::instance().insertBatchInChunks(
      QString::fromLatin1(tixo::store::table::edractivitycontentpool),
      QStringLiteral("edractivitycontentcode"), std::move(rows), QStringLiteral("bench")));
}

// Round r's answer: `changed` notes with new texts and a newer date, then
// `deleted` notes marked deleted, each round on notes of its own.
QByteArray changedAnswer(const Size& size, int round) {
  tixo::Json rows = tixo::Json::array();
  const int block = size.changed + size.deleted;
  const std::string modified = "2024-04-" + std::to_string(10 + round) + "T09:00:00.000Z";
  for (int i = 0; i < size.changed; ++i) {
    const int n = (round * block + i) % size.notes();
    rows.push_back(noteRow(n, size, kText + " 고침 " + std::to_string(round), modified));
  }
  for (int i = 0; i < size.deleted; ++i) {
    const int n = (round * block + size.changed + i) % size.notes();
    tixo::Json row = tixo::Json::object();
    row["no"] = noteCode(n);
    row["del_yn"] = "Y";
    row["modifydate"] = modified;
    rows.push_back(std::move(row));
  }
  return QByteArray::fromStdString(tixo::jsonText(rows));
}

QStringList activityCodes(const Size& size) {
  QStringList codes;
  for (int a = 0; a < size.activities; ++a) codes << QString::number(kFirstActivity + a);
  return codes;
}

QCoro::Task<> syncNotes(QStringList activities, bool* done) {
  auto syncing = tixo::state::model_activity_content::updateEdrActivityContentPool(std::move(activities),
                                                                                   QStringLiteral("bench"));
  co_await syncing;
  *done = true;
}

bool spinUntil(const std::function<bool()>& condition) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > std::chrono::milliseconds(kBound).count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

template <typename F>
auto onServer(FakeHttpServer& server, F f) {
  decltype(f()) out{};
  QMetaObject::invokeMethod(
      &server, [&] { out = f(); }, Qt::BlockingQueuedConnection);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
  const Size size = smoke ? Size{30, 10, 100, 10, 1} : Size{300, 40, 2000, 200, 5};

  QTemporaryDir dataDir;
  qputenv("TIXO_DATA_DIR", dataDir.path().toUtf8());
  QCoreApplication app(argc, argv);
  FakeHttpServer server;
  server.setDefaultAnswer(FakeAnswer::json("[]"));
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(server.port()));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
  DEBUGFLAG = false;

  auto me = std::make_shared<User>(
      User::Init{.groupCode = QString::fromLatin1(kGroup), .userCode = QString::fromLatin1(kMe)});
  tixo::models::model_hooks::setLoggedInUser([me] { return me; });
  tixo::state::edr_data::installEdrDataHolders();
  tixo::state::edr_data::clearAll();
  QCoro::waitFor(VekoDatabaseHelper::instance().initNewTables(QStringLiteral("CHECK_ALL")));
  storeRecord(size);

  // The server stands for another machine: it answers on a thread of its own.
  QThread serverThread;
  serverThread.setObjectName(QStringLiteral("fake server"));
  server.moveToThread(&serverThread);
  serverThread.start();

  // The first sync reads the stored record into the pool; nothing changed.
  const QStringList activities = activityCodes(size);
  EdrActivityContentProvider& notes = EDR_ACTIVITY_CONTENT_INSTANCE();
  {
    bool done = false;
    [[maybe_unused]] auto first = syncNotes(activities, &done);
    if (!spinUntil([&] { return done; })) {
      std::fprintf(stderr, "the first sync did not end\n");
      return 1;
    }
  }
  const qsizetype held = notes.pool.size();
  if (held != size.notes()) {
    std::fprintf(stderr, "the pool holds %lld notes, not %d\n", static_cast<long long>(held), size.notes());
    return 1;
  }

  QElapsedTimer clock;
  clock.start();
  qint64 notifiedAt = -1;
  QObject::connect(&notes, &EdrHolderBase::changed, &notes, [&] { notifiedAt = clock.nsecsElapsed(); });
  std::vector<double> rounds;
  qsizetype answerBytes = 0;
  for (int round = 0; round < size.rounds; ++round) {
    const QByteArray answer = changedAnswer(size, round);
    answerBytes = answer.size();
    onServer(server, [&] {
      server.queueAnswer(kChangedNotes, FakeAnswer::held(FakeAnswer::json(answer)));
      return true;
    });
    const qsizetype before = notes.pool.size();
    bool done = false;
    notifiedAt = -1;
    [[maybe_unused]] auto syncing = syncNotes(activities, &done);
    if (!spinUntil([&] { return onServer(server, [&] { return server.heldCount(); }) == 1; })) {
      std::fprintf(stderr, "the changed-since request did not come\n");
      return 1;
    }
    onServer(server, [&] { return server.releaseHeld(); });
    const qint64 sentAt = clock.nsecsElapsed();
    if (!spinUntil([&] { return notifiedAt >= 0; }) || !spinUntil([&] { return done; })) {
      std::fprintf(stderr, "the sync did not end\n");
      return 1;
    }
    rounds.push_back(double(notifiedAt - sentAt) / 1e6);
    if (notes.pool.size() != before - size.deleted) {
      std::fprintf(stderr, "the pool holds %lld notes after round %d, not %lld\n",
                   static_cast<long long>(notes.pool.size()), round,
                   static_cast<long long>(before - size.deleted));
      return 1;
    }
  }

  onServer(server, [&] {
    server.moveToThread(app.thread());
    return true;
  });
  serverThread.quit();
  serverThread.wait();

  std::vector<double> sorted = rounds;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  std::printf("record: %d students, %d activities, %d notes held\n", size.students, size.activities,
              size.notes());
  std::printf("answer: %d changed and %d deleted notes, %.2f MB\n", size.changed, size.deleted,
              double(answerBytes) / (1024.0 * 1024.0));
  std::printf(
      "answer sent to merged pool and notification: median %.1f ms, best %.1f ms, worst %.1f ms over %zu "
      "rounds (target 50 ms)\n",
      median, sorted.front(), sorted.back(), rounds.size());
  std::printf("ratio merge / 50 ms: %.2f\n", median / 50.0);
  return 0;
}
