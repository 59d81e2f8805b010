#pragma once
// Bringing schedules into the user's calendar.
//
// On the desktop a schedule becomes an iCalendar file (writer 1,
// generateICSContent) in the temporary folder that saveAndOpenICS hands to the
// system's handler, which offers to import it. On phones the calendar-app
// selector (registerSchedules, showCalendarAppSelector) offers an outside
// calendar app or the web calendar, a second calendar app when installed, the
// system calendar's add-event screen and an iCalendar file (writer 2,
// shareIcs).
//
// Both writers end every line with a single line feed and write times in UTC
// as yyyyMMdd'T'HHmmss'Z'. Text values follow RFC 5545: backslashes,
// semicolons, commas and line breaks are escaped, and lines longer than 75
// octets are folded (a line feed and a blank, never inside a UTF-8 sequence),
// so a title or description with any of these reads back unchanged in a
// calendar program.
//
// Settings (foundation/settings.h):
//   scheduleAppId        the reverse-domain application identifier in the UIDs
//   scheduleCalendarHost the host of the web calendar's event-edit page
//   scheduleMapHost      the host of the web map search
// The hosts are only ever put into links the user chooses to open.

#include "models/model_veko_schedule.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace tixo::schedule::schedule_calendar {

QString applicationId();
QString webCalendarHost();
QString webMapHost();

// The iCalendar TEXT form of a value: "\" "\\", ";" "\;", "," "\,", and
// every line break (CRLF, CR or LF) "\n".
QString escapeIcsText(const QString& value);
// One content line folded at 75 octets; every continuation line starts with
// one blank. No line feed at the end.
QByteArray foldIcsLine(const QByteArray& line);

// The UTF-8 file names of writer 2: the title's Hangul syllables, ASCII
// letters, digits, "_", blanks and "-", trimmed; white space of any kind
// becomes a blank, and a name with nothing left is "schedule". Windows'
// device names (CON, NUL, COM1, ...) get a "schedule_" prefix.
QString _safeFileName(const QString& title);

}  // namespace tixo::schedule::schedule_calendar

class VekoScheduleCalendarService {
 public:
  // Opens the selector for each schedule without waiting for the one before,
  // so the dialogs stack with the last schedule's on top.
  static QCoro::Task<> registerSchedules(QWidget* context, QList<VekoSchedulePtr> schedules);
  // The calendar-app selector "캘린더 앱 선택"; completes when it has closed.
  static QCoro::Task<> showCalendarAppSelector(QWidget* context, VekoSchedulePtr schedule);

  // The end given to calendars: the schedule's end; without one 23:59 of the
  // start's date when the start is at midnight (a whole-day schedule), else
  // the start plus one hour.
  static tixo::DateTime calculateEndDate(const VekoSchedule& schedule);
  static bool isFullDayInferred(const VekoSchedule& schedule);
  // yyyyMMdd'T'HHmmss'Z' of the instant in UTC (fractions dropped).
  static QString _formatDateTimeAsIcs(const tixo::DateTime& value);

  // The calendar app's create link, the web calendar's event-edit link and
  // the second calendar app's create link for one schedule.
  static QUrl googleCalendarAppLink(const VekoSchedule& schedule);
  static QUrl webCalendarLink(const VekoSchedule& schedule);
  static QUrl naverCalendarCreateLink(const VekoSchedule& schedule);

  // Writer 2's text: UID from the application id and the schedule's id
  // ("null" without one), no PRODID and no DTSTAMP, both DESCRIPTION and
  // LOCATION lines, DTEND from calculateEndDate.
  static QByteArray shareIcsContent(const VekoSchedule& schedule);
  // Writes writer 2's file as <temp>/<safe title>.ics (with " (2)", " (3)"
  // when the name is taken) and hands it to the system's handler without
  // waiting for the result. Answers the path written, empty on failure.
  static QCoro::Task<QString> shareIcs(VekoSchedulePtr schedule);
};

// Writer 1: the event without an end lasts one hour here (not the end rule
// of calculateEndDate); LOCATION and DESCRIPTION lines only for given values
// (an empty one included).
QByteArray generateICSContent(std::optional<QString> description, std::optional<tixo::DateTime> end,
                              std::optional<QString> location, tixo::DateTime start, QString title);
// Writer 1 of a schedule's own fields.
QByteArray generateICSContent(const VekoSchedule& schedule);

// Writes the text to <temp>/schedule_event.ics, replacing the earlier file,
// and waits while the system's handler is given it. Answers the path, empty
// when the file could not be written or nothing took it.
QCoro::Task<QString> saveAndOpenICS(QByteArray content);

// The desktop's registration of one schedule: writer 1 and saveAndOpenICS.
QCoro::Task<QString> registerScheduleOnDesktop(VekoSchedulePtr schedule);

// --- the map-application picker ---

struct MapCandidate {
  QString label;
  QUrl address;
};
// The four map addresses for a place, in the picker's order (T맵, 카카오맵,
// 네이버 지도, 구글지도).
QList<MapCandidate> mapCandidates(const QString& location);
// "지도앱 선택" with the candidates the system can open; completes when closed.
QCoro::Task<> showMapAppSelector(QWidget* context, VekoSchedulePtr schedule);

// Texts encoded as URI components (A-Z a-z 0-9 -_.!~*'() kept) and as form
// values (A-Z a-z 0-9 -._~ kept, a blank as "+").
QString encodeUriComponent(const QString& text);
QString encodeFormValue(const QString& text);
