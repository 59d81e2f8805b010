// The fill-in screen against a loopback API server: opening an unread
// answer over its three-page background, saving with a required item
// missing, submitting, cancelling an edit, the PDF download, and the
// sketch saved twice on one page. The screen is also saved as PNG at 390,
// 700 and 1000 pixels wide into "screens/" beside the test program.

#include "box/answer/box_input_item.h"
#include "box/answer/box_response_hooks.h"
#include "box/answer/box_response_rules.h"
#include "box/answer/layout_box_response_view.h"
#include "box/answer/sketch_painter_layer.h"
#include "box/editor/box_writes.h"
#include "box/editor/view/box_information_panels.h"
#include "box/model/model_box_hooks.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "pointer_events.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "support/dialogs.h"
#include "support/fake_http_server.h"
#include "support/screen_check.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

using tixo::Json;
using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;

const QString kMe = QStringLiteral("7");
const QString kTeacher = QStringLiteral("2");
const QString kGroup = QStringLiteral("3");
const QString kBox = QStringLiteral("501");
// The stubbed /setboxresponse reply in SetUp carries this same code as both "code" and "tempcode",
// and the submit test expects it back as "rescode", so the three must change together.
const QString kAnswer = QStringLiteral("901");

// One instance serves the whole process, so its pools and flags outlive a test. That is why tests
// set a flag such as the work space to a known value before they check a change to it.
BOX_INTERFACE_PROVIDER& holder() { return BOX_INTERFACE_PROVIDER::instance(); }

// A PDF of `pages` A4 portrait pages, each with its number written on it.
QByteArray backgroundPdf(int pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QSizeF(595, 842), QPageSize::Point));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  // At 72 dots per inch one device unit is one point, so the coordinates below are points on the
  // 595 by 842 page: the frame runs from x 40 to 555 and from y 80 to 780.
  writer.setResolution(72);
  QPainter p(&writer);
  for (int i = 1; i <= pages; ++i) {
    // The writer starts out with a first page of its own. Calling newPage() for i = 1 as well
    // would turn three requested pages into four.
    if (i > 1) writer.newPage();
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setFont(QFont(QStringLiteral("NanumGothic"), 18));
    p.drawText(QRectF(40, 30, 515, 40), Qt::AlignLeft, QStringLiteral("가정통신문 %1쪽").arg(i));
    p.drawRect(QRectF(40, 80, 515, 700));
  }
  // Finishes the document while the buffer is still open. The closing parts of the PDF must be in
  // `bytes` before it is returned, rather than when the painter is destroyed on the way out.
  p.end();
  return bytes;
}

// Builds an item in the map form that a box keeps in its contents. `at` is in page units, not
// pixels, and the zoom test reads the same numbers back from the record. Without a value the item
// starts as JSON null, so a value seen later on the screen has come from somewhere else.
Json itemMap(const QString& type, const QString& name, int page, int index, QRectF at, bool required,
             Json value = nullptr) {
  MovableBoxData item;
  item.type = type;
  item.name = name;
  item.pageIndex = page;
  item.index = index;
  item.parentIndex = -1;
  item.px = at.x();
  item.py = at.y();
  item.width = at.width();
  item.height = at.height();
  item.bNecessity = required;
  item.align = QStringLiteral("CENTER_LEFT");
  item.value = std::move(value);
  return item.toJson();
}

// Builds one stored value of an answer. It both seeds the record in SetUp and states what a posted
// response should hold, so its page, index and name must agree with the item made by itemMap,
// whose parent index is also -1.
Json entry(int page, int index, const QString& name, Json value) {
  return Json{{"pageindex", page},
              {"index", index},
              {"parentindex", -1},
              {"name", name.toStdString()},
              {"value", std::move(value)}};
}

// The form fields of a recorded body, decoded.
QMap<QString, QString> formOf(const RecordedRequest& request) {
  // QUrlQuery leaves a plus sign as it is, while form encoding uses it for a space, so it is
  // replaced before the decoding. A real plus arrives as %2B and survives: "a+b%2Bc" becomes "a
  // b+c". If a key is repeated, the last value stays in the map.
  QMap<QString, QString> out;
  const QUrlQuery query(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) out.insert(key, value);
  return out;
}

