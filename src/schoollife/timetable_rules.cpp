/*
 * Turns raw timetable entries into a class week or a teacher week, and carries a class week into
 * and out of a JSON buffer. weekOf passes each day through classEntries and places the subjects by
 * period, while teacherDays reads a layout that is already made. classInfoEntry writes the shape
 * that bufferedWeek reads, so their keys and the date format must change together. The functions
 * keep no state between calls, and the buffer belongs to the caller.
 */
#include "schoollife/timetable_rules.h"

#include "foundation/date_time.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "schoollife/meal_rules.h"

#include <algorithm>

namespace tixo::schoollife {

namespace {

// A text value that stands for nothing ("", "null").
bool isBlank(const QString& text) {
  const QString t = text.trimmed();
  return t.isEmpty() || t == QLatin1String("null");
}

QString dayCode(const QDate& day) { return day.toString(QStringLiteral("yyyyMMdd")); }

// Both grade and class must be present; one alone gives no class.
std::optional<SchoolClass> classOf(const User& user) {
  if (isBlank(user.userGrade) || isBlank(user.userClass)) return std::nullopt;
  return SchoolClass{user.userGrade.trimmed(), user.userClass.trimmed()};
}

}  // namespace

// Qt counts Monday as 1 and Sunday as 7, so a Wednesday moves back 2 days and a Sunday 6, into the
// week that is ending.
QDate mondayOf(const QDate& day) { return day.addDays(1 - day.dayOfWeek()); }

QList<QDate> schoolDaysOf(const QDate& monday) {
  QList<QDate> days;
  for (int i = 0; i < kSchoolDays; ++i) days << monday.addDays(i);
  return days;
}

QString localMidnightUtcText(const QDate& day) {
  const std::optional<DateTime> midnight = DateTime::local(day.year(), day.month(), day.day());
  return midnight ? midnight->toUtc().toString() : QString();
}

bool sameNumber(const QString& a, const QString& b) {
  bool okA = false;
  bool okB = false;
  const int na = a.trimmed().toInt(&okA);
  const int nb = b.trimmed().toInt(&okB);
  // Unless both texts parse as integers they are compared as trimmed text, so "3" and "3A" differ.
  if (okA && okB) return na == nb;
  return a.trimmed() == b.trimmed();
}

std::optional<SchoolClass> viewerClass(const User& viewer,
                                       const std::function<UserPtr(const QString& userCode)>& lookup) {
  switch (viewer.userTypeClass()) {
    case UserType::MEMBER:
    case UserType::PRIMARY:
      return classOf(viewer);
    case UserType::ASSOCIATE:
      // Codes that find nobody, or somebody who is not a MEMBER, are passed over. The first MEMBER
      // decides, even when that record has no grade or class; later links are then not tried.
      for (const QString& code : viewer.relationUserCodes) {
        const UserPtr linked = lookup ? lookup(code) : nullptr;
        if (!linked || linked->userTypeClass() != UserType::MEMBER) continue;
        return classOf(*linked);
      }
      return std::nullopt;
  }
  return std::nullopt;
}

QList<tixo::Json> classEntries(const QList<tixo::Json>& entries, const SchoolClass& schoolClass) {
  QList<tixo::Json> out;
  for (const tixo::Json& entry : entries) {
    if (sameNumber(tixo::valueText(entry, "grade"), schoolClass.grade) &&
        sameNumber(tixo::valueText(entry, "class_n"), schoolClass.classNumber)) {
      out << entry;
    }
  }
  // The sort is stable, so entries of the same period keep their incoming order, which weekOf
  // relies on when it picks between them.
  std::stable_sort(out.begin(), out.end(), [](const tixo::Json& a, const tixo::Json& b) {
    return tixo::valueText(a, "per").toInt() < tixo::valueText(b, "per").toInt();
  });
  return out;
}

int TimetableWeek::periods() const {
  // Days may differ in length; the longest one sets the count.
  qsizetype most = 0;
  for (const QStringList& day : days) most = std::max(most, day.size());
  return int(most);
}

QString TimetableWeek::subject(int day, int period) const {
  if (day < 0 || day >= days.size() || period < 0 || period >= days.at(day).size()) return {};
  return days.at(day).at(period);
}

TimetableWeek weekOf(const QDate& monday, const QList<QList<tixo::Json>>& entriesByDay,
                     const SchoolClass& schoolClass) {
  TimetableWeek week;
  week.monday = monday;
  // A day missing from entriesByDay still adds an empty list, so the index stays the weekday.
  for (int d = 0; d < kSchoolDays; ++d) {
    QStringList subjects;
    if (d < entriesByDay.size()) {
      for (const tixo::Json& entry : classEntries(entriesByDay.at(d), schoolClass)) {
        const int period = tixo::valueText(entry, "per").toInt();
        // "per" counts from 1, and text that is no number becomes 0 and is dropped. The upper
        // bound also limits how far the list below is padded.
        if (period < 1 || period > 20) continue;
        while (subjects.size() < period) subjects << QString();
        // With entries for periods 1 and 4 the list has four items, the middle two empty. For a
        // repeated period the later entry wins.
        subjects[period - 1] = tixo::valueText(entry, "subject").trimmed();
      }
    }
    week.days << subjects;
  }
  return week;
}

QList<QList<TeacherSlot>> teacherDays(const tixo::Json& map) {
  QList<QList<TeacherSlot>> out(kSchoolDays);
  bool any = false;
  const auto days = map.is_object() ? map.find("days") : map.end();
  if (days == map.end() || !days->is_array()) return {};
  for (const tixo::Json& day : *days) {
    if (!day.is_object()) continue;
    const int week = tixo::valueText(day, "week").toInt();
    if (week < 1 || week > kSchoolDays) continue;
    const auto periods = day.find("periods");
    if (periods == day.end() || !periods->is_array()) continue;
    QList<TeacherSlot> daySlots;
    for (const tixo::Json& period : *periods) {
      if (!period.is_object()) {
        // The empty slot holds the place, so the periods after it keep their index.
        daySlots << TeacherSlot{};
        continue;
      }
      daySlots << TeacherSlot{tixo::valueText(period, "subject"), tixo::valueText(period, "class")};
    }
    // The day's own "week" number places it, not its position in the array; a repeated number
    // replaces the earlier day.
    out[week - 1] = daySlots;
    any = any || !daySlots.isEmpty();
  }
  // Five days without a single slot come back as an empty list, not as five empty ones.
  if (!any) return {};
  return out;
}

tixo::Json classInfoEntry(const QString& groupCode, const SchoolClass& schoolClass,
                          const TimetableWeek& week) {
  tixo::Json days = tixo::Json::array();
  for (const QStringList& day : week.days) {
    tixo::Json subjects = tixo::Json::array();
    for (const QString& subject : day) subjects.push_back(subject.toStdString());
    days.push_back(std::move(subjects));
  }
  tixo::Json data = tixo::Json::object();
  data["monday"] = dayCode(week.monday).toStdString();
  data["grade"] = schoolClass.grade.toStdString();
  data["class"] = schoolClass.classNumber.toStdString();
  data["days"] = std::move(days);
  return tixo::Json{{"groupcode", groupCode.toStdString()}, {"data", std::move(data)}};
}

std::optional<TimetableWeek> bufferedWeek(const QList<tixo::Json>& buffer, const QString& groupCode,
                                          const SchoolClass& schoolClass, const QDate& monday) {
  for (const tixo::Json& entry : buffer) {
    // The group's first entry settles the answer: a different week or class ends the search, since
    // keepClassInfo holds one entry per group.
    if (tixo::valueText(entry, "groupcode") != groupCode) continue;
    const auto data = entry.find("data");
    if (data == entry.end() || !data->is_object()) return std::nullopt;
    if (tixo::valueText(*data, "monday") != dayCode(monday) ||
        !sameNumber(tixo::valueText(*data, "grade"), schoolClass.grade) ||
        !sameNumber(tixo::valueText(*data, "class"), schoolClass.classNumber)) {
      return std::nullopt;
    }
    TimetableWeek week;
    week.monday = monday;
    const auto days = data->find("days");
    if (days == data->end() || !days->is_array()) return std::nullopt;
    for (const tixo::Json& day : *days) {
      QStringList subjects;
      if (day.is_array())
        for (const tixo::Json& s : day) subjects << tixo::valueText(s);
      // A day that is not an array is still added, empty, so later days do not shift.
      week.days << subjects;
    }
    return week;
  }
  return std::nullopt;
}

void keepClassInfo(QList<tixo::Json>& buffer, const tixo::Json& entry) {
  const QString code = tixo::valueText(entry, "groupcode");
  for (tixo::Json& held : buffer) {
    if (tixo::valueText(held, "groupcode") == code) {
      // Replacing in place means a group's newly kept week displaces the one before.
      held = entry;
      return;
    }
  }
  buffer << entry;
}

QString weekRangeText(const QDate& monday) {
  // Monday 4 March plus 4 days is Friday 8 March. Monday fills the label's "1" fields first, then
  // Friday the "2" fields of that result.
  const QDate friday = monday.addDays(kSchoolDays - 1);
  const QString text =
      withMonthAndDay(getLocalizedLabel(QStringLiteral("week_range")), monday, QStringLiteral("1"));
  return withMonthAndDay(text, friday, QStringLiteral("2"));
}

}  // namespace tixo::schoollife
