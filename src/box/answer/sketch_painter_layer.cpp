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
using tixo::box::box_sketch::paintIcon;

const QColor& kActive = tixo::box::box_sketch::kActiveTint;
const QColor& kGreyed = tixo::box::box_sketch::kGreyedTint;
const QColor& kDefault = tixo::box::box_sketch::kDefaultTint;

}  // namespace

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

  const tixo::box::box_sketch::SketchToolBar tools =
      tixo::box::box_sketch::makeToolBar(this, QStringLiteral("sketch_toolbar"), /*spread=*/false);
  toolbar_ = tools.bar;
  eraser_ = tools.eraser;
  pen_ = tools.pen;
  clear_ = tools.clear;
  save_ = tools.save;
  toolSelectors_ = tools.pickerHolder;
  // The tool bar never holds the layer wider than the area it is given: the
  // pickers go into it only where they fit (placeFloatingSelectors).
  toolbar_->setMinimumWidth(1);
  column->addWidget(toolbar_);
  column->addWidget(VekoDivider::divider_h1wgrey25_forever());

  canvas_ = new SketchCanvas(this);
  canvas_->setMode(Mode::draw);
  canvas_->setColor(QColor(0xFF, 0x00, 0x00));
  canvas_->setStrokeWidth(2.5);
  box.boxDebugPrint(QStringLiteral("BOX_PAINTER.backgroundImage ") +
                    (painter.backgroundImage ? QStringLiteral("set") : QStringLiteral("null")));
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
  const tixo::box::box_sketch::SketchPickers pickers =
      tixo::box::box_sketch::makePickers(actions, canvas_, toolSelectors_);
  toolColors_ = pickers.colors;
  toolWidths_ = pickers.widths;
  floatingColors_ = pickers.floatingColors;
  floatingWidths_ = pickers.floatingWidths;

  connect(eraser_, &QToolButton::clicked, this, &SketchPainterLayer::toggleFreeStyleErase);
  connect(pen_, &QToolButton::clicked, this, &SketchPainterLayer::toggleFreeStyleDraw);
  connect(clear_, &QToolButton::clicked, this,
          [this] { tixo::detach(clearWithQuestion(), QStringLiteral("sketch clear")); });
  connect(save_, &QToolButton::clicked, this,
          [this] { tixo::detach(saveSketch(), QStringLiteral("onSave_Painting")); });
  connect(canvas_, &SketchCanvas::changed, this, &SketchPainterLayer::onCanvasChanged);
  // After a return to the application the pen is active, whatever was.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) return;
    canvas_->setMode(Mode::none);
    canvas_->setMode(Mode::draw);
    rebuildTools();
  });
  rebuildTools();
}

SketchPainterLayer::~SketchPainterLayer() {
  BOX_INTERFACE_PROVIDER& box = BOX_INTERFACE_INSTANCE();
  box.boxDebugPrint(QStringLiteral("_SketchPainterLayerState.dispose()"));
  box.offPaintingMode();
}

QString SketchPainterLayer::sketchFilePath(int pageNumber) {
  return tixo::box::box_sketch::sketchFilePath(pageNumber);
}

void SketchPainterLayer::toggleFreeStyleDraw() {
  const Mode now = canvas_->mode();
  savedMode_ = now == Mode::draw ? Mode::draw : Mode::none;
  canvas_->setMode(now == Mode::draw ? Mode::none : Mode::draw);
  rebuildTools();
}

void SketchPainterLayer::toggleFreeStyleErase() {
  const Mode now = canvas_->mode();
  savedMode_ = now == Mode::erase ? Mode::erase : Mode::none;
  canvas_->setMode(now == Mode::erase ? Mode::none : Mode::erase);
  rebuildTools();
}

void SketchPainterLayer::setFreeStyleStrokeWidth(double width) {
  canvas_->setStrokeWidth(width);
  rebuildTools();
}

void SketchPainterLayer::undo() {
  tixoDebugPrint(QStringLiteral("undo()"));
  canvas_->undo();
}

void SketchPainterLayer::redo() {
  tixoDebugPrint(QStringLiteral("redo"));
  canvas_->redo();
}

void SketchPainterLayer::onCanvasChanged() { rebuildTools(); }

void SketchPainterLayer::rebuildTools() {
  const bool strokes = canvas_->drawing().drawnCount() > 0;
  const Mode mode = canvas_->mode();
  paintIcon(eraser_, QStringLiteral("answer_eraser"),
            !strokes              ? kGreyed
            : mode == Mode::erase ? kActive
                                  : kDefault);
  paintIcon(pen_, QStringLiteral("answer_pen"), mode == Mode::draw ? kActive : kDefault);
  paintIcon(clear_, QStringLiteral("answer_delete"), strokes ? kDefault : kGreyed);
  paintIcon(save_, QStringLiteral("answer_save"), strokes && !saving_ ? kDefault : kGreyed);
  for (StrokeWidthSelector* w : {toolWidths_, floatingWidths_})
    w->setSelectedStrokeWidth(canvas_->strokeWidth());
  for (ColorAndDrawingModeSelector* c : {toolColors_, floatingColors_}) c->setSelectedColor(canvas_->color());
  placeFloatingSelectors();
}

