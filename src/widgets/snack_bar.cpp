/*
 * Puts a text label on a top-level window, holds it along the bottom edge and takes it away after
 * the duration. The overload with an action builds on the plain one: it adds a button, widens the
 * right padding and lays the bar out again. The window's direct children named "snack_bar" serve
 * as the list of bars; the "retired" property marks those that only wait for deletion, and
 * currentSnackBar skips them.
 */
#include "widgets/snack_bar.h"

#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace tixo::widgets {

namespace {

const QString kBarName = QStringLiteral("snack_bar");

// The bar along the foot of its window, its action (if any) at its right end.
void placeBar(QLabel* bar, QWidget* window) {
  // The width is fixed first so that adjustSize finds the height of the text wrapped at the
  // window's width. In a 400 x 800 window, a bar 42 pixels high lands at y = 758.
  bar->setFixedWidth(window->width());
  bar->adjustSize();
  bar->move(0, window->height() - bar->height());
  if (auto* action = bar->findChild<QPushButton*>(QStringLiteral("snack_action"))) {
    action->adjustSize();
    action->move(bar->width() - action->width() - 8, (bar->height() - action->height()) / 2);
  }
  bar->raise();
}

// Keeps a bar along the foot of its window when the window is resized.
class FootFollower : public QObject {
 public:
  // The bar owns its follower, so the event filter goes when the bar is deleted.
  FootFollower(QLabel* bar, QWidget* window) : QObject(bar), bar_(bar), window_(window) {
    window->installEventFilter(this);
    place();
  }
  void place() {
    if (bar_ && window_) placeBar(bar_, window_);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A child added later would be stacked over the bar; placing the bar again raises it.
    if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
      place();
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QLabel> bar_;
  QPointer<QWidget> window_;
};

}  // namespace

QStringList& snackBarTexts() {
  static QStringList texts;
  return texts;
}

QLabel* currentSnackBar(QWidget* window) {
  if (!window) return nullptr;
  for (QLabel* bar : window->findChildren<QLabel*>(kBarName, Qt::FindDirectChildrenOnly))
    if (!bar->property("retired").toBool()) return bar;
  return nullptr;
}

QLabel* showSnackBar(QWidget* context, const QString& text, const QString& actionLabel,
                     std::function<void()> action, tixo::Millis duration) {
  QLabel* bar = showSnackBar(context, text, duration);
  if (!bar) return nullptr;
  // The plain bar lets taps through, and that covers its children too, so the button needs this
  // turned off.
  bar->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  auto* button = new QPushButton(getLocalizedLabel(actionLabel), bar);
  button->setObjectName(QStringLiteral("snack_action"));
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
  button->setFont(lib_veko_ui::vekoFont(14));
  button->setStyleSheet(QStringLiteral(
      "QPushButton { color: #90CAF9; background: transparent; border: none; padding: 6px 8px; }"));
  // Sized now because the padding is taken from its width: a 60-pixel button gives 76, so the text
  // ends 8 pixels before the button.
  button->adjustSize();
  // The text keeps clear of the action.
  bar->setStyleSheet(
      QStringLiteral("QLabel { background: #323232; color: white; padding: 12px %1px 12px 16px; }")
          .arg(button->width() + 16));
  QObject::connect(button, &QPushButton::clicked, bar, [bar, action = std::move(action)] {
    // Retired before the action runs, so an action that calls currentSnackBar doesn't get this
    // bar.
    bar->setProperty("retired", true);
    bar->hide();
    bar->deleteLater();
    if (action) action();
  });
  button->show();
  // Laid out again with its new padding and the action in place.
  placeBar(bar, bar->parentWidget());
  return bar;
}

QLabel* showSnackBar(QWidget* context, const QString& given, tixo::Millis duration) {
  const QString text = getLocalizedLabel(given);
  snackBarTexts().append(text);
  QWidget* window = context ? context->window() : QApplication::activeWindow();
  if (!window) return nullptr;
  for (QLabel* old : window->findChildren<QLabel*>(kBarName, Qt::FindDirectChildrenOnly)) {
    old->setProperty("retired", true);
    old->hide();
    old->deleteLater();
  }
  auto* bar = new QLabel(text, window);
  bar->setObjectName(kBarName);
  bar->setTextFormat(Qt::PlainText);
  bar->setWordWrap(true);
  bar->setStyleSheet(QStringLiteral("QLabel { background: #323232; color: white; padding: 12px 16px; }"));
  bar->setFont(lib_veko_ui::vekoFont(14));
  bar->setAttribute(Qt::WA_TransparentForMouseEvents);
  new FootFollower(bar, window);
  bar->show();
  bar->raise();
  tixo::Timer::singleShot(duration, bar, [bar] {
    bar->setProperty("retired", true);
    bar->deleteLater();
  });
  return bar;
}

}  // namespace tixo::widgets
