/*
 * Turns schedule JSON into records and back, and answers where a schedule lies in time by
 * comparing its start and end with the clock. Reading is strict about the start, which throws when
 * it is missing or malformed, while an end text that does not parse or a bad text range is left
 * out. A readable end passes through normaliseEnd() before it is stored, so the time checks see
 * the adjusted value. Only the past check remembers an answer, and setData() clears it. The
 * remaining methods hand the record to the chat lookup, the calendar request and the share text.
 */
#include "models/model_veko_schedule.h"

#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_veko_chat_data_hooks.h"
#include "models/record_error.h"
#include "models/schedule_tags.h"
#include "platform/system_launcher.h"

#include <string>
#include <string_view>

namespace {

// "One hour later" of the end normalisation: exactly 3,600 s.
constexpr std::chrono::seconds kOneHour{3600};

const QString& untitled() {
  static const QString text = QStringLiteral("제목 없음");
  return text;
}

// Local midnight of the value's local calendar day.
tixo::DateTime dateOf(const tixo::DateTime& value) {
  const auto f = value.toLocal().fields();
  // If no such local time can be built, the moment itself stands in, so callers get a value either
  // way.
  if (auto d = tixo::DateTime::local(f.year, f.month, f.day)) return *d;
  return value.toLocal();
}

// 23:59:00 local of the value's local calendar day.
tixo::DateTime lastMinuteOf(const tixo::DateTime& value) {
  const auto f = value.toLocal().fields();
  if (auto d = tixo::DateTime::local(f.year, f.month, f.day, 23, 59)) return *d;
  return value.toLocal();
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 *
  // 146097 + 135080 - 719468 is 0.
  y -= m <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted to round down: y = -1 gives era
  // -1 and yoe 399, which keeps yoe within 0 to 399.
  const qint64 era = (y >= 0 ? y : y - 399) / 400;
  const qint64 yoe = y - era * 400;
  const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Whole days from today's date to the value's date. Counted on the calendar
// rather than as elapsed time / 24 h, so that a day of 23 or 25 hours in a
// zone with daylight saving does not lose or add a day (the same result
// wherever every day has 24 hours).
qint64 daysFromToday(const tixo::DateTime& value) {
  const auto v = value.toLocal().fields();
  const auto t = tixo::DateTime::now().fields();
  // At 23:30 a value of 00:10 the next day is 1 day away, although only 40 minutes remain. Dates
  // before today give a negative number.
  return daysFromCivil(v.year, v.month, v.day) - daysFromCivil(t.year, t.month, t.day);
}

// "id", "parent_code", "origin_code": an integer as it is; any other value's
// text form parsed as a decimal integer; nothing when that fails.
std::optional<qint64> integerField(tixo::JsonView v) {
  // A big integer takes the text path and gives nothing when it does not fit into 64 bits. Null
  // and absent values become an empty text, which does not parse either.
  if (v.isInteger() && !v.isBigInteger()) return v.toInteger();
  const QString text = v.isNullOrAbsent() ? QString() : v.text();
  bool ok = false;
  const qint64 n = text.trimmed().toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return n;
}

// A member that, when it holds a value, must be a text.
std::optional<QString> optionalText(tixo::JsonView map, std::string_view key) {
  const tixo::JsonView v = map[key];
  if (v.isNullOrAbsent()) return std::nullopt;
  if (!v.isString())
    throw tixo::RecordError("VekoSchedule: \"" + std::string(key) + "\" must be a text, got " + v.textUtf8());
  return v.string();
}

// Unlike optionalText(), this accepts any kind of value by its text form, so a numeric group code
// is read rather than refused.
std::optional<QString> optionalTextForm(tixo::JsonView v) {
  if (v.isNullOrAbsent()) return std::nullopt;
  return v.text();
}

void logRangeFailure(const QString& why) {
  tixoDebugSCHEDULE(QStringLiteral("VekoSchedule.fromJson() textrange 파싱 실패: ") + why);
}

// The range of "textrange" (see the header); failures are logged and give
// no range.
std::optional<VekoSchedule::TextRange> readTextRange(tixo::JsonView record) {
  const tixo::JsonView raw = record["textrange"];
  if (raw.isNullOrAbsent()) return std::nullopt;
  tixo::JsonView range = raw;
  // The range may come as an object or as a text holding JSON. Both forms go through the same
  // checks once the text is decoded.
  if (raw.isString()) {
    QString error;
    range = raw.decodeText(&error);
    if (range.isAbsent()) {
      logRangeFailure(error.isEmpty() ? QStringLiteral("not JSON") : error);
      return std::nullopt;
    }
  }
  if (!range.isMap()) {
    logRangeFailure(QStringLiteral("not an object: ") + range.text());
    return std::nullopt;
  }
  const tixo::JsonView text = range["text"];
  // A range given by its text alone is looked up in the record's message.
  tixo::JsonView message = range["message"];
  // The record's message is borrowed only when the range names a text. A start and end range is
  // therefore not drawn into the search just because its record has a message.
  if (!text.isAbsent() && message.isAbsent()) message = record["message"];
  if (!text.isAbsent() && !message.isAbsent()) {
    if (!text.isString() || !message.isString()) {
      logRangeFailure(QStringLiteral("text and message must be texts"));
      return std::nullopt;
    }
    const QString needle = text.string();
    // The first occurrence is taken, and the end is exclusive: "to" in "go to town" gives start 3
    // and end 5. Positions count UTF-16 units, as QString does.
    const qsizetype at = message.string().indexOf(needle);
    if (at < 0) {
      logRangeFailure(QStringLiteral("text not found in message: \"") + needle + QLatin1Char('"'));
      return std::nullopt;
    }
    return VekoSchedule::TextRange{at, at + needle.size()};
  }
  const tixo::JsonView start = range["start"];
  const tixo::JsonView end = range["end"];
  if (!start.isAbsent() && !end.isAbsent()) {
    if (!start.isInteger() || !end.isInteger() || start.isBigInteger() || end.isBigInteger()) {
      logRangeFailure(QStringLiteral("start and end must be integers"));
      return std::nullopt;
    }
    return VekoSchedule::TextRange{start.toInteger(), end.toInteger()};
  }
  // An object with neither complete pair counts as having no range, and nothing is logged for it.
  return std::nullopt;
}

tixo::Json textOrNull(const std::optional<QString>& v) {
  return v ? tixo::Json(v->toStdString()) : tixo::Json(nullptr);
}
tixo::Json integerOrNull(const std::optional<qint64>& v) { return v ? tixo::Json(*v) : tixo::Json(nullptr); }
tixo::Json dateOrNull(const std::optional<tixo::DateTime>& v) {
  return v ? tixo::Json(v->toIso8601String().toStdString()) : tixo::Json(nullptr);
}

}  // namespace

namespace tixo::models::model_veko_schedule {

// The first matching rule wins, and days are compared in local time. On one day, 10:00 to 10:00
// becomes 10:00 to 11:00, 00:00 to 00:00 ends at 23:59, and 14:00 to 09:00 ends at 15:00.
tixo::DateTime normaliseEnd(const tixo::DateTime& start, const tixo::DateTime& end) {
  const auto s = start.toLocal().fields();
  const auto e = end.toLocal().fields();
  // Seconds are ignored here: 10:00:20 and 10:00:50 count as the same time, and the end moves to
  // 11:00:50.
  const bool sameHourMinute = s.hour == e.hour && s.minute == e.minute;
  const bool endAtMidnight = e.hour == 0 && e.minute == 0;
  if (VekoSchedule::isSameDay(start.toLocal(), end.toLocal())) {
    if (sameHourMinute) return endAtMidnight ? lastMinuteOf(end) : end.add(kOneHour);
    // An end earlier on the start's own day is taken as a slip: the schedule
    // gets the usual hour. Moving the end an hour on instead could leave it
    // before the start.
    if (end.isBefore(start)) return start.toLocal().add(kOneHour);
    return end;
  }
  // Tested before the midnight rule, which would otherwise turn an earlier midnight into 23:59 of
  // a day before the start. A start on 5 May at 14:00 with an end on 4 May is closed at 23:59 on 5
  // May.
  if (end.isBefore(start)) return lastMinuteOf(start);
  // A midnight end takes in the whole day it names: 00:00 on 7 May becomes 23:59 on 7 May.
  if (endAtMidnight) return lastMinuteOf(end);
  return end;
}

}  // namespace tixo::models::model_veko_schedule

VekoSchedule::VekoSchedule() : start(tixo::DateTime::now()) {}

VekoSchedulePtr VekoSchedule::fromJson(tixo::JsonView map) {
  const tixo::JsonView startValue = map["start"];
  if (startValue.isNullOrAbsent()) throw tixo::RecordError("Missing 'start' in schedule JSON");
  const QString startText = startValue.text();
  // Checked before the record is created, so a bad start yields an exception and no half-filled
  // schedule.
  const auto parsedStart = tixo::DateTime::tryParse(QStringView(startText));
  if (!parsedStart)
    throw tixo::RecordError("VekoSchedule: \"start\" is not a date-time: " + startText.toStdString());

  auto s = std::make_shared<VekoSchedule>();
  s->start = parsedStart->toLocal();

  // The start must already be set, because normaliseEnd() measures against it. A missing, null or
  // unparsable end leaves the schedule without one, whereas an end that is not a text throws from
  // optionalText().
  if (const auto endText = optionalText(map, "end")) {
    if (const auto parsed = tixo::DateTime::tryParse(QStringView(*endText)))
      s->end = tixo::models::model_veko_schedule::normaliseEnd(s->start, parsed->toLocal());
  }
  s->textRange = readTextRange(map);
  s->id = integerField(map["id"]);
  s->parentCode = integerField(map["parent_code"]);
  s->originCode = integerField(map["origin_code"]);
  s->userCode = map.text("usercode");
  // "paren_type" is the key toJson() writes, so the spelling must stay the same in both places.
  // "parent_type" is consulted only when the first is missing or null, and it may be of any kind.
  if (auto pt = optionalText(map, "paren_type")) {
    s->parentType = std::move(pt);
  } else {
    s->parentType = optionalTextForm(map["parent_type"]);
  }
  s->groupCode = optionalTextForm(map["groupcode"]);
  s->title = optionalTextForm(map["title"]).value_or(untitled());
  s->location = optionalTextForm(map["location"]);
  s->description = optionalTextForm(map["description"]);
  const tixo::JsonView deleted = map["is_deleted"];
  // Only true and the number 1 mark a deletion. The text "1" and the number 2 both read as not
  // deleted.
  s->isDeleted = (deleted.isBoolean() && deleted.toBoolean()) ||
                 (deleted.isNumber() && !deleted.isBigInteger() && deleted.toNumber() == 1.0);
  if (const auto updated = optionalText(map, "updated_at"))
    s->updatedAt = tixo::DateTime::tryParse(QStringView(*updated));
  s->allDay = false;  // never read: every record that was read is a timed one
  return s;
}

VekoSchedulePtr VekoSchedule::fromJson(const tixo::Json& map) {
  // Written out as text and parsed again, so both overloads apply the same reading rules.
  const std::string text = tixo::jsonText(map);
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(std::string_view(text));
  return fromJson(doc.root());
}

tixo::Json VekoSchedule::toJson() const {
  tixo::Json j = tixo::Json::object();
  j["id"] = integerOrNull(id);
  j["usercode"] = userCode.toStdString();
  j["paren_type"] = textOrNull(parentType);
  j["parent_code"] = integerOrNull(parentCode);
  j["groupcode"] = textOrNull(groupCode);
  j["origin_code"] = integerOrNull(originCode);
  j["title"] = title.toStdString();
  j["start"] = start.toIso8601String().toStdString();
  j["end"] = dateOrNull(end);
  j["allday"] = allDay;
  j["updated_at"] = dateOrNull(updatedAt);
  j["location"] = textOrNull(location);
  j["description"] = textOrNull(description);
  // The one key left out when unset; the other optional fields are written as null.
  if (textRange) j["textrange"] = tixo::Json{{"start", textRange->start}, {"end", textRange->end}};
  j["is_deleted"] = isDeleted;
  return j;
}

// The round trip gives a separate record that has passed the reading rules, and a remembered past
// answer is not carried over.
VekoSchedulePtr VekoSchedule::copy() const { return fromJson(toJson()); }

void VekoSchedule::setData(const VekoSchedule& other) {
  // Fields are copied one by one into this instance, so everyone sharing it sees the new content.
  // A field added to the class needs a line here as well as in toJson() and fromJson().
  id = other.id;
  userCode = other.userCode;
  parentType = other.parentType;
  parentCode = other.parentCode;
  groupCode = other.groupCode;
  originCode = other.originCode;
  title = other.title;
  start = other.start;
  end = other.end;
  location = other.location;
  description = other.description;
  allDay = other.allDay;
  isDeleted = other.isDeleted;
  updatedAt = other.updatedAt;
  textRange = other.textRange;
  // New times may put the schedule back ahead: the past check starts over.
  pastMemo_ = false;
}

bool VekoSchedule::checkPastSchedule() {
  // Only a past answer is remembered. A schedule that is not past yet is compared with the clock
  // again on the next call.
  if (pastMemo_) return true;
  const tixo::DateTime now = tixo::DateTime::now();
  const tixo::DateTime& last = end ? *end : start;
  bool notPast = last.isAfter(now);
  if (!notPast && !end) {
    // A schedule set at the very start of the day without an end stands for
    // the whole day.
    const auto f = start.toLocal().fields();
    // A start of 00:00 or 00:01 keeps the schedule from being past until the local date changes.
    // One of 00:02 is past as soon as that minute arrives.
    notPast = dateOf(start) == dateOf(now) && f.hour == 0 && f.minute < 2;
  }
  pastMemo_ = !notPast;
  return pastMemo_;
}

bool VekoSchedule::_checkIsTodaySchedule() const {
  const tixo::DateTime now = tixo::DateTime::now();
  // The start's day decides, so a schedule that began yesterday and is still running does not
  // count here.
  if (!(dateOf(start) == dateOf(now))) return false;
  return !end || end->isAfter(now);
}

bool VekoSchedule::_checkIsTodayTerminatedSchedule() {
  const tixo::DateTime& last = end ? *end : start;
  // Goes by the day of the end, so a schedule of several days counts on its last day. The call
  // below may store the past answer, which is why this method is not const.
  if (!(dateOf(last) == dateOf(tixo::DateTime::now()))) return false;
  return checkPastSchedule();
}

bool VekoSchedule::_isOngoingOnToday() const {
  const tixo::DateTime now = tixo::DateTime::now();
  if (!end) return dateOf(start) == dateOf(now) || start.isAfter(now);
  return start.isBefore(now) && end->isAfter(now);
}

bool VekoSchedule::_checkIsUpcomingSchedule() const { return start.isAfter(tixo::DateTime::now()); }

std::optional<qint64> VekoSchedule::daysUntilStart() const {
  const qint64 days = daysFromToday(start);
  // A start later today gives nothing rather than 0, so a value that is present is at least 1.
  if (days < 1) return std::nullopt;
  return days;
}

std::optional<qint64> VekoSchedule::daysUntilEnd() const {
  if (!end) return std::nullopt;
  const qint64 days = daysFromToday(*end);
  if (days <= 0) return std::nullopt;
  return days;
}

std::chrono::microseconds VekoSchedule::durationPassedSinceCompletion() const {
  const tixo::DateTime now = tixo::DateTime::now();
  const tixo::DateTime& last = end ? *end : start;
  // Held at zero until the end is reached, so the result is not negative. An end 90 minutes ago
  // gives 90 minutes.
  if (now.isBefore(last)) return std::chrono::microseconds(0);
  return now - last;
}

bool VekoSchedule::isSameDay(const tixo::DateTime& a, const tixo::DateTime& b) {
  // Compares the fields as each value gives them, without converting. Callers must pass both in
  // the same zone, as normaliseEnd() does by calling toLocal() on each.
  const auto fa = a.fields();
  const auto fb = b.fields();
  return fa.year == fb.year && fa.month == fb.month && fa.day == fb.day;
}

VekoChatDataPtr VekoSchedule::_getChatDriver() const {
  // For a schedule whose parent is a chat, the origin code serves as the room code and is passed
  // on as decimal text. The answer can still be null when the lookup finds no room.
  if (parentType != tixo::models::model_veko_schedule::kParentTypeChat || !originCode) return nullptr;
  return tixo::models::model_hooks::getChatDataByRoomCode(QString::number(*originCode));
}

tixo::platform::CalendarEventRequest VekoSchedule::toEvent() const {
  tixo::platform::CalendarEventRequest event;
  event.title = title;
  event.description = description.value_or(QString());
  event.location = location.value_or(QString());
  event.start = start;
  if (end) {
    event.end = *end;
    event.allDay = allDay;
  } else {
    const auto f = start.toLocal().fields();
    // Without an end the event runs to the last second of the start's local day and is marked as
    // all day, whatever allDay holds. If that time cannot be built, the event ends at its start.
    event.end = tixo::DateTime::local(f.year, f.month, f.day, 23, 59, 59).value_or(start);
    event.allDay = true;
  }
  return event;
}

QString VekoSchedule::toShareMessage() const {
  QString text;
  // Empty parts are skipped with their labels, so the text has no bare headings. The date line is
  // added in every case, and its label depends on whether there is an end.
  if (!title.isEmpty()) text += title + QStringLiteral("\n\n");
  text += (end ? QStringLiteral("기간: ") : QStringLiteral("날짜: ")) +
          tixo::models::schedule_tags::formatScheduleSubtitle(*this) + QLatin1Char('\n');
  if (location && !location->isEmpty()) text += QStringLiteral("장소: ") + *location + QLatin1Char('\n');
  if (description && !description->isEmpty())
    text += QStringLiteral("설명: ") + *description + QLatin1Char('\n');
  // Drops the newline left after the last part.
  return text.trimmed();
}
