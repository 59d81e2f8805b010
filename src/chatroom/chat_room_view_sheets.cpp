/*
 * Builds cards that dim and cover a host widget, and hands the user's choice to a waiting
 * coroutine. The three factories take the same path: construct over the host, fill the card's
 * column, add the buttons, fit the card again and show. Both buttons end in choose(), which
 * records the answer, emits finished and closes; result() waits for that signal. done_ guards the
 * answer, so the signal goes out once, from choose() or else from the destructor.
 */
#include "chatroom/chat_room_view_sheets.h"

#include "bubble/bubble_style.h"
#include "chatroom/chat_room_rules.h"
#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

#include <qcoro/qcorosignal.h>

namespace tixo::chatroom {

namespace {

constexpr int kCardMaxWidth = 360;
constexpr int kPreviewThumb = 48;

QLabel* label(const QString& text, qreal size, QFont::Weight weight, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setFont(bubble::bubbleFont(size, weight));
  l->setWordWrap(true);
  // File names and titles may contain markup characters; plain text shows them as they are instead
  // of as rich text.
  l->setTextFormat(Qt::PlainText);
  l->setStyleSheet(QStringLiteral("color: #222222; background: transparent;"));
  return l;
}

// The units and steps of the file cards in the room (1 KB = 1024 B).
QString sizeText(qint64 bytes) {
  // Thresholds compare raw bytes, then one decimal is kept: 1,023 gives "1023B", 1,536 gives
  // "1.5KB" and 1,572,864 gives "1.5MB".
  if (bytes >= 1'048'576) return QString::number(bytes / 1'048'576.0, 'f', 1) + QStringLiteral("MB");
  if (bytes >= 1'024) return QString::number(bytes / 1'024.0, 'f', 1) + QStringLiteral("KB");
  return QString::number(bytes) + QStringLiteral("B");
}

}  // namespace

// The host must not be null, as its events are filtered here. Closing deletes the sheet, so a
// pointer from one of the factories must not be used after the choice unless it is guarded.
ChatRoomSheet::ChatRoomSheet(QWidget* over) : QWidget(over) {
  setObjectName(QStringLiteral("chatRoomSheet"));
  setAttribute(Qt::WA_DeleteOnClose);
  card_ = new QWidget(this);
  card_->setObjectName(QStringLiteral("sheetCard"));
  card_->setAttribute(Qt::WA_StyledBackground);
  card_->setStyleSheet(QStringLiteral("#sheetCard { background: #FCFCFE; border-radius: 14px; }"));
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(20, 18, 20, 14);
  column->setSpacing(10);
  over->installEventFilter(this);
  cover();
}

ChatRoomSheet::~ChatRoomSheet() {
  // Reached without a choice when the host is destroyed first. The signal still gets out because
  // QObject drops the connections only after this body has run, and without it result() would keep
  // waiting.
  if (!done_) {
    done_ = true;
    Q_EMIT finished(false);
  }
}

// Fits the layer to the host and centres the card. The width is the host's less 40, held between
// 200 and 360: a host 1000 wide gives 360, one 300 wide gives 260. The height follows the content,
// at most the host's less 40 but not under 80. It must run again whenever the card's content or
// the host's size changes.
void ChatRoomSheet::cover() {
  QWidget* over = parentWidget();
  if (!over) return;
  setGeometry(over->rect());
  const int w = std::min(kCardMaxWidth, std::max(200, width() - 40));
  card_->setFixedWidth(w);
  card_->adjustSize();
  const int h = std::min(card_->sizeHint().height(), height() - 40);
  card_->setFixedHeight(std::max(h, 80));
  card_->move((width() - w) / 2, (height() - card_->height()) / 2);
  // Keeps the layer above siblings that were added to the host later.
  raise();
}

bool ChatRoomSheet::eventFilter(QObject* watched, QEvent* event) {
  // The sheet is in no layout of the host, so it has to follow the host's size itself. The event
  // is passed on, and the host still handles its own resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize) cover();
  return QWidget::eventFilter(watched, event);
}

void ChatRoomSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 90));
}