// SetUp prepares the server, the hooks, the pooled box and the answer but opens no screen. A test
// can therefore first change a server answer, the platform or the sub window flag, all of which
// have to be in place when open() builds the view.
class ResponseView : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    ASSERT_TRUE(data_.isValid());
    qputenv("TIXO_DATA_DIR", data_.path().toUtf8());
    // Requests without an answer of their own, such as the status writes, get an empty JSON array.
    server_.setDefaultAnswer(FakeAnswer::json("[]"));
    server_.setAnswer("/getfile", FakeAnswer::text(backgroundPdf(3), 200, "application/pdf"));
    server_.setAnswer("/setboxresponse", FakeAnswer::json(R"([{"code": "901", "tempcode": "901"}])"));
    // The server picks its port at run time, so the address goes through the environment. These
    // variables and the data folder have to be set before reload() below, or the settings would
    // still hold earlier values.
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(server_.port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    tixo::settings().reload();
    me_ = std::make_shared<User>();
    me_->groupCode = kGroup;
    me_->userCode = kMe;
    me_->userName = QStringLiteral("김학생");
    tixo::models::model_hooks::setLoggedInUser([me = me_] { return me; });
    holder().install();
    // This hook and the next one capture the fixture itself, so TearDown has to replace them
    // before the fixture is gone.
    tixo::box::box_write_hooks::setSendBoxTask([this](QStringList&, const Json& data) { tasks_ << data; });
    tixo::box::box_response_hooks::hooks().showTextSnack = [this](QWidget*, QString text) -> QCoro::Task<> {
      snacks_ << text;
      // The hook is an ordinary function that records the text at once and returns a finished
      // task. The coroutine is a separate lambda without captures, so nothing in its frame can
      // refer to a hook object that has been replaced meanwhile.
      return []() -> QCoro::Task<> { co_return; }();
    };

    auto box = BoxMain::reset(kGroup, kTeacher);
    box->boxCode = kBox;
    box->type = QStringLiteral("FORM_BOXMESSAGE");
    box->title = QStringLiteral("현장체험학습 참가 신청서");
    box->desc = QStringLiteral("참가 여부를 적어 내 주세요.");
    BoxCanvasObject canvas;
    canvas.hashcode = QStringLiteral("bg-hash");
    canvas.filename = QStringLiteral("신청서.pdf");
    canvas.extension = QStringLiteral(".pdf");
    // The canvas gives the screen a background to fetch, which the server answers on /getfile with
    // the three-page PDF.
    box->canvas = canvas;
    // Two items lie on page 1 and one on page 2, and the two text items are required. Several
    // tests count on this: the controls per page, the order of the posted entries and the page
    // named in the question about missing items.
    box->contents = {
        itemMap(QStringLiteral("text"), QStringLiteral("학년"), 1, 0, {100, 200, 300, 40}, true),
        itemMap(QStringLiteral("checkbox"), QStringLiteral("참가"), 1, 1, {100, 300, 40, 40}, false),
        itemMap(QStringLiteral("text"), QStringLiteral("성명"), 2, 2, {100, 200, 300, 40}, true)};
    holder().addUserBoxPool(box);
    auto answer = BoxUserResponse::reset(kAnswer, kGroup, kTeacher, kMe, kBox);
    answer->status = QStringLiteral("UNREAD");
    // The answer fills "학년" and "참가" but leaves "성명" null, so exactly one required item is missing
    // when the screen opens. Tests that want to reach the submit question fill it first.
    answer->response = {entry(1, 0, QStringLiteral("학년"), "2학년"),
                        entry(1, 1, QStringLiteral("참가"), true),
                        entry(2, 2, QStringLiteral("성명"), nullptr)};
    holder().addUserRCVBoxPool(answer);
    // Fetched back from the pool, so the tests watch the record the pool hands out. value(0) gives
    // a null pointer if the pool has nothing for this box.
    answer_ = holder().getRCVboxFromPool(kBox).value(0);
  }
  void TearDown() override {
    // The view goes first, while the hooks it may call are still in place and the fixture its
    // close callback points to is still whole.
    view_.reset();
    VEKO_INTERFACE_INSTANCE().issubwindow = false;
    // Also covers a phone test that returned early from a failed ASSERT, which would otherwise
    // leave later tests on the phone layout.
    qunsetenv("TIXO_PLATFORM");
    tixo::box::box_response_hooks::resetHooks();
    tixo::box::box_write_hooks::setSendBoxTask({});
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::models::model_hooks::setUserBoxPool({});
    tixo::models::model_hooks::setUserRCVBoxPool({});
    tixo::models::model_hooks::setFetchBoxResponses({});
  }

  // Builds the screen for the pooled answer, shows it and runs the event loop until it reports
  // itself opened. That also happens when the background could not be loaded, so a test that needs
  // the page asks hasDocument(). A second call replaces the view, and pointers from the first one
  // are then dead.
  LayoutBoxResponseView* open(int width = 1000, int height = 760) {
    view_ = std::make_unique<LayoutBoxResponseView>(answer_, [this] { closed_ = true; });
    view_->resize(width, height);
    view_->show();
    tixo::test::waitUntil([&] { return view_->isOpened(); }, tixo::test::kWaitBound);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. After a
    // timeout the caller still gets the view.
    EXPECT_TRUE(view_->isOpened());
    return view_.get();
  }

  // Lets a plain test function wait for a coroutine: it starts the task, runs the event loop until
  // a result is stored and returns that result. After a timeout the test is marked failed and the
  // caller gets a default T.
  template <typename T>
  T run(QCoro::Task<T> task) {
    // Shared between this function and the coroutine, because after a timeout the coroutine may
    // still finish later and write its result when this function has long returned.
    auto out = std::make_shared<std::optional<T>>();
    // The task and the result holder are passed as parameters because parameters are kept in the
    // coroutine frame. Captures would live in the temporary lambda, which is gone after this
    // statement.
    [[maybe_unused]] auto running = [](QCoro::Task<T> t,
                                       std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> {
      T value = co_await t;
      *o = std::move(value);
    }(std::move(task), out);
    tixo::test::waitUntil([&] { return out->has_value(); }, tixo::test::kWaitBound);
    EXPECT_TRUE(out->has_value());
    return out->value_or(T{});
  }
  // There is no std::optional<void> to wait on, so a task without a result is wrapped into one
  // that yields true and goes through the overload above.
  void run(QCoro::Task<> task) {
    run([](QCoro::Task<> t) -> QCoro::Task<bool> {
      co_await t;
      co_return true;
    }(std::move(task)));
  }

  // The JSON bodies of the status writes, in order.
  QStringList statusWrites() const {
    QStringList out;
    for (const RecordedRequest& r : server_.requestsTo("/updateuserboxresponses")) {
      // With exceptions switched off, a body that is not JSON parses to a discarded value. It is
      // not an array, so the next line skips it.
      const Json body = Json::parse(r.decodedBody().toStdString(), nullptr, false);
      if (!body.is_array()) continue;
      // The same address also receives writes without a status, such as those of a sketch, and
      // these are left out.
      for (const Json& e : body)
        if (e.contains("res") && e["res"].contains("status"))
          out << QString::fromStdString(e["res"]["status"].get<std::string>());
    }
    return out;
  }
  // Looks in the provider's `boxes`, the items the open screen works on, not in the contents of
  // the pooled box. Setting a value through the returned pointer therefore changes the answer
  // being edited, as typing would. It gives the first match, or null when no item has the name.
  MovableBoxDataPtr itemNamed(const QString& name) const {
    for (const MovableBoxDataPtr& item : holder().boxes)
      if (item->name == name) return item;
    return nullptr;
  }
  // Leaves the view at the last size, 1000 by 760. The resizes build parts of the screen again, so
  // a pointer to the page area or the information bar taken before this call has to be fetched
  // again after it.
  void saveScreens(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
    QDir().mkpath(folder);
    for (int width : {390, 700, 1000}) {
      view_->resize(width, width < 500 ? 844 : 760);
      // For the picture alone: the page lays itself out again on the next
      // passes after a resize.
      tixo::test::runEventLoopFor(std::chrono::milliseconds(100));
      view_->grab().save(folder + QStringLiteral("/%1_%2.png").arg(name).arg(width));
    }
  }

  QTemporaryDir data_;
  tixo::test::FakeHttpServer server_;
  UserPtr me_;
  BoxUserResponsePtr answer_;
  std::unique_ptr<LayoutBoxResponseView> view_;
  // The screen's dialogs, answered through their buttons.
  tixo::test::DialogAnswerer dialogs_;
  QStringList snacks_;
  QList<Json> tasks_;
  bool closed_ = false;
};

