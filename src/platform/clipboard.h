#pragma once
// The system clipboard as the chat room's paste reads it: the files copied
// in a file manager, and copied picture data. The desktop implementation
// reads QClipboard (local file URLs; picture bytes as the clipboard holds
// them, else the clipboard's picture encoded as PNG); FakeClipboard answers
// with what a test put there.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The local paths of the files on the clipboard, in order; empty for none.
  virtual QCoro::Task<QStringList> files() = 0;
  // The picture bytes on the clipboard (their own format), or none.
  virtual QCoro::Task<std::optional<QByteArray>> imageData() = 0;
};

class DesktopClipboard final : public Clipboard {
 public:
  QCoro::Task<QStringList> files() override;
  QCoro::Task<std::optional<QByteArray>> imageData() override;
};

class FakeClipboard final : public Clipboard {
 public:
  void setFiles(QStringList paths) { files_ = std::move(paths); }
  void setImageData(std::optional<QByteArray> bytes) { image_ = std::move(bytes); }
  // Copies: a member handed to co_return would be moved out of the clipboard.
  QCoro::Task<QStringList> files() override { co_return QStringList(files_); }
  QCoro::Task<std::optional<QByteArray>> imageData() override { co_return std::optional<QByteArray>(image_); }

 private:
  QStringList files_;
  std::optional<QByteArray> image_;
};

// The clipboard the application uses: the installed one, else the desktop's.
Clipboard& clipboard();
// Installs a clipboard (tests); nullptr restores the desktop one. The caller
// keeps ownership.
void setClipboard(Clipboard* clipboard);

}  // namespace tixo::platform
