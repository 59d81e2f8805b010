/*
 * Builds the tile for one box: it turns the box, its approval facts and the viewer into a Content
 * for the frame, and draws the status area on top. The constructor takes the approval facts first
 * and then calls refresh(), which works out the shown type, the status and the texts. Painting and
 * statusRect() read only what the last refresh() stored, so a change to the box shows after
 * another refresh(). Menu choices start detached writes on the box and return at once, or go
 * through the frame's double tap.
 */
#include "box/lists/box_card_widget.h"

#include "box/lists/box_card_actions.h"
#include "box/lists/vertical_bar_graph.h"
#include "domain/display_names.h"
#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/debug_channels.h"
#include "models/model_user_hooks.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// Falls back to "0" when nobody is signed in, so the rules get a user code to compare with and no
// null user.
QString myCode() {
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  return me ? me->userCode : QStringLiteral("0");
}

bool iAmTeacher() {
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  return me && tixo::models::model_user::isTeacher(*me);
}

}  // namespace

// The frame base is built first and reads options before the member initialiser moves them away. A
// null box is replaced by one from BoxMain::reset, because the methods below dereference box_
// without a check.
BoxCardWidget::BoxCardWidget(std::optional<QString> imageUrl, BoxMainPtr box,
                             std::function<void()> onDoubleTap, std::function<void()> onSecondaryTap,
                             std::function<void()> onTap, qreal scale, Options options, QWidget* parent)
    : BoxCardFrame(imageUrl.value_or(QString()), options.flexiable_width.value_or(kDefaultWidth), scale,
                   options.isChatItem,
                   Callbacks{std::move(onTap), std::move(onDoubleTap), std::move(onSecondaryTap), {}},
                   parent),
      box_(box ? std::move(box) : BoxMain::reset(QStringLiteral("0"), QStringLiteral("0"))),
      options_(std::move(options)) {
  setObjectName(QStringLiteral("BoxCardWidget"));
  owner_ = VEKO_INTERFACE_INSTANCE().PickUserFromPool(box_->groupCode, box_->userCode);
  approval_ = tixo::box::box_card::initialApproval(*box_, myCode());
  if (approval_.toMarkRead) {
    tixo::detach(tixo::box::box_card_actions::markRead(approval_.toMarkRead),
                 QStringLiteral("BoxCardWidget markRead"));
    // The card lets go of the answer once the write has started, so later refreshes cannot send it
    // again.
    approval_.toMarkRead.reset();
  }
  refresh();
}

void BoxCardWidget::setSelected(bool selected) {
  // Selection only affects ringColor(), so a repaint is enough and the content is not rebuilt.
  if (options_.isSelected == selected) return;
  options_.isSelected = selected;
  update();
}

// Can be called repeatedly, but approval_ is not taken again here: only the type, status and
// content follow the box's current state.
void BoxCardWidget::refresh() {
  const QString me = myCode();
  const bool mine = tixo::models::model_user::isMyCode(box_->userCode);
  // A panel shows whichever box is selected: its owner is looked up again.
  if (options_.isReview && (!owner_ || owner_->userCode != box_->userCode)) {
    owner_ = VEKO_INTERFACE_INSTANCE().PickUserFromPool(box_->groupCode, box_->userCode);
  }
  displayType_ = tixo::box::box_card::displayType(options_.shownType.value_or(box_->type), mine);
  // Matches both the plain and the "RCV_" form type, since it tests for a substring. It has to run
  // before statusArea() and the read of hasApproval below, which look at the same box.
  if (displayType_.contains(QLatin1String("FORM_BOXMESSAGE")))
    tixo::box::box_card::approvalOf(*box_, /*deriveAgain=*/true);
  status_ = tixo::box::box_card::statusArea(
      *box_, approval_, tixo::box::box_card::StatusContext{mine, me, options_.isChatItem, options_.isReview});

  Content c;
  c.headerType = displayType_;
  c.headerApproval = box_->hasApproval;
  c.historyIcon = box_->type == QLatin1String("STUDENT_HISTORY");
  c.title = box_->title;
  c.date = getLocalTimeFormatString(box_->modifyDate.toUtc().toStoredString());
  if (options_.isChatItem) {
    c.description = box_->desc;
    c.descriptionLines = 2;
    c.descriptionWidthFactor = 0.955;
    c.descriptionTextScale = 0.8;
  } else if (options_.isReview) {
    c.description = box_->desc;
    c.descriptionLines = 10;
    c.descriptionWidthFactor = 0.945;
  }
  c.owner = owner_;
  c.ownerName = getUserNameFromInfomation(owner_);
  if (DEBUGFLAG || isCORVEX_CREW_RND()) c.ownerName += QStringLiteral(" #") + box_->boxCode;
  if (options_.isChatItem) c.margins = Margins{0, 0, 0, 0};
  c.freeInfoHeight = options_.isChatItem || options_.isReview;
  c.thumbnailSixteenNine = options_.isChatItem;
  c.thumbnailByImage = options_.isReview;
  c.badge = tixo::box::box_card::boxBadge(*box_);
  c.badgeRadius = options_.isChatItem ? 10 : 12;
  c.badgeIconSize = options_.isChatItem ? 16 : 14;
  c.badgeClear = options_.isChatItem;
  // The same condition under which statusRect() gives a list card a rectangle; keep the two in
  // step.
  const bool listStatus =
      !options_.isChatItem && !options_.isReview && tixo::box::box_card::typeHas(box_->type, "BOXMESSAGE");
  if (listStatus) c.dateReserve = 80;
  setContent(std::move(c));
}

