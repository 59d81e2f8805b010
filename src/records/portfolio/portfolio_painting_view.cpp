/*
 * Builds the sketch layer from the shared tool bar, canvas and pickers and connects them. The
 * event filter turns canvas events into calls on rules_, which act back on the canvas through the
 * callbacks made in the constructor. Tool changes end in rebuildTools, which also places the
 * pickers. deleteAll and save are coroutines started detached from button clicks; the view can be
 * destroyed while they wait, so they hold a QPointer and test it before touching members again.
 * save keeps a fixed order: render, write the file, upload, store the list, refresh the response.
 */
#include "records/portfolio/portfolio_painting_view.h"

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
#include "foundation/clock.h"
#include "foundation/date_format.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_icons.h"

#include <QBuffer>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tixo::records::portfolio {

namespace {

// How long wheel steps without a phase may pause before their zoom ends.
constexpr tixo::Millis kZoomQuiet{200};

using Mode = box::box_painter::FreeStyleMode;

}  // namespace

BoxPaintingView::BoxPaintingView(std::optional<int> pageNumber, BoxUserResponsePtr response, QWidget* parent)
    : QWidget(parent), page_(pageNumber), response_(std::move(response)) {
  setObjectName(QStringLiteral("portfolio_painting_view"));
  setAttribute(Qt::WA_StyledBackground, true);
  BOX_INTERFACE_PROVIDER& box = BOX_INTERFACE_PROVIDER::instance();
  box.boxDebugPrint(QStringLiteral("PAGE_NUMBER:") +
                    (page_ ? QString::number(*page_) : QStringLiteral("null")));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The four buttons spread evenly across the bar.
  tools_ = box::box_sketch::makeToolBar(this, QStringLiteral("portfolio_sketch_toolbar"), /*spread=*/true);
  column->addWidget(tools_.bar);
  column->addWidget(VekoDivider::divider_h1wgrey25_forever());

  canvas_ = box::box_sketch::makeCanvas(this);
  BOX_PAINTING_PROVIDER& painter = BOX_PAINTING_PROVIDER::instance();
  if (painter.backgroundImage) {
    box.boxDebugPrint(QStringLiteral("initBackground: %1x%2")
                          .arg(painter.backgroundImage->width())
                          .arg(painter.backgroundImage->height()));
    canvas_->setBackground(*painter.backgroundImage);
  }
  column->addWidget(canvas_, 1);
  setStyleSheet(canvas_->background()
                    ? QStringLiteral("#portfolio_painting_view { background: #E0E0E0; }")
                    : QStringLiteral("#portfolio_painting_view { background: transparent; }"));

  PaintingCanvasOps ops;
  ops.mode = [this] { return canvas_->mode(); };
  ops.setMode = [this](Mode m) { canvas_->setMode(m); };
  ops.undo = [this] {
    tixoDebugPrint(QStringLiteral("undo"));
    canvas_->undo();
  };
  ops.redo = [this] {
    tixoDebugPrint(QStringLiteral("redo"));
    canvas_->redo();
  };
  ops.drawables = [this] { return int(canvas_->drawing().strokes().size()); };
  rules_ = std::make_unique<PaintingPointerRules>(std::move(ops), tixo::platform::isDesktop());
  // Installed once rules_ exists, because eventFilter calls it without a null check.
  canvas_->installEventFilter(this);
  zoomQuiet_ = new tixo::Timer(this);
  zoomQuiet_->setSingleShot(true);
  zoomQuiet_->setInterval(kZoomQuiet);
  connect(zoomQuiet_, &tixo::Timer::timeout, this, [this] { rules_->zoomEnd(); });

  box::box_sketch::SketchPickerActions actions;
  actions.width = [this](double w) { setFreeStyleStrokeWidth(w); };
  actions.undo = [this] {
    tixoDebugPrint(QStringLiteral("undo()"));
    canvas_->undo();
    rebuildTools();
  };
  actions.redo = [this] {
    canvas_->redo();
    rebuildTools();
  };
  actions.color = [this](QColor c) { setColor(c); };
  pickers_ = box::box_sketch::makePickers(actions, canvas_, tools_.pickerHolder);

  connect(tools_.eraser, &QToolButton::clicked, this, &BoxPaintingView::toggleFreeStyleErase);
  connect(tools_.pen, &QToolButton::clicked, this, &BoxPaintingView::toggleFreeStyleDraw);
  connect(tools_.clear, &QToolButton::clicked, this,
          [this] { tixo::detach(deleteAll(), QStringLiteral("portfolio sketch clear")); });
  connect(tools_.save, &QToolButton::clicked, this,
          [this] { tixo::detach(save(), QStringLiteral("portfolio sketch save")); });
  connect(canvas_, &SketchCanvas::changed, this, &BoxPaintingView::rebuildTools);
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) resumed();
  });
  rebuildTools();
}

