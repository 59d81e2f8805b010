/*
 * Shows one received answer as a card on top of BoxCardFrame. The constructor follows the response
 * to its box, the box to its owner, and works out the approval state; refresh() then turns these
 * into the frame's Content and the status text and colour. statusRect() measures that text and
 * paintStatus() draws it inside the measured rectangle, so both rely on refresh() having run,
 * which the constructor does last. The single menu entry ends in the same action as a double tap.
 */
#include "box/lists/box_rcv_card_widget.h"

#include "box/lists/box_card_actions.h"
#include "domain/display_names.h"
#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/model_user_hooks.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// Without a signed-in user the code is "0", so callers need no null check of their own.
QString myCode() {
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  return me ? me->userCode : QStringLiteral("0");
}

}  // namespace

BoxRCVCardWidget::BoxRCVCardWidget(std::optional<QString> imageUrl, std::function<void()> onDoubleTap,
                                   std::function<void()> onLongPress, std::function<void()> onSecondaryTap,
                                   std::function<void()> onTap, qreal width, qreal scale,
                                   BoxUserResponsePtr response, bool isChatItem, QWidget* parent)
    : BoxCardFrame(imageUrl.value_or(QString()), width, scale, isChatItem,
                   Callbacks{std::move(onTap), std::move(onDoubleTap), std::move(onSecondaryTap),
                             std::move(onLongPress)},
                   parent),
      response_(std::move(response)) {
  setObjectName(QStringLiteral("BoxRCVCardWidget"));
  // Each lookup depends on the one before: the box comes from the response, the owner from the
  // box's group and user codes. A null response leaves them all unset, and refresh() then hides
  // the card.
  if (response_) parent_ = response_->getParent();
  if (parent_) owner_ = VEKO_INTERFACE_INSTANCE().PickUserFromPool(parent_->groupCode, parent_->userCode);
  if (response_)
    approval_ = tixo::box::box_card::initialRcvApproval(*response_, parent_, myCode(), isChatItem);
  // The marking runs detached, so the constructor does not wait for it. The field is cleared once
  // the work is handed over, so approval() no longer lists it as still to be done.
  if (approval_.toMarkRead) {
    tixo::detach(tixo::box::box_card_actions::markRead(approval_.toMarkRead),
                 QStringLiteral("BoxRCVCardWidget markRead"));
    approval_.toMarkRead.reset();
  }
  refresh();
}

// Derives the shown values again from response_ and parent_, so it can be called after their
// contents change. approval_ is only read here and stays as the constructor set it.
void BoxRCVCardWidget::refresh() {
  if (!response_ || !parent_) {
    // Nothing to stand for: the card takes no room.
    setFixedSize(0, 0);
    hide();
    return;
  }
  const QString me = myCode();
  displayType_ = tixo::box::box_card::displayType(parent_->type, parent_->userCode == me);
  // The returned value is not used. The call has to stay ahead of the read of parent_->hasApproval
  // below, so that whatever it updates on the box reaches the header.
  if (displayType_.contains(QLatin1String("FORM_BOXMESSAGE")))
    tixo::box::box_card::approvalOf(*parent_, /*deriveAgain=*/true);
  statusText_ = tixo::box::box_card::rcvStatusLabel(*response_, parent_, approval_, me, isChatItem());
  statusColor_ = tixo::box::box_card::statusWordColor(response_->status);

  Content c;
  c.headerType = displayType_;
  c.headerApproval = parent_->hasApproval;
  c.historyIcon = parent_->type == QLatin1String("STUDENT_HISTORY");
  c.title = parent_->title;
  c.date = getLocalTimeFormatString(response_->modifyDate.toUtc().toStoredString());
  if (isChatItem()) {
    c.description = parent_->desc;
    c.descriptionLines = 10;
    c.descriptionWidthFactor = 0.955;
    c.margins = Margins{8, 8, 0, 0};
  }
  c.owner = owner_;
  c.ownerName = getUserNameFromInfomation(owner_);
  if (DEBUGFLAG || isCORVEX_CREW_RND()) c.ownerName += QStringLiteral(" #") + parent_->boxCode;
  c.freeInfoHeight = isChatItem();
  c.thumbnailSixteenNine = isChatItem();
  c.badge = tixo::box::box_card::rcvBadge(*response_, response_->parentBox());
  c.badgeRadius = isChatItem() ? 16 : 12;
  c.badgeIconSize = isChatItem() ? 16 : 14;
  if (!isChatItem()) c.dateReserve = 80;
  setContent(std::move(c));
}

// Computed anew at each call from statusText_. At scale 1 a text measuring 40 by 14 gives a pill
// of 48 by 18 in a list and 52 by 22 in a chat, where inner adds 2 on every side. Without a box
// the rectangle is empty and paintStatus() draws nothing.
QRectF BoxRCVCardWidget::statusRect() const {
  if (!parent_) return {};
  const Parts p = parts();
  const qreal s = scale();
  const QFont font =
      tixo::widgets::lib_veko_ui::vekoFont(tixo::box::box_card_frame::kTextSize * s, QFont::Bold);
  const QSizeF text =
      QFontMetricsF(font).boundingRect(QRectF(0, 0, 200 * s, 200 * s), Qt::AlignRight, statusText_).size();
  const qreal inner = isChatItem() ? 2 * s : 0;
  const QSizeF pill = text + QSizeF(2 * inner + 8 * s, 2 * inner + 4 * s);
  if (isChatItem()) {
    return QRectF(p.card.right() - 13 - pill.width(), p.card.bottom() - 5 - pill.height(), pill.width(),
                  pill.height());
  }
  // At the right of the information panel, pushed to its bottom.
  return QRectF(p.info.right() - 6 * s - pill.width(), p.info.bottom() - 8 * s - pill.height(), pill.width(),
                pill.height());
}

void BoxRCVCardWidget::paintStatus(QPainter& p) {
  const QRectF r = statusRect();
  if (r.isEmpty()) return;
  const qreal s = scale();
  p.save();
  QPainterPath panel;
  panel.addRoundedRect(r, 8, 8);
  p.fillPath(panel, QColor(255, 255, 255, isChatItem() ? 200 : 77));
  p.setFont(tixo::widgets::lib_veko_ui::vekoFont(tixo::box::box_card_frame::kTextSize * s, QFont::Bold));
  p.setPen(statusColor_.value_or(QColor(0x22, 0x22, 0x22)));
  // The inset matches the 4 and 2 per side that statusRect() added around the text; change both
  // together, or the text no longer fits its pill.
  p.drawText(r.adjusted(4 * s, 2 * s, -4 * s, -2 * s), Qt::AlignRight | Qt::AlignBottom, statusText_);
  p.restore();
}

QColor BoxRCVCardWidget::ringColor() const {
  return isHovered() ? QColor::fromRgba(tixo::box::box_card_frame::kHoverRing) : QColor(Qt::transparent);
}

QList<tixo::box::box_card::MenuEntry> BoxRCVCardWidget::menuFor(bool fromLongPress) {
  // Only a secondary click opens this card's menu; a long press is the
  // list's own gesture.
  if (fromLongPress || !parent_) return {};
  return {tixo::box::box_card::MenuEntry{tixo::box::box_card::MenuAction::open,
                                         getLocalizedLabel(QStringLiteral("open")),
                                         QStringLiteral("app_registration"),
                                         {}}};
}

// Goes through doubleTap(), so menu and gesture share one callback. Entries with another action
// are ignored.
void BoxRCVCardWidget::runMenuEntry(const tixo::box::box_card::MenuEntry& entry) {
  if (entry.action == tixo::box::box_card::MenuAction::open) doubleTap();
}
