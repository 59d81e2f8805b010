#pragma once
// MIME types of file names and the image extensions the transfers know.

#include <QString>

namespace tixo::api::dio_helper {

// Which of the three names of the HWP word-processor type the fallback table
// gives: 1 "application/vnd.hancom.hwp", 2 "application/haansofthwp", any
// other value "application/x-hwp". Nothing changes it while the program runs.
inline constexpr int kHwpTypeSelector = 1;

// The MIME type of a file path or name: the system's table by file name
// first, then the fallback table by lower-cased extension, and
// "application/octet-stream" when neither knows it. Never empty.
QString getMimeType(const QString& pathOrName);

// The fallback table alone (extension with its dot, any case); empty when the
// extension is not in it.
QString fallbackMimeType(const QString& extension);

// True for the image extensions "jpg", "png", "tga" and "gif" (lower case,
// without dot; "jpeg" is not among them).
bool isImage(const QString& extension);

}  // namespace tixo::api::dio_helper
