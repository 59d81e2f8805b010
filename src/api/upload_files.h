#pragma once
// Uploads to the API server: multipart forms whose file parts are named by
// the SHA-256 of their content, with the progress snack shown meanwhile.
//
//   upload_multiple_content: file x n, type, content_type, content_data, hashs
//   upload_content:          file, type, content_type "", content_data "", hash
//
// Each upload makes its own client bounded by kUploadTimeout (600 s until the
// answer's head), streams the files from disk into the body, and accepts any
// 2xx status. Failures of the upload itself never reach the caller (an empty
// result and the log line "업로드 실패: " on the file-transfer channel); a file
// that cannot be hashed does (FileHashError, after its alert).

#include "foundation/json.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tixo::api::dio_helper {

// The media type of a multiple upload's file part: "image/" and the
// lower-cased extension without its dot for content kind "IMAGE" and a
// non-empty extension, else "application/octet-stream".
QByteArray partMediaType(const QString& contentType, const QString& extension);

// Uploads the files to "upload_multiple_content" and returns the reply's
// attachment records (one per file, unchanged), or an empty list on any
// upload failure. `contentData` is the callers' list of information records,
// sent as its JSON text. `ovrridefileHashList[i]`, when present, names file i
// instead of its hash (that file is then not hashed).
QCoro::Task<std::vector<tixo::Json>> uploadFiles(QStringList paths, QString type, tixo::Json contentData,
                                                 QString contentType,
                                                 std::optional<QStringList> ovrridefileHashList = {});

// Uploads one picture to "upload_content" and returns the stored file name
// (the reply's "filename"), or an empty text on any upload failure.
QCoro::Task<QString> uploadFile(QString path, QString type);

}  // namespace tixo::api::dio_helper
