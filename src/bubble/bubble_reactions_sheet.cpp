/*
 * Builds and runs the reaction sheet, a child widget stretched over the whole window. open()
 * creates it in a fixed order, build, place, show, then records it in a single shared slot that
 * current() reads and that close() and the destructor clear. The sections are a snapshot of the
 * summary given at opening and are not updated afterwards. Window resizes, grip drags and title
 * taps all arrive through the one eventFilter, while a cancel button starts the takeBack
 * coroutine, which closes the sheet if the change was stored.
 */
#include "bubble/bubble_reactions_sheet.h"

#include "bubble/bubble_reactions.h"
#include "bubble/bubble_style.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/labels.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_thumbnail.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tixo::bubble {

namespace {

constexpr int kTopRadius = 16;
constexpr int kGripHeight = 24;
constexpr double kMinFraction = 0.3;
constexpr double kMaxFraction = 0.9;
constexpr QRgb kCheckGround = 0xFF4CAF50;
constexpr int kMaxCardWidth = 640;

// Returns a reference to the slot so callers can assign it as well as read it. The pointer does
// not own the sheet; the window does as its parent.
ReactionSheet*& openSheet() {
  static ReactionSheet* sheet = nullptr;
  return sheet;
}

QString myCode() {
  const UserPtr& me = VEKO_INTERFACE_INSTANCE().userinfo;
  return me ? me->userCode : QStringLiteral("0");
}

// The check mark of a section title: a white check in a filled circle.
class CheckBadge : public QWidget {
 public:
  // The radius fixes the widget's size and the icon is centred in it: radius 12 gives a 24 by 24
  // badge, and an icon of 14 starts at 12 - 7 = 5.
  CheckBadge(qreal radius, qreal icon, QWidget* parent) : QWidget(parent), radius_(radius), icon_(icon) {
    setFixedSize(int(2 * radius), int(2 * radius));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kCheckGround));
    p.drawEllipse(QRectF(rect()));
    const QPixmap check = bubbleIcon(QStringLiteral("check"), Qt::white, icon_);
    p.drawPixmap(QRectF(radius_ - icon_ / 2, radius_ - icon_ / 2, icon_, icon_), check,
                 QRectF(QPointF(0, 0), check.size()));
  }

 private:
  qreal radius_;
  qreal icon_;
};

// The grip at the top of the card; dragging it changes the card's height.
class Grip : public QWidget {
 public:
  explicit Grip(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kGripHeight);
    setCursor(Qt::SizeVerCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // The bar is 36 wide and centred: on a card 640 wide it runs from 302 to 338.
    p.drawRoundedRect(QRectF(width() / 2.0 - 18, 9, 36, 5), 2.5, 2.5);
  }
};

}  // namespace

ReactionSheet* ReactionSheet::open(QWidget* over, ChatMessagePtr message,
                                   const QList<EmotionGroup>& summary) {
  // Filtered before the checks, so a summary whose groups have no users opens nothing and leaves a
  // sheet that is already open alone.
  const QList<EmotionGroup> groups = shownGroups(summary);
  QWidget* window = over ? over->window() : nullptr;
  if (!window || !message || groups.isEmpty()) return nullptr;
  // Closing the old sheet empties the slot at once but deletes the widget later, so its destructor
  // can run after the new sheet has been recorded.
  if (ReactionSheet* old = openSheet()) old->close();
  auto* sheet = new ReactionSheet(window, std::move(message));
  sheet->build(groups);
  // The sheet belongs to the screen that opened it, not to the window.
  if (over != window) connect(over, &QObject::destroyed, sheet, &ReactionSheet::close);
  // Has to follow build(), as place() returns early without a card, and precedes show() so the
  // sheet first appears at its final size.
  sheet->place();
  sheet->show();
  sheet->raise();
  openSheet() = sheet;
  return sheet;
}

ReactionSheet* ReactionSheet::current() { return openSheet(); }

ReactionSheet::ReactionSheet(QWidget* window, ChatMessagePtr message)
    : QWidget(window), message_(std::move(message)) {
  setObjectName(QStringLiteral("reactionSheet"));
  // The ground is painted translucent, so the system background must not be drawn under it or the
  // room would be hidden.
  setAttribute(Qt::WA_NoSystemBackground);
  // A child is not resized along with its parent by itself; watching the window lets eventFilter
  // call place() again.
  window->installEventFilter(this);
}

ReactionSheet::~ReactionSheet() {
  // Covers a sheet destroyed with its window without close(). The comparison protects a newer
  // sheet that has taken the slot while this one waited for deletion.
  if (openSheet() == this) openSheet() = nullptr;
}

