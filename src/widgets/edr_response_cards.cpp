/*
 * Builds the two response cards and, from the first, stores the memo as a note. Both constructors
 * replace a null response with an empty one and show the memo in a MemoBox, which wraps, measures
 * and paints its text itself. A paste button starts the coroutine paste(), which shuts out a
 * second paste, fills a note from response_ and activityCode_, waits for the holder and then runs
 * the matching action. The card may be deleted during that wait, so paste() checks a QPointer
 * before it touches a member again. The memo card keeps its text in memo_, which both copy buttons
 * read.
 */
#include "widgets/edr_response_cards.h"

#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/model_user_hooks.h"
#include "state/edr_providers.h"
#include "state/veko_interface_provider.h"
#include "widgets/edr_dialogs.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_thumbnail.h"
#include "widgets/veko_icons.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace tixo::widgets::edr_cards {

// Only the exact text "null" counts as no memo: "null point" or "NULL" comes back unchanged. The
// cards and the pasted note all go through here, so what is stored matches what is shown.
QString shownMemo(const QString& tcomment) {
  return tcomment == QLatin1String("null") ? QString() : tcomment;
}

// Some keys are Korean text themselves, so the bytes have to be read as UTF-8.
QString cardText(const char* key) { return getLocalizedLabel(QString::fromUtf8(key)); }

}  // namespace tixo::widgets::edr_cards

namespace {

// Never returns null: a user the pool does not have becomes an empty User, and the response card
// dereferences the result without a check.
UserPtr pooledUser(const QString& groupcode, const QString& usercode) {
  UserPtr user = VEKO_INTERFACE_INSTANCE().PickUserFromPool(groupcode, usercode);
  return user ? user : std::make_shared<User>();
}

// The parent owns the button. The disabled colour in the style sheet matters because paste()
// disables its two buttons while a note is being stored.
QPushButton* textButton(const QString& label, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(label, parent);
  b->setObjectName(name);
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(tixo::widgets::lib_veko_ui::vekoFont(13, QFont::Medium));
  b->setStyleSheet(
      QStringLiteral("QPushButton { color: #1E66C8; border: none; padding: 4px 6px; }"
                     "QPushButton:hover { background: #EEF3FA; border-radius: 4px; }"
                     "QPushButton:disabled { color: #A0A0A0; }"));
  return b;
}

// The memo in its rounded box. A memo is often one long word (a link, a
// code): it breaks where the box ends, inside the word if it must, so the
// box never asks for more width than the card has and the card's buttons
// stay in the window. Its own line breaks are kept.
class MemoBox : public QLabel {
 public:
  // Padding and border take 2 * (8 + 1) = 18 pixels from the width and from the height. Measuring
  // and painting must subtract the same amount, or the text would wrap differently from the height
  // reserved for it.
  static constexpr int kPad = 8;
  static constexpr int kBorder = 1;
  static constexpr int kMinimumHeight = 40;

  MemoBox(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("memo"));
    // Markup characters in a memo are shown as typed instead of being interpreted.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFont(tixo::widgets::lib_veko_ui::vekoFont(13));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  bool hasHeightForWidth() const override { return true; }
  // Wraps the text at the inner width and adds the frame back. At width 200 the text gets 182
  // pixels; two lines of 16 pixels give 32 + 18 = 50, while a single line gives 34 and is raised
  // to the minimum of 40. The inner width is kept at 1 or more, so a box narrower than its frame
  // still gets a usable line width.
  int heightForWidth(int width) const override {
    const int inner = std::max(1, width - 2 * (kPad + kBorder));
    return std::max(kMinimumHeight, textHeight(inner) + 2 * (kPad + kBorder));
  }
  // A fixed 32 by 40 pixels whatever the text is, so a long word cannot set the card's minimum
  // width.
  QSize minimumSizeHint() const override { return {4 * kPad, kMinimumHeight}; }
  QSize sizeHint() const override {
    // As wide as its longest line wants, at most a comfortable card's width.
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString& line : text().split(QLatin1Char('\n')))
      widest = std::max(widest, fm.horizontalAdvance(line));
    // A longest line of 600 pixels is capped at 480, giving a width of 498; one of 100 pixels
    // gives 118. The height is then computed for that same width, so the two halves of the hint
    // agree.
    const int width = std::min(widest, kPreferredTextWidth) + 2 * (kPad + kBorder);
    return {width, heightForWidth(width)};
  }

