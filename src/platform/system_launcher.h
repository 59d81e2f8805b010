#pragma once
// Handing things to other programs: a file to the system's default
// application (an iCalendar file to the calendar), an address to an outside
// application (calendar and map apps, web pages), a text to the share sheet,
// and an event to the system calendar's add-event facility.
//
// The desktop has no share sheet and no add-event facility and can open only
// web addresses: its share copies the text to the clipboard, and the add-event
// call answers false. Tests install FakeSystemLauncher, which opens nothing and
// records every request.

#include "foundation/date_time.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace tixo::platform {

// What the system calendar's new-event screen is filled with.
struct CalendarEventRequest {
  QString title;
  QString description;
  QString location;
  DateTime start;
  DateTime end;
  bool allDay = false;
};

class SystemLauncher {
 public:
  virtual ~SystemLauncher() = default;
  // Opens a file this program wrote with the system's default application
  // for its kind; false when nothing took it. Executable and script kinds are
  // never opened.
  virtual QCoro::Task<bool> openFile(QString path) = 0;
  // Whether an outside application can take addresses of the url's scheme.
  virtual bool canLaunch(const QUrl& url) = 0;
  // Opens the address in an outside application; false when it could not.
  virtual bool launchExternal(const QUrl& url) = 0;
  // Offers the text to the system's share sheet (the clipboard on desktops);
  // false when nothing took it.
  virtual bool shareText(const QString& text) = 0;
  // Shows the system calendar's new-event screen filled in; false where the
  // platform has none.
  virtual QCoro::Task<bool> addCalendarEvent(CalendarEventRequest event) = 0;
};

// Windows, Linux and macOS: QDesktopServices and the clipboard.
class DesktopSystemLauncher final : public SystemLauncher {
 public:
  QCoro::Task<bool> openFile(QString path) override;
  bool canLaunch(const QUrl& url) override;
  bool launchExternal(const QUrl& url) override;
  bool shareText(const QString& text) override;
  QCoro::Task<bool> addCalendarEvent(CalendarEventRequest event) override;
};

// Records the requests; the schemes it can launch are set by the test
// (http and https unless told otherwise).
class FakeSystemLauncher final : public SystemLauncher {
 public:
  QCoro::Task<bool> openFile(QString path) override;
  bool canLaunch(const QUrl& url) override;
  bool launchExternal(const QUrl& url) override;
  bool shareText(const QString& text) override;
  QCoro::Task<bool> addCalendarEvent(CalendarEventRequest event) override;

  void setLaunchableSchemes(QSet<QString> schemes) { schemes_ = std::move(schemes); }

  QStringList openedFiles;
  // The file's bytes at the moment it was opened (the next write may replace it).
  QList<QByteArray> openedContents;
  QList<QUrl> launched;
  QStringList canLaunchAsked;
  QStringList shared;
  QList<CalendarEventRequest> events;

 private:
  QSet<QString> schemes_{QStringLiteral("http"), QStringLiteral("https")};
};

// The process-wide launcher: the installed one, else the desktop's.
SystemLauncher& systemLauncher();
// Installs a launcher (tests); nullptr restores the desktop's. The caller
// keeps ownership.
void setSystemLauncher(SystemLauncher* launcher);

// Executable and script kinds (exe, msi, bat, sh, ...), which are never
// opened with their default application.
bool isExecutableKind(const QString& path);

// False when the desktop says plainly that no program opens the file's kind
// (on Linux, xdg-mime names no default application for its type; there
// xdg-open would start and fail on its own, after the caller was told it
// opened). True where that cannot be told, as on Windows, whose hand-over
// itself fails for a kind without a program.
bool hasDefaultApplication(const QString& path);

}  // namespace tixo::platform
