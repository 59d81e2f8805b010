// The portfolio's sketch layer: its pointer rules, its pickers and mode,
// and a save through a loopback server (upload, the merge into the
// response's sketch list, the stored list).

#include "box/answer/box_response_hooks.h"
#include "box/editor/box_writes.h"
#include "box/model/model_box_main.h"
#include "foundation/async.h"
#include "foundation/settings.h"
#include "portfolio_support.h"
#include "records/portfolio/portfolio_painting_rules.h"
#include "records/portfolio/portfolio_painting_view.h"
#include "support/dialogs.h"
#include "support/fake_http_server.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace portfolio_test;
using tixo::Json;
using tixo::records::portfolio::BoxPaintingView;
using tixo::records::portfolio::PaintingCanvasOps;
using tixo::records::portfolio::PaintingPointerRules;
using tixo::test::FakeAnswer;
using Mode = tixo::box::box_painter::FreeStyleMode;

namespace {

// Stands in for the canvas behind the pointer rules and logs each call as one letter, so one
// string checks both the calls and their order. Undo and redo are logged without changing
// drawables, so a test sets that number by hand. A mode other than none and draw is logged as "e".
struct RecordedCanvas {
  Mode mode = Mode::draw;
  QString calls;  // "u" undo, "r" redo, "n" mode none, "d" mode draw
  int drawables = 0;
  PaintingCanvasOps ops() {
    // The callbacks hold this, so the canvas has to stay in place and outlive the rules that were
    // given its ops.
    PaintingCanvasOps o;
    o.mode = [this] { return mode; };
    o.setMode = [this](Mode m) {
      mode = m;
      calls += m == Mode::none ? QLatin1Char('n') : m == Mode::draw ? QLatin1Char('d') : QLatin1Char('e');
    };
    o.undo = [this] { calls += QLatin1Char('u'); };
    o.redo = [this] { calls += QLatin1Char('r'); };
    o.drawables = [this] { return drawables; };
    return o;
  }
};

}  // namespace

// A lone press leaves the canvas alone. The second one logs "nuurd": mode none, two undos and one
// redo, which add up to one undo, then the earlier mode again. Without the closing "d" the canvas
// would stay unable to draw after the gesture.
TEST(PortfolioPaintingRules, ASecondPointerParksTheModeAndTakesTheStrokeBack) {
  RecordedCanvas canvas;
  PaintingPointerRules rules(canvas.ops(), false);
  rules.pointerDown(1000);
  EXPECT_EQ(rules.pointerCount(), 1);
  EXPECT_FALSE(rules.multiTouch());
  EXPECT_TRUE(canvas.calls.isEmpty());
  rules.pointerDown(1050);  // the second finger
  EXPECT_EQ(rules.pointerCount(), 2);
  EXPECT_TRUE(rules.multiTouch());
  EXPECT_EQ(canvas.calls, QStringLiteral("nuurd"));
  EXPECT_EQ(canvas.mode, Mode::draw);
  canvas.calls.clear();
  rules.pointerDown(1060);  // a third: counted as two
  EXPECT_EQ(canvas.calls, QStringLiteral("nrruurrd"));
  EXPECT_EQ(rules.pointerCount(), 2);
}

TEST(PortfolioPaintingRules, AFreshPressAfterTheGapWhileInteractingCountsOne) {
  RecordedCanvas canvas;
  PaintingPointerRules rules(canvas.ops(), false);
  rules.pointerDown(1000);
  rules.pointerDown(1010);
  rules.zoomUpdate();
  canvas.calls.clear();
  // This press comes at 1144, which is 134 ms after the one at 1010 and one more than the gap
  // allows. The count starts over at one instead of staying at two.
  rules.pointerDown(1000 + 10 + 134);
  EXPECT_EQ(rules.pointerCount(), 1);
  EXPECT_FALSE(rules.multiTouch());
  // Two undos and two redos cancel out, so a fresh press takes no stroke back, unlike the "uur" of
  // a second finger.
  EXPECT_EQ(canvas.calls, QStringLiteral("nuurrd"));
  // Exactly 133 ms is still within the gap.
  RecordedCanvas other;
  PaintingPointerRules near(other.ops(), false);
  near.pointerDown(0);
  near.pointerMove();
  near.pointerDown(133);
  EXPECT_EQ(near.pointerCount(), 2);
}

