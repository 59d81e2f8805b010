#pragma once
// Path helpers of the transfers: extensions, the composed Unicode form of
// saved paths, and the one resolution of a caller's path that both the hash
// and the upload body read.

#include <QString>

namespace tixo::api::dio_helper {

// The part of the path's last segment from its last "." to the end, dot
// included (".jpg"); empty when the last segment has no dot. Both "/" and
// "\" end a segment.
QString fileExtension(const QString& path);

// Desktop platforms (Windows, Linux, macOS; TIXO_PLATFORM may name another
// for tests) bring the text into Unicode normalisation form C, so that a
// decomposed Hangul name (NFD, as macOS pickers hand it over) is saved
// composed. Elsewhere the text comes back unchanged.
QString normalizeNFD2NFC(const QString& text);

// True on Windows, Linux and macOS unless TIXO_PLATFORM names a mobile one.
bool isDesktopPlatform();

// The file a caller's path names: the path as given when a file exists
// there, else its percent-decoded form (UTF-8) when that decodes, else the
// path as given. Resolved once per upload, so that the hash and the body are
// always taken from the same file.
QString resolveUploadPath(const QString& path);

}  // namespace tixo::api::dio_helper
