#include "widgets/context_menu.h"

#include "foundation/debug_channels.h"

#include <QMenu>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>
#include <QWidgetAction>

#include <qcoro/qcorosignal.h>

namespace {
// Room above and below the entries inside the rounded menu.
constexpr int kMenuPaddingY = 8;

QRegion roundedMask(const QSize& size, int radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
  return QRegion(path.toFillPolygon().toPolygon());
}
}  // namespace

VekoContextMenu& VekoContextMenu::instance() {
  static VekoContextMenu* menu = new VekoContextMenu();  // lives as long as the process
  return *menu;
}

QCoro::Task<> VekoContextMenu::show(QWidget* context, QPoint point, QList<TixoPopupMenuItem> entries) {
  if (open_ || entries.isEmpty()) co_return;
  open_ = true;
  Q_UNUSED(context);

  auto* menu = new QMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose, false);
  menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  menu->setStyleSheet(QStringLiteral("QMenu { background: #FCFCFE; border: none; border-radius: %1px; "
                                     "padding: %2px 0px; }")
                          .arg(kCornerRadius)
                          .arg(kMenuPaddingY));
  for (const TixoPopupMenuItem& entry : entries) menu->addAction(entry.toAction(menu));
  // The round corners are cut by a mask, not by a translucent window: where
  // no compositor blends windows a translucent one shows black corners.
  menu->ensurePolished();
  menu->setMask(roundedMask(menu->sizeHint(), kCornerRadius));
  menu_ = menu;
  shownMenu_ = menu;
  connect(menu, &QMenu::aboutToHide, this, [this, menu] { menuGone(menu, false); });
  connect(menu, &QObject::destroyed, this, [this, menu] { menuGone(menu, true); });

  menu->popup(point);
  if (!open_) co_return;  // closed at once
  auto closing = qCoro(this, &VekoContextMenu::closed);
  co_await closing;
}

void VekoContextMenu::close() {
  if (menu_) menu_->hide();
}

void VekoContextMenu::menuGone(QMenu* menu, bool destroyed) {
  if (!open_ || shownMenu_ != menu) return;
  open_ = false;
  shownMenu_ = nullptr;
  menu_ = nullptr;
  if (!destroyed) menu->deleteLater();
  Q_EMIT closed();
}
