#pragma once
// The rounded tab bar of the box and record views (custom_tab.buildCustomTabBar)
// and the controller that holds its selected tab. Each label sits on a white
// card with rounded top corners; the selected label is black, the others black
// at 35 %, and a blue line marks the selected tab. The bar scrolls
// horizontally when its tabs are wider than it.

#include <QFont>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <optional>

class QScrollArea;

// The selected tab of a tab bar. currentChanged fires once for each real
// change; selecting the tab that is already selected fires nothing, so a
// screen that announces its tab (presence) sends one signal per change.
class VekoTabController : public QObject {
  Q_OBJECT
 public:
  explicit VekoTabController(int length, int initialIndex = 0, QObject* parent = nullptr);
  int length() const { return length_; }
  int index() const { return index_; }
  // Ignored when out of range or equal to the current index.
  void setIndex(int index);

 Q_SIGNALS:
  void currentChanged(int index);

 private:
  int length_;
  int index_;
};

namespace tixo::widgets::custom_tab {

// Width of one tab for a label: 16 + label box + 16, the label box being
// the label's width plus its 5-unit inset, kept between 16 and 300.
qreal tabWidth(const QString& label, const QFont& font);
inline constexpr qreal kTabMinLabel = 16;
inline constexpr qreal kTabMaxLabel = 300;
inline constexpr qreal kTabSideInset = 16;

}  // namespace tixo::widgets::custom_tab

class CustomTabStrip;

class CustomTabBar : public QWidget {
  Q_OBJECT
 public:
  // maxWidth: the constraint's maximum width (the bar is that wide); none:
  // the bar takes its tabs' natural width.
  CustomTabBar(QStringList labels, VekoTabController* controller, qreal fontSize,
               std::optional<qreal> maxWidth = std::nullopt, QWidget* parent = nullptr);

  VekoTabController* controller() const { return controller_; }
  const QStringList& labels() const { return labels_; }
  // Each tab's rectangle in the strip.
  QList<QRectF> tabRects() const;
  qreal naturalWidth() const;
  QScrollArea* scrollArea() const { return scroll_; }
  QWidget* strip() const;
  QSize sizeHint() const override;

 private:
  QStringList labels_;
  VekoTabController* controller_;
  QScrollArea* scroll_;
  CustomTabStrip* strip_;
  std::optional<qreal> maxWidth_;
};

namespace tixo::widgets::custom_tab {
CustomTabBar* buildCustomTabBar(const QStringList& labels, VekoTabController* controller, qreal fontSize,
                                std::optional<qreal> constraintMaxWidth = std::nullopt,
                                QWidget* parent = nullptr);
}  // namespace tixo::widgets::custom_tab
