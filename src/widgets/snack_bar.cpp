#include "widgets/snack_bar.h"

#include "widgets/lib_veko_ui.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace tixo::widgets {

namespace {

const QString kBarName = QStringLiteral("snack_bar");

// Keeps a bar along the foot of its window when the window is resized.
class FootFollower : public QObject {
 public:
  FootFollower(QLabel* bar, QWidget* window) : QObject(bar), bar_(bar), window_(window) {
    window->installEventFilter(this);
    place();
  }
  void place() {
    if (!bar_ || !window_) return;
    bar_->setFixedWidth(window_->width());
    bar_->adjustSize();
    bar_->move(0, window_->height() - bar_->height());
    bar_->raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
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

QLabel* showSnackBar(QWidget* context, const QString& text, tixo::Millis duration) {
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
