/*
 * Draws a school week as a grid of days and periods, for the viewer's class, for the viewer's own
 * lessons as a teacher, or for both. monday_ is the week asked for; week_ and loadedMonday_
 * describe what has been read. A change of week goes through showWeekOf to startLoad, which takes
 * a kept week if there is one and starts load; load asks for the lessons, stores them and calls
 * present. present turns this state into visible widgets, so state is set first and present called
 * after.
 */
#include "schoollife/timetable_page.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "schoollife/meal_rules.h"
#include "state/model_wrappers.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>
#include <vector>

namespace tixo::schoollife {

namespace {

constexpr QRgb kLineColor = 0xFFE3E7ED;
constexpr QRgb kHeaderFill = 0xFFF4F7FB;
// QRgb is laid out as AARRGGBB, so 0x1A is an alpha of 26 in 255, about a tenth, and the header
// fill stays visible under the tint. QColor::fromRgba keeps that alpha.
constexpr QRgb kTodayFill = 0x1A6EA9E6;
constexpr QRgb kTextColor = 0xFF202124;
constexpr QRgb kMutedColor = 0xFF8A8F98;
constexpr QRgb kMainColor = widgets::lib_veko_ui::kVekoMainColor;
constexpr int kMargin = 16;

QPushButton* weekButton(const QString& labelKey, const QString& objectName, QWidget* parent) {
  auto* button = new QPushButton(getLocalizedLabel(labelKey), parent);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(widgets::lib_veko_ui::vekoFont(13, QFont::Medium));
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %2;"
                     " border-radius: 14px; padding: 4px 10px; }"
                     "QPushButton:checked { color: white; background: %1; border-color: %1; }")
          .arg(QColor::fromRgba(kMainColor).name(), QColor::fromRgba(kLineColor).name()));
  // Checkable buttons flip their own state on a click; present sets all three again from monday_,
  // so a second click on the current week does not leave it unmarked.
  button->setCheckable(true);
  return button;
}

QLabel* sectionTitle(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(widgets::lib_veko_ui::vekoFont(15, QFont::Bold));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kTextColor).name()));
  return label;
}

UserPtr memberOf(const QString& groupCode, const QString& userCode) {
  return VEKO_INTERFACE_INSTANCE().userPool.find(groupCode, userCode);
}

}  // namespace

// --- WeekGrid ---

