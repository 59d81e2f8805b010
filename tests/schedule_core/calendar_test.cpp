// The iCalendar writers and the calendar links: the lines as written, the
// escaping and folding read back through libical, the UTC forms, the file
// names, and the files handed to the system's handler.

#include "foundation/folders.h"
#include "platform/system_launcher.h"
#include "schedule/schedule_calendar.h"
#include "schedule_core_support.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include <libical/ical.h>

#include <memory>

namespace schedule_core_test {
namespace {

using Service = VekoScheduleCalendarService;

// Splitting "a\nb\n" gives "a", "b" and an empty part; that last part proves the final line feed
// and is then dropped. Carriage returns are left in the lines so that the tests can look for them.
QList<QByteArray> linesOf(const QByteArray& text) {
  QList<QByteArray> lines = text.split('\n');
  EXPECT_TRUE(lines.last().isEmpty()) << "the last line ends with a line feed";
  lines.removeLast();
  return lines;
}

// The event of an iCalendar text as libical reads it.
struct ReadBack {
  std::string summary;
  std::string description;
  std::string location;
  icaltimetype start{};
  icaltimetype end{};
  // Stays false when the text does not parse or holds no event, so an empty field can be told from
  // a failed read.
  bool ok = false;
};

ReadBack readBack(const QByteArray& text) {
  ReadBack out;
  // Frees the whole component tree on every return. The event belongs to that tree, so its texts
  // are copied into out before the function ends.
  std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> root(icalparser_parse_string(text.constData()),
                                                                icalcomponent_free);
  if (!root) return out;
  icalcomponent* event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
  if (!event) return out;
  // libical returns null for a property that is not there; a std::string must not be built from
  // null.
  const auto str = [](const char* s) { return std::string(s ? s : ""); };
  out.summary = str(icalcomponent_get_summary(event));
  out.description = str(icalcomponent_get_description(event));
  out.location = str(icalcomponent_get_location(event));
  out.start = icalcomponent_get_dtstart(event);
  out.end = icalcomponent_get_dtend(event);
  out.ok = true;
  return out;
}

// Fixes the clock and replaces the system launcher, so that stamps and UIDs can be compared
// exactly and files are recorded instead of opened. Local time here is nine hours ahead of UTC:
// the clock's 09:00 on 1 March is 00:00Z.
class CalendarTest : public ClockTest {
 protected:
  void SetUp() override {
    setNow(local(2025, 3, 1, 9));
    tixo::platform::setSystemLauncher(&launcher_);
  }
  // The launcher is registered by address, so it is taken out before the member is destroyed.
  void TearDown() override { tixo::platform::setSystemLauncher(nullptr); }
  tixo::platform::FakeSystemLauncher launcher_;
};

TEST_F(CalendarTest, EndRuleOfTheCalendars) {
  // Without an end, a start at midnight counts as a full day and ends at 23:59; any other start
  // gets one hour, so 9:30 ends at 10:30. A given end is kept, even on the next day.
  EXPECT_EQ(Service::calculateEndDate(*schedule(local(2025, 3, 5))), local(2025, 3, 5, 23, 59));
  EXPECT_TRUE(Service::isFullDayInferred(*schedule(local(2025, 3, 5))));
  EXPECT_EQ(Service::calculateEndDate(*schedule(local(2025, 3, 5, 9, 30))), local(2025, 3, 5, 10, 30));
  EXPECT_EQ(Service::calculateEndDate(*schedule(local(2025, 3, 5, 9), local(2025, 3, 6, 1))),
            local(2025, 3, 6, 1));
  // Fractions are dropped, not rounded; the value is written in UTC.
  EXPECT_EQ(Service::_formatDateTimeAsIcs(local(2025, 3, 5, 12, 0, 59).add(std::chrono::milliseconds(999))),
            QStringLiteral("20250305T030059Z"));
}

TEST_F(CalendarTest, WriterOneLaysOutThirteenOrElevenLines) {
  VekoSchedulePtr s = schedule(local(2025, 3, 5, 12));
  s->location = QStringLiteral("본관 3층");
  s->description = QStringLiteral("자료 지참");
  const QList<QByteArray> full = linesOf(generateICSContent(*s));
  // The UID holds the current time in milliseconds, so this matches only because the fixture has
  // fixed the clock.
  const QString uidStart = QString::number(tixo::DateTime::nowUtc().millisecondsSinceEpoch());
  EXPECT_EQ(full, (QList<QByteArray>{
                      "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Corvex Corp.//Veko Schedule//EN",
                      "BEGIN:VEVENT", "UID:" + uidStart.toUtf8() + "@io.tixo.app", "DTSTAMP:20250301T000000Z",
                      "DTSTART:20250305T030000Z", "DTEND:20250305T040000Z", "SUMMARY:회의",
                      "LOCATION:본관 3층", "DESCRIPTION:자료 지참", "END:VEVENT", "END:VCALENDAR"}));
  const QByteArray bare = generateICSContent(*schedule(local(2025, 3, 5, 12)));
  // Thirteen lines less LOCATION and DESCRIPTION, which this writer leaves out when they are not
  // set.
  EXPECT_EQ(linesOf(bare).size(), 11);
  EXPECT_FALSE(bare.contains("LOCATION")) << bare.toStdString();
  EXPECT_FALSE(bare.contains('\r'));
  // An empty place is still a given place.
  VekoSchedulePtr empty = schedule(local(2025, 3, 5, 12));
  // Assigning an empty text still sets the optional, so the line is written with nothing after the
  // colon.
  empty->location = QString();
  EXPECT_TRUE(generateICSContent(*empty).contains("LOCATION:\n"));
  // A start at midnight without an end: one hour here, not the whole day.
  EXPECT_TRUE(generateICSContent(*schedule(local(2025, 3, 5))).contains("DTEND:20250304T160000Z"));
}

TEST_F(CalendarTest, WriterTwoHasNoStampAndAlwaysItsTextLines) {
  const QList<QByteArray> lines =
      linesOf(Service::shareIcsContent(*schedule(local(2025, 3, 5, 12), {}, "회의", {})));
  // The schedule has no id here, which the UID spells as "null"; with id 42 it ends in "_42".
  // DESCRIPTION and LOCATION are written even when empty, unlike in the other writer.
  EXPECT_EQ(lines,
            (QList<QByteArray>{"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VEVENT", "UID:io.tixo.schedule_null",
                               "SUMMARY:회의", "DESCRIPTION:", "DTSTART:20250305T030000Z",
                               "DTEND:20250305T040000Z", "LOCATION:", "END:VEVENT", "END:VCALENDAR"}));
  EXPECT_TRUE(Service::shareIcsContent(*schedule(local(2025, 3, 5), {}, "회의", 42))
                  .contains("UID:io.tixo.schedule_42\n"));
  // This writer follows the full-day rule: 23:59 local is 14:59Z. For the same schedule the other
  // writer ends at 01:00 local, which is 16:00Z on the day before.
  EXPECT_TRUE(Service::shareIcsContent(*schedule(local(2025, 3, 5))).contains("DTEND:20250305T145900Z\n"));
}

TEST_F(CalendarTest, TextsAreEscapedFoldedAndReadBackUnchanged) {
  // The texts hold each character that needs escaping (comma, semicolon, backslash) and both kinds
  // of line break. The repeated sentence makes the description long enough to be folded.
  VekoSchedulePtr s =
      schedule(local(2025, 3, 5, 12), local(2025, 3, 5, 14), QStringLiteral("회의, 준비; 자료\\초안"));
  s->location = QStringLiteral("본관, 3층; 회의실");
  s->description = QStringLiteral("첫째 줄\n둘째 줄\r\n셋째, 줄; 끝\\") +
                   QStringLiteral(" 아주 긴 설명이 이어집니다.").repeated(8);
  for (const QByteArray& text : {generateICSContent(*s), Service::shareIcsContent(*s)}) {
    for (const QByteArray& line : linesOf(text)) {
      // The limit counts bytes, not characters: a Korean syllable takes three bytes in UTF-8, so
      // 75 bytes hold at most 25 of them.
      EXPECT_LE(line.size(), 75) << line.toStdString();
      EXPECT_FALSE(line.contains('\r'));
      // A folded line never cuts a character: every line is valid UTF-8.
      EXPECT_EQ(QString::fromUtf8(line).toUtf8(), line);
    }
    // The one backslash of the title becomes two in the file. The escaped line is 40 bytes long,
    // so it is not folded and can be searched for whole.
    EXPECT_TRUE(text.contains("SUMMARY:회의\\, 준비\\; 자료\\\\초안\n")) << text.toStdString();
    const ReadBack event = readBack(text);
    ASSERT_TRUE(event.ok) << text.toStdString();
    EXPECT_EQ(event.summary, s->title.toStdString());
    EXPECT_EQ(event.location, s->location->toStdString());
    // Line breaks come back as line feeds.
    EXPECT_EQ(event.description,
              QString(*s->description).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString());
    EXPECT_TRUE(icaltime_is_utc(event.start));
    // The local hours 12 and 14 come back as 3 and 5 UTC.
    EXPECT_EQ(event.start.hour, 3);
    EXPECT_EQ(event.end.hour, 5);
  }
}

TEST_F(CalendarTest, LinksCarryTheUtcTimesAndEncodeTheirValues) {
  VekoSchedulePtr s = schedule(local(2025, 3, 5, 12), std::nullopt, QStringLiteral("회의 (1/2)"));
  s->location = QStringLiteral("A&B");
  const QString app = Service::googleCalendarAppLink(*s).toString(QUrl::FullyEncoded);
  EXPECT_TRUE(app.startsWith(QStringLiteral("com.google.calendar://?action=create&text=")));
  // The app link writes a space as %20 and leaves the brackets alone; the web link below uses +
  // and %28, %29. The slash of the title is encoded in both.
  EXPECT_TRUE(app.contains(QStringLiteral("%ED%9A%8C%EC%9D%98%20(1%2F2)"))) << app.toStdString();
  // The & must be encoded, or it would end the value and start a new parameter.
  EXPECT_TRUE(app.contains(QStringLiteral("&location=A%26B&")));
  // The slash between start and end stays bare here but becomes %2F in the web link, so the two
  // links cannot share one expected text.
  EXPECT_TRUE(app.endsWith(QStringLiteral("&dates=20250305T030000Z/20250305T040000Z")));

  const QUrl web = Service::webCalendarLink(*s);
  const QString text = web.toString(QUrl::FullyEncoded);
  EXPECT_EQ(web.scheme(), QStringLiteral("https"));
  EXPECT_EQ(web.host(), QStringLiteral("calendar.google.com"));
  EXPECT_EQ(web.path(), QStringLiteral("/calendar/u/0/r/eventedit"));
  EXPECT_TRUE(text.contains(QStringLiteral("text=%ED%9A%8C%EC%9D%98+%281%2F2%29&details=&location=A%26B&")))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("&dates=20250305T030000Z%2F20250305T040000Z")))
      << text.toStdString();

