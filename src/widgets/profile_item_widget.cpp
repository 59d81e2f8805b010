/*
 * Stacks a picture, a name and a status text in one centred column, built once in the constructor
 * from the values passed in. The status is copied from the user into a member and shown from
 * there, so a later change to the user does not reach the block. The picture box comes from a
 * shared factory, which leaves the choice of image and tap action to its caller.
 */
#include "widgets/profile_item_widget.h"

#include "domain/display_names.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_text.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_picture.h"

#include <QVBoxLayout>

#include <utility>

using tixo::widgets::NetworkPictureWidget;
using tixo::widgets::TextLines;

namespace tixo::widgets::profile_widgets {

// Returns a box without an image; the caller sets a fixed image or an address. The radius is 41 /
// 0.96, about 42.7, which is less than half the side of 100, so the box is not quite a circle.
NetworkPictureWidget* profilePicture(QWidget* parent) {
  tixo::widgets::PictureLook look;
  look.fill = QColor(40, 40, 40);
  look.border = QColor(112, 112, 112, 128);
  look.borderWidth = 1;
  look.boxRadii = tixo::widgets::allCorners(41 / 0.96);
  look.clipRadii = look.boxRadii;
  look.fit = tixo::widgets::PictureFit::cover;
  look.errorImage = VekoDefault::profile_default();
  auto* p = new NetworkPictureWidget(look, parent);
  p->setFixedSize(100, 100);
  return p;
}

}  // namespace tixo::widgets::profile_widgets

ProfileItemWidget::ProfileItemWidget(UserPtr user, ProfileItemWidgetType type, bool flag,
                                     QString imageAddress, std::function<void()> onTapImage, QWidget* parent)
    : QWidget(parent), status_(user ? user->userDesc : QString()) {
  Q_UNUSED(type);
  Q_UNUSED(flag);
  setObjectName(QStringLiteral("ProfileItemWidget"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  picture_ = tixo::widgets::profile_widgets::profilePicture(this);
  if (imageAddress.isEmpty()) {
    picture_->setFixedImage(VekoDefault::profile_default());
  } else {
    picture_->setAddress(imageAddress, tixo::widgets::PictureCache::general);
  }
  if (onTapImage) picture_->setOnTap(std::move(onTapImage));
  column->addWidget(picture_, 0, Qt::AlignHCenter);
  // Adds up with the next spacing to 21 between picture and name.
  column->addSpacing(5);
  column->addSpacing(16);  // the desktop layout's extra gap
  name_ =
      new TextLines(getUserNameFromInfomation(user), tixo::widgets::lib_veko_ui::vekoFont(17, QFont::Bold),
                    Qt::white, 1, Qt::AlignHCenter, TextLines::Overflow::ellipsis, this);
  // The fixed width keeps a long name from widening the block; the status below has the same 300,
  // so both lines share one centre and one limit.
  name_->setFixedWidth(300);
  column->addWidget(name_, 0, Qt::AlignHCenter);
  column->addSpacing(16);
  statusLine_ =
      new TextLines(status_, tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Light),
                    QColor(255, 255, 255, 0xEE), 2, Qt::AlignHCenter, TextLines::Overflow::ellipsis, this);
  statusLine_->setFixedWidth(300);
  column->addWidget(statusLine_, 0, Qt::AlignHCenter);
}
