/*
 * Shows one board as a list that is read on first show and on retry. Control runs from showEvent
 * or a retry button through reload to load, which awaits the page and hands the result to
 * takeRows; that sets the rows and the state, and present turns both into what is on screen. The
 * calendar differs in keeping the whole board in rows_ and giving the model only the month in
 * month_, so paging asks for nothing. Code that changes rows_ or state_ must call present
 * afterwards, or the screen stays as it was.
 */
#include "announcements/board_view.h"

#include "announcements/announcement_detail_view.h"
#include "announcements/board_fetch.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tixo::announcements {

namespace {

// QRgb values put the alpha byte first, so the leading FF makes these colours opaque.
constexpr QRgb kNoInfoColor = 0xFF8A8F98u;
constexpr QRgb kStripColor = 0xFFF6F7F9u;
constexpr QRgb kRetryColor = widgets::lib_veko_ui::kVekoMainColor;
constexpr int kMonthIconSize = 22;

QString noInfoText() { return getLocalizedLabel(QStringLiteral("no_info_message")); }

QPushButton* retryButtonOf(QWidget* parent) {
  auto* button = new QPushButton(getLocalizedLabel(QStringLiteral("retry")), parent);
  // The strip's button and the one on the empty page share this object name, so a search by name
  // can find either; retryButton() tells which one applies.
  button->setObjectName(QStringLiteral("board_retry"));
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(widgets::lib_veko_ui::vekoFont(13, QFont::Medium));
  // Both %1 marks are filled by the single arg() call, so text and border keep the same colour.
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                     " border-radius: 14px; padding: 4px 16px; }")
          .arg(QColor::fromRgba(kRetryColor).name()));
  return button;
}

QToolButton* monthButton(const QString& icon, const QString& label, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  // The button shows only an icon, so this name is what a screen reader has to announce.
  button->setAccessibleName(label);
  button->setIcon(QIcon(VekoIcons::tinted(icon, Qt::black, QSize(kMonthIconSize, kMonthIconSize))));
  button->setIconSize(QSize(kMonthIconSize, kMonthIconSize));
  return button;
}

// Keeping the month as its first day makes paging exact: a step back from 31 March would land on
// the last day of February, and a step forward from there would not return to the 31st.
QDate firstOfMonth(const QDate& day) { return QDate(day.year(), day.month(), 1); }

}  // namespace

QString boardLabelKey(Board board) {
  switch (board) {
    case Board::notice:
      return QStringLiteral("announcement_general_label");
    case Board::newsletter:
      return QStringLiteral("announcement_home_label");
    case Board::calendar:
      return QStringLiteral("announcement_schedule_label");
  }
  return {};
}

