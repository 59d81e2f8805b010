#pragma once
// The "시간표" page of the school-life tab: the viewer's class for the week
// shown (switched by "이번 주", "다음 주" and "지난 주"), read with one
// get_timetables request per school day (the year, and the day's local
// midnight as UTC text), laid out by day and period; for a teacher also the
// teacher timetable, as the service lays it out. "timetable_help" stands
// under the grid. The week last read is kept per group in the interface
// holder's classInfoBuffer and shown at once when the page comes back to it.

#include "models/model_group.h"
#include "schoollife/timetable_rules.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace tixo::schoollife {

// A week drawn as a grid: a header of the days with their dates, a column of
// periods, one cell per day and period (a cell may hold a second line).
class WeekGrid : public QWidget {
  Q_OBJECT
 public:
  struct Cell {
    QString text;
    QString second;
  };
  explicit WeekGrid(QWidget* parent = nullptr);

  // cells[day][period]; today (when in the week) is marked.
  void setWeek(const QDate& monday, QList<QList<Cell>> cells, const QDate& today);
  const QList<QList<Cell>>& cells() const { return cells_; }
  int periods() const;
  QString cellText(int day, int period) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return false; }

  static constexpr int kHeaderHeight = 44;
  static constexpr int kRowHeight = 46;
  static constexpr int kPeriodColumn = 44;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QDate monday_;
  QDate today_;
  QList<QList<Cell>> cells_;
};

class TimetablePage : public QWidget {
  Q_OBJECT
 public:
  explicit TimetablePage(GroupMainPtr group, QWidget* parent = nullptr);

  // Shows the week that holds the day (read when the page is shown).
  void showWeekOf(const QDate& day);
  // "이번 주" is the week of this day.
  void setToday(const QDate& today);
  QDate monday() const { return monday_; }
  bool loading() const { return loading_; }
  // Reads of the page so far (one per shown week).
  int reads() const { return reads_; }

  const std::optional<SchoolClass>& schoolClass() const { return class_; }
  const TimetableWeek& week() const { return week_; }
  const QList<QList<TeacherSlot>>& teacherWeek() const { return teacherWeek_; }
  bool isTeacher() const { return teacher_; }
  bool showsNoInfo() const;

  QPushButton* thisWeekButton() const { return thisWeek_; }
  QPushButton* nextWeekButton() const { return nextWeek_; }
  QPushButton* lastWeekButton() const { return lastWeek_; }
  QLabel* rangeLabel() const { return range_; }
  WeekGrid* classGrid() const { return classGrid_; }
  WeekGrid* teacherGrid() const { return teacherGrid_; }
  QLabel* helpLabel() const { return help_; }

 Q_SIGNALS:
  void loaded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> load(quint64 generation);
  void present();
  void startLoad();

  GroupMainPtr group_;
  std::optional<SchoolClass> class_;
  bool teacher_ = false;
  QDate today_;
  QDate monday_;
  QDate loadedMonday_;
  bool loading_ = false;
  bool failed_ = false;
  int reads_ = 0;
  quint64 generation_ = 0;
  TimetableWeek week_;
  QList<QList<TeacherSlot>> teacherWeek_;

  QPushButton* lastWeek_ = nullptr;
  QPushButton* thisWeek_ = nullptr;
  QPushButton* nextWeek_ = nullptr;
  QLabel* range_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  QLabel* classTitle_ = nullptr;
  WeekGrid* classGrid_ = nullptr;
  QLabel* teacherTitle_ = nullptr;
  WeekGrid* teacherGrid_ = nullptr;
  QLabel* noInfo_ = nullptr;
  QLabel* help_ = nullptr;
};

}  // namespace tixo::schoollife
