/*
 * Sets up two kinds of network picture: a square profile thumbnail and a general image box. Each
 * works out its look in a helper function before the base class is constructed, then fixes its
 * size and sets the image. The thumbnail scales its size and takes an optional tap action and
 * fallback image. The image box has a separate look for an empty address and otherwise chooses
 * between a full and a light address by the connection. The factory functions at the end only pass
 * their arguments on to these constructors.
 */
#include "widgets/profile_thumbnail.h"

#include "socket/veko_socketservice_provider.h"
#include "widgets/profile_thumbnail_defaults.h"

#include <cmath>

using tixo::widgets::allCorners;
using tixo::widgets::PictureFit;
using tixo::widgets::PictureLook;

namespace {

// The thumbnail's ground and border.
constexpr QRgb kThumbFill = 0xFFFCFCFEu;
constexpr QRgb kThumbBorder = 0xFFBABABAu;
// The picture box's border: black at 12 %.
constexpr QRgb kBoxBorder = 0x1F000000u;
// The empty picture box: 100 high, radius 21 outside and 20 for the picture.
constexpr qreal kEmptyBoxHeight = 100;
constexpr qreal kEmptyBoxRadius = 21;
constexpr qreal kEmptyBoxClipRadius = 20;

// Rounds to the nearest pixel, halves away from zero: 24.75 gives 25 and 24.4 gives 24.
int px(qreal v) { return int(std::lround(v)); }

}  // namespace

// The borderWidth argument enters only the outer radius; the border itself stays 1 wide. A side of
// 58 with a borderWidth of 1 gives radii of 59 for the box and 58 for the clip.
PictureLook CommonProfileThumbImage::lookFor(qreal side, qreal borderWidth, const QImage& errorImage) {
  PictureLook look;
  look.fill = QColor::fromRgba(kThumbFill);
  look.border = QColor::fromRgba(kThumbBorder);
  look.borderWidth = 1;
  look.boxRadii = allCorners(borderWidth + side);
  look.clipRadii = allCorners(side);
  look.fit = PictureFit::cover;
  look.errorImage = errorImage;
  return look;
}

// The base class is initialised before side_, so the scaled size is worked out from the options
// for the look and again for the member; side_ cannot be read in the base initialiser.
CommonProfileThumbImage::CommonProfileThumbImage(const QString& imageAddress, Options options,
                                                 QWidget* parent)
    : NetworkPictureWidget(
          lookFor(options.size * options.scale, options.borderWidth,
                  options.errorDefalut ? *options.errorDefalut : VekoDefault::profile_default()),
          parent),
      side_(options.size * options.scale) {
  setFixedSize(px(side_), px(side_));
  if (options.onProfileEvent) setOnTap(std::move(options.onProfileEvent));
  setAddress(imageAddress);
}

QSize CommonProfileThumbImage::sizeHint() const { return {px(side_), px(side_)}; }

// The light address wins only off Wi-Fi and only when there is one; an empty light address falls
// back to the full one on either connection.
QString VekoImageContainer::chosenAddress(const QString& imageAddress, const QString& lightAddress,
                                          bool onWifi) {
  if (!onWifi && !lightAddress.isEmpty()) return lightAddress;
  return imageAddress;
}

namespace {

// Runs in the base initialiser with the same emptiness test that the constructor body repeats, so
// look and size must stay on matching branches. A filled box shows the whole picture with bgColor
// around it; its outer radius is 1 more than the clip, matching the border.
PictureLook containerLook(bool empty, qreal radius, const QColor& bgColor) {
  PictureLook look;
  look.border = QColor::fromRgba(kBoxBorder);
  look.borderWidth = 1;
  look.errorImage = VekoDefault::school_default();
  if (empty) {
    look.fill = Qt::white;
    look.boxRadii = allCorners(kEmptyBoxRadius);
    look.clipRadii = allCorners(kEmptyBoxClipRadius);
    look.fit = PictureFit::cover;
  } else {
    look.fill = bgColor;
    look.boxRadii = allCorners(radius + 1);
    look.clipRadii = allCorners(radius);
    look.fit = PictureFit::contain;
  }
  return look;
}

}  // namespace

VekoImageContainer::VekoImageContainer(const QString& imageAddress, const QString& lightAddress, qreal width,
                                       qreal height, qreal radius, const QColor& bgColor, QWidget* parent)
    : NetworkPictureWidget(containerLook(imageAddress.isEmpty(), radius, bgColor), parent) {
  // An empty main address decides alone: the light address is not tried, the passed height gives
  // way to 100, and requested_ is not assigned.
  if (imageAddress.isEmpty()) {
    setFixedSize(px(width), px(kEmptyBoxHeight));
    setFixedImage(VekoDefault::school_default());
    return;
  }
  setFixedSize(px(width), px(height));
  // The connection is read once, at construction, and the chosen address is kept in requested_.
  const bool onWifi = VEKO_SOCKETSERVICE_PROVIDER::instance().isWifi;
  requested_ = chosenAddress(imageAddress, lightAddress, onWifi);
  setAddress(requested_);
}

namespace tixo::widgets::lib_veko_ui {

CommonProfileThumbImage* commonProfileThumbImageWidget(const QString& imageAddress, qreal borderWidth,
                                                       std::optional<QImage> errorDefalut,
                                                       std::function<void()> onProfileEvent, qreal scale,
                                                       qreal size, QWidget* parent) {
  // The parent owns the new widget, as usual in Qt; with a null parent the caller must delete it.
  return new CommonProfileThumbImage(imageAddress,
                                     CommonProfileThumbImage::Options{
                                         .borderWidth = borderWidth,
                                         .errorDefalut = std::move(errorDefalut),
                                         .onProfileEvent = std::move(onProfileEvent),
                                         .scale = scale,
                                         .size = size,
                                     },
                                     parent);
}

// Uses the user's thumbnail address, and leaves the error image unset so that the constructor
// falls back to the default profile picture. With a scale of 1, width is the side of the square.
CommonProfileThumbImage* getProfileWidget(const User& user, qreal borderWidth,
                                          std::function<void()> onTapfunction, qreal width, QWidget* parent) {
  return commonProfileThumbImageWidget(user.userImageThumb, borderWidth, std::nullopt,
                                       std::move(onTapfunction), 1, width, parent);
}

VekoImageContainer* veko_buildImageContainer(const QString& imageAddress, const QString& lightAddress,
                                             qreal width, qreal height, qreal radius, const QColor& bgColor,
                                             QWidget* parent) {
  return new VekoImageContainer(imageAddress, lightAddress, width, height, radius, bgColor, parent);
}

}  // namespace tixo::widgets::lib_veko_ui
