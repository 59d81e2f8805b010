#pragma once
// The timetable's rules without a screen: the week a day belongs to, the
// request text of a school day, the class the viewer sees, the entries of
// that class laid out by day and period, the teacher timetable's days, and
// the class lists kept per group in the interface holder.

#include "foundation/json.h"
#include "models/model_user.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tixo::schoollife {

// Monday to Friday.
inline constexpr int kSchoolDays = 5;

// The Monday of the week that holds the day.
QDate mondayOf(const QDate& day);
// Monday to Friday of the week that begins on monday.
QList<QDate> schoolDaysOf(const QDate& monday);

// The day's local midnight as UTC text ("2024-03-04 15:00:00.000Z" for 5
// March 2024 in Seoul): what the timetable request takes for a day.
QString localMidnightUtcText(const QDate& day);

struct SchoolClass {
  QString grade;
  QString classNumber;
  friend bool operator==(const SchoolClass&, const SchoolClass&) = default;
};

// The class whose timetable the viewer sees: a student's own, a guardian's
// first linked student's (in the order the links were made), a teacher's
// homeroom (the grade and class on the teacher's record). Nothing when the
// record names no grade and class. lookup finds a member of the same group.
std::optional<SchoolClass> viewerClass(const User& viewer,
                                       const std::function<UserPtr(const QString& userCode)>& lookup);

// Grade and class numbers compare as numbers where they are ("02" is "2").
bool sameNumber(const QString& a, const QString& b);

// The entries of one day that belong to the class, by period (the entry's
// "per"), earlier periods first; entries of other classes are passed over.
QList<tixo::Json> classEntries(const QList<tixo::Json>& entries, const SchoolClass& schoolClass);

// A week of one class: for each school day its subjects by period (index 0
// is the first period; "" where the day has no entry for that period).
struct TimetableWeek {
  QDate monday;
  QList<QStringList> days;  // kSchoolDays lists once read
  int periods() const;
  QString subject(int day, int period) const;
};
TimetableWeek weekOf(const QDate& monday, const QList<QList<tixo::Json>>& entriesByDay,
                     const SchoolClass& schoolClass);

// The teacher timetable as the service lays it out: {"days": [{"week": 1..5,
// "periods": [{"subject", "class"}, ...]}, ...]}. Empty when the map holds
// none of that.
struct TeacherSlot {
  QString subject;
  QString className;
  friend bool operator==(const TeacherSlot&, const TeacherSlot&) = default;
};
QList<QList<TeacherSlot>> teacherDays(const tixo::Json& map);

// The class lists kept per group in classInfoBuffer: {"groupcode", "data":
// {"monday": "yyyyMMdd", "grade", "class", "days": [[subject, ...], ...]}}.
tixo::Json classInfoEntry(const QString& groupCode, const SchoolClass& schoolClass,
                          const TimetableWeek& week);
// The buffered week of the group, when it is that class's week.
std::optional<TimetableWeek> bufferedWeek(const QList<tixo::Json>& buffer, const QString& groupCode,
                                          const SchoolClass& schoolClass, const QDate& monday);
// Puts the entry into the buffer, replacing the group's earlier one.
void keepClassInfo(QList<tixo::Json>& buffer, const tixo::Json& entry);

// "3월 4일 ~ 3월 8일".
QString weekRangeText(const QDate& monday);

}  // namespace tixo::schoollife
