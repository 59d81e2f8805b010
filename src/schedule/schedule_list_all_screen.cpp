/*
 * Sorts schedules into ending soon, today and upcoming and shows them as one list of cards with
 * section chips, header switches and floating buttons. The free functions at the top do the
 * sorting and pick the row closest to now; the screen's rebuild() feeds them and turns the result
 * into chips and cards. User switches, the minute ticker and provider changes alter a few flags or
 * lists and then call rebuild(), which makes the cards anew. Selection, focus and bounce are
 * stored as positions in displayed_, so they mean something only for the list as last built. The
 * scroll offset is carried over separately, through pendingScroll_.
 */
#include "schedule/schedule_list_all_screen.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/model_group.h"
#include "schedule/minute_ticker.h"
#include "schedule/schedule_calendar.h"
#include "schedule/schedule_item_card.h"
#include "schedule/schedule_latch.h"
#include "schedule/schedule_screens.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_panels.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tixo::schedule::schedule_overview {

namespace {

// Microseconds in one minute, the unit that the sort keys below are reduced to.
constexpr qint64 kMinuteUs = 60LL * 1000 * 1000;
constexpr qint64 kMinutesPerDay = 1440;

// Integer division drops the fraction towards zero, so 90 seconds give 1 and both 59 seconds and
// -59 seconds give 0. Two schedules within the same minute can therefore tie, and the comparators
// need a further rule for them or a stable sort.
qint64 wholeMinutes(std::chrono::microseconds d) { return d.count() / kMinuteUs; }

// Local midnight of the day that now falls in. Section limits are compared with this, not with
// now, so a schedule does not change section in the middle of the day. If no local time can be
// made from the fields, now itself is the limit.
tixo::DateTime todayMidnight(const tixo::DateTime& now) {
  const auto f = now.toLocal().fields();
  return tixo::DateTime::local(f.year, f.month, f.day).value_or(now);
}

// Compares UTF-16 code units, not the user's language order, so "B" sorts before "a". It serves as
// the last tie-break and keeps equal dates in a repeatable order.
bool titleBefore(const VekoSchedulePtr& a, const VekoSchedulePtr& b) {
  return QStringView(a->title).compare(QStringView(b->title), Qt::CaseSensitive) < 0;
}

// Joins the day of the end with the clock time of the start. A schedule from 3 May 09:00 to 5 May
// 18:00 counts as 5 May 09:00, so long schedules sort by the day they finish. Without an end it is
// simply the start, cut to whole seconds.
tixo::DateTime effectiveDate(const VekoSchedule& s) {
  const auto day = (s.end ? *s.end : s.start).toLocal().fields();
  const auto time = s.start.toLocal().fields();
  return tixo::DateTime::local(day.year, day.month, day.day, time.hour, time.minute, time.second)
      .value_or(s.start);
}

}  // namespace

// Minutes until the schedule begins, with 0 as the floor. At 10:00 a start at 10:45 gives 45,
// while a start at 09:00 gives 0 whatever its end is. Schedules that have begun therefore tie at 0
// and count as closest.
qint64 computeDuration(const VekoSchedule& s, const tixo::DateTime& now) {
  qint64 key = std::max<qint64>(0, wholeMinutes(s.start - now));
  if (s.end) key = std::min(key, std::max<qint64>(0, wholeMinutes(*s.end - now)));
  return key;
}

// The key alone cannot order schedules that have begun, as they share 0; the earlier start then
// goes first, and the title settles equal starts. The caller passes one fixed now, since a clock
// moving during a sort could make the comparisons contradict each other.
bool compareSchedulesByClosestTime(const VekoSchedulePtr& a, const VekoSchedulePtr& b,
                                   const tixo::DateTime& now) {
  const qint64 ka = computeDuration(*a, now);
  const qint64 kb = computeDuration(*b, now);
  if (ka != kb) return ka < kb;
  if (a->start != b->start) return a->start < b->start;
  return titleBefore(a, b);
}

// Orders by how long ago a schedule finished, the most recent first. With now at 12:00, one that
// ended at 11:00 counts 60, and one that began at 09:00 and ends at 15:00 counts 180 from its
// start. Equal minutes are left to the stable sort of the caller.
bool compareByPassedTime(const VekoSchedulePtr& a, const VekoSchedulePtr& b, const tixo::DateTime& now) {
  const auto passed = [&](const VekoSchedule& s) {
    // The end is the reference only once it has passed; a missing or future end falls back to the
    // start.
    const tixo::DateTime& ref = s.end && s.end->isBefore(now) ? *s.end : s.start;
    return wholeMinutes(now - ref);
  };
  return passed(*a) < passed(*b);
}

// Order for the ending soon section without past schedules: the earliest finishing day first, then
// the start's clock time, then the title.
bool compareSchedules2(const VekoSchedulePtr& a, const VekoSchedulePtr& b) {
  const tixo::DateTime ea = effectiveDate(*a);
  const tixo::DateTime eb = effectiveDate(*b);
  if (ea != eb) return ea < eb;
  return titleBefore(a, b);
}