TEST_F(ResponseView, OpeningAnUnreadAnswerMarksItReadAndLaysTheStoredValues) {
  LayoutBoxResponseView* view = open();
  ASSERT_TRUE(server_.waitForRequests(2));
  tixo::test::waitUntil([&] { return statusWrites().contains(QStringLiteral("READ")); },
                        tixo::test::kWaitBound);
  // Comparing the whole list also catches a second status write, which the wait above would let
  // pass.
  EXPECT_EQ(statusWrites(), QStringList{QStringLiteral("READ")});
  // The record keeps its status until a save.
  EXPECT_EQ(answer_->status, QStringLiteral("UNREAD"));
  EXPECT_EQ(server_.requestsTo("/getfile").size(), 1);

  ASSERT_EQ(holder().boxes.size(), 3);
  // The box's own items were made with null values, so "2학년" and true can only have come from the
  // entries of the answer.
  EXPECT_EQ(itemNamed(QStringLiteral("학년"))->value, Json("2학년"));
  EXPECT_EQ(itemNamed(QStringLiteral("참가"))->value, Json(true));
  EXPECT_TRUE(itemNamed(QStringLiteral("성명"))->value.is_null());
  // The pooled box is never written into: the screen has its own copy.
  const BoxMainPtr pooled = holder().findBox(kBox);
  ASSERT_TRUE(pooled);
  EXPECT_TRUE(pooled->contents.at(0).at("value").is_null());

  EXPECT_TRUE(view->hasDocument());
  EXPECT_EQ(view->pageCount(), 3);
  EXPECT_EQ(view->pageCounterText(), QStringLiteral("1 / 3"));
  EXPECT_EQ(view->pageView()->controls().size(), 2);  // the two items of page 1
  // Reading: download, sketch, respond and close; no save or cancel.
  EXPECT_TRUE(view->control(QStringLiteral("download")));
  EXPECT_TRUE(view->control(QStringLiteral("respond")));
  EXPECT_TRUE(view->control(QStringLiteral("close")));
  EXPECT_FALSE(view->control(QStringLiteral("save")));
  EXPECT_FALSE(view->control(QStringLiteral("send")));

  // The page buttons wrap around.
  view->showPreviousPage();
  // Starting on page 1, the steps below go back to 3, forward to 1 and forward to 2. Each page
  // change is waited for before the next check or click.
  tixo::test::waitUntil([&] { return view->currentPageNumber() == 3; }, tixo::test::kWaitBound);
  EXPECT_EQ(view->pageCounterText(), QStringLiteral("3 / 3"));
  view->showNextPage();
  tixo::test::waitUntil([&] { return view->currentPageNumber() == 1; }, tixo::test::kWaitBound);
  view->showNextPage();
  tixo::test::waitUntil([&] { return view->currentPageNumber() == 2; }, tixo::test::kWaitBound);
  // Page 2 holds the name field alone. The controls belong to the page shown, not to the whole
  // document.
  EXPECT_EQ(view->pageView()->controls().size(), 1);
  saveScreens(QStringLiteral("response_view_reading"));

  view->control(QStringLiteral("close"))->click();
  EXPECT_TRUE(closed_);
}

// The pointer over the page area gives the page the keyboard (the border
// shows it, dark grey in the screen's preview mode); leaving takes it back.
TEST_F(ResponseView, ThePageAreaShowsWhetherItHasTheKeyboard) {
  LayoutBoxResponseView* view = open();
  BoxPageArea* area = view->pageArea();
  ASSERT_TRUE(area);
  // The flag lives in the shared provider and may be left over from before. Starting from false
  // shows that the event below is what switches it on.
  holder().setWorkSpaceOn(false);
  EXPECT_EQ(area->borderColor().alpha(), 0);
  // Sent straight to the widget, so the test does not depend on where the real pointer is, and the
  // effect can be checked on the next line without waiting.
  QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
  QApplication::sendEvent(area, &enter);
  EXPECT_TRUE(holder().workSpaceOn());
  EXPECT_EQ(area->borderColor().rgba(), 0xFF505050u);
  area->update();
  saveScreens(QStringLiteral("response_view_workspace"));
  area = view->pageArea();  // made again by the resizes
  // With the preview mode off the same area answers with blue instead of grey: borderColor()
  // follows the provider's flags, without another enter event. The mode is switched on again below
  // because it is shared state.
  holder().setPreviewMode(false);
  EXPECT_EQ(area->borderColor().rgba(), 0xFF1E88E5u);
  holder().setPreviewMode(true);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(area, &leave);
  EXPECT_FALSE(holder().workSpaceOn());
  EXPECT_EQ(area->borderColor().alpha(), 0);
  // The page sits inside the border.
  EXPECT_EQ(view->pageView()->geometry(), area->rect().adjusted(2, 2, -2, -2));
}

// In the sub window the information bar stands over the page: an empty bar
// until a page is loaded, then the document's information, read only; the
// detail panel ends level with the page navigation.
TEST_F(ResponseView, TheSubWindowShowsTheInformationBar) {
  // Set before open(), so that the screen is built with the bar.
  VEKO_INTERFACE_INSTANCE().issubwindow = true;
  LayoutBoxResponseView* view = open();
  auto* info = qobject_cast<BoxDocumentInformationForm*>(view->informationBar());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->height(), 44);
  EXPECT_TRUE(info->options().isFromView);
  EXPECT_EQ(info->titleField()->text(), QStringLiteral("현장체험학습 참가 신청서"));
  EXPECT_TRUE(info->titleField()->isReadOnly());
  // QRect::bottom() is the last row inside the rectangle. For a 44 pixel bar starting at y = 0 it
  // is 43, the divider takes row 44 and the page area begins at 45, hence the 2.
  EXPECT_EQ(view->pageArea()->geometry().top(), info->geometry().bottom() + 2);  // a divider between
  saveScreens(QStringLiteral("response_view_subwindow"));
  // Opened, the bar shows the fields and the page gives it room.
  view->resize(1000, 760);
  info = qobject_cast<BoxDocumentInformationForm*>(view->informationBar());  // made again by the resizes
  ASSERT_TRUE(info);
  QTest::mouseClick(info, Qt::LeftButton, {}, QPoint(40, 20));
  EXPECT_TRUE(info->isExpanded());
  // The bar reports itself expanded at once, but the page area is moved by a later layout pass, so
  // the positions are polled.
  EXPECT_TRUE(tixo::test::waitUntil([&] {
    return view->pageArea()->geometry().top() >= info->geometry().bottom();
  })) << view->pageArea()->geometry().top()
      << " above " << info->geometry().bottom();
  view->grab().save(QCoreApplication::applicationDirPath() +
                    QStringLiteral("/screens/response_view_subwindow_open_1000.png"));
  // Outside the sub window there is none.
  view_.reset();
  VEKO_INTERFACE_INSTANCE().issubwindow = false;
  EXPECT_FALSE(open()->informationBar());
}

