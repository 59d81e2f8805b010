/*
 * Builds the bars around the message list and keeps their geometry, icons and text in step with
 * what is set on them. Input flows outward: a click, key or composition lands in a widget here,
 * which calls a std::function member if one is set. Display flows inward through setters that
 * store values and repaint or swap icons. The message field sizes itself from its wrapped lines,
 * so text, width and font changes all lead back to fittedHeight(). The reply strip, search bar and
 * notice strip paint themselves, and the reply strip tests clicks against the same rectangles it
 * paints with.
 */
#include "chatroom/chat_room_view_bars.h"

#include "chatroom/chat_room_view_rules.h"

#include "bubble/bubble_media.h"
#include "bubble/bubble_paint.h"
#include "bubble/bubble_style.h"
#include "bubble/bubble_text.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_thumbnail_defaults.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tixo::chatroom {

namespace {

constexpr QRgb kIconGrey = 0xFF8A8A8A;
constexpr QRgb kInputBox = 0x0D000000;  // black at 5 %

// iconSide is the drawn picture and side the clickable square around it, so 24 in 36 leaves a 6
// pixel rim that still takes clicks. The colour goes into the pixmap, so a button that changes
// colour or symbol later needs a new icon, as setEmoticonOpen(), updateTrailing() and
// setPosition() do.
QToolButton* iconButton(const QString& objectName, const QString& icon, const QColor& color, int iconSide,
                        int side, const QString& label, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(objectName);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  // Without focus on click, the text field keeps the caret and the keyboard while the user presses
  // a button beside it.
  b->setFocusPolicy(Qt::NoFocus);
  b->setIcon(QIcon(bubble::bubbleIcon(icon, color, iconSide)));
  b->setIconSize(QSize(iconSide, iconSide));
  b->setFixedSize(side, side);
  b->setToolTip(label);
  b->setAccessibleName(label);
  b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  return b;
}

QToolButton* textButton(const QString& objectName, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(objectName);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(bubble::bubbleFont(13));
  b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: black; }"));
  return b;
}

}  // namespace

// --- the field ---

ChatInputField::ChatInputField(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("chatInputField"));
  setPlaceholderText(getLocalizedLabel(QStringLiteral("polite_words")));
  setFrameShape(QFrame::NoFrame);
  setFont(bubble::bubbleFont(14));
  // Tab moves on to the next widget instead of putting a tab character into the message.
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The horizontal scroll bar is off, so a long run without spaces, such as a link, has to break
  // anywhere or its end would be out of reach.
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setAttribute(Qt::WA_InputMethodEnabled);
  // The field paints no ground of its own: the base colour is transparent and the viewport isn't
  // filled, so the rounded box behind it shows through.
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(0xFF9E9E9E));
  setPalette(pal);
  viewport()->setAutoFillBackground(false);
  // fittedHeight() reads this margin back from the document, so it can change here without
  // touching the height calculation.
  document()->setDocumentMargin(4);
  // Runs for typed text and for text set by replaceText() alike. The height is fixed before the
  // signal goes out, so a listener already reads the new one.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    setFixedHeight(fittedHeight());
    Q_EMIT heightChanged();
  });
  setFixedHeight(fittedHeight());
}

int ChatInputField::minLines() const { return tixo::platform::isDesktop() ? 3 : 1; }

// Adds up the wrapped lines of each paragraph, not the line breaks: one paragraph wrapped over
// four lines counts as 4. The sum is held between minLines() and kMaxLines, and beyond that the
// field scrolls. With a line spacing of 20, a document margin of 4 and no contents margins, an
// empty desktop field counts 1, is raised to 3 and gets 3 * 20 + 8 = 68.
int ChatInputField::fittedHeight() const {
  const QFontMetricsF metrics(font());
  int lines = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    // A paragraph that has not been laid out yet reports no lines; it counts as one so that it
    // still takes up room.
    lines += layout && layout->lineCount() > 0 ? layout->lineCount() : 1;
  }
  lines = std::clamp(lines, minLines(), kMaxLines);
  const qreal margins =
      2 * document()->documentMargin() + contentsMargins().top() + contentsMargins().bottom();
  return int(std::ceil(lines * metrics.lineSpacing() + margins));
}

// Sizes are compared as whole pixels, so going from 14 to 14.4 does nothing. A real change alters
// the line spacing, which is why the height is fitted again.
void ChatInputField::setTextSize(qreal pixelSize) {
  if (font().pixelSize() == int(std::lround(pixelSize))) return;
  setFont(bubble::bubbleFont(pixelSize));
  setFixedHeight(fittedHeight());
}

