/*
 * Lays out shortened text and shows the labels, dialogs and brief confirmations that the room's
 * pages share. Both dialog calls first look for an installed presenter and otherwise use the
 * window's dialog layer, one reporting through a callback and the other through an awaited result.
 * The snacks are started and left to run, so their callers do not wait.
 */
#include "chatroom/room_page_parts.h"

#include "foundation/async.h"
#include "widgets/dialog_layer.h"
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

namespace tixo::chatroom {

// Empty text, no allowed lines or no width gives an empty list; a blank line inside the text
// counts as a line.
QStringList textLines(const QString& text, const QFont& font, qreal width, int maxLines) {
  QStringList lines;
  if (text.isEmpty() || maxLines <= 0 || width <= 0) return lines;
  QString laid = text;
  // QTextLayout breaks at the line separator, not at a newline. The pair goes first, or its
  // carriage return would stay in the text.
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
    // With maxLines 3 and five lines of text, two are taken as laid out and lines three to five
    // are joined with spaces and cut to the width. A rest that fits gets no ellipsis.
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
  label->setFont(widgets::lib_veko_ui::vekoFont(pixelSize, weight));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  // By default QLabel guesses the format, and text that looks like HTML would be rendered as
  // markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

// --- the dialog layer ---

namespace {

RoomDialogPresenter& presenter() {
  static RoomDialogPresenter p;
  return p;
}

tixo::widgets::MessageRequest messageOf(const RoomDialog& dialog) {
  tixo::widgets::MessageRequest request;
  request.title = dialog.title;
  request.text = dialog.text;
  request.buttons = dialog.buttons;
  request.name = QStringLiteral("room_dialog");
  return request;
}

// Waits for the layer's answer and hands it on.
QCoro::Task<> answerWhenDone(QPointer<QWidget> context, RoomDialog dialog, std::function<void(int)> answer) {
  auto asking = tixo::widgets::askMessage(context.data(), messageOf(dialog));
  const int index = co_await asking;
  if (answer) answer(index);
}

}  // namespace

void setRoomDialogPresenter(RoomDialogPresenter p) { presenter() = std::move(p); }

void showRoomDialog(QWidget* context, const RoomDialog& dialog, std::function<void(int)> answer) {
  if (presenter()) {
    presenter()(context, dialog, std::move(answer));
    return;
  }
  // The callback still gets its answer, -1, when there is no window to show the dialog in.
  if (!context || !context->window()) {
    if (answer) answer(-1);
    return;
  }
  tixo::detach(answerWhenDone(context, dialog, std::move(answer)), QStringLiteral("room dialog"));
}

QCoro::Task<int> askRoomDialog(QWidget* context, RoomDialog dialog) {
  if (presenter()) {
    // Shared with the callback, so both objects stay alive for as long as either side can still
    // use them.
    auto slot = std::make_shared<int>(-2);
    auto notifier = std::make_shared<widgets::lib_veko_ui::VekoSnackCompleter>();
    presenter()(context, dialog, [slot, notifier](int index) {
      *slot = index;
      // The index is stored first, because completing may resume the waiting task, which reads it.
      notifier->complete();
    });
    // A presenter may answer inside its own call; the signal has then already passed, and waiting
    // for it would not end.
    if (!notifier->isCompleted()) {
      auto answered = qCoro(notifier.get(), &widgets::lib_veko_ui::VekoSnackCompleter::completed);
      co_await answered;
    }
    co_return *slot;
  }
  if (!context || !context->window()) co_return -1;
  auto asking = tixo::widgets::askMessage(context, messageOf(dialog));
  const int index = co_await asking;
  co_return index;
}

void showRoomCheckMark(QWidget* context) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return;
  const QSizeF box(100, 100);
  // Half the box's width is taken off to centre it: a window of 400 x 800 gives the point (150,
  // 400).
  const QPointF at(window->width() / 2.0 - 50, window->height() / 2.0);
  tixo::detach(widgets::lib_veko_ui::showVekoCommonSnack(window, box, at),
               QStringLiteral("room: check mark"));
}

void showRoomShortText(QWidget* context, const QString& text) {
  // Without a context there is no window to draw in, and the text is dropped silently.
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return;
  const QSizeF box(100, 100);
  const QPointF at(window->width() / 2.0 - 50, window->height() / 2.0);
  tixo::detach(widgets::lib_veko_ui::showVekoCommonTextSnack(window, text, box, at),
               QStringLiteral("room: short text"));
}

}  // namespace tixo::chatroom
