#pragma once
// VekoGroupCardWidget2: one cell of the group grid. The group's picture sits
// in a rounded box whose background is painted from the picture's corner
// colours (SplitGradientPainter), with a round mark while the group has
// unread messages, and the group's name and description below. The same
// card with a fixed asset picture and no mark is the add-group card.
//
// The corner colours are sampled once per group and kept on the group's
// record of the user's group list (groupImageData), so later cards of the
// group paint the gradient without loading the picture again.

#include "foundation/json.h"
#include "models/model_group.h"

#include <QColor>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
namespace tixo::widgets {
class NetworkPictureWidget;
}

// Four corner colours painted as two vertical gradients that meet in a
// straight seam at the middle.
class SplitGradientPainter {
 public:
  SplitGradientPainter(QColor topLeft, QColor topRight, QColor bottomLeft, QColor bottomRight);
  // From a map with the keys "topleft", "topright", "bottomleft",
  // "bottomright" holding colour texts ("#AARRGGBB", "#RRGGBB") or ARGB
  // numbers; none when a key is missing or does not hold a colour.
  static std::optional<SplitGradientPainter> fromCornerMap(const tixo::Json& corners);
  void paint(QPainter& painter, const QSizeF& size) const;

  QColor topLeft, topRight, bottomLeft, bottomRight;
};

namespace tixo::chatlist::group_card {

// Sizes of the card.
inline constexpr int kPictureHeight = 100;
inline constexpr int kMarkRadius = 12;
inline constexpr int kMarkInset = 7;  // 7.5 from the top and right edges, rounded for pixels
inline constexpr QRgb kMarkBackground = 0xFFEEEEEEu;
inline constexpr QRgb kMarkIcon = 0xFF0095FFu;
inline constexpr QRgb kPictureBorder = 0xFFE0E0E0u;
// The texts take 82 % of the card width.
inline constexpr qreal kTextShare = 0.82;

// The corner map written the way the record keeps it (colour texts).
tixo::Json cornerMapOf(const QMap<QString, QColor>& corners);

// What samples the four corner colours of a picture; tests replace it.
// Default: lib_veko_data_foundation::getPixelColorFromImage.
using CornerSampler = std::function<QCoro::Task<QMap<QString, QColor>>(QString address)>;
CornerSampler& cornerSampler();
void resetCornerSampler();

// Which address the card loads: the full picture on Wi-Fi, else the
// thumbnail when it has one.
QString pictureAddress(const QString& image, const QString& thumb, bool onWifi);

}  // namespace tixo::chatlist::group_card

class VekoGroupCardWidget2 : public QWidget {
  Q_OBJECT
 public:
  struct Settings {
    QString groupCode;
    QString imageAddress;
    QString thumbAddress;
    std::optional<tixo::Json> cornerColours;
    QString name;
    QString description;
    qreal width = 160;
    int unreadCount = 0;
    std::function<void()> onTap;
  };

  explicit VekoGroupCardWidget2(Settings settings, QWidget* parent = nullptr);

  const Settings& settings() const { return settings_; }
  bool isAddGroupCard() const;
  // The mark shows for one or more unread messages (never on the add card).
  bool showsUnreadMark() const;
  // The colours the gradient is painted with, when known.
  std::optional<SplitGradientPainter> gradient() const;
  // The address the picture box loads (empty for the add card).
  QString loadedAddress() const { return loadedAddress_; }

  // Looks the corner colours up (stored on the group record, else sampled
  // from the picture and stored on the card and the record). Empty when the
  // picture cannot be read; the next call tries again.
  static QCoro::Task<std::optional<tixo::Json>> getimagedata(QPointer<VekoGroupCardWidget2> self);

  QSize sizeHint() const override;

 Q_SIGNALS:
  // The corner colours became known and the box repainted.
  void coloursKnown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutChildren();

  Settings settings_;
  GroupMainPtr record_;
  QString loadedAddress_;
  tixo::widgets::NetworkPictureWidget* picture_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* desc_ = nullptr;
  bool pressed_ = false;
};
