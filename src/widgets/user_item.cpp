/*
 * Builds the member tile and opens a profile when it is tapped. vekoTinyUserItem checks the index,
 * works out the facts for this member and viewer, and passes them to the constructor, which lays
 * out photo, name and description. The facts are computed once and copied into the tile and its
 * mark, so later changes to the member do not reach a tile already built. Press and release share
 * tap_, and only a completed tap looks up the group and room and starts the profile task.
 */
#include "widgets/user_item.h"

#include "domain/display_names.h"
#include "foundation/async.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_glyphs.h"
#include "widgets/list_card_text.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/user_item_hooks.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

using tixo::widgets::TinyUserMark;

namespace {

// The photo is 12 % of the screen width, with corners of 20.5 / 48 of it.
constexpr qreal kPhotoShare = 0.12;
// On a screen 400 units wide the photo side is 48 and the corner radius 20.5.
constexpr qreal kPhotoRadiusShare = 20.5 / 48.0;
constexpr QRgb kPhotoBorder = 0x40707070u;
// The mark is drawn for a 390-unit screen and scaled with it.
constexpr qreal kMarkDesignScreen = 390;
constexpr qreal kMarkSide = 16;
constexpr qreal kMarkIconSide = 10;
constexpr qreal kMeIconSide = 14;

// The round mark at the photo's corner.
class TinyUserMarkView : public QWidget {
 public:
  TinyUserMarkView(const tixo::widgets::TinyUserFacts& facts, qreal scale, QWidget* parent)
      : QWidget(parent), facts_(facts), scale_(scale) {
    // On a 390-unit screen the scale is 1 and the mark is 16 wide; at 430 it is 17.64, rounded to
    // 18.
    const int side = int(std::lround(kMarkSide * scale_));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    using tixo::widgets::Glyph;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(box);
    p.setBrush(facts_.markCircle);
    p.drawEllipse(box.center(), box.width() / 2, box.height() / 2);
    // The person glyph serves onePerson, which has no case of its own and falls to the default
    // branch.
    Glyph glyph = Glyph::person;
    qreal iconSide = kMarkIconSide;
    switch (facts_.mark) {
      case TinyUserMark::me:
        glyph = Glyph::me;
        iconSide = kMeIconSide;
        break;
      case TinyUserMark::heart:
        glyph = Glyph::heart;
        break;
      case TinyUserMark::twoPersons:
        glyph = Glyph::people;
        break;
      case TinyUserMark::group:
        glyph = Glyph::group;
        break;
      default:
        break;
    }
    // The icon is centred in the circle: at scale 1 the "me" icon runs from 1 to 15 of the 16
    // units, the others from 3 to 13.
    const qreal s = iconSide * scale_;
    tixo::widgets::paintGlyph(p, glyph, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                              facts_.markIcon);
  }

 private:
  tixo::widgets::TinyUserFacts facts_;
  qreal scale_;
};

}  // namespace

qreal VekoTinyUserItem::photoSide(qreal screenWidth) { return kPhotoShare * screenWidth; }