TEST_F(ResponseView, WithoutItsBackgroundTheSubWindowBarStaysEmpty) {
  VEKO_INTERFACE_INSTANCE().issubwindow = true;
  // Replaces the PDF from SetUp. It has to happen before open(), since opening the screen is what
  // asks for the file.
  server_.setAnswer("/getfile", FakeAnswer::text("gone", 404));
  LayoutBoxResponseView* view = open(700, 760);
  EXPECT_FALSE(view->hasDocument());
  ASSERT_TRUE(view->informationBar());
  // A bar is there, as checked above, but it is not the information form, which needs a loaded
  // page to describe.
  EXPECT_FALSE(qobject_cast<BoxDocumentInformationForm*>(view->informationBar()));
  EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("box_response_placeholder")));
  EXPECT_EQ(view->pageArea()->borderColor().alpha(), 0);
  saveScreens(QStringLiteral("response_view_subwindow_empty"));
}

// On a phone held upright the document's information stands between the
// menu bar and the page once a page is loaded; no bar and no border.
TEST_F(ResponseView, APhoneShowsTheDocumentInformationAboveThePage) {
  // The platform is read from the environment, so it has to be set before the view is built.
  qputenv("TIXO_PLATFORM", "android");
  LayoutBoxResponseView* view = open(390, 844);
  // Laid out: the information shown (older builds may still wait for
  // their deletion).
  BoxDocumentInformationForm* info = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    info = nullptr;
    for (BoxDocumentInformationForm* f : view->findChildren<BoxDocumentInformationForm*>())
      if (f->isVisible()) info = f;
    return info != nullptr;
  }));
  EXPECT_FALSE(view->informationBar());
  // The two widgets need not share a parent, so both tops are translated into the coordinates of
  // the view before they are compared.
  EXPECT_LT(info->mapTo(view, QPoint()).y(), view->pageArea()->mapTo(view, QPoint()).y());
  QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
  // Cleared first, so that false after the event means that entering the page area did not switch
  // it on.
  holder().setWorkSpaceOn(false);
  QApplication::sendEvent(view->pageArea(), &enter);
  EXPECT_FALSE(holder().workSpaceOn());  // the pointer is a desktop's
  view->grab().save(QCoreApplication::applicationDirPath() +
                    QStringLiteral("/screens/response_view_phone_390.png"));
  qunsetenv("TIXO_PLATFORM");
}

TEST_F(ResponseView, TheAnswerBarInEnglishShowsItsWordsWholeOnAPhone) {
  // The 60-wide tile once read "Do...ad" at 390 px.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  for (int width : {390, 480}) {
    SCOPED_TRACE(width);
    LayoutBoxResponseView* view = open(width, 844);
    QToolButton* download = nullptr;
    // The buttons are searched again on each pass, because a layout pass may replace the bar and a
    // pointer kept from an earlier pass could belong to the old one.
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      download = nullptr;
      for (QToolButton* b : view->findChildren<QToolButton*>(QStringLiteral("download")))
        if (b->isVisible()) download = b;
      return download != nullptr;
    }));
    EXPECT_EQ(download->text(), QStringLiteral("Download"));
    QWidget* bar = download->parentWidget();
    view->grab().save(QCoreApplication::applicationDirPath() +
                      QStringLiteral("/screens/response_view_bar_en_%1.png").arg(width));
    TIXO_EXPECT_ALL_SHOWN(bar, "the answer bar at " + std::to_string(width));
    // The mapped point lies one pixel past the bar's right edge, so being equal to the width still
    // fits: at 390 the last column of the bar is then 389.
    EXPECT_LE(bar->mapTo(view, QPoint(bar->width(), 0)).x(), width);
  }
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
}

// The answering screen at a narrow, a middle and a wide window, reading and
// answering: every text whole (or elided by design) and every control inside
// the window.
TEST_F(ResponseView, TheAnsweringScreenFitsItsWindowAtEachWidth) {
  for (int width : {480, 720, 1070}) {
    SCOPED_TRACE(width);
    LayoutBoxResponseView* view = open(width, width < 500 ? 844 : 760);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return view->hasDocument() && view->pageView(); },
                                      tixo::test::kWaitBound));
    tixo::test::runEventLoopFor(std::chrono::milliseconds(100));
    view->grab().save(QCoreApplication::applicationDirPath() +
                      QStringLiteral("/screens/response_view_fit_%1.png").arg(width));
    TIXO_EXPECT_ALL_SHOWN(view, "the answering screen at " + std::to_string(width));
    QAbstractButton* respond = view->control(QStringLiteral("respond"));
    ASSERT_TRUE(respond);
    // Each width is checked in both modes, since the answering mode puts other buttons into the
    // bar.
    respond->click();
    tixo::test::runEventLoopFor(std::chrono::milliseconds(100));
    view->grab().save(QCoreApplication::applicationDirPath() +
                      QStringLiteral("/screens/response_view_fit_answering_%1.png").arg(width));
    TIXO_EXPECT_ALL_SHOWN(view, "the answering screen answering at " + std::to_string(width));
    // Drops the screen in the middle of an edit without saving, so the answer stays unsubmitted
    // and the next width finds a "respond" button again.
    view_.reset();
  }
}

// While the background downloads the page area is covered by the waiting
// panel with its running indicator; then the page shows.
TEST_F(ResponseView, TheDownloadCoversThePageAreaWithTheWaitingPanel) {
  // The server keeps this answer back until releaseHeld(), which stops the screen in the middle of
  // the download for as long as the checks need.
  server_.setAnswer("/getfile", FakeAnswer::held(FakeAnswer::text(backgroundPdf(3), 200, "application/pdf")));
  // Built by hand instead of through open(), which waits for the opened state and would run into
  // its time limit while the file is held back.
  view_ = std::make_unique<LayoutBoxResponseView>(answer_, [] {});
  view_->resize(700, 760);
  view_->show();
  // A held request shows that the download has really begun. Checking earlier could find the
  // screen before it asked for the file.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return server_.heldCount() == 1; }, tixo::test::kWaitBound));
  EXPECT_TRUE(view_->isBusy());
  QWidget* busy = view_->findChild<QWidget*>(QStringLiteral("box_response_busy"));
  ASSERT_TRUE(busy);
  EXPECT_TRUE(busy->isVisible());
  EXPECT_EQ(busy->parentWidget(), view_->pageArea());
  // The panel gets its full size in a layout pass, so its size is polled instead of compared once.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return busy->size() == view_->pageArea()->size(); }));
  view_->grab().save(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/screens/response_view_busy_700.png"));
  server_.releaseHeld();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view_->isOpened(); }, tixo::test::kWaitBound));
  EXPECT_FALSE(view_->isBusy());
  EXPECT_TRUE(view_->hasDocument());
  // The panel may be gone or just hidden after the download, and either is accepted.
  EXPECT_FALSE(view_->findChild<QWidget*>(QStringLiteral("box_response_busy")) &&
               view_->findChild<QWidget*>(QStringLiteral("box_response_busy"))->isVisible());
}