WeekGrid::WeekGrid(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Takes one list of cells per day, the first for monday; the lists may differ in length or be
// missing. cells_ must be set before the height, because sizeHint counts the rows from it.
void WeekGrid::setWeek(const QDate& monday, QList<QList<Cell>> cells, const QDate& today) {
  monday_ = monday;
  today_ = today;
  cells_ = std::move(cells);
  updateGeometry();
  setFixedHeight(sizeHint().height());
  update();
}

// The longest day sets the number of rows: days of 6, 7 and 5 cells give 7, and no days give 0,
// which leaves the header alone.
int WeekGrid::periods() const {
  qsizetype most = 0;
  for (const QList<Cell>& day : cells_) most = std::max(most, day.size());
  return int(most);
}

QString WeekGrid::cellText(int day, int period) const {
  if (day < 0 || day >= cells_.size() || period < 0 || period >= cells_.at(day).size()) return {};
  return cells_.at(day).at(period).text;
}

// The extra pixel holds the closing line: the last row line falls at 0.5 + kHeaderHeight +
// periods() * kRowHeight, exactly the bottom of the inset area in paintEvent.
QSize WeekGrid::sizeHint() const { return {320, kHeaderHeight + periods() * kRowHeight + 1}; }
QSize WeekGrid::minimumSizeHint() const { return {240, sizeHint().height()}; }

void WeekGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal dayWidth = (area.width() - kPeriodColumn) / kSchoolDays;
  p.fillRect(QRectF(area.left(), area.top(), area.width(), kHeaderHeight), QColor::fromRgba(kHeaderFill));
  for (int d = 0; d < kSchoolDays; ++d) {
    const QRectF column(area.left() + kPeriodColumn + d * dayWidth, area.top(), dayWidth, area.height());
    const QDate day = monday_.addDays(d);
    if (day == today_) p.fillRect(column, QColor::fromRgba(kTodayFill));
    p.setPen(QColor::fromRgba(day == today_ ? kMainColor : kTextColor));
    p.setFont(widgets::lib_veko_ui::vekoFont(13, QFont::Bold));
    p.drawText(QRectF(column.left(), area.top() + 4, dayWidth, 20), Qt::AlignCenter, shortWeekday(day));
    p.setPen(QColor::fromRgba(kMutedColor));
    p.setFont(widgets::lib_veko_ui::vekoFont(11));
    p.drawText(QRectF(column.left(), area.top() + 22, dayWidth, 16), Qt::AlignCenter,
               QStringLiteral("%1/%2").arg(day.month()).arg(day.day()));
  }
  const int rows = periods();
  for (int r = 0; r < rows; ++r) {
    const qreal top = area.top() + kHeaderHeight + r * kRowHeight;
    p.setPen(QColor::fromRgba(kMutedColor));
    p.setFont(widgets::lib_veko_ui::vekoFont(12));
    p.drawText(QRectF(area.left(), top, kPeriodColumn, kRowHeight), Qt::AlignCenter,
               getLocalizedLabel(QStringLiteral("%1교시")).arg(r + 1));
    for (int d = 0; d < kSchoolDays; ++d) {
      const QRectF cell(area.left() + kPeriodColumn + d * dayWidth, top, dayWidth, kRowHeight);
      // Days can be shorter than the longest one or absent, so a place without a cell draws as an
      // empty Cell instead of being indexed.
      const Cell value = d < cells_.size() && r < cells_.at(d).size() ? cells_.at(d).at(r) : Cell{};
      p.setPen(QColor::fromRgba(kTextColor));
      p.setFont(widgets::lib_veko_ui::vekoFont(13, QFont::Medium));
      const QFontMetricsF metrics(p.font());
      // A cell with one text is centred over the whole row; with a second text, the class name in
      // the teacher's grid, the first moves up to make room.
      if (value.second.isEmpty()) {
        p.drawText(cell, Qt::AlignCenter, metrics.elidedText(value.text, Qt::ElideRight, cell.width() - 4));
      } else {
        p.drawText(QRectF(cell.left(), cell.top() + 5, cell.width(), 20), Qt::AlignCenter,
                   metrics.elidedText(value.text, Qt::ElideRight, cell.width() - 4));
        p.setPen(QColor::fromRgba(kMutedColor));
        p.setFont(widgets::lib_veko_ui::vekoFont(11));
        p.drawText(QRectF(cell.left(), cell.top() + 24, cell.width(), 16), Qt::AlignCenter, value.second);
      }
    }
  }
  // Lines come last so that the header fill and today's tint do not cover them.
  p.setPen(QPen(QColor::fromRgba(kLineColor), 1));
  for (int r = 0; r <= rows; ++r) {
    const qreal y = area.top() + kHeaderHeight + r * kRowHeight;
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
  }
  for (int d = 0; d <= kSchoolDays; ++d) {
    const qreal x = area.left() + kPeriodColumn + d * dayWidth;
    p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
  }
  p.drawRoundedRect(area, 6, 6);
}

// --- TimetablePage ---

