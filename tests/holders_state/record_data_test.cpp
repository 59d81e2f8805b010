// The record data against a loopback server: the pool syncs fetch what
// changed since the newest date held, the notes are stored in bulk (at the
// end or in front), members are removed through the record endpoint, the
// portfolio mode, the PDF page images and the outline order.

#include "api/http_edr_helper.h"
#include "holders_fixture.h"
#include "models/record_error.h"
#include "state/edr_pool_sync.h"
#include "state/edr_providers.h"

#include <QSignalSpy>

#include <functional>
#include <vector>

namespace holders_test {
namespace {

using tixo::api::HttpEdrHelper;

constexpr char kChangedNotes[] = "/api/edr/activitycontent/changed";
constexpr char kBulk[] = "/api/edr/createedractivitycontent/bulk";

// Each test starts from emptied holders and created tables, signed in as member 7 of group 3. What
// the holders announce to others is written down in announced_ instead of being sent, so a test
// can check the text and the number of announcements.
class RecordData : public HoldersTest {
 protected:
  // The base set-up goes first because it points the API at the loopback server and signs the
  // member in. The holders are shared through their INSTANCE functions, so they are cleared here,
  // or records of an earlier test would change the dates sent and the counts checked.
  void SetUp() override {
    HoldersTest::SetUp();
    tixo::state::edr_data::installEdrDataHolders();
    tixo::state::edr_data::clearAll();
    // The syncs and the bulk calls write to the local tables without waiting, so the tables have
    // to exist before a test starts one.
    run(VekoDatabaseHelper::instance().initNewTables("CHECK_ALL"));
    // Each announcement becomes one "group/scope/code" entry, for example "3/EDR_USER/20". The
    // hook captures this, so it must not stay installed after the fixture is gone.
    tixo::state::edr_data::setAnnounceEdrChange(
        [this](QString groupcode, EdrDataScope scope, QString code) -> QCoro::Task<> {
          announced_ << groupcode + QLatin1Char('/') + tixo::records::edr_data_scope::name(scope) +
                            QLatin1Char('/') + code;
          co_return;
        });
  }
  // The hooks are emptied before the base tear-down, since the announcer points into this fixture
  // and the holders live on into the next test.
  void TearDown() override {
    tixo::state::edr_data::setAnnounceEdrChange({});
    tixo::state::edr_data::setRemoveEdrUserOnServer({});
    HoldersTest::TearDown();
  }

  // A note as the member writes it, without a code, because the server gives that. The modify date
  // is a day before the insert date, so a test can tell whether storing brought the two together.
  static EdrActivityContentPtr note(const char* student, const char* content) {
    auto n = std::make_shared<EdrActivityContent>();
    n->activitycode = QStringLiteral("A1");
    n->studentusercode = QString::fromLatin1(student);
    n->writerusercode = kMe;
    n->content = QString::fromUtf8(content);
    n->insertdate = tixo::DateTime::parse(QStringView(u"2024-03-05T09:00:00Z"));
    n->modifydate = tixo::DateTime::parse(QStringView(u"2024-03-04T09:00:00Z"));
    return n;
  }
  // A note as if it had been fetched earlier: it has a code and is built by fromJson, the way
  // server rows are. Its modify date is the same for all notes made here.
  static EdrActivityContentPtr held(const char* code, const char* student, int order) {
    Json map = Json::object();
    map["no"] = code;
    map["activitycode"] = "A1";
    map["studentusercode"] = student;
    map["displayorder"] = order;
    map["modifydate"] = "2024-03-01T00:00:00.000Z";
    return EdrActivityContent::fromJson(map);
  }

  // The stored notes once the table holds `count` of them.
  VekoDatabaseHelper::Rows storedNotes(std::size_t count) {
    // This polls by itself instead of calling waitForRows(), whose reads sort by a column named
    // code, while this table's key is edractivitycontentcode. If the count is never reached, the
    // rows of the last read come back, so a caller that relies on them checks the size first.
    VekoDatabaseHelper::Rows rows;
    tixo::test::waitUntil([&] {
      rows = tableRows("veko_edractivitycontentpool", "edractivitycontentcode ASC");
      return rows.size() == count;
    });
    return rows;
  }