TEST(PortfolioPaintingRules, ReleasesAndTheEndOfAZoom) {
  RecordedCanvas canvas;
  PaintingPointerRules rules(canvas.ops(), false);
  rules.pointerDown(0);
  rules.pointerDown(10);
  // Set before the release, because pointerUp() takes the canvas's current number as its mark. The
  // end of the zoom further down is judged against this 3.
  canvas.drawables = 3;
  canvas.calls.clear();
  rules.pointerUp();
  EXPECT_EQ(rules.drawableMark(), 3);
  EXPECT_EQ(rules.pointerCount(), 1);
  EXPECT_FALSE(rules.multiTouch());
  EXPECT_EQ(canvas.calls, QStringLiteral("nurd"));
  // A zoom that ended with a stroke drawn meanwhile takes it back.
  rules.pointerDown(20);
  canvas.drawables = 4;
  canvas.calls.clear();
  rules.zoomEnd();
  // Four drawables against a mark of 3 mean that a stroke came in during the zoom. Three undos and
  // two redos add up to one undo, and the mode is not touched, as there is no "n" or "d".
  EXPECT_EQ(canvas.calls, QStringLiteral("uurur"));
  // The mark follows the number the canvas reports, which is still 4 because the fake's undo does
  // not lower it.
  EXPECT_EQ(rules.drawableMark(), 4);
  EXPECT_EQ(rules.pointerCount(), 0);
  // On the desktop a mouse press and move never park the mode.
  RecordedCanvas mouse;
  // The second argument chooses the desktop rules. A press and its release still count, from one
  // back to zero, but leave no call in the log.
  PaintingPointerRules desk(mouse.ops(), true);
  desk.pointerDown(0);
  desk.pointerMove();
  desk.pointerUp();
  EXPECT_TRUE(mouse.calls.isEmpty());
  EXPECT_EQ(desk.pointerCount(), 0);
}

namespace {

// Gives each test its own data directory, loopback server and response. The response belongs to
// user 21, who is also signed in, and starts with a sketch of user 9 that a merge has to keep.
class PortfolioPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_.isValid());
    qputenv("TIXO_DATA_DIR", data_.path().toUtf8());
    // Paths without an answer of their own get an empty list.
    server_.setDefaultAnswer(FakeAnswer::json("[]"));
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(server_.port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    qputenv("TIXO_PLATFORM", "android");  // no disk question
    // Has to follow the variables above: the server is new for each test, so its port is known
    // only now.
    tixo::settings().reload();
    signIn(QStringLiteral("21"), QStringLiteral("김하늘"));
    holder().install();
    tixo::box::box_write_hooks::setSendBoxTask([](QStringList&, const Json&) {});
    // The text is recorded before the coroutine is made, and the inner lambda captures nothing, so
    // the returned task does not depend on a closure that is already gone.
    tixo::box::box_response_hooks::hooks().showTextSnack = [this](QWidget*, QString text) -> QCoro::Task<> {
      snacks_ << text;
      return []() -> QCoro::Task<> { co_return; }();
    };
    response_ = std::make_shared<BoxUserResponse>();
    response_->resCode = QStringLiteral("901");
    response_->groupCode = QStringLiteral("3");
    response_->userCode = QStringLiteral("21");
    response_->boxCode = QStringLiteral("601");
    // Another user's sketches are already there.
    response_->sketch = {Json{
        {"usercode", "9"}, {"content_data", Json::array({Json{{"pageindex", 3}, {"filename", "t-3.png"}}})}}};
  }
  void TearDown() override {
    // One test switches the platform to "linux", so the variable must not carry over into the next
    // test.
    qunsetenv("TIXO_PLATFORM");
    // The snack hook holds this and has to go before the fixture does.
    tixo::box::box_response_hooks::resetHooks();
    tixo::box::box_write_hooks::setSendBoxTask({});
  }

  // Answers an upload with one file record. The name is pasted into the JSON as it is, so it must
  // need no escaping.
  void answerUploadWith(const char* fileName) {
    server_.setAnswer(
        "/upload_multiple_content",
        FakeAnswer::json(QByteArray(R"([{"content_type": "IMAGE", "filename": ")") + fileName +
                         R"(", "content_data": {"infomation": {"extension": "jpg", "filesize": 10,
                                          "imagesize": [256, 256]}}}])"));
  }

  // Draws one stroke on a new layer and waits until its save is over. The layer is local, so the
  // wait must cover the whole save. A failed ASSERT here leaves this helper but not the test that
  // called it.
  void saveOn(int page) {
    BoxPaintingView layer(page, response_);
    layer.resize(390, 700);
    layer.show();
    layer.canvas()->drawStroke({QPointF(100, 100), QPointF(200, 160), QPointF(260, 220)});
    bool ended = false;
    // Connected before save() starts, so that an early signal is not missed.
    QObject::connect(&layer, &BoxPaintingView::saveFinished, [&] { ended = true; });
    tixo::detach(layer.save(), QStringLiteral("test save"));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return ended && !layer.isSaving(); }));
  }

  // The sketches of user 21, or an empty list when that user has no entry yet.
  QList<Json> mine() const {
    for (const Json& e : response_->sketch)
      if (e.value("usercode", "") == "21")
        return QList<Json>(e["content_data"].begin(), e["content_data"].end());
    return {};
  }

  QTemporaryDir data_;
  tixo::test::FakeHttpServer server_;
  BoxUserResponsePtr response_;
  QStringList snacks_;
};

}  // namespace

