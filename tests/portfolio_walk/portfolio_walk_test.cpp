// The student's submitted consent form on a phone, against the demo school
// of the real localservice: she logs in, opens the box list from the chat
// list's bar, taps her answer to "수련회 참가 동의서", downloads it from the
// fill-in screen and reads it in the viewer page; the portfolio page then
// shows the same answer read-only over the form's page, its PDF export
// holds her answers (pdftotext), and a sketch of the page is stored with
// the answer on the service.

#include "two_clients_support.h"

#include "box/answer/layout_box_response_view.h"
#include "box/lists/box_rcv_card_widget.h"
#include "box/model/model_box_main.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels_locale.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/qt_translations.h"
#include "platform/system_launcher.h"
#include "platform/tray_fake.h"
#include "records/portfolio/portfolio_item_view.h"
#include "records/portfolio/portfolio_page_items.h"
#include "records/portfolio/portfolio_painting_view.h"
#include "records/portfolio/portfolio_pdf_export.h"
#include "shell/app_wiring.h"
#include "shell/route_table.h"
#include "shell/system_tray.h"
#include "socket/veko_socketservice_provider.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "support/demo_walk.h"
#include "support/dialogs.h"
#include "support/screens.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/pdf_viewer_page.h"
#include "widgets/shell_routes.h"
#include "widgets/veko_nav_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace two_clients;

namespace {

const QString kStudentEmail = QStringLiteral("student@demo.tixo");
const QString kPassword = QStringLiteral("demo1234");
const QString kSchool = QStringLiteral("타익소 데모중학교");
const QString kForm = QStringLiteral("수련회 참가 동의서");
// The waits of the walk take the suite's default bound.
constexpr std::chrono::milliseconds kBound = tixo::test::kWaitBound;

QString screenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  return dir;
}

class PortfolioWalk : public ::testing::Test {
 protected:
  tixo::test::FailOnPlaceholder failOnPlaceholder_;

  void SetUp() override {
    DEBUGFLAG = true;
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    qputenv("TIXO_PLATFORM", "android");
    ASSERT_TRUE(data_.isValid());
    qputenv("TIXO_DATA_DIR", (data_.path() + QStringLiteral("/client")).toUtf8());
    service_ = std::make_unique<DemoService>(data_.path() + QStringLiteral("/service"));
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    pointClientAt(*service_);
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-portfolio-student");
    tixo::platform::setDeviceInfoPlugin(&device_);
    VEKO_INTERFACE_INSTANCE().deviceInfoPlugin = &device_;
    // This machine has no application to open a saved file with.
    tixo::platform::setSystemLauncher(&launcher_);
  }
  void TearDown() override {
    tixo::platform::setSystemTrayFactory({});
    tixo::shell::setNavigator(nullptr);
    nav_.reset();
    frame_.reset();
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::platform::setSystemLauncher(nullptr);
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
    qunsetenv("TIXO_PLATFORM");
  }

  // The shipped program's start in this process, in a phone-sized window.
  void start() {
    ASSERT_TRUE(tixo::test::walk::startShippedProgram(frame_, nav_, QSize(390, 844)));
    nav_->push(tixo::routes::DesktopShellArgs{});
  }

  void shot(const QString& name) {
    // For the picture alone: what it shows settles (layouts, fades) in this time.
    tixo::test::runEventLoopFor(std::chrono::milliseconds(150));
    frame_->grab().save(screenDir() + QStringLiteral("portfolio_walk_%1_390.png").arg(name));
  }

  QTemporaryDir data_;
  std::unique_ptr<DemoService> service_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  tixo::platform::FakeSystemLauncher launcher_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
};

}  // namespace

