// The iCalendar writers, the calendar and map links, and the files handed to
// the system. The dialogs are in schedule_calendar_dialogs.cpp.

#include "schedule/schedule_calendar.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "platform/system_launcher.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace tixo::schedule::schedule_calendar {

namespace {

// RFC 5545: content lines SHOULD NOT be longer than 75 octets.
constexpr qsizetype kFoldOctets = 75;

// In UTF-8 every octet of a character after its first has the bits 10xxxxxx. Of EA B0 80, one
// Hangul syllable, B0 and 80 match and the lead octet EA does not.
bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The whole name has to match, in either case: "con" and "Com1" do, "console" does not. Windows
// reserves these names with an extension too, so the ".ics" added later would not free them.
bool isWindowsDeviceName(const QString& base) {
  static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                         QRegularExpression::CaseInsensitiveOption);
  return device.match(base).hasMatch();
}

}  // namespace

// Goes into the UIDs of both writers. A calendar program tells events apart by UID, so changing
// the setting makes a schedule that was shared before look like a new event.
QString applicationId() {
  return tixo::settings().value(QStringLiteral("scheduleAppId"), QStringLiteral("io.tixo"));
}

QString webCalendarHost() {
  return tixo::settings().value(QStringLiteral("scheduleCalendarHost"),
                                QStringLiteral("calendar.google.com"));
}

// Needed in the same bare form, for the last of the mapCandidates.
QString webMapHost() {
  return tixo::settings().value(QStringLiteral("scheduleMapHost"), QStringLiteral("www.google.com"));
}

// Works in one pass, so a backslash added here is not escaped a second time. It has to run before
// foldIcsLine, because the line feeds of the folding must stay real ones.
QString escapeIcsText(const QString& value) {
  QString out;
  out.reserve(value.size() + 8);
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c == u'\\') {
      out += QStringLiteral("\\\\");
    } else if (c == u';') {
      out += QStringLiteral("\\;");
    } else if (c == u',') {
      out += QStringLiteral("\\,");
    } else if (c == u'\r') {
      out += QStringLiteral("\\n");
      // CR and LF together are one line break: without the skip a reader would see an empty line
      // between the two.
      if (i + 1 < value.size() && value[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      out += QStringLiteral("\\n");
    } else {
      out += c;
    }
  }
  return out;
}

// The limit counts octets, not characters, so this works on the encoded bytes. An ASCII line of
// 200 octets becomes pieces of 75, 74 and 51. The input must be valid UTF-8: a character then has
// at most four octets, the cut backs up by no more than three, and each round moves forward.
QByteArray foldIcsLine(const QByteArray& line) {
  if (line.size() <= kFoldOctets) return line;
  QByteArray out;
  out.reserve(line.size() + line.size() / kFoldOctets * 2 + 2);
  qsizetype at = 0;
  qsizetype room = kFoldOctets;  // the first line; continuation lines lose one octet to the blank
  while (at < line.size()) {
    // A first guess that may land inside a character. After "SUMMARY:", 22 Hangul syllables of 3
    // octets reach octet 74, so a cut at 75 would split the next one and is moved back to 74.
    qsizetype cut = std::min(line.size(), at + room);
    // Never inside a UTF-8 sequence: back up to the first byte of the character.
    while (cut < line.size() && cut > at && isUtf8Continuation(line[cut])) --cut;
    if (!out.isEmpty()) out += "\n ";
    out += line.mid(at, cut - at);
    at = cut;
    room = kFoldOctets - 1;
  }
  return out;
}

// Keeps a list of permitted characters, so slashes, colons and dots drop out and the name cannot
// lead into another folder. "회의: 3/5" followed by a tab becomes "회의 35".
QString _safeFileName(const QString& title) {
  QString kept;
  kept.reserve(title.size());
  for (const QChar c : title) {
    const char16_t u = c.unicode();
    const bool hangul = u >= 0xAC00 && u <= 0xD7A3;
    const bool word =
        (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    if (hangul || word || u == u'-') {
      kept += c;
    } else if (c.isSpace()) {
      kept += QLatin1Char(' ');  // tabs and line breaks have no place in a file name
    }
  }
  // Trimmed before the two tests, so a title of blanks counts as empty and a device name between
  // blanks is still recognised.
  kept = kept.trimmed();
  if (kept.isEmpty()) return QStringLiteral("schedule");
  if (isWindowsDeviceName(kept)) return QStringLiteral("schedule_") + kept;
  return kept;
}

}  // namespace tixo::schedule::schedule_calendar

