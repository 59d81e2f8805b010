#pragma once
// The schedule editor's rules for what a picked day or time, or a remove
// button, does to the working copy's start and end. Pure functions of the
// record, so the editor and its tests share them. Every value they make has
// seconds and fractions at zero; "the start's hour + 1" rolls over to the
// next day from 23:00, as calendar arithmetic does.

#include "models/model_veko_schedule.h"

#include <QString>

namespace tixo::schedule::schedule_edit_rules {

// The start becomes the picked day at the start's hour and minute; the end
// stays, even when it now lies before the start.
void applyStartDate(VekoSchedule& s, const tixo::DateTime& pickedDay);
// Without an end a provisional one is set first: the start plus one hour
// when the picked day is the start's day or earlier, else the picked day at
// 00:00. The end then becomes the picked day (the day of the start plus one
// hour when the picked day lies before the start) at the end's hour and
// minute.
void applyEndDate(VekoSchedule& s, const tixo::DateTime& pickedDay);
// The start becomes the start's date at that time; the end stays.
void applyStartTime(VekoSchedule& s, int hour, int minute);
// Without an end a provisional start plus one hour is set first. The end
// becomes the end's date at that time, or, when that lies before the start,
// the end's date at the start's hour + 1 and minute.
void applyEndTime(VekoSchedule& s, int hour, int minute);
// The start row's remove button: the start takes the end's value and the
// end goes. Nothing without an end.
void removeFromStartRow(VekoSchedule& s);
// The end row's remove button: the end goes.
void removeFromEndRow(VekoSchedule& s);

// The language the editor's dates and times are written in: the user's for
// ko, ja and vi, English for every other.
QString shownDateLanguage();
// The time and the date, each wholly in that language: "오후 3시",
// "오전 9시 5분" / "3 PM", "9:05 AM" / "午後3時" / "15:00".
QString _formatTime(const tixo::DateTime& time);
// "2025년 3월 5일" / "Mar 5, 2025" / "2025年3月5日" / "5/3/2025".
QString formatDate(const tixo::DateTime& day);

}  // namespace tixo::schedule::schedule_edit_rules