// The family is held as a bare pointer that load() and openRow() use later, so it must outlive the
// view. Nothing is fetched here; the first read waits for showEvent.
BoardView::BoardView(Board board, std::optional<QUrl> address, const SiteFamily* family, bool showWriter,
                     QWidget* parent)
    : QWidget(parent), board_(board), address_(std::move(address)), family_(family), showWriter_(showWriter) {
  setObjectName(QStringLiteral("board_view"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  if (board_ == Board::calendar) {
    // The time is made local before its month is taken, since around midnight at a month's end UTC
    // and local time can name different months.
    const tixo::DateTime today = VEKO_INTERFACE_PROVIDER::_todayObject().toLocal();
    month_ = QDate(today.year(), today.month(), 1);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(BoardRowDelegate::kSideMargin, 6, BoardRowDelegate::kSideMargin, 6);
    previousMonth_ = monthButton(QStringLiteral("announce_chevron_left"), QStringLiteral("이전 달"), this);
    previousMonth_->setObjectName(QStringLiteral("calendar_previous_month"));
    nextMonth_ = monthButton(QStringLiteral("chevron_right"), QStringLiteral("다음 달"), this);
    nextMonth_->setObjectName(QStringLiteral("calendar_next_month"));
    monthLabel_ = new QLabel(this);
    monthLabel_->setObjectName(QStringLiteral("calendar_month"));
    monthLabel_->setAlignment(Qt::AlignCenter);
    monthLabel_->setFont(widgets::lib_veko_ui::vekoFont(16, QFont::Bold));
    header->addWidget(previousMonth_);
    header->addWidget(monthLabel_, 1);
    header->addWidget(nextMonth_);
    column->addLayout(header);
    connect(previousMonth_, &QToolButton::clicked, this, [this] { showMonth(month_.addMonths(-1)); });
    connect(nextMonth_, &QToolButton::clicked, this, [this] { showMonth(month_.addMonths(1)); });
  }

  auto* body = new QWidget(this);
  stack_ = new QStackedLayout(body);
  // The order in which pages are added fixes their numbers: 0 is the spinner, 1 the list with its
  // strip, 2 the empty page. present(), retryButton() and showsNoInfo() use these numbers, so a
  // new page has to go last or they must change too.
  stack_->addWidget(whileProcessing(true, body));

  auto* listPage = new QWidget(body);
  auto* listColumn = new QVBoxLayout(listPage);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(0);
  list_ = new QListView(listPage);
  list_->setObjectName(QStringLiteral("board_list"));
  list_->setFrameShape(QFrame::NoFrame);
  // The view may then measure one row and use that size for the rest, which holds only while the
  // delegate gives every row the same height.
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setMouseTracking(true);
  model_ = new BoardListModel(list_);
  delegate_ = new BoardRowDelegate(
      board_ == Board::calendar ? BoardRowDelegate::Style::calendarDay : BoardRowDelegate::Style::post,
      showWriter_, list_);
  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
  listColumn->addWidget(list_, 1);

  strip_ = new QWidget(listPage);
  strip_->setObjectName(QStringLiteral("board_failure_strip"));
  // A plain child widget lets its parent's background show through; this makes it paint the Window
  // colour set below.
  strip_->setAutoFillBackground(true);
  QPalette stripPalette = strip_->palette();
  stripPalette.setColor(QPalette::Window, QColor::fromRgba(kStripColor));
  strip_->setPalette(stripPalette);
  auto* stripRow = new QHBoxLayout(strip_);
  stripRow->setContentsMargins(BoardRowDelegate::kSideMargin, 8, BoardRowDelegate::kSideMargin, 8);
  auto* stripText = new QLabel(noInfoText(), strip_);
  stripText->setFont(widgets::lib_veko_ui::vekoFont(13));
  stripText->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kNoInfoColor).name()));
  stripRetry_ = retryButtonOf(strip_);
  stripRow->addWidget(stripText, 1);
  stripRow->addWidget(stripRetry_);
  strip_->hide();
  listColumn->addWidget(strip_);
  stack_->addWidget(listPage);

  stack_->addWidget(buildNoInfo(&retry_, &noInfo_));
  column->addWidget(body, 1);

  connect(retry_, &QPushButton::clicked, this, &BoardView::reload);
  connect(stripRetry_, &QPushButton::clicked, this, &BoardView::reload);
  // The state is still idle, so this call only writes the month label and leaves the stack on the
  // spinner.
  if (board_ == Board::calendar) showMonth(month_);
}

// Builds the empty page and hands its button and label back through the two pointers, which must
// not be null. The widgets belong to the page.
QWidget* BoardView::buildNoInfo(QPushButton** retry, QLabel** text) {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("board_no_info"));
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  *text = new QLabel(noInfoText(), page);
  (*text)->setAlignment(Qt::AlignCenter);
  (*text)->setFont(widgets::lib_veko_ui::vekoFont(14));
  (*text)->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kNoInfoColor).name()));
  column->addWidget(*text);
  column->addSpacing(12);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  *retry = retryButtonOf(page);
  row->addWidget(*retry);
  row->addStretch(1);
  column->addLayout(row);
  column->addStretch(2);
  return page;
}

QPushButton* BoardView::retryButton() const {
  // isHidden() tells whether the strip itself was hidden, whatever its parents do, so the answer
  // is right even before the view is on screen. isVisible() would be false then.
  return stack_->currentIndex() == 1 && !strip_->isHidden() ? stripRetry_ : retry_;
}

bool BoardView::showsNoInfo() const {
  return stack_->currentIndex() == 2 || (stack_->currentIndex() == 1 && !strip_->isHidden());
}

void BoardView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show reads the board. Later shows, such as a return to the tab, find another
  // state and keep what is there, even after a failure.
  if (state_ == State::idle) reload();
}

void BoardView::reload() {
  if (state_ == State::loading) return;
  tixo::detach(load(), QStringLiteral("school board read"));
}