void ReactionSheet::build(const QList<EmotionGroup>& groups) {
  card_ = new QWidget(this);
  card_->setObjectName(QStringLiteral("reactionSheetCard"));
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  grip_ = new Grip(card_);
  grip_->installEventFilter(this);
  column->addWidget(grip_);

  scroll_ = new QScrollArea(card_);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Lets the content follow the card's width; the vertical scrolling then depends on the sections'
  // height alone.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 1px 2px 1px; }"
      "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 60); border-radius: 3px; min-height: 32px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("reactionSheetContent"));
  content->setStyleSheet(QStringLiteral("#reactionSheetContent { background: white; }"));
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(16, 0, 16, 16);
  list->setSpacing(4);

  const QString me = myCode();
  const UserPtr& signedIn = VEKO_INTERFACE_INSTANCE().userinfo;
  const QString groupcode = signedIn ? signedIn->groupCode : QString();
  for (const EmotionGroup& g : groups) {
    Section section;
    section.expression = g.expression;
    section.members = g.usercodes;

    // The title: the symbol and "n명" in grey, 8 apart; a tap folds it.
    auto* title = new QWidget(content);
    title->setObjectName(QStringLiteral("reactionSectionTitle"));
    title->setCursor(Qt::PointingHandCursor);
    // eventFilter reads this property back to learn which section was tapped, and recognises a
    // title by the object name set above. Both must stay in step with it.
    title->setProperty("expression", g.expression);
    // A plain QWidget has no clicked signal, so taps are caught through the sheet's filter.
    title->installEventFilter(this);
    title->setMinimumHeight(40);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 8, 0, 8);
    titleRow->setSpacing(8);
    if (isCheckMark(g.expression)) {
      titleRow->addWidget(new CheckBadge(12, 14, title));
    } else {
      auto* symbol = new QLabel(g.expression, title);
      symbol->setFont(bubbleFont(20));
      titleRow->addWidget(symbol);
    }
    if (g.usercodes.size() > 1) {
      auto* count = new QLabel(getCountedLabel(QStringLiteral("people_count"), g.usercodes.size()), title);
      count->setFont(widgets::lib_veko_ui::vekoFont(14));
      count->setStyleSheet(QStringLiteral("color: #8A8A8A;"));
      titleRow->addWidget(count);
    }
    titleRow->addStretch(1);
    list->addWidget(title);
    section.title = title;

    auto* body = new QWidget(content);
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(4, 0, 0, 8);
    lines->setSpacing(6);
    for (const QString& code : g.usercodes) {
      // The user may come back null. The line is still built, with an empty picture path, so the
      // number of lines matches the count in the title.
      const UserPtr user = VEKO_INTERFACE_INSTANCE().PickUserFromPool(groupcode, code, true);
      auto* line = new QWidget(body);
      line->setObjectName(QStringLiteral("reactionMember"));
      auto* row = new QHBoxLayout(line);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(5);
      row->addWidget(widgets::lib_veko_ui::commonProfileThumbImageWidget(
          user ? user->userImageThumb : QString(), 1, std::nullopt, {}, 1, 34, line));
      auto* name = new QLabel(foundation::lib_veko_data_foundation::getUserNameFromInfomation(user), line);
      name->setFont(widgets::lib_veko_ui::vekoFont(14));
      // Display names are free text; without this QLabel would guess the format and could render a
      // name containing tags as rich text.
      name->setTextFormat(Qt::PlainText);
      row->addWidget(name, 1);
      if (code == me) {
        auto* cancel = new QPushButton(getLocalizedLabel(QStringLiteral("cancel")), line);
        cancel->setObjectName(QStringLiteral("reactionCancel"));
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setFont(widgets::lib_veko_ui::vekoFont(13));
        cancel->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid #D0D0D0; border-radius: 12px; padding: 3px 12px; "
                           "background: white; color: #505050; } QPushButton:pressed { background: #EEE; }"));
        // Copied because g refers to an element of the caller's list, which is gone by the time
        // the button is clicked.
        const QString expression = g.expression;
        connect(cancel, &QPushButton::clicked, this, [this, expression] {
          // A slot cannot await, so the task is detached and takeBack handles its own ending.
          tixo::detach(takeBack(expression), QStringLiteral("reaction sheet: take back"));
        });
        row->addWidget(cancel);
        section.cancel = cancel;
      }
      lines->addWidget(line);
    }
    list->addWidget(body);
    section.body = body;
    sections_ << section;
  }
  // Takes up the spare height, so folded sections stay at the top instead of spreading over the
  // card.
  list->addStretch(1);
  scroll_->setWidget(content);
  column->addWidget(scroll_, 1);
}

QStringList ReactionSheet::sections() const {
  QStringList out;
  for (const Section& s : sections_) out << s.expression;
  return out;
}

QStringList ReactionSheet::membersOf(const QString& expression) const {
  for (const Section& s : sections_)
    if (s.expression == expression) return s.members;
  return {};
}

// Null has two causes: the sheet has no section for the symbol, or the user was not among its
// members when the sheet was built.
QPushButton* ReactionSheet::cancelButton(const QString& expression) const {
  for (const Section& s : sections_)
    if (s.expression == expression) return s.cancel;
  return nullptr;
}