// Call this after the content is in place, since the row goes to the end of the card's column. An
// empty cancelText makes no cancel button and leaves cancel_ null, which is what cancelButton()
// then returns for an alert.
void ChatRoomSheet::addButtons(const QString& acceptText, const QString& cancelText) {
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch(1);
  const auto style = QStringLiteral(
      "QPushButton { border: none; border-radius: 8px; padding: 8px 16px; font-size: 14px; color: %1; "
      "background: %2; }");
  if (!cancelText.isEmpty()) {
    cancel_ = new QPushButton(cancelText, card_);
    cancel_->setObjectName(QStringLiteral("sheetCancel"));
    cancel_->setFont(bubble::bubbleFont(14));
    cancel_->setStyleSheet(style.arg(QStringLiteral("#505050"), QStringLiteral("#EDEDED")));
    connect(cancel_, &QPushButton::clicked, this, [this] { choose(false); });
    row->addWidget(cancel_);
  }
  accept_ = new QPushButton(acceptText, card_);
  accept_->setObjectName(QStringLiteral("sheetAccept"));
  accept_->setFont(bubble::bubbleFont(14));
  accept_->setStyleSheet(style.arg(QStringLiteral("white"), QStringLiteral("#6EA9E6")));
  accept_->setDefault(true);
  connect(accept_, &QPushButton::clicked, this, [this] { choose(true); });
  row->addWidget(accept_);
  // The cast relies on the constructor having given the card a QVBoxLayout; the factories rely on
  // the same.
  static_cast<QVBoxLayout*>(card_->layout())->addLayout(row);
}

ChatRoomSheet* ChatRoomSheet::alert(QWidget* over, const QString& title, const QString& text) {
  auto* sheet = new ChatRoomSheet(over);
  auto* column = static_cast<QVBoxLayout*>(sheet->card_->layout());
  if (!title.isEmpty()) {
    QLabel* t = label(title, 16, QFont::Bold, sheet->card_);
    t->setObjectName(QStringLiteral("sheetTitle"));
    column->addWidget(t);
  }
  QLabel* body = label(text, 14, QFont::Normal, sheet->card_);
  body->setObjectName(QStringLiteral("sheetText"));
  column->addWidget(body);
  sheet->addButtons(getLocalizedLabel(QStringLiteral("ok")), QString());
  // The constructor's call measured an empty card, so the fit is repeated now that text and button
  // are in.
  sheet->cover();
  sheet->show();
  return sheet;
}