void ChatInputField::replaceText(const QString& text, int caret) {
  // When the text is already the same, only the caret moves: setPlainText() would throw away the
  // undo history, and the reset below would break off a composition. toPlainText() leaves out the
  // syllable being composed, so handing back a text reported by onComposing in mid-composition
  // counts as different and ends that composition.
  if (toPlainText() == text) {
    QTextCursor c = textCursor();
    // Positions outside the text would be refused by the cursor, so they are pulled in: for a text
    // of 5 characters, 9 becomes 5 and -1 becomes 0.
    c.setPosition(std::clamp(caret, 0, int(text.size())));
    setTextCursor(c);
    return;
  }
  // Stays set across the reset, the new text and the caret move, so a handler called by any of
  // them can ask isReplacing() and tell the room's own change from the user's. It must be cleared
  // on every way out below this line.
  replacing_ = true;
  // Drops the unfinished composition first; otherwise the input method could still commit its old
  // syllable into the new text.
  if (QInputMethod* im = QGuiApplication::inputMethod()) im->reset();
  setPlainText(text);
  QTextCursor c = textCursor();
  c.setPosition(std::clamp(caret, 0, int(text.size())));
  setTextCursor(c);
  replacing_ = false;
}

// onKey decides first. When it returns true the base class never sees the key, so an Enter that
// was taken leaves no line break behind; with no handler set the field acts as an ordinary editor.
void ChatInputField::keyPressEvent(QKeyEvent* event) {
  if (onKey && onKey(event)) {
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void ChatInputField::inputMethodEvent(QInputMethodEvent* event) {
  // The base class goes first, so that committed text is in the document and the caret stands
  // behind it before both are read below.
  QPlainTextEdit::inputMethodEvent(event);
  if (!onComposing) return;
  const QString preedit = event->preeditString();
  const int at = textCursor().position();
  // Nothing is being composed any more, after a commit or a cancel, so the plain document text is
  // reported with the empty range -1, -1.
  if (preedit.isEmpty()) {
    onComposing(toPlainText(), -1, -1, at);
    return;
  }
  // The room's text holds the syllable being composed, so that Enter sends it.
  QString text = toPlainText();
  // The preedit is not part of toPlainText(), so it is put in at the caret. With "ab", the caret
  // at 2 and "c" being composed, the callback gets "abc", the range 2 to 3 and the caret 3.
  text.insert(at, preedit);
  onComposing(text, at, at + int(preedit.size()), at + int(preedit.size()));
}

void ChatInputField::contextMenuEvent(QContextMenuEvent* event) {
  // The caller owns the menu Qt creates here. exec() blocks until the menu closes, so the pointer
  // keeps it alive just long enough for the chosen action to run.
  std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  menu->setObjectName(QStringLiteral("chatInputMenu"));
  if (tixo::platform::isDesktop()) {
    menu->addSeparator();
    QAction* paste = menu->addAction(getLocalizedLabel(QStringLiteral("파일 붙여넣기")));
    paste->setObjectName(QStringLiteral("pasteFiles"));
    connect(paste, &QAction::triggered, this, [this] {
      if (onPasteFiles) onPasteFiles();
    });
  }
  menu->exec(event->globalPos());
}

// A new width wraps the lines differently, so the height is fitted again. Setting the height
// causes another resize event; the comparison ends that loop once the height fits. heightChanged
// is not emitted on this path.
void ChatInputField::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const int h = fittedHeight();
  if (h != height()) setFixedHeight(h);
}

// --- the input bar ---

ChatInputBar::ChatInputBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("messageInputWidget"));
  const bool desktop = tixo::platform::isDesktop();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(widgets::lib_veko_ui::sideDynamicMarginWidth(true), 6,
                          widgets::lib_veko_ui::sideDynamicMarginWidth(true), 6);
  row->setSpacing(6);
  attach_ = iconButton(QStringLiteral("attachButton"), QStringLiteral("attach"), QColor::fromRgba(kIconGrey),
                       24, 36, getLocalizedLabel(QStringLiteral("파일 첨부")), this);
  // The member is looked up at the click, not at the connect, so onAttach may be set or replaced
  // after construction, and a click without it does nothing. The other buttons of these bars work
  // the same way.
  connect(attach_, &QToolButton::clicked, this, [this] {
    if (onAttach) onAttach();
  });
  // On phones the field grows upward from one line, and bottom alignment keeps this button and the
  // send button beside its last line; on the desktop they sit in the middle.
  row->addWidget(attach_, 0, desktop ? Qt::AlignVCenter : Qt::AlignBottom);

  box_ = new QWidget(this);
  box_->setObjectName(QStringLiteral("inputBox"));
  box_->setAttribute(Qt::WA_StyledBackground);
  box_->setStyleSheet(
      QStringLiteral("#inputBox { background: rgba(0,0,0,13); border-radius: %1px; }").arg(desktop ? 5 : 15));
  auto* inner = new QHBoxLayout(box_);
  inner->setContentsMargins(6, 2, 2, 2);
  inner->setSpacing(2);
  field_ = new ChatInputField(box_);
  inner->addWidget(field_, 1);
  emoticon_ =
      iconButton(QStringLiteral("emoticonButton"), QStringLiteral("smile"), QColor::fromRgba(kIconGrey), 24,
                 34, getLocalizedLabel(QStringLiteral("이모티콘")), box_);
  connect(emoticon_, &QToolButton::clicked, this, [this] {
    if (onEmoticon) onEmoticon();
  });
  inner->addWidget(emoticon_, 0, Qt::AlignBottom);
  row->addWidget(box_, 1);

  send_ = new QToolButton(this);
  send_->setObjectName(QStringLiteral("sendButton"));
  send_->setAutoRaise(true);
  send_->setFocusPolicy(Qt::NoFocus);
  send_->setCursor(Qt::PointingHandCursor);
  send_->setIcon(QIcon(bubble::bubbleIcon(QStringLiteral("send"), QColor(), 32)));  // its own colours
  send_->setIconSize(QSize(32, 32));
  send_->setFixedSize(36, 36);
  send_->setAccessibleName(getLocalizedLabel(QStringLiteral("send")));
  send_->setToolTip(getLocalizedLabel(QStringLiteral("send")));
  send_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  connect(send_, &QToolButton::clicked, this, [this] {
    if (onSend) onSend();
  });
  row->addWidget(send_, 0, desktop ? Qt::AlignVCenter : Qt::AlignBottom);

  // The clear button floats in the box's top right corner while there is text.
  clear_ = iconButton(QStringLiteral("clearButton"), QStringLiteral("cancel"), QColor::fromRgba(kIconGrey),
                      14, 18, getLocalizedLabel(QStringLiteral("지우기")), box_);
  clear_->setVisible(false);
  connect(clear_, &QToolButton::clicked, this, [this] {
    if (onClear) onClear();
  });
  // Shown on the desktop only; on phones the button stays hidden even with text.
  connect(field_, &QPlainTextEdit::textChanged, this, [this] {
    clear_->setVisible(tixo::platform::isDesktop() && !field_->toPlainText().isEmpty());
    placeClear();
  });
  // The layout sets the box's width, so the box's own resize events are watched to keep the clear
  // button in its corner.
  box_->installEventFilter(this);
}

