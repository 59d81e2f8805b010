#pragma once
// The smaller copies of uploaded member pictures that "/getimage" serves for
// the types "userthumb" (at most 256 pixels a side) and "user_bg" (at most
// 1280): made from the stored picture on first request, kept in a hidden
// folder beside the uploads, and made again when the picture is newer than
// its copy. Pictures already small enough are served as they are.

#include <QString>

#include <optional>

namespace tixo::service::picture_thumbs {

// The longest side of each kind; 0 for kinds that are served unscaled.
int maxSideFor(const QString& type);

// The path to serve for the stored picture and the requested type: its
// scaled copy, or none when the type is served unscaled, the file is no
// picture, or it is small enough already.
std::optional<QString> scaledCopy(const QString& filesDir, const QString& storedName, const QString& type);

}  // namespace tixo::service::picture_thumbs
