/*
 * Turns a menu entry into an action whose widget draws the label and icon and detects taps itself.
 * A press and release go through the tap gesture, whose verdict becomes the tapped signal, and the
 * connection made in toAction() runs the entry's function. Size hint, line cutting and painting
 * all take the label's width from labelWidth(), so they agree on the space the text has.
 */
#include "widgets/popup_item.h"

#include "widgets/lib_veko_ui.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include <algorithm>

namespace {
constexpr QRgb kLabelColor = 0xFF5B5B5Bu;
constexpr QRgb kDisabledLabelColor = 0xFFB4B4B4u;
constexpr QRgb kDividerColor = 0xFFE0E0E0u;
constexpr qreal kDisabledIconOpacity = 0.38;
// The entry's own inner margin is none; the menu's frame gives the breathing
// room around the label.
constexpr int kSideMargin = 16;
constexpr int kIconGap = 8;
// A light press shade so that a click is seen (tiles themselves are transparent).
constexpr QRgb kPressShade = 0x0A000000u;
}  // namespace

QWidgetAction* TixoPopupMenuItem::toAction(QMenu* menu) const {
  auto* action = new QWidgetAction(menu);
  auto* view = new tixo::widgets::PopupItemView(*this);
  // The view is created without a parent; the action takes ownership of it here.
  action->setDefaultWidget(view);
  action->setText(label_);
  // Copied so that the connection does not depend on this entry, which may be gone by the time of
  // a tap.
  auto onTap = onTap_;
  QObject::connect(view, &tixo::widgets::PopupItemView::tapped, menu, [onTap] {
    if (onTap) onTap();
  });
  return action;
}

namespace tixo::widgets {

QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines) {
  const QFontMetrics fm(font);
  const QString ellipsis = QStringLiteral("\u2026");
  const QStringList lines = text.split(QLatin1Char('\n'));
  QStringList out;
  for (int i = 0; i < lines.size() && i < maxLines; ++i) {
    // True for the last line allowed when the text has more: "a\nb\nc" with maxLines 2 gives "a"
    // and "b…".
    const bool cutAfter = i == maxLines - 1 && i < lines.size() - 1;
    if (!cutAfter) {
      out << fm.elidedText(lines[i], Qt::ElideRight, width);
      continue;
    }
    // More lines follow the last one shown: it ends with the ellipsis.
    const QString room = fm.elidedText(lines[i], Qt::ElideRight, width - fm.horizontalAdvance(ellipsis));
    // A line that was itself too long already ends in the ellipsis and must not get a second one.
    out << (room.endsWith(ellipsis) ? room : room + ellipsis);
  }
  return out;
}

PopupItemView::PopupItemView(const TixoPopupMenuItem& item, QWidget* parent)
    : QWidget(parent), label_(item.label()), icon_(item.icon()), look_(item.look()) {
  setFont(lib_veko_ui::vekoFont(look_.labelSize));
  setObjectName(QStringLiteral("popup_item"));
  setAccessibleName(label_);
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(TixoPopupMenuItem::kHeight);
  setAttribute(Qt::WA_TranslucentBackground);
}

// A fixed width wins. Otherwise the widest line decides, plus one spare unit and capped: 100 gives
// 101, while 500 gives 360 and the text is cut when drawn.
int PopupItemView::labelWidth() const {
  if (look_.labelWidth > 0) return look_.labelWidth;
  const QFontMetrics fm(font());
  int widest = 0;
  for (const QString& line : label_.split(QLatin1Char('\n')))
    widest = std::max(widest, fm.horizontalAdvance(line));
  return std::min(widest + 1, PopupItemLook::kMaxLabelWidth);
}

QSize PopupItemView::sizeHint() const {
  // With the default look this is 16 + 144 + 16 = 176, and an icon adds 8 + 24 for 208.
  int w = kSideMargin + labelWidth() + kSideMargin;
  if (icon_) w += kIconGap + look_.iconSize;
  return {w, TixoPopupMenuItem::kHeight};
}

QStringList PopupItemView::shownLines() const {
  return elidedLines(label_, font(), labelWidth(), look_.labelMaxLines);
}

void PopupItemView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (tap_.isPressed() || hovered_) p.fillRect(rect(), QColor::fromRgba(kPressShade));
  // The disabled style takes precedence over an entry's own label colour.
  p.setPen(QColor::fromRgba(look_.disabledLook ? kDisabledLabelColor
                            : look_.labelColor ? look_.labelColor
                                               : kLabelColor));
  p.setFont(font());
  const QStringList lines = shownLines();
  const QFontMetrics fm(font());
  const int total = int(lines.size()) * fm.height();
  int y = (height() - total) / 2;
  for (const QString& line : lines) {
    p.drawText(QRect(kSideMargin, y, labelWidth(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += fm.height();
  }
  if (icon_) {
    const int side = look_.iconSize;
    // Placed from the right edge, so in a row wider than the hint the extra space falls between
    // label and icon.
    const int x = width() - kSideMargin - side;
    if (look_.disabledLook) p.setOpacity(kDisabledIconOpacity);
    icon_->paint(&p, QRect(x, (height() - side) / 2, side, side));
    // Restored so that the divider is not drawn faint.
    p.setOpacity(1.0);
  }
  if (look_.dividerBelow) p.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(kDividerColor));
}

void PopupItemView::mousePressEvent(QMouseEvent* event) {
  tap_.press(event);
  update();
  event->accept();
}

void PopupItemView::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = tap_.release(this, event);
  update();
  event->accept();
  // Emitted last because the entry's action may close the menu; nothing here touches the view
  // afterwards. The local variable hides the signal's name, hence the this->.
  if (tapped) Q_EMIT this->tapped();
}

void PopupItemView::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void PopupItemView::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

}  // namespace tixo::widgets