void ChatInputBar::setEmoticonOpen(bool open) {
  emoticon_->setIcon(QIcon(bubble::bubbleIcon(open ? QStringLiteral("keyboard") : QStringLiteral("smile"),
                                              QColor::fromRgba(kIconGrey), 24)));
}

// In a box 300 wide the 18 wide button goes to x = 300 - 18 - 2 = 280. Raising it keeps it above
// the field, which covers the same corner.
void ChatInputBar::placeClear() {
  clear_->move(box_->width() - clear_->width() - 2, 2);
  clear_->raise();
}

void ChatInputBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeClear();
}

bool ChatInputBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_ && event->type() == QEvent::Resize) placeClear();
  // The resize is only observed, so the event still goes on to the box.
  return QWidget::eventFilter(watched, event);
}

// --- the reply strip ---

namespace {
constexpr qreal kReplyInset = 3;
constexpr qreal kReplyPicture = 34;
}  // namespace

ChatReplyStrip::ChatReplyStrip(bubble::PictureSource* pictures, QWidget* parent)
    : QWidget(parent), pictures_(pictures) {
  setObjectName(QStringLiteral("messageReplyInputWidget"));
  setCursor(Qt::ArrowCursor);
  // A picture that arrives after the strip was painted shows up through this repaint. The source
  // may be null, and the QPointer turns null if the source is destroyed first; paintEvent() checks
  // for both.
  if (pictures) connect(pictures, &bubble::PictureSource::changed, this, qOverload<>(&QWidget::update));
}

