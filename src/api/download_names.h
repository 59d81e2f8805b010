#pragma once
// Names of saved copies. A name that comes from a server or another user
// ("../../etc/passwd", "CON", "") never leaves its folder, never names a
// device, and never overwrites a file already there: it is reduced to a safe
// base name, and a clash gets " (1)", " (2)", ... before the extension.

#include <QString>

class QFile;

namespace tixo::api::dio_helper {

// The last path component with control characters and the characters that
// Windows refuses (< > : " | ? * and both slashes) replaced by "_", leading
// blanks and trailing dots and blanks dropped, a Windows device name (CON,
// PRN, AUX, NUL, COM1-9, LPT1-9, with or without extension) prefixed with
// "_", cut to kMaxSavedNameLength keeping the extension, and "download" when
// nothing is left.
QString safeBaseName(const QString& name);

// Long names are cut: most file systems stop at 255 bytes, and the " (n)"
// suffix needs room.
inline constexpr qsizetype kMaxSavedNameLength = 180;

// "stem (n).ext" for n >= 1; n = 0 gives the name itself. The extension is the
// last dot's part (".pdf"); a name that starts with its only dot has none.
QString numberedName(const QString& safeName, int n);

// folder + "/" + the first numbered form of the safe name that does not exist
// yet, in composed Unicode form on desktop platforms.
QString uniqueSavedPath(const QString& folder, const QString& name);

// folder + "/" + the numbered form of the safe name that already holds
// exactly `bytes` (an earlier copy of the same document), or an empty text
// when none does. The forms are tried in order up to the first that does
// not exist, where the next copy would go. Reads files: not for the UI
// thread.
QString savedCopyHolding(const QString& folder, const QString& name, const QByteArray& bytes);

// Moves a finished temporary file into the folder under the safe name (or its
// first free numbered form); never replaces an existing file. The final path,
// or an empty text (and *error) when the move failed.
QString commitDownloadedFile(const QString& temporaryPath, const QString& folder, const QString& name,
                             QString* error);

}  // namespace tixo::api::dio_helper
