/*
 * Puts a tool bar and a drawing canvas over one page of an answer, and takes a finished sketch to
 * a file, the server and, for someone else's answer, a chat notice. Buttons and pickers act on the
 * canvas; its changed signal leads to rebuildTools(), which tints the tools from the canvas's
 * state and places the pickers for the current widths. Clearing and saving are detached coroutines
 * that may outlive the layer, so after a wait they reach it through a QPointer. saving_ stays set
 * for a whole save and turns a second one away.
 */
#include "box/answer/sketch_painter_layer.h"

#include "api/download_names.h"
#include "api/upload_files.h"
#include "api/upload_paths.h"
#include "box/answer/box_response_hooks.h"
#include "box/answer/box_response_rules.h"
#include "box/answer/sketch_layer_parts.h"
#include "box/editor/box_writes.h"
#include "box/model/model_box_main.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "socket/chat_send_guard.h"
#include "state/box_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_icons.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Mode = tixo::box::box_painter::FreeStyleMode;

}  // namespace

// The order matters: makePickers() reads the canvas's colour and width and needs the bar's holder,
// so bar and canvas come first. The signals are connected once all three exist, because their
// handlers touch each of them.
SketchPainterLayer::SketchPainterLayer(std::optional<int> pageNumber, BoxUserResponsePtr response,
                                       QWidget* parent)
    : QWidget(parent), page_(pageNumber), response_(std::move(response)) {
  setObjectName(QStringLiteral("sketch_painter_layer"));
  setAttribute(Qt::WA_StyledBackground, true);
  BOX_INTERFACE_PROVIDER& box = BOX_INTERFACE_INSTANCE();
  BOX_PAINTING_PROVIDER& painter = BOX_PAINTING_PROVIDER::instance();
  box.boxDebugPrint(QStringLiteral("PAGE_NUMBER:") +
                    (page_ ? QString::number(*page_) : QStringLiteral("null")));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  tools_ = tixo::box::box_sketch::makeToolBar(this, QStringLiteral("sketch_toolbar"), /*spread=*/false);
  // The tool bar never holds the layer wider than the area it is given: the
  // pickers go into it only where they fit (placeFloatingSelectors).
  tools_.bar->setMinimumWidth(1);
  column->addWidget(tools_.bar);
  column->addWidget(VekoDivider::divider_h1wgrey25_forever());

  canvas_ = tixo::box::box_sketch::makeCanvas(this);
  box.boxDebugPrint(QStringLiteral("BOX_PAINTER.backgroundImage ") +
                    (painter.backgroundImage ? QStringLiteral("set") : QStringLiteral("null")));
  // setBackground() drops a null image, so the style sheet below asks the canvas, not the
  // provider, whether there is a picture.
  if (painter.backgroundImage) canvas_->setBackground(*painter.backgroundImage);
  column->addWidget(canvas_, 1);
  // With a page picture the layer's ground frames it.
  setStyleSheet(canvas_->background() ? QStringLiteral("#sketch_painter_layer { background: #E0E0E0; }")
                                      : QStringLiteral("#sketch_painter_layer { background: transparent; }"));

  tixo::box::box_sketch::SketchPickerActions actions;
  actions.width = [this](double w) { setFreeStyleStrokeWidth(w); };
  actions.undo = [this] { undo(); };
  actions.redo = [this] { redo(); };
  actions.color = [this](QColor c) {
    canvas_->setColor(c);
    rebuildTools();
  };
  pickers_ = tixo::box::box_sketch::makePickers(actions, canvas_, tools_.pickerHolder);

  connect(tools_.eraser, &QToolButton::clicked, this, &SketchPainterLayer::toggleFreeStyleErase);
  connect(tools_.pen, &QToolButton::clicked, this, &SketchPainterLayer::toggleFreeStyleDraw);
  connect(tools_.clear, &QToolButton::clicked, this,
          [this] { tixo::detach(clearWithQuestion(), QStringLiteral("sketch clear")); });
  connect(tools_.save, &QToolButton::clicked, this,
          [this] { tixo::detach(saveSketch(), QStringLiteral("onSave_Painting")); });
  connect(canvas_, &SketchCanvas::changed, this, &SketchPainterLayer::onCanvasChanged);
  // After a return to the application the pen is active, whatever was.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    // setMode() ignores a mode that is already set. Going through none makes the canvas signal a
    // change even when the pen was active before.
    if (state != Qt::ApplicationActive) return;
    canvas_->setMode(Mode::none);
    canvas_->setMode(Mode::draw);
    rebuildTools();
  });
  // Nothing has signalled a change yet, so the first tints and the first picker placement are made
  // here.
  rebuildTools();
}

