#pragma once
// Showing a saved file to the user in the system's file manager, with the
// file selected. It never runs the file: executable kinds saved from a chat
// are shown this way instead of being opened.
//
// Windows runs "explorer /select,<path>" (no shell in between); Linux asks
// the desktop's file manager through the freedesktop FileManager1
// "ShowItems" call on the session bus and, when nothing answers there,
// opens the file's folder; macOS opens the folder. Tests install
// FakeFileManager, which shows nothing and records every request.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace tixo::platform {

class FileManager {
 public:
  virtual ~FileManager() = default;
  // Shows the file selected in its folder; false when the file is missing
  // or no file manager took the request.
  virtual QCoro::Task<bool> revealInFolder(QString path) = 0;
};

class DesktopFileManager final : public FileManager {
 public:
  QCoro::Task<bool> revealInFolder(QString path) override;
};

// Records the paths; answers `answer` for files that exist.
class FakeFileManager final : public FileManager {
 public:
  QCoro::Task<bool> revealInFolder(QString path) override;

  QStringList revealed;
  bool answer = true;
};

// The process-wide file manager: the installed one, else the desktop's.
FileManager& fileManager();
// Installs one (tests); nullptr restores the desktop's. The caller keeps
// ownership.
void setFileManager(FileManager* manager);

// The arguments of the Windows file manager for a path: "/select," and the
// path with native separators.
QStringList explorerSelectArguments(const QString& path);

}  // namespace tixo::platform