VekoTinyUserItem::VekoTinyUserItem(VekoChatDataPtr chatData, UserPtr user,
                                   const tixo::widgets::TinyUserFacts& facts, qreal screenWidth,
                                   QWidget* parent)
    : QWidget(parent), chatData_(std::move(chatData)), user_(std::move(user)), facts_(facts) {
  using namespace tixo::widgets;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The widget takes whole units while the radii keep the fraction: a 390-unit screen gives a side
  // of 46.8, so a photo 47 wide with radii of about 19.99.
  const qreal side = photoSide(screenWidth);
  PictureLook look;
  look.fill = Qt::transparent;
  look.border = QColor::fromRgba(kPhotoBorder);
  look.borderWidth = 1;
  look.boxRadii = allCorners(side * kPhotoRadiusShare);
  look.clipRadii = allCorners(side * kPhotoRadiusShare);
  look.errorImage = VekoDefault::profile_default();
  photo_ = new NetworkPictureWidget(look, this);
  photo_->setFixedSize(int(std::lround(side)), int(std::lround(side)));
  // This covers the photo's children too, so a press on the photo or on its mark goes to the tile.
  photo_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The thumbnail is preferred and the full image is the fallback. The code reads user_ because
  // the parameter user has already been moved from, and it must not be null here.
  const QString address = user_->userImageThumb.isEmpty() ? user_->userImage : user_->userImageThumb;
  photo_->setAddress(address, PictureCache::general);
  if (facts_.mark != TinyUserMark::none) {
    auto* mark = new TinyUserMarkView(facts_, screenWidth / kMarkDesignScreen, photo_);
    // The mark is a child of the photo, placed flush with its lower right corner and deleted with
    // it. A 47-unit photo with a 16-unit mark puts it at 31, 31.
    mark->move(photo_->width() - mark->width(), photo_->height() - mark->height());
  }
  column->addWidget(photo_, 0, Qt::AlignHCenter);
  column->addSpacing(5);

  name_ = new TextLines(facts_.nameLine, tixo::widgets::lib_veko_ui::vekoFont(12, QFont::Medium),
                        facts_.nameColor, 1, Qt::AlignHCenter);
  name_->setLineHeight(0.9167);
  column->addWidget(name_);
  description_ = new TextLines(facts_.descriptionLine, tixo::widgets::lib_veko_ui::vekoFont(10),
                               facts_.descriptionColor, 1, Qt::AlignHCenter);
  description_->setLineHeight(1.1);
  column->addWidget(description_);
  setCursor(Qt::PointingHandCursor);
}

void VekoTinyUserItem::mousePressEvent(QMouseEvent* event) {
  tap_.press(event);
  // Accepting the press stops it from reaching the parent and makes this tile the receiver of the
  // matching release.
  event->accept();
}

void VekoTinyUserItem::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = tap_.release(this, event);
  // Accepted before the early return, so a release that ends no tap is consumed as well.
  event->accept();
  if (!tapped) return;
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // Group and room are read at the moment of the tap, not when the tile is built. Without chat
  // data the room pointer passed on is null.
  GroupMainPtr group = holder.fnCurrentGroupInfo();
  RoomMainPtr room = chatData_ ? chatData_->getRoomInfo() : RoomMainPtr();
  // The handler returns without waiting for the profile page. user_ is copied into the call
  // because the tile needs it for the next tap.
  tixo::detach(
      tixo::widgets::user_item_hooks::openUserProfile(this, std::move(group), std::move(room), user_),
      QStringLiteral("vekoTinyUserItem.openUserProfile"));
}

namespace tixo::widgets::lib_veko_ui {

VekoTinyUserItem* vekoTinyUserItem(QWidget* context, VekoChatDataPtr chatData, const QList<UserPtr>& users,
                                   int index, QWidget* parent) {
  // The bounds are tested before the element is read. A null entry inside the list also gives
  // nullptr, so callers must check the result.
  if (index < 0 || index >= users.size() || !users[index]) return nullptr;
  const UserPtr& u = users[index];
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // With nobody signed in, a default User stands for the viewer, so the comparisons below need no
  // null checks.
  UserPtr me = holder.userinfo ? holder.userinfo : std::make_shared<User>();
  const QList<UserPtr> uRelations = u->userRelations();
  const QList<UserPtr> meRelations = me->userRelations();
  const auto facts = tixo::widgets::tinyUserFacts(
      *u, uRelations, *me, meRelations, [](const User& user) { return getUserNameFromInfomation(user); });
  // This width applies when there is no context or its window has no width yet; it gives the mark
  // a scale of 1. The width is read once, so the tile keeps its sizes when the window is resized
  // later.
  qreal screenWidth = 390;
  if (context && context->window() && context->window()->width() > 0)
    screenWidth = context->window()->width();
  return new VekoTinyUserItem(std::move(chatData), u, facts, screenWidth, parent);
}

}  // namespace tixo::widgets::lib_veko_ui
