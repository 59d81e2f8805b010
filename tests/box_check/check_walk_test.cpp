// The walk against the real localservice and its demonstration data: a
// student submits her answer to the teacher's box message; the teacher
// opens the sent box on the check screen (reached by name), sees in the
// receiver tiles and the chart who answered, opens that student's answer
// and closes the screen.

#include "box_check_support.h"

#include "api/http_box_helper.h"
#include "api/http_helper.h"
#include "api/service_credential.h"
#include "box/check/check_install.h"
#include "box/check/check_panels.h"
#include "box/check/response_check_view.h"
#include "box/lists/tixo_rtree_view.h"
#include "foundation/settings.h"
#include "models/model_group.h"
#include "state/model_box_sync.h"
#include "state/veko_interface_provider.h"
#include "support/local_service_process.h"
#include "support/screens.h"
#include "support/service_credentials.h"
#include "support/sign_in.h"
#include "widgets/navigator.h"

#include <QTemporaryDir>

#include <exception>

using namespace box_check_test;

namespace {

template <typename T>
T run(QCoro::Task<T> task) {
  auto out = std::make_shared<std::optional<T>>();
  auto failed = std::make_shared<bool>(false);
  [[maybe_unused]] auto running = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o,
                                     std::shared_ptr<bool> f) -> QCoro::Task<> {
    try {
      *o = co_await std::move(t);
    } catch (const std::exception&) {
      *f = true;
    }
  }(std::move(task), out, failed);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return out->has_value() || *failed; }, tixo::test::kWaitBound));
  EXPECT_FALSE(*failed);
  return out->has_value() ? std::move(**out) : T{};
}

