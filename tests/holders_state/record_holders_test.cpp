// The school-record holders: the pool syncs load what the store holds (no
// server answers here, so nothing is fetched), the socket reaches them through its hooks,
// members are removed only when the server agrees, and a cache reset
// empties them all.

#include "holders_fixture.h"
#include "records/data/edr_data_scope.h"
#include "state/edr_pool_sync.h"
#include "state/edr_providers.h"
#include "state/socket_hooks.h"

#include <QSignalSpy>

#include <stdexcept>

namespace holders_test {
namespace {

// The tables are not created here but in seed(), so a test that needs stored rows calls it before
// the sync.
class RecordHolders : public HoldersTest {
 protected:
  // The holders outlive a single test, so they are emptied before each one.
  void SetUp() override {
    HoldersTest::SetUp();
    tixo::state::edr_data::installEdrDataHolders();
    tixo::state::edr_data::clearAll();
  }
  // One test installs an announcer that refers to its local list, so the hooks must not stay in
  // place for the next test.
  void TearDown() override {
    tixo::state::edr_data::setRemoveEdrUserOnServer({});
    tixo::state::edr_data::setAnnounceEdrChange({});
    HoldersTest::TearDown();
  }

  // Stores one row per text, under the keys k1, k2 and so on. The text goes in unparsed, so a test
  // can also store broken data. The keys differ from the codes inside the texts, which shows where
  // a sync takes its codes from.
  void seed(const char* table, const char* key, std::initializer_list<const char*> dataTexts) {
    VekoDatabaseHelper::Rows rows;
    int n = 0;
    for (const char* data : dataTexts) {
      Json row = Json::object();
      row[key] = "k" + std::to_string(++n);
      row["data"] = data;
      rows.push_back(row);
    }
    // The tables have to exist before the rows are written, and each step is run to its end before
    // the next.
    run(VekoDatabaseHelper::instance().initNewTables("CHECK_ALL"));
    run(VekoDatabaseHelper::instance().upsertBatchRawSQL("seed", rows, table, key));
  }
};

TEST_F(RecordHolders, ScopeWordsRoundTrip) {
  // Goes through kAll, so a scope missing from that list isn't checked here.
  for (EdrDataScope scope : tixo::records::edr_data_scope::kAll)
    EXPECT_EQ(tixo::records::edr_data_scope::fromName(tixo::records::edr_data_scope::name(scope)), scope);
  EXPECT_EQ(tixo::records::edr_data_scope::name(EdrDataScope::EDR_ACTIVITY_CONTENT), "EDR_ACTIVITY_CONTENT");
  EXPECT_FALSE(tixo::records::edr_data_scope::fromName("EDR_OTHER").has_value());
}

TEST_F(RecordHolders, SyncsLoadStoredRowsAndMergeByCode) {
  // Two of the four rows are usable. The second has its code as a number, which is held as the
  // text "2"; the last two, one not JSON and one without a code, are skipped with a log line each.
  seed("veko_edrtabpool", "edrtabcode",
       {R"({"no": "1", "edrcode": "9", "title": "가"})", R"({"no": 2, "edrcode": "9", "del_yn": "Y"})",
        "not json", R"({"title": "no code"})"});
  EdrTabProvider& tabs = EDR_TAB_INSTANCE();
  const EdrTabPtr earlier = EdrTab::fromJson(Json::parse(R"({"no": "1", "title": "old"})"));
  // Merged before the spy is attached, so that only the sync's own signal is counted.
  tabs.mergeByCode({earlier});
  QSignalSpy spy(&tabs, &EdrHolderBase::changed);

  run(tixo::state::model_tab::updateEdrTabPool("9", "test"));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(tabs.getTabCodeList(), (QStringList{"1", "2"}));
  EXPECT_EQ(tabs.pool.front().get(), earlier.get());  // merged in place
  EXPECT_EQ(earlier->text("title"), "가");
  // A stored row marked as deleted is loaded and stays in the pool, so readers have to ask
  // isDeleted().
  EXPECT_TRUE(tabs.pool[1]->isDeleted());
  EXPECT_EQ(logLines("updateEdrTabPool() skipped a stored row").size(), 2);
  // The count in the log is that of the rows loaded, 2, not of the 4 stored.
  EXPECT_EQ(logLines("updateEdrTabPool() test: 2 stored rows, 0 changed").size(), 1);

  // The socket's record task reaches the same pools through its hooks.
  EXPECT_EQ(tixo::state::socket_hooks::getTabCodeList(), (QStringList{"1", "2"}));
  EDR_MAIN_INSTANCE().setCurrentEdrCode(QStringLiteral("9"));
  EXPECT_EQ(tixo::state::socket_hooks::currentEdrCode(), QStringLiteral("9"));
  // No tab has been chosen since the reset in SetUp(), and "-1" stands for that.
  EXPECT_EQ(tixo::state::socket_hooks::selectedTabCode(), "-1");
}

TEST_F(RecordHolders, MainAndPermissionSyncsAnswerWhatIsHeld) {
  seed("veko_edrmainpool", "edrcode", {R"({"no": "9", "title": "생기부"})"});
  seed("veko_edrpermissionpool", "edrpermissioncode", {R"({"no": "p1", "usercode": "7"})"});
  // The sync hands back the documents held after loading, so the caller needn't read the pool
  // itself. The size is asserted first because the next line reads the first element.
  const QList<EdrMainPtr> documents = run(tixo::state::model_main::updateEdrMainPool(true));
  ASSERT_EQ(documents.size(), 1);
  EXPECT_EQ(documents[0]->toJson()["title"], "생기부");
  const QList<EdrPermissionPtr> permissions =
      run(tixo::state::model_permission::updateEdrPermissionPool(kMe, true));
  ASSERT_EQ(permissions.size(), 1);
  EXPECT_EQ(permissions[0]->text("usercode"), "7");
}

TEST_F(RecordHolders, MembersAreRemovedOnlyWhenTheServerAgrees) {
  EdrUserProvider& users = EDR_USER_INSTANCE();
  EDR_MAIN_INSTANCE().currentEdrCode = QStringLiteral("9");
  // Two members belong to the open document 9 and one to document 8, which userList() leaves out.
  // Student numbers 12 and 3 are compared as numbers, giving 21 before 20; as text, "12" would
  // come first.
  for (
      const char* m :
      {R"({"no": "u1", "edrcode": "9", "groupcode": "3", "usercode": "20", "usernumber": "12", "username": "b"})",
       R"({"no": "u2", "edrcode": "9", "groupcode": "3", "usercode": "21", "usernumber": "3", "username": "a"})",
       R"({"no": "u3", "edrcode": "8", "groupcode": "3", "usercode": "22", "usernumber": "1"})"})
    users.mergeByCode({tixo::records::model_edr_user::fromJson(Json::parse(m))});
  QStringList order;
  for (const EdrUserPtr& u : users.userList()) order << u->usercode;
  EXPECT_EQ(order, (QStringList{"21", "20"}));  // the open document's, by student number

  // The tick and the picker entry are set up so that the removal has something to clear besides
  // the pool.
  users.checkState[QStringLiteral("3_20")] = true;
  auto picked = std::make_shared<User>();
  picked->groupCode = QStringLiteral("3");
  picked->userCode = QStringLiteral("20");
  users.pickerEntries << SelectableUser{true, picked};

  // Without a document nothing happens; a removal no server answers is
  // refused.
  run(users.removeEdrUser(std::nullopt, "3", "20"));
  EXPECT_EQ(errorOf(users.removeEdrUser(QStringLiteral("9"), "3", "20")), "db에 removeUser 삭제 실패");
  // Neither the call without a document nor the refused one may take a member out.
  EXPECT_EQ(users.pool.size(), 3);

  QStringList announced;
  // From here the server's consent is given by this hook, so the same removal that was refused
  // above now goes through.
  tixo::state::edr_data::setRemoveEdrUserOnServer(
      [](QString, QString, QString) -> QCoro::Task<bool> { co_return true; });
  // The list is captured by reference, which holds because run() waits for the removal, and with
  // it the announcement, before the test ends.
  tixo::state::edr_data::setAnnounceEdrChange(
      [&announced](QString group, EdrDataScope scope, QString code) -> QCoro::Task<> {
        announced << group << tixo::records::edr_data_scope::name(scope) << code;
        co_return;
      });
  QSignalSpy spy(&users, &EdrHolderBase::changed);
  run(users.removeEdrUser(QStringLiteral("9"), "3", "20"));
  // The member is found by document, group and user code, while codes() lists the record codes, so
  // it is u1 that is missing.
  EXPECT_EQ(users.codes(), (QStringList{"u2", "u3"}));
  EXPECT_FALSE(users.checkState.contains("3_20"));
  EXPECT_TRUE(users.pickerEntries.isEmpty());
  // Three entries mean exactly one announcement, since each adds group, scope and code.
  EXPECT_EQ(announced, (QStringList{"3", "EDR_USER", "20"}));
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(RecordHolders, ACacheResetEmptiesEveryRecordHolder) {
  // Every holder checked below gets some content first, as an empty one would pass without the
  // reset doing anything.
  EDR_MAIN_INSTANCE().mergeByCode({EdrMain::fromJson(Json::parse(R"({"no": "9"})"))});
  EDR_MAIN_INSTANCE().currentEdrCode = QStringLiteral("9");
  EDR_SECTION_INSTANCE().mergeByCode({EdrSection::fromJson(Json::parse(R"({"no": "s"})"))});
  EDR_USER_INSTANCE().checkState[QStringLiteral("3_20")] = true;
  SELECTED_TAB_CODE_INSTANCE().setTabCode(QStringLiteral("5"));
  // The test doesn't clear the holders itself: resetting the database must reach them, or they
  // would go on showing records whose rows are gone.
  run(VekoDatabaseHelper::instance().resetDatabase(true));
  EXPECT_TRUE(EDR_MAIN_INSTANCE().pool.isEmpty());
  EXPECT_FALSE(EDR_MAIN_INSTANCE().currentEdrCode.has_value());
  EXPECT_TRUE(EDR_SECTION_INSTANCE().pool.isEmpty());
  EXPECT_TRUE(EDR_USER_INSTANCE().checkState.isEmpty());
  // The selected tab is not emptied but goes back to "-1", its value when nothing is chosen.
  EXPECT_EQ(SELECTED_TAB_CODE_INSTANCE().tabCode, "-1");
}

}  // namespace
}  // namespace holders_test
