#pragma once
// The two pictures the profile shows when a member has none of their own,
// named by the asset paths the media items carry ("assets/..."), and the
// look-up the media viewer uses for such paths. Both are our own drawings,
// made once on first use.

#include <QImage>
#include <QString>

namespace tixo::profile::media_assets {

inline constexpr char kDefaultProfile[] = "assets/default_profile.jpg";
inline constexpr char kSampleBackground[] = "assets/sample_background2.jpg";

// A calm blue-green gradient with soft light spots (the profile background).
const QImage& sampleBackground();
// The picture of an "assets/" path: the two above, else the default profile
// picture.
QImage assetImage(const QString& path);

}  // namespace tixo::profile::media_assets