// The rectangle depends on the mode, and an empty one makes paintStatus() draw nothing. Chat items
// measure status_.text, so status_ must be current. Edge insets such as 16 and 5 are not scaled
// while the sizes are: in review mode at scale 0.5 the area is 60 by 30.
QRectF BoxCardWidget::statusRect() const {
  const Parts p = parts();
  const qreal s = scale();
  if (options_.isReview)
    return QRectF(p.card.right() - 16 - 120 * s, p.card.bottom() - 5 - 60 * s, 120 * s, 60 * s);
  if (options_.isChatItem) {
    if (!approval_.hasApproval) return {};
    const QFont font =
        tixo::widgets::lib_veko_ui::vekoFont(tixo::box::box_card_frame::kTextSize * s, QFont::Bold);
    const QSizeF text =
        QFontMetricsF(font).boundingRect(QRectF(0, 0, 200 * s, 200 * s), Qt::AlignRight, status_.text).size();
    // Room for 4 units of padding left and right and 3 above and below, which paintStatus() takes
    // off again. At scale 1 a text of 50 by 20 gets a panel of 58 by 26.
    const QSizeF panel = text + QSizeF(8 * s, 6 * s);
    return QRectF(p.card.right() - 8 - panel.width(), p.card.bottom() - 5 - panel.height(), panel.width(),
                  panel.height());
  }
  if (!tixo::box::box_card::typeHas(box_->type, "BOXMESSAGE")) return {};
  return QRectF(p.info.right() - 84 * s, p.info.top() + 6 * s, 78 * s, p.info.height() - 12 * s);
}

QFont BoxCardWidget::statusFont(const QString& text, const QSizeF& room, qreal scale) {
  QFont font =
      tixo::widgets::lib_veko_ui::vekoFont(tixo::box::box_card_frame::kTextSize * scale, QFont::Bold);
  const qreal floor = 7 * scale;
  // Tries the largest size first and steps down by half a unit. Pixel sizes are whole numbers, so
  // neighbouring steps can give the same font: at scale 1, 8 and 7.5 both round to 8. The qMax
  // keeps the size at 1 or more at tiny scales, as setPixelSize needs a positive value.
  for (qreal size = tixo::box::box_card_frame::kTextSize * scale; size >= floor; size -= 0.5 * scale) {
    font.setPixelSize(qMax(1, qRound(size)));
    const QSizeF need =
        QFontMetricsF(font).boundingRect(QRectF(QPointF(0, 0), room), kStatusTextFlags, text).size();
    if (need.width() <= room.width() + 0.01 && need.height() <= room.height() + 0.01) return font;
  }
  // Nothing fitted, so the floor size is used even if the text still overflows, for example with
  // one long word that cannot wrap.
  font.setPixelSize(qMax(1, qRound(floor)));
  return font;
}