void SketchPainterLayer::placeFloatingSelectors() {
  // The window's width decides: wider than 640 in the toolbar, narrower over
  // the canvas, exactly 640 neither.
  const int w = window() ? window()->width() : width();
  // And only where the tool bar has room for them beside its tools: a
  // window a little wider than the threshold with a panel beside the layer
  // floats them over the canvas too.
  const QLayout* row = toolbar_->layout();
  int need = row ? row->minimumSize().width() : 0;
  if (row && !toolSelectors_->isVisibleTo(toolbar_))
    need += toolSelectors_->minimumSizeHint().width() + row->spacing();
  const bool room = width() >= need;
  wide_ = w > kSelectorWidthThreshold && room;
  narrow_ = w < kSelectorWidthThreshold || (w > kSelectorWidthThreshold && !room);
  toolSelectors_->setVisible(wide_);
  floatingWidths_->setVisible(narrow_);
  floatingColors_->setVisible(narrow_ && BOX_INTERFACE_INSTANCE().isPaintingMode());
  floatingWidths_->move(canvas_->width() - floatingWidths_->width() - 5, 5);
  floatingColors_->move(canvas_->width() - floatingColors_->width() - 5,
                        canvas_->height() - floatingColors_->height() - 5);
  floatingWidths_->raise();
  floatingColors_->raise();
}

void SketchPainterLayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFloatingSelectors();
}

QCoro::Task<> SketchPainterLayer::clearWithQuestion() {
  if (canvas_->drawing().drawnCount() == 0) co_return;
  if (!tixo::platform::isDesktop()) tixo::widgets::lib_veko_ui::heavyHaptic();
  QPointer<SketchPainterLayer> self(this);
  auto asking = tixo::box::box_response_hooks::ask(
      this, QString(), QStringLiteral("모두 삭제하고 다시 그리시겠어요?"),
      {getLocalizedLabel(QStringLiteral("no")), getLocalizedLabel(QStringLiteral("yes"))});
  const int answer = co_await asking;
  if (!self || answer != 1) co_return;
  self->canvas_->clear();
}

QCoro::Task<> SketchPainterLayer::saveSketch() {
  if (saving_ || canvas_->drawing().drawnCount() == 0) co_return;
  QPointer<SketchPainterLayer> self(this);
  saving_ = true;
  rebuildTools();
  tixoDebugPrint(QStringLiteral("onSave_Painting()"));
  if (!page_) {
    saving_ = false;
    rebuildTools();
    co_return;
  }
  const int page = *page_;
  const BoxUserResponsePtr response = response_;
  const QSize size = canvas_->background() ? canvas_->background()->size() : QSize(256, 256);
  tixo::detach(tixo::box::box_response_hooks::showTextSnack(this, QStringLiteral("준비 중···")),
               QStringLiteral("sketch snack"));

  const QByteArray png = tixo::box::box_sketch::renderPng(canvas_->drawing(), canvas_->background(), size);
  if (png.isEmpty()) {
    saving_ = false;
    rebuildTools();
    co_return;
  }
  const QString path = sketchFilePath(page);
  try {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
      throw std::runtime_error(("cannot write " + path).toStdString());
    tixoDebugPrint(QStringLiteral("Image saved at: ") + path);

    if (response) {
      const QString fileName = path.section(QLatin1Char('/'), -1);
      const tixo::Json description = tixo::box::box_sketch::uploadRecord(path, fileName, png.size(), size);
      auto uploading = tixo::api::dio_helper::uploadFiles(
          {path}, QStringLiteral("box"), tixo::Json::array({description}), QStringLiteral("IMAGE"));
      const std::vector<tixo::Json> reply = co_await uploading;
      tixoDebugPrint(QStringLiteral("스케치 업로드 at: boxCode:") + response->boxCode +
                     QStringLiteral(", rescode:") + response->resCode);
      tixo::Json replyList = tixo::Json::array();
      for (const tixo::Json& r : reply) replyList.push_back(r);
      tixoDebugPrint(QStringLiteral("전송 결과 result: ") +
                     QString::fromStdString(tixo::jsonText(replyList)));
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
          response->sketch = merged;
          if (const BoxMainPtr parent = response->getParent()) {
            auto refreshing = parent->getResponses(false, false);
            co_await refreshing;
          }
          BOX_INTERFACE_INSTANCE().setSketches(response->getSketchData(page));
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
          if (self) Q_EMIT self->sketchSaved();
        }
      }
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("Error rendering image: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;

  if (tixo::platform::isDesktop()) {
    auto offering = tixo::box::box_sketch::offerDiskCopy(self, response, png);
    co_await offering;
  }
  if (!self) co_return;
  self->saving_ = false;
  self->rebuildTools();
}