// Zoomed in by the wheel and panned by a drag, the items grow and move with
// the page while their records keep their page-unit places; a value typed
// at twice the size is saved on its own item; the page button brings the
// fitted page back.
TEST_F(ResponseView, ZoomAndPanMoveTheItemsNotTheirRecords) {
  LayoutBoxResponseView* view = open();
  // The typing further down needs the edit mode.
  view->respond();
  BoxAnswerPageView* page = view->pageView();
  ASSERT_EQ(page->controls().size(), 2);
  BoxInputItem_static* grade = page->controls().at(0);
  ASSERT_EQ(grade->item()->name, QStringLiteral("학년"));
  const tixo::box::box_response::PageFit fit = page->fit();
  // The place of the first control on the fitted page. It is the base for the zoomed sizes below
  // and for the check that the page button restores it exactly.
  const QRect fitted = grade->geometry();

  // Seven notches in about a point on the page: about 2.01 times.
  const QPointF pointer(fit.offset.x() + 200 * fit.scale, fit.offset.y() + 500 * fit.scale);
  box_answer_test::wheelAt(page, pointer, 7);
  const double zoom = page->zoom().zoom();
  // Each notch multiplies the zoom by e^0.1, about 1.105, so seven give e^0.7, about 2.01.
  EXPECT_NEAR(zoom, std::exp(0.7), 1e-9);
  // The page point under the pointer stayed under it.
  const QRectF shown = page->shownPage();
  // Undoes the mapping from page to widget at the new zoom. With a scale of 1 and an offset of 0
  // the pointer would be at x = 200; at a zoom of 2.01 the page must then begin near -203 for the
  // point 200 to stay under it.
  EXPECT_NEAR((pointer.x() - shown.left()) / (fit.scale * zoom), 200, 1e-6);
  EXPECT_NEAR((pointer.y() - shown.top()) / (fit.scale * zoom), 500, 1e-6);
  // The same control, grown with the page and placed on it.
  ASSERT_EQ(page->controls().at(0), grade);
  // The fitted width is already rounded to whole pixels, and the zoom about doubles that error, so
  // up to two pixels of difference are allowed.
  EXPECT_NEAR(grade->width(), fitted.width() * zoom, 2);
  EXPECT_NEAR(grade->x(), shown.left() + 100 * fit.scale * zoom, 1);
  EXPECT_NEAR(grade->y(), shown.top() + 200 * fit.scale * zoom, 1);

  // A drag on the page outside the items pans it.
  const QPoint from = (shown.topLeft() + QPointF(200, 600) * fit.scale * zoom).toPoint();
  ASSERT_EQ(page->childAt(from), nullptr);
  const QPoint before = grade->pos();
  box_answer_test::dragOn(page, from, QPoint(-60, -40));
  // Panning moves by widget pixels and is not multiplied by the zoom: a drag of (-60, -40) moves
  // the control by exactly that.
  EXPECT_EQ(grade->pos(), before + QPoint(-60, -40));
  EXPECT_EQ(page->controls().at(0), grade);

  // Typed at this size, into the field that was there all along.
  QLineEdit* field = grade->lineField();
  ASSERT_TRUE(field);
  field->setFocus();
  // With the old text selected, the committed text replaces it. Otherwise it would be inserted
  // beside "2학년" instead of giving "3학년".
  field->selectAll();
  QInputMethodEvent typing;  // Korean comes through the input method
  typing.setCommitString(QStringLiteral("3학년"));
  QApplication::sendEvent(field, &typing);
  EXPECT_EQ(itemNamed(QStringLiteral("학년"))->value, Json("3학년"));

  // The page button shows the fitted page again; nothing moved in page units.
  view->showNextPage();
  // Going forward and back returns to page 1 through a real page change, which is what resets the
  // zoom and the panning.
  view->showPreviousPage();
  tixo::test::waitUntil([&] { return view->currentPageNumber() == 1; }, tixo::test::kWaitBound);
  EXPECT_TRUE(view->pageView()->zoom().isIdentity());
  ASSERT_EQ(view->pageView()->controls().size(), 2);
  EXPECT_EQ(view->pageView()->controls().at(0)->geometry(), fitted);
  const MovableBoxDataPtr record = itemNamed(QStringLiteral("학년"));
  EXPECT_EQ(QRectF(record->px, record->py, record->width, record->height), QRectF(100, 200, 300, 40));

  // The sketch layer's background is the page at its fit, whatever the zoom.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();  // no blinking cursor
  const QSize captured(tixo::box::box_response::kCaptureWidth, 2896);
  const QImage atFit = view->pageView()->capturePage(captured);
  // Ten notches give e^1, about 2.72 times. The image taken now must match the one at the fit
  // pixel by pixel, while the zoom on the screen has to come back afterwards.
  box_answer_test::wheelAt(view->pageView(), pointer, 10);
  ASSERT_FALSE(view->pageView()->zoom().isIdentity());
  const QImage zoomed = view->pageView()->capturePage(captured);
  ASSERT_EQ(zoomed.size(), captured);
  EXPECT_EQ(zoomed, atFit);
  EXPECT_FALSE(view->pageView()->zoom().isIdentity());  // and the zoom is back as it was
  EXPECT_NEAR(view->pageView()->controls().at(0)->width(), 300 * fit.scale * view->pageView()->zoom().zoom(),
              2);

  // The number is the place of the button counted from 0, and its meaning depends on the question.
  // With the required items filled, the submit question appears and #1 saves a draft; with one
  // missing, #1 would mean saving in spite of it.
  dialogs_.presses = {QStringLiteral("#1")};  // "임시저장"
  itemNamed(QStringLiteral("성명"))->value = "김학생";
  run(view->saveBox());
  ASSERT_EQ(server_.requestsTo("/setboxresponse").size(), 1);
  // The answer travels as JSON text inside a form field, so the form is decoded first and the
  // field parsed after that.
  const Json saved = Json::parse(
      formOf(server_.requestsTo("/setboxresponse").at(0)).value(QStringLiteral("response")).toStdString());
  ASSERT_TRUE(saved.is_array());
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0], entry(1, 0, QStringLiteral("학년"), "3학년"));
}