ChatReplyStrip::~ChatReplyStrip() = default;

// A null message empties the text only; the sender line and the picture are taken as passed.
void ChatReplyStrip::setReply(const ChatMessagePtr& message, const QString& senderLine,
                              const QString& pictureAddress, bool pictureIsImage) {
  message_ = message;
  text_ = message ? replyBarText(*message) : QString();
  senderLine_ = senderLine;
  picture_ = pictureAddress;
  pictureIsImage_ = pictureIsImage;
  update();
}

QSize ChatReplyStrip::sizeHint() const { return QSize(200, int(kReplyInset + 48)); }

// The box is inset on the left, top and right but not at the bottom, where it meets the bar below.
// In a strip 51 high the box runs from 3 to 51 with its middle at 27, so the picture covers y 10
// to 44 and x 13 to 47. Painting and clicks both use this rectangle.
QRectF ChatReplyStrip::pictureRect() const {
  const QRectF box = QRectF(rect()).adjusted(kReplyInset, kReplyInset, -kReplyInset, 0);
  return QRectF(box.left() + 10, box.center().y() - kReplyPicture / 2, kReplyPicture, kReplyPicture);
}

QRectF ChatReplyStrip::closeRect() const {
  const QRectF box = QRectF(rect()).adjusted(kReplyInset, kReplyInset, -kReplyInset, 0);
  return QRectF(box.right() - 36, box.center().y() - 18, 36, 36);
}

void ChatReplyStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(kReplyInset, kReplyInset, -kReplyInset, 0);
  QColor ground = QColor::fromRgba(0xFFBABABA);
  ground.setAlphaF(0.1);
  p.setPen(Qt::NoPen);
  p.setBrush(ground);
  p.drawRoundedRect(box, 10, 10);

  const QRectF pic = pictureRect();
  QImage image;
  // A picture that is neither loaded nor failed leaves the image null, and just the pale tile is
  // painted until the source reports a change. A failed one gets the default profile picture.
  if (pictures_) {
    const bubble::PictureSource::Picture got = pictures_->picture(picture_);
    if (got.state == bubble::PictureSource::State::loaded) image = got.image;
    if (got.state == bubble::PictureSource::State::failed) image = VekoDefault::profile_default();
  }
  QPainterPath clip;
  // A message image gets slightly rounded corners, a sender's picture much rounder ones: 34 * 41 /
  // 96 is about 14.5, where 17 would be a full circle.
  clip.addRoundedRect(pic, pictureIsImage_ ? 6 : kReplyPicture * 41 / 96,
                      pictureIsImage_ ? 6 : kReplyPicture * 41 / 96);
  p.save();
  p.setClipPath(clip);
  p.fillRect(pic, QColor::fromRgba(0xFFFCFCFE));
  if (!image.isNull()) tixo::widgets::drawCover(p, image, pic);
  // The clip is lifted before the outline is drawn, or the outer half of the line would be cut
  // off.
  p.restore();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor::fromRgba(0xFFDDDDDD), 1));
  p.drawPath(clip);

  const QRectF close = closeRect();
  const qreal textLeft = pic.right() + 10;
  // The 16 pixel cross is centred in the 36 pixel close area, so it starts 10 pixels in, and the
  // text stops 5 before it. In a strip 400 wide the close area starts at 361 and the text at 57,
  // which gives 361 + 10 - 5 - 57 = 309. The lower bound of 20 keeps the width positive in a very
  // narrow strip.
  const qreal textWidth = std::max<qreal>(20, close.left() + 10 - 5 - textLeft);
  bubble::TextBlock::Options o;
  o.font = bubble::bubbleFont(12);
  o.color = Qt::black;
  o.width = textWidth;
  o.maxLines = 2;
  o.elide = true;
  const bubble::TextBlock first(text_, o);
  o.font = bubble::bubbleFont(10);
  o.color = QColor::fromRgba(0xFF8A8A8A);
  o.maxLines = 1;
  const bubble::TextBlock second(senderLine_, o);
  // The message text may take one or two lines, so both blocks are measured first and centred as a
  // pair; the sender line then sits directly under the text.
  const qreal h = first.size().height() + second.size().height();
  const qreal top = box.center().y() - h / 2;
  first.draw(p, QPointF(textLeft, top));
  second.draw(p, QPointF(textLeft, top + first.size().height()));
  const QPixmap cross = bubble::bubbleIcon(QStringLiteral("close"), QColor::fromRgba(0xFF8A8A8A), 16);
  p.drawPixmap(close.center() - QPointF(8, 8), cross);
}