TEST_F(PortfolioPainting, SavesA256PngWithoutBackgroundAndMergesPerPage) {
  answerUploadWith("sk-3.png");
  saveOn(3);
  QImage saved(BoxPaintingView::sketchFilePath(3));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), QSize(256, 256));
  // The stroke starts at (100, 100), well away from the corner, so this pixel shows the background
  // alone.
  EXPECT_EQ(qAlpha(saved.pixel(0, 0)), 0);  // no background
  saveOn(3);
  // The second save of page 3 replaced the first one's record. Page 4 below has no record yet and
  // is appended, which makes two.
  ASSERT_EQ(mine().size(), 1);
  EXPECT_EQ(mine()[0]["pageindex"], 3);
  // The record takes its extension from the upload's answer, "jpg", in capitals, although the
  // saved sketch is a PNG.
  EXPECT_EQ(mine()[0]["extension"], "JPG");
  answerUploadWith("sk-4.png");
  saveOn(4);
  ASSERT_EQ(mine().size(), 2);
  EXPECT_EQ(mine()[1]["pageindex"], 4);
  EXPECT_EQ(mine()[1]["filename"], "sk-4.png");
  // The other user's entry comes first and is untouched.
  ASSERT_EQ(response_->sketch.size(), 2);
  EXPECT_EQ(response_->sketch[0]["usercode"], "9");
  EXPECT_EQ(response_->sketch[0]["content_data"].size(), 1u);
  // The upload's file record.
  const auto uploads = server_.requestsTo("/upload_multiple_content");
  ASSERT_FALSE(uploads.isEmpty());
  const QByteArray body = uploads.first().body;
  EXPECT_TRUE(body.contains("9999999"));
  EXPECT_TRUE(body.contains("boxsketch"));
  EXPECT_TRUE(snacks_.filter(BoxPaintingView::kSaveFailedText).isEmpty());
}

TEST_F(PortfolioPainting, AWheelZoomEndsWhereItsScrollEndsOrOnceItsStepsPause) {
  BoxPaintingView layer(1, response_);
  layer.resize(390, 700);
  layer.show();
  QWidget* canvas = layer.canvas();
  const QPointF at(100, 100);
  const auto wheel = [&](Qt::ScrollPhase phase) {
    // An angle of 120 is one notch of a wheel, and Ctrl is held to make it a zoom. sendEvent()
    // delivers at once, so the state can be checked straight after.
    QWheelEvent step(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     phase, false);
    QCoreApplication::sendEvent(canvas, &step);
  };
  // A touchpad: the zoom ends where its scroll does.
  wheel(Qt::ScrollBegin);
  wheel(Qt::ScrollUpdate);
  EXPECT_TRUE(layer.pointerRules().interacting());
  wheel(Qt::ScrollEnd);
  // Checked without waiting: the end of the scroll itself must end the zoom, not a later timeout.
  EXPECT_FALSE(layer.pointerRules().interacting());
  // A mouse wheel reports no phase: its zoom ends once the steps pause.
  wheel(Qt::NoScrollPhase);
  wheel(Qt::NoScrollPhase);
  EXPECT_TRUE(layer.pointerRules().interacting());
  EXPECT_TRUE(tixo::test::waitUntil([&] { return !layer.pointerRules().interacting(); }));
}

TEST_F(PortfolioPainting, AFailedUploadSaysSoAndChangesNoSketchList) {
  // An empty list carries no file record, and the save takes that as a failed upload. saveFinished
  // must still be emitted, or saveOn() would time out.
  server_.setAnswer("/upload_multiple_content", FakeAnswer::json("[]"));
  const QList<Json> before = response_->sketch;
  saveOn(3);
  EXPECT_EQ(response_->sketch, before);
  EXPECT_TRUE(snacks_.contains(BoxPaintingView::kSaveFailedText));
  // The list is not sent to be stored either, so the server and the response stay in step.
  EXPECT_TRUE(server_.requestsTo("/updateuserboxresponses").isEmpty());
}