TEST_F(ResponseView, SavingWithARequiredItemMissingNamesItWithItsPage) {
  // Nothing is filled in here, so "성명" is still null from SetUp.
  LayoutBoxResponseView* view = open();
  view->respond();
  EXPECT_TRUE(view->responseEditMode());
  EXPECT_TRUE(view->control(QStringLiteral("save")));
  EXPECT_TRUE(view->control(QStringLiteral("cancel")));
  EXPECT_FALSE(view->control(QStringLiteral("download")));
  saveScreens(QStringLiteral("response_view_editing"));

  dialogs_.presses = {QStringLiteral("#0")};  // "계속 작성하기"
  run(view->saveBox());
  ASSERT_EQ(dialogs_.seen.size(), 1);
  // The question counts one item: "학년" is required but has a value and "참가" is not required, which
  // leaves "성명", named with its page as p2.
  EXPECT_EQ(dialogs_.seen.at(0).title, QStringLiteral("잠깐만요!"));
  EXPECT_EQ(dialogs_.seen.at(0).text,
            QStringLiteral("입력되지 않은 필수입력 항목이 1 개 있습니다?\n\n 필수: p2:성명"));
  EXPECT_EQ(dialogs_.seen.at(0).buttons,
            (QStringList{QStringLiteral("계속 작성하기"), QStringLiteral("저장하기")}));
  EXPECT_TRUE(view->responseEditMode());
  EXPECT_TRUE(server_.requestsTo("/setboxresponse").isEmpty());

  // Saving anyway stores the answer as "WORKING" without the submit question.
  dialogs_.presses = {QStringLiteral("#1")};
  run(view->saveBox());
  // `seen` keeps the earlier dialogs, so 2 in total means that the second save showed a single
  // question and no submit question after it.
  EXPECT_EQ(dialogs_.seen.size(), 2);
  ASSERT_EQ(server_.requestsTo("/setboxresponse").size(), 1);
  EXPECT_EQ(formOf(server_.requestsTo("/setboxresponse").at(0)).value(QStringLiteral("status")),
            QStringLiteral("WORKING"));
  EXPECT_EQ(answer_->status, QStringLiteral("WORKING"));
  EXPECT_FALSE(view->responseEditMode());
}

TEST_F(ResponseView, SubmittingPostsTheAnswerThenDone) {
  LayoutBoxResponseView* view = open();
  view->respond();
  // Filling the last required item makes saveBox() skip the question about missing items and go
  // straight to the submit question.
  itemNamed(QStringLiteral("성명"))->value = "김학생";
  dialogs_.presses = {QStringLiteral("#0")};  // "제출하기"
  run(view->saveBox());
  ASSERT_EQ(dialogs_.seen.size(), 1);
  EXPECT_EQ(dialogs_.seen.at(0).text,
            QStringLiteral("지금 제출할까요? 나중에 하려면 임시저장을 선택해 주세요."));
  EXPECT_EQ(dialogs_.seen.at(0).buttons,
            (QStringList{QStringLiteral("제출하기"), QStringLiteral("임시저장"), QStringLiteral("취소")}));
  // The DONE write may reach the server after saveBox() has returned, so it is waited for before
  // the list of writes is compared below.
  tixo::test::waitUntil([&] { return statusWrites().contains(QStringLiteral("DONE")); },
                        tixo::test::kWaitBound);

  const QList<RecordedRequest> posts = server_.requestsTo("/setboxresponse");
  ASSERT_EQ(posts.size(), 1);
  const QMap<QString, QString> form = formOf(posts.at(0));
  EXPECT_EQ(form.value(QStringLiteral("rescode")), kAnswer);
  const Json stored = Json::parse(form.value(QStringLiteral("response")).toStdString(), nullptr, false);
  ASSERT_TRUE(stored.is_array());
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[2], entry(2, 2, QStringLiteral("성명"), "김학생"));
  // Compares the text itself, which fixes the order of the keys and the compact form, whereas the
  // check above compares parsed values.
  EXPECT_EQ(tixo::jsonText(stored[0]),
            R"({"pageindex":1,"index":0,"parentindex":-1,"name":"학년","value":"2학년"})");
  // READ at the opening, WORKING before the question, DONE after the post.
  EXPECT_EQ(statusWrites(),
            (QStringList{QStringLiteral("READ"), QStringLiteral("WORKING"), QStringLiteral("DONE")}));
  EXPECT_EQ(answer_->status, QStringLiteral("DONE"));
  EXPECT_FALSE(view->responseEditMode());
  // Submitted: no way back into editing.
  EXPECT_FALSE(view->control(QStringLiteral("respond")));
  // The detail panel rebuilt after the submit: its title bar and, over the
  // loaded page's side, the watermark alone; no state of the answer is kept
  // there to go stale.
  QWidget* details = nullptr;
  for (QWidget* w : view->findChildren<QWidget*>(QStringLiteral("box_response_details")))
    if (w->isVisible()) details = w;  // not a panel of an earlier build, on its way out
  ASSERT_TRUE(details);
  QStringList texts;
  for (QLabel* l : details->findChildren<QLabel*>())
    if (l->isVisible()) texts << l->text();
  EXPECT_EQ(texts, (QStringList{QStringLiteral("상세 정보"), QStringLiteral("properties")}));
  QLabel* mark = details->findChild<QLabel*>(QStringLiteral("box_response_watermark"));
  ASSERT_TRUE(mark);
  // The lower right corner of the watermark in the coordinates of the panel. The two checks below
  // measure from it to the panel's right and bottom edges.
  const QPoint corner = mark->mapTo(details, QPoint(mark->width(), mark->height()));
  EXPECT_EQ(details->width() - corner.x(), 8);
  EXPECT_EQ(details->height() - corner.y(), 9);  // 8 above the divider under the area
  saveScreens(QStringLiteral("response_view_submitted"));
}