// The close area is tested first. The picture's target is widened by 7 on each side, from 34 to 48
// pixels. Every press is accepted, also one that hits neither, so it does not travel on to the
// parent widget.
void ChatReplyStrip::mousePressEvent(QMouseEvent* event) {
  if (closeRect().contains(event->position())) {
    if (onClose) onClose();
  } else if (pictureRect().adjusted(-7, -7, 7, 7).contains(event->position())) {
    if (onPictureTap) onPictureTap();
  }
  event->accept();
}

// --- the search bar ---

ChatSearchBar::ChatSearchBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("chatSearchBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 6, 6, 6);
  row->setSpacing(4);
  auto* frame = new QWidget(this);
  frame->setObjectName(QStringLiteral("searchFrame"));
  frame->setAttribute(Qt::WA_StyledBackground);
  frame->setStyleSheet(QStringLiteral("#searchFrame { background: white; border-radius: 8px; }"));
  frame->setFixedHeight(36);
  auto* inner = new QHBoxLayout(frame);
  inner->setContentsMargins(8, 0, 2, 0);
  inner->setSpacing(4);
  auto* glass = new QLabel(frame);
  glass->setPixmap(bubble::bubbleIcon(QStringLiteral("search"), QColor::fromRgba(kIconGrey), 18));
  inner->addWidget(glass);
  field_ = new QLineEdit(frame);
  field_->setObjectName(QStringLiteral("chatSearchField"));
  field_->setFrame(false);
  field_->setFont(bubble::bubbleFont(13));
  field_->setPlaceholderText(getLocalizedLabel(QStringLiteral("search_chatmessage_hint")));
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  inner->addWidget(field_, 1);
  trailing_ =
      iconButton(QStringLiteral("searchTrailing"), QStringLiteral("calendar"), QColor::fromRgba(kIconGrey),
                 18, 30, getLocalizedLabel(QStringLiteral("날짜로 찾기")), frame);
  inner->addWidget(trailing_);
  row->addWidget(frame, 1);
  close_ = iconButton(QStringLiteral("searchClose"), QStringLiteral("close"), Qt::black, 20, 34,
                      getLocalizedLabel(QStringLiteral("cancel")), this);
  row->addWidget(close_);
  // textChanged also fires when the text is set from code, unlike textEdited, so the trailing
  // button follows a cleared field too. It is updated before the callback runs.
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
    updateTrailing();
    if (onTextChanged) onTextChanged(text);
  });
  // One button has two jobs, chosen by the field's content at the moment of the click. The
  // condition must stay the same as in updateTrailing(), or the icon would promise the wrong
  // action.
  connect(trailing_, &QToolButton::clicked, this, [this] {
    if (!field_->text().isEmpty()) {
      if (onClearText) onClearText();
    } else if (onCalendar) {
      onCalendar();
    }
  });
  connect(close_, &QToolButton::clicked, this, [this] {
    if (onClose) onClose();
  });
}

void ChatSearchBar::updateTrailing() {
  const bool text = !field_->text().isEmpty();
  trailing_->setIcon(QIcon(bubble::bubbleIcon(text ? QStringLiteral("cancel") : QStringLiteral("calendar"),
                                              QColor::fromRgba(kIconGrey), 18)));
  trailing_->setAccessibleName(
      getLocalizedLabel(text ? QStringLiteral("지우기") : QStringLiteral("날짜로 찾기")));
}

void ChatSearchBar::setGround(const QColor& color) {
  ground_ = color;
  update();
}

void ChatSearchBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The fallback colour is used until a valid ground is set. The alpha is overwritten, so any
  // transparency in the given colour is lost.
  QColor c = ground_.isValid() ? ground_ : QColor::fromRgba(0xFFC9D8EA);
  c.setAlphaF(0.8);
  p.fillRect(rect(), c);
}

// --- the search navigation ---