ChatRoomSheet* ChatRoomSheet::filePreview(QWidget* over, const QString& title,
                                          const QList<tixo::platform::PickedFile>& files) {
  auto* sheet = new ChatRoomSheet(over);
  auto* column = static_cast<QVBoxLayout*>(sheet->card_->layout());
  QLabel* t = label(title, 16, QFont::Bold, sheet->card_);
  t->setObjectName(QStringLiteral("sheetTitle"));
  column->addWidget(t);
  auto* list = new QWidget(sheet->card_);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(6);
  for (const tixo::platform::PickedFile& f : files) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* pic = new QLabel(list);
    pic->setFixedSize(kPreviewThumb, kPreviewThumb);
    pic->setAlignment(Qt::AlignCenter);
    pic->setStyleSheet(QStringLiteral("background: #EFEFEF; border-radius: 6px;"));
    // The name alone decides whether the file is opened as a picture; other files get an icon and
    // are not read.
    if (previewsAsPicture(f.name)) {
      // Only a preview reads a picture, and only scaled down.
      QImageReader reader(f.path);
      // The size is asked before decoding, so that the reader can decode straight to the
      // thumbnail: 4000 x 3000 becomes 48 x 36. If the format doesn't tell its size, the picture
      // is decoded at full size.
      const QSize natural = reader.size();
      if (natural.isValid())
        reader.setScaledSize(natural.scaled(kPreviewThumb, kPreviewThumb, Qt::KeepAspectRatio));
      const QImage image = reader.read();
      // A picture that can't be read leaves the grey square, and the file keeps its row.
      if (!image.isNull()) pic->setPixmap(QPixmap::fromImage(image));
    } else {
      pic->setPixmap(
          bubble::bubbleIcon(QStringLiteral("document"), QColor::fromRgba(bubble::kOwnBubble), 28));
    }
    row->addWidget(pic);
    QLabel* name = label(f.name + QStringLiteral("\n") + sizeText(f.size), 13, QFont::Normal, list);
    // label() turns wrapping on; here the only break is the one between name and size.
    name->setWordWrap(false);
    row->addWidget(name, 1);
    rows->addLayout(row);
  }
  auto* scroll = new QScrollArea(sheet->card_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(list);
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  // Room for up to four rows of 54 is asked for: two files give 108, ten give 216, and the rest is
  // scrolled to.
  scroll->setMinimumHeight(std::min(4, int(files.size())) * (kPreviewThumb + 6));
  column->addWidget(scroll, 1);
  sheet->addButtons(getLocalizedLabel(QStringLiteral("send")), getLocalizedLabel(QStringLiteral("cancel")));
  sheet->cover();
  sheet->show();
  return sheet;
}

ChatRoomSheet* ChatRoomSheet::imagePreview(QWidget* over, const QByteArray& bytes) {
  auto* sheet = new ChatRoomSheet(over);
  auto* column = static_cast<QVBoxLayout*>(sheet->card_->layout());
  QLabel* t = label(getLocalizedLabel(QStringLiteral("preview")), 16, QFont::Bold, sheet->card_);
  t->setObjectName(QStringLiteral("sheetTitle"));
  column->addWidget(t);
  auto* pic = new QLabel(sheet->card_);
  pic->setAlignment(Qt::AlignCenter);
  QImage image = QImage::fromData(bytes);
  // Scaling goes both ways: 100 x 50 is enlarged to 300 x 150. Bytes that aren't a picture leave
  // the label empty, with the buttons still there.
  if (!image.isNull())
    pic->setPixmap(QPixmap::fromImage(image.scaled(300, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  column->addWidget(pic);
  sheet->addButtons(getLocalizedLabel(QStringLiteral("send")), getLocalizedLabel(QStringLiteral("cancel")));
  sheet->cover();
  sheet->show();
  return sheet;
}

void ChatRoomSheet::choose(bool accepted) {
  // A second click, or a call after the answer was given, changes nothing.
  if (done_) return;
  // The flag and the answer are set before the signal, so a handler that calls back in finds the
  // choice made and the destructor doesn't emit a second one.
  done_ = true;
  accepted_ = accepted;
  Q_EMIT finished(accepted);
  close();
}

QCoro::Task<bool> ChatRoomSheet::result() {
  // The signal isn't repeated, so a call that comes after the choice must answer from the stored
  // value or it would wait forever.
  if (done_) co_return accepted_;
  // Through a latch of the waiting code's own: the sheet deletes itself once
  // chosen, or goes with its screen, and a signal queued to it would then
  // never arrive.
  auto latch = std::make_shared<widgets::lib_veko_ui::VekoSnackCompleter>();
  auto answer = std::make_shared<bool>(false);
  // The latch is the receiver and the lambda shares its ownership, so it lives as long as the
  // connection does, even if the waiting coroutine is dropped.
  connect(this, &ChatRoomSheet::finished, latch.get(), [latch, answer](bool accepted) {
    *answer = accepted;
    latch->complete();
  });
  auto closing = qCoro(latch.get(), &widgets::lib_veko_ui::VekoSnackCompleter::completed);
  co_await closing;
  // Read from the shared answer and not from accepted_, because the sheet may be gone by now.
  co_return *answer;
}

}  // namespace tixo::chatroom