  const QString naver = Service::naverCalendarCreateLink(*s).toString(QUrl::FullyEncoded);
  EXPECT_TRUE(
      naver.contains(QStringLiteral("&start=20250305T030000Z&end=20250305T040000Z&location=A%26B&memo=")));
}

TEST_F(CalendarTest, SafeFileNames) {
  using tixo::schedule::schedule_calendar::_safeFileName;
  // Colon, slash and brackets are dropped without a substitute, so "3/5" becomes "35", while the
  // spaces between words stay.
  EXPECT_EQ(_safeFileName(QStringLiteral("회의: 3/5 (금)")), QStringLiteral("회의 35 금"));
  // Nothing is left of this title, so a fixed name stands in; an empty one would give a file
  // called just ".ics".
  EXPECT_EQ(_safeFileName(QStringLiteral("?!/\\:*")), QStringLiteral("schedule"));
  // Dots and slashes go as well, so a title cannot lead out of the target folder.
  EXPECT_EQ(_safeFileName(QStringLiteral("../../etc/passwd")), QStringLiteral("etcpasswd"));
  // Line breaks and tabs become spaces, and blanks at both ends are removed.
  EXPECT_EQ(_safeFileName(QStringLiteral("  첫 줄\n둘째\t줄  ")), QStringLiteral("첫 줄 둘째 줄"));
  // "con" is a device name on Windows and cannot be used as a plain file name there, hence the
  // prefix.
  EXPECT_EQ(_safeFileName(QStringLiteral("con")), QStringLiteral("schedule_con"));
  EXPECT_EQ(_safeFileName(QStringLiteral("Study_group-2")), QStringLiteral("Study_group-2"));
}

