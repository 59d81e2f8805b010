/*
 * Runs the Windows host as a child process of wine and turns what its test doubles logged into
 * lines that tests can query. runHost builds the environment and the arguments, waits within the
 * bound and fills a HostRun; the HostRun methods only search that finished log. sessionProblem and
 * runHost both depend on the session directory, from which readDisplay takes the display number.
 * runHost does not report a missing session itself, so callers ask sessionProblem first. The code
 * is compiled only when the build defines TIXO_WINDOWS_HOST_DIR.
 */
#include "wine_host.h"

#if defined(TIXO_WINDOWS_HOST_DIR)

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sstream>

namespace tixo::wine_test {

namespace {

QString sessionDir() { return QStringLiteral(TIXO_WINE_SESSION_DIR); }
QString hostDir() { return QStringLiteral(TIXO_WINDOWS_HOST_DIR); }

// A missing, unreadable or blank file gives an empty string, which sessionProblem takes as "no
// session". Trimming matters because the text goes straight into DISPLAY: "99\n" has to become
// ":99".
QString readDisplay() {
  QFile file(sessionDir() + QStringLiteral("/display"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(file.readAll()).trimmed();
}

// wine's Z: drive is the Linux root.
QString windowsPath(const QString& path) {
  // replace() edits in place, hence the copy. "/tmp/a" becomes "Z:\tmp\a".
  return QStringLiteral("Z:") + QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// A file that cannot be opened gives no lines, just like an empty one. A last line without a line
// feed is still kept.
std::vector<std::string> readLines(const QString& path) {
  std::vector<std::string> lines;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return lines;
  std::istringstream stream(file.readAll().toStdString());
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace

bool HostRun::has(const std::string& line) const {
  for (const std::string& l : log) {
    if (l == line) return true;
  }
  return false;
}

std::vector<std::string> HostRun::starting(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (const std::string& l : log) {
    // rfind with position 0 can match only at the start of the line, so this is a starts-with
    // test.
    if (l.rfind(prefix, 0) == 0) lines.push_back(l);
  }
  return lines;
}

std::vector<std::string> HostRun::lifecycleCalls() const {
  // "invoke <engine> app_lifecycle <method> <arguments> <reply>"
  std::vector<std::string> methods;
  for (const std::string& l : starting("invoke ")) {
    std::istringstream words(l);
    std::string verb, engine, channel, method;
    // The engine is read only to step over it. A line with too few words leaves channel empty and
    // so does not match.
    words >> verb >> engine >> channel >> method;
    if (channel == "app_lifecycle") methods.push_back(method);
  }
  return methods;
}

std::vector<std::string> HostRun::afterStep(const std::string& step) const {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& l : log) {
    if (l.rfind("step ", 0) == 0) {
      // The next step line ends the block, even one with the same name, so a repeated step gives
      // its first block only.
      if (inside) break;
      inside = l == "step " + step;
      continue;
    }
    if (inside) lines.push_back(l);
  }
  return lines;
}

std::string HostRun::describe() const {
  std::string text = "started=" + std::to_string(started) + " finished=" + std::to_string(finished) +
                     " exit=" + std::to_string(exitCode) + "\n-- log:\n";
  for (const std::string& l : log) text += l + "\n";
  return text + "-- wine:\n" + output;
}

std::string sessionProblem() {
  if (readDisplay().isEmpty()) {
    return "no wine session in " + sessionDir().toStdString() +
           ": run the tests through ctest, or start it with tests/runner_windows/wine_session.sh start " +
           sessionDir().toStdString();
  }
  return {};
}

HostRun runHost(const HostOptions& options) {
  HostRun run;
  QTemporaryDir scratch;
  const QString logPath = scratch.path() + QStringLiteral("/doubles.log");

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("WINEPREFIX"), sessionDir() + QStringLiteral("/prefix"));
  environment.insert(QStringLiteral("WINEARCH"), QStringLiteral("win64"));
  environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
  // The title bar's attribute goes to the dwmapi double beside tixo.exe.
  environment.insert(QStringLiteral("WINEDLLOVERRIDES"),
                     QStringLiteral("dwmapi=n;mscoree,mshtml=;winemenubuilder.exe=d"));
  environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + readDisplay());
  // wine reads its own command line (and so the program's) as UTF-8.
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  // The double runs inside wine, so it needs the wine form of the path; readLines later opens the
  // same file by its Linux path.
  environment.insert(QStringLiteral("TIXO_ENGINE_DOUBLE_LOG"), windowsPath(logPath));
  environment.insert(QStringLiteral("TIXO_ENGINE_DOUBLE_SCRIPT"), QString::fromStdString(options.script));
  // These come last so that a test can replace any of the values set above.
  for (const auto& [name, value] : options.environment)
    environment.insert(QString::fromStdString(name), QString::fromStdString(value));

  QStringList arguments;
  if (options.launcherCommandLine.empty()) {
    arguments << hostDir() + QStringLiteral("/tixo.exe");
    for (const std::string& a : options.arguments) arguments << QString::fromStdString(a);
  } else {
    // The whole command line stays one argument, the launcher's second; options.arguments is not
    // used on this path.
    arguments << hostDir() + QStringLiteral("/launcher.exe")
              << windowsPath(hostDir() + QStringLiteral("/tixo.exe"))
              << QString::fromStdString(options.launcherCommandLine);
  }

  QProcess wine;
  wine.setProcessEnvironment(environment);
  wine.setWorkingDirectory(hostDir());
  wine.setProcessChannelMode(QProcess::MergedChannels);
  wine.start(QStringLiteral(TIXO_WINE), arguments);
  // The bound applies to the start and again to the run, so a hanging program can take nearly
  // twice the bound, plus the wait after the kill.
  run.started = wine.waitForStarted(static_cast<int>(options.bound.count()));
  if (run.started) {
    run.finished = wine.waitForFinished(static_cast<int>(options.bound.count()));
    if (!run.finished) {
      wine.kill();
      wine.waitForFinished(10000);
    }
    // A crash also gives -1, but with finished true; a timeout gives -1 with finished false.
    run.exitCode = run.finished && wine.exitStatus() == QProcess::NormalExit ? wine.exitCode() : -1;
  }
  run.output = wine.readAll().toStdString();
  // Read before scratch goes out of scope, which deletes the directory. After a timeout this still
  // returns what was logged so far.
  run.log = readLines(logPath);
  return run;
}

}  // namespace tixo::wine_test

#endif  // TIXO_WINDOWS_HOST_DIR