// Splits the source into sections without changing it. The past list is filled even when showPast
// is false, because the footer needs its count to offer the folded schedules. Null and deleted
// entries are dropped first, so the later loops can dereference freely.
Sections computeSections(const QList<VekoSchedulePtr>& source, bool showPast) {
  const tixo::DateTime now = tixo::DateTime::now();
  const tixo::DateTime today = todayMidnight(now);
  const auto byClosest = [&](const VekoSchedulePtr& a, const VekoSchedulePtr& b) {
    return compareSchedulesByClosestTime(a, b, now);
  };
  Sections out;
  QList<VekoSchedulePtr> live;
  for (const VekoSchedulePtr& s : source)
    if (s && !s->isDeleted) live << s;
  // A schedule that ended earlier today is not put in the past list; with showPast it goes to the
  // today section instead.
  for (const VekoSchedulePtr& s : std::as_const(live))
    if (s->checkPastSchedule() && !s->_checkIsTodayTerminatedSchedule()) out.past << s;

  for (const VekoSchedulePtr& s : std::as_const(live)) {
    // Takes what began before today's midnight and ends at or after it. On 10 May, a schedule from
    // 8 to 12 May belongs here; one with no end does not, whatever its start.
    if (!s->checkPastSchedule() && s->start.isBefore(today) && s->end && !s->end->isBefore(today))
      out.endingSoon << s;
  }
  if (showPast) {
    // Past schedules share the ending soon section, so its chip switches them on and off together
    // with the running ones.
    out.endingSoon += out.past;
    if (!out.past.isEmpty()) {
      // Finished schedules have no useful remaining time, so the mixed list is ordered by time
      // passed. rebuild() reverses it, which leaves the latest finished nearest to today's rows.
      std::stable_sort(
          out.endingSoon.begin(), out.endingSoon.end(),
          [&](const VekoSchedulePtr& a, const VekoSchedulePtr& b) { return compareByPassedTime(a, b, now); });
    } else {
      std::stable_sort(out.endingSoon.begin(), out.endingSoon.end(), &compareSchedules2);
    }
  } else {
    std::stable_sort(out.endingSoon.begin(), out.endingSoon.end(), &compareSchedules2);
  }

  // With past schedules shown, today's section has two blocks: the ones already over, then the
  // rest. The over check comes first, so a schedule that meets both conditions is listed once.
  if (showPast) {
    QList<VekoSchedulePtr> ended;
    QList<VekoSchedulePtr> running;
    for (const VekoSchedulePtr& s : std::as_const(live)) {
      if (s->_checkIsTodayTerminatedSchedule()) {
        ended << s;
      } else if (s->_checkIsTodaySchedule()) {
        running << s;
      }
    }
    std::stable_sort(ended.begin(), ended.end(), byClosest);
    // Schedules whose start has passed share the key 0 and so sort by start; reversing puts the
    // latest start first. Starts at 09:00 and 11:00 come out as 11:00, 09:00.
    std::reverse(ended.begin(), ended.end());
    std::stable_sort(running.begin(), running.end(), byClosest);
    out.today = ended + running;
  } else {
    for (const VekoSchedulePtr& s : std::as_const(live))
      if (s->_checkIsTodaySchedule() && !s->checkPastSchedule()) out.today << s;
    std::stable_sort(out.today.begin(), out.today.end(), byClosest);
  }

  for (const VekoSchedulePtr& s : std::as_const(live)) {
    // Matches by id rather than by pointer, so a second record of a schedule already listed under
    // today is not repeated under upcoming. It relies on out.today being complete, so this loop
    // has to follow the today step.
    const bool sharesTodayId = std::any_of(out.today.begin(), out.today.end(),
                                           [&](const VekoSchedulePtr& t) { return t->id == s->id; });
    if (!sharesTodayId && !s->checkPastSchedule() && s->start.isAfter(today)) out.upcoming << s;
  }
  std::stable_sort(out.upcoming.begin(), out.upcoming.end(), byClosest);
  return out;
}

// Returns a position in rows, or -1 when no row is of today. The strict comparison keeps the first
// of equal rows, so the upper one wins when several have begun and share the key 0.
int findClosestTodayIndex(const QList<VekoSchedulePtr>& rows) {
  const tixo::DateTime now = tixo::DateTime::now();
  int best = -1;
  qint64 bestKey = 0;
  for (int i = 0; i < rows.size(); ++i) {
    if (!rows[i]->_checkIsTodaySchedule()) continue;
    const qint64 key = computeDuration(*rows[i], now);
    if (best < 0 || key < bestKey) {
      best = i;
      bestKey = key;
    }
  }
  return best;
}

