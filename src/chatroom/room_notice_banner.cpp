/*
 * Paints the pinned-notice banner by hand and turns taps on it into the room's callbacks.
 * forRoom() copies the room's pinned entry into the arguments, and the flags folded_ and expanded_
 * then decide the shape. layoutFor() works out where the parts sit; painting, tapping, sizing and
 * the placing of the child pictures all read it, so a tap lands on what was drawn. A change of
 * either flag has to be followed by relayout(), which places the pictures, asks for a repaint and
 * announces the height.
 */
#include "chatroom/room_notice_banner.h"

#include "chatroom/chat_room_state.h"
#include "chatroom/room_notice_picture.h"
#include "chatroom/room_page_parts.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/labels.h"
#include "foundation/preferences.h"
#include "foundation/preferences_store.h"
#include "state/room_notice_rules.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_icons.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace prefs = tixo::foundation::lib_veko_data_shared_preference;

namespace tixo::chatroom {

namespace {

constexpr qreal kFoldedGap = 10;
constexpr qreal kFoldedRight = 16;
constexpr qreal kSideBlank = 5;
constexpr qreal kRowPadding = 10;
constexpr qreal kIconSide = 24;
constexpr qreal kThumbSide = 32;
constexpr qreal kExpandSide = 32;
constexpr qreal kTextPixels = 12;
constexpr qreal kOwnerPixels = 11;
constexpr qreal kOwnerGap = 2.5;
constexpr qreal kExpandedTopGap = 5;
constexpr qreal kRowMinHeight = 48;
const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kGrey700(0x61, 0x61, 0x61);

QFont textFont() { return widgets::lib_veko_ui::vekoFont(kTextPixels); }
QFont ownerFont() { return widgets::lib_veko_ui::vekoFont(kOwnerPixels); }

}  // namespace

// folded_ reads args_.folded and not the parameter, whose contents have been moved out; this works
// because args_ is declared before folded_ in the class.
VekoNoticeArticleItem::VekoNoticeArticleItem(NoticeBannerArgs args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), folded_(args_.folded), copy_(new NoticeLocalCopy(this)) {
  setObjectName(QStringLiteral("notice_banner"));
  setAttribute(Qt::WA_TranslucentBackground);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  copy_->start(args_.image);

  // A room opened before any group was chosen makes the room's group the
  // current one, so the pictures the banner opens read its members.
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  const GroupMainPtr current = holder.fnCurrentGroupInfo();
  if (current && current->groupCode == QLatin1String("0") && !args_.groupCode.isEmpty()) {
    // An unknown group code gives an empty list and leaves the current group as it is.
    const QList<GroupMainPtr> found = holder.getUserGroup(args_.groupCode);
    if (!found.isEmpty()) holder.setCurrentGroupInfo(found.first());
  }
  relayout();
}

VekoNoticeArticleItem::~VekoNoticeArticleItem() = default;

// The result belongs to the parent, or to the caller when there is none. onHide and onOpenList are
// set in each case, onLink and onImage only for a notice that has a link or a picture.
VekoNoticeArticleItem* VekoNoticeArticleItem::forRoom(VekoChatInterfaceState& room, QWidget* parent) {
  const std::optional<NoticeEntry>& entry = room.noticeBanner();
  if (!entry) return nullptr;
  NoticeBannerArgs args;
  args.description = entry->description;
  args.groupCode = room.chatData() ? room.chatData()->groupCode : QString();
  args.image = entry->image;
  args.link = entry->link;
  args.roomCode = room.room() ? room.room()->roomCode : QString();
  args.owner = entry->owner;
  args.isGIF = isGifAddress(entry->image);
  args.thumbImageUrl = entry->thumb;
  args.folded = room.isNoticeVisible();
  // The callbacks hold a guarded pointer, so a tap that comes after the room's state was destroyed
  // does nothing.
  QPointer<VekoChatInterfaceState> state(&room);
  args.onHide = [state] {
    if (state) state->onNoticeHide();
  };
  args.onOpenList = [state] {
    if (state) tixo::detach(state->onNoticeOpenList(), QStringLiteral("notice banner: list"));
  };
  if (!entry->link.isEmpty()) {
    args.onLink = [state] {
      if (state) state->onNoticeLink();
    };
  }
  if (!entry->image.isEmpty()) {
    args.onImage = [state] {
      if (state) state->onNoticeImage();
    };
  }
  return new VekoNoticeArticleItem(std::move(args), parent);
}

int VekoNoticeArticleItem::bannerWidth(QSize window) {
  // A window of 800 by 600 gives 752, one of 600 by 800 gives 600, and a square one keeps its full
  // width.
  return window.width() > window.height() ? window.width() - 48 : window.width();
}

QString VekoNoticeArticleItem::shownText() const { return bannerText(args_.description); }

// Changes nothing, so it can be asked about a width the banner doesn't have, as heightForWidth()
// does. Rectangles of parts that aren't shown stay null, and a null rectangle contains no point,
// so tapAt() can't hit them.
NoticeBannerLayout VekoNoticeArticleItem::layoutFor(qreal width) const {
  NoticeBannerLayout l;
  if (folded_) {
    l.height = kFoldedGap + kFoldedSide;
    // At width 390 the button's left edge is 390 - 16 - 32 = 342, and the whole banner is 10 + 32
    // = 42 high.
    l.foldedButton = QRectF(width - kFoldedRight - kFoldedSide, kFoldedGap, kFoldedSide, kFoldedSide);
    return l;
  }
  const qreal panelWidth = std::max<qreal>(0, width - 2 * kSideBlank);
  qreal y = 0;
  if (expanded_ && !args_.image.isEmpty()) {
    // The height follows the full width, not the panel's: at 390 it is 0.5625 * 390 = 219.375.
    l.bigImage = QRectF(kSideBlank, y, panelWidth, kBigImageRatio * width);
    y += l.bigImage.height();
  }
  if (expanded_) y += kExpandedTopGap;

  // The base row: icon, text column, expand button.
  const bool thumb = !args_.image.isEmpty() && args_.link.isEmpty();
  const qreal iconSide = thumb ? kThumbSide : kIconSide;
  // At width 390 with the 24-pixel icon the text starts at 5 + 10 + 24 + 10 = 49 and ends at 5 +
  // 380 - 5 - 32 = 348, so 299 is left for it; the 32-pixel thumbnail leaves 291.
  const qreal textLeft = kSideBlank + kRowPadding + iconSide + kRowPadding;
  const qreal textRight = kSideBlank + panelWidth - kSideBlank - kExpandSide;
  const qreal textWidth = std::max<qreal>(10, textRight - textLeft);
  const QStringList lines = textLines(shownText(), textFont(), textWidth, 2);
  const qreal lineHeight = QFontMetricsF(textFont()).height();
  // An empty text still takes the height of one line.
  qreal columnHeight = std::max<qsizetype>(1, lines.size()) * lineHeight;
  qreal ownerHeight = 0;
  if (expanded_) {
    ownerHeight = QFontMetricsF(ownerFont()).height();
    columnHeight += kOwnerGap + ownerHeight;
  }
  const qreal rowHeight = std::max(kRowMinHeight, columnHeight + 2 * kRowPadding);
  l.row = QRectF(kSideBlank, y, panelWidth, rowHeight);
  l.icon = QRectF(kSideBlank + kRowPadding, y + (rowHeight - iconSide) / 2, iconSide, iconSide);
  const qreal columnTop = y + (rowHeight - columnHeight) / 2;
  l.text = QRectF(textLeft, columnTop, textWidth, std::max<qsizetype>(1, lines.size()) * lineHeight);
  if (expanded_) l.owner = QRectF(textLeft, l.text.bottom() + kOwnerGap, textWidth, ownerHeight);
  l.expandButton = QRectF(textRight, y + (rowHeight - kExpandSide) / 2, kExpandSide, kExpandSide);
  y += rowHeight;

  if (expanded_) {
    l.divider = QRectF(kSideBlank, y, panelWidth, 1);
    y += 1;
    const qreal buttonWidth = width / 2 - 8;
    // The space left over is split into three equal gaps: at width 390 the buttons are 187 wide,
    // so (380 - 374) / 3 = 2 lies before, between and after them.
    const qreal gap = std::max<qreal>(0, panelWidth - 2 * buttonWidth) / 3;
    l.hideButton = QRectF(kSideBlank + gap, y, buttonWidth, kButtonRowHeight);
    l.foldButton = QRectF(l.hideButton.right() + gap, y, buttonWidth, kButtonRowHeight);
    y += kButtonRowHeight;
  }
  l.panel = QRectF(kSideBlank, 0, panelWidth, y);
  l.height = y;
  return l;
}

// Rounded up, so that the last fraction of a pixel isn't cut off.
int VekoNoticeArticleItem::heightForWidth(int width) const { return int(std::ceil(layoutFor(width).height)); }

QSize VekoNoticeArticleItem::sizeHint() const {
  const int w = width() > 0 ? width() : 390;
  return QSize(w, heightForWidth(w));
}

void VekoNoticeArticleItem::storeVisible(bool value) {
  if (tixo::PreferencesStore* store = prefs::currentPreferenceStore())
    store->setBool(prefs::setPreferenceCode(kNoticeVisiblePref, args_.groupCode, args_.roomCode), value);
}

void VekoNoticeArticleItem::unfold() {
  if (!folded_) return;
  // Runs before the flag flips: folded_ is still true here, so false is stored.
  storeVisible(!folded_);
  folded_ = false;
  relayout();
}

void VekoNoticeArticleItem::fold() {
  if (folded_) return;
  storeVisible(!folded_);
  // expanded_ is left alone, so unfolding brings back the expanded form if the banner had it.
  folded_ = true;
  relayout();
}

void VekoNoticeArticleItem::toggleExpanded() {
  expanded_ = !expanded_;
  relayout();
}

// Creates each picture the first time it is to be shown and from then on only hides and shows it,
// so folding or expanding again doesn't build a new one.
void VekoNoticeArticleItem::relayout() {
  const NoticeBannerLayout l = layoutFor(width() > 0 ? width() : 390);
  const bool thumbShown = !folded_ && !args_.image.isEmpty() && args_.link.isEmpty();
  if (thumbShown && !thumb_) {
    thumb_ = new NoticePicture(args_.image, copy_, args_.isGIF, 10, kThumbSide, this);
    // Presses on the thumbnail go through to the banner, where they count as a tap on the base
    // row.
    thumb_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  if (thumb_) {
    thumb_->setVisible(thumbShown);
    if (thumbShown) thumb_->setGeometry(l.icon.toAlignedRect());
  }
  const bool bigShown = !folded_ && expanded_ && !args_.image.isEmpty();
  if (bigShown && !big_) {
    big_ = new NoticePicture(args_.image, copy_, true, 0, 50, this);
    // The big picture reports its taps through this callback; the choice between onImage and
    // onOpenList must stay the same as in tapAt().
    big_->setOnTap([this] {
      if (args_.link.isEmpty()) {
        if (args_.onImage) args_.onImage();
      } else if (args_.onOpenList) {
        args_.onOpenList();
      }
    });
  }
  if (big_) {
    big_->setVisible(bigShown);
    if (bigShown) big_->setGeometry(l.bigImage.toAlignedRect());
  }
  updateGeometry();
  update();
  Q_EMIT heightChanged();
}

void VekoNoticeArticleItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void VekoNoticeArticleItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const NoticeBannerLayout l = layoutFor(width());
  if (folded_) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kPanelColor));
    p.drawRoundedRect(l.foldedButton, kFoldedSide / 2, kFoldedSide / 2);
    const QPixmap icon = VekoIcons::tinted(QStringLiteral("campaign"), kGrey, QSize(24, 24));
    p.drawPixmap(l.foldedButton.center() - QPointF(12, 12), icon);
    return;
  }

  // The panel: square top (it hangs under the top bar), rounded bottom.
  QPainterPath panel;
  const QRectF box = l.panel.adjusted(0.5, 0, -0.5, -0.5);
  const qreal r = 8;
  panel.moveTo(box.topLeft());
  panel.lineTo(box.topRight());
  panel.lineTo(box.right(), box.bottom() - r);
  panel.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
  panel.lineTo(box.left() + r, box.bottom());
  panel.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - r));
  panel.closeSubpath();
  p.setBrush(QColor::fromRgba(kPanelColor));
  p.setPen(QPen(QColor(0, 0, 0, 31), 1));
  p.drawPath(panel);

  // The icon (the thumbnail is a child widget).
  const bool hasLink = !args_.link.isEmpty();
  // A link wins over a picture. With a picture and no link nothing is drawn here, as thumb_ fills
  // the place.
  if (hasLink || args_.image.isEmpty()) {
    const QPixmap icon = VekoIcons::tinted(hasLink ? QStringLiteral("link") : QStringLiteral("campaign"),
                                           kGrey, QSize(24, 24));
    p.drawPixmap(l.icon.topLeft(), icon);
  }

  // The text column.
  p.setFont(textFont());
  p.setPen(hasLink ? QColor::fromRgba(kLinkColor) : QColor(Qt::black));
  // Wrapped with the same font and width as in layoutFor(), so the lines fit the height reserved
  // for them.
  const QStringList lines = textLines(shownText(), textFont(), l.text.width(), 2);
  const qreal lineHeight = QFontMetricsF(textFont()).height();
  for (int i = 0; i < lines.size(); ++i) {
    p.drawText(QRectF(l.text.left(), l.text.top() + i * lineHeight, l.text.width(), lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
  }
  if (expanded_) {
    p.setFont(ownerFont());
    p.setPen(kGrey);
    const QString name =
        QFontMetricsF(ownerFont())
            .elidedText(getUserNameFromInfomation(args_.owner), Qt::ElideRight, l.owner.width());
    p.drawText(l.owner, Qt::AlignLeft | Qt::AlignVCenter, name);
  }
  const QPixmap expand = VekoIcons::tinted(
      expanded_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), kGrey700, QSize(24, 24));
  p.drawPixmap(l.expandButton.center() - QPointF(12, 12), expand);

  if (expanded_) {
    p.fillRect(l.divider, QColor(0, 0, 0, 31));
    p.setFont(widgets::lib_veko_ui::vekoFont(12));
    p.setPen(QColor(0x42, 0x42, 0x42));
    p.drawText(l.hideButton, Qt::AlignCenter, getLocalizedLabel(QStringLiteral("do_not_open_again")));
    p.drawText(l.foldButton, Qt::AlignCenter, getLocalizedLabel(QStringLiteral("fold")));
  }
}

