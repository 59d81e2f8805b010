#include "profile/profile_dialogs.h"

#include "widgets/lib_veko_ui.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace profile_dialogs {

namespace {

constexpr QRgb kScrim = 0x66000000u;
constexpr int kCardWidth = 320;
constexpr int kCardRadius = 14;
constexpr int kSheetMargin = 12;

ChoicePresenter& choicePresenter() {
  static ChoicePresenter p;
  return p;
}
SheetPresenter& sheetPresenter() {
  static SheetPresenter p;
  return p;
}
NoticePresenter& noticePresenter() {
  static NoticePresenter p;
  return p;
}

QWidget* windowOf(QWidget* context) {
  if (context && context->window()) return context->window();
  if (QWidget* w = QApplication::activeWindow()) return w;
  return tixo::widgets::snackContext() ? tixo::widgets::snackContext()->window() : nullptr;
}

// A layer inside the window: a dimmed ground over everything and one card.
// Answers once (a button, or -1 when it goes away unanswered).
class PopupLayer : public QDialog {
 public:
  PopupLayer(QWidget* window, bool bottom, bool escapeCancels, std::function<void(int)> answer)
      : QDialog(window), bottom_(bottom), escapeCancels_(escapeCancels), answer_(std::move(answer)) {
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("profile_popup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kSheetMargin, kSheetMargin, kSheetMargin, kSheetMargin);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("popup_card"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("#popup_card { background: #FFFFFF; border-radius: %1px; }"
                                        "QPushButton { border: none; padding: 12px; font-size: 15px; }"
                                        "QPushButton:hover { background: #F1F3F5; }")
                             .arg(kCardRadius));
    if (bottom) {
      outer->addStretch(1);
      outer->addWidget(card_, 0, Qt::AlignHCenter);
    } else {
      outer->addStretch(1);
      outer->addWidget(card_, 0, Qt::AlignCenter);
      outer->addStretch(1);
    }
    if (window) window->installEventFilter(this);
    fit();
  }
  ~PopupLayer() override { answer(-1); }

  QWidget* card() const { return card_; }

  void answer(int index) {
    if (!answer_) return;
    auto fn = std::move(answer_);
    answer_ = {};
    fn(index);
  }
  QPushButton* addButton(QLayout* row, const QString& text, int index, bool strong = false) {
    auto* b = new QPushButton(text, card_);
    b->setObjectName(QStringLiteral("popup_button_%1").arg(index));
    b->setFont(lib_veko_ui::vekoFont(15, strong ? QFont::Bold : QFont::Normal));
    b->setCursor(Qt::PointingHandCursor);
    row->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, index] {
      answer(index);
      close();
    });
    return b;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) fit();
    return QDialog::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(kScrim));
  }
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    fit();
    setFocus();
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A tap on the ground closes a sheet (as its cancel), never a dialog.
    if (bottom_ && !card_->geometry().contains(event->position().toPoint())) {
      answer(-1);
      close();
    }
    event->accept();
  }
  void reject() override {
    if (!escapeCancels_) return;
    answer(-1);
    QDialog::reject();
  }

 private:
  void fit() {
    if (QWidget* over = parentWidget()) setGeometry(over->rect());
    card_->setFixedWidth(
        std::min(kCardWidth + (bottom_ ? 80 : 0), std::max(200, width() - 2 * kSheetMargin)));
    raise();
  }

  bool bottom_;
  bool escapeCancels_;
  std::function<void(int)> answer_;
  QWidget* card_ = nullptr;
};

QLabel* textLabel(const QString& text, QWidget* parent, int size, QFont::Weight weight, QRgb colour) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  l->setTextFormat(Qt::PlainText);
  l->setFont(lib_veko_ui::vekoFont(size, weight));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(colour));
  l->setPalette(pal);
  return l;
}

// Emits once with the answer; the awaitable forms wait for it.
class AnswerLatch : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  void fire(int index) {
    value = index;
    done = true;
    Q_EMIT answered(index);
  }
  int value = -1;
  bool done = false;
 Q_SIGNALS:
  void answered(int index);
};

}  // namespace

void setChoicePresenter(ChoicePresenter presenter) { choicePresenter() = std::move(presenter); }
void setSheetPresenter(SheetPresenter presenter) { sheetPresenter() = std::move(presenter); }
void setNoticePresenter(NoticePresenter presenter) { noticePresenter() = std::move(presenter); }

void showChoice(QWidget* context, const Choice& choice, std::function<void(int)> answer) {
  if (choicePresenter()) {
    choicePresenter()(context, choice, std::move(answer));
    return;
  }
  QWidget* window = windowOf(context);
  auto* layer = new PopupLayer(window, false, false, std::move(answer));
  auto* column = new QVBoxLayout(layer->card());
  column->setContentsMargins(20, 22, 20, 8);
  column->setSpacing(12);
  if (!choice.title.isEmpty())
    column->addWidget(textLabel(choice.title, layer->card(), 17, QFont::Bold, 0xFF111111u));
  column->addWidget(textLabel(choice.text, layer->card(), 14, QFont::Normal, 0xFF333333u));
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  for (int i = 0; i < choice.buttons.size(); ++i)
    layer->addButton(row, choice.buttons[i], i, i == choice.buttons.size() - 1);
  column->addLayout(row);
  layer->show();
}

void showSheet(QWidget* context, const ActionSheet& sheet, std::function<void(int)> answer) {
  if (sheetPresenter()) {
    sheetPresenter()(context, sheet, std::move(answer));
    return;
  }
  QWidget* window = windowOf(context);
  auto* layer = new PopupLayer(window, true, true, std::move(answer));
  auto* column = new QVBoxLayout(layer->card());
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(2);
  for (int i = 0; i < sheet.actions.size(); ++i) layer->addButton(column, sheet.actions[i], i);
  auto* line = new QWidget(layer->card());
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: #E5E7EB;"));
  column->addWidget(line);
  layer->addButton(column, sheet.cancel, -1, true);
  layer->show();
}

void showNotice(QWidget* context, const QString& text) {
  if (noticePresenter()) {
    noticePresenter()(context, text);
    return;
  }
  QWidget* window = windowOf(context);
  if (!window) return;
  lib_veko_ui::toastInfo(text, lib_veko_ui::ToastGravity::center);
}

QCoro::Task<int> askChoice(QWidget* context, Choice choice) {
  auto* latch = new AnswerLatch;
  const std::unique_ptr<AnswerLatch> owner(latch);
  showChoice(context, choice, [p = QPointer<AnswerLatch>(latch)](int i) {
    if (p) p->fire(i);
  });
  if (!latch->done) co_await qCoro(latch, &AnswerLatch::answered);
  co_return latch->value;
}

QCoro::Task<int> askSheet(QWidget* context, ActionSheet sheet) {
  auto* latch = new AnswerLatch;
  const std::unique_ptr<AnswerLatch> owner(latch);
  showSheet(context, sheet, [p = QPointer<AnswerLatch>(latch)](int i) {
    if (p) p->fire(i);
  });
  if (!latch->done) co_await qCoro(latch, &AnswerLatch::answered);
  co_return latch->value;
}

}  // namespace profile_dialogs

#include "profile_dialogs.moc"
