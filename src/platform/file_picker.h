#pragma once
// Picking files to send: the desktop's open-file dialog behind a small
// interface, so that the send and share code runs the same under tests,
// where FakeFilePicker answers with prepared files.

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tixo::platform {

// One file as a picker or the sharing facility hands it over.
struct PickedFile {
  QString path;
  QString name;
  qint64 size = 0;
  // The platform's identifier of the file; desktop dialogs have none.
  QString identifier;
};

// The picked file of a local path: its name (last path component) and size
// read from the file system; size 0 when it cannot be read.
PickedFile pickedFileOf(const QString& path);

// The desktop's open and save dialogs. The shell installs the shared
// widgets' dialogs (widgets/file_dialogs.h); while none is installed no
// dialog opens: nothing is picked and no path is chosen.
struct FileDialogs {
  // Existing files matching `nameFilter` ("Images (*.png *.jpg)", empty for
  // any), starting in `directory` (empty: the last one used); the chosen
  // paths, empty when cancelled.
  std::function<QCoro::Task<QStringList>(QWidget* parent, QString title, QString nameFilter,
                                         QString directory, bool multiple)>
      open;
  // A path to write, starting from `suggested` (a name, or a path); none
  // when cancelled.
  std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QString title, QString suggested)> save;
};
void setFileDialogs(FileDialogs dialogs);
const FileDialogs& fileDialogs();
// The installed save dialog, or none.
QCoro::Task<std::optional<QString>> chooseSavePath(QWidget* parent, QString title, QString suggested);

class FilePicker {
 public:
  virtual ~FilePicker() = default;
  // Lets the user choose files (several when allowMultiple); an empty list
  // when the dialog is cancelled. parent may be null. nameFilter as the open
  // dialog takes it ("CSV (*.csv)"), empty for any file.
  virtual QCoro::Task<QList<PickedFile>> pickFiles(QWidget* parent, bool allowMultiple, QString title,
                                                   QString nameFilter = QString()) = 0;
};

// The open-file dialog of the desktop (the installed FileDialogs' open),
// shown window-modal without blocking the event loop.
class DesktopFilePicker final : public FilePicker {
 public:
  QCoro::Task<QList<PickedFile>> pickFiles(QWidget* parent, bool allowMultiple, QString title,
                                           QString nameFilter = QString()) override;
};

// Answers the prepared paths (all, or the first when one is asked for) and
// records how often it was asked and the last filter. Answers queued with
// queueAnswer come first, one per request (an empty one: cancelled).
class FakeFilePicker final : public FilePicker {
 public:
  explicit FakeFilePicker(QStringList paths = {}) : paths_(std::move(paths)) {}
  void setPaths(QStringList paths) { paths_ = std::move(paths); }
  void queueAnswer(QStringList paths) { queued_.append(std::move(paths)); }
  int requests() const { return requests_; }
  const QString& lastFilter() const { return lastFilter_; }
  QCoro::Task<QList<PickedFile>> pickFiles(QWidget* parent, bool allowMultiple, QString title,
                                           QString nameFilter = QString()) override;

 private:
  QStringList paths_;
  QList<QStringList> queued_;
  QString lastFilter_;
  int requests_ = 0;
};

// The process-wide picker: the installed one, else the desktop dialog.
FilePicker& filePicker();
// Installs a picker (tests); nullptr restores the desktop dialog. The caller
// keeps ownership.
void setFilePicker(FilePicker* picker);

}  // namespace tixo::platform
