// The walk against the real localservice and its demonstration data: the
// teacher opens her consent form's check screen (reached by name), ticks
// the submitted answers in the response list and downloads them as one
// archive, then downloads the data sheet as a spreadsheet, each time
// typing the path into the shipped save dialog; what was written is read
// back.

#include "box_export_support.h"

#include "api/http_box_helper.h"
#include "api/http_helper.h"
#include "box/check/check_install.h"
#include "box/check/check_panels.h"
#include "box/lists/tixo_rtree_view.h"
#include "foundation/folders.h"
#include "foundation/settings.h"
#include "state/model_box_sync.h"
#include "support/local_service_process.h"
#include "support/screens.h"
#include "support/sign_in.h"
#include "widgets/navigator.h"

#include <QDate>
#include <QTest>

using namespace box_export_test;
using tixo::box::box_check::ContentTab;

namespace {

// The menu bar's button of that label.
QWidget* menuButton(QWidget* view, const QString& label) {
  // Searches the whole subtree, not just the direct children. The isVisible test passes over
  // hidden widgets of the same name, and it also means the view must have been shown first, or the
  // result is null.
  for (QWidget* w : view->findChildren<QWidget*>())
    if (w->accessibleName() == label && w->isVisible()) return w;
  return nullptr;
}

// Handling one batch of events can post others, such as a layout followed by a repaint, so several
// passes are made. The count is fixed: this waits for no condition, and results that take time go
// through waitUntil.
void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(ExportWalk, TheTeacherDownloadsTheAnswersAsAnArchiveAndASpreadsheet) {
  // Declared first and so destroyed last: it lives until the screen, the service and the folder
  // below are gone.
  const tixo::test::FailOnPlaceholder failOnPlaceholder;
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  qputenv("TIXO_DATA_DIR", (data.path() + QStringLiteral("/client")).toUtf8());
  // Started before the client's host and port are set, because the port is known only from the
  // running service. Being declared after data, it is destroyed before its folder is removed.
  tixo::test::LocalServiceProcess service(data.path() + QStringLiteral("/service"), true);
  ASSERT_NE(service.port(), 0) << service.errors().toStdString();
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(service.port()));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
  BOX_INTERFACE_PROVIDER::instance().install();
  // Shared with the export hooks: the test writes the path to pick into answer, and reads back the
  // dialogs, the opened files and the snacks.
  auto recorded = std::make_shared<Recorded>();
  installExportHooks(recorded);

  // The teacher, her school's members in the pool.
  tixo::api::HttpHelper helper;
  tixo::api::HttpBoxHelper boxes;
  const QList<UserPtr> login =
      tixo::test::signInByEmail(QStringLiteral("teacher@demo.tixo"), QStringLiteral("demo1234"));
  ASSERT_FALSE(login.isEmpty());
  UserPtr account = login.first();
  tixo::models::model_hooks::setLoggedInUser([account] { return account; });
  const QList<GroupMainPtr> groups = run(helper.getGroup(login.first()->userCode));
  ASSERT_FALSE(groups.isEmpty());
  const QString school = groups.first()->groupCode;
  Pool& p = pool();
  p.users.clear();
  for (const UserPtr& m : run(helper.getGroupUsers(school, QStringLiteral("walk"), QString())))
    p.users.insert(m->userCode, m);
  // A missing user code would make value() return a null pointer, and p.me is dereferenced when
  // the box pool is updated.
  ASSERT_TRUE(p.users.contains(login.first()->userCode));
  p.me = p.users.value(login.first()->userCode);
  tixo::models::model_hooks::setLoggedInUser([] { return pool().me; });
  // A user code that is not in the pool yields a placeholder user instead of null.
  tixo::models::model_hooks::setPickUserFromPool([](const QString& g, const QString& u, bool) {
    const UserPtr found = pool().users.value(u);
    return found ? found : tixo::models::model_hooks::placeholderUser(g, u);
  });
  VEKO_INTERFACE_INSTANCE().userGroups = groups;
  VEKO_INTERFACE_INSTANCE().setCurrentGroupInfo(groups.first());
  run(tixo::box::model::model_box_main::updateBoxPool(school, p.me->userCode));
  const QString kTitle = QStringLiteral("수련회 참가 동의서");
  QString boxCode;
  for (const BoxMainPtr& b : run(boxes.getBox(school, p.me->userCode, std::nullopt)))
    if (b->title == kTitle) boxCode = b->boxCode;
  ASSERT_FALSE(boxCode.isEmpty()) << "no consent form among the teacher's boxes";

