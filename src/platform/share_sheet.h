#pragma once
// Handing a picture and a text to other applications (the phone's share
// sheet) and saving a picture into the phone's gallery.
//
// Desktop platforms have neither: there the text goes to the clipboard and
// the written file is shown in its folder (never opened), so the user can
// attach it wherever they like; the gallery save answers false. Tests install
// FakeShareSheet (share_sheet_fake.h), which records what was offered.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace tixo::platform {

struct ShareRequest {
  QStringList files;  // local paths
  QString mimeType;
  QString subject;
  QString text;
  QRect anchor;  // where the sheet points from, in screen coordinates
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // Completes when the sheet has been closed (at once on desktop platforms).
  virtual QCoro::Task<> share(ShareRequest request) = 0;
  // Saves PNG bytes into the gallery under the name; true when saved.
  virtual QCoro::Task<bool> saveToGallery(QByteArray png, QString name) = 0;
};

class DesktopShareSheet final : public ShareSheet {
 public:
  QCoro::Task<> share(ShareRequest request) override;
  QCoro::Task<bool> saveToGallery(QByteArray png, QString name) override;
};

// The installed sheet, else the desktop one.
ShareSheet& shareSheet();
// Installs a sheet (tests); nullptr restores the desktop one. The caller
// keeps ownership.
void setShareSheet(ShareSheet* sheet);

}  // namespace tixo::platform
