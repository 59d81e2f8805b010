#pragma once
// The round profile thumbnail (commonProfileThumbImageWidget), its form for a
// user (getProfileWidget) and the rounded picture box of posts and lists
// (veko_buildImageContainer). Pictures come through the long-lived picture
// cache, asynchronously: a ring shows until the picture arrives.

#include "models/model_user.h"
#include "widgets/profile_thumbnail_picture.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

// A round picture of side size x scale: fill 0xFFFCFCFE, 1-unit border
// 0xFFBABABA, the picture cropped to fill; errorDefalut (else the default
// profile picture) when it fails. A tap anywhere calls onProfileEvent.
class CommonProfileThumbImage : public tixo::widgets::NetworkPictureWidget {
  Q_OBJECT
 public:
  struct Options {
    qreal borderWidth = 1;
    std::optional<QImage> errorDefalut;
    std::function<void()> onProfileEvent;
    qreal scale = 1;
    qreal size = 34;
  };
  CommonProfileThumbImage(const QString& imageAddress, Options options, QWidget* parent = nullptr);

  qreal side() const { return side_; }
  QSize sizeHint() const override;

  // The look for a side and border width: the corner radius borderWidth + s
  // is more than half the side, so the box is round.
  static tixo::widgets::PictureLook lookFor(qreal side, qreal borderWidth, const QImage& errorImage);

 private:
  qreal side_;
};

// A picture box width x height on bgColor with a 1-unit border of black at
// 12 %, corner radius radius + 1, holding the picture scaled to fit inside
// and clipped with the radius. With an empty address: width x 100, white,
// radius 21, showing the default school picture clipped with radius 20.
class VekoImageContainer : public tixo::widgets::NetworkPictureWidget {
  Q_OBJECT
 public:
  VekoImageContainer(const QString& imageAddress, const QString& lightAddress, qreal width, qreal height,
                     qreal radius, const QColor& bgColor = Qt::white, QWidget* parent = nullptr);

  // The address this box loads: the light address while the device is not
  // on Wi-Fi and a light address is given, else the image address.
  static QString chosenAddress(const QString& imageAddress, const QString& lightAddress, bool onWifi);
  // The address the box asked for ("" for the empty box).
  const QString& requestedAddress() const { return requested_; }

 private:
  QString requested_;
};

namespace tixo::widgets::lib_veko_ui {

CommonProfileThumbImage* commonProfileThumbImageWidget(const QString& imageAddress, qreal borderWidth = 1,
                                                       std::optional<QImage> errorDefalut = std::nullopt,
                                                       std::function<void()> onProfileEvent = {},
                                                       qreal scale = 1, qreal size = 34,
                                                       QWidget* parent = nullptr);

// The thumbnail of the user's userimagethumb, width wide.
CommonProfileThumbImage* getProfileWidget(const User& user, qreal borderWidth = 1,
                                          std::function<void()> onTapfunction = {}, qreal width = 58,
                                          QWidget* parent = nullptr);

// Reads the socket service's Wi-Fi flag for the choice of address.
VekoImageContainer* veko_buildImageContainer(const QString& imageAddress, const QString& lightAddress,
                                             qreal width, qreal height, qreal radius,
                                             const QColor& bgColor = Qt::white, QWidget* parent = nullptr);

}  // namespace tixo::widgets::lib_veko_ui