  QStringList announced_;
};

TEST_F(RecordData, SyncSendsTheNewestHeldDateMergesInPlaceAndDropsDeletedRows) {
  // The third row has no "no", so it can't be merged: it is skipped with a log line and the two
  // others still go in.
  server_.queueAnswer(kChangedNotes, FakeAnswer::json(R"([
    {"no": "1", "activitycode": "A1", "studentusercode": "20", "content": "처음", "displayorder": 0,
     "modifydate": "2024-03-01T00:00:00.000Z", "del_yn": "N"},
    {"no": "2", "activitycode": "A1", "studentusercode": "21", "content": "둘째", "displayorder": 0,
     "modifydate": "2024-03-02T00:00:00.000Z", "del_yn": "N"},
    {"activitycode": "A1", "content": "코드 없음"}])"));
  EdrActivityContentProvider& notes = EDR_ACTIVITY_CONTENT_INSTANCE();
  QSignalSpy spy(&notes, &EdrHolderBase::changed);
  run(tixo::state::model_activity_content::updateEdrActivityContentPool({"A1"}, "test"));
  ASSERT_EQ(server_.requestsTo(kChangedNotes).size(), 1);
  const Json first = jsonOf(server_.requestsTo(kChangedNotes)[0]);
  // With nothing held there is no newest date, and the empty text is sent in its place.
  EXPECT_EQ(first["modifydate"], "");
  EXPECT_EQ(first["parentcodes"], Json::array({"A1"}));
  EXPECT_EQ(first["usercode"], kMe.toStdString());
  EXPECT_EQ(first["groupcode"], kGroup.toStdString());
  // The signal comes once for the whole sync, not once for each of the two merged rows.
  EXPECT_EQ(spy.count(), 1);
  ASSERT_EQ(notes.codes(), (QStringList{"1", "2"}));
  EXPECT_EQ(logLines("skipped a fetched row without a code").size(), 1);
  // Waits for the first sync's rows to reach the table. The later wait for one row then sees the
  // deletion, not a write still under way.
  storedNotes(2);
  // Keeps the record itself, so that the second sync can be shown to change this instance and not
  // put a new one in its place.
  const EdrActivityContentPtr kept = notes.find("1");

  // One row changed, one deleted on the server.
  server_.queueAnswer(kChangedNotes, FakeAnswer::json(R"([
    {"no": "1", "activitycode": "A1", "studentusercode": "20", "content": "고침", "displayorder": 3,
     "modifydate": "2024-03-03T00:00:00.000Z", "del_yn": "N"},
    {"no": "2", "del_yn": "Y", "modifydate": "2024-03-03T00:00:00.000Z"}])"));
  run(tixo::state::model_activity_content::updateEdrActivityContentPool({"A1"}, "again"));
  ASSERT_EQ(server_.requestsTo(kChangedNotes).size(), 2);
  const Json second = jsonOf(server_.requestsTo(kChangedNotes)[1]);
  // The pool holds 1 March and 2 March, so the second request carries 2 March. The dates are
  // compared as points in time, so the text form sent doesn't matter.
  EXPECT_EQ(tixo::DateTime::parse(QString::fromStdString(second["modifydate"].get<std::string>())),
            tixo::DateTime::parse(QStringView(u"2024-03-02T00:00:00Z")).toUtc());
  EXPECT_EQ(notes.codes(), (QStringList{"1"}));
  EXPECT_EQ(notes.find("1").get(), kept.get());  // the held instance, changed in place
  EXPECT_EQ(kept->content, "고침");
  EXPECT_EQ(kept->displayorder, 3);
  // The deletion has to reach the table as well, or the dropped note would come back when stored
  // rows are next loaded.
  const auto rows = storedNotes(1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["edractivitycontentcode"], "1");
}

TEST_F(RecordData, WrongShapedAnswerReachesTheCallerAndMergesNothing) {
  server_.setAnswer(kChangedNotes, FakeAnswer::json(R"({"rows": []})"));
  // The answer has a good status but is an object where a list is expected. That is thrown to the
  // caller, unlike the failed status below, which ends the sync normally.
  EXPECT_NE(errorOf(tixo::state::model_activity_content::updateEdrActivityContentPool({"A1"}, "test"))
                .find("not a list"),
            std::string::npos);
  EXPECT_TRUE(EDR_ACTIVITY_CONTENT_INSTANCE().pool.isEmpty());
  // A failed call is an empty answer.
  server_.setAnswer(kChangedNotes, FakeAnswer::json(R"({"error": "x"})", 500));
  EXPECT_EQ(errorOf(tixo::state::model_activity_content::updateEdrActivityContentPool({"A1"}, "test")), "");
}

TEST_F(RecordData, CacheResetDuringTheFetchDropsItsAnswer) {
  // The delay of 300 ms keeps the request open long enough for the reset to fall between the
  // request and its answer.
  server_.setAnswer(
      kChangedNotes,
      FakeAnswer::delayed(FakeAnswer::json(R"([{"no": "1", "activitycode": "A1", "del_yn": "N"}])"),
                          std::chrono::milliseconds(300)));
  // The sync is started without waiting for its end, because the test has to act while it runs.
  // The task is passed as a parameter and not captured: a parameter lives in the coroutine's own
  // frame, while the temporary lambda is gone after this statement.
  auto syncing = tixo::api::test::start([](QCoro::Task<> t) -> QCoro::Task<bool> {
    co_await std::move(t);
    co_return true;
  }(tixo::state::model_activity_content::updateEdrActivityContentPool({"A1"}, "test")));
  // Clearing before the request has arrived would test nothing, as the sync might then start from
  // the already cleared state.
  ASSERT_TRUE(server_.waitForRequests(1));
  tixo::state::edr_data::clearAll();
  // Dropping the late answer is not an error: the sync still ends normally, only without merging
  // the row.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return syncing->done(); }));
  EXPECT_FALSE(syncing->error);
  EXPECT_TRUE(EDR_ACTIVITY_CONTENT_INSTANCE().pool.isEmpty());
}

TEST_F(RecordData, BulkPostsOnceInOrderAndTakesTheServersCodes) {
  // The answer's entries belong to the sent notes by position: the first note becomes 51 with
  // order 2, the second 52 with order 0.
  server_.setAnswer(kBulk, FakeAnswer::json(R"([{"insertedRecordNo": "51", "displayOrder": 2},
                                                 {"insertedRecordNo": "52", "displayOrder": 0}])"));
  EdrActivityContentProvider& notes = EDR_ACTIVITY_CONTENT_INSTANCE();
  QSignalSpy spy(&notes, &EdrHolderBase::changed);
  run(notes.addActivityContentBulk({note("20", "하나"), note("21", "둘")}));
  ASSERT_EQ(server_.requestsTo(kBulk).size(), 1);
  const Json body = jsonOf(server_.requestsTo(kBulk)[0]);
  ASSERT_EQ(body["activityContentLst"].size(), 2u);
  EXPECT_EQ(body["activityContentLst"][0]["content"], "하나");
  EXPECT_EQ(body["activityContentLst"][1]["studentusercode"], "21");
  // The pool keeps the order of sending, although 51 has the higher display order; the display
  // order doesn't sort the pool.
  ASSERT_EQ(notes.codes(), (QStringList{"51", "52"}));
  EXPECT_EQ(notes.pool[0]->displayorder, 2);
  EXPECT_EQ(notes.pool[1]->displayorder, 0);
  // note() sets these dates a day apart, so their being equal shows that storing the note aligned
  // them.
  EXPECT_EQ(notes.pool[0]->modifydate, notes.pool[0]->insertdate);
  // The whole batch is announced once, with its codes joined by a comma.
  EXPECT_EQ(announced_, (QStringList{kGroup + "/EDR_ACTIVITY_CONTENT/51,52"}));
  EXPECT_EQ(spy.count(), 1);

  // A refused batch throws and leaves no trace: codes, signal count and announcements stay as they
  // were after the first batch.
  server_.setAnswer(kBulk, FakeAnswer::json(R"({"error": "db"})", 500));
  EXPECT_EQ(errorOf(notes.addActivityContentBulk({note("20", "셋")})),
            "activityContentBulk db에 insert 실패");
  EXPECT_EQ(notes.codes(), (QStringList{"51", "52"}));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(announced_.size(), 1);
}

// Dropping codes re-points the index from the pool's positions; each case
// checks the order kept, the count and that every lookup still answers
// the record at its place (and none for a dropped code).
TEST_F(RecordData, DroppedCodesLeaveThePoolInOrderAndTheIndexTrue) {
  // The before step runs after the eight records are merged and ahead of the removal, and may
  // touch the pool directly. The removed count covers every record taken out, null ones included.
  struct Case {
    const char* what;
    QStringList drop;
    std::function<void(EdrPoolHolder<EdrActivityContent>&)> before;
    QStringList left;
    qsizetype removed;
  };
  const QStringList all{"1", "2", "3", "4", "5", "6", "7", "8"};
  // In the last case positions 1 and 4 are swapped, so the pool reads 1, 5, 3, 4, 2, 6, 7, 8 while
  // the index knows nothing of it. Dropping 5 must leave 1, 3, 4, 2, 6, 7, 8, which fails if the
  // removal trusts the old positions. In the null case two records go for one code, the null and
  // 6.
  const std::vector<Case> cases = {
      {"two in the middle", {"3", "6"}, {}, {"1", "2", "4", "5", "7", "8"}, 2},
      {"the first", {"1"}, {}, {"2", "3", "4", "5", "6", "7", "8"}, 1},
      {"the last", {"8"}, {}, {"1", "2", "3", "4", "5", "6", "7"}, 1},
      {"a code not held", {"x"}, {}, all, 0},
      {"a held and an unknown code", {"2", "x"}, {}, {"1", "3", "4", "5", "6", "7", "8"}, 1},
      {"every code", all, {}, {}, 8},
      {"a null record goes too",
       {"6"},
       [](auto& h) { h.pool.insert(3, nullptr); },
       {"1", "2", "3", "4", "5", "7", "8"},
       2},
      {"a code held twice goes twice",
       {"3"},
       [](auto& h) { h.append(held("3", "20", 9)); },
       {"1", "2", "4", "5", "6", "7", "8"},
       2},
      {"records moved behind the holder's back",
       {"5"},
       [](auto& h) { h.pool.swapItemsAt(1, 4); },
       {"1", "3", "4", "2", "6", "7", "8"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a holder of its own, so a pool disturbed by one case can't affect the next.
    EdrPoolHolder<EdrActivityContent> notes;
    QList<EdrActivityContentPtr> records;
    for (const QString& code : all) records << held(code.toLatin1().constData(), "20", 0);
    notes.mergeByCode(std::move(records));
    if (c.before) c.before(notes);
    EXPECT_EQ(notes.removeCodes(QSet<QString>(c.drop.cbegin(), c.drop.cend())), c.removed);
    QStringList left;
    for (const auto& n : notes.pool) left << (n ? n->no : QStringLiteral("null"));
    EXPECT_EQ(left, c.left);
    // Compares instances, not codes, so an index entry that is off by one place is caught.
    for (qsizetype i = 0; i < notes.pool.size(); ++i)
      EXPECT_EQ(notes.find(notes.pool[i]->no).get(), notes.pool[i].get()) << notes.pool[i]->no.toStdString();
    for (const QString& code : c.drop) {
      if (!c.left.contains(code)) {
        EXPECT_EQ(notes.find(code), nullptr) << code.toStdString();
      }
    }
    notes.append(held("99", "21", 0));  // the index still fits the pool's size
    EXPECT_EQ(notes.find(QStringLiteral("99")).get(), notes.pool.back().get());
  }
}

TEST_F(RecordData, FrontBulkMovesTheStudentsNotesDownOnePerNote) {
  EdrActivityContentProvider& notes = EDR_ACTIVITY_CONTENT_INSTANCE();
  // Student 20 holds orders 0 and 1, student 21 holds 0.
  notes.mergeByCode({held("1", "20", 0), held("2", "20", 1), held("3", "21", 0)});
  // The server places each note sent at -1 first.
  server_.setAnswer(kBulk, FakeAnswer::json(R"([{"insertedRecordNo": "61", "displayOrder": 0},
                                                 {"insertedRecordNo": "62", "displayOrder": 0}])"));
  // Two notes go in front, so student 20's 0 and 1 become 2 and 3. Both new notes are answered
  // with 0, but the second pushes the first down, which leaves 61 at 1 and 62 at 0.
  run(notes.addActivityContentFrontBulk({note("20", "앞 하나"), note("20", "앞 둘")}));
  const Json body = jsonOf(server_.requestsTo(kBulk)[0]);
  EXPECT_EQ(body["activityContentLst"][0]["displayorder"], -1);
  EXPECT_EQ(body["activityContentLst"][1]["displayorder"], -1);
  QList<int> orders;
  for (const auto& n : notes.pool) orders << n->displayorder;
  EXPECT_EQ(orders, (QList<int>{2, 3, 0, 1, 0}));  // the other student's note stays
  // Being in front is a matter of the display order alone; in the pool the new notes still stand
  // at the end.
  EXPECT_EQ(notes.codes(), (QStringList{"1", "2", "3", "61", "62"}));
}

TEST_F(RecordData, MemberRemovalGoesThroughTheRecordEndpoint) {
  EdrUserProvider& users = EDR_USER_INSTANCE();
  Json member = Json::object();
  member["no"] = "u1";
  member["edrcode"] = "9";
  member["groupcode"] = "3";
  member["usercode"] = "20";
  users.mergeByCode({tixo::records::model_edr_user::fromJson(member)});
  // Ticks are kept under group and user code joined by an underscore, not under the record's code
  // u1.
  users.checkState[QStringLiteral("3_20")] = true;
  auto picked = std::make_shared<User>();
  picked->groupCode = QStringLiteral("3");
  picked->userCode = QStringLiteral("20");
  users.pickerEntries << SelectableUser{true, picked};

  // The status is good but success is false, and that counts as a refusal: the call throws and the
  // member stays.
  server_.setAnswer("/api/edr/removeedruser", FakeAnswer::json(R"({"success": false})"));
  EXPECT_EQ(errorOf(users.removeEdrUser(QStringLiteral("9"), "3", "20")), "db에 removeUser 삭제 실패");
  EXPECT_EQ(users.pool.size(), 1);
  const Json body = jsonOf(server_.requestsTo("/api/edr/removeedruser")[0]);
  // The editor is the signed-in member. The whole body is compared, so an extra field would fail
  // too.
  EXPECT_EQ(body, Json::parse(R"({"editor": "7", "edrcode": "9", "groupcode": "3", "usercode": "20"})"));

  server_.setAnswer("/api/edr/removeedruser", FakeAnswer::json(R"({"success": true})"));
  QSignalSpy spy(&users, &EdrHolderBase::changed);
  run(users.removeEdrUser(QStringLiteral("9"), "3", "20"));
  // A removal has to clear three places: the pool, the tick and the picker entry. One left behind
  // would still show a member who is gone.
  EXPECT_TRUE(users.pool.isEmpty());
  EXPECT_FALSE(users.checkState.contains("3_20"));
  EXPECT_TRUE(users.pickerEntries.isEmpty());
  // The announcement names the user code 20, not the record code u1.
  EXPECT_EQ(announced_, (QStringList{"3/EDR_USER/20"}));
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(RecordData, PortfolioModeStartsOffAndCarriesItsActivity) {
  IsPortfolioEditEnvProvider mode;
  EXPECT_FALSE(mode.isPortfolioEditEnv());
  QSignalSpy spy(&mode, &EdrHolderBase::changed);
  mode.enterPfEditMode(QStringLiteral("A1"));
  EXPECT_TRUE(mode.isPortfolioEditEnv());
  EXPECT_EQ(mode.activityCode(), QStringLiteral("A1"));
  EXPECT_EQ(spy.count(), 1);
  // Leaving the mode also drops the activity, so a later reader can't take it for the current one.
  // Entering and leaving each signal once.
  mode.exitPfEditMode();
  EXPECT_FALSE(mode.isPortfolioEditEnv());
  EXPECT_FALSE(mode.activityCode().has_value());
  EXPECT_EQ(spy.count(), 2);
}

TEST_F(RecordData, PageImagesAreTheTextFormsOfTheResultList) {
  // The list sits two levels deep, under result inside result, and its number 1 comes out as the
  // text "1".
  server_.setAnswer("/pdfpagestoimages", FakeAnswer::json(R"({"result": {"result": ["a", 1]}})"));
  HttpEdrHelper helper;
  const std::optional<QStringList> pages = run(helper.pdfPagesToJpg("abc", kMe));
  ASSERT_TRUE(pages);
  EXPECT_EQ(*pages, (QStringList{"a", "1"}));
  EXPECT_EQ(jsonOf(server_.requestsTo("/pdfpagestoimages")[0]),
            Json::parse(R"({"usercode": "7", "code": "abc"})"));

  // A failed status gives nothing, with its log line.
  server_.setAnswer("/pdfextract", FakeAnswer::json(R"({"error": "x"})", 500));
  // run() also fails the test on an exception, so this shows that the failure comes back as an
  // empty optional and isn't thrown.
  EXPECT_FALSE(run(helper.pdfPageExtract("abc", kMe)).has_value());
  EXPECT_EQ(logLines("pdfPageExtract: Unknown Error: ").size(), 1);
}

TEST_F(RecordData, TabsListByDisplayOrderThenCode) {
  EdrTabProvider& tabs = EDR_TAB_INSTANCE();
  // 11 comes first with order 0. 9 and 10 share order 1, so the code decides, and it counts as a
  // number: compared as text, "10" would come before "9".
  tabs.mergeByCode({EdrTab::fromJson(Json::parse(R"({"no": "10", "displayorder": 1, "title": "다"})")),
                    EdrTab::fromJson(Json::parse(R"({"no": "9", "displayorder": 1, "title": "나"})")),
                    EdrTab::fromJson(Json::parse(R"({"no": "11", "displayorder": 0, "title": "가"})"))});
  QStringList order;
  for (const EdrTabPtr& t : tabs.tabList()) order << t->no;
  EXPECT_EQ(order, (QStringList{"11", "9", "10"}));
  EXPECT_EQ(tabs.getTabCodeList(), (QStringList{"10", "9", "11"}));  // the pool keeps its order
  EXPECT_EQ(tabs.pool[0]->title, "다");
}

}  // namespace
}  // namespace holders_test
