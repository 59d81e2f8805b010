// The records family of the local service through the client's record
// helper and holders: the demo teacher's record, the note orders the bulk
// stores, member removal by a teacher only, and the AI stand-in.

#include "api/http_edr_helper.h"
#include "demo_school_support.h"
#include "state/edr_providers.h"
#include "support/wait.h"

#include <QMap>

#include <memory>
#include <optional>
#include <string>

namespace accounts_service_test {
namespace {

using tixo::api::HttpEdrHelper;

// Both fields stay empty while the task is still running, and that is the state run() polls for;
// once it ends, exactly one of them is set.
template <typename T>
struct Outcome {
  std::optional<T> value;
  std::optional<std::string> error;
};

// Parameters are taken by value so that the coroutine frame owns them: the task and the shared
// outcome stay valid across suspension, even if run() has stopped waiting. The catch turns an
// exception into text that run() can report.
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
  try {
    T value = co_await task;
    out->value = std::move(value);
  } catch (const std::exception& e) {
    out->error = e.what();
  }
}

// Gives a task without a result a bool, since Outcome cannot hold an optional of void. An
// exception passes through the co_await to collect().
QCoro::Task<bool> done(QCoro::Task<> task) {
  co_await task;
  co_return true;
}

// Runs a client task to its end (real time); fails the test when it throws.
template <typename T>
T run(QCoro::Task<T> task) {
  auto out = std::make_shared<Outcome<T>>();
  // QCoro tasks start when called, so the request is under way before the wait below begins.
  [[maybe_unused]] auto running = collect(std::move(task), out);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return out->value.has_value() || out->error.has_value(); }));
  // The streamed message is evaluated only when the expectation fails, so an empty error is not
  // dereferenced.
  EXPECT_FALSE(out->error) << *out->error;
  // After an exception or a timeout the caller gets a default-constructed T and the test goes on,
  // so T must be default-constructible.
  return out->value ? std::move(*out->value) : T{};
}
// done() yields a Task<bool>, which selects the template above rather than this overload, so there
// is no recursion.
void run(QCoro::Task<> task) { run(done(std::move(task))); }

class RecordsFamily : public DemoSchoolTest {
 protected:
  void SetUp() override {
    DemoSchoolTest::SetUp();
    auto me = std::make_shared<User>();
    me->groupCode = group;
    me->userCode = teacher;
    signIn(me);
    actAs(teacher);
    // The hook outlives a single test, so a stub that announces nothing is set here and cleared in
    // TearDown. The co_return is what makes the lambda a coroutine.
    tixo::state::edr_data::setAnnounceEdrChange(
        [](QString, EdrDataScope, QString) -> QCoro::Task<> { co_return; });
  }
  void TearDown() override {
    tixo::state::edr_data::setAnnounceEdrChange({});
    DemoSchoolTest::TearDown();
  }

  // Asks as the teacher whoever actAs() last chose. A null since sets no lower bound, and parents
  // holds the codes of the level above.
  QList<tixo::Json> changed(const char* kind, QStringList parents, QString since = QString()) {
    HttpEdrHelper helper;
    return run(helper.changedSince(QString::fromLatin1(kind), teacher, group, std::move(parents), since));
  }
  static QString code(const tixo::Json& row) { return QString::fromStdString(row["no"].get<std::string>()); }
};

// Walks down the record, with the codes found at one level serving as parents for the next;
// members hang directly from the document.
TEST_F(RecordsFamily, TheDemoTeacherHoldsHerClassRecord) {
  const QList<tixo::Json> documents = changed("main", {});
  ASSERT_EQ(documents.size(), 1);
  EXPECT_EQ(documents[0]["title"], "2학년 3반 학교생활기록부");
  const QList<tixo::Json> tabs = changed("tab", {code(documents[0])});
  ASSERT_EQ(tabs.size(), 1);
  const QList<tixo::Json> sections = changed("section", {code(tabs[0])});
  ASSERT_EQ(sections.size(), 1);
  const QList<tixo::Json> activities = changed("activity", {code(sections[0])});
  ASSERT_EQ(activities.size(), 2);
  const QList<tixo::Json> members = changed("user", {code(documents[0])});
  EXPECT_EQ(members.size(), 3);
  const QList<tixo::Json> notes = changed("activitycontent", {code(activities[0]), code(activities[1])});
  EXPECT_EQ(notes.size(), 6);
  // Nothing changed since the newest stamp.
  EXPECT_TRUE(changed("activitycontent", {code(activities[0])},
                      QString::fromStdString(notes.last()["modifydate"].get<std::string>()))
                  .isEmpty());
}