TimetablePage::TimetablePage(GroupMainPtr group, QWidget* parent)
    : QWidget(parent), group_(std::move(group)) {
  setObjectName(QStringLiteral("timetable_page"));
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  if (me) {
    teacher_ = me->userTypeClass() == UserType::PRIMARY;
    const QString groupCode = group_ ? group_->groupCode : me->groupCode;
    class_ = viewerClass(*me, [groupCode](const QString& code) { return memberOf(groupCode, code); });
  }
  today_ = schoolDayOf(DateTime::now());
  monday_ = mondayOf(today_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* weekRow = new QHBoxLayout;
  weekRow->setContentsMargins(kMargin, 10, kMargin, 6);
  weekRow->setSpacing(6);
  lastWeek_ = weekButton(QStringLiteral("last_week"), QStringLiteral("timetable_last_week"), this);
  thisWeek_ = weekButton(QStringLiteral("this_week"), QStringLiteral("timetable_this_week"), this);
  nextWeek_ = weekButton(QStringLiteral("next_week"), QStringLiteral("timetable_next_week"), this);
  weekRow->addWidget(lastWeek_);
  weekRow->addWidget(thisWeek_);
  weekRow->addWidget(nextWeek_);
  weekRow->addStretch(1);
  range_ = new QLabel(this);
  range_->setObjectName(QStringLiteral("timetable_range"));
  range_->setFont(widgets::lib_veko_ui::vekoFont(12));
  range_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kMutedColor).name()));
  // A range longer than the room left (another language's month names)
  // goes on a second line rather than widening the page.
  range_->setWordWrap(true);
  range_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  weekRow->addWidget(range_, 1);
  column->addLayout(weekRow);
  // The outer buttons step from the week on display, not from today, while present marks them
  // relative to today. From the week of Monday 4 March, two steps forward reach 18 March, and with
  // today in the first week no button is marked.
  connect(lastWeek_, &QPushButton::clicked, this, [this] { showWeekOf(monday_.addDays(-7)); });
  connect(thisWeek_, &QPushButton::clicked, this, [this] { showWeekOf(today_); });
  connect(nextWeek_, &QPushButton::clicked, this, [this] { showWeekOf(monday_.addDays(7)); });

  auto* body = new QWidget(this);
  stack_ = new QStackedLayout(body);
  // The order of adding fixes the indices used by present and showsNoInfo: 0 is the busy view, 1
  // the grids, 2 the message shown without lessons.
  stack_->addWidget(whileProcessing(true, body));

  auto* scroll = new QScrollArea(body);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(kMargin, 6, kMargin, kMargin);
  contentColumn->setSpacing(8);
  classTitle_ = sectionTitle(content);
  classTitle_->setObjectName(QStringLiteral("timetable_class_title"));
  contentColumn->addWidget(classTitle_);
  classGrid_ = new WeekGrid(content);
  classGrid_->setObjectName(QStringLiteral("timetable_class_grid"));
  contentColumn->addWidget(classGrid_);
  teacherTitle_ = sectionTitle(content);
  teacherTitle_->setText(getLocalizedLabel(QStringLiteral("나의 수업")));
  contentColumn->addSpacing(8);
  contentColumn->addWidget(teacherTitle_);
  teacherGrid_ = new WeekGrid(content);
  teacherGrid_->setObjectName(QStringLiteral("timetable_teacher_grid"));
  contentColumn->addWidget(teacherGrid_);
  help_ = new QLabel(getLocalizedLabel(QStringLiteral("timetable_help")), content);
  help_->setObjectName(QStringLiteral("timetable_help"));
  help_->setWordWrap(true);
  help_->setFont(widgets::lib_veko_ui::vekoFont(12));
  help_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kMutedColor).name()));
  contentColumn->addWidget(help_);
  contentColumn->addStretch(1);
  scroll->setWidget(content);
  stack_->addWidget(scroll);

  noInfo_ = new QLabel(getLocalizedLabel(QStringLiteral("no_info_message")), body);
  noInfo_->setObjectName(QStringLiteral("timetable_no_info"));
  noInfo_->setAlignment(Qt::AlignCenter);
  noInfo_->setFont(widgets::lib_veko_ui::vekoFont(14));
  noInfo_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kMutedColor).name()));
  stack_->addWidget(noInfo_);
  column->addWidget(body, 1);
  present();
}

// Moves the highlighted day and the button marks only; the week on display stays and nothing is
// read.
void TimetablePage::setToday(const QDate& today) {
  today_ = today;
  present();
}

// A hidden page only notes the week, and showEvent starts the read later. present runs in both
// cases to update the range text and the buttons.
void TimetablePage::showWeekOf(const QDate& day) {
  if (!day.isValid()) return;
  monday_ = mondayOf(day);
  if (isVisible()) startLoad();
  present();
}

void TimetablePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (loadedMonday_ != monday_ && !loading_) startLoad();
}

void TimetablePage::startLoad() {
  const QString groupCode = group_ ? group_->groupCode : QString();
  // The week the page kept for this group shows at once; the fresh one follows.
  if (class_) {
    if (std::optional<TimetableWeek> kept =
            bufferedWeek(VEKO_INTERFACE_INSTANCE().classInfoBuffer, groupCode, *class_, monday_)) {
      week_ = *std::move(kept);
      // Marking the kept week as loaded lets load hold on to it when the fresh read fails without
      // any lessons.
      loadedMonday_ = monday_;
    }
  }
  // QCoro tasks start at once, so load runs up to its first wait before this returns; with neither
  // class nor teacher it runs to its end.
  tixo::detach(load(++generation_), QStringLiteral("timetable read"));
}