BoxPaintingView::~BoxPaintingView() {
  BOX_INTERFACE_PROVIDER& box = BOX_INTERFACE_PROVIDER::instance();
  box.boxDebugPrint(QStringLiteral("BoxPaintingView closed"));
  box.offPaintingMode();
}

QString BoxPaintingView::sketchFilePath(int pageNumber) {
  return box::box_sketch::sketchFilePath(pageNumber);
}

void BoxPaintingView::toggleFreeStyleDraw() {
  rules_->setSavedMode(box::box_sketch::toggleTool(*canvas_, Mode::draw));
  rebuildTools();
}

void BoxPaintingView::toggleFreeStyleErase() {
  rules_->setSavedMode(box::box_sketch::toggleTool(*canvas_, Mode::erase));
  rebuildTools();
}

void BoxPaintingView::setFreeStyleStrokeWidth(double width) {
  canvas_->setStrokeWidth(width);
  rebuildTools();
}

void BoxPaintingView::setColor(QColor color) {
  canvas_->setColor(color);
  rebuildTools();
}

void BoxPaintingView::resumed() {
  rules_->resumed();
  // Passes through none and ends in draw mode, even if the eraser or no tool was held before.
  canvas_->setMode(Mode::none);
  canvas_->setMode(Mode::draw);
  rebuildTools();
}

bool BoxPaintingView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == canvas_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::TouchBegin:
        rules_->pointerDown(tixo::clock::nowMs());
        break;
      case QEvent::MouseMove:
        // Moves with no button held are hovering; passed on, they would raise interacting_ without
        // a press and let the next late press start a new count.
        if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) rules_->pointerMove();
        break;
      case QEvent::TouchUpdate:
        rules_->pointerMove();
        break;
      case QEvent::MouseButtonRelease:
      case QEvent::TouchEnd:
        rules_->pointerUp();
        break;
      case QEvent::Wheel: {
        // A touchpad reports where its scroll ends; a mouse wheel does not,
        // so its steps end once they pause.
        rules_->zoomUpdate();
        const Qt::ScrollPhase phase = static_cast<QWheelEvent*>(event)->phase();
        if (phase == Qt::ScrollEnd) {
          // Without the stop, a timer left running by earlier steps that had no phase would run
          // zoomEnd a second time, with its undo and redo.
          zoomQuiet_->stop();
          rules_->zoomEnd();
        } else if (phase == Qt::NoScrollPhase) {
          // Each step starts the 200 ms over: steps at 0, 150 and 300 ms lead to one zoomEnd, at
          // about 500 ms.
          zoomQuiet_->start();
        }
        break;
      }
      case QEvent::NativeGesture: {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::EndNativeGesture) {
          rules_->zoomEnd();
        } else if (gesture->gestureType() == Qt::ZoomNativeGesture ||
                   gesture->gestureType() == Qt::PanNativeGesture) {
          rules_->zoomUpdate();
        }
        break;
      }
      case QEvent::TouchCancel:
        tixoDebugPrint(QStringLiteral("onPointerCancel() / touch cancel"));
        break;
      default:
        break;
    }
  }
  // The base filter returns false, so the canvas still gets each event for its own handling; this
  // filter just listens.
  return QWidget::eventFilter(watched, event);
}

void BoxPaintingView::rebuildTools() {
  // A save in progress leaves the save button as it is.
  box::box_sketch::tintTools(tools_, pickers_, *canvas_, /*saveHeld=*/false);
  placeSelectors();
}

void BoxPaintingView::placeSelectors() {
  // Wider than 640 in the tool bar; 640 and narrower over the painting area.
  const int w = window() ? window()->width() : width();
  // The width is the top-level window's where there is one, so a narrow view inside a wide window
  // still has its pickers in the tool bar.
  const bool wide = w > kWidthBreakpoint;
  box::box_sketch::placePickers(tools_, pickers_, *canvas_, wide, !wide);
}

void BoxPaintingView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeSelectors();
}

