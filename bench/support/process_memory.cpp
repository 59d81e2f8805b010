/*
 * Works through Linux's /proc files, opened anew at each call.
 */
#include "process_memory.h"

#include <QFile>
#include <QString>

#include <cstring>

namespace tixo::bench {

namespace {

QString procFile(qint64 pid, const char* name) {
  return pid == 0 ? QStringLiteral("/proc/self/%1").arg(QLatin1String(name))
                  : QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name));
}

}  // namespace

long statusKiB(const char* field, qint64 pid) {
  QFile status(procFile(pid, "status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // The colon belongs in `field`: with "VmHWM:", a line "VmHWM:  1234 kB" is cut to "1234 kB",
    // whose first word gives 1234.
    if (line.startsWith(field))
      return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

void resetPeak(qint64 pid) {
  QFile clear(procFile(pid, "clear_refs"));
  // If the file cannot be opened, the old peak stays and the caller is not told.
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

}  // namespace tixo::bench
