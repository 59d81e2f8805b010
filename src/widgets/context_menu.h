#pragma once
// VekoContextMenu: the one context-menu service of the process. Screens show
// their long-press and right-click menus through vekoContextMenu().show(), so
// at most one context menu is open at a time: a show while one is open, or
// with no entries, does nothing.
//
//   co_await vekoContextMenu().show(this, event->globalPosition().toPoint(),
//       {TixoPopupMenuItem([] { vekoContextMenu().close(); deleteBox(); }, "삭제", deleteIcon)});

#include "widgets/popup_item.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QWidget;

class VekoContextMenu : public QObject {
  Q_OBJECT
 public:
  // The one instance (vekoContextMenu), made on first use.
  static VekoContextMenu& instance();

  // Shows the entries at the global point (the menu's top left corner) and
  // completes when the menu closes, with or without a choice. The context
  // is the screen the menu belongs to; its window parents nothing, so the
  // menu outlives a screen that closes under it and still ends cleanly.
  QCoro::Task<> show(QWidget* context, QPoint point, QList<TixoPopupMenuItem> entries);

  // Closes the open menu, if any (what an entry's action calls first).
  void close();

  bool isOpen() const { return open_; }
  // The menu that is open now, or null (tests and screenshots).
  QMenu* currentMenu() const { return menu_; }

  // The menu's ground and corner radius.
  static constexpr QRgb kBackground = 0xFFFCFCFEu;
  static constexpr int kCornerRadius = 20;

 Q_SIGNALS:
  // The open menu has closed.
  void closed();

 private:
  VekoContextMenu() = default;
  // The menu hid or was destroyed: clear the open flag once.
  void menuGone(QMenu* menu, bool destroyed);

  bool open_ = false;
  QPointer<QMenu> menu_;
  // The same menu as a plain pointer: compared while it is being destroyed,
  // when the guarded pointer already reads null. Never dereferenced.
  QMenu* shownMenu_ = nullptr;
};

inline VekoContextMenu& vekoContextMenu() { return VekoContextMenu::instance(); }