// Painting mode ends with the layer, whichever way the layer is taken down; a save still waiting
// then finds its QPointer null.
SketchPainterLayer::~SketchPainterLayer() {
  BOX_INTERFACE_PROVIDER& box = BOX_INTERFACE_INSTANCE();
  box.boxDebugPrint(QStringLiteral("_SketchPainterLayerState.dispose()"));
  box.offPaintingMode();
}

QString SketchPainterLayer::sketchFilePath(int pageNumber) {
  return tixo::box::box_sketch::sketchFilePath(pageNumber);
}

void SketchPainterLayer::toggleFreeStyleDraw() {
  savedMode_ = tixo::box::box_sketch::toggleTool(*canvas_, Mode::draw);
  rebuildTools();
}

void SketchPainterLayer::toggleFreeStyleErase() {
  savedMode_ = tixo::box::box_sketch::toggleTool(*canvas_, Mode::erase);
  rebuildTools();
}

void SketchPainterLayer::setFreeStyleStrokeWidth(double width) {
  canvas_->setStrokeWidth(width);
  rebuildTools();
}

void SketchPainterLayer::undo() {
  tixoDebugPrint(QStringLiteral("undo()"));
  // No rebuildTools() here: the canvas emits changed after an undo or redo, and onCanvasChanged()
  // refreshes the tools.
  canvas_->undo();
}

void SketchPainterLayer::redo() {
  tixoDebugPrint(QStringLiteral("redo"));
  canvas_->redo();
}

void SketchPainterLayer::onCanvasChanged() { rebuildTools(); }

void SketchPainterLayer::rebuildTools() {
  tixo::box::box_sketch::tintTools(tools_, pickers_, *canvas_, /*saveHeld=*/saving_);
  placeFloatingSelectors();
}

void SketchPainterLayer::placeFloatingSelectors() {
  // The window's width decides: wider than 640 in the toolbar, narrower over
  // the canvas, exactly 640 neither.
  const int w = window() ? window()->width() : width();
  // And only where the tool bar has room for them beside its tools: a
  // window a little wider than the threshold with a panel beside the layer
  // floats them over the canvas too.
  const QLayout* row = tools_.bar->layout();
  // A layout leaves hidden widgets out of its minimum size. While the holder is hidden its width
  // and one spacing are added by hand, so the answer is the same whether the pickers are in the
  // bar or not, and they do not flip back and forth.
  int need = row ? row->minimumSize().width() : 0;
  if (row && !tools_.pickerHolder->isVisibleTo(tools_.bar))
    need += tools_.pickerHolder->minimumSizeHint().width() + row->spacing();
  const bool room = width() >= need;
  // For example, with a need of 560, a 900 wide window and a 500 wide layer give room = false, so
  // the pickers float; at a layer width of 600 they move into the bar. A window of 600 floats them
  // whatever the room.
  wide_ = w > kSelectorWidthThreshold && room;
  narrow_ = w < kSelectorWidthThreshold || (w > kSelectorWidthThreshold && !room);
  tixo::box::box_sketch::placePickers(tools_, pickers_, *canvas_, wide_, narrow_);
}

// The layer can change width while its window does not, for instance beside a panel, so the
// placement is worked out on each resize.
void SketchPainterLayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFloatingSelectors();
}

QCoro::Task<> SketchPainterLayer::clearWithQuestion() {
  // drawnCount() leaves eraser strokes out, so a drawing of eraser strokes alone counts as empty
  // and no question is asked.
  if (canvas_->drawing().drawnCount() == 0) co_return;
  QPointer<SketchPainterLayer> self(this);
  auto asking = tixo::box::box_sketch::confirmClearAll(this);
  const bool yes = co_await asking;
  // The layer may have been closed while the question was open; self is tested before the canvas
  // is touched.
  if (!self || !yes) co_return;
  self->canvas_->clear();
}