TEST_F(CalendarTest, SavedFilesGoToTheSystemsHandler) {
  VekoSchedulePtr s = schedule(local(2025, 3, 5, 12), std::nullopt, QStringLiteral("회의: 3/5 (금)"));
  // waitFor runs an event loop until the coroutine has finished, so the file is written and handed
  // over when it returns.
  const QString path = QCoro::waitFor(saveAndOpenICS(generateICSContent(*s)));
  EXPECT_EQ(path, tixo::platform::tempDir() + QStringLiteral("/schedule_event.ics"));
  ASSERT_EQ(launcher_.openedFiles, QStringList{path});
  EXPECT_TRUE(launcher_.openedContents.first().contains("SUMMARY:회의: 3/5 (금)\n"));
  // The one file is replaced by the next registration.
  QCoro::waitFor(saveAndOpenICS(generateICSContent(*schedule(local(2025, 3, 6, 12), {}, "둘째"))));
  // Two openings of one path: the second registration opens the file again instead of making
  // another.
  EXPECT_EQ(launcher_.openedFiles.size(), 2);
  EXPECT_EQ(launcher_.openedFiles.last(), path);
  EXPECT_TRUE(launcher_.openedContents.last().contains("SUMMARY:둘째\n"));

  // Writer 2 names its file after the title and never overwrites another.
  const QString first = QCoro::waitFor(Service::shareIcs(s));
  // The same title gives the same base name, so the second file gets " (2)" in front of its
  // extension.
  const QString second = QCoro::waitFor(Service::shareIcs(s));
  EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("회의 35 금.ics"));
  EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("회의 35 금 (2).ics"));
  // Two files from saveAndOpenICS and two from shareIcs make four. The count is waited for, so the
  // test does not depend on the hand-over being done when shareIcs returns.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return launcher_.openedFiles.size() == 4; }));
  EXPECT_TRUE(launcher_.openedFiles.contains(first));
  // Executables are never handed over.
  tixo::platform::DesktopSystemLauncher desktop;
  EXPECT_FALSE(QCoro::waitFor(desktop.openFile(tixo::platform::tempDir() + QStringLiteral("/x.exe"))));
  EXPECT_FALSE(desktop.canLaunch(QUrl(QStringLiteral("navercal://"))));
  EXPECT_TRUE(desktop.canLaunch(QUrl(QStringLiteral("https://calendar.google.com/"))));
}

