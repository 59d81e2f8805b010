// The desktop's hand-over to other programs and its test double.

#include "platform/system_launcher.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QProcess>

namespace tixo::platform {

namespace {

// Held without ownership: whoever installed a launcher must reset this to nullptr before
// destroying it, or systemLauncher() hands out a dangling reference.
SystemLauncher* installedLauncher = nullptr;

// Schemes the desktop always has a program for.
bool isWebScheme(const QString& scheme) {
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

bool isExecutableKind(const QString& path) {
  static const QSet<QString> kinds{
      QStringLiteral("exe"), QStringLiteral("msi"), QStringLiteral("bat"),    QStringLiteral("cmd"),
      QStringLiteral("com"), QStringLiteral("ps1"), QStringLiteral("vbs"),    QStringLiteral("vbe"),
      QStringLiteral("js"),  QStringLiteral("jse"), QStringLiteral("wsf"),    QStringLiteral("wsh"),
      QStringLiteral("scr"), QStringLiteral("lnk"), QStringLiteral("hta"),    QStringLiteral("jar"),
      QStringLiteral("sh"),  QStringLiteral("cpl"), QStringLiteral("msc"),    QStringLiteral("pif"),
      QStringLiteral("reg"), QStringLiteral("app"), QStringLiteral("command")};
  // Only the text after the last dot counts, in any case: "invoice.pdf.EXE" gives "exe" and
  // matches, "setup.exe.txt" gives "txt" and does not. A name without a dot gives an empty suffix,
  // which is not in the set.
  return kinds.contains(QFileInfo(path).suffix().toLower());
}

bool hasDefaultApplication(const QString& path) {
#if defined(Q_OS_LINUX)
  const QString type = QMimeDatabase().mimeTypeForFile(path).name();
  QProcess query;
  // The arguments go to the program as a list, without a shell, so the type needs no quoting. The
  // wait below blocks the calling thread for up to three seconds.
  query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
  // A short script; without it (or when it fails) the hand-over is tried.
  if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
    return true;
  // Only a query that succeeded and printed nothing but whitespace answers false.
  return !query.readAllStandardOutput().trimmed().isEmpty();
#else
  Q_UNUSED(path);
  return true;
#endif
}

QCoro::Task<bool> DesktopSystemLauncher::openFile(QString path) {
  // The order matters: the query that may block comes last, so it runs only for an existing file
  // of a permitted kind.
  if (isExecutableKind(path) || !QFileInfo::exists(path) || !hasDefaultApplication(path)) co_return false;
  co_return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopSystemLauncher::canLaunch(const QUrl& url) { return url.isValid() && isWebScheme(url.scheme()); }

bool DesktopSystemLauncher::launchExternal(const QUrl& url) {
  if (!canLaunch(url)) return false;
  return QDesktopServices::openUrl(url);
}

bool DesktopSystemLauncher::shareText(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(text);
  return true;
}

QCoro::Task<bool> DesktopSystemLauncher::addCalendarEvent(CalendarEventRequest event) {
  Q_UNUSED(event);
  co_return false;
}

QCoro::Task<bool> FakeSystemLauncher::openFile(QString path) {
  if (isExecutableKind(path)) co_return false;
  QFile file(path);
  // A file that cannot be read adds an empty array, which keeps openedContents and openedFiles
  // aligned index by index.
  openedContents.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
  openedFiles.append(path);
  co_return true;
}

bool FakeSystemLauncher::canLaunch(const QUrl& url) {
  canLaunchAsked.append(url.toString());
  return schemes_.contains(url.scheme());
}

bool FakeSystemLauncher::launchExternal(const QUrl& url) {
  // Refused addresses are recorded too, so the return value, not this list, tells whether the
  // launch counted as done.
  launched.append(url);
  return schemes_.contains(url.scheme());
}

bool FakeSystemLauncher::shareText(const QString& text) {
  shared.append(text);
  return true;
}

QCoro::Task<bool> FakeSystemLauncher::addCalendarEvent(CalendarEventRequest event) {
  events.append(std::move(event));
  co_return true;
}

SystemLauncher& systemLauncher() {
  // Looked up on each call, so a newly installed launcher takes effect at once, though references
  // fetched earlier still point to the previous one.
  if (installedLauncher) return *installedLauncher;
  static DesktopSystemLauncher desktop;
  return desktop;
}

void setSystemLauncher(SystemLauncher* launcher) { installedLauncher = launcher; }

}  // namespace tixo::platform
