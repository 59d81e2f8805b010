/*
 * Finds a MIME type from a file name alone. The system's table is asked first, and a built-in
 * table keyed by extension fills in where that one has no specific answer, with a generic binary
 * type as the last resort. The image check stands apart and uses neither table.
 */
#include "api/mime_types.h"

#include "api/upload_paths.h"

#include <QHash>
#include <QMimeDatabase>

namespace tixo::api::dio_helper {
namespace {

// The selector is a compile-time constant, so one branch is taken for the whole run; with its
// present value of 1 the result is "application/vnd.hancom.hwp".
QString hwpType() {
  switch (kHwpTypeSelector) {
    case 1:
      return QStringLiteral("application/vnd.hancom.hwp");
    case 2:
      return QStringLiteral("application/haansofthwp");
    default:
      return QStringLiteral("application/x-hwp");
  }
}

// Built on the first call and then shared; the static lives until the program ends, so the
// returned reference stays valid. Keys need a leading dot and lower case, because the lookup
// lower-cases its argument and an upper-case key would never be found.
const QHash<QString, QString>& fallbackTable() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    const auto put = [&t](std::initializer_list<const char*> extensions, const QString& type) {
      // insert replaces an existing key, so if an extension is listed twice, the later put wins.
      for (const char* e : extensions) t.insert(QString::fromLatin1(e), type);
    };
    put({".pdf"}, QStringLiteral("application/pdf"));
    put({".jpg", ".jpeg"}, QStringLiteral("image/jpeg"));
    put({".png"}, QStringLiteral("image/png"));
    put({".mp4"}, QStringLiteral("video/mp4"));
    put({".mp3"}, QStringLiteral("audio/mpeg"));
    put({".txt"}, QStringLiteral("text/plain"));
    // All three extensions get the one name that the selector picks.
    put({".hwp", ".hwt", ".hwpx"}, hwpType());
    put({".doc", ".dot"}, QStringLiteral("application/msword"));
    put({".docx"}, QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
    put({".dotx"}, QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template"));
    put({".docm"}, QStringLiteral("application/vnd.ms-word.document.macroEnabled.12"));
    put({".dotm"}, QStringLiteral("application/vnd.ms-word.template.macroEnabled.12"));
    put({".xls", ".xlt", ".xla"}, QStringLiteral("application/vnd.ms-excel"));
    put({".xlsx"}, QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    put({".xltx"}, QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.template"));
    put({".xlsm"}, QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.12"));
    put({".xltm"}, QStringLiteral("application/vnd.ms-excel.template.macroEnabled.12"));
    put({".xlam"}, QStringLiteral("application/vnd.ms-excel.addin.macroEnabled.12"));
    put({".xlsb"}, QStringLiteral("application/vnd.ms-excel.sheet.binary.macroEnabled.12"));
    put({".ppt", ".pot", ".pps", ".ppa"}, QStringLiteral("application/vnd.ms-powerpoint"));
    put({".pptx"},
        QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"));
    put({".potx"}, QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.template"));
    put({".ppsx"}, QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.slideshow"));
    put({".ppam"}, QStringLiteral("application/vnd.ms-powerpoint.addin.macroEnabled.12"));
    put({".pptm"}, QStringLiteral("application/vnd.ms-powerpoint.presentation.macroEnabled.12"));
    put({".potm"}, QStringLiteral("application/vnd.ms-powerpoint.template.macroEnabled.12"));
    put({".ppsm"}, QStringLiteral("application/vnd.ms-powerpoint.slideshow.macroEnabled.12"));
    put({".zip"}, QStringLiteral("application/zip"));
    put({".7z"}, QStringLiteral("application/x-7z-compressed"));
    put({".rar"}, QStringLiteral("application/vnd.rar"));
    put({".tar"}, QStringLiteral("application/x-tar"));
    return t;
  }();
  return table;
}

}  // namespace

// ".PDF" is lowered to ".pdf" and gives "application/pdf"; "pdf" without its dot matches no key. A
// missing key gives an empty string, which getMimeType takes as unknown.
QString fallbackMimeType(const QString& extension) { return fallbackTable().value(extension.toLower()); }

QString getMimeType(const QString& pathOrName) {
  // The system table by name only: the file need not exist, and its content
  // is not read here.
  static const QMimeDatabase db;
  const QMimeType byName = db.mimeTypeForFile(pathOrName, QMimeDatabase::MatchExtension);
  // The default type is the system's way of saying that it does not know the name, so it must not
  // end the search. The built-in table, and with it the HWP selector, therefore matters only for
  // names that the system does not recognise.
  if (byName.isValid() && !byName.isDefault()) return byName.name();
  const QString fallback = fallbackMimeType(fileExtension(pathOrName));
  // Replaces the empty string of a failed lookup, which keeps the result from ever being empty.
  return fallback.isEmpty() ? QStringLiteral("application/octet-stream") : fallback;
}

// An exact comparison: "JPG" and ".jpg" both give false, so the caller has to lower the case and
// strip the dot first. This is the opposite of fallbackMimeType, which wants the dot and takes any
// case.
bool isImage(const QString& extension) {
  return extension == QLatin1String("jpg") || extension == QLatin1String("png") ||
         extension == QLatin1String("tga") || extension == QLatin1String("gif");
}

}  // namespace tixo::api::dio_helper