TEST_F(ResponseView, AFailedPostLeavesTheAnswerWorkingAndSaysSo) {
  // Must replace the good answer before the save. The screen has to treat the status 500 as a
  // failure although the body is valid JSON.
  server_.setAnswer("/setboxresponse", FakeAnswer::json(R"({"error": "down"})", 500));
  LayoutBoxResponseView* view = open();
  view->respond();
  itemNamed(QStringLiteral("성명"))->value = "김학생";
  dialogs_.presses = {QStringLiteral("#0")};
  run(view->saveBox());
  // The record became WORKING before the post and moves to DONE after a successful one, so a
  // failed post leaves it there. The edit mode ends all the same, and the snack is what tells the
  // user.
  EXPECT_EQ(answer_->status, QStringLiteral("WORKING"));
  EXPECT_FALSE(view->responseEditMode());
  EXPECT_TRUE(snacks_.contains(QStringLiteral("저장 실패!")));
  EXPECT_FALSE(statusWrites().contains(QStringLiteral("DONE")));
}

TEST_F(ResponseView, CancellingTheSubmitQuestionKeepsEditingAndSavesNothing) {
  LayoutBoxResponseView* view = open();
  view->respond();
  itemNamed(QStringLiteral("성명"))->value = "김학생";
  // The third button, "취소", leaves saveBox() before anything is posted, and the screen stays in
  // the edit mode with the typed values.
  dialogs_.presses = {QStringLiteral("#2")};
  run(view->saveBox());
  EXPECT_TRUE(view->responseEditMode());
  EXPECT_TRUE(server_.requestsTo("/setboxresponse").isEmpty());
  tixo::test::waitUntil([&] { return statusWrites().contains(QStringLiteral("WORKING")); },
                        tixo::test::kWaitBound);
}

TEST_F(ResponseView, CancellingAnEditPutsTheStoredValuesBack) {
  LayoutBoxResponseView* view = open();
  view->respond();
  // Makes the items differ from the stored answer, which is what brings up the question about
  // edited input when the edit is cancelled.
  itemNamed(QStringLiteral("학년"))->value = "3학년";
  dialogs_.presses = {QStringLiteral("#0")};  // "아니오"
  run(view->cancelEditResponse());
  ASSERT_EQ(dialogs_.seen.size(), 1);
  EXPECT_EQ(dialogs_.seen.at(0).text, QStringLiteral("편집된 입력 내용이 있습니다. 저장할까요?"));
  // The value comes back from the stored entries of the answer, so the discarded "3학년" leaves no
  // trace in the item.
  EXPECT_EQ(itemNamed(QStringLiteral("학년"))->value, Json("2학년"));
  EXPECT_FALSE(view->responseEditMode());
  EXPECT_TRUE(server_.requestsTo("/setboxresponse").isEmpty());
}

TEST_F(ResponseView, TheDownloadWritesTheFilledPdfAndOpensIt) {
  LayoutBoxResponseView* view = open();
  const QString target = data_.path() + QStringLiteral("/out/filled.pdf");
  QStringList opened;
  // The target folder does not exist in the fresh temporary folder, so it is made before the
  // export writes there.
  QDir().mkpath(QFileInfo(target).absolutePath());
  dialogs_.files = {target};  // typed into the save dialog
  // Records the path and reports success, so the test does not start a PDF viewer on the machine.
  tixo::box::box_response_hooks::hooks().openFile = [&opened](QString path) -> QCoro::Task<bool> {
    opened << path;
    return []() -> QCoro::Task<bool> { co_return true; }();
  };
  // Supplies the user whose name is put in brackets before the title in the offered file name:
  // "[김학생]" and then "현장체험학습 참가 신청서.pdf".
  tixo::models::model_hooks::setPickUserFromPool(
      [me = me_](const QString&, const QString&, bool) { return me; });
  const std::optional<QString> written = run(view->exportBoxToPdf());
  // Taken back before the first ASSERT, so an early return cannot leave the hook set for the tests
  // that follow.
  tixo::models::model_hooks::setPickUserFromPool({});
  // Empty both when the export gives no path and when run() timed out, since run() then returns a
  // default optional.
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, target);
  ASSERT_EQ(dialogs_.seen.size(), 1);
  EXPECT_TRUE(dialogs_.seen[0].isFileDialog);
  EXPECT_EQ(dialogs_.seen[0].text, QStringLiteral("[김학생]현장체험학습 참가 신청서.pdf"))
      << "the name offered";
  EXPECT_EQ(opened, QStringList{target});
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("%PDF-"));
  QProcess text;
  // Needs the pdftotext program on the machine. It writes the text of page 1 alone to the standard
  // output; if it cannot be started, the wait below returns false and the test fails there.
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("1"), target, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString page1 = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(page1.contains(QStringLiteral("2학년"))) << page1.toStdString();
  // The ticked checkbox is drawn as the letter V. The background's own text on this page has no V,
  // so finding one shows that the checkbox was written.
  EXPECT_TRUE(page1.contains(QStringLiteral("V"))) << page1.toStdString();
  EXPECT_FALSE(view->isBusy());
}

// Off the desktop the download opens in the viewer page under its file
// name, and the documents-folder copy is opened.
TEST_F(ResponseView, OnAPhoneTheDownloadOpensInTheViewerPage) {
  qputenv("TIXO_PLATFORM", "android");
  // Records the pages that are opened instead of showing them, so the checks below can read the
  // name and the arguments of the viewer page.
  tixo::shell::RecordingNavigator nav;
  tixo::shell::setNavigator(&nav);
  LayoutBoxResponseView* view = open(390, 844);
  QStringList opened;
  tixo::box::box_response_hooks::hooks().openFile = [&opened](QString path) -> QCoro::Task<bool> {
    opened << path;
    return []() -> QCoro::Task<bool> { co_return true; }();
  };
  tixo::models::model_hooks::setPickUserFromPool(
      [me = me_](const QString&, const QString&, bool) { return me; });
  const std::optional<QString> written = run(view->exportBoxToPdf());
  tixo::models::model_hooks::setPickUserFromPool({});
  // `nav` lives on the stack, so it has to be unregistered before an ASSERT can return from the
  // test and leave a pointer to a dead object.
  tixo::shell::setNavigator(nullptr);
  ASSERT_TRUE(written);
  // The documents folder differs between machines, so the check covers just the file name at the
  // end of the path.
  EXPECT_TRUE(written->endsWith(QStringLiteral("/[김학생]현장체험학습 참가 신청서.pdf")));
  ASSERT_EQ(nav.entries().size(), 1);
  EXPECT_EQ(nav.entries()[0].name, QStringLiteral("pdf_viewer"));
  EXPECT_EQ(nav.entries()[0].args.value(QStringLiteral("filename")).toString(),
            QStringLiteral("[김학생]현장체험학습 참가 신청서.pdf"));
  EXPECT_TRUE(nav.entries()[0].args.value(QStringLiteral("data")).toByteArray().startsWith("%PDF-"));
  EXPECT_EQ(opened, QStringList{*written});
  // No file dialog may appear here: the phone picks the place of the copy itself.
  EXPECT_TRUE(dialogs_.seen.isEmpty());
  EXPECT_FALSE(view->isBusy());
}