TEST_F(PortfolioWalk, TheStudentReadsHerConsentFormInTheViewerAndItsPortfolioPageExportsAndSketches) {
  start();
  ASSERT_TRUE(tixo::test::walk::logInByEmail(*nav_, kStudentEmail, kPassword));
  ASSERT_TRUE(tixo::test::walk::openGroup(*nav_, kSchool));

  // The chat list's box button opens the box list of the phone.
  QToolButton* boxButton = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        for (VekoNavigationBar* bar : frame_->findChildren<VekoNavigationBar*>())
          if (QToolButton* b = bar->button(QStringLiteral("nav_box_message")); b && b->isVisible())
            boxButton = b;
        return boxButton != nullptr;
      },
      kBound))
      << [&] {
           shot(QStringLiteral("no_box_button"));
           QStringList names;
           for (VekoNavigationBar* bar : frame_->findChildren<VekoNavigationBar*>())
             for (QToolButton* b : bar->findChildren<QToolButton*>())
               names << b->objectName() + (b->isVisible() ? QStringLiteral("+") : QStringLiteral("-"));
           return names.join(u',').toStdString();
         }();
  QTest::mouseClick(boxButton, Qt::LeftButton);

  // Her answer's card, once the pools have it (the list builds its cards
  // anew as the pools change, so it is looked up each time).
  const auto findCard = [&]() -> BoxRCVCardWidget* {
    for (BoxRCVCardWidget* c : frame_->findChildren<BoxRCVCardWidget*>())
      if (c->isVisible() && c->parentBox() && c->parentBox()->title == kForm) return c;
    return nullptr;
  };
  ASSERT_TRUE(tixo::test::waitUntil([&] { return findCard() != nullptr; }, kBound))
      << nav_->stackNames().join('|').toStdString();
  shot(QStringLiteral("box_list"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return findCard() != nullptr; }, kBound));
  BoxRCVCardWidget* card = findCard();
  const BoxUserResponsePtr answer = card->response();
  ASSERT_TRUE(answer);
  QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
  LayoutBoxResponseView* fillIn = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return (fillIn = qobject_cast<LayoutBoxResponseView*>(nav_->currentWidget())) != nullptr; },
      kBound))
      << nav_->stackNames().join('|').toStdString();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return fillIn->isOpened() && fillIn->hasDocument(); }, kBound));
  shot(QStringLiteral("fill_in"));

  // The download opens the viewer page over the fill-in screen.
  QAbstractButton* download = nullptr;
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return (download = fillIn->control(QStringLiteral("download"))); }));
  QTest::mouseClick(download, Qt::LeftButton);
  pdf_viewer* viewer = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return (viewer = qobject_cast<pdf_viewer*>(nav_->currentWidget())) != nullptr; }, kBound))
      << nav_->stackNames().join('|').toStdString();
  EXPECT_TRUE(viewer->fileName().endsWith(QStringLiteral("]") + kForm + QStringLiteral(".pdf")))
      << viewer->fileName().toStdString();
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return !viewer->isLoading() && viewer->errorText().isEmpty(); }, kBound));
  EXPECT_EQ(viewer->pageCounterText().section(QLatin1Char('/'), 0, 0), QStringLiteral("1"));
  tixo::test::runEventLoopFor(std::chrono::milliseconds(pdf_viewer::kFadeMs + 100));  // the pages faded in
  shot(QStringLiteral("viewer"));
  QTest::mouseClick(viewer->backButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_->currentWidget() == fillIn; }));

  // The portfolio page of the same answer: her values, read-only, over the
  // form's first page.
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  ASSERT_FALSE(holder.boxes.isEmpty());
  holder.setPreviewMode(true);
  QWidget page;
  page.resize(390, 552);
  tixo::records::portfolio::MovableBoxScreen::Options o;
  o.pageNumber = 1;
  o.scale = 390 / 1280.0;
  o.pageSize = QSizeF(390, 552);
  tixo::records::portfolio::MovableBoxScreen layer(o, &page);
  layer.resize(page.size());
  page.show();
  ASSERT_FALSE(layer.itemViews().isEmpty());
  QString shownName;
  for (tixo::records::portfolio::BoxInputItem_static* v : layer.itemViews())
    if (v->item()->type == QLatin1String("text")) shownName = v->shownText();
  EXPECT_FALSE(shownName.isEmpty());
  EXPECT_TRUE(layer.testAttribute(Qt::WA_TransparentForMouseEvents));

  // Its PDF, as the download of the portfolio writes it: her name inside.
  tixo::box::exportBoxToPdf::ResponsePdfExport exporter(&page);
  tixo::api::dio_helper::TixoFileData source;
  const QString background = data_.path() + QStringLiteral("/form.pdf");
  {
    QFile out(background);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(fillIn->documentBytes());
  }
  source.file = background;
  exporter.setSource(source);
  std::optional<QString> written;
  bool exported = false;
  tixo::detach(
      [](tixo::box::exportBoxToPdf::ResponsePdfExport* e, BoxUserResponsePtr r, std::optional<QString>* out,
         bool* done) -> QCoro::Task<> {
        auto exporting = e->exportBoxResponseToPdf(r);
        *out = co_await exporting;
        *done = true;
      }(&exporter, answer, &written, &exported),
      QStringLiteral("walk export"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return exported; }, kBound));
  ASSERT_TRUE(written);
  {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {*written, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString pdfText = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(pdfText.contains(shownName)) << pdfText.toStdString();
  }
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return qobject_cast<pdf_viewer*>(nav_->currentWidget()) != nullptr; }, kBound));
  nav_->pop();

  // A sketch of the page, stored with her answer on the service.
  const qsizetype before = answer->getSketchData(1).size();
  tixo::records::portfolio::BoxPaintingView sketch(1, answer);
  sketch.resize(390, 700);
  sketch.show();
  sketch.canvas()->drawStroke({QPointF(80, 120), QPointF(180, 200), QPointF(300, 160)});
  bool saved = false;
  bool stored = false;
  QObject::connect(&sketch, &tixo::records::portfolio::BoxPaintingView::saveFinished, [&](bool ok) {
    saved = true;
    stored = ok;
  });
  tixo::detach(sketch.save(), QStringLiteral("walk sketch"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return saved && !sketch.isSaving(); }, kBound));
  EXPECT_TRUE(stored);
  EXPECT_EQ(answer->getSketchData(1).size(), before + 1);
  sketch.grab().save(screenDir() + QStringLiteral("portfolio_walk_sketch_390.png"));
}
