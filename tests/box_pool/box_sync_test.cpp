// The box pool synchronisation against a fake server: the first run from
// empty tables and pools, the incremental second run, the answers' parent
// boxes, the tables written before merging, and the restore after a restart.

#include "box_pool_fixture.h"
#include "models/model_group.h"
#include "state/model_box_sync.h"
#include "state/veko_interface_provider.h"

using namespace box_pool_test;
using tixo::box::model::model_box_main::updateBoxPool;

namespace {

const QString kOther = QStringLiteral("8");

// The local-time text the client sends for a stored UTC time.
QString localMark(const char* utc) {
  return tixo::DateTime::parse(QString::fromLatin1(utc))
      .toLocal()
      .toQDateTime()
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

GroupMainPtr group(const QString& code) {
  return std::make_shared<GroupMain>(code, QStringLiteral("group ") + code, QString(), QString(), false,
                                     false);
}

QStringList codesOf(const QList<BoxMainPtr>& boxes) {
  QStringList out;
  for (const BoxMainPtr& b : boxes) out << b->boxCode;
  return out;
}

class BoxSync : public BoxPoolTest {
 protected:
  void SetUp() override {
    BoxPoolTest::SetUp();
    VEKO_INTERFACE_PROVIDER::instance().userGroups = {group(kGroup), group(QStringLiteral("4"))};
  }

  // Own box 501, the public box 601 of group 3, and one received answer 900
  // to box 701 of another user, which the client does not hold yet.
  void serveFirstRun() {
    server_.setAnswer("/getboxGzip",
                      FakeAnswer::gzipJson(listOf({boxJson("501", "PRIVATE", kMe, "2024-05-01 03:00:00Z")})));
    server_.setResponder("/getpublicboxGzip", [](const RecordedRequest& r) {
      if (jsonOf(r)["groupcode"] != "3") return FakeAnswer::gzipJson("[]");
      return FakeAnswer::gzipJson(listOf({boxJson("601", "PUBLIC", kOther, "2024-05-01 02:00:00Z")}));
    });
    server_.setAnswer(
        "/getreceivedboxesGzip",
        FakeAnswer::gzipJson(listOf({answerJson("900", "701", kMe, "8", "2024-05-01 06:00:00Z")})));
    server_.setAnswer(
        "/getboxbycode",
        FakeAnswer::json(listOf({boxJson("701", "BOXMESSAGE", kOther, "2024-05-01 05:00:00Z")})));
    server_.setAnswer("/getboxresponsesGzip", FakeAnswer::gzipJson("[]"));
  }
};

TEST_F(BoxSync, FirstRunFromEmptyFetchesEverythingAndRecordsIt) {
  serveFirstRun();
  const QList<BoxMainPtr> fetched = run(updateBoxPool(QString(), kMe));
  settle(6);

  EXPECT_EQ(codesOf(fetched), (QStringList{"501", "601"}));
  QList<QByteArray> paths;
  for (const RecordedRequest& r : server_.requests()) paths << r.path;
  ASSERT_GE(paths.size(), 5);
  EXPECT_EQ(paths.mid(0, 5), (QList<QByteArray>{"/getboxGzip", "/getpublicboxGzip", "/getpublicboxGzip",
                                                "/getreceivedboxesGzip", "/getboxbycode"}));
  EXPECT_EQ(jsonOf(server_.request(0))["modifydate"], "");
  EXPECT_EQ(jsonOf(server_.request(1))["groupcode"], "3");
  EXPECT_EQ(jsonOf(server_.request(2))["groupcode"], "4");
  EXPECT_EQ(jsonOf(server_.request(3))["modifydate"], "");
  const auto byCode = fieldsOf(server_.request(4));
  EXPECT_EQ(fieldValue(byCode, "boxcode"), "701");
  EXPECT_EQ(fieldValue(byCode, "usercode"), "8");  // the answer's sender
  // The received box message fetched all its answers.
  const auto answerFetches = requestsTo("getboxresponsesGzip");
  ASSERT_EQ(answerFetches.size(), 1);
  EXPECT_EQ(jsonOf(answerFetches[0])["boxcode"], "701");
  EXPECT_EQ(jsonOf(answerFetches[0])["modifydate"], "");

  // Newest first: 701 (05:00), 501 (03:00), 601 (02:00).
  EXPECT_EQ(codesOf(holder().userBoxPool.list()), (QStringList{"701", "501", "601"}));
  ASSERT_EQ(holder().userRCVBoxPool.size(), 1);
  const BoxUserResponsePtr answer = holder().userRCVBoxPool.list().first();
  EXPECT_EQ(answer->getParent(), holder().findBox("701"));
  EXPECT_EQ(answer->delYn, "N");

  const auto boxRows = tableRows(QStringLiteral("veko_boxpool"), QStringLiteral("boxcode ASC"));
  ASSERT_EQ(boxRows.size(), 3u);
  EXPECT_EQ(boxRows[0]["boxcode"], 501);
  EXPECT_EQ(boxRows[2]["boxcode"], 701);
  EXPECT_EQ(tableRows(QStringLiteral("veko_boxresponsepool"), QString()).size(), 1u);
}

TEST_F(BoxSync, SecondRunAsksOnlyForWhatChanged) {
  serveFirstRun();
  run(updateBoxPool(QString(), kMe));
  settle(6);
  server_.clearRequests();
  server_.setAnswer(
      "/getboxGzip",
      FakeAnswer::gzipJson(listOf({boxJson("501", "PRIVATE", kMe, "2024-05-01 07:00:00Z", "N")})));
  server_.setAnswer("/getreceivedboxesGzip", FakeAnswer::gzipJson("[]"));
  const BoxMainPtr held = holder().findBox("501");

  run(updateBoxPool(QString(), kMe));
  settle(2);

  // A public box is held: no public fetch at all.
  EXPECT_TRUE(requestsTo("getpublicboxGzip").isEmpty());
  ASSERT_EQ(requestsTo("getboxGzip").size(), 1);
  // The newest non-public box is 701 (05:00); the newest answer is 900.
  EXPECT_EQ(jsonOf(requestsTo("getboxGzip")[0])["modifydate"],
            localMark("2024-05-01 05:00:00Z").toStdString());
  EXPECT_EQ(jsonOf(requestsTo("getreceivedboxesGzip")[0])["modifydate"],
            localMark("2024-05-01 06:00:00Z").toStdString());
  // The held object took the new data in place and moved to the front.
  EXPECT_EQ(holder().findBox("501"), held);
  EXPECT_EQ(held->modifyDate, tixo::DateTime::parse(QStringLiteral("2024-05-01 07:00:00Z")).toLocal());
  EXPECT_EQ(holder().userBoxPool.list().first(), held);
}

TEST_F(BoxSync, AGroupCodeFetchesThatGroupsPublicBoxesWithItsStamp) {
  holder().addUserBoxPool(BoxMain::fromJson(boxJson("601", "PUBLIC", kOther, "2024-05-01 02:00:00Z")));
  run(updateBoxPool(kGroup, kMe));
  const auto publicFetches = requestsTo("getpublicboxGzip");
  ASSERT_EQ(publicFetches.size(), 1);
  EXPECT_EQ(jsonOf(publicFetches[0])["groupcode"], "3");
  EXPECT_EQ(jsonOf(publicFetches[0])["modifydate"], localMark("2024-05-01 02:00:00Z").toStdString());
  // No own box is held: the own boxes come without a mark.
  EXPECT_EQ(jsonOf(requestsTo("getboxGzip")[0])["modifydate"], "");
}

TEST_F(BoxSync, DeletionMarksOfFetchedBoxes) {
  holder().addUserBoxPool(BoxMain::fromJson(boxJson("502", "PRIVATE", kMe, "2024-05-01 01:00:00Z")));
  server_.setAnswer(
      "/getboxGzip",
      FakeAnswer::gzipJson(listOf({boxJson("501", "PRIVATE", kMe, "2024-05-01 03:00:00Z", "Y"),
                                   boxJson("502", "PRIVATE", kMe, "2024-05-01 04:00:00Z", "Y")})));
  const QList<BoxMainPtr> fetched = run(updateBoxPool(kGroup, kMe));
  // Both come back in the result, deleted or not.
  EXPECT_EQ(codesOf(fetched), (QStringList{"501", "502"}));
  // The new deleted box is not added; the held one takes the mark and stays
  // until the next stamp read.
  EXPECT_FALSE(holder().findBox("501"));
  ASSERT_TRUE(holder().findBox("502"));
  EXPECT_EQ(holder().findBox("502")->delYn, "Y");
  holder().getMostRecentlyUpdatedBox(QString());
  EXPECT_FALSE(holder().findBox("502"));
}

TEST_F(BoxSync, ReceivedAnswersAndTheirBoxes) {
  // 701: held, live, no approval sequence. 702: held, deleted. 703: held with
  // an approval sequence that the server no longer has. 704: not held and
  // gone from the server.
  auto withApproval = BoxMain::fromJson(boxJson("703", "FORM_BOXMESSAGE", kOther, "2024-05-01 01:00:00Z"));
  withApproval->hasApproval = true;
  withApproval->approvalSequence = QStringList{kMe};
  holder().addUserBoxPool(BoxMain::fromJson(boxJson("701", "BOXMESSAGE", kOther, "2024-05-01 01:00:00Z")));
  holder().addUserBoxPool(
      BoxMain::fromJson(boxJson("702", "BOXMESSAGE", kOther, "2024-05-01 01:00:00Z", "Y")));
  holder().addUserBoxPool(withApproval);
  server_.setAnswer(
      "/getreceivedboxesGzip",
      FakeAnswer::gzipJson(listOf({answerJson("901", "701", kMe, "8", "2024-05-01 06:00:00Z"),
                                   answerJson("902", "702", kMe, "8", "2024-05-01 06:00:00Z"),
                                   answerJson("903", "703", kMe, "8", "2024-05-01 06:00:00Z"),
                                   answerJson("904", "704", kMe, "8", "2024-05-01 06:00:00Z")})));
  run(updateBoxPool(kGroup, kMe));

  QHash<QString, QString> marks;
  for (const BoxUserResponsePtr& r : holder().userRCVBoxPool.list()) marks.insert(r->resCode, r->delYn);
  EXPECT_EQ(marks.value("901"), "N");  // its box is live: it stays live
  EXPECT_EQ(marks.value("902"), "Y");
  EXPECT_EQ(marks.value("903"), "Y");  // the box could not be fetched again
  EXPECT_EQ(marks.value("904"), "Y");
  // The deleted 702 left the pool at the run's first stamp read, so it is
  // looked up like a box that is not held.
  const auto fetchedByCode = requestsTo("getboxbycode");
  ASSERT_EQ(fetchedByCode.size(), 3);
  EXPECT_EQ(fieldValue(fieldsOf(fetchedByCode[0]), "boxcode"), "702");
  EXPECT_EQ(fieldValue(fieldsOf(fetchedByCode[1]), "boxcode"), "703");
  EXPECT_EQ(fieldValue(fieldsOf(fetchedByCode[2]), "boxcode"), "704");
  // The mark lives in memory only: the table keeps what the server sent.
  for (const Json& row : tableRows(QStringLiteral("veko_boxresponsepool"), QString())) {
    EXPECT_EQ(BoxUserResponse::fromJson(Json::parse(row["data"].get<std::string>()))->delYn, "N");
  }
}

TEST_F(BoxSync, ReceivedDeletionMarks) {
  holder().addUserRCVBoxPool(
      BoxUserResponse::fromJson(answerJson("901", "701", kMe, "8", "2024-05-01 01:00:00Z")));
  server_.setAnswer(
      "/getreceivedboxesGzip",
      FakeAnswer::gzipJson(listOf({answerJson("901", "701", kMe, "8", "2024-05-01 06:00:00Z", "Y"),
                                   answerJson("905", "701", kMe, "8", "2024-05-01 06:00:00Z", "Y")})));
  run(updateBoxPool(kGroup, kMe));
  // The held one is removed at once; the new one is never added.
  EXPECT_TRUE(holder().userRCVBoxPool.isEmpty());
}

TEST_F(BoxSync, RestoresFromTheTablesAfterARestartSkippingABadRow) {
  serveFirstRun();
  run(updateBoxPool(QString(), kMe));
  settle(6);
  // A row written by hand that does not decode, and a deleted box.
  VekoDatabaseHelper::Rows bad;
  bad.push_back(Json{
      {"boxcode", 999}, {"groupcode", "3"}, {"usercode", "7"}, {"type", "PRIVATE"}, {"data", "{not json"}});
  run(VekoDatabaseHelper::instance().upsertBatchRawSQL(
      QStringLiteral("test"), bad, QStringLiteral("veko_boxpool"), QStringLiteral("boxcode")));
  run(tixo::box::model::model_box_main::recordBox(
      {BoxMain::fromJson(boxJson("502", "PRIVATE", kMe, "2024-05-01 01:00:00Z", "Y"))}));

  // What a new process sees: empty pools over the same tables.
  holder().clearPools();
  run(tixo::box::model::model_box_main::initBoxPoolFromLocalDB());

  EXPECT_EQ(codesOf(holder().userBoxPool.list()), (QStringList{"701", "501", "601"}));
  ASSERT_EQ(holder().userRCVBoxPool.size(), 1);
  EXPECT_EQ(holder().userRCVBoxPool.list().first()->resCode, "900");
  EXPECT_EQ(logLines("skipped a row of veko_boxpool").size(), 1);
  EXPECT_EQ(logLines("#2  initBoxPoolFromLocalDB() userBoxPool 복원된 자료 3개").size(), 1);

  // A pool that holds entries is never reloaded.
  holder().userBoxPool.removeIf([](const BoxMain& b) { return b.boxCode == "601"; });
  run(tixo::box::model::model_box_main::initBoxPoolFromLocalDB());
  EXPECT_EQ(holder().userBoxPool.size(), 2);
}

TEST_F(BoxSync, ATableOfDeletedBoxesRestoresToAnEmptyPool) {
  run(tixo::box::model::model_box_main::recordBox(
      {BoxMain::fromJson(boxJson("502", "PRIVATE", kMe, "2024-05-01 01:00:00Z", "Y"))}));
  run(tixo::box::model::model_box_main::initBoxPoolFromLocalDB());
  EXPECT_TRUE(holder().userBoxPool.isEmpty());
  EXPECT_TRUE(logLines("initBoxPoolFromLocalDB() boxCode:").isEmpty());
}

TEST_F(BoxSync, LoginTimeShowsTheProgressTexts) {
  server_.setAnswer("/getboxGzip",
                    FakeAnswer::gzipJson(listOf({boxJson("501", "PRIVATE", kMe, "2024-05-01 03:00:00Z"),
                                                 boxJson("502", "PRIVATE", kMe, "2024-05-01 03:00:00Z"),
                                                 boxJson("503", "PRIVATE", kMe, "2024-05-01 03:00:00Z")})));
  QStringList labels;
  QObject::connect(&VEKO_INTERFACE_PROVIDER::instance(), &VEKO_INTERFACE_PROVIDER::changed, &server_,
                   [&] { labels << VEKO_INTERFACE_PROVIDER::instance().processingLabel; });
  run(updateBoxPool(kGroup, kMe, QStringLiteral("TEST()"), true));
  EXPECT_TRUE(labels.contains(QStringLiteral("박스 가져오는 중···")));
  EXPECT_TRUE(labels.contains(QStringLiteral("박스문서 확인 중··· (33%)")));
  EXPECT_TRUE(labels.contains(QStringLiteral("박스문서 확인 중··· (67%)")));
  EXPECT_TRUE(labels.contains(QStringLiteral("박스문서 확인 중··· (100%)")));
  EXPECT_TRUE(labels.contains(QStringLiteral("받은 박스 확인 중···")));
  EXPECT_EQ(logLines("#0 updateBoxPool() description: TEST()").size(), 1);

  labels.clear();
  run(updateBoxPool(kGroup, kMe));
  EXPECT_TRUE(labels.isEmpty());
}

TEST(BoxSyncPercent, RoundsHalvesUp) {
  struct Case {
    qsizetype n, count;
    qint64 percent;
  };
  for (const Case& c : {Case{1, 3, 33}, Case{2, 3, 67}, Case{3, 3, 100}, Case{1, 8, 13}, Case{1, 2, 50}}) {
    EXPECT_EQ(tixo::box::model::model_box_main::percentOf(c.n, c.count), c.percent) << c.n << "/" << c.count;
  }
}

}  // namespace