QCoro::Task<> BoxPaintingView::deleteAll() {
  if (canvas_->drawing().strokes().isEmpty()) co_return;
  QPointer<BoxPaintingView> self(this);
  auto asking = box::box_sketch::confirmClearAll(this);
  const bool yes = co_await asking;
  // The question can outlast the view, so self is tested before canvas_ is reached.
  if (!self || !yes) co_return;
  self->canvas_->clear();
}

// The flag is set before the first co_await and cleared after the last, so a second click during
// the upload, or while the desktop copy is being offered, returns at once. With no strokes it also
// returns at once, so saving straight after a clear leaves the stored sketch as it was.
QCoro::Task<> BoxPaintingView::save() {
  if (saving_ || canvas_->drawing().strokes().isEmpty()) co_return;
  QPointer<BoxPaintingView> self(this);
  saving_ = true;
  // Without a page number there is no file name or list entry to save under; the flag is given
  // back and saveFinished is not emitted.
  if (!page_) {
    saving_ = false;
    co_return;
  }
  // Copies held by the coroutine: the upload and the list update below carry on with them even
  // after the view is gone.
  const int page = *page_;
  const BoxUserResponsePtr response = response_;
  const QSize size = canvas_->background() ? canvas_->background()->size() : QSize(256, 256);
  tixo::detach(box::box_response_hooks::showTextSnack(this, QStringLiteral("준비 중···")),
               QStringLiteral("portfolio sketch snack"));
  // Rendered before the first co_await, so strokes drawn during the upload are not in it; the
  // file, the upload and the disk copy all come from these bytes.
  const QByteArray png = box::box_sketch::renderPng(canvas_->drawing(), canvas_->background(), size);
  if (png.isEmpty()) {
    saving_ = false;
    co_return;
  }
  const QString path = sketchFilePath(page);
  bool stored = false;
  // A std::exception from writing, uploading, storing or fetching goes to the log, not to a snack,
  // and the end of the save still runs. If the fetch throws after updateSketch has succeeded,
  // stored is already true and saveFinished(true) is emitted.
  try {
    box::box_sketch::writeSketchFile(path, png);
    // Without a response only the local file is written, and stored stays false.
    if (response) {
      auto uploading = box::box_sketch::uploadSketch(path, png.size(), size);
      const std::vector<tixo::Json> reply = co_await uploading;
      const std::optional<tixo::Json> image = box::box_response::pageImageFromUpload(reply, page);
      if (!image) {
        // Nothing stored: the sketch list and the server stay as they were.
        if (self)
          tixo::detach(box::box_response_hooks::showTextSnack(self, kSaveFailedText),
                       QStringLiteral("portfolio sketch snack"));
      } else {
        const UserPtr me = models::model_hooks::loggedInUser();
        const QString myCode = me ? me->userCode : QStringLiteral("0");
        // The merged list stays apart until updateSketch reports success; a refused update leaves
        // response->sketch as it was.
        const QList<tixo::Json> merged = box::box_response::mergeSketchPage(response->sketch, myCode, *image);
        auto storing = box::model::model_box_main::updateSketch(response, merged);
        stored = co_await storing;
        if (!stored) {
          if (self)
            tixo::detach(box::box_response_hooks::showTextSnack(self, kSaveFailedText),
                         QStringLiteral("portfolio sketch snack"));
        } else {
          response->sketch = merged;
          if (const BoxMainPtr parent = response->getParent()) {
            auto refreshing = parent->getResponses(false, false);
            const QList<BoxUserResponsePtr> fetched = co_await refreshing;
            for (const BoxUserResponsePtr& r : fetched) {
              // The same object needs no copy onto itself, so it is passed over; another object
              // with the same resCode is copied in, and the first match ends the search.
              if (!r || r.get() == response.get() || r->resCode != response->resCode) continue;
              response->setData(*r);
              break;
            }
          } else {
            tixoDebugPrint(QStringLiteral("Error rendering image: the response's box is not in the pool"));
          }
          // Comes after the refresh, so the holder gets the fetched sketches when a record
          // matched, or the merged list when the box was not found. It touches no member of the
          // view, so it runs even when the view has been closed.
          BOX_INTERFACE_PROVIDER::instance().setSketches(response->getSketchData(page));
        }
      }
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("Error rendering image: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  Q_EMIT self->saveFinished(stored);
  if (tixo::platform::isDesktop()) {
    // The copy is offered even when stored is false, since the rendered bytes are in hand either
    // way.
    auto offering = box::box_sketch::offerDiskCopy(self, response, png);
    co_await offering;
  }
  if (!self) co_return;
  self->saving_ = false;
}

}  // namespace tixo::records::portfolio
