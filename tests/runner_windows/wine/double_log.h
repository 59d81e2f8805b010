#pragma once
// The test doubles' log: one line per event, appended to the file the test
// names in TIXO_ENGINE_DOUBLE_LOG (a Windows path). Each line is one write,
// so the doubles of one process can share the file and a process that dies
// leaves every line it wrote.

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace tixo::wine_test {

inline const std::wstring& logPath() {
  static const std::wstring path = [] {
    wchar_t buffer[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableW(L"TIXO_ENGINE_DOUBLE_LOG", buffer, MAX_PATH * 2);
    return length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer, length) : std::wstring();
  }();
  return path;
}

inline void logLine(const std::string& text) {
  if (logPath().empty()) return;
  HANDLE file = CreateFileW(logPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string line = text + "\n";
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

__attribute__((format(gnu_printf, 1, 2))) inline void logf(const char* format, ...) {
  char buffer[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  logLine(buffer);
}

inline std::string hexOf(const unsigned char* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

}  // namespace tixo::wine_test
