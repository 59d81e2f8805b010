#pragma once
// A process's memory as Linux reports it (/proc/PID/status), for the
// benchmarks' peak figures.

#include <QtGlobal>

namespace tixo::bench {

// A line of the process's status file ("VmHWM:", the peak resident set;
// "VmRSS:", what it holds now), in KiB; -1 when it cannot be read. Pid 0
// is this process.
long statusKiB(const char* field, qint64 pid = 0);

// Resets the process's peak to what it holds now, so that what follows is
// measured on its own.
void resetPeak(qint64 pid = 0);

inline double mib(long kib) { return double(kib) / 1024.0; }

}  // namespace tixo::bench