 protected:
  // Replaces QLabel's own painting entirely, because the frame and the line breaks come from this
  // class. The text is laid out again at the current width with the same laidOut() that the height
  // was measured with.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE2, 0xE4, 0xE8), kBorder));
    p.setBrush(QColor(0xF6, 0xF7, 0xF9));
    // The one-pixel pen is centred on the outline, so moving the outline in by half a pixel keeps
    // the whole border inside the widget and sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    if (text().isEmpty()) return;
    const int inner = std::max(1, width() - 2 * (kPad + kBorder));
    std::unique_ptr<QTextLayout> layout = laidOut(inner);
    p.setPen(palette().color(QPalette::WindowText));
    layout->draw(&p, QPointF(kPad + kBorder, kPad + kBorder));
  }

 private:
  static constexpr int kPreferredTextWidth = 480;

  // Lays the text out in lines of the given width, stacked from y = 0. Both textHeight() and
  // paintEvent() use it, which keeps the measured and the painted lines the same.
  std::unique_ptr<QTextLayout> laidOut(int width) const {
    QString shown = text();
    // QTextLayout does not break a line at '\n'; it does at the line separator character, so the
    // memo's own breaks are converted first. The label's text itself is left as it was.
    shown.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    auto layout = std::make_unique<QTextLayout>(shown, font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal y = 0;
    // createLine() returns an invalid line once the text is used up, which ends the loop. The
    // width must be set before the height is read, because setting it is what fills the line with
    // text.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout->endLayout();
    return layout;
  }
  // The height is the bottom edge of the last line, rounded up so that no fraction is cut off:
  // three lines of 16.5 pixels end at 49.5 and give 50. Empty text counts as one line of the font.
  int textHeight(int width) const {
    if (text().isEmpty()) return QFontMetrics(font()).height();
    const std::unique_ptr<QTextLayout> layout = laidOut(width);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    return int(std::ceil(last.position().y() + last.height()));
  }
};

QLabel* memoBox(const QString& text, QWidget* parent) { return new MemoBox(text, parent); }

// The style rule is selected by the card's own class name, because a rule for QFrame would also
// put the border around the labels inside, QLabel being a QFrame. The name works as a selector
// since both card classes are outside any namespace. Called from a card's constructor,
// metaObject() already reports that card's class.
void cardLook(QFrame* card) {
  card->setObjectName(card->metaObject()->className());
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(
      QStringLiteral("%1 { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }")
          .arg(QString::fromLatin1(card->metaObject()->className())));
}

}  // namespace

// ---- the response card --------------------------------------------------------