void BoxCardWidget::paintStatus(QPainter& p) {
  const QRectF r = statusRect();
  if (r.isEmpty() || status_.kind == tixo::box::box_card::StatusKind::empty) return;
  const qreal s = scale();
  if (status_.kind == tixo::box::box_card::StatusKind::barGraph) {
    VerticalBarGraph::paint(p, r, /*labelsFirst=*/true, s, status_.counts.total, status_.counts.done,
                            status_.counts.unread);
    return;
  }
  // The pen and font are changed from here on, so the painter is restored before the frame goes on
  // using it; the bar graph branch has already returned.
  p.save();
  if (options_.isChatItem && status_.isApprovalText) {
    QPainterPath panel;
    panel.addRoundedRect(r, 8, 8);
    p.fillPath(panel, QColor(255, 255, 255, 200));
  }
  const QRectF text = options_.isChatItem ? r.adjusted(4 * s, 3 * s, -4 * s, -3 * s) : r;
  p.setFont(options_.isChatItem
                ? tixo::widgets::lib_veko_ui::vekoFont(tixo::box::box_card_frame::kTextSize * s, QFont::Bold)
                : statusFont(status_.text, text.size(), s));
  p.setPen(status_.color.value_or(QColor(0x22, 0x22, 0x22)));
  p.drawText(text, options_.isChatItem ? int(Qt::AlignRight | Qt::AlignBottom) : kStatusTextFlags,
             status_.text);
  p.restore();
}

QColor BoxCardWidget::ringColor() const {
  // Hover is tested first, so a selected card shows the hover ring while the pointer is over it.
  if (isHovered()) return QColor::fromRgba(tixo::box::box_card_frame::kHoverRing);
  if (options_.isSelected) return QColor::fromRgba(tixo::box::box_card_frame::kSelectedRing);
  return Qt::transparent;
}

QList<tixo::box::box_card::MenuEntry> BoxCardWidget::menuFor(bool fromLongPress) {
  // func_enable switches off the secondary click only; a long press still gets its entries.
  if (!fromLongPress && !options_.func_enable) return {};
  tixo::box::box_card::MenuContext context;
  context.viewerOwnsBox = tixo::models::model_user::isMyCode(box_->userCode);
  context.viewerIsTeacher = iAmTeacher();
  context.fromLongPress = fromLongPress;
  context.chatItem = options_.isChatItem;
  return tixo::box::box_card::menuEntries(box_->type, context);
}

void BoxCardWidget::runMenuEntry(const tixo::box::box_card::MenuEntry& entry) {
  using tixo::box::box_card::MenuAction;
  // There is no default case, so a compiler that checks enum switches can point out a MenuAction
  // added later. The detached writes do not refresh this card; whoever shows it has to call
  // refresh() for the result to appear.
  switch (entry.action) {
    case MenuAction::edit:
    case MenuAction::open:
      doubleTap();
      return;
    case MenuAction::copy:
      tixo::detach(tixo::box::box_card_actions::copyBox(box_), QStringLiteral("BoxCardWidget copy"));
      return;
    case MenuAction::makePublic:
    case MenuAction::unshare:
    case MenuAction::makeSharedForm:
    case MenuAction::makeMyForm:
    case MenuAction::unform:
      tixo::detach(tixo::box::box_card_actions::changeType(box_, entry.newType),
                   QStringLiteral("BoxCardWidget type"));
      return;
    case MenuAction::remove:
      tixo::detach(tixo::box::box_card_actions::deleteBox(box_), QStringLiteral("BoxCardWidget delete"));
      return;
  }
}

namespace tixo::box::box_card_widget {

// The card has no tap callbacks of its own. The Qt parent owns it; with a null parent the caller
// must delete it.
QWidget* makeBoxCard(std::optional<QString> thumbnail, BoxMainPtr box, double scale, bool isChatItem,
                     QWidget* parent) {
  BoxCardWidget::Options options;
  options.isChatItem = isChatItem;
  return new BoxCardWidget(std::move(thumbnail), std::move(box), {}, {}, {}, scale, options, parent);
}

}  // namespace tixo::box::box_card_widget