QCoro::Task<> SketchPainterLayer::saveSketch() {
  // The flag is tested and set with no wait in between, so a second click during a save ends here.
  if (saving_ || canvas_->drawing().drawnCount() == 0) co_return;
  QPointer<SketchPainterLayer> self(this);
  saving_ = true;
  rebuildTools();
  tixoDebugPrint(QStringLiteral("onSave_Painting()"));
  // Every early way out has to reset saving_ and refresh the tools, or the save button would stay
  // grey.
  if (!page_) {
    saving_ = false;
    rebuildTools();
    co_return;
  }
  // Page and answer are copied into the coroutine, so the upload and the storing can go on after
  // the layer is gone.
  const int page = *page_;
  const BoxUserResponsePtr response = response_;
  const QSize size = canvas_->background() ? canvas_->background()->size() : QSize(256, 256);
  tixo::detach(tixo::box::box_response_hooks::showTextSnack(this, QStringLiteral("준비 중···")),
               QStringLiteral("sketch snack"));

  // The picture is rendered before the first wait. Strokes added during the upload are not part of
  // this save.
  const QByteArray png = tixo::box::box_sketch::renderPng(canvas_->drawing(), canvas_->background(), size);
  if (png.isEmpty()) {
    saving_ = false;
    rebuildTools();
    co_return;
  }
  const QString path = sketchFilePath(page);
  // A failed write or upload is logged and ends the server part only. The PNG is still in memory,
  // so the desktop copy is offered all the same and the tools are released below.
  try {
    tixo::box::box_sketch::writeSketchFile(path, png);
    tixoDebugPrint(QStringLiteral("Image saved at: ") + path);

    if (response) {
      auto uploading = tixo::box::box_sketch::uploadSketch(path, png.size(), size);
      const std::vector<tixo::Json> reply = co_await uploading;
      tixoDebugPrint(QStringLiteral("스케치 업로드 at: boxCode:") + response->boxCode +
                     QStringLiteral(", rescode:") + response->resCode);
      tixo::Json replyList = tixo::Json::array();
      for (const tixo::Json& r : reply) replyList.push_back(r);
      tixoDebugPrint(QStringLiteral("전송 결과 result: ") +
                     QString::fromStdString(tixo::jsonText(replyList)));
      // Without a page image in the reply nothing is stored, no answers are refreshed and
      // sketchSaved() is not emitted.
      if (const std::optional<tixo::Json> image = tixo::box::box_response::pageImageFromUpload(reply, page)) {
        const UserPtr me = tixo::models::model_hooks::loggedInUser();
        const QString myCode = me ? me->userCode : QStringLiteral("0");
        const QList<tixo::Json> merged =
            tixo::box::box_response::mergeSketchPage(response->sketch, myCode, *image);
        tixo::Json mergedList = tixo::Json::array();
        for (const tixo::Json& s : merged) mergedList.push_back(s);
        tixoDebugPrint(QStringLiteral("스케치 저장하기 : ") +
                       QString::fromStdString(tixo::jsonText(mergedList)));
        // Stored first, so that the refresh below already finds it.
        auto storing = tixo::box::model::model_box_main::updateSketch(response, merged);
        const bool stored = co_await storing;
        if (stored) {
          // The answer in memory takes the new list only after the server has stored it; a refused
          // update leaves the old list in place.
          response->sketch = merged;
          if (const BoxMainPtr parent = response->getParent()) {
            auto refreshing = parent->getResponses(false, false);
            co_await refreshing;
          }
          BOX_INTERFACE_INSTANCE().setSketches(response->getSketchData(page));
          // Saving a sketch on one's own answer sends no notice, and neither does a save without a
          // signed-in user, for whom myCode is "0".
          if (response->userCode != myCode && me) {
            // A reviewer's mark-up: the answering user hears of it from the
            // group's support user.
            const UserPtr guard =
                tixo::models::model_hooks::pickUserFromPool(me->groupCode, QStringLiteral("1"));
            const BoxMainPtr open = BOX_INTERFACE_INSTANCE().boxDocument;
            const QString title = open ? open->title : QString();
            const QString text = page == 1 ? QStringLiteral("첨삭 스케치가 등록되었습니다.\n ") + title
                                           : QStringLiteral("첨삭 스케치가 등록되었습니다.\n 페이지:") +
                                                 QString::number(page) + QLatin1Char(' ') + title;
            auto making = tixo::socket::api_chatDrive::gen_SimpleChatMessage_overrideSender(
                guard, response->boxCode, text);
            const ChatMessagePtr notice = co_await making;
            if (notice)
              tixo::socket::api_chatDrive::sendMessageByGuard(self.data(), {response->userCode}, notice);
          }
          // The server work may finish after the layer has closed; then there is no one to emit
          // the signal.
          if (self) Q_EMIT self->sketchSaved();
        }
      }
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("Error rendering image: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;

  if (tixo::platform::isDesktop()) {
    // saving_ is still true while this question is open, so another save cannot start until it has
    // been answered.
    auto offering = tixo::box::box_sketch::offerDiskCopy(self, response, png);
    co_await offering;
  }
  if (!self) co_return;
  self->saving_ = false;
  self->rebuildTools();
}