TEST_F(RecordsFamily, FrontNotesTakeTheFirstPlaceAndMoveTheOthersDown) {
  const QString document = code(changed("main", {})[0]);
  const QString section = code(changed("section", {code(changed("tab", {document})[0])})[0]);
  const QString activity = code(changed("activity", {section})[0]);
  EdrActivityContentProvider& notes = EDR_ACTIVITY_CONTENT_INSTANCE();
  const auto note = [&](const char* text) {
    auto n = std::make_shared<EdrActivityContent>();
    n->activitycode = activity;
    n->studentusercode = student1;
    n->writerusercode = teacher;
    n->content = QString::fromUtf8(text);
    n->insertdate = tixo::DateTime::now();
    return n;
  };
  run(notes.addActivityContent(note("끝에")));  // the demo note has 0; this one 1
  // The pool holds just the added note, yet its order is 1, so the demo note counts although the
  // pool lacks it.
  ASSERT_EQ(notes.pool.size(), 1);
  EXPECT_EQ(notes.pool[0]->displayorder, 1);
  run(notes.addActivityContentFrontBulk({note("앞 하나"), note("앞 둘")}));
  ASSERT_EQ(notes.pool.size(), 3);
  // Numeric keys make values() come out in code order, where text keys would put "10" before "9".
  QMap<qint64, qint64> stored;
  for (const tixo::Json& row : changed("activitycontent", {activity})) {
    // The activity also holds other students' notes, which have orders of their own.
    if (row["studentusercode"] == student1.toStdString())
      stored[code(row).toLongLong()] = row["displayorder"].get<qint64>();
  }
  ASSERT_EQ(stored.size(), 4);
  QList<qint64> orders = stored.values();  // by code: the demo note, the end note, the two front notes
  // Two front notes push the demo note from 0 to 2 and the end note from 1 to 3. The last one
  // passed ends up first, so the pair gets 1 and 0.
  EXPECT_EQ(orders, (QList<qint64>{2, 3, 1, 0}));
  // The holder moved its own copies as the service did.
  EXPECT_EQ(notes.pool[0]->displayorder, 3);
  EXPECT_EQ(notes.pool[1]->displayorder, 1);
  EXPECT_EQ(notes.pool[2]->displayorder, 0);
}

TEST_F(RecordsFamily, OnlyATeacherRemovesAMemberAndTheAiAnswersFromItsInputs) {
  const QString document = code(changed("main", {})[0]);
  HttpEdrHelper helper;
  actAs(student2);
  // run() fails the test on an exception, so the refusal has to arrive as a plain false.
  EXPECT_FALSE(run(helper.removeEdrUser(student2, document, group, student1)));
  actAs(teacher);
  EXPECT_TRUE(run(helper.removeEdrUser(teacher, document, group, student1)));
  EXPECT_FALSE(run(helper.removeEdrUser(teacher, document, group, student1)));  // already gone
  // A removed member stays listed with del_yn "Y"; a count of 1 shows that only the teacher's
  // first removal took effect.
  int deleted = 0;
  for (const tixo::Json& row : changed("user", {document})) deleted += row["del_yn"] == "Y" ? 1 : 0;
  EXPECT_EQ(deleted, 1);

  HttpEdrHelper::AiRequest ask;
  ask.usercode = teacher;
  ask.groupcode = group;
  ask.model = QStringLiteral("gpt-4o-mini");
  ask.title = QStringLiteral("탐구 보고서");
  ask.tags = QStringList{"과학"};
  ask.request = QStringLiteral("짧게");
  ask.text = QStringLiteral("식물의 성장을 관찰함");
  const std::optional<QString> memo = run(helper.aiAnalyze(ask));
  ASSERT_TRUE(memo);
  EXPECT_TRUE(memo->contains("탐구 보고서"));
  EXPECT_TRUE(memo->contains("식물의 성장을 관찰함"));
  // Equal input has to give an equal memo, so the answer may not vary between calls.
  EXPECT_EQ(run(helper.aiAnalyze(ask)), memo);
  EXPECT_TRUE(run(helper.aiAnalyzeImages(ask))->contains("살펴볼 이미지가 없습니다"));
}

}  // namespace
}  // namespace accounts_service_test
