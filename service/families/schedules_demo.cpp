// The demo's schedules: a few schedules found in the demo conversations, so a
// newcomer sees the overview filled (one running since yesterday, one of
// tomorrow, one next week, one already over) and can edit and export them.

#include "families/schedules.h"
#include "foundation/json_write.h"

#include "families/school.h"

#include <QDateTime>

namespace tixo::service {

namespace {

struct DemoSchedule {
  const char* messageText;  // the demo message the schedule was found in
  const char* rangeText;    // the stretch of that text it was read from
  const char* title;
  int startDay;  // days from today
  int startHour;
  int startMinute;
  int endDay;  // -1000: no end
  int endHour;
  int endMinute;
  const char* location;
  const char* description;
};

constexpr int kNoEnd = -1000;

constexpr DemoSchedule kSchedules[] = {
    {"내일은 현장체험학습이 있습니다. 8시 30분까지 정문으로 오세요.", "8시 30분까지 정문", "현장체험학습", 1,
     8, 30, 1, 15, 0, "국립과천과학관", "도시락과 물을 준비해 주세요. 8시 30분까지 정문에 모입니다."},
    {"2학년 3반 여러분, 반갑습니다. 이 방에서 학급 소식을 전할게요.", "", "학부모 상담 주간", -1, 9, 0, 2, 18,
     0, "2학년 3반 교실", "상담 시간은 학급 방에서 따로 안내합니다."},
    {"2학년 3반 여러분, 반갑습니다. 이 방에서 학급 소식을 전할게요.", "", "1학기 중간고사", 8, 9, 0, 10, 12,
     0, "", ""},
    {"금요일까지예요.", "금요일까지", "과제 제출 마감", 4, 18, 0, kNoEnd, 0, 0, "", "국어 독서 감상문"},
    {"선생님, 과제 제출 기한이 언제인가요?", "", "과제 질문", -3, 10, 0, kNoEnd, 0, 0, "", ""},
};

// The local wall-clock text the schedule records carry ("...T09:00:00.000").
std::string localText(int days, int hour, int minute) {
  const QDate day = QDate::currentDate().addDays(days);
  return day.startOfDay()
      .addSecs(qint64(hour) * 3600 + qint64(minute) * 60)
      .toString(Qt::ISODateWithMs)
      .toStdString();
}

// The demo message of that text in one of the group's rooms: its code and room.
bool findMessage(StateStore& store, qint64 groupcode, const char* text, qint64* msgcode, qint64* roomcode) {
  Statement q = store.prepare(
      "SELECT m.msgcode, m.roomcode FROM chat_messages m JOIN rooms r ON r.roomcode = m.roomcode "
      "WHERE r.groupcode = ?1 AND m.message = ?2 ORDER BY m.msgcode LIMIT 1");
  q.bind(1, QString::number(groupcode)).bind(2, QString::fromUtf8(text));
  if (!q.next()) return false;
  *msgcode = q.integer(0);
  *roomcode = q.integer(1);
  return true;
}

}  // namespace

bool loadDemoSchedules(StateStore& store, qint64 groupcode, qint64 teacher, QString* error) {
  const qint64 now = school_wire::nowMs();
  for (const DemoSchedule& d : kSchedules) {
    qint64 msgcode = 0;
    qint64 roomcode = 0;
    if (!findMessage(store, groupcode, d.messageText, &msgcode, &roomcode)) continue;
    Json record{
        {"usercode", std::to_string(teacher)},
        {"paren_type", "CHAT"},
        {"parent_code", msgcode},
        {"groupcode", std::to_string(groupcode)},
        {"origin_code", roomcode},
        {"title", d.title},
        {"start", localText(d.startDay, d.startHour, d.startMinute)},
        {"end", d.endDay == kNoEnd ? Json(nullptr) : Json(localText(d.endDay, d.endHour, d.endMinute))},
        {"allday", false},
        {"location", *d.location ? Json(d.location) : Json(nullptr)},
        {"description", *d.description ? Json(d.description) : Json(nullptr)},
        {"is_deleted", false}};
    const QString message = QString::fromUtf8(d.messageText);
    const qsizetype at = *d.rangeText ? message.indexOf(QString::fromUtf8(d.rangeText)) : -1;
    if (at >= 0)
      record["textrange"] = Json{{"start", at}, {"end", at + QString::fromUtf8(d.rangeText).size()}};

    Statement insert = store.prepare(
        "INSERT INTO schedules (usercode, paren_type, parent_code, origin_code, data, updated_ms) "
        "VALUES (?1, 'CHAT', ?2, ?3, '{}', ?4)");
    insert.bind(1, QString::number(teacher)).bind(2, msgcode).bind(3, roomcode).bind(4, now);
    Statement last = store.prepare("SELECT last_insert_rowid()");
    if (!insert.run() || !last.next()) {
      *error = QStringLiteral("demo: cannot store a schedule");
      return false;
    }
    const qint64 id = last.integer(0);
    record["id"] = id;
    record["updated_at"] = school_wire::utf8(school_wire::timeText(now));
    Statement data = store.prepare("UPDATE schedules SET data = ?1 WHERE id = ?2");
    data.bind(1, QString::fromStdString(tixo::jsonText(record))).bind(2, id);
    if (!data.run()) {
      *error = QStringLiteral("demo: cannot store a schedule");
      return false;
    }
  }
  return true;
}

}  // namespace tixo::service