using namespace tixo::schedule::schedule_calendar;

namespace {

constexpr std::chrono::hours kOneHour{1};

// The name is passed with its colon. The value is folded but not escaped, which suits times and
// UIDs; free text goes through textLine.
QByteArray line(const char* name, const QString& value) {
  return foldIcsLine(QByteArray(name) + value.toUtf8());
}

QByteArray textLine(const char* name, const QString& value) { return line(name, escapeIcsText(value)); }

QByteArray joinLines(const QList<QByteArray>& lines) {
  QByteArray out;
  for (const QByteArray& l : lines) out += l + '\n';
  return out;
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so a failure leaves an
// earlier file as it was. A failed write() also makes commit() return false, which is why its
// result is not looked at.
bool writeFile(const QString& path, const QByteArray& content) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(content);
  return file.commit();
}

// <folder>/<base>.ics, or <base> (2).ics, (3), ... when the name is taken.
QString freePath(const QString& folder, const QString& base) {
  // Counts up from 2 until a name is unused: with "회의.ics" and "회의 (2).ics" present the answer is
  // "회의 (3).ics". Nothing is created here; the caller writes the file.
  QString path = folder + QLatin1Char('/') + base + QStringLiteral(".ics");
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = folder + QLatin1Char('/') + base + QStringLiteral(" (%1).ics").arg(n);
  return path;
}

// Runs on after shareIcs has answered, so it takes the path by value and keeps its own copy. A
// refusal reaches the debug channel only.
QCoro::Task<> openWithoutWaiting(QString path) {
  auto opening = tixo::platform::systemLauncher().openFile(path);
  const bool opened = co_await opening;
  if (!opened) tixoDebugSCHEDULE(QStringLiteral("shareIcs(): the system did not take ") + path);
}

}  // namespace

// Midnight and 23:59 are those of the local zone. At UTC+9 a schedule starting on 5 March 2025 at
// 00:00 is written as 20250304T150000Z to 20250305T145900Z. A start at 14:30 ends at 15:30.
tixo::DateTime VekoScheduleCalendarService::calculateEndDate(const VekoSchedule& schedule) {
  if (schedule.end) return *schedule.end;
  if (isFullDayInferred(schedule)) {
    const auto f = schedule.start.toLocal().fields();
    return tixo::DateTime::local(f.year, f.month, f.day, 23, 59).value_or(schedule.start);
  }
  return schedule.start.add(kOneHour);
}

// A schedule with an end is not a whole-day one, even from midnight. Seconds are not looked at, so
// a start at 00:00:30 still counts.
bool VekoScheduleCalendarService::isFullDayInferred(const VekoSchedule& schedule) {
  if (schedule.end) return false;
  const auto f = schedule.start.toLocal().fields();
  return f.hour == 0 && f.minute == 0;
}

// The final Z declares UTC, so the value is converted first: 15:00 on 5 March 2025 at UTC+9
// becomes 20250305T060000Z. The zero padding keeps each field at its fixed width.
QString VekoScheduleCalendarService::_formatDateTimeAsIcs(const tixo::DateTime& value) {
  const auto f = value.toUtc().fields();
  return QStringLiteral("%1%2%3T%4%5%6Z")
      .arg(f.year, 4, 10, QLatin1Char('0'))
      .arg(f.month, 2, 10, QLatin1Char('0'))
      .arg(f.day, 2, 10, QLatin1Char('0'))
      .arg(f.hour, 2, 10, QLatin1Char('0'))
      .arg(f.minute, 2, 10, QLatin1Char('0'))
      .arg(f.second, 2, 10, QLatin1Char('0'));
}

