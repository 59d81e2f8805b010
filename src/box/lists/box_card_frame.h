#pragma once
// BoxCardFrame: what the box card and the received-box card share: the
// rounded tile with its light shadow and ring, the header band in the box
// type's gradient with the box icon and the title, the background
// thumbnail, the information panel (date, description, owner row), the open
// badge, and the gestures (tap, double tap, secondary click with its menu,
// long press, hover). The two cards fill in what they show differently.
//
// Every size is multiplied by the card's scale; W is the card width before
// scaling. The card paints itself; only the owner's picture is a child
// widget (it loads itself through the picture cache).

#include "box/lists/box_card_rules.h"
#include "foundation/clock.h"
#include "models/model_user.h"
#include "widgets/profile_thumbnail_loader.h"
#include "widgets/tap_gesture.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CommonProfileThumbImage;
class QPainter;

class BoxCardFrame : public QWidget {
  Q_OBJECT
 public:
  ~BoxCardFrame() override;

  // The rectangles of the parts, in the widget's coordinates.
  struct Parts {
    QRectF card;
    QRectF header;
    QRectF thumbnail;
    QRectF info;
    QRectF badge;  // the badge's circle
  };
  Parts parts() const { return parts_; }
  qreal cardWidth() const { return width_; }
  qreal scale() const { return scale_; }
  bool isChatItem() const { return chatItem_; }
  bool isHovered() const { return hovered_; }

  // What the information panel shows (for tests and screenshots).
  QString dateText() const { return date_; }
  QString ownerText() const { return ownerName_; }
  QString titleText() const { return title_; }
  std::optional<QString> descriptionText() const { return description_; }
  tixo::box::box_card::BadgeIcon badgeIcon() const { return badge_; }
  // The thumbnail's address ("" shows the default school picture).
  const QString& imageAddress() const { return imageUrl_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The gestures, as the pointer would run them.
  void tap();
  void doubleTap();
  void secondaryTap();
  // The menu at a global point (a secondary click or a long press).
  void openMenuAt(QPoint global, bool fromLongPress);

  // The time a press must be held for a long press (touch platforms).
  static constexpr tixo::Millis kLongPress{500};

 protected:
  struct Callbacks {
    std::function<void()> onTap;
    std::function<void()> onDoubleTap;
    std::function<void()> onSecondaryTap;
    std::function<void()> onLongPress;
  };
  struct Margins {
    qreal top = 2.5, right = 2.5, bottom = 2.5, left = 2.5;
  };
  BoxCardFrame(QString imageUrl, qreal width, qreal scale, bool chatItem, Callbacks callbacks,
               QWidget* parent);

  // What the subclass shows; set before relayout().
  struct Content {
    QString headerType;  // the display type (its gradient)
    bool headerApproval = false;
    bool historyIcon = false;  // STUDENT_HISTORY's icon instead of the box icon
    QString title;
    QString date;
    std::optional<QString> description;  // none: not shown
    int descriptionLines = 1;
    qreal descriptionWidthFactor = 0.955;
    qreal descriptionTextScale = 1.0;
    UserPtr owner;  // none: no owner row
    QString ownerName;
    Margins margins;
    bool freeInfoHeight = false;  // chat-item and review: the panel takes what it shows
    qreal dateReserve = 0;        // room kept free right of the date (the status area)
    bool thumbnailSixteenNine = false;
    bool thumbnailByImage = false;  // review: the picture's own proportions
    tixo::box::box_card::BadgeIcon badge = tixo::box::box_card::BadgeIcon::none;
    qreal badgeRadius = 12;  // before the badge scale
    qreal badgeIconSize = 14;
    bool badgeClear = false;  // no black ground
  };
  void setContent(Content content);
  void relayout();

  // The subclass's own drawing over the frame (status area, ring).
  virtual void paintStatus(QPainter& painter) = 0;
  virtual QColor ringColor() const = 0;
  virtual QList<tixo::box::box_card::MenuEntry> menuFor(bool fromLongPress) = 0;
  virtual void runMenuEntry(const tixo::box::box_card::MenuEntry& entry) = 0;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The secondary press already opened the card's menu: the context menu
  // event that follows stops here, so that what the card is laid over (the
  // chat room's list, with its bubble menu) opens no second menu.
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

  Callbacks callbacks_;
  Content content_;

 private:
  void paintThumbnail(QPainter& p, const QRectF& r);
  void paintHeader(QPainter& p, const QRectF& r);
  void paintInfo(QPainter& p, const QRectF& r);
  void paintBadge(QPainter& p, const QRectF& r);
  qreal infoHeight() const;
  void placeOwnerPicture();

  QString imageUrl_;
  qreal width_;
  qreal scale_;
  bool chatItem_;
  bool hovered_ = false;
  tixo::widgets::TapGesture tap_;
  std::unique_ptr<tixo::widgets::NetworkPicture> thumb_;
  QPointer<CommonProfileThumbImage> ownerPicture_;
  std::unique_ptr<tixo::Timer> longPress_;
  std::unique_ptr<tixo::Timer> spinner_;
  QPoint pressGlobal_;
  bool longPressFired_ = false;
  Parts parts_;
  QString date_;
  QString ownerName_;
  QString title_;
  std::optional<QString> description_;
  tixo::box::box_card::BadgeIcon badge_ = tixo::box::box_card::BadgeIcon::none;
};

namespace tixo::box::box_card_frame {

// The header texts' and panel texts' sizes before scaling.
inline constexpr qreal kHeaderHeight = 50;
inline constexpr qreal kListThumbnailHeight = 86;
inline constexpr qreal kListInfoHeight = 68;
inline constexpr qreal kOwnerPicture = 32;
inline constexpr qreal kTitleSize = 14;
inline constexpr qreal kDateSize = 11;
inline constexpr qreal kTextSize = 12;
inline constexpr qreal kCornerRadius = 10;
inline constexpr qreal kRingWidth = 3;
inline constexpr QRgb kHoverRing = 0xFF6EA9E6u;
inline constexpr QRgb kSelectedRing = 0xFF1E88E5u;
inline constexpr QRgb kBadgeIcon = 0xFFFCFCFEu;

// The glyph of a badge icon.
QString badgeGlyph(box_card::BadgeIcon icon);
// The text cut into at most maxLines lines of that width (words wrap), the
// last line ending in "…" when the text goes on.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines);

}  // namespace tixo::box::box_card_frame
