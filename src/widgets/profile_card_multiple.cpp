/*
 * Resolves a room's member codes through the user pool, picks a tile layout from how many
 * resolved, and creates one picture widget for each tile. The count includes the signed-in user
 * when listed, while the tiles index a second list that leaves this user out, so three resolved
 * members normally give two pictures. The constructor fixes the size and runs the build once, with
 * members first, then the other pictures, the layout and the widgets. The free functions give the
 * same layout and member data without creating a widget.
 */
#include "widgets/profile_card_multiple.h"

#include "foundation/debug_channels.h"
#include "state/veko_interface_provider.h"
#include "widgets/profile_thumbnail_defaults.h"

#include <QMouseEvent>

#include <cmath>

namespace tixo::widgets {

namespace {

// Tile grounds: black at 12 %, and white for the lower tiles of four.
constexpr QRgb kTileGround = 0x1F000000u;
constexpr QRgb kWhiteGround = 0xFFFFFFFFu;

constexpr qreal kTwoTile = 34;
constexpr qreal kTwoRadius = 14.947916666666666;
constexpr qreal kTwoClip = 14.520833333333334;
constexpr qreal kThreeTile = 28;
constexpr qreal kThreeRadius = 12.385416666666666;
constexpr qreal kThreeClip = 11.958333333333334;
// Two tiles and the gap fill the width exactly: 24.75 + 0.5 + 24.75 = 50. Two touching rows take
// 49.5, so half a unit stays free at the bottom.
constexpr qreal kFourTile = 24.75;
constexpr qreal kFourGap = 0.5;  // between the two tiles of a row; rows touch
constexpr qreal kFourOuter = 11.25;
constexpr qreal kFourInner = 5.270833333333334;
// The clip radii of the four-tile set are 1 less than its box radii, the same as the border width
// set in build(); in the two- and three-tile sets the difference is about 0.43.
constexpr qreal kFourOuterClip = 10.25;
constexpr qreal kFourInnerClip = 4.270833333333334;

MultipleProfileTile tile(int other, QRectF rect, CornerRadii box, CornerRadii clip, QRgb ground) {
  return MultipleProfileTile{other, rect, box, clip, QColor::fromRgba(ground)};
}

}  // namespace

// Depends on the count alone. Two or fewer, zero included, return the default layout: kind single
// with no tiles, which build() handles on its own path. Whatever passes both tests below is five
// or more; with seven members the four tiles show others 0 to 3 and the rest do not appear.
MultipleProfileLayout multipleProfileLayout(int n) {
  MultipleProfileLayout out;
  if (n <= 2) return out;
  const qreal s = kMultipleProfileSide;
  if (n == 3) {
    // The second tile starts at 50 - 34 = 16 on both axes, so the two share the square from 16 to
    // 34, where the later one lies on top.
    out.kind = MultipleProfileKind::member2build;
    out.tiles << tile(0, QRectF(0, 0, kTwoTile, kTwoTile), allCorners(kTwoRadius), allCorners(kTwoClip),
                      kTileGround)
              << tile(1, QRectF(s - kTwoTile, s - kTwoTile, kTwoTile, kTwoTile), allCorners(kTwoRadius),
                      allCorners(kTwoClip), kTileGround);
    return out;
  }
  if (n == 4) {
    out.kind = MultipleProfileKind::member3build;
    const qreal low = s - kThreeTile;
    // List order is also stacking order, as build() creates the widgets in turn and later siblings
    // lie above earlier ones. The lower tiles start at y = 50 - 28 = 22 and cover the foot of the
    // top tile, which ends at 28. The right one, showing other 1, comes last and overlaps the left
    // one between x = 22 and 28.
    out.tiles << tile(0, QRectF(14, 0, kThreeTile, kThreeTile), allCorners(kThreeRadius),
                      allCorners(kThreeClip), kTileGround)
              << tile(2, QRectF(0, low, kThreeTile, kThreeTile), allCorners(kThreeRadius),
                      allCorners(kThreeClip), kWhiteGround)
              << tile(1, QRectF(s - kThreeTile, low, kThreeTile, kThreeTile), allCorners(kThreeRadius),
                      allCorners(kThreeClip), kWhiteGround);
    return out;
  }
  out.kind = MultipleProfileKind::member4build;
  const qreal right = kFourTile + kFourGap;
  // Each tile rounds its outer corner more than the three others.
  const CornerRadii tl{kFourOuter, kFourInner, kFourInner, kFourInner};
  const CornerRadii tr{kFourInner, kFourOuter, kFourInner, kFourInner};
  const CornerRadii br{kFourInner, kFourInner, kFourOuter, kFourInner};
  const CornerRadii bl{kFourInner, kFourInner, kFourInner, kFourOuter};
  const CornerRadii tlc{kFourOuterClip, kFourInnerClip, kFourInnerClip, kFourInnerClip};
  const CornerRadii trc{kFourInnerClip, kFourOuterClip, kFourInnerClip, kFourInnerClip};
  const CornerRadii brc{kFourInnerClip, kFourInnerClip, kFourOuterClip, kFourInnerClip};
  const CornerRadii blc{kFourInnerClip, kFourInnerClip, kFourInnerClip, kFourOuterClip};
  // Tiles run row by row, while the corner radii run clockwise from the top left, so the third
  // tile, at the lower left, takes bl and the fourth takes br.
  out.tiles << tile(0, QRectF(0, 0, kFourTile, kFourTile), tl, tlc, kTileGround)
            << tile(1, QRectF(right, 0, kFourTile, kFourTile), tr, trc, kTileGround)
            << tile(2, QRectF(0, kFourTile, kFourTile, kFourTile), bl, blc, kTileGround)
            << tile(3, QRectF(right, kFourTile, kFourTile, kFourTile), br, brc, kTileGround);
  return out;
}

// Follows the same rules as memberSetupCompletion() and the loop in build(); change them together,
// or painted rows and the widget will differ. A code listed twice counts twice in both results.
MultipleProfileMembers multipleProfileMembers(const QString& groupCode, const QStringList& memberCodes) {
  MultipleProfileMembers out;
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // With nobody signed in this is "0", a code the loop has already dropped, so no resolved member
  // is left out of the pictures.
  const QString me = holder.userinfo ? holder.userinfo->userCode : QStringLiteral("0");
  for (const QString& code : memberCodes) {
    const UserPtr user = holder.PickUserFromPool(groupCode, code);
    if (!user || user->userCode == QLatin1String("0")) continue;
    ++out.resolved;
    // An empty address is kept too, so the positions still match the order of the other members.
    if (user->userCode != me) out.otherPictures << user->userImage;
  }
  return out;
}

}  // namespace tixo::widgets