  // She opens its check screen by name.
  tixo::box::box_check::installBoxCheckScreens();
  std::unique_ptr<QWidget> screen(tixo::test::makeScreenNamed(QStringLiteral("LayoutBoxResponseCheckView"),
                                                              {{QStringLiteral("boxcode"), boxCode}}));
  auto* view = qobject_cast<LayoutBoxResponseCheckView*>(screen.get());
  ASSERT_TRUE(view);
  view->resize(1000, 800);
  view->show();
  ResponseCheckState* s = view->state();
  const BoxMainPtr box = s->boxMain();
  // The predicate counts through the box pointer taken above, so loading has to fill that same
  // object. Exactly three DONE answers are needed: a fourth would keep the wait from ending, as
  // would a PDF that is not loaded.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        return s->pdfDocument() != nullptr &&
               std::count_if(
                   box->responseList.cbegin(), box->responseList.cend(),
                   [](const BoxUserResponsePtr& r) { return r->status == QLatin1String("DONE"); }) == 3;
      },
      tixo::test::kWaitBound));
  settle();

  // From the receivers' status to the answers, on the response list.
  QWidget* viewSwitch = menuButton(view, QStringLiteral("응답보기"));
  ASSERT_TRUE(viewSwitch);
  QTest::mouseClick(viewSwitch, Qt::LeftButton);
  // The index is looked up, so the test does not depend on the order of the tabs; a tab that is
  // not offered would give -1.
  s->setContentTabIndex(int(s->contentTabs.indexOf(ContentTab::ResponseList)));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view->findChild<BoxResponseOverView*>() != nullptr; },
                                    tixo::test::kWaitBound));
  settle();
  auto* overview = view->findChild<BoxResponseOverView*>();
  ASSERT_TRUE(overview->tree());
  overview->tree()->toggleSelectAll();
  settle();
  EXPECT_TRUE(savePng(view, QStringLiteral("export_walk_list_1000")));

  // The archive of the three submitted answers.
  recorded->answer = data.path() + QStringLiteral("/picked/동의서.zip");
  // The answer has to be in place before the click, because the save dialog takes its path from
  // there.
  QWidget* download = menuButton(view, QStringLiteral("내려받기"));
  ASSERT_TRUE(download);
  QTest::mouseClick(download, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !recorded->opened.isEmpty(); }, tixo::test::kWaitBound))
      << recorded->snacks.join(u',').toStdString();
  // Checked without a further wait, so the exporting flag must already be down when the file is
  // reported as opened.
  EXPECT_FALSE(s->isExporting);
  // On 5 March 2024 this is "수련회 참가 동의서_20240305.zip".
  const QString zipName =
      kTitle + u'_' + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zip");
  // Each record is the dialog's title, a bar and the suggested name. Comparing the whole list also
  // proves that only one dialog was opened.
  EXPECT_EQ(recorded->dialogs, QStringList{QStringLiteral("선택된 응답 저장하기 | ") + zipName});
  const ZipRead zip = readZip(*recorded->answer);
  ASSERT_TRUE(zip.ok);
  QStringList expected;
  // Names are gathered in the order of responseList and compared as a list, so the order inside
  // the archive counts too. Answers that are not DONE must not appear, even though everything in
  // the tree was toggled.
  for (const BoxUserResponsePtr& r : box->responseList)
    if (r->status == QLatin1String("DONE"))
      expected << QStringLiteral("[") + p.users.value(r->userCode)->userName + QStringLiteral("]") + kTitle +
                      QStringLiteral(".pdf");
  EXPECT_EQ(zip.names, expected);
  for (const QByteArray& pdf : zip.contents) EXPECT_TRUE(pdf.startsWith("%PDF-"));
  // Besides the picked path, a file under the suggested name must exist in the documents folder.
  EXPECT_TRUE(QFile::exists(tixo::platform::documentsDir() + u'/' + zipName));

  // The data sheet as a spreadsheet.
  s->setContentTabIndex(int(s->contentTabs.indexOf(ContentTab::DataSheet)));
  settle();
  recorded->answer = data.path() + QStringLiteral("/picked/동의서.xlsx");
  // Without this the wait below would end at once on the archive's entry. The dialogs are not
  // cleared, which is why only the last one is compared.
  recorded->opened.clear();
  // Looked up afresh, so a button replaced along with the tab is not clicked through an old
  // pointer.
  download = menuButton(view, QStringLiteral("내려받기"));
  ASSERT_TRUE(download);
  QTest::mouseClick(download, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !recorded->opened.isEmpty(); }, tixo::test::kWaitBound));
  EXPECT_EQ(recorded->dialogs.last(),
            QStringLiteral("엑셀로 저장하기 | ") + kTitle + QStringLiteral(".xlsx"));
  const QStringList facts = readWorkbook(*recorded->answer);
  EXPECT_TRUE(facts.contains(QStringLiteral("active=DATA")));
  EXPECT_TRUE(facts.contains(QStringLiteral("cell A1=이름")));
  EXPECT_TRUE(facts.contains(QStringLiteral("cell B1=날짜")));
  EXPECT_TRUE(facts.contains(QStringLiteral("cell B2=2024년 3월 5일")));
  EXPECT_TRUE(facts.contains(QStringLiteral("cell C2=V")));
  // On the list, contains() matches a whole entry; on the joined text it finds a part of one,
  // which tells whether a cell exists whatever its value. A4 present and A5 absent means a header
  // in row 1 and data in rows 2 to 4.
  EXPECT_TRUE(facts.join(u'\n').contains(QStringLiteral("cell A4=")));
  EXPECT_FALSE(facts.join(u'\n').contains(QStringLiteral("cell A5=")));  // three rows under the header
  // The snacks were never cleared, so this covers the archive's download as well.
  EXPECT_TRUE(recorded->snacks.isEmpty()) << recorded->snacks.join(u',').toStdString();

  // The screen at a phone's, a tablet's and a desktop's width.
  for (int width : {390, 700, 1000}) {
    view->resize(width, 800);
    settle();
    view->rebuild();
    settle();
    EXPECT_TRUE(savePng(view, QStringLiteral("export_walk_sheet_%1").arg(width)));
  }
  // The hooks outlive this test unless they are taken back. The screen is destroyed only at the
  // end of the scope, after this, so its teardown runs without them.
  tixo::box::box_export_hooks::resetHooks();
  tixo::models::model_hooks::setLoggedInUser({});
  tixo::models::model_hooks::setPickUserFromPool({});
}

}  // namespace
