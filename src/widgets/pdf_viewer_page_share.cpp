/*
 * Decides whether a saved download can be opened as a PDF and under which name. On the desktop
 * path the file's first bytes are checked, then its name, and a file whose name fails the check is
 * copied under a forced one before the system's default application gets it. A step that fails
 * ends the coroutine with ok still false and an error text. The phone path hands the bytes to
 * SaveFile under the same kind of forced name.
 */
#include "widgets/pdf_viewer_page_share.h"

#include "api/download_cached.h"
#include "api/download_files.h"
#include "api/download_names.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <QtConcurrent>
#include <algorithm>

#include <qcoro/qcorofuture.h>

namespace tixo::widgets::pdf_viewer_share {
namespace {

constexpr auto kPdfMagic = "%PDF-";
constexpr auto kPdfSuffix = ".pdf";

QString fileUri(const QString& path) { return QUrl::fromLocalFile(path).toString(); }

// Whether the saved copy's own name is already a safe ".pdf" name.
bool hasSafePdfName(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return api::dio_helper::safeBaseName(name) == name &&
         name.endsWith(QLatin1String(kPdfSuffix), Qt::CaseInsensitive);
}

}  // namespace

// The suffix is added after the old ending, not put in its place: if "x.pdf.exe" comes through
// safeBaseName unchanged, the new name is built from "x.pdf.exe.pdf". The joined name goes through
// safeBaseName again because it is a new string.
QString forcedPdfName(const QString& fileName) {
  const QString safe = api::dio_helper::safeBaseName(fileName);
  if (safe.endsWith(QLatin1String(kPdfSuffix), Qt::CaseInsensitive)) return safe;
  return api::dio_helper::safeBaseName(safe + QLatin1String(kPdfSuffix));
}

bool looksLikePdf(const QByteArray& head) { return head.startsWith(kPdfMagic); }

bool hasPdfHeader(const QByteArray& bytes) {
  // The extra 5 is the length of the marker, so a marker starting at offset 1024 still fits into
  // the 1029 bytes searched. The min keeps first() within the bounds of a shorter array.
  return QByteArrayView(bytes).first(std::min(bytes.size(), kHeaderWindow + 5)).indexOf(kPdfMagic) >= 0;
}

QCoro::Task<Outcome> shareOnDesktop(QString requestPath, QString fileName) {
  Outcome outcome;
  const QString uri = fileUri(requestPath);
  auto reading = QtConcurrent::run([requestPath]() -> std::optional<QByteArray> {
    QFile file(requestPath);
    // A folder or an unreadable file gives nullopt, while an empty file gives an empty array and
    // so fails the marker check instead.
    if (!QFileInfo(requestPath).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.read(qint64(qstrlen(kPdfMagic)));
  });
  const std::optional<QByteArray> head = co_await reading;
  if (!head) {
    outcome.error = uri + QStringLiteral(" does not exist!");
    tixoDebugPrint(outcome.error);
    co_return outcome;
  }
  if (!looksLikePdf(*head)) {
    outcome.error = QStringLiteral("Could not launch ") + uri;
    tixoDebugPrint(outcome.error, QStringLiteral("not a PDF:"));
    co_return outcome;
  }
  QString target = requestPath;
  if (!hasSafePdfName(requestPath)) {
    const QString name = forcedPdfName(fileName.isEmpty() ? QFileInfo(requestPath).fileName() : fileName);
    target = api::dio_helper::uniqueSavedPath(tixo::platform::documentsDir(), name);
    QString error;
    auto copying = api::dio_helper::copyFileReplacing(requestPath, target, &error);
    const bool copied = co_await copying;
    if (!copied) {
      outcome.error = QStringLiteral("Could not launch ") + uri;
      tixoDebugPrint(error, outcome.error);
      co_return outcome;
    }
  }
  const auto& open = api::dio_helper::downloadPlatform().openWithDefaultApp;
  if (!open || !open(target)) {
    outcome.error = QStringLiteral("Could not launch ") + fileUri(target);
    tixoDebugPrint(outcome.error);
    co_return outcome;
  }
  outcome.ok = true;
  outcome.openedPath = target;
  co_return outcome;
}

QCoro::Task<bool> shareOnPhone(QByteArray bytes, QString fileName) {
  auto saving = api::dio_helper::SaveFile(std::move(bytes), forcedPdfName(fileName));
  const bool saved = co_await saving;
  co_return saved;
}

}  // namespace tixo::widgets::pdf_viewer_share