// Free text is percent-encoded so that an "&" or "#" in it cannot end its parameter. The dates
// hold only digits, T, Z and a slash, which may stand in a query as they are.
QUrl VekoScheduleCalendarService::googleCalendarAppLink(const VekoSchedule& s) {
  const QString dates =
      _formatDateTimeAsIcs(s.start) + QLatin1Char('/') + _formatDateTimeAsIcs(calculateEndDate(s));
  const QString text = QStringLiteral("com.google.calendar://?action=create&text=") +
                       encodeUriComponent(s.title) + QStringLiteral("&details=") +
                       encodeUriComponent(s.description.value_or(QString())) + QStringLiteral("&location=") +
                       encodeUriComponent(s.location.value_or(QString())) + QStringLiteral("&dates=") + dates;
  return QUrl(text, QUrl::StrictMode);
}

// Carries the same fields as googleCalendarAppLink, but as form values: blanks become "+" and the
// slash between the dates becomes %2F.
QUrl VekoScheduleCalendarService::webCalendarLink(const VekoSchedule& s) {
  const QString dates =
      _formatDateTimeAsIcs(s.start) + QLatin1Char('/') + _formatDateTimeAsIcs(calculateEndDate(s));
  const QString text = QStringLiteral("https://") + webCalendarHost() +
                       QStringLiteral("/calendar/u/0/r/eventedit?text=") + encodeFormValue(s.title) +
                       QStringLiteral("&details=") + encodeFormValue(s.description.value_or(QString())) +
                       QStringLiteral("&location=") + encodeFormValue(s.location.value_or(QString())) +
                       QStringLiteral("&dates=") + encodeFormValue(dates);
  return QUrl(text, QUrl::StrictMode);
}

QUrl VekoScheduleCalendarService::naverCalendarCreateLink(const VekoSchedule& s) {
  const QString text = QStringLiteral("navercal://create?title=") + encodeUriComponent(s.title) +
                       QStringLiteral("&start=") + _formatDateTimeAsIcs(s.start) + QStringLiteral("&end=") +
                       _formatDateTimeAsIcs(calculateEndDate(s)) + QStringLiteral("&location=") +
                       encodeUriComponent(s.location.value_or(QString())) + QStringLiteral("&memo=") +
                       encodeUriComponent(s.description.value_or(QString()));
  return QUrl(text, QUrl::StrictMode);
}

// For a stored schedule the UID depends only on the application id and the schedule's id, so
// sharing it twice gives the same UID. generateICSContent makes a new one from the clock instead.
QByteArray VekoScheduleCalendarService::shareIcsContent(const VekoSchedule& s) {
  const QString uid = applicationId() + QStringLiteral(".schedule_") +
                      (s.id ? QString::number(*s.id) : QStringLiteral("null"));
  return joinLines({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VEVENT", line("UID:", uid),
                    textLine("SUMMARY:", s.title),
                    textLine("DESCRIPTION:", s.description.value_or(QString())),
                    line("DTSTART:", _formatDateTimeAsIcs(s.start)),
                    line("DTEND:", _formatDateTimeAsIcs(calculateEndDate(s))),
                    textLine("LOCATION:", s.location.value_or(QString())), "END:VEVENT", "END:VCALENDAR"});
}

// A path in the answer means that the file was written, not that a program took it: the opening is
// still under way when this returns.
QCoro::Task<QString> VekoScheduleCalendarService::shareIcs(VekoSchedulePtr schedule) {
  if (!schedule) co_return QString();
  // Composed form: the title may come from a phone that wrote it decomposed.
  const QString base = _safeFileName(schedule->title).normalized(QString::NormalizationForm_C);
  const QString path = freePath(tixo::platform::tempDir(), base);
  if (!writeFile(path, shareIcsContent(*schedule))) {
    tixoDebugSCHEDULE(QStringLiteral("shareIcs(): cannot write ") + path);
    co_return QString();
  }
  tixo::detach(openWithoutWaiting(path), QStringLiteral("shareIcs() open"));
  co_return path;
}

