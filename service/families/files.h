#pragma once
// Uploads and the stored files they become.
//
//   POST /upload_multiple_content  multipart: file x n, type, content_type,
//        content_data (JSON list of information records), hashs
//        -> [{"content_type", "filename", "content_data"}, ...] one per file
//   POST /upload_content           multipart: file, type, content_type,
//        content_data, hash  -> {"filename"}
//   GET  /getimage?type=...&code=...                     the stored picture
//   GET  /getfile?type=attachment&content_type=...&code=... the stored file
//
// The body is read as a stream (the HTTP layer spools large bodies to disk)
// and each file part is written straight into the files folder while its
// SHA-256 is taken, so a 2 GB video never sits in memory. A file is stored
// under the name the client gave it (content hash + extension) when that
// name is plain; a name whose stem is a SHA-256 must match the content, and
// any other name is replaced by the computed hash. Answers stream from disk.
// The code of /getimage and /getfile is a stored name or its part before the
// first "." (the form picture codes take); thumbnails are the stored files.

#include "families/service_context.h"

namespace tixo::service {

bool registerFilesFamily(ServiceContext& context, QString* error);

}  // namespace tixo::service