// The order of the tests matters: the expand button and the text lie inside the base row, so they
// are asked before it.
void VekoNoticeArticleItem::tapAt(QPointF point) {
  const NoticeBannerLayout l = layoutFor(width());
  if (folded_) {
    if (l.foldedButton.contains(point)) unfold();
    return;
  }
  if (expanded_ && l.bigImage.contains(point)) {
    if (args_.link.isEmpty()) {
      if (args_.onImage) args_.onImage();
    } else if (args_.onOpenList) {
      args_.onOpenList();
    }
    return;
  }
  if (l.expandButton.contains(point)) {
    toggleExpanded();
    return;
  }
  if (expanded_ && l.hideButton.contains(point)) {
    if (args_.onHide) args_.onHide();
    return;
  }
  if (expanded_ && l.foldButton.contains(point)) {
    fold();
    return;
  }
  // Without onLink a tap on the text falls through to the row test and opens the list.
  if (l.text.contains(point) && args_.onLink) {
    args_.onLink();
    return;
  }
  if (l.row.contains(point) && args_.onOpenList) args_.onOpenList();
}

void VekoNoticeArticleItem::mousePressEvent(QMouseEvent* event) {
  tap_.press(event);
  // An accepted press doesn't travel on to the parent widget.
  event->accept();
}

void VekoNoticeArticleItem::mouseReleaseEvent(QMouseEvent* event) {
  if (tap_.release(this, event)) tapAt(event->position());
  event->accept();
}

}  // namespace tixo::chatroom
