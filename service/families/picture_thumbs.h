#pragma once
// The smaller copies of uploaded member pictures that "/getimage" serves for
// the types "userthumb" (at most 256 pixels a side) and "user_bg" (at most
// 1280): made from the stored picture on first request, kept in a hidden
// folder beside the uploads, and made again when the picture is newer than
// its copy. Pictures already small enough are served as they are. A copy is
// made on the thumbnails' pool (thumbnails.h), never on the service's own
// thread, which only looks at the picture's header.

#include <QString>

namespace tixo::service::picture_thumbs {

// The longest side of each kind; 0 for kinds that are served unscaled.
int maxSideFor(const QString& type);

// What to serve for the stored picture and the requested type: the picture
// itself (a type served unscaled, a file that is no picture or too large to
// decode, one small enough already), its kept copy, or a copy still to be
// made at that path. Reads the picture's header only.
struct Copy {
  enum class State { original, kept, toMake };
  State state = State::original;
  QString path;
};
Copy copyFor(const QString& filesDir, const QString& storedName, const QString& type);

// Makes the copy copyFor() named (decodes, scales, saves); false when it
// could not. Safe on any thread.
bool makeCopy(const QString& filesDir, const QString& storedName, const QString& type, const QString& target);

}  // namespace tixo::service::picture_thumbs
