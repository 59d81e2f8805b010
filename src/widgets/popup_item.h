#pragma once
// TixoPopupMenuItem: one entry of a context menu: a label (grey 0xFF5B5B5B,
// size 14, at most two lines with an ellipsis, 144 units wide), an optional
// trailing icon, 48 high. Tapping an entry runs its tap action and nothing
// else: an action that should close the menu closes it itself
// (vekoContextMenu().close()), as every caller's action begins by doing.
// A menu of its own look (a larger one-line label, a smaller icon, a line
// below the entry, the disabled style) passes a PopupItemLook.

#include <QIcon>
#include <QRgb>
#include <QString>
#include <QWidget>
#include "widgets/tap_gesture.h"

#include <functional>
#include <optional>

class QMenu;
class QWidgetAction;

// How an entry is drawn; the defaults are the common menus' look.
struct PopupItemLook {
  int labelSize = 14;
  int labelMaxLines = 2;
  // The label's width; 0: as wide as the label needs (at most kMaxLabelWidth).
  int labelWidth = 144;
  int iconSize = 24;
  // A thin line (1, 0xFFE0E0E0) along the entry's foot.
  bool dividerBelow = false;
  // Drawn in the menu's disabled style (faint label and icon); a tap still
  // runs the entry's action.
  bool disabledLook = false;
  // The label's colour (0: the common dark grey), e.g. a status in its own colour.
  QRgb labelColor = 0;
  static constexpr int kMaxLabelWidth = 360;
};

class TixoPopupMenuItem {
 public:
  TixoPopupMenuItem(std::function<void()> onTap, QString label, std::optional<QIcon> icon = std::nullopt,
                    PopupItemLook look = {})
      : onTap_(std::move(onTap)), label_(std::move(label)), icon_(std::move(icon)), look_(look) {}

  const std::function<void()>& onTap() const { return onTap_; }
  const QString& label() const { return label_; }
  const std::optional<QIcon>& icon() const { return icon_; }
  const PopupItemLook& look() const { return look_; }
  bool enabled() const { return !look_.disabledLook; }

  static constexpr int kHeight = 48;
  static constexpr int kLabelWidth = 144;
  static constexpr int kLabelMaxLines = 2;
  static constexpr int kIconSize = 24;

  // The entry as a menu action of the menu (owned by it).
  QWidgetAction* toAction(QMenu* menu) const;

 private:
  std::function<void()> onTap_;
  QString label_;
  std::optional<QIcon> icon_;
  PopupItemLook look_;
};

namespace tixo::widgets {

// The drawn entry inside the menu.
class PopupItemView : public QWidget {
  Q_OBJECT
 public:
  PopupItemView(const TixoPopupMenuItem& item, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  // The label as drawn: at most two lines, the second ending in "…" when
  // the text is longer.
  QStringList shownLines() const;
  const PopupItemLook& look() const { return look_; }

 Q_SIGNALS:
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int labelWidth() const;

  QString label_;
  std::optional<QIcon> icon_;
  PopupItemLook look_;
  tixo::widgets::TapGesture tap_;
  bool hovered_ = false;
};

// Lays text out in a box of that width with at most maxLines lines, the last
// one elided; no soft wrapping means lines break only at the text's own line
// breaks, so a long line is cut with an ellipsis.
QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace tixo::widgets