ChatSearchNavigation::ChatSearchNavigation(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("searcheMessageNavigationWidget"));
  const bool desktop = tixo::platform::isDesktop();
  auto* row = new QHBoxLayout(this);
  const int margin = widgets::lib_veko_ui::sideDynamicMarginWidth(true);
  row->setContentsMargins(margin, desktop ? 16 : 4, margin, desktop ? 16 : 4);
  row->setSpacing(0);
  position_ = textButton(QStringLiteral("searchPosition"), this);
  row->addWidget(position_);
  date_ = textButton(QStringLiteral("searchDate"), this);
  row->addWidget(date_);
  // Three equal stretches, before, between and after the arrows, share the spare width; the fixed
  // 10 keeps the date clear of the first arrow when there is none to share.
  row->addStretch(1);
  row->addSpacing(10);
  older_ = iconButton(QStringLiteral("searchOlder"), QStringLiteral("arrow_up"), Qt::black, 20, 36,
                      getLocalizedLabel(QStringLiteral("이전 검색 결과")), this);
  row->addWidget(older_);
  row->addStretch(1);
  newer_ = iconButton(QStringLiteral("searchNewer"), QStringLiteral("arrow_down"), Qt::black, 20, 36,
                      getLocalizedLabel(QStringLiteral("다음 검색 결과")), this);
  row->addWidget(newer_);
  row->addStretch(1);
  connect(older_, &QToolButton::clicked, this, [this] {
    if (onOlder) onOlder();
  });
  connect(newer_, &QToolButton::clicked, this, [this] {
    if (onNewer) onNewer();
  });
  connect(date_, &QToolButton::clicked, this, [this] {
    if (onCalendar) onCalendar();
  });
}

// Index 0 is the oldest hit and count - 1 the newest. Index 2 of 3 shows "3/3" with the newer
// arrow grey; index -1 with no hits shows "0/0" with both grey. Grey is only a look: the buttons
// stay enabled, so onOlder and onNewer are still called at the ends and must cope with that.
void ChatSearchNavigation::setPosition(int index, int count, const QString& date) {
  position_->setText(QStringLiteral("%1/%2").arg(index + 1).arg(count));
  date_->setText(date);
  const QColor grey = QColor::fromRgba(0xFFBABABA);
  older_->setIcon(
      QIcon(bubble::bubbleIcon(QStringLiteral("arrow_up"), index <= 0 ? grey : QColor(Qt::black), 20)));
  newer_->setIcon(QIcon(
      bubble::bubbleIcon(QStringLiteral("arrow_down"), index >= count - 1 ? grey : QColor(Qt::black), 20)));
}

// --- the notice strip ---

ChatNoticeStrip::ChatNoticeStrip(bool withIcon, QWidget* parent) : QWidget(parent), withIcon_(withIcon) {
  setObjectName(withIcon ? QStringLiteral("noticeStripTeacher") : QStringLiteral("noticeStripOnly"));
  setFixedHeight(withIcon ? 36 : 48);
}

void ChatNoticeStrip::setComment(const QString& text) {
  text_ = text;
  update();
}

void ChatNoticeStrip::setGround(const QColor& color) {
  ground_ = color;
  update();
}

void ChatNoticeStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ground = ground_.isValid() ? ground_ : QColor::fromRgba(0xFFFCFCFE);
  if (withIcon_) {
    QPainterPath path;
    const QRectF r = rect();
    // The shape is made 12 taller than the strip, so its lower rounded corners fall outside the
    // clip and only the top ones show. At a height of 36 it reaches down to 48.
    path.addRoundedRect(r.adjusted(0, 0, 0, 12), 12, 12);
    p.setClipRect(r);
    p.fillPath(path, ground);
  } else {
    p.fillRect(rect(), ground);
  }
  const QColor ink = QColor::fromRgba(0xFF8A8A8A);
  bubble::TextBlock::Options o;
  o.font = bubble::bubbleFont(12);
  o.color = ink;
  // Leaves 60 pixels for side margins and the icon, but never less than 40 for the text.
  o.width = std::max(40, width() - 60);
  o.maxLines = 1;
  o.elide = true;
  const bubble::TextBlock text(text_, o);
  const qreal iconSide = withIcon_ ? 14 : 0;
  // Icon, gap and text are centred as one group. In a strip 400 wide a text 100 wide makes a group
  // of 14 + 6 + 100 = 120, so the icon starts at 140 and the text at 160.
  const qreal w = text.size().width() + (withIcon_ ? iconSide + 6 : 0);
  qreal x = (width() - w) / 2;
  const qreal cy = height() / 2.0;
  if (withIcon_) {
    p.drawPixmap(QPointF(x, cy - iconSide / 2),
                 bubble::bubbleIcon(QStringLiteral("chat_bubble"), ink, iconSide));
    x += iconSide + 6;
  }
  text.draw(p, QPointF(x, cy - text.size().height() / 2));
}

}  // namespace tixo::chatroom