QCoro::Task<> TimetablePage::load(quint64 generation) {
  QPointer<TimetablePage> self(this);
  const QDate monday = monday_;
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  const QString myCode = me ? me->userCode : QStringLiteral("0");
  const QString groupCode = group_ ? group_->groupCode : QString();
  ++reads_;
  loading_ = true;
  failed_ = false;
  present();

  QList<QList<tixo::Json>> byDay;
  if (class_) {
    // All days are asked for before the first answer is awaited, so the requests overlap. Awaiting
    // them in the same order keeps byDay in day order.
    std::vector<QCoro::Task<QList<tixo::Json>>> asks;
    for (const QDate& day : schoolDaysOf(monday)) {
      // Each day brings its own year: in the week of Monday 30 December 2024 the Tuesday asks with
      // 2024 and the Wednesday with 2025.
      asks.push_back(models::model_group::getTimetables(myCode, groupCode, QString::number(day.year()),
                                                        localMidnightUtcText(day)));
    }
    for (auto& ask : asks) {
      QList<tixo::Json> entries;
      try {
        entries = co_await ask;
      } catch (const std::exception& e) {
        tixoDebugPrint(QStringLiteral("timetable answer unreadable: ") + QString::fromUtf8(e.what()));
        failed_ = true;
      }
      // A day whose answer failed still adds an empty list; skipping it would move the later days
      // out of their places in byDay.
      byDay << entries;
    }
    if (!self) co_return;
  }
  QList<QList<TeacherSlot>> teacherWeek;
  if (teacher_) {
    try {
      // The request names the year but no week, so present draws the same slots under whichever
      // week is chosen. Only the first map of the answer is used.
      auto asking =
          models::model_group::getTeacherTimetables(myCode, groupCode, QString::number(monday.year()));
      const QList<tixo::Json> maps = co_await asking;
      if (!maps.isEmpty()) teacherWeek = teacherDays(maps.first());
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("teacher timetable answer unreadable: ") + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
  }
  // A newer read has begun, and the result and loading_ belong to it; going on here could
  // overwrite its week with a late answer.
  if (generation != generation_) co_return;
  loading_ = false;
  if (class_) {
    const TimetableWeek fresh = weekOf(monday, byDay, *class_);
    // An unreadable answer never replaces the kept week.
    if (!failed_ || fresh.periods() > 0 || loadedMonday_ != monday) {
      week_ = fresh;
      // Only a week with lessons enters the buffer, so an empty answer leaves an earlier kept
      // entry alone.
      if (fresh.periods() > 0) {
        keepClassInfo(VEKO_INTERFACE_INSTANCE().classInfoBuffer, classInfoEntry(groupCode, *class_, fresh));
      }
    }
  } else {
    week_ = TimetableWeek{monday, {}};
  }
  teacherWeek_ = teacherWeek;
  // Set even after a failure, so showEvent does not repeat the read by itself; choosing a week on
  // the visible page does.
  loadedMonday_ = monday;
  present();
  // Emitted only by the latest read, and after present, so a listener finds the widgets already up
  // to date.
  Q_EMIT loaded();
}

bool TimetablePage::showsNoInfo() const { return stack_->currentIndex() == 2; }

void TimetablePage::present() {
  range_->setText(weekRangeText(monday_));
  thisWeek_->setChecked(monday_ == mondayOf(today_));
  lastWeek_->setChecked(monday_ == mondayOf(today_).addDays(-7));
  nextWeek_->setChecked(monday_ == mondayOf(today_).addDays(7));
  // week_ may still hold the week shown before; comparing its monday keeps those lessons from
  // appearing under the new dates.
  const bool hasClassWeek = class_ && week_.monday == monday_ && week_.periods() > 0;
  const bool hasTeacherWeek = teacher_ && !teacherWeek_.isEmpty();
  // A class week already there stays in view during a new read; without one the busy view shows,
  // even if teacher slots are held.
  if (loading_ && !hasClassWeek) {
    stack_->setCurrentIndex(0);
    return;
  }
  if (!hasClassWeek && !hasTeacherWeek) {
    stack_->setCurrentIndex(2);
    return;
  }
  classTitle_->setVisible(hasClassWeek);
  classGrid_->setVisible(hasClassWeek);
  if (hasClassWeek) {
    classTitle_->setText(
        getLocalizedLabel(QStringLiteral("%1학년 %2반")).arg(class_->grade, class_->classNumber));
    QList<QList<WeekGrid::Cell>> cells;
    for (const QStringList& day : week_.days) {
      QList<WeekGrid::Cell> column;
      for (const QString& subject : day) column << WeekGrid::Cell{subject, {}};
      cells << column;
    }
    classGrid_->setWeek(monday_, std::move(cells), today_);
  }
  teacherTitle_->setVisible(hasTeacherWeek);
  teacherGrid_->setVisible(hasTeacherWeek);
  if (hasTeacherWeek) {
    QList<QList<WeekGrid::Cell>> cells;
    for (const QList<TeacherSlot>& day : teacherWeek_) {
      QList<WeekGrid::Cell> column;
      for (const TeacherSlot& slot : day) column << WeekGrid::Cell{slot.subject, slot.className};
      cells << column;
    }
    teacherGrid_->setWeek(monday_, std::move(cells), today_);
  }
  stack_->setCurrentIndex(1);
}

}  // namespace tixo::schoollife