// Scores rows in minutes and returns the position of the lowest, or -1 when no row qualifies. Ties
// go to the earlier row.
int findClosestIndex(const QList<VekoSchedulePtr>& rows, bool includePast) {
  const tixo::DateTime now = tixo::DateTime::now();
  int best = -1;
  qint64 bestScore = 0;
  for (int i = 0; i < rows.size(); ++i) {
    VekoSchedule& s = *rows[i];
    if (!includePast && s.checkPastSchedule()) continue;
    qint64 score = 0;
    // A schedule running since an earlier day would get 0 from computeDuration and beat everything
    // that is about to start. It is scored by its remaining days instead: 2 days left give 2880,
    // which loses to a start in 3 hours at 180.
    const bool runningSinceEarlier =
        s.start.isBefore(now) && !s._checkIsTodaySchedule() && s.end && !s.end->isBefore(now);
    if (runningSinceEarlier) {
      const std::optional<qint64> days = s.daysUntilEnd();
      // Without a day count there is no comparable score, so the row is passed over.
      if (!days) continue;
      score = *days * kMinutesPerDay;
    } else {
      score = computeDuration(s, now);
    }
    if (best < 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace tixo::schedule::schedule_overview

namespace {

using namespace tixo::schedule::schedule_overview;

const QColor kToday = QColor::fromRgba(0xFF1578E3u);
const QColor kEndingSoon = QColor::fromRgba(0xFFE040FBu);
const QColor kUpcoming = QColor::fromRgba(0xFF536DFEu);
// The scroll offset of a focused row below the top (the bar's height and a
// card's room above it).
constexpr int kFocusOffset = 144;
constexpr int kMaxRowsWidth = 760;

// Some keys are themselves Korean text or contain an emoji, so the bytes have to be read as UTF-8.
QString label(const char* key) { return getLocalizedLabel(QString::fromUtf8(key)); }

// Builds a style sheet colour with alpha from 0 to 255; 25 is about a tenth of full opacity. The
// alpha stored in the colour itself is ignored.
QString rgba(const QColor& c, int alpha) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Makes a chip in one of two looks: translucent for a section, solid for the last chip that
// switches the sections together. The mark in front of the text differs too: on a section it shows
// that the section is on, on the solid chip it shows what a press will do.
QPushButton* chipButton(const QString& text, const QColor& color, bool on, bool opaque, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QStringLiteral("schedule_chip"));
  // Keeps the text without its mark, so chipLabels() returns the same words whether the chip is on
  // or off.
  b->setProperty("chipLabel", text);
  b->setCursor(Qt::PointingHandCursor);
  QFont f = tixo::widgets::lib_veko_ui::vekoFont(13, QFont::Bold);
  b->setFont(f);
  b->setMinimumHeight(30);
  QString mark;
  if (opaque) {
    mark = on ? QStringLiteral("✕ ") : QStringLiteral("✓✓ ");
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: #FCFCFE; border: none; border-radius: 15px;"
                       " padding: 0 9px; }")
            .arg(color.name()));
  } else {
    mark = on ? QStringLiteral("✓ ") : QString();
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3px solid %4;"
                                    " border-radius: 15px; padding: 0 9px; }")
                         .arg(rgba(color, 25), rgba(color, on ? 200 : 75),
                              on ? QStringLiteral("0.8") : QStringLiteral("0.8"), rgba(color, on ? 50 : 25)));
  }
  b->setText(mark + text);
  return b;
}

}  // namespace

// The frame has to exist before the first rebuild(), which writes into the chip row, the scroll
// area and the floating buttons. The schedules in majorSchedules must not be null, as they are
// dereferenced here before computeSections() filters them.
VekoScheduleListAllScreen::VekoScheduleListAllScreen(QList<VekoSchedulePtr> majorSchedules,
                                                     QList<VekoSchedulePtr> allSchedules,
                                                     VekoAppBarType appBarType, QString openerCode,
                                                     QWidget* parent)
    : QWidget(parent),
      major_(std::move(majorSchedules)),
      all_(std::move(allSchedules)),
      appBarType_(appBarType),
      openerCode_(std::move(openerCode)) {
  setObjectName(QStringLiteral("VekoScheduleListAllScreen"));
  ticker_ = new MinuteTicker([this] { rebuild(); }, this);
  ticker_->start();
  // If the given list holds a past schedule, the screen starts with past ones shown; otherwise
  // that schedule would be folded away behind the footer. This precedes buildFrame(), where the
  // checkbox takes its first state from the flag.
  if (std::any_of(major_.begin(), major_.end(), [](const VekoSchedulePtr& s) { return s->isPastSchedule(); }))
    showPast_ = true;
  buildFrame();
  connect(&SCHEDULE_INTERFACE_INSTANCE(), &SCHEDULE_INTERFACE_PROVIDER::changed, this, [this] { rebuild(); });
  rebuild();
}

VekoScheduleListAllScreen::~VekoScheduleListAllScreen() = default;