QByteArray generateICSContent(std::optional<QString> description, std::optional<tixo::DateTime> end,
                              std::optional<QString> location, tixo::DateTime start, QString title) {
  using Service = VekoScheduleCalendarService;
  // Read once, so that the UID and DTSTAMP name the same moment.
  const tixo::DateTime now = tixo::DateTime::nowUtc();
  QList<QByteArray> lines{"BEGIN:VCALENDAR",
                          "VERSION:2.0",
                          "PRODID:-//Corvex Corp.//Veko Schedule//EN",
                          "BEGIN:VEVENT",
                          line("UID:", QString::number(now.millisecondsSinceEpoch()) + QLatin1Char('@') +
                                           applicationId() + QStringLiteral(".app")),
                          line("DTSTAMP:", Service::_formatDateTimeAsIcs(now)),
                          line("DTSTART:", Service::_formatDateTimeAsIcs(start)),
                          line("DTEND:", Service::_formatDateTimeAsIcs(end.value_or(start.add(kOneHour)))),
                          textLine("SUMMARY:", title)};
  if (location) lines << textLine("LOCATION:", *location);
  if (description) lines << textLine("DESCRIPTION:", *description);
  lines << "END:VEVENT"
        << "END:VCALENDAR";
  return joinLines(lines);
}

// Description and location have the same type, so swapping them in this call would still compile.
QByteArray generateICSContent(const VekoSchedule& s) {
  return generateICSContent(s.description, s.end, s.location, s.start, s.title);
}

// Unlike shareIcs this waits for the system's answer. When nothing takes the file the result is
// empty, but the file stays where it was written.
QCoro::Task<QString> saveAndOpenICS(QByteArray content) {
  const QString path = tixo::platform::tempDir() + QStringLiteral("/schedule_event.ics");
  if (!writeFile(path, content)) {
    tixoDebugSCHEDULE(QStringLiteral("saveAndOpenICS(): cannot write ") + path);
    co_return QString();
  }
  auto opening = tixo::platform::systemLauncher().openFile(path);
  const bool opened = co_await opening;
  if (!opened) {
    tixoDebugSCHEDULE(QStringLiteral("saveAndOpenICS(): the system did not take ") + path);
    co_return QString();
  }
  co_return path;
}

QCoro::Task<QString> registerScheduleOnDesktop(VekoSchedulePtr schedule) {
  if (!schedule) co_return QString();
  tixoDebugSCHEDULE(QStringLiteral("DESKTOP: 스케쥴 등록 프로세스 실행"));
  auto saving = saveAndOpenICS(generateICSContent(*schedule));
  const QString path = co_await saving;
  co_return path;
}

// The place is encoded once for all four queries; an empty place gives empty queries.
QList<MapCandidate> mapCandidates(const QString& location) {
  const QString q = encodeUriComponent(location);
  return {
      {QStringLiteral("T맵"), QUrl(QStringLiteral("tmap://search?name=") + q, QUrl::StrictMode)},
      {QStringLiteral("카카오맵"), QUrl(QStringLiteral("kakaomap://search?q=") + q, QUrl::StrictMode)},
      {QStringLiteral("네이버 지도"), QUrl(QStringLiteral("nmap://search?query=") + q, QUrl::StrictMode)},
      {QStringLiteral("구글지도"),
       QUrl(QStringLiteral("https://") + webMapHost() + QStringLiteral("/maps/search/?api=1&query=") + q,
            QUrl::StrictMode)},
  };
}

// QUrl itself keeps letters, digits and "-._~"; the list adds the other five characters. The
// result is ASCII, so reading it as Latin-1 loses nothing.
QString encodeUriComponent(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

// Blanks pass the encoding untouched and then become "+". A plus in the text has already turned
// into %2B, so the two stay distinct: "a+b c" gives "a%2Bb+c".
QString encodeFormValue(const QString& text) {
  QByteArray encoded = QUrl::toPercentEncoding(text, QByteArrayLiteral(" "));
  encoded.replace(' ', '+');
  return QString::fromLatin1(encoded);
}