TEST_F(CalendarTest, MapCandidatesInTheirOrder) {
  const QList<MapCandidate> c = mapCandidates(QStringLiteral("서울 시청"));
  // Fatal, because the checks below index up to c[3].
  ASSERT_EQ(c.size(), 4);
  EXPECT_EQ(c[0].label, QStringLiteral("T맵"));
  EXPECT_EQ(c[0].address.toString(QUrl::FullyEncoded),
            QStringLiteral("tmap://search?name=%EC%84%9C%EC%9A%B8%20%EC%8B%9C%EC%B2%AD"));
  EXPECT_EQ(c[1].address.scheme(), QStringLiteral("kakaomap"));
  EXPECT_EQ(c[2].address.scheme(), QStringLiteral("nmap"));
  EXPECT_EQ(c[3].label, QStringLiteral("구글지도"));
  // The last candidate is an ordinary https address, while the three before it use the map apps'
  // own schemes. The space of the query is %20 here too, not +.
  EXPECT_EQ(c[3].address.toString(QUrl::FullyEncoded),
            QStringLiteral(
                "https://www.google.com/maps/search/?api=1&query=%EC%84%9C%EC%9A%B8%20%EC%8B%9C%EC%B2%AD"));
}

}  // namespace
}  // namespace schedule_core_test
