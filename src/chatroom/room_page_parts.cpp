#include "chatroom/room_page_parts.h"

#include "foundation/async.h"
#include "widgets/lib_veko_ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace chatroom {

QStringList textLines(const QString& text, const QFont& font, qreal width, int maxLines) {
  QStringList lines;
  if (text.isEmpty() || maxLines <= 0 || width <= 0) return lines;
  QString laid = text;
  laid.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
  laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(laid, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  const QFontMetricsF metrics(font);
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (lines.size() == maxLines - 1) {
      // The last allowed line takes the rest of the text, elided.
      QString rest = laid.mid(line.textStart());
      rest.replace(QChar::LineSeparator, QLatin1Char(' '));
      lines << metrics.elidedText(rest.trimmed(), Qt::ElideRight, width);
      break;
    }
    lines << laid.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
  }
  layout.endLayout();
  return lines;
}

QLabel* roomLabel(const QString& text, qreal pixelSize, QFont::Weight weight, QColor color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(lib_veko_ui::vekoFont(pixelSize, weight));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// --- the dialog layer ---

namespace {

RoomDialogPresenter& presenter() {
  static RoomDialogPresenter p;
  return p;
}

// The dimmed ground over the whole window with the card in its middle.
class DialogLayer : public QWidget {
 public:
  DialogLayer(QWidget* window, const RoomDialog& dialog, std::function<void(int)> answer)
      : QWidget(window), answer_(std::move(answer)) {
    setObjectName(QStringLiteral("room_dialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    window->installEventFilter(this);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("room_dialog_card"));
    card->setAutoFillBackground(true);
    QPalette pal = card->palette();
    pal.setColor(QPalette::Window, QColor(0xFC, 0xFC, 0xFE));
    card->setPalette(pal);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    if (!dialog.title.isEmpty()) {
      QLabel* title = roomLabel(dialog.title, 17, QFont::Bold, Qt::black, card);
      title->setObjectName(QStringLiteral("room_dialog_title"));
      column->addWidget(title);
    }
    QLabel* text = roomLabel(dialog.text, 14, QFont::Normal, QColor(0x33, 0x33, 0x33), card);
    text->setObjectName(QStringLiteral("room_dialog_text"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (int i = 0; i < dialog.buttons.size(); ++i) {
      auto* button = new QPushButton(dialog.buttons[i], card);
      button->setObjectName(QStringLiteral("room_dialog_button_%1").arg(i));
      button->setFlat(true);
      button->setCursor(Qt::PointingHandCursor);
      button->setFont(lib_veko_ui::vekoFont(14, QFont::DemiBold));
      button->setStyleSheet(QStringLiteral("QPushButton{color:#6EA9E6;padding:6px 12px;border:none;}"));
      connect(button, &QPushButton::clicked, this, [this, i] { finish(i); });
      row->addWidget(button);
    }
    column->addLayout(row);
    card_ = card;
    setGeometry(window->rect());
    place();
    show();
    raise();
  }
  ~DialogLayer() override { finish(-1); }

  void finish(int index) {
    if (!answer_) return;
    auto answer = std::move(answer_);
    answer_ = nullptr;
    answer(index);
    if (index >= 0) close();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Resize) {
      setGeometry(parentWidget()->rect());
      place();
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  void place() {
    const int w = std::min(width() - 48, 360);
    card_->setFixedWidth(std::max(200, w));
    card_->adjustSize();
    card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
  }

  std::function<void(int)> answer_;
  QWidget* card_ = nullptr;
};

}  // namespace

void setRoomDialogPresenter(RoomDialogPresenter p) { presenter() = std::move(p); }

void showRoomDialog(QWidget* context, const RoomDialog& dialog, std::function<void(int)> answer) {
  if (presenter()) {
    presenter()(context, dialog, std::move(answer));
    return;
  }
  QWidget* window = context ? context->window() : nullptr;
  if (!window) {
    if (answer) answer(-1);
    return;
  }
  new DialogLayer(window, dialog, std::move(answer));
}

QCoro::Task<int> askRoomDialog(QWidget* context, RoomDialog dialog) {
  auto slot = std::make_shared<int>(-2);
  auto notifier = std::make_shared<lib_veko_ui::VekoSnackCompleter>();
  showRoomDialog(context, dialog, [slot, notifier](int index) {
    *slot = index;
    notifier->complete();
  });
  if (!notifier->isCompleted()) co_await qCoro(notifier.get(), &lib_veko_ui::VekoSnackCompleter::completed);
  co_return *slot;
}

void showRoomCheckMark(QWidget* context) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return;
  const QSizeF box(100, 100);
  const QPointF at(window->width() / 2.0 - 50, window->height() / 2.0);
  tixo::detach(lib_veko_ui::showVekoCommonSnack(window, box, at), QStringLiteral("room: check mark"));
}

void showRoomShortText(QWidget* context, const QString& text) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return;
  const QSizeF box(100, 100);
  const QPointF at(window->width() / 2.0 - 50, window->height() / 2.0);
  tixo::detach(lib_veko_ui::showVekoCommonTextSnack(window, text, box, at),
               QStringLiteral("room: short text"));
}

}  // namespace chatroom