TEST_F(PortfolioPainting, PickersStartOnTheirDefaultsAndAResumeDraws) {
  BoxPaintingView layer(1, response_);
  layer.resize(1000, 700);
  layer.show();
  EXPECT_DOUBLE_EQ(layer.toolWidths()->selectedStrokeWidth(), 2.5);
  // The first colour is none of those the picker offers.
  EXPECT_FALSE(ColorAndDrawingModeSelector::colors().contains(layer.canvas()->color()));
  EXPECT_TRUE(layer.toolWidths()->isVisible());  // wider than 640: in the bar
  EXPECT_FALSE(layer.floatingWidths()->isVisible());
  layer.setColor(Qt::white);
  EXPECT_EQ(layer.canvas()->color(), QColor(Qt::white));
  // Erase twice: none; then draw; a resume always draws.
  layer.toggleFreeStyleErase();
  layer.toggleFreeStyleErase();
  EXPECT_EQ(layer.canvas()->mode(), Mode::none);
  layer.toggleFreeStyleErase();
  layer.toggleFreeStyleDraw();
  EXPECT_EQ(layer.canvas()->mode(), Mode::draw);
  layer.toggleFreeStyleErase();
  layer.resumed();
  EXPECT_EQ(layer.canvas()->mode(), Mode::draw);
  // Delete all on an empty canvas asks nothing.
  tixo::test::DialogAnswerer answerer;
  int asked = 0;
  answerer.onSeen = [&](const tixo::test::SeenDialog&) { ++asked; };
  tixo::detach(layer.deleteAll(), QStringLiteral("test clear"));
  // The point: no question comes in this time.
  tixo::test::runEventLoopFor(std::chrono::milliseconds(50));
  EXPECT_EQ(asked, 0);
}

TEST_F(PortfolioPainting, DeleteAllAsksAndNoKeepsTheStrokes) {
  BoxPaintingView layer(1, response_);
  layer.resize(390, 700);
  layer.show();
  layer.canvas()->drawStroke({QPointF(100, 100), QPointF(200, 160)});
  tixo::test::DialogAnswerer answerer;
  QStringList seen;
  answerer.onSeen = [&](const tixo::test::SeenDialog& d) { seen << d.text; };
  // Presses the "no" button. The desktop test below uses "#1" to confirm.
  answerer.presses = {QStringLiteral("#0")};
  tixo::detach(layer.deleteAll(), QStringLiteral("test clear"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !seen.isEmpty(); }));
  EXPECT_TRUE(seen[0].contains(QStringLiteral("모두 삭제하고 다시 그리시겠어요?")));
  // The point: nothing is cleared in this time.
  tixo::test::runEventLoopFor(std::chrono::milliseconds(50));
  EXPECT_EQ(layer.canvas()->drawing().strokes().size(), 1);
  EXPECT_FALSE(layer.floatingWidths()->isHidden());  // 390 wide: over the area
}

TEST_F(PortfolioPainting, OnTheDesktopASaveOffersACopyOnDisk) {
  // Replaces the "android" of SetUp() before the layer is made, so that the save asks about the
  // disk.
  qputenv("TIXO_PLATFORM", "linux");
  answerUploadWith("sk-1.png");
  auto box = std::make_shared<BoxMain>();
  box->title = QStringLiteral("수련회 참가 동의서");
  // The suggested file name is built from the parent box's title.
  response_->setParentBox(box);
  const QString chosen = data_.path() + QStringLiteral("/copies/sketch.png");
  QDir().mkpath(data_.path() + QStringLiteral("/copies"));
  tixo::test::DialogAnswerer answerer;
  QStringList seen;
  answerer.onSeen = [&](const tixo::test::SeenDialog& d) { seen << d.text; };
  answerer.presses = {QStringLiteral("#1")};  // "확인"
  answerer.fileFor = [&](const tixo::test::SeenDialog&) { return chosen; };
  BoxPaintingView layer(1, response_);
  layer.resize(1000, 700);
  layer.show();
  layer.canvas()->drawStroke({QPointF(100, 100), QPointF(200, 160)});
  tixo::detach(layer.save(), QStringLiteral("test save"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return QFile::exists(chosen) && !layer.isSaving(); }));
  // First the question, then the file dialog, whose text is the suggested name. The part between
  // the brackets is left unchecked.
  ASSERT_EQ(seen.size(), 2);
  EXPECT_TRUE(seen[0].contains(QStringLiteral("스케치한 페이지를 디스크에 저장할까요?")));
  EXPECT_TRUE(seen[1].startsWith(QStringLiteral("수련회 참가 동의서_[")));
  EXPECT_TRUE(seen[1].endsWith(QStringLiteral("].png")));
  EXPECT_EQ(QImage(chosen).size(), QSize(256, 256));
}
