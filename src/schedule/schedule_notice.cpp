/*
 * Looks up a notice's text, records it and then displays it as a toast or, on the desktop, as a
 * label laid over the bottom of the window. show() drives this, and a BarPlacer child keeps the
 * label in position while the window resizes. One file-wide pointer remembers the current bar, so
 * a new notice replaces the old one instead of stacking on it.
 */
#include "schedule/schedule_notice.h"

#include "foundation/clock.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "widgets/lib_veko_ui.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace tixo::schedule::schedule_notice {

namespace {

constexpr tixo::Millis kSnackBarTime{3500};

QStringList& shown() {
  static QStringList texts;
  return texts;
}

QPointer<QLabel> currentBar;

// The bar follows its window's width.
class BarPlacer : public QObject {
 public:
  // Being a child of the bar, the placer is destroyed with it, and Qt then drops the event filter
  // from the window.
  BarPlacer(QLabel* bar, QWidget* window) : QObject(bar), bar_(bar), window_(window) {
    window->installEventFilter(this);
    place();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) place();
    // False lets the window still handle its own resize.
    return false;
  }
  void place() {
    if (!window_ || !bar_) return;
    const int margin = 12;
    // A window 400 wide gives a bar of 376; one 1000 wide gives the cap of 560, placed at x = 220.
    const int w = std::min(window_->width() - 2 * margin, 560);
    bar_->setFixedWidth(w);
    bar_->adjustSize();
    bar_->move((window_->width() - w) / 2, window_->height() - bar_->height() - margin - 8);
    bar_->raise();
  }

 private:
  QPointer<QLabel> bar_;
  QPointer<QWidget> window_;
};

}  // namespace

void show(QWidget* context, const QString& key) {
  const QString text = getLocalizedLabel(key);
  // Recorded before any display, so a call without a window still adds its text.
  shown().append(text);
  if (!tixo::platform::isDesktop()) {
    widgets::lib_veko_ui::toastInfo(text, widgets::lib_veko_ui::ToastGravity::top);
    return;
  }
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return;
  if (currentBar) currentBar->deleteLater();
  auto* bar = new QLabel(text, window);
  bar->setObjectName(QStringLiteral("schedule_snack_bar"));
  bar->setWordWrap(true);
  bar->setFont(widgets::lib_veko_ui::vekoFont(14));
  bar->setStyleSheet(
      QStringLiteral("QLabel { background: #323232; color: white; border-radius: 6px;"
                     " padding: 12px 16px; }"));
  new BarPlacer(bar, window);
  bar->show();
  currentBar = bar;
  tixo::Timer::singleShot(kSnackBarTime, bar, [bar] { bar->deleteLater(); });
}

const QStringList& shownTexts() { return shown(); }
void clearShown() { shown().clear(); }

}  // namespace tixo::schedule::schedule_notice