// Builds the parts that live as long as the screen. Chips and cards are left to rebuild(), which
// replaces them inside the strip and the scroll area made here.
void VekoScheduleListAllScreen::buildFrame() {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xFC, 0xFC, 0xFE));
  setPalette(pal);
  frameLayout_ = new QVBoxLayout(this);
  frameLayout_->setContentsMargins(0, 0, 0, 0);
  frameLayout_->setSpacing(0);
  VekoNavigationBarOptions options;
  VekoTextStyle style;
  style.font = tixo::widgets::lib_veko_ui::vekoFont(18);
  style.color = Qt::black;
  options.appbarTitleStyle = style;
  options.isVisibleTranslucentBG = true;
  options.appbarBgcolor = QColor(0xFC, 0xFC, 0xFE, 128);
  options.appbarBlurSize = 16;
  options.onCloseEvent = [this] { tixo::schedule::schedule_screens::closeScreen(this); };
  // The switches appear only if the important list is shorter than the full one, as switching
  // between them would otherwise show nothing new. This is settled once; a later refresh of the
  // lists does not add or remove them.
  if (major_.size() < all_.size()) options.customButtonWidget = makeHeaderSwitches();
  bar_ = new VekoNavigationBar(VekoAppBarType::exit, label("schedule_overview"), options, this);
  frameLayout_->addWidget(bar_);
  // The chip row never sets the screen's width: longer chip texts (another
  // language, more sections) scroll sideways in their strip instead.
  chipStrip_ = new QScrollArea(this);
  chipStrip_->setObjectName(QStringLiteral("schedule_chip_strip"));
  chipStrip_->setFrameShape(QFrame::NoFrame);
  chipStrip_->setWidgetResizable(true);
  chipStrip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipStrip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipStrip_->viewport()->setAutoFillBackground(false);
  chipRow_ = new QWidget(chipStrip_);
  chipRow_->setObjectName(QStringLiteral("schedule_chip_row"));
  chipRow_->setAutoFillBackground(false);
  chipStrip_->setWidget(chipRow_);
  frameLayout_->addWidget(chipStrip_);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("schedule_overview_scroll"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frameLayout_->addWidget(scroll_, 1);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScroll(); });
  // New content gets its scroll range only when it is laid out, which can be after rebuild() has
  // returned. The saved offset is tried again here, before onScroll() judges how near the top the
  // list is.
  connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
    restoreScroll();
    onScroll();
  });

  // This button and the two after it are children of the screen but in no layout.
  // placeFloatingButtons() sets their position, visibility and stacking.
  registerButton_ = new QPushButton(label("📅  캘린더에 등록"), this);
  registerButton_->setObjectName(QStringLiteral("schedule_register"));
  registerButton_->setCursor(Qt::PointingHandCursor);
  registerButton_->setFont(tixo::widgets::lib_veko_ui::vekoFont(15, QFont::Bold));
  registerButton_->setMinimumHeight(48);
  registerButton_->setStyleSheet(
      QStringLiteral("QPushButton { background: #6EA9E6; color: white; border: none;"
                     " border-radius: 24px; padding: 0 22px; }"));
  connect(registerButton_, &QPushButton::clicked, this, [this] {
    tixo::detach(_registerSelectedSchedules(),
                 QStringLiteral("VekoScheduleListAllScreen._registerSelectedSchedules"));
  });
  focusButton_ = new QPushButton(QStringLiteral("◎"), this);
  focusButton_->setObjectName(QStringLiteral("schedule_focus"));
  focusButton_->setToolTip(label("가까운 일정으로 이동"));
  focusButton_->setCursor(Qt::PointingHandCursor);
  focusButton_->setFixedSize(52, 52);
  focusButton_->setFont(tixo::widgets::lib_veko_ui::vekoFont(22, QFont::Bold));
  focusButton_->setStyleSheet(
      QStringLiteral("QPushButton { background: #FCFCFE; color: #616161; border: 1px solid #DADADA;"
                     " border-radius: 26px; }"));
  connect(focusButton_, &QPushButton::clicked, this, [this] { focusClosest(); });
  topButton_ = new QPushButton(QStringLiteral("↑"), this);
  topButton_->setObjectName(QStringLiteral("schedule_to_top"));
  topButton_->setToolTip(getLocalizedLabel(QStringLiteral("맨 위로")));
  topButton_->setCursor(Qt::PointingHandCursor);
  topButton_->setFixedSize(40, 40);
  topButton_->setFont(tixo::widgets::lib_veko_ui::vekoFont(18, QFont::Bold));
  topButton_->setStyleSheet(
      QStringLiteral("QPushButton { background: #FCFCFE; color: #404040; border: 1px solid #DADADA;"
                     " border-radius: 20px; }"));
  connect(topButton_, &QPushButton::clicked, this, [this] { _scrollToBottom(); });
}

