// The desktop's file manager hand-over and its test double.

#include "platform/file_manager.h"

#include "foundation/platform_kind.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <qcoro/qcoroprocess.h>

#ifdef TIXO_HAVE_QT_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>

#include <qcoro/qcorodbuspendingcall.h>
#endif

namespace tixo::platform {

namespace {

// Not owned, and fileManager() dereferences it on each call, so a manager must be uninstalled
// before it is destroyed.
FileManager* installedManager = nullptr;

// Takes the path by value: the coroutine's own copy outlives the awaits, where a reference to the
// caller's string might not.
QCoro::Task<bool> runExplorer(QString path) {
  QProcess explorer;
  // The program and its arguments go to the system as they are: no shell
  // reads the path.
  explorer.setProgram(QStringLiteral("explorer"));
  explorer.setArguments(explorerSelectArguments(path));
  auto proc = qCoro(explorer);
  const bool started = co_await proc.start();
  if (!started) co_return false;
  // -1 waits without a time limit; the exit status below has a meaning once the process has ended.
  co_await proc.waitForFinished(-1);
  // Explorer answers 1 even when it showed the file; only a crash or a
  // refusal to start counts as failure.
  co_return explorer.exitStatus() == QProcess::NormalExit;
}

#ifdef TIXO_HAVE_QT_DBUS
QCoro::Task<bool> showItemsOverDBus(QString path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) co_return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems expects URIs, so the path becomes a file URL; the second argument is a startup id,
  // left empty.
  call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
  // After 5000 ms without an answer the call ends as an error message, which makes the result
  // false and sends revealInFolder to its folder fallback.
  QDBusPendingCall pending = bus.asyncCall(call, 5000);
  const QDBusMessage reply = co_await pending;
  co_return reply.type() == QDBusMessage::ReplyMessage;
}
#endif

bool openFolderOf(const QString& path) {
  // For /home/a/b.pdf this opens /home/a, so the file itself is not launched.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace

QStringList explorerSelectArguments(const QString& path) {
  // Two arguments, so that the quotes QProcess puts round a path with spaces leave the /select,
  // switch outside.
  return {QStringLiteral("/select,"), QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())};
}

QCoro::Task<bool> DesktopFileManager::revealInFolder(QString path) {
  if (!QFileInfo::exists(path)) co_return false;
  switch (platformKind()) {
    case PlatformKind::windows: {
      auto running = runExplorer(path);
      const bool shown = co_await running;
      co_return shown;
    }
    case PlatformKind::linux: {
#ifdef TIXO_HAVE_QT_DBUS
      auto asking = showItemsOverDBus(path);
      const bool shown = co_await asking;
      if (shown) co_return true;
#endif
      co_return openFolderOf(path);
    }
    default:
      co_return openFolderOf(path);
  }
}

QCoro::Task<bool> FakeFileManager::revealInFolder(QString path) {
  // Recorded before the checks, so requests for missing files and those answered false are listed
  // too.
  revealed.append(path);
  co_return answer&& QFileInfo::exists(path);
}

FileManager& fileManager() {
  if (installedManager) return *installedManager;
  static DesktopFileManager desktop;
  return desktop;
}

void setFileManager(FileManager* manager) { installedManager = manager; }

}  // namespace tixo::platform
