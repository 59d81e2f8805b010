/*
 * Shows the meals of one day as cards and follows the arrows, the day picker and the server's
 * answers. After construction the wanted day changes only in showDay, which starts a read at once
 * or, on a hidden page, leaves it to showEvent. startLoad first puts up the meals kept in the
 * interface holder and then runs load, whose generation number lets a later read overrule an
 * earlier one. day_ is the wanted day and shownDay_ the one on screen; comparing them tells
 * whether a read or the waiting view is needed.
 */
#include "schoollife/meal_page.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "schoollife/meal_card.h"
#include "schoollife/meal_rules.h"
#include "schoollife/schoollife_hooks.h"
#include "state/model_wrappers.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace tixo::schoollife {

namespace {

constexpr QRgb kMutedColor = 0xFF8A8F98u;
constexpr QRgb kPageColor = 0xFFF6F7F9u;
constexpr int kMargin = 16;
constexpr int kIconSize = 22;

QString myUserCode() {
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  return me ? me->userCode : QStringLiteral("0");
}

QToolButton* iconButton(const QString& icon, const QString& label, const QString& objectName,
                        QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setAccessibleName(label);
  button->setToolTip(label);
  button->setIcon(QIcon(VekoIcons::tinted(icon, Qt::black, QSize(kIconSize, kIconSize))));
  button->setIconSize(QSize(kIconSize, kIconSize));
  return button;
}

// The arguments are taken by value so that they live in the coroutine frame and don't refer to
// locals of the caller while the picker is open.
QCoro::Task<> showPicker(MealDayPicker* picker, QPointer<QWidget> context, QDate day, MealMarkers markers,
                         std::function<void(QDate)> onDay) {
  auto showing = picker->show(context, day, std::move(markers), std::move(onDay));
  co_await showing;
}

}  // namespace

MealPage::MealPage(GroupMainPtr group, QWidget* parent) : QWidget(parent), group_(std::move(group)) {
  setObjectName(QStringLiteral("meal_page"));
  // Worked out once, and false without a group; every card built later gets the same answer.
  mealAdmin_ = group_ && isMealAdmin(*group_, myUserCode());
  day_ = schoolDayOf(DateTime::now());

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(kMargin - 6, 6, kMargin - 6, 6);
  previous_ = iconButton(QStringLiteral("schoollife_chevron_left"), getLocalizedLabel(QStringLiteral("전날")),
                         QStringLiteral("meal_previous_day"), this);
  next_ = iconButton(QStringLiteral("chevron_right"), getLocalizedLabel(QStringLiteral("다음날")),
                     QStringLiteral("meal_next_day"), this);
  dayLabel_ = new QLabel(this);
  dayLabel_->setObjectName(QStringLiteral("meal_day"));
  dayLabel_->setFont(widgets::lib_veko_ui::vekoFont(16, QFont::Bold));
  calendar_ =
      iconButton(QStringLiteral("schoollife_calendar"), getLocalizedLabel(QStringLiteral("날짜 선택")),
                 QStringLiteral("meal_calendar"), this);
  header->addWidget(previous_);
  header->addWidget(dayLabel_);
  header->addWidget(next_);
  header->addStretch(1);
  header->addWidget(calendar_);
  column->addLayout(header);
  // day_ is read at the moment of the click, so quick taps move on day by day even while an
  // earlier read is running.
  connect(previous_, &QToolButton::clicked, this, [this] { choose(day_.addDays(-1)); });
  connect(next_, &QToolButton::clicked, this, [this] { choose(day_.addDays(1)); });
  connect(calendar_, &QToolButton::clicked, this,
          [this] { tixo::detach(openDayPicker(), QStringLiteral("meal day picker")); });

  auto* body = new QWidget(this);
  stack_ = new QStackedLayout(body);
  // The order of the three addWidget calls on stack_ fixes the indexes used elsewhere: 0 waiting,
  // 1 cards, 2 no meals. Adding a page in between would break load, showArticles and showsNoMeal.
  stack_->addWidget(whileProcessing(true, body));
  auto* scroll = new QScrollArea(body);
  scroll->setObjectName(QStringLiteral("meal_scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  cardsBox_ = new QWidget(scroll);
  cardsBox_->setAutoFillBackground(true);
  QPalette palette = cardsBox_->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kPageColor));
  cardsBox_->setPalette(palette);
  cardsColumn_ = new QVBoxLayout(cardsBox_);
  cardsColumn_->setContentsMargins(kMargin, 8, kMargin, kMargin);
  cardsColumn_->setSpacing(12);
  // The stretch stays the last item and pushes the cards to the top; showArticles inserts in front
  // of it.
  cardsColumn_->addStretch(1);
  scroll->setWidget(cardsBox_);
  stack_->addWidget(scroll);
  noMeal_ = new QLabel(getLocalizedLabel(QStringLiteral("no_meal_info_message")), body);
  noMeal_->setObjectName(QStringLiteral("meal_none"));
  noMeal_->setAlignment(Qt::AlignCenter);
  noMeal_->setFont(widgets::lib_veko_ui::vekoFont(14));
  noMeal_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kMutedColor).name()));
  stack_->addWidget(noMeal_);
  column->addWidget(body, 1);
  dayLabel_->setText(mealDayLabel(day_));
}

bool MealPage::showsNoMeal() const { return stack_->currentIndex() == 2; }

void MealPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // shownDay_ starts as an invalid date, which differs from any real day, so the first show reads.
  // Showing the page again with its day already loaded doesn't.
  if (!loading_ && shownDay_ != day_) startLoad();
}

void MealPage::showDay(const QDate& day) {
  if (!day.isValid()) return;
  day_ = day;
  dayLabel_->setText(mealDayLabel(day_));
  if (isVisible()) {
    startLoad();
  } else {
    // An invalid shownDay_ makes the comparison in showEvent fail, so the day is read on the next
    // show, even if it is the same day as before.
    shownDay_ = QDate();
  }
}

// Used for the user's own choices. A caller of showDay gets no dayChosen back, so two pages that
// follow each other don't answer in a loop.
void MealPage::choose(const QDate& day) {
  showDay(day);
  Q_EMIT dayChosen(day);
}

void MealPage::startLoad() {
  const QString groupCode = group_ ? group_->groupCode : QString();
  // The kept meals of the day show at once; the fresh ones follow.
  if (std::optional<QList<tixo::Json>> kept =
          bufferedMeals(VEKO_INTERFACE_INSTANCE().mealDataBuffer, groupCode, day_)) {
    showArticles(*kept);
    // Set before load starts, because load puts up the waiting view when shownDay_ differs from
    // its day and would cover the kept cards.
    shownDay_ = day_;
  }
  // Raised first, so the new load carries the current number and all loads still waiting are
  // outdated from here on.
  tixo::detach(load(day_, ++generation_), QStringLiteral("meal read"));
}

QCoro::Task<> MealPage::load(QDate day, quint64 generation) {
  QPointer<MealPage> self(this);
  const QString groupCode = group_ ? group_->groupCode : QString();
  // Counts reads that were started, also those whose answer is dropped later.
  ++reads_;
  loading_ = true;
  // A QCoro task runs at once up to its first wait, so this view is up before startLoad returns.
  if (shownDay_ != day) stack_->setCurrentIndex(0);
  QList<tixo::Json> articles;
  bool read = true;
  try {
    auto asking = models::model_group::getMealArticles(myUserCode(), groupCode, mealDayText(day));
    articles = co_await asking;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("meal answer unreadable: ") + QString::fromUtf8(e.what()));
    read = false;
  }
  // Two quick taps start reads 1 and 2. When answer 1 arrives, generation_ is 2 and it is dropped.
  // loading_ stays up then, because it belongs to read 2. self has to be tested first, since
  // generation_ is a member.
  if (!self || generation != generation_) co_return;
  loading_ = false;
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  // Looked up after the wait and not before it, so that changes to the buffer made in the meantime
  // count.
  const std::optional<QList<tixo::Json>> kept = bufferedMeals(holder.mealDataBuffer, groupCode, day);
  // An empty or unreadable answer never wipes the meals the page keeps.
  const bool keepHeld = (!read || articles.isEmpty()) && kept && !kept->isEmpty();
  if (keepHeld) {
    showArticles(*kept);
  } else {
    // Reached with fresh meals, or when nothing is kept for the day; in the second case an empty
    // list is stored and the page for no meals shows.
    holder.setMealDataBuffer(mealBufferEntry(groupCode, day, articles));
    showArticles(articles);
  }
  shownDay_ = day;
  Q_EMIT loaded();
}

void MealPage::showArticles(const QList<tixo::Json>& articles) {
  for (MealCard* card : std::as_const(cards_)) {
    // A card may still be in the middle of emitting photosChanged when it is replaced, so it is
    // deleted only once control is back in the event loop. Hiding it takes it off the screen until
    // then.
    card->hide();
    card->deleteLater();
  }
  cards_.clear();
  for (const tixo::Json& article : articles) {
    auto* card = new MealCard(article, group_, mealAdmin_, cardsBox_);
    // A stored photo change reads the whole day again, since a card doesn't update its own
    // article.
    connect(card, &MealCard::photosChanged, this, [this] { startLoad(); });
    // count() - 1 is the place of the stretch: 0 in an empty column, so cards keep the order of
    // the articles. Old cards awaiting deletion still count, but the place remains right before
    // the stretch.
    cardsColumn_->insertWidget(cardsColumn_->count() - 1, card);
    cards_ << card;
  }
  stack_->setCurrentIndex(cards_.isEmpty() ? 2 : 1);
}

QCoro::Task<> MealPage::openDayPicker() {
  // Only one picker at a time; the flag falls when the picker's coroutine has ended.
  if (picking_) co_return;
  MealDayPicker* picker = mealDayPicker();
  if (!picker) {
    tixoDebugPrint(QStringLiteral("meal day picker not installed"));
    co_return;
  }
  QPointer<MealPage> self(this);
  picking_ = true;
  MealMarkers markers;
  // Only the day on screen gets markers, one name per card, because the page knows the meals of no
  // other day.
  for (MealCard* card : std::as_const(cards_))
    markers[shownDay_] << tixo::valueText(card->article(), "description");
  // The callback holds a guarded pointer, as the picker can report a day after the page is gone.
  auto showing = showPicker(picker, QPointer<QWidget>(this), day_, markers, [self](QDate day) {
    if (self) self->choose(day);
  });
  co_await showing;
  if (self) picking_ = false;
}

}  // namespace tixo::schoollife