TEST_F(ResponseView, ASketchSavedTwiceOnPageThreeLeavesOnePageThreeEntry) {
  // Both uploads get the same file name back, so the two rounds differ only in which save came
  // first.
  server_.setAnswer("/upload_multiple_content",
                    FakeAnswer::json(R"([{"content_type": "IMAGE", "filename": "sk-3.png",
                       "content_data": {"infomation": {"extension": "png", "filesize": 10, "imagesize": "256x256"}}}])"));
  open();
  for (int round = 0; round < 2; ++round) {
    // A new layer for each round, as when the user opens the sketch twice. What the first save
    // left is known to the second through the shared answer record.
    SketchPainterLayer layer(3, answer_);
    layer.resize(800, 600);
    layer.show();
    layer.canvas()->drawStroke({QPointF(100, 100), QPointF(200, 160), QPointF(260, 220)});
    dialogs_.presses = {QStringLiteral("#0")};  // no copy on disk
    run(layer.saveSketch());
  }
  QList<Json> sketchWrites;
  for (const RecordedRequest& r : server_.requestsTo("/updateuserboxresponses")) {
    const Json body = Json::parse(r.decodedBody().toStdString(), nullptr, false);
    // The status writes go to the same address, and this test keeps those that carry a sketch.
    for (const Json& e : body)
      if (e["res"].contains("sketch")) sketchWrites << e["res"]["sketch"];
  }
  ASSERT_EQ(sketchWrites.size(), 2);
  // The sketch list is sent as JSON text inside the JSON body, so it has to be parsed a second
  // time.
  const Json last = Json::parse(sketchWrites.last().get<std::string>(), nullptr, false);
  ASSERT_TRUE(last.is_array());
  // Each save sends the whole list. After two saves there is still one entry for the user with one
  // picture in it, so the second sketch replaced the first instead of being added to it.
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0]["usercode"], Json(kMe.toStdString()));
  ASSERT_EQ(last[0]["content_data"].size(), 1u);
  EXPECT_EQ(last[0]["content_data"][0]["pageindex"], Json(3));
  EXPECT_EQ(last[0]["content_data"][0]["filename"], Json("sk-3.png"));
  EXPECT_EQ(answer_->getSketchData(3).size(), 1);

  // Page 3 now shows its sketch, with the pill that hides it.
  view_->showPreviousPage();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view_->currentPageNumber() == 3; }, tixo::test::kWaitBound));
  EXPECT_EQ(view_->sketchIndex(), 0);
  QAbstractButton* toggle = view_->control(QStringLiteral("sketch_show"));
  ASSERT_TRUE(toggle);
  EXPECT_EQ(toggle->text(), QStringLiteral("가리기"));
  EXPECT_FALSE(view_->control(QStringLiteral("sketch_next")));  // one sketch only
  toggle->click();
  // The click changes the flag and the words of the same button, so `toggle` stays valid and can
  // be read at once.
  EXPECT_FALSE(view_->isSketchShow());
  EXPECT_EQ(toggle->text(), QStringLiteral("첨삭 보기"));
  // The picture is asked for by its address.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !server_.requestsTo("/getimage").isEmpty(); },
                                    tixo::test::kWaitBound));
  EXPECT_TRUE(server_.requestsTo("/getimage").at(0).target.contains("code=sk-3.png"));
  saveScreens(QStringLiteral("response_view_sketch"));
}

}  // namespace

namespace {

TEST_F(ResponseView, ASharedFormIsSentOnToTheChosenReceivers) {
  // Changed in the pooled box before open(), since the screen works on its own copy from then on.
  // This type is what brings the "send" button into the bar.
  holder().findBox(kBox)->type = QStringLiteral("public_form");
  // The reply has to repeat the code that was posted, which is not known beforehand, so it is
  // computed from the request: "tempcode" echoes the posted "boxcode" and "code" gives the new
  // one, 777.
  server_.setResponder("/setboxmessage", [](const RecordedRequest& r) {
    const QString temp = formOf(r).value(QStringLiteral("boxcode"));
    return FakeAnswer::json(QByteArray(R"([{"code": "777", "tempcode": ")") + temp.toUtf8() + "\"}]");
  });
  LayoutBoxResponseView* view = open();
  ASSERT_TRUE(view->control(QStringLiteral("send")));
  // Nobody chosen: the question says where to choose.
  ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes.clear();
  dialogs_.presses = {QStringLiteral("#0")};
  run(view->sendBox());
  ASSERT_EQ(dialogs_.seen.size(), 1);
  EXPECT_TRUE(dialogs_.seen.at(0).text.startsWith(QStringLiteral("박스메시지를 전달 대상이 없습니다.")));
  EXPECT_TRUE(server_.requestsTo("/setboxmessage").isEmpty());

  ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes = {
      Json{{"usercode", "9"}, {"name", "이친구"}}};
  dialogs_.presses = {QStringLiteral("#1")};  // "보내기"
  run(view->sendBox());
  ASSERT_EQ(dialogs_.seen.size(), 2);
  // The receivers are listed in the question with their keys and values but without quotation
  // marks, in the order in which the fields were put into the node.
  EXPECT_EQ(dialogs_.seen.at(1).text,
            QStringLiteral("표시된 정보와 같이 전달됩니다. 이대로 보낼까요? [{usercode: 9, name: 이친구}]"));
  ASSERT_EQ(server_.requestsTo("/setboxmessage").size(), 1);
  // After the sending, the document has become an ordinary message and carries the code from the
  // server's reply instead of the one it was posted with.
  const BoxMainPtr document = holder().boxDocument;
  EXPECT_EQ(document->type, QStringLiteral("BOXMESSAGE"));
  EXPECT_EQ(document->boxCode, QStringLiteral("777"));
  EXPECT_TRUE(snacks_.contains(QStringLiteral("박스 보내기!")));
}

}  // namespace