using namespace tixo::widgets;

MultipleProfile::MultipleProfile(QString groupCode, QStringList memberCodes, QWidget* parent)
    : QWidget(parent), groupCode_(std::move(groupCode)), memberCodes_(std::move(memberCodes)) {
  const int side = int(kMultipleProfileSide);
  // Has to come before build(), which sizes the single picture from rect().
  setFixedSize(side, side);
  build();
}

QSize MultipleProfile::sizeHint() const {
  const int side = int(kMultipleProfileSide);
  return {side, side};
}

// Refills members_ only; the other pictures, the layout and the picture widgets stay as build()
// left them.
void MultipleProfile::memberSetupCompletion() {
  members_.clear();
  auto& holder = VEKO_INTERFACE_INSTANCE();
  for (const QString& code : memberCodes_) {
    UserPtr user = holder.PickUserFromPool(groupCode_, code);
    if (user && user->userCode != QLatin1String("0")) members_ << user;
  }
}

void MultipleProfile::build() {
  memberSetupCompletion();
  auto& holder = VEKO_INTERFACE_INSTANCE();
  const QString me = holder.userinfo ? holder.userinfo->userCode : QStringLiteral("0");
  others_.clear();
  for (const UserPtr& user : members_) {
    if (user->userCode != me) others_ << user->userImage;
  }
  const int n = int(members_.size());
  layout_ = multipleProfileLayout(n);

  if (layout_.kind == MultipleProfileKind::single) {
    PictureLook look;
    look.fill = Qt::transparent;
    look.border = QColor::fromRgba(kSingleBorder);
    look.borderWidth = 1;
    look.boxRadii = allCorners(kSingleRadius);
    look.clipRadii = allCorners(kSingleRadius);
    look.errorImage = VekoDefault::profile_default();
    auto* picture = new NetworkPictureWidget(look, this);
    picture->setGeometry(rect());
    // Without another member, or when the first one has no picture address, the default picture is
    // shown. If both resolved members are others, only the first appears.
    if (!others_.isEmpty() && !others_.first().isEmpty()) {
      picture->setAddress(others_.first(), PictureCache::general);
    } else {
      picture->setFixedImage(VekoDefault::profile_default());
    }
    pictures_ << picture;
    return;
  }

  const char* name = layout_.kind == MultipleProfileKind::member2build   ? "member2build"
                     : layout_.kind == MultipleProfileKind::member3build ? "member3build"
                                                                         : "member4build";
  if (layout_.kind == MultipleProfileKind::member2build) {
    tixoDebugPrint(QString::fromLatin1(name) + QStringLiteral(" ") + QString::number(n) +
                   QStringLiteral(" ") + QString::number(others_.size()) + QStringLiteral(" ") +
                   memberCodes_.join(QLatin1Char(',')) + QStringLiteral(" ") +
                   others_.join(QLatin1Char(',')));
  }
  for (const MultipleProfileTile& t : layout_.tiles) {
    PictureLook look;
    look.fill = t.ground;
    look.border = QColor::fromRgba(kTileBorder);
    look.borderWidth = 1;
    look.boxRadii = t.boxRadii;
    look.clipRadii = t.clipRadii;
    look.errorImage = VekoDefault::school_default();
    auto* picture = new NetworkPictureWidget(look, this);
    // Widget geometry is whole pixels, so the rectangle grows outwards to the next integers: a
    // lower tile of four, from y = 24.75 to 49.5, occupies 24 to 50 and overlaps the upper row by
    // one pixel.
    picture->setGeometry(t.rect.toAlignedRect());
    // A member list shorter than the layout (the same member listed twice)
    // leaves its tile on the fallback picture instead of reading past the end.
    const QString address = t.otherIndex < others_.size() ? others_[t.otherIndex] : QString();
    picture->setAddress(address, PictureCache::longLived);
    pictures_ << picture;
  }
}

void MultipleProfile::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MultipleProfile::mousePressEvent(QMouseEvent* event) {
  // Without an action the base class ignores the press, which lets it travel on to the parent,
  // such as a row that handles taps itself.
  if (!onTap_) {
    QWidget::mousePressEvent(event);
    return;
  }
  tap_.press(event);
  event->accept();
}

void MultipleProfile::mouseReleaseEvent(QMouseEvent* event) {
  if (!onTap_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const bool tapped = tap_.release(this, event);
  event->accept();
  if (tapped) {
    // A copy is called, so the running function stays alive even if it replaces onTap_ or destroys
    // this widget.
    auto onTap = onTap_;
    onTap();
  }
}
