#pragma once
// The short texts shown with a schedule: the status tag in the corner of its
// card (a D-day count, a countdown, an in-progress or ended note, in a colour
// that grows warmer as a start or an end comes near), the how-long-ago text of
// the ended tag, and the date or period line.
//
// Nothing here holds state: every call reads the project clock, so a caller
// that wants a tag to follow the clock calls again (the card does so each
// minute). The unit words ("시간", "분", "일", "전", "남음", "종료") are Korean
// in every language; only the labels of the label table are localized.

#include "models/model_veko_schedule.h"

#include <QColor>
#include <QString>

#include <chrono>
#include <optional>

namespace tixo::models::schedule_tags {

// The tag colours.
inline constexpr QRgb kGrey = 0xFF616161u;        // ended
inline constexpr QRgb kPinkAccent = 0xFFFF4081u;  // starting soon
inline constexpr QRgb kRed = 0xFFFF0000u;         // ending soon
inline constexpr QRgb kBlue = 0xFF1E88E5u;        // the rest

struct ScheduleTag {
  QString text;
  QColor color;
  friend bool operator==(const ScheduleTag&, const ScheduleTag&) = default;
};

// The status tag, or none (a schedule ended six or more days ago, or one
// starting later with no day count). Not const: the past check keeps its
// memo on the record.
std::optional<ScheduleTag> buildScheduleTag(VekoSchedule& schedule);

// The countdown of a span before a start ("1 시간 15분 전", "3분 전", the label
// "now") or before an end ("2시간 남음", the label "ended").
QString countdownText(std::chrono::microseconds span, bool beforeStart);

// "1일 3시간 5분 전", "2시간 전"; the label "just_now" under one minute.
QString formatRelativeDuration(std::chrono::microseconds elapsed);

// The date or period line: "3월 14일 오후 3시 30분",
// "3월 14일 오후 3시 ~ 3월 14일 오후 4시", "3월 14일 ~ 3월 16일"; the year on a
// side only when it is not the current one.
QString formatScheduleSubtitle(const VekoSchedule& schedule);

}  // namespace tixo::models::schedule_tags