TEST(CheckWalk, TheTeacherSeesWhoAnsweredAndOpensOneAnswer) {
  const tixo::test::FailOnPlaceholder failOnPlaceholder;
  QTemporaryDir data;
  tixo::test::LocalServiceProcess service(data.path(), true);
  ASSERT_NE(service.port(), 0) << service.errors().toStdString();
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(service.port()));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
  BOX_INTERFACE_PROVIDER::instance().install();

  tixo::api::HttpHelper helper;
  tixo::api::HttpBoxHelper boxes;
  // The student submits her answer.
  const QList<UserPtr> studentLogin =
      tixo::test::signInByEmail(QStringLiteral("student@demo.tixo"), QStringLiteral("demo1234"));
  ASSERT_FALSE(studentLogin.isEmpty());
  UserPtr student = studentLogin.first();
  tixo::models::model_hooks::setLoggedInUser([student] { return student; });
  const QList<GroupMainPtr> groups = run(helper.getGroup(student->userCode));
  ASSERT_FALSE(groups.isEmpty());
  const QString school = groups.first()->groupCode;
  // Her answer to the teacher's field-trip box (the demo's other boxes aside).
  const QString kTitle = QStringLiteral("현장체험학습 참가 안내");
  QString boxCode;
  {
    // The teacher's own client finds the box; the student's goes on with
    // her own credential.
    const QString studentCredential = tixo::api::serviceCredential();
    const QList<UserPtr> sender =
        tixo::test::signInByEmail(QStringLiteral("teacher@demo.tixo"), QStringLiteral("demo1234"));
    ASSERT_FALSE(sender.isEmpty());
    for (const BoxMainPtr& b : run(boxes.getBox(school, sender.first()->userCode, std::nullopt)))
      if (b->title == kTitle) boxCode = b->boxCode;
    tixo::test::presentCredential(studentCredential);
  }
  BoxUserResponsePtr answer;
  for (const BoxUserResponsePtr& r : run(boxes.getReceivedBoxes(school, student->userCode, std::nullopt)))
    if (!boxCode.isEmpty() && r->boxCode == boxCode) answer = r;
  ASSERT_NE(answer, nullptr) << "no answer of the field-trip box among the student's";
  answer->status = QStringLiteral("DONE");
  ASSERT_TRUE(run(boxes.saveBoxResponse(answer)));
  // Her client's pools are not the teacher's (one process plays both here).
  BOX_INTERFACE_PROVIDER::instance().clearPools();

  // The teacher, her school's members in the pool.
  const QList<UserPtr> teacherLogin =
      tixo::test::signInByEmail(QStringLiteral("teacher@demo.tixo"), QStringLiteral("demo1234"));
  ASSERT_FALSE(teacherLogin.isEmpty());
  UserPtr teacherUser = teacherLogin.first();
  Pool& p = pool();
  p.users.clear();
  for (const UserPtr& m : run(helper.getGroupUsers(school, QStringLiteral("walk"), QString())))
    p.users.insert(m->userCode, m);
  ASSERT_TRUE(p.users.contains(teacherUser->userCode));
  p.me = p.users.value(teacherUser->userCode);
  tixo::models::model_hooks::setLoggedInUser([] { return pool().me; });
  tixo::models::model_hooks::setPickUserFromPool([](const QString& g, const QString& u, bool) {
    const UserPtr found = pool().users.value(u);
    return found ? found : tixo::models::model_hooks::placeholderUser(g, u);
  });
  VEKO_INTERFACE_INSTANCE().userGroups = groups;
  VEKO_INTERFACE_INSTANCE().setCurrentGroupInfo(groups.first());
  run(tixo::box::model::model_box_main::updateBoxPool(school, p.me->userCode));
  bool sentByHer = false;
  for (const BoxMainPtr& b : run(boxes.getBox(school, p.me->userCode, std::nullopt)))
    sentByHer = sentByHer || b->boxCode == boxCode;
  ASSERT_TRUE(sentByHer);
  ASSERT_FALSE(BOX_INTERFACE_PROVIDER::instance().getBoxFromPool(boxCode).isEmpty());

  // She opens the sent box by name.
  tixo::box::box_check::installBoxCheckScreens();
  std::unique_ptr<QWidget> screen(tixo::test::makeScreenNamed(QStringLiteral("LayoutBoxResponseCheckView"),
                                                              {{QStringLiteral("boxcode"), boxCode}}));
  auto* view = qobject_cast<LayoutBoxResponseCheckView*>(screen.get());
  ASSERT_TRUE(view);
  view->resize(1000, 800);
  view->show();
  ResponseCheckState* s = view->state();
  const BoxMainPtr box = s->boxMain();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        return std::any_of(box->responseList.cbegin(), box->responseList.cend(),
                           [](const BoxUserResponsePtr& r) { return r->status == QLatin1String("DONE"); });
      },
      tixo::test::kWaitBound));
  // Who answered: the tiles' rings and the chart. The panels are built
  // again as the answers arrive, so each wait looks them up afresh.
  BoxReceiversPersonTreeView* persons = nullptr;
  CustomBarChart* chart = nullptr;
  RTreeNodePtr answered;
  int unread = 0;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        persons = view->findChild<BoxReceiversPersonTreeView*>();
        chart = view->findChild<CustomBarChart*>();
        if (!persons || !persons->tree() || !chart || chart->data().size() < 2) return false;
        answered.reset();
        unread = 0;
        for (const RTreeNodePtr& n : persons->tree()->nodes()) {
          if (!n->isUnread.has_value()) answered = n;
          if (n->isUnread == true) ++unread;
        }
        return answered != nullptr && chart->data()[1].count == 1;
      },
      tixo::test::kWaitBound));
  EXPECT_EQ(answered->user()->userCode, student->userCode);
  EXPECT_EQ(unread, int(persons->tree()->nodes().size()) - 1);
  EXPECT_EQ(chart->data()[0].count, persons->tree()->nodes().size());
  EXPECT_EQ(chart->data()[1].count, 1);
  EXPECT_TRUE(savePng(view, QStringLiteral("check_walk_status_1000")));

  // Her answer opens on the page tab.
  persons->onDoubleTabItem(RTreeData(answered->user()));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return s->selectedResponse != nullptr; }, tixo::test::kWaitBound));
  EXPECT_EQ(s->selectedResponse->userCode, student->userCode);
  EXPECT_EQ(s->pageTabLabel, answered->user()->userName);
  EXPECT_FALSE(s->isStatusView);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_TRUE(savePng(view, QStringLiteral("check_walk_answer_1000")));

  // And she closes the screen.
  s->exitEditEnvironment();
  EXPECT_TRUE(s->closed);
  EXPECT_TRUE(ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes.isEmpty());
  tixo::models::model_hooks::setLoggedInUser({});
  tixo::models::model_hooks::setPickUserFromPool({});
}

}  // namespace
