#pragma once
// The pieces the shopping pages are made of: a picture box, the heart
// badge, the category chips and their strip, the tappable label, and the
// frame of the catalogue and buy pages (a flat app bar with the drawer
// button, the title and the notifications and cart buttons, and the
// drawer with its header and three entries).

#include "widgets/tap_gesture.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;
class QVBoxLayout;

namespace tixo::sidepages::shopping {

// A label in the shared font, plain text.
QLabel* shopLabel(const QString& text, qreal size, QFont::Weight weight, const QColor& colour,
                  QWidget* parent = nullptr);

// A picture in a box: scaled to fit inside it, to cover it (cropped) or
// stretched over it, with rounded corners and an optional soft shadow
// around the box. Taps come out as tapped() when the box takes them.
class PictureBox : public QWidget {
  Q_OBJECT
 public:
  enum class Fit { contain, cover, fill };
  PictureBox(QString assetPath, Fit fit, QWidget* parent = nullptr);

  const QString& assetPath() const { return assetPath_; }
  void setRadius(qreal radius);
  // Room kept around the box for its shadow (0: none).
  void setShadow(int margin);
  void setGround(const QColor& colour);
  void setTappable(bool tappable);
  // The picture's box, inside the shadow's room.
  QRect pictureRect() const;

 Q_SIGNALS:
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString assetPath_;
  Fit fit_;
  qreal radius_ = 0;
  int shadow_ = 0;
  QColor ground_ = Qt::transparent;
  bool tappable_ = false;
  tixo::widgets::TapGesture tap_;
};

// A card of the shopping pages: its picture box and, in a layer over it,
// its texts and badges. The picture enters with the card's animation and
// every element over it with its own, following the picture's (an animated
// element never holds another: fade_animation.h). The card takes the taps
// that its badges leave.
class ShoppingCard : public QWidget {
  Q_OBJECT
 public:
  // The card takes the picture and animates it with `delay`.
  ShoppingCard(PictureBox* picture, double delay, QWidget* parent = nullptr);

  PictureBox* picture() const { return picture_; }
  // The layer over the picture, where the texts and badges are laid out.
  QWidget* overlay() const { return overlay_; }
  // The element, entering with its own delay over the picture.
  QWidget* over(double delay, QWidget* element);
  void setTappable(bool tappable);

 Q_SIGNALS:
  void tapped();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  PictureBox* picture_;
  QWidget* overlay_;
  bool tappable_ = false;
  tixo::widgets::TapGesture tap_;
};

// The small white round badge with a heart (red and filled, or outlined).
// It takes taps and does nothing with them.
class HeartBadge : public QWidget {
  Q_OBJECT
 public:
  HeartBadge(bool filled, QWidget* parent = nullptr);
  bool filled() const { return filled_; }
  QSize sizeHint() const override { return {36, 36}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool filled_;
};

// A label that reports a tap on itself.
class TapLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 Q_SIGNALS:
  void tapped();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  tixo::widgets::TapGesture tap_;
};

// One category chip: its text centred in its slot, on a light grey rounded
// box when it names the category shown.
class CategoryChip : public QWidget {
  Q_OBJECT
 public:
  CategoryChip(const QString& text, qreal textSize, bool current, QSize slot, QWidget* parent = nullptr);
  const QString& text() const { return text_; }
  bool isCurrent() const { return current_; }
  QSize sizeHint() const override { return slot_; }

 Q_SIGNALS:
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString text_;
  qreal textSize_;
  bool current_;
  QSize slot_;
  tixo::widgets::TapGesture tap_;
};

// A strip of chips that scrolls sideways; each chip enters with its delay.
struct ChipEntry {
  QString text;
  qreal textSize;
  bool current;
  double delay;
  std::function<void()> action;  // empty: none
};
QScrollArea* chipStrip(const QList<ChipEntry>& chips, int height, double slotFactor, QWidget* parent);

// The frame of the catalogue pages and the buy page. On the desktop, which
// has no system back, the bar starts with a back button that closes the
// page.
class ShoppingFrame : public QWidget {
  Q_OBJECT
 public:
  ShoppingFrame(const QString& title, QWidget* parent = nullptr);

  static constexpr int kBarHeight = 56;
  static constexpr int kTitleSize = 25;

  // Where the page puts its body.
  QVBoxLayout* body() const { return body_; }
  QToolButton* drawerButton() const { return drawerButton_; }
  // The back button (null where the system has its own).
  QToolButton* backButton() const { return backButton_; }
  QWidget* drawer() const { return drawer_; }
  bool drawerOpen() const;
  void openDrawer();
  void closeDrawer();
  // The drawer entry of "Home" runs this (nothing when not set).
  void setHomeAction(std::function<void()> action) { home_ = std::move(action); }
  // The drawer's entries by their labels ("Home", "Setting", "Products").
  QWidget* drawerEntry(const QString& label) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QVBoxLayout* body_ = nullptr;
  QToolButton* drawerButton_ = nullptr;
  QToolButton* backButton_ = nullptr;
  QWidget* drawer_ = nullptr;
  QWidget* panel_ = nullptr;
  std::function<void()> home_;
};

}  // namespace tixo::sidepages::shopping
