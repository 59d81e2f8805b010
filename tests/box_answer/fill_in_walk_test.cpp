// A student's walk through a received form against the real localservice:
// the teacher uploads the form's background, sends the box to the student;
// the student opens it from the received-answer pool (as the chat bubble
// does, through the navigator), zooms in on the name field with the wheel,
// pans the page with a drag, types the name at that size, zooms back out,
// signs on the pad and saves it with the pad's "저장", saves the answer for
// later and submits it through the question's buttons, and downloads the
// filled PDF through the save dialog, which pdftotext reads back with the
// name inside the name field's box. The service holds the answer as "DONE".

#include "api/upload_files.h"
#include "box/answer/box_answer_page_view.h"
#include "box/answer/box_input_item.h"
#include "box/answer/box_response_hooks.h"
#include "box/answer/layout_box_response_view.h"
#include "box/answer/signature_panel.h"
#include "box/editor/box_writes.h"
#include "box/model/model_box_hooks.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "pointer_events.h"
#include "state/box_interface_provider.h"
#include "support/dialogs.h"
#include "support/local_service_process.h"
#include "support/pointer.h"
#include "support/screens.h"
#include "support/service_credentials.h"
#include "support/wait.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using tixo::Json;

const QString kGroup = QStringLiteral("3");
const QString kTeacher = QStringLiteral("2");
const QString kStudent = QStringLiteral("7");

BOX_INTERFACE_PROVIDER& holder() { return BOX_INTERFACE_PROVIDER::instance(); }

template <typename T>
T finish(QCoro::Task<T> task) {
  auto out = std::make_shared<std::optional<T>>();
  [[maybe_unused]] auto running = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> {
    T value = co_await t;
    *o = std::move(value);
  }(std::move(task), out);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return out->has_value(); }, tixo::test::kWaitBound));
  return out->value_or(T{});
}