QCoro::Task<> BoardView::load() {
  // The view can be destroyed while the coroutine waits, and this guarded pointer then turns null.
  // It lives in the coroutine and not in the view, so it can still be asked.
  QPointer<BoardView> self(this);
  const quint64 generation = ++generation_;
  if (!address_ || !family_) {
    // The school's site is not one this client reads: nothing is asked.
    state_ = State::failed;
    present();
    Q_EMIT loaded();
    co_return;
  }
  state_ = State::loading;
  present();
  ++requests_;
  auto loading = loadBoard(*address_, family_->rowsOf(board_));
  std::optional<QList<BoardRow>> rows = co_await loading;
  // The pointer is tested first because generation_ is a member and may be read only while the
  // view lives. The number differs when a newer load has begun, which can happen if takeRows() is
  // called from outside during a read; the older result is then dropped.
  if (!self || generation != generation_) co_return;
  takeRows(std::move(rows));
}

// No value means the read failed, and the rows of an earlier read stay. An empty list is a
// successful read of a board without posts and replaces them.
void BoardView::takeRows(std::optional<QList<BoardRow>> rows) {
  if (rows) {
    rows_ = *std::move(rows);
    state_ = State::shown;
  } else {
    state_ = State::failed;
  }
  present();
  Q_EMIT loaded();
}

void BoardView::present() {
  if (state_ == State::loading && rows_.isEmpty()) {
    stack_->setCurrentIndex(0);
    return;
  }
  // A strip left by an earlier failure also stays until the new read ends.
  if (state_ == State::loading) return;  // the rows stay while they are read again
  if (board_ == Board::calendar) {
    showMonthRows();
  } else {
    // After a failed read rows_ is unchanged, so the model is not set again and the list is left
    // undisturbed.
    if (state_ == State::shown || model_->rows() != rows_) model_->setRows(rows_);
  }
  // For the calendar the model is counted and not rows_, because a month can be empty while the
  // board has entries in others.
  const bool noRows = board_ == Board::calendar ? model_->rowCount() == 0 : rows_.isEmpty();
  if (state_ == State::failed && rows_.isEmpty()) {
    retry_->show();
    stack_->setCurrentIndex(2);
    return;
  }
  strip_->setVisible(state_ == State::failed);
  // After a good read there is nothing to retry, so the button hides. After a failed one it stays,
  // as this page covers the strip that holds the other button.
  if (noRows) {
    // A board read without posts, or a month without entries.
    retry_->setVisible(state_ == State::failed);
    stack_->setCurrentIndex(2);
    return;
  }
  stack_->setCurrentIndex(1);
}

void BoardView::showMonth(const QDate& month) {
  if (!month.isValid()) return;
  month_ = firstOfMonth(month);
  if (monthLabel_) monthLabel_->setText(QStringLiteral("%1년 %2월").arg(month_.year()).arg(month_.month()));
  // Before the first read there are no rows to filter, and during a read the present() that ends
  // it uses the month set here.
  if (state_ == State::shown || state_ == State::failed) present();
}

void BoardView::showMonthRows() {
  QList<BoardRow> shown;
  for (const BoardRow& row : std::as_const(rows_)) {
    // An entry without a readable date appears in no month. A range counts by its first day:
    // "2024-03-30 ~ 2024-04-02" is listed in March only.
    const std::optional<QDate> day = leadingDate(row.date);
    if (day && day->year() == month_.year() && day->month() == month_.month()) shown << row;
  }
  // A stable sort keeps entries of the same day in the order of the page. The rows passed the
  // filter above, so each has a date and the fallback does not come into play.
  std::stable_sort(shown.begin(), shown.end(), [](const BoardRow& a, const BoardRow& b) {
    return leadingDate(a.date).value_or(QDate()) < leadingDate(b.date).value_or(QDate());
  });
  if (model_->rows() != shown) model_->setRows(std::move(shown));
}

void BoardView::openRow(int row) {
  if (row < 0 || row >= model_->rowCount() || !family_) return;
  // The number counts rows of the model and not of rows_; in the calendar the two differ, as the
  // model holds one month.
  const BoardRow& picked = model_->rowAt(row);
  if (picked.link.isEmpty()) {
    tixoDebugPrint(QStringLiteral("school board row without an address to open: ") + picked.title);
    return;
  }
  tixo::shell::navigator().push(
      tixo::routes::AnnouncementDetailArgs{.row = picked,
                                           .selectors = family_->detail,
                                           .boardLabel = getLocalizedLabel(boardLabelKey(board_)),
                                           .showWriter = showWriter_});
}

}  // namespace tixo::announcements