// A hidden body takes no space in the layout, so the sections below move up. An unknown symbol
// changes nothing.
void ReactionSheet::toggleSection(const QString& expression) {
  for (Section& s : sections_)
    if (s.expression == expression && s.body) s.body->setVisible(!s.body->isVisible());
}

// Asks for the body's own hidden flag, so the answer does not depend on whether the sheet itself
// is on screen.
bool ReactionSheet::isSectionOpen(const QString& expression) const {
  for (const Section& s : sections_)
    if (s.expression == expression && s.body) return !s.body->isHidden();
  return false;
}

void ReactionSheet::setHeightFraction(double fraction) {
  // Out-of-range values are pulled to the nearest limit: 0.05 becomes 0.3 and 1.0 becomes 0.9.
  fraction_ = std::clamp(fraction, kMinFraction, kMaxFraction);
  place();
}

// Recomputes everything from the window's present size, so opening, resizing and dragging share
// it. With a window of 1000 by 800 and a fraction of 0.5 the card is 640 by 400 at (180, 400); a
// window 400 wide gives a card of full width at x = 0.
void ReactionSheet::place() {
  QWidget* window = parentWidget();
  if (!window || !card_) return;
  setGeometry(window->rect());
  const int h = int(window->height() * fraction_);
  // A wide window keeps the sheet at a reading width, centred.
  const int w = std::min(window->width(), kMaxCardWidth);
  card_->setGeometry((window->width() - w) / 2, window->height() - h, w, h);
  // Round top corners on a white card.
  // (the rounded box reaches past the card's bottom, so only its top
  // corners are round)
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, card_->width(), card_->height() + 2 * kTopRadius), kTopRadius, kTopRadius);
  // The mask clips the card's children too, so the grip and the list cannot paint over the
  // corners. It depends on the card's size and so is rebuilt on every call.
  card_->setMask(QRegion(path.toFillPolygon().toPolygon()));
  card_->setAutoFillBackground(true);
  QPalette pal = card_->palette();
  pal.setColor(QPalette::Window, Qt::white);
  card_->setPalette(pal);
}

void ReactionSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 90));
}

// Presses on the card that no child handled also end up here, hence the test against the card's
// geometry. Accepting the event in both cases keeps it from passing on to the window behind.
void ReactionSheet::mousePressEvent(QMouseEvent* event) {
  // A tap on the dimmed ground closes the sheet.
  if (card_ && !card_->geometry().contains(event->position().toPoint())) close();
  event->accept();
}

bool ReactionSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    place();
    // Not consumed: the window still has to handle its own resize.
    return false;
  }
  if (watched == grip_) {
    if (event->type() == QEvent::MouseButtonPress) {
      dragging_ = true;
      return true;
    }
    if (event->type() == QEvent::MouseMove && dragging_ && parentWidget()) {
      const auto* e = static_cast<QMouseEvent*>(event);
      // The grip moves while it is dragged, so its local coordinates would shift under the
      // pointer. The global position mapped to the sheet gives a height measured from the window's
      // top.
      const QPoint at = mapFromGlobal(e->globalPosition().toPoint());
      const double h = parentWidget()->height();
      // The card reaches from the pointer to the window's bottom: at y = 200 in a window 800 high
      // the fraction is 600 / 800 = 0.75.
      if (h > 0) setHeightFraction((h - at.y()) / h);
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      dragging_ = false;
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    if (auto* w = qobject_cast<QWidget*>(watched);
        w && w->objectName() == QLatin1String("reactionSectionTitle")) {
      toggleSection(w->property("expression").toString());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QCoro::Task<> ReactionSheet::takeBack(QString expression) {
  // One flag for the whole sheet, so a second click on this or another cancel button sends nothing
  // while a request is pending.
  if (busy_) co_return;
  busy_ = true;
  // The sheet can be deleted while the request is under way. After the await no member may be
  // touched until this pointer has been checked.
  QPointer<ReactionSheet> self(this);
  auto taking = takeBackReaction(message_, expression);
  const bool stored = co_await taking;
  if (!self) co_return;
  busy_ = false;
  // A refused take-back leaves the sheet open and the pill as it was.
  if (stored) close();
}

// Has the name of QWidget::close, which is not virtual, so a call through a QWidget pointer does
// not come here.
void ReactionSheet::close() {
  // Several paths can lead here, such as a tap on the ground, the opener's destruction or a
  // finished take-back; the flag makes closed() fire at most once.
  if (closing_) return;
  closing_ = true;
  // Cleared before the signal, so a receiver of closed() finds no current sheet and may open
  // another.
  if (openSheet() == this) openSheet() = nullptr;
  hide();
  Q_EMIT closed();
  // Deferred because close() can run inside the sheet's own mouse handler, which must still return
  // into a living object.
  deleteLater();
}

}  // namespace tixo::bubble
