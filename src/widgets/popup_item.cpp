#include "widgets/popup_item.h"

#include "widgets/lib_veko_ui.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

namespace {
constexpr QRgb kLabelColor = 0xFF5B5B5Bu;
constexpr int kLabelSize = 14;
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
  action->setDefaultWidget(view);
  action->setText(label_);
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
    const bool cutAfter = i == maxLines - 1 && i < lines.size() - 1;
    if (!cutAfter) {
      out << fm.elidedText(lines[i], Qt::ElideRight, width);
      continue;
    }
    // More lines follow the last one shown: it ends with the ellipsis.
    const QString room = fm.elidedText(lines[i], Qt::ElideRight, width - fm.horizontalAdvance(ellipsis));
    out << (room.endsWith(ellipsis) ? room : room + ellipsis);
  }
  return out;
}

PopupItemView::PopupItemView(const TixoPopupMenuItem& item, QWidget* parent)
    : QWidget(parent), label_(item.label()), icon_(item.icon()) {
  setFont(lib_veko_ui::vekoFont(kLabelSize));
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(TixoPopupMenuItem::kHeight);
  setAttribute(Qt::WA_TranslucentBackground);
}

QSize PopupItemView::sizeHint() const {
  int w = kSideMargin + TixoPopupMenuItem::kLabelWidth + kSideMargin;
  if (icon_) w += kIconGap + TixoPopupMenuItem::kIconSize;
  return {w, TixoPopupMenuItem::kHeight};
}

QStringList PopupItemView::shownLines() const {
  return elidedLines(label_, font(), TixoPopupMenuItem::kLabelWidth, TixoPopupMenuItem::kLabelMaxLines);
}

void PopupItemView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (tap_.isPressed() || hovered_) p.fillRect(rect(), QColor::fromRgba(kPressShade));
  p.setPen(QColor::fromRgba(kLabelColor));
  p.setFont(font());
  const QStringList lines = shownLines();
  const QFontMetrics fm(font());
  const int total = int(lines.size()) * fm.height();
  int y = (height() - total) / 2;
  for (const QString& line : lines) {
    p.drawText(QRect(kSideMargin, y, TixoPopupMenuItem::kLabelWidth, fm.height()),
               Qt::AlignLeft | Qt::AlignVCenter, line);
    y += fm.height();
  }
  if (icon_) {
    const int x = width() - kSideMargin - TixoPopupMenuItem::kIconSize;
    icon_->paint(&p, QRect(x, (height() - TixoPopupMenuItem::kIconSize) / 2, TixoPopupMenuItem::kIconSize,
                           TixoPopupMenuItem::kIconSize));
  }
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
