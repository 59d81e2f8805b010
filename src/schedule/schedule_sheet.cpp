/*
 * Shows one widget as a bottom sheet and lets the caller await its end. showSheet wraps the
 * content in an overlay that covers the window, or shows it as its own window when there is none
 * to cover. Backdrop tap, Escape and the closer given to the content all hide the holder and have
 * it destroyed. That destruction releases the latch showSheet waits on, so any way of destroying
 * the holder completes the call, while merely hiding it does not.
 */
#include "schedule/schedule_sheet.h"

#include "schedule/schedule_latch.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace tixo::schedule::schedule_sheet {

namespace {

constexpr int kCornerRadius = 16;
// On wide windows the sheet keeps a phone's width, centred.
constexpr int kMaxSheetWidth = 640;

// The holder shown last: the overlay, or the content itself when it is its own window. The pointer
// turns null by itself when that widget is destroyed.
QPointer<QWidget> shown;

class SheetOverlay : public QWidget {
 public:
  SheetOverlay(QWidget* window, QWidget* content, int height)
      : QWidget(window), window_(window), content_(content), height_(height) {
    setObjectName(QStringLiteral("schedule_sheet"));
    setFocusPolicy(Qt::StrongFocus);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("schedule_sheet_panel"));
    panel_->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(panel_);
    // The content starts below the rounded corners.
    layout->setContentsMargins(0, kCornerRadius, 0, 0);
    // Adding to the layout makes the panel the content's parent, so destroying the overlay
    // destroys the content too.
    layout->addWidget(content);
    // The overlay is a plain child outside any layout of the window, so it has to follow the
    // window's resizes itself.
    window->installEventFilter(this);
    place();
  }

 public:
  // Hiding takes the sheet off the screen at once; the destruction that follows is what completes
  // showSheet.
  void dismiss() {
    hide();
    schedule_latch::destroySoon(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // The base handler is not called, so the press stays accepted and does not pass on to the
    // window below.
    if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      dismiss();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 96));
    QPainterPath path;
    const QRectF r = panel_->geometry();
    // The shape runs 16 pixels past the panel's bottom, which is the window's edge, so the lower
    // rounding is cut off and only the top corners look round.
    path.addRoundedRect(r.adjusted(0, 0, 0, kCornerRadius), kCornerRadius, kCornerRadius);
    p.fillPath(path, Qt::white);
  }

 private:
  void place() {
    if (!window_) return;
    setGeometry(window_->rect());
    // In a 1000 by 800 window with height 480, the panel is 640 wide at x 180, y 320. In a 390 by
    // 400 window it fills the window.
    const int h = std::min(height_, window_->height());
    const int w = std::min(window_->width(), kMaxSheetWidth);
    panel_->setGeometry((window_->width() - w) / 2, window_->height() - h, w, h);
    raise();
  }

  QPointer<QWidget> window_;
  QPointer<QWidget> content_;
  QWidget* panel_;
  int height_;
};

}  // namespace

QCoro::Task<> showSheet(QWidget* context, QWidget* content, int height,
                        std::function<void(std::function<void()>)> installCloser) {
  QWidget* window = context ? context->window() : nullptr;
  QPointer<QWidget> holder;
  if (window) {
    holder = new SheetOverlay(window, content, height);
  } else {
    holder = content;
    content->setAttribute(Qt::WA_DeleteOnClose);  // its window's close button ends it too
    content->resize(390, height);
  }
  shown = holder;
  if (installCloser) {
    // The closer holds a guarded pointer, so calling it again after the sheet is gone does
    // nothing.
    installCloser([holder] {
      if (!holder) return;
      holder->hide();
      schedule_latch::destroySoon(holder.data());
    });
  }
  holder->show();
  holder->setFocus();
  QPointer<ScheduleLatch> latch = schedule_latch::make();
  // Connected before the wait begins, so a holder destroyed in between is not missed. The latch is
  // also the connection's context object, which ends the connection if the latch goes first.
  QObject::connect(holder.data(), &QObject::destroyed, latch, [latch] { schedule_latch::release(latch); });
  auto gone = schedule_latch::wait(latch);
  co_await gone;
}

QWidget* currentSheet() { return shown.data(); }

}  // namespace tixo::schedule::schedule_sheet