ActivityContentsBoxUserWidget::ActivityContentsBoxUserWidget(BoxMainPtr box, BoxUserResponsePtr response,
                                                             std::optional<QString> activityCode,
                                                             Actions actions, QWidget* parent,
                                                             EdrActivityContentProvider* notes)
    : QFrame(parent),
      box_(std::move(box)),
      response_(response ? std::move(response) : std::make_shared<BoxUserResponse>()),
      activityCode_(std::move(activityCode)),
      actions_(std::move(actions)),
      notes_(notes ? notes : &EDR_ACTIVITY_CONTENT_INSTANCE()) {
  cardLook(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(8);

  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  const UserPtr responder = pooledUser(response_->groupCode, response_->userCode);
  CommonProfileThumbImage::Options look;
  look.size = 36;
  head->addWidget(new CommonProfileThumbImage(responder->userImageThumb, look, this));
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  auto* name = new QLabel(getUserNameFromInfomation(responder), this);
  name->setObjectName(QStringLiteral("responder_name"));
  name->setFont(tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
  names->addWidget(name);
  // Without a box the sender's code comes from the response, and the response's group is used to
  // look the sender up.
  const QString senderCode = box_ ? box_->userCode : response_->senderCode;
  const QString senderGroup = box_ ? box_->groupCode : response_->groupCode;
  auto* writer = new QLabel(tixo::widgets::edr_cards::cardText(tixo::widgets::edr_cards::kWriterLabel)
                                .arg(getUserNameFromInfomation(pooledUser(senderGroup, senderCode))),
                            this);
  writer->setObjectName(QStringLiteral("writer_name"));
  writer->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
  writer->setStyleSheet(QStringLiteral("color: #707070;"));
  names->addWidget(writer);
  head->addLayout(names, 1);
  column->addLayout(head);
  // The buttons on a row of their own, so that a narrow window keeps them whole.
  auto* buttonRow = new QHBoxLayout;
  buttonRow->setSpacing(4);
  buttonRow->addStretch(1);
  QPushButton* open =
      textButton(getLocalizedLabel(QStringLiteral("view_response")), QStringLiteral("view_response"), this);
  connect(open, &QPushButton::clicked, this, [this] {
    if (actions_.onOpen) actions_.onOpen();
  });
  buttonRow->addWidget(open);
  // Without an activity code front_ and end_ stay null. paste() tests the same activityCode_
  // before it uses them, so the two conditions have to stay in step.
  if (activityCode_) {
    front_ = textButton(tixo::widgets::edr_cards::cardText(tixo::widgets::edr_cards::kPasteFront),
                        QStringLiteral("paste_front"), this);
    end_ = textButton(tixo::widgets::edr_cards::cardText(tixo::widgets::edr_cards::kPasteEnd),
                      QStringLiteral("paste_end"), this);
    connect(front_, &QPushButton::clicked, this, [this] {
      // A click handler cannot wait for a coroutine, so the task is handed to detach() and the
      // handler returns at once.
      tixo::detach(paste(true), QStringLiteral("ActivityContentsBoxUserWidget.pasteFront"));
    });
    connect(end_, &QPushButton::clicked, this,
            [this] { tixo::detach(paste(false), QStringLiteral("ActivityContentsBoxUserWidget.pasteEnd")); });
    buttonRow->addWidget(front_);
    buttonRow->addWidget(end_);
  }
  column->addLayout(buttonRow);

  memo_ = memoBox(tixo::widgets::edr_cards::shownMemo(response_->tComment), this);
  // The memo box is a child widget, so the card watches its events through a filter to catch the
  // double click.
  memo_->installEventFilter(this);
  column->addWidget(memo_);
}

bool ActivityContentsBoxUserWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_ && event->type() == QEvent::MouseButtonDblClick) {
    if (actions_.onOpen) actions_.onOpen();
    // Returning true ends the event here, so the label does not handle the double click as well.
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

// Stores one note and then runs the action for the side that was pasted. Everything up to the
// co_await runs with the card alive; after it, self decides whether members may still be used.
QCoro::Task<> ActivityContentsBoxUserWidget::paste(bool front) {
  if (pasting_ || !activityCode_) co_return;
  // Set before the first suspension, so a second call made while the note is being stored returns
  // at the guard above, whichever button it came from.
  pasting_ = true;
  front_->setEnabled(false);
  end_->setEnabled(false);
  // Nothing keeps the card alive while the coroutine is suspended; this pointer turns null if the
  // card is deleted in the meantime.
  QPointer<ActivityContentsBoxUserWidget> self(this);
  QPointer<EdrActivityContentProvider> notes(notes_);
  auto note = std::make_shared<EdrActivityContent>();
  note->no = QString();
  note->activitycode = *activityCode_;
  note->studentusercode = response_->userCode;
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  // With nobody logged in the note gets an empty writer code and is still sent.
  note->writerusercode = me ? me->userCode : QString();
  note->content = tixo::widgets::edr_cards::shownMemo(response_->tComment);
  note->displayorder = front ? -1 : 0;
  note->insertdate = tixo::DateTime::now();
  // Both dates come from one reading of the clock, so a new note has equal insert and modify
  // dates.
  note->modifydate = note->insertdate;
  note->del_yn = QStringLiteral("N");
  bool stored = false;
  if (notes) {
    try {
      auto storing = front ? notes->addActivityContentFront(note) : notes->addActivityContent(note);
      co_await storing;
      // Reached only when the wait ended without an exception; the result of the call is not
      // looked at. In the other cases stored stays false and the error snack is shown.
      stored = true;
    } catch (const std::exception& e) {
      tixoDebugEDR(QStringLiteral("ActivityContentsBoxUserWidget paste ERROR: ") +
                   QString::fromUtf8(e.what()));
    }
  }
  // Has to come before any member is touched. If the card is gone, neither the snack nor the
  // after-paste action runs, even when the note was stored.
  if (!self) co_return;
  // The buttons come back after success and failure alike, so a failed paste can be tried again.
  pasting_ = false;
  front_->setEnabled(true);
  end_->setEnabled(true);
  if (!stored) {
    tixo::widgets::showMySnackBar::showErrorSnackBar(
        this, tixo::widgets::edr_cards::cardText(tixo::widgets::edr_cards::kPasteFailed));
    co_return;
  }
  // The action may remove this card: nothing of it is read afterwards.
  const std::function<void()> after = front ? actions_.afterPasteFront : actions_.afterPasteEnd;
  // The function was copied into the coroutine's frame, so it stays valid while it runs even if it
  // deletes the card and actions_ with it.
  if (after) after();
}

// ---- the memo card ------------------------------------------------------------

EachStudentTComment::EachStudentTComment(UserPtr user, BoxUserResponsePtr response, QWidget* parent)
    : QFrame(parent),
      user_(user ? std::move(user) : std::make_shared<User>()),
      response_(response ? std::move(response) : std::make_shared<BoxUserResponse>()),
      memo_(tixo::widgets::edr_cards::shownMemo(response_->tComment)) {
  // user_ and response_ are non-null from here on, whatever was passed in, so the code below reads
  // them unchecked. memo_ is initialised from response_, which must therefore stay declared before
  // it in the class.
  cardLook(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(8);

  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  CommonProfileThumbImage::Options look;
  look.size = 36;
  head->addWidget(new CommonProfileThumbImage(user_->userImageThumb, look, this));
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  auto* name = new QLabel(getUserNameFromInfomation(user_), this);
  name->setObjectName(QStringLiteral("student_name"));
  name->setFont(tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
  names->addWidget(name);
  auto* date = new QLabel(tixo::widgets::edr_cards::cardText(tixo::widgets::edr_cards::kAnsweredLabel)
                              .arg(getLocalTimeFormatString(response_->modifyDate.toStoredString())),
                          this);
  date->setObjectName(QStringLiteral("answered_date"));
  date->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
  date->setStyleSheet(QStringLiteral("color: #707070;"));
  names->addWidget(date);
  head->addLayout(names, 1);
  auto* copyIcon = new QToolButton(this);
  copyIcon->setObjectName(QStringLiteral("copy_all"));
  copyIcon->setAutoRaise(true);
  copyIcon->setCursor(Qt::PointingHandCursor);
  copyIcon->setIcon(
      QIcon(VekoIcons::tinted(QStringLiteral("content_copy"), QColor(0x50, 0x50, 0x50), QSize(20, 20))));
  copyIcon->setToolTip(tixo::widgets::edr_cards::cardText(tixo::widgets::edr_cards::kCopyAllTooltip));
  // The button shows only an icon, so the tooltip's text also serves as its name for screen
  // readers.
  copyIcon->setAccessibleName(copyIcon->toolTip());
  connect(copyIcon, &QToolButton::clicked, this, [this] { copyMemo(); });
  head->addWidget(copyIcon);
  column->addLayout(head);

  auto* bar = new QHBoxLayout;
  auto* heading =
      new QLabel(tixo::widgets::edr_cards::cardText(tixo::widgets::edr_cards::kMemoHeading), this);
  heading->setObjectName(QStringLiteral("memo_heading"));
  heading->setFont(tixo::widgets::lib_veko_ui::vekoFont(13, QFont::Bold));
  bar->addWidget(heading);
  bar->addStretch(1);
  // Counts code points, not QString's UTF-16 units: two Korean syllables and one emoji outside the
  // basic plane give 3, where size() would give 4.
  auto* length = new QLabel(
      tixo::widgets::edr_cards::cardText(tixo::widgets::edr_cards::kLengthLabel).arg(memo_.toUcs4().size()),
      this);
  length->setObjectName(QStringLiteral("memo_length"));
  length->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
  length->setStyleSheet(QStringLiteral("color: #707070;"));
  bar->addWidget(length);
  QPushButton* copy = textButton(tixo::widgets::edr_cards::cardText(tixo::widgets::edr_cards::kCopy),
                                 QStringLiteral("copy"), this);
  connect(copy, &QPushButton::clicked, this, [this] { copyMemo(); });
  bar->addWidget(copy);
  column->addLayout(bar);
  column->addWidget(memoBox(memo_, this));
}

// Copies the text as shown, so a memo stored as "null" puts an empty text on the clipboard. memo_
// was taken in the constructor; a later change to the response does not reach it.
void EachStudentTComment::copyMemo() const {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(memo_);
}
