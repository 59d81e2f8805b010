#include "api/download_names.h"

#include "api/upload_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tixo::api::dio_helper {
namespace {

// Clashes beyond this many copies are not numbered further: the move fails.
constexpr int kMaxNumberedCopies = 10000;

bool isReservedDeviceName(const QString& name) {
  static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
  return reserved.match(name).hasMatch();
}

qsizetype extensionStart(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot <= 0 ? name.size() : dot;
}

}  // namespace

QString safeBaseName(const QString& name) {
  QString base = name;
  const qsizetype slash = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
  if (slash >= 0) base = base.mid(slash + 1);

  QString clean;
  clean.reserve(base.size());
  for (const QChar c : base) {
    const char16_t u = c.unicode();
    const bool refused = u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == '<' || u == '>' ||
                         u == ':' || u == '"' || u == '|' || u == '?' || u == '*' || u == '/' || u == '\\';
    clean += refused ? QChar(u'_') : c;
  }
  // A leading dot would make a hidden file of it.
  while (!clean.isEmpty() && (clean.front() == QLatin1Char('.') || clean.front().isSpace()))
    clean.remove(0, 1);
  while (!clean.isEmpty() && (clean.back() == QLatin1Char('.') || clean.back().isSpace())) clean.chop(1);
  if (clean.isEmpty()) return QStringLiteral("download");
  if (isReservedDeviceName(clean)) clean.prepend(QLatin1Char('_'));

  if (clean.size() > kMaxSavedNameLength) {
    const qsizetype dot = extensionStart(clean);
    QString extension = clean.mid(dot);
    if (extension.size() > kMaxSavedNameLength / 4) extension.clear();
    QString stem = clean.left(kMaxSavedNameLength - extension.size());
    // Never cut between the halves of a surrogate pair.
    if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    clean = stem + extension;
  }
  return clean;
}

QString numberedName(const QString& safeName, int n) {
  if (n <= 0) return safeName;
  const qsizetype dot = extensionStart(safeName);
  return safeName.left(dot) + QStringLiteral(" (%1)").arg(n) + safeName.mid(dot);
}

QString uniqueSavedPath(const QString& folder, const QString& name) {
  const QString safe = safeBaseName(name);
  for (int n = 0; n < kMaxNumberedCopies; ++n) {
    const QString candidate = normalizeNFD2NFC(folder + QLatin1Char('/') + numberedName(safe, n));
    if (!QFileInfo::exists(candidate)) return candidate;
  }
  return normalizeNFD2NFC(folder + QLatin1Char('/') + numberedName(safe, kMaxNumberedCopies));
}

QString savedCopyHolding(const QString& folder, const QString& name, const QByteArray& bytes) {
  const QString safe = safeBaseName(name);
  for (int n = 0; n < kMaxNumberedCopies; ++n) {
    const QString candidate = normalizeNFD2NFC(folder + QLatin1Char('/') + numberedName(safe, n));
    const QFileInfo info(candidate);
    if (!info.exists()) return {};
    if (!info.isFile() || info.size() != bytes.size()) continue;
    QFile file(candidate);
    if (file.open(QIODevice::ReadOnly) && file.readAll() == bytes) return candidate;
  }
  return {};
}

QString commitDownloadedFile(const QString& temporaryPath, const QString& folder, const QString& name,
                             QString* error) {
  QDir().mkpath(folder);
  const QString safe = safeBaseName(name);
  for (int n = 0; n < kMaxNumberedCopies; ++n) {
    const QString candidate = normalizeNFD2NFC(folder + QLatin1Char('/') + numberedName(safe, n));
    if (QFileInfo::exists(candidate)) continue;
    // QFile::rename never replaces an existing file, so a copy that appeared
    // since the check is kept and the next number is tried.
    QFile file(temporaryPath);
    if (file.rename(candidate)) return candidate;
    if (!QFileInfo::exists(candidate)) {
      if (error) *error = file.errorString();
      return {};
    }
  }
  if (error) *error = QStringLiteral("too many copies of ") + safe;
  return {};
}

}  // namespace tixo::api::dio_helper