QByteArray formPdf() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QSizeF(595, 842), QPageSize::Point));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setResolution(72);
  QPainter p(&writer);
  p.setFont(QFont(QStringLiteral("NanumGothic"), 16));
  p.drawText(QRectF(40, 30, 515, 30), Qt::AlignCenter, QStringLiteral("현장체험학습 참가 신청서"));
  p.setFont(QFont(QStringLiteral("NanumGothic"), 10));
  p.drawText(QRectF(40, 86, 60, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("성명"));
  p.drawRect(QRectF(100, 84, 200, 24));
  p.drawText(QRectF(40, 140, 60, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("서명"));
  p.drawRect(QRectF(100, 130, 140, 56));
  p.end();
  return bytes;
}

Json item(const QString& type, const QString& name, int index, QRectF at) {
  MovableBoxData d;
  d.type = type;
  d.name = name;
  d.index = index;
  d.pageIndex = 1;
  d.parentIndex = -1;
  d.px = at.x();
  d.py = at.y();
  d.width = at.width();
  d.height = at.height();
  d.bNecessity = true;
  d.align = QStringLiteral("CENTER_LEFT");
  return d.toJson();
}

class FillInWalk : public ::testing::Test {
 protected:
  // A screen that opens as the navigator's placeholder fails the walk.
  tixo::test::FailOnPlaceholder failOnPlaceholder_;

  void SetUp() override {
    DEBUGFLAG = true;
    ASSERT_TRUE(data_.isValid());
    qputenv("TIXO_DATA_DIR", (data_.path() + QStringLiteral("/client")).toUtf8());
    service_ = std::make_unique<tixo::test::LocalServiceProcess>(data_.path() + QStringLiteral("/service"));
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(service_->port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    tixo::settings().reload();
    teacher_ = std::make_shared<User>();
    teacher_->groupCode = kGroup;
    teacher_->userCode = kTeacher;
    teacher_->userName = QStringLiteral("박선생");
    student_ = std::make_shared<User>();
    student_->groupCode = kGroup;
    student_->userCode = kStudent;
    student_->userName = QStringLiteral("김학생");
    signIn(teacher_);
    tixo::models::model_hooks::setPickUserFromPool(
        [this](const QString&, const QString& code, bool) { return code == kTeacher ? teacher_ : student_; });
    holder().install();
    tixo::box::box_write_hooks::setSendBoxTask([](QStringList&, const Json&) {});
    tixo::box::box_write_hooks::setRefreshBoxPools([](QString, QString) -> QCoro::Task<> { co_return; });
    tixo::shell::setNavigator(&navigator_);
    LayoutBoxResponseView::install();
  }
  void TearDown() override {
    tixo::shell::setNavigator(nullptr);
    tixo::box::box_response_hooks::resetHooks();
    tixo::box::box_answer_hooks::setOpenSignaturePanel({});
    tixo::box::box_write_hooks::setSendBoxTask({});
    tixo::box::box_write_hooks::setRefreshBoxPools({});
    tixo::models::model_hooks::setPickUserFromPool({});
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::models::model_hooks::setUserBoxPool({});
    tixo::models::model_hooks::setUserRCVBoxPool({});
    tixo::models::model_hooks::setFetchBoxResponses({});
  }
  // The member's client: her record, and her login credential presented on
  // its calls.
  void signIn(const UserPtr& user) {
    tixo::models::model_hooks::setLoggedInUser([user] { return user; });
    EXPECT_FALSE(tixo::test::actAs(data_.path() + QStringLiteral("/service"), user->userCode).isEmpty());
  }

  QTemporaryDir data_;
  std::unique_ptr<tixo::test::LocalServiceProcess> service_;
  tixo::shell::RecordingNavigator navigator_;
  UserPtr teacher_;
  UserPtr student_;
};

TEST_F(FillInWalk, AStudentFillsSignsSavesSubmitsAndDownloadsTheForm) {
  // The teacher's side: the background uploaded, the box sent to the student.
  const QString pdfPath = data_.path() + QStringLiteral("/신청서.pdf");
  {
    QFile file(pdfPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(formPdf());
  }
  const std::vector<Json> uploaded = finish(tixo::api::dio_helper::uploadFiles(
      {pdfPath}, QStringLiteral("attachment"), Json::array({Json{{"filename", "신청서.pdf"}}}),
      QStringLiteral("DOCUMENT")));
  ASSERT_EQ(uploaded.size(), 1u);
  const QString stored = QString::fromStdString(uploaded[0].value("filename", std::string()));
  ASSERT_FALSE(stored.isEmpty());

  auto box = BoxMain::reset(kGroup, kTeacher);
  box->boxCode = tixo::box::model::model_box_main::kTemporaryBoxCodePrefix + QStringLiteral("1");
  box->type = QStringLiteral("FORM_BOXMESSAGE");
  box->title = QStringLiteral("현장체험학습 참가 신청서");
  BoxCanvasObject canvas;
  canvas.hashcode = stored;
  canvas.filename = QStringLiteral("신청서.pdf");
  canvas.extension = QStringLiteral(".pdf");
  box->canvas = canvas;
  box->contents = {item(QStringLiteral("text"), QStringLiteral("성명"), 0, {215, 181, 430, 52}),
                   item(QStringLiteral("signature"), QStringLiteral("서명"), 1, {215, 280, 301, 120})};
  box->receivers.userCodeList = {kStudent};
  box->receivers.userList = {student_};
  const std::optional<Json> sent = finish(tixo::box::model::model_box_main::sendBoxMessage(box));
  ASSERT_TRUE(sent && sent->is_object()) << (sent ? tixo::jsonText(*sent) : std::string("none"));
  box->boxCode = QString::fromStdString(sent->value("code", std::string()));
  ASSERT_FALSE(box->boxCode.isEmpty());

  // The student's side: the box and its answers reach the pools.
  signIn(student_);
  holder().addUserBoxPool(box);
  const BoxMainPtr pooled = holder().findBox(box->boxCode);
  ASSERT_TRUE(pooled);
  finish(pooled->getResponses(true, false));
  const QList<BoxUserResponsePtr> mine = holder().getUserRCVboxFromPool(box->boxCode, kStudent);
  ASSERT_EQ(mine.size(), 1);
  EXPECT_EQ(mine[0]->status, QStringLiteral("UNREAD"));

  // Opened as the chat bubble opens it.
  QWidget* screen = tixo::shell::makeScreen(tixo::routes::BoxFillInArgs{.boxcode = box->boxCode});
  std::unique_ptr<QWidget> owner(screen);
  auto* view = qobject_cast<LayoutBoxResponseView*>(screen);
  ASSERT_TRUE(view);
  view->resize(1000, 760);
  view->show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view->isOpened(); }, tixo::test::kWaitBound));
  ASSERT_TRUE(view->hasDocument());
  ASSERT_EQ(view->pageView()->controls().size(), 2);

  // Fills it in: zoomed in on the name field, the page dragged, the name
  // typed at that size, zoomed back out.
  view->control(QStringLiteral("respond"))->click();
  ASSERT_TRUE(view->responseEditMode());
  BoxAnswerPageView* pageView = view->pageView();
  BoxInputItem_static* name = pageView->controls().at(0);
  const QRect fitted = name->geometry();
  const tixo::box::box_response::PageFit fit = pageView->fit();
  const QPointF onName = QRectF(fitted).center();
  box_answer_test::wheelAt(pageView, onName, 7);  // about twice the size
  EXPECT_NEAR(pageView->zoom().zoom(), std::exp(0.7), 1e-9);
  EXPECT_NEAR(name->width(), fitted.width() * pageView->zoom().zoom(), 2);
  EXPECT_NEAR(QRectF(name->geometry()).center().x(), onName.x(), 2);  // the field stayed under the pointer
  const QPoint from =
      (pageView->shownPage().topLeft() + QPointF(800, 1000) * fit.scale * pageView->zoom().zoom()).toPoint();
  ASSERT_EQ(pageView->childAt(from), nullptr);
  const QPoint before = name->pos();
  box_answer_test::dragOn(pageView, from, QPoint(40, 30));
  EXPECT_EQ(name->pos(), before + QPoint(40, 30));
  QWidget* field = name->lineField() ? static_cast<QWidget*>(name->lineField()) : name->textField();
  ASSERT_TRUE(field);
  field->setFocus();
  QInputMethodEvent typing;  // Korean comes through the input method
  typing.setCommitString(QStringLiteral("김학생"));
  QApplication::sendEvent(field, &typing);
  EXPECT_EQ(holder().boxes.at(0)->value, Json("김학생"));
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(folder);
  view->grab().save(folder + QStringLiteral("/fill_in_walk_zoomed_1000.png"));
  box_answer_test::wheelAt(pageView, onName, -7);
  EXPECT_NEAR(pageView->zoom().zoom(), 1.0, 1e-9);
  EXPECT_LE(std::abs(name->x() - fitted.x()) + std::abs(name->y() - fitted.y()), 2);
  EXPECT_EQ(pageView->controls().at(0), name);  // the same field all along
  EXPECT_EQ(QRectF(holder().boxes.at(0)->px, holder().boxes.at(0)->py, holder().boxes.at(0)->width,
                   holder().boxes.at(0)->height),
            QRectF(215, 181, 430, 52));

  // The signature drawn on the pad and saved with its "저장".
  BoxInputItem_static* signature = view->pageView()->controls().at(1);
  signature->tap();
  ASSERT_TRUE(tixo::test::waitUntil([] {
    QDialog* front = tixo::test::frontDialog();
    return front && front->objectName() == QLatin1String("signature_dialog");
  }));
  auto* pad = tixo::test::frontDialog()->findChild<SignaturePad*>();
  ASSERT_NE(pad, nullptr);
  tixo::test::drawStroke(pad, {QPoint(20, 60), QPoint(120, 20), QPoint(220, 100), QPoint(400, 40)});
  EXPECT_FALSE(pad->isEmpty());
  view->grab().save(folder + QStringLiteral("/fill_in_walk_signing_1000.png"));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("저장")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return holder().boxes.at(1)->value.is_string(); }));
  EXPECT_TRUE(QString::fromStdString(holder().boxes.at(1)->value.get<std::string>()).contains("<svg"));
  EXPECT_TRUE(tixo::test::waitForNoDialog());
  // For the picture alone: what it shows settles (layouts, fades) in this time.
  tixo::test::runEventLoopFor(100ms);
  view->grab().save(folder + QStringLiteral("/fill_in_walk_signed_1000.png"));

  // Saved for later ("임시저장" in the question), then submitted.
  const auto saving = [](LayoutBoxResponseView* v) -> QCoro::Task<> {
    auto running = v->saveBox();
    co_await running;
  };
  {
    [[maybe_unused]] auto running = saving(view);
    ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("임시저장")));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return running.isReady(); }));
  }
  EXPECT_EQ(mine[0]->status, QStringLiteral("WORKING"));
  view->respond();
  {
    [[maybe_unused]] auto running = saving(view);
    ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("제출하기")));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return running.isReady(); }));
  }
  EXPECT_EQ(mine[0]->status, QStringLiteral("DONE"));
  EXPECT_FALSE(view->control(QStringLiteral("respond")));

  // The service holds the answer as submitted.
  pooled->responseList.clear();
  holder().userRCVBoxPool.removeIf([](const BoxUserResponse&) { return true; });
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        finish(pooled->getResponses(true, false));
        const QList<BoxUserResponsePtr> now = holder().getUserRCVboxFromPool(box->boxCode, kStudent);
        return now.size() == 1 && now[0]->status == QLatin1String("DONE");
      },
      tixo::test::kWaitBound));
  const BoxUserResponsePtr onServer = holder().getUserRCVboxFromPool(box->boxCode, kStudent).at(0);
  ASSERT_EQ(onServer->response.size(), 2);
  EXPECT_EQ(onServer->response[0]["value"], Json("김학생"));
  EXPECT_EQ(onServer->response[0]["pageindex"], Json(1));
  EXPECT_EQ(onServer->response[0]["index"], Json(0));

  // Downloaded through the save dialog to a path typed into it: the
  // answers are on the page.
  const QString target = data_.path() + QStringLiteral("/내려받기/filled.pdf");
  QDir().mkpath(QFileInfo(target).absolutePath());
  // This machine has no application to open the file with.
  tixo::box::box_response_hooks::hooks().openFile = [](QString) -> QCoro::Task<bool> {
    return []() -> QCoro::Task<bool> { co_return true; }();
  };
  const auto exporting = [](LayoutBoxResponseView* v,
                            std::shared_ptr<std::optional<std::optional<QString>>> out) -> QCoro::Task<> {
    auto running = v->exportBoxToPdf();
    *out = co_await running;
  };
  auto exported = std::make_shared<std::optional<std::optional<QString>>>();
  [[maybe_unused]] auto downloading = exporting(view, exported);
  ASSERT_TRUE(tixo::test::chooseInFileDialog(target));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return exported->has_value(); }, 60s));
  const std::optional<QString> written = **exported;
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, target);
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {*written, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString page = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(page.contains(QStringLiteral("김학생"))) << page.toStdString();
  EXPECT_TRUE(page.contains(QStringLiteral("현장체험학습"))) << page.toStdString();
  // The name stands inside its field's box on the page (page units times
  // 595 / 1280 points): x 100 to 300, y 84 to 108.
  QProcess boxes;
  boxes.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), *written, QStringLiteral("-")});
  ASSERT_TRUE(boxes.waitForFinished(30000));
  const QString words = QString::fromUtf8(boxes.readAllStandardOutput());
  const QRegularExpressionMatch word =
      QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                        "yMax=\"([0-9.]+)\">김학생</word>"))
          .match(words);
  ASSERT_TRUE(word.hasMatch()) << words.toStdString();
  const QRectF where(QPointF(word.captured(1).toDouble(), word.captured(2).toDouble()),
                     QPointF(word.captured(3).toDouble(), word.captured(4).toDouble()));
  EXPECT_TRUE(QRectF(99, 83, 202, 26).contains(where))
      << where.x() << "," << where.y() << " " << where.width() << "x" << where.height();
  QProcess picture;
  picture.start(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                 QStringLiteral("-singlefile"), *written, folder + QStringLiteral("/fill_in_walk_exported")});
  ASSERT_TRUE(picture.waitForFinished(30000));

  view->control(QStringLiteral("close"))->click();
}

}  // namespace
