#pragma once
// VekoSchedule: one schedule, a titled time span owned by a user and, when it
// was found in a chat message, tied to that message (parent code) and its room
// (origin code). The schedule endpoints, the schedule pool and its table, the
// chat messages and the AI extraction all pass it around in its JSON form.
//
// Records are shared: the pool, the screens' lists and a chat message may
// hold the same instance (VekoSchedulePtr). copy() makes an independent one;
// setData() changes one in place.
//
// Start and end of a record that was read are local wall-clock values: the
// server writes them without a zone. The time checks read "now" from the
// project clock, so tests drive them with the fake clock.

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class VekoSchedule;
using VekoSchedulePtr = std::shared_ptr<VekoSchedule>;

class VekoChatData;
using VekoChatDataPtr = std::shared_ptr<VekoChatData>;

namespace tixo::platform {
struct CalendarEventRequest;  // platform/system_launcher.h
}

class VekoSchedule {
 public:
  // The stretch of the source message text, in UTF-16 code units: start
  // inclusive, end exclusive.
  struct TextRange {
    qint64 start = 0;
    qint64 end = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
  };

  // A new schedule as the screens make it: empty title, start now (local),
  // no id, end, place, description, range or update time.
  VekoSchedule();

  // Reads a schedule map. Throws tixo::RecordError when "start" is missing,
  // null or not a date-time ("Missing 'start' in schedule JSON" for the first
  // two), or when "end", "updated_at" or "paren_type" holds a non-text value.
  // A bad text range never fails the record: it is logged and left out.
  static VekoSchedulePtr fromJson(tixo::JsonView map);
  static VekoSchedulePtr fromJson(const tixo::Json& map);

  // Keys in their fixed order; absent optionals are written as null, except
  // "textrange", which is left out when there is no range.
  tixo::Json toJson() const;

  // An independent record: fromJson of toJson (so the end normalisation
  // applies again and the past memo starts false).
  VekoSchedulePtr copy() const;

  // Copies every field from another record. The past memo is cleared, so
  // the next check looks at the new times.
  void setData(const VekoSchedule& other);

  // The schedule is over. Once it has answered true it keeps answering true
  // until the record's data are set again (setData).
  bool checkPastSchedule();
  bool isPastSchedule() { return checkPastSchedule(); }
  // Starts today and, when it has an end, has not ended.
  bool _checkIsTodaySchedule() const;
  // Ends (or, without an end, starts) today and is over.
  bool _checkIsTodayTerminatedSchedule();
  // Without an end: starts today or later. With one: runs now.
  bool _isOngoingOnToday() const;
  // Starts later than now.
  bool _checkIsUpcomingSchedule() const;

  // Whole calendar days from today to the start's date; nullopt below 1.
  std::optional<qint64> daysUntilStart() const;
  // Whole calendar days from today to the end's date; nullopt without an
  // end or when not above 0.
  std::optional<qint64> daysUntilEnd() const;
  // Time since the end (the start without an end); zero before it.
  std::chrono::microseconds durationPassedSinceCompletion() const;

  // Same year, month and day, each read in the zone its value is held in.
  static bool isSameDay(const tixo::DateTime& a, const tixo::DateTime& b);

  // The chat data of the room of a schedule taken from a chat message
  // (parent type "CHAT" with an origin code); null otherwise or when the
  // interface holder has no such room.
  VekoChatDataPtr _getChatDriver() const;

  // What the system calendar's add-event facility is given: title,
  // description and place (empty texts when absent), start and end; without
  // an end an all-day event ending at 23:59:59 of the start's date.
  tixo::platform::CalendarEventRequest toEvent() const;

  // The schedule as a plain text for sharing: the title and an empty line
  // (when there is a title), "날짜: " or "기간: " with the subtitle, then
  // "장소: " and "설명: " lines when set; trimmed.
  QString toShareMessage() const;

  // --- fields, in declaration order ---
  std::optional<qint64> id;
  QString userCode;
  std::optional<QString> parentType;
  std::optional<qint64> parentCode;
  std::optional<QString> groupCode;
  std::optional<qint64> originCode;
  QString title;
  tixo::DateTime start;
  std::optional<tixo::DateTime> end;
  std::optional<QString> location;
  std::optional<QString> description;
  bool allDay = false;
  bool isDeleted = false;
  std::optional<TextRange> textRange;
  std::optional<tixo::DateTime> updatedAt;

 private:
  bool pastMemo_ = false;
};

namespace tixo::models::model_veko_schedule {

// The parent type of schedules taken from chat messages.
inline const QString kParentTypeChat = QStringLiteral("CHAT");

// The end after normalisation against the start (both local): an end at the
// start's own hour and minute is moved an hour on (a midnight end to 23:59);
// an end earlier on the start's day becomes the start plus one hour; an end
// on another day that is earlier than the start, or at midnight, is moved to
// 23:59 of the start's (the end's) day.
tixo::DateTime normaliseEnd(const tixo::DateTime& start, const tixo::DateTime& end);

}  // namespace tixo::models::model_veko_schedule