// Builds the checkbox for past schedules, its clickable label and the button between important and
// full list. The last one gets its text and colour in rebuild(), which also keeps the checkbox in
// step when the label or the footer changed the flag.
QWidget* VekoScheduleListAllScreen::makeHeaderSwitches() {
  auto* box = new QWidget();
  box->setObjectName(QStringLiteral("schedule_header_switches"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 8, 0);
  row->setSpacing(4);
  pastCheck_ = new QCheckBox(box);
  pastCheck_->setObjectName(QStringLiteral("schedule_past_check"));
  pastCheck_->setChecked(showPast_);
  pastCheck_->setStyleSheet(
      QStringLiteral("QCheckBox::indicator { width: 18px; height: 18px; border-radius: 9px;"
                     " border: 1.5px solid #909090; background: white; }"
                     "QCheckBox::indicator:checked { background: #6EA9E6; border-color: #6EA9E6; }"));
  // Connected after the first setChecked(): a toggle during construction would run rebuild()
  // before the scroll area exists.
  connect(pastCheck_, &QCheckBox::toggled, this, [this](bool v) { setShowPastFromCheckbox(v); });
  auto* pastLabel = new QPushButton(label("past_schedule"), box);
  pastLabel->setObjectName(QStringLiteral("schedule_past_label"));
  pastLabel->setFlat(true);
  pastLabel->setCursor(Qt::PointingHandCursor);
  pastLabel->setFont(tixo::widgets::lib_veko_ui::vekoFont(13, QFont::Bold));
  pastLabel->setStyleSheet(QStringLiteral("QPushButton { color: #505050; border: none; padding: 0; }"));
  connect(pastLabel, &QPushButton::clicked, this, [this] { toggleShowPastFromLabel(); });
  auto* viewAll = new QPushButton(box);
  viewAll->setObjectName(QStringLiteral("schedule_view_all"));
  viewAll->setFlat(true);
  viewAll->setCursor(Qt::PointingHandCursor);
  viewAll->setFont(tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
  connect(viewAll, &QPushButton::clicked, this, [this] { toggleShowAll(); });
  row->addWidget(pastCheck_);
  row->addWidget(pastLabel);
  row->addSpacing(16);
  row->addWidget(viewAll);
  switches_ = box;
  return box;
}

bool VekoScheduleListAllScreen::headerSwitchesShown() const { return switches_ != nullptr; }

// Recomputes the sections, the chips and the cards from the current flags. It leaves the selection
// alone, so callers that change which rows are listed clear it first. The order matters:
// displayed_ is settled before the cards, since a card's index is its position there.
void VekoScheduleListAllScreen::rebuild() {
  ++buildCount_;
  // An empty important list falls back to the full one, so the screen does not look empty while
  // schedules exist. placeFloatingButtons() repeats this choice and has to stay the same.
  const QList<VekoSchedulePtr>& source = showAll_ ? all_ : (major_.isEmpty() ? all_ : major_);
  sections_ = computeSections(source, showPast_);
  displayed_.clear();
  if (showEndingSoon_) {
    // Reversed so that the rows nearest to now sit just above today's: with past ones shown, times
    // passed of 60 and 1440 minutes are listed as 1440, 60, then today. The copy leaves sections_
    // in its sorted order.
    QList<VekoSchedulePtr> reversed = sections_.endingSoon;
    std::reverse(reversed.begin(), reversed.end());
    displayed_ += reversed;
  }
  if (showToday_) displayed_ += sections_.today;
  if (showUpcoming_) displayed_ += sections_.upcoming;

  // The chip row.
  delete chipRow_->layout();
  qDeleteAll(chipRow_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  // A widget accepts no second layout, so the previous one is deleted before this one is created.
  auto* chips = new QHBoxLayout(chipRow_);
  chips->setContentsMargins(16, 4, 8, tixo::platform::isDesktop() ? 10 : 0);
  chips->setSpacing(5);
  const auto addChip = [&](Chip chip, const QString& text, const QColor& color, bool on) {
    QPushButton* b = chipButton(text, color, on, false, chipRow_);
    connect(b, &QPushButton::clicked, this, [this, chip] { toggleChip(chip); });
    chips->addWidget(b);
  };
  // A section's chip depends on whether the section has schedules, not on whether it is switched
  // on. A section that is off thus keeps its chip and can be switched on again.
  if (!sections_.today.isEmpty()) addChip(Chip::today, label("today"), kToday, showToday_);
  if (!sections_.endingSoon.isEmpty())
    addChip(Chip::endingSoon, label("ending_soon"), kEndingSoon, showEndingSoon_);
  if (!sections_.upcoming.isEmpty())
    addChip(Chip::upcoming, label("upcoming_schedule"), kUpcoming, showUpcoming_);
  chips->addStretch(1);
  const bool anyOn = showToday_ || showUpcoming_ || showEndingSoon_;
  const QString last = anyOn ? label("schedule_chips_off") : label("schedule_chips_on");
  QPushButton* lastChip = chipButton(last, Qt::black, anyOn, true, chipRow_);
  connect(lastChip, &QPushButton::clicked, this, [this] { toggleChip(Chip::allOrNone); });
  chips->addWidget(lastChip);
  // The strip is as high as its chips with their style applied, plus room
  // for its sideways bar. Chips made while the screen is shown are not shown
  // yet (the layout would count none of them), so they are measured here.
  int chipHeight = 0;
  for (QPushButton* chip : chipRow_->findChildren<QPushButton*>()) {
    chip->ensurePolished();
    chipHeight = std::max({chipHeight, chip->sizeHint().height(), chip->minimumHeight()});
  }
  const QMargins margins = chips->contentsMargins();
  // On a desktop with chips 30 high this is 4 + 30 + 10 = 44; the strip below adds the thickness
  // of the scroll bar to it.
  const int rowHeight = margins.top() + chipHeight + margins.bottom();
  chipRow_->setMinimumHeight(rowHeight);
  chipStrip_->setFixedHeight(rowHeight + chipStrip_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

  if (switches_) {
    if (pastCheck_) {
      // Without the blocker, setChecked() would emit toggled, which clears the selection and
      // enters rebuild() again from within itself.
      const QSignalBlocker block(pastCheck_);
      pastCheck_->setChecked(showPast_);
    }
    if (auto* viewAll = switches_->findChild<QPushButton*>(QStringLiteral("schedule_view_all"))) {
      // The text names the list that a press leads to, not the one shown now.
      viewAll->setText(showAll_ ? label("important_schedule") : label("view_all"));
      viewAll->setStyleSheet(showAll_
                                 ? QStringLiteral("QPushButton { color: #1E88E5; border: none; padding: 0; }")
                                 : QStringLiteral("QPushButton { color: black; border: none; padding: 0; }"));
    }
  }

  // The rows, made anew: no card keeps its state across a rebuild.
  const int keepScroll = scroll_->verticalScrollBar()->value();
  // The rows keep a readable width on wide windows, centred.
  auto* outer = new QWidget();
  auto* centring = new QHBoxLayout(outer);
  centring->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget(outer);
  content->setObjectName(QStringLiteral("schedule_overview_content"));
  content->setMaximumWidth(kMaxRowsWidth);
  centring->addStretch(1);
  // The weights 1, 100 and 1 leave the rows nearly the full width: in 510 pixels about 500, with 5
  // at either side. Once the maximum width is reached, the outer stretches take the rest equally.
  centring->addWidget(content, 100);
  centring->addStretch(1);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(0);
  rows_.clear();
  empty_ = nullptr;
  if (displayed_.isEmpty()) {
    const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
    auto* panel = tixo::widgets::lib_veko_ui::vekoEmptyInformationWidget(group ? group->groupName : QString(),
                                                                         std::nullopt, false, std::nullopt,
                                                                         QColor(0xBA, 0xBA, 0xBA), content);
    column->addWidget(panel, 0, Qt::AlignHCenter);
    empty_ = panel;
  }
  for (int i = 0; i < displayed_.size(); ++i) {
    VekoScheduleItem::Options o;
    o.parentContext = this;
    o.appBarType = appBarType_;
    // Bounce and focus are separate marks: the bounce is cleared soon after it is set, so a later
    // rebuild does not replay it, while the focus stays.
    o.bounceIn = bounceIndex_ && *bounceIndex_ == i;
    o.isFocused = focusedIndex_ && *focusedIndex_ == i;
    o.isSelected = selectedIndexes_.contains(i);
    // The index is captured by value and matches this build of the list; the next rebuild makes
    // new cards with new indexes. A report of false is ignored, as _toggleSelection() itself
    // decides between selecting and clearing.
    o.onSelected = [this, i](bool v) {
      if (v) _toggleSelection(i);
    };
    auto* card = new VekoScheduleItem(displayed_[i], o, content);
    rows_ << card;
    column->addWidget(card);
  }
  footer_ = nullptr;
  column->addSpacing(45);
  // The footer stays while past schedules are shown, because it is also the way to fold them
  // again.
  if (!sections_.past.isEmpty()) {
    auto* footer = new QPushButton(
        showPast_ ? label("지난 일정 가리기")
                  : getCountedLabel(QStringLiteral("past_schedules_folded"), sections_.past.size()),
        content);
    footer->setObjectName(QStringLiteral("schedule_footer"));
    footer->setFlat(true);
    footer->setCursor(Qt::PointingHandCursor);
    footer->setFont(tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
    footer->setStyleSheet(showPast_ ? QStringLiteral("QPushButton { color: #6EA9E6; border: none; }")
                                    : QStringLiteral("QPushButton { color: #1E88E5; border: none; }"));
    connect(footer, &QPushButton::clicked, this, [this] { toggleFooter(); });
    column->addWidget(footer, 0, Qt::AlignHCenter);
    footer_ = footer;
  }
  column->addSpacing(45);
  // Room below the last rows, so they can be scrolled up.
  column->addSpacing(std::max(64, int(0.3 * height())));
  column->addStretch(1);
  // The previous rows go from the event loop: a rebuild may come from inside
  // one of them (a tap that selects it).
  if (QWidget* previous = scroll_->takeWidget()) {
    // takeWidget() returns the old content without a parent, so it is hidden until the queued
    // deletion runs and cannot appear as a window of its own.
    previous->hide();
    tixo::schedule::schedule_latch::destroySoon(previous);
  }
  // The new content is handed over with its layout and cards in place, so the scroll area can size
  // it from them.
  scroll_->setWidget(outer);
  listContent_ = content;
  outer->adjustSize();
  // The rows come back where the reader left them (once the new rows give
  // the scroll bar its range again).
  pendingScroll_ = keepScroll;
  // Succeeds at once if the range already reaches the saved offset; otherwise the offset stays
  // pending for the rangeChanged handler.
  restoreScroll();

  placeFloatingButtons();
  onScroll();
}

QStringList VekoScheduleListAllScreen::chipLabels() const {
  QStringList out;
  for (QPushButton* b : chipRow_->findChildren<QPushButton*>(QStringLiteral("schedule_chip")))
    out << b->property("chipLabel").toString();
  return out;
}

// Asks isHidden() rather than isVisible(), so the answer is right even while the screen itself is
// not shown.
QString VekoScheduleListAllScreen::floatingButton() const {
  if (!registerButton_->isHidden()) return QStringLiteral("register");
  if (!focusButton_->isHidden()) return QStringLiteral("focus");
  return QString();
}

QString VekoScheduleListAllScreen::footerText() const { return footer_ ? footer_->text() : QString(); }

bool VekoScheduleListAllScreen::emptyStateShown() const { return empty_ != nullptr; }

QList<QWidget*> VekoScheduleListAllScreen::rows() const {
  QList<QWidget*> out;
  for (const QPointer<QWidget>& w : rows_)
    if (w) out << w.data();
  return out;
}

// Register and focus share the lower right corner, so at most one of them is shown. With 8 rows
// and none selected it is focus; with a selection it is register; with 5 rows and no selection it
// is neither.
void VekoScheduleListAllScreen::placeFloatingButtons() {
  const bool selected = !selectedIndexes_.isEmpty();
  const QList<VekoSchedulePtr>& source = showAll_ ? all_ : (major_.isEmpty() ? all_ : major_);
  if (displayed_.size() < 6 || selected) {
    registerButton_->setVisible(!source.isEmpty() && selected);
    focusButton_->hide();
  } else {
    registerButton_->hide();
    focusButton_->show();
  }
  // The register button has no fixed size, so it takes the size of its text before its width is
  // used to place it.
  registerButton_->adjustSize();
  registerButton_->move(width() - registerButton_->width() - 20, height() - registerButton_->height() - 20);
  focusButton_->move(width() - focusButton_->width() - 20, height() - focusButton_->height() - 20);
  // 20 is half of this button's fixed width of 40. In a screen 700 high its top edge lies at 700 -
  // 64 - 40 = 596.
  topButton_->move(width() / 2 - 20, height() - 64 - topButton_->height());
  topButton_->setVisible(!isNearTop_);
  for (QWidget* w : {static_cast<QWidget*>(registerButton_), static_cast<QWidget*>(focusButton_),
                     static_cast<QWidget*>(topButton_)})
    w->raise();
}

void VekoScheduleListAllScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFloatingButtons();
}

void VekoScheduleListAllScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Hiding and showing the screen again neither fetches nor jumps again, so the reader's position
  // is kept.
  if (opened_) return;
  opened_ = true;
  // After the first frame: the refresh (not awaited), then the first focus.
  QPointer<VekoScheduleListAllScreen> self(this);
  tixo::Timer::singleShot(tixo::Millis(0), this, [self] {
    if (!self) return;
    tixo::detach(self->updateSchedulePool(), QStringLiteral("VekoScheduleListAllScreen.updateSchedulePool"));
    self->jumptoFocusedSchedule();
  });
}

// Expects the translated label without its mark, as chipLabels() returns it. Text that matches no
// section acts as the last chip.
void VekoScheduleListAllScreen::toggleChip(const QString& text) {
  if (text == label("today")) {
    toggleChip(Chip::today);
  } else if (text == label("ending_soon")) {
    toggleChip(Chip::endingSoon);
  } else if (text == label("upcoming_schedule")) {
    toggleChip(Chip::upcoming);
  } else {
    toggleChip(Chip::allOrNone);
  }
}

void VekoScheduleListAllScreen::toggleChip(Chip chip) {
  switch (chip) {
    case Chip::today:
      showToday_ = !showToday_;
      break;
    case Chip::endingSoon:
      showEndingSoon_ = !showEndingSoon_;
      break;
    case Chip::upcoming:
      showUpcoming_ = !showUpcoming_;
      break;
    case Chip::allOrNone: {
      const bool anyOn = showToday_ || showUpcoming_ || showEndingSoon_;
      // If at least one section is on, they all go off, otherwise they all go on. With only today
      // on, the first press empties the list and the second shows the three sections.
      showToday_ = showUpcoming_ = showEndingSoon_ = !anyOn;
      break;
    }
  }
  // The selection holds row positions, and the same position would name another schedule once the
  // list changes.
  selectedIndexes_.clear();
  rebuild();
}

void VekoScheduleListAllScreen::toggleShowPastFromLabel() {
  showPast_ = !showPast_;
  selectedIndexes_.clear();
  rebuild();
}

// Takes the value from the checkbox instead of flipping the flag, so the two agree afterwards.
// rebuild() then sets the same state with signals blocked, and no second toggle follows.
void VekoScheduleListAllScreen::setShowPastFromCheckbox(bool value) {
  showPast_ = value;
  // The sound form: the selection never names another row.
  selectedIndexes_.clear();
  rebuild();
}

void VekoScheduleListAllScreen::toggleShowAll() {
  tixo::widgets::lib_veko_ui::selectionHaptic();
  selectedIndexes_.clear();
  showAll_ = !showAll_;
  rebuild();
}

void VekoScheduleListAllScreen::toggleFooter() {
  showPast_ = !showPast_;
  selectedIndexes_.clear();
  rebuild();
}

// Keeps at most one row selected: tapping another row moves the selection, tapping the same row
// clears it. The rebuild replaces the card that reported the tap, which works because the old
// cards are deleted later from the event loop.
void VekoScheduleListAllScreen::_toggleSelection(int index) {
  const bool was = selectedIndexes_.contains(index);
  selectedIndexes_.clear();
  if (!was) selectedIndexes_.insert(index);
  rebuild();
}

// Turns the selected positions into schedules before waiting, so a rebuild in the meantime does
// not change what is registered. Positions outside the list are skipped, since the list can shrink
// while a selection stands.
QCoro::Task<> VekoScheduleListAllScreen::_registerSelectedSchedules() {
  QList<VekoSchedulePtr> selected;
  for (int i : std::as_const(selectedIndexes_))
    if (i >= 0 && i < displayed_.size()) selected << displayed_[i];
  // A desktop has its own path: the selection becomes ICS content that is saved and opened. It
  // uses the first entry, which is the whole selection as _toggleSelection() keeps one row at
  // most.
  if (tixo::platform::isDesktop()) {
    tixo::Json list = tixo::Json::array();
    for (const VekoSchedulePtr& s : std::as_const(selected)) list.push_back(s->toJson());
    tixoDebugSCHEDULE(QStringLiteral("DESKTOP: 스케쥴 등록 프로세스 실행"));
    tixoDebugSCHEDULE(QStringLiteral(" 입력 스케쥴: ") + QString::fromStdString(tixo::jsonText(list)));
    if (selected.isEmpty()) co_return;
    auto saving = saveAndOpenICS(generateICSContent(*selected.first()));
    co_await saving;
    co_return;
  }
  auto registering = VekoScheduleCalendarService::registerSchedules(this, selected);
  co_await registering;
}

// Brings a row into view, at once or animated. An index out of range or a card that is already
// gone does nothing. The row's y is read here, so the layout has to be up to date.
void VekoScheduleListAllScreen::scrollToRow(int row, bool animate) {
  if (row < 0 || row >= rows_.size() || !rows_[row]) return;
  // A jump replaces the offset saved by rebuild(); otherwise the next range change could pull the
  // list back to the old place.
  pendingScroll_ = -1;
  const int viewport = scroll_->viewport()->height();
  // The offset is a share of the screen's height applied to the viewport. With a screen of 900 and
  // a viewport of 800 it is 144 / 900 * 800 = 128, so a row at 1000 scrolls to 872. The first row
  // goes to the top without an offset.
  const double alignment = row >= 1 ? double(kFocusOffset) / std::max(1, height()) : 0.0;
  const int target = std::max(0, rows_[row]->y() - int(alignment * viewport));
  QScrollBar* bar = scroll_->verticalScrollBar();
  if (!animate) {
    bar->setValue(target);
    return;
  }
  auto* anim = new QPropertyAnimation(bar, "value", this);
  anim->setDuration(kScrollMs);
  anim->setEasingCurve(QEasingCurve::InOutCubic);
  anim->setEndValue(target);
  QPointer<VekoScheduleListAllScreen> self(this);
  // The cards take their marks when they are made, so the bounce needs a rebuild after the
  // scrolling ends. If the focus was dropped in the meantime, nothing bounces.
  connect(anim, &QPropertyAnimation::finished, this, [self] {
    if (!self || !self->focusedIndex_) return;
    self->bounceIndex_ = self->focusedIndex_;
    self->rebuild();
    tixo::Timer::singleShot(kBounceClear, self, [self] {
      if (self) self->bounceIndex_.reset();
    });
  });
  anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// The first positioning after opening: goes to today's closest row without animation, and leaves
// the list at the top when today has none.
void VekoScheduleListAllScreen::jumptoFocusedSchedule() {
  if (displayed_.isEmpty()) return;
  const int row = findClosestTodayIndex(displayed_);
  if (row < 0) return;
  bounceIndex_ = row;
  focusedIndex_ = row;
  // The rows take the marks when they are made next; the jump itself
  // rebuilds nothing.
  if (row < rows_.size() && rows_[row]) {
    // The rows may not have been laid out yet; this forces it, so that scrollToRow() reads real
    // positions.
    listContent_->layout()->activate();
    scrollToRow(row, false);
  }
  QPointer<VekoScheduleListAllScreen> self(this);
  // Ends the chance to bounce after a short time. A rebuild after that still shows the focus but
  // starts no bounce.
  tixo::Timer::singleShot(kBounceClear, this, [self] {
    if (self) self->bounceIndex_.reset();
  });
}

void VekoScheduleListAllScreen::focusClosest() {
  // Past rows are left out whenever the list has rows. If no row qualifies, the old focus is
  // dropped and the list does not move.
  const int row = findClosestIndex(displayed_, displayed_.isEmpty());
  if (row < 0) {
    focusedIndex_.reset();
    return;
  }
  focusedIndex_ = row;
  if (!displayed_.isEmpty()) scrollToRow(row, true);
}

void VekoScheduleListAllScreen::_scrollToBottom() {
  auto* anim = new QPropertyAnimation(scroll_->verticalScrollBar(), "value", this);
  anim->setDuration(kScrollMs);
  anim->setEasingCurve(QEasingCurve::InOutCubic);
  // Offset 0 is the top of the list; the haptic tick follows when the movement ends.
  anim->setEndValue(0);
  connect(anim, &QPropertyAnimation::finished, this, [] { tixo::widgets::lib_veko_ui::selectionHaptic(); });
  anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// Applies the saved offset once the bar can reach it; -1 means that none is waiting. With 900
// saved and a maximum still at 0 nothing happens, and when the range grows to 1500 the bar goes to
// 900.
void VekoScheduleListAllScreen::restoreScroll() {
  QScrollBar* bar = scroll_->verticalScrollBar();
  if (pendingScroll_ < 0 || bar->maximum() < pendingScroll_) return;
  bar->setValue(pendingScroll_);
  pendingScroll_ = -1;
}

void VekoScheduleListAllScreen::onScroll() {
  // Near the top while the first ten rows are not all scrolled past.
  const int top = scroll_->verticalScrollBar()->value();
  // Position of the tenth row, or of the last one in a shorter list: 25 rows give 9, 3 rows give
  // 2. An empty list gives -1, which counts as near the top.
  const int last = std::min<int>(10, int(rows_.size())) - 1;
  bool near = last < 0 || !rows_[last];
  if (!near) {
    const QWidget* row = rows_[last];
    // With the row's lower edge at 1800, an offset of 1799 is still near the top and 1800 is not.
    near = row->height() == 0 || top < row->y() + row->height();  // not laid out yet: at the top
  }
  // Scrolling calls this very often, so the buttons are placed again only when the answer changes.
  if (near != isNearTop_) {
    isNearTop_ = near;
    placeFloatingButtons();
  }
}

// Fetches the user's schedules and then reads both lists again for the same opener. An empty
// answer leaves the screen as it is.
QCoro::Task<> VekoScheduleListAllScreen::updateSchedulePool() {
  QPointer<VekoScheduleListAllScreen> self(this);
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  auto fetching = SCHEDULE_INTERFACE_INSTANCE().getChatSchedules2(me ? me->userCode : QStringLiteral("0"));
  const QList<VekoSchedulePtr> changed = co_await fetching;
  // The screen can be closed during the fetch, so the guard is checked before a member is used.
  if (!self || changed.isEmpty()) co_return;
  // The opener's limit is kept: the room's, or the group's rooms'.
  tixo::schedule::schedule_screens::OverviewLists lists =
      tixo::schedule::schedule_screens::overviewListsFor(appBarType_, openerCode_);
  major_ = std::move(lists.majorSchedules);
  all_ = std::move(lists.allSchedules);
  // A refresh can switch past schedules on but not off, so a choice to show them outlasts it.
  if (std::any_of(major_.begin(), major_.end(), [](const VekoSchedulePtr& s) { return s->isPastSchedule(); }))
    showPast_ = true;
  rebuild();
}
