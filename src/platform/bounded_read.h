#pragma once
// Reading a picked file whole, within a bound: the size is checked before a
// byte is read, and the read stops one byte past the bound whatever the file
// grows to meanwhile. Shared by the readers of files the user picks (the
// member lists of bulk registration), with the kinds of failure their
// notices tell apart.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tixo::platform {

enum class ReadFailure {
  none,
  unreadable,    // the file could not be opened or read
  fileTooLarge,  // the file is larger than the reader takes
  tooLarge,      // what it holds is past a bound: its parts, its cells, memory
  damaged,       // not of its kind, or a part of it does not read
  stopped,       // the caller asked the read to stop
};

struct BoundedFile {
  std::optional<QByteArray> bytes;
  ReadFailure failure = ReadFailure::none;
  QString error;  // why it could not be read, for the log
};

BoundedFile readBoundedFile(const QString& path, qint64 maxBytes);

}  // namespace tixo::platform
