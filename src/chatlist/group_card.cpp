/*
 * Builds, lays out and paints a group card. The constructor creates the picture, mark and labels
 * and, when the settings bring no corner colours, starts getimagedata in the background. That
 * coroutine takes the colours from the group record or from the replaceable sampler, puts them in
 * settings_.cornerColours and requests a repaint, in which paintEvent reads them back through
 * gradient(). Colours travel as a JSON map, and fromCornerMap decides whether a map is usable
 * before a sampled one is stored or any is painted. The child widgets let mouse events through, so
 * taps are handled by the card itself.
 */
#include "chatlist/group_card.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "media/media_helpers_image.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_picture.h"

#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kPictureRadius = 20;
constexpr qreal kBorderRadius = 21;
constexpr int kTextGap = 5;
constexpr int kTextIndent = 10;
constexpr int kNameSize = 14;
constexpr int kDescSize = 10;
// Texts are black at 75 % opacity; the add card's box black at 12 %.
constexpr int kTextAlpha = 191;
constexpr int kAddBoxAlpha = 31;
constexpr int kBubbleIconSize = 14;

// Reads one colour from text or from an integer. An integer is cut to its low 32 bits and read as
// ARGB: 4278228479 (0xFF0095FF) is an opaque blue, and -1 becomes 0xFFFFFFFF, opaque white. The
// top byte is alpha, so 0x0095FF without it is fully transparent. Text that is no colour, and
// other JSON types, give none.
std::optional<QColor> colourOf(const tixo::Json& value) {
  if (value.is_string()) {
    const QColor c = QColor::fromString(QString::fromStdString(value.get<std::string>()));
    if (c.isValid()) return c;
  } else if (value.is_number_unsigned() || value.is_number_integer()) {
    return QColor::fromRgba(QRgb(value.get<qint64>()));
  }
  return std::nullopt;
}

// The round unread mark: a light disc holding a filled chat bubble.
class UnreadMark : public QWidget {
 public:
  explicit UnreadMark(QWidget* parent) : QWidget(parent) {
    setFixedSize(2 * tixo::chatlist::group_card::kMarkRadius, 2 * tixo::chatlist::group_card::kMarkRadius);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("unreadMark"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(tixo::chatlist::group_card::kMarkBackground));
    p.drawEllipse(rect());
    const qreal s = kBubbleIconSize;
    // With s = 14 in the 24-pixel mark, the body starts at 5,5 and is 14 by 11.2, ending at 16.2.
    // The tail tip lies 2.8 lower, at 19, so body and tail together are centred vertically.
    const QRectF box((width() - s) / 2, (height() - s) / 2, s, s * 0.8);
    QPainterPath bubble;
    bubble.addRoundedRect(box, s * 0.3, s * 0.3);
    QPainterPath tail;
    // The tail starts one pixel inside the body so that the two shapes overlap and united() merges
    // them into one outline.
    tail.moveTo(box.left() + s * 0.25, box.bottom() - 1);
    tail.lineTo(box.left() + s * 0.2, box.bottom() + s * 0.2);
    tail.lineTo(box.left() + s * 0.5, box.bottom() - 1);
    tail.closeSubpath();
    p.setBrush(QColor::fromRgba(tixo::chatlist::group_card::kMarkIcon));
    p.drawPath(bubble.united(tail));
  }
};

QImage addGroupImage() {
  QImage image(QStringLiteral(":/assets/image_add_group.png"));
  if (!image.isNull()) return image;
  // Drawn stand-in while the asset is not packaged: a white plus.
  image = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(32, 14, 32, 50);
  p.drawLine(14, 32, 50, 32);
  return image;
}

}  // namespace

SplitGradientPainter::SplitGradientPainter(QColor tl, QColor tr, QColor bl, QColor br)
    : topLeft(tl), topRight(tr), bottomLeft(bl), bottomRight(br) {}

std::optional<SplitGradientPainter> SplitGradientPainter::fromCornerMap(const tixo::Json& corners) {
  if (!corners.is_object()) return std::nullopt;
  std::optional<QColor> c[4];
  const char* keys[4] = {"topleft", "topright", "bottomleft", "bottomright"};
  // All four corners or nothing: one missing or unreadable corner rejects the whole map, so
  // paint() has no partly filled case to handle.
  for (int i = 0; i < 4; ++i) {
    const auto it = corners.find(keys[i]);
    if (it == corners.end()) return std::nullopt;
    c[i] = colourOf(*it);
    if (!c[i]) return std::nullopt;
  }
  return SplitGradientPainter(*c[0], *c[1], *c[2], *c[3]);
}

// Paints from the painter's origin, so the caller translates to the box first. The right half gets
// w - w / 2, which makes the halves meet exactly at the seam for odd widths too.
void SplitGradientPainter::paint(QPainter& painter, const QSizeF& size) const {
  const qreal w = size.width();
  const qreal h = size.height();
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setPen(Qt::NoPen);
  QLinearGradient left(0, 0, 0, h);
  left.setColorAt(0, topLeft);
  left.setColorAt(1, bottomLeft);
  painter.fillRect(QRectF(0, 0, w / 2, h), left);
  QLinearGradient right(0, 0, 0, h);
  right.setColorAt(0, topRight);
  right.setColorAt(1, bottomRight);
  painter.fillRect(QRectF(w / 2, 0, w - w / 2, h), right);
  painter.restore();
}

namespace tixo::chatlist::group_card {

tixo::Json cornerMapOf(const QMap<QString, QColor>& corners) {
  tixo::Json out = tixo::Json::object();
  for (const char* key : {"topleft", "topright", "bottomleft", "bottomright"}) {
    // A corner absent from the map comes back as an invalid QColor and is written without a
    // colour, which makes fromCornerMap reject the result. A valid one is written with its alpha,
    // such as "#ff0095ff", and colourOf reads the same colour back.
    const QColor c = corners.value(QString::fromLatin1(key));
    out[key] = c.isValid() ? c.name(QColor::HexArgb).toStdString() : std::string();
  }
  return out;
}

namespace {
// The address is taken by value so that the coroutine keeps its own copy while it is suspended.
QCoro::Task<QMap<QString, QColor>> defaultSampler(QString address) {
  auto corners = co_await foundation::lib_veko_data_foundation::getPixelColorFromImage(address);
  co_return corners;
}
}  // namespace

// Returns a reference to the one shared sampler: assigning to it changes the source of colours for
// every card that samples afterwards, until resetCornerSampler is called.
CornerSampler& cornerSampler() {
  static CornerSampler sampler = defaultSampler;
  return sampler;
}

void resetCornerSampler() { cornerSampler() = defaultSampler; }

QString pictureAddress(const QString& image, const QString& thumb, bool onWifi) {
  if (onWifi || thumb.isEmpty()) return image;
  return thumb;
}

}  // namespace tixo::chatlist::group_card

VekoGroupCardWidget2::VekoGroupCardWidget2(Settings settings, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)) {
  setObjectName(QStringLiteral("GRP_") + settings_.groupCode);
  setCursor(Qt::PointingHandCursor);
  // The record may be null. getimagedata then still samples, but the colours stay on this card
  // alone.
  if (!isAddGroupCard()) record_ = VEKO_INTERFACE_INSTANCE().heldGroup(settings_.groupCode);

  using tixo::widgets::PictureLook;
  PictureLook look;
  // The picture is fitted whole, so the gradient painted behind it can show where the picture
  // leaves the box uncovered.
  look.fit = tixo::widgets::PictureFit::contain;
  look.clipRadii = tixo::widgets::allCorners(kPictureRadius);
  look.errorImage = VekoDefault::school_default();
  picture_ = new tixo::widgets::NetworkPictureWidget(look, this);
  picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (isAddGroupCard()) {
    picture_->setFixedImage(addGroupImage());
  } else {
    loadedAddress_ = tixo::chatlist::group_card::pictureAddress(
        settings_.imageAddress, settings_.thumbAddress, VEKO_SOCKETSERVICE_INSTANCE().isWifi);
    picture_->setObjectName(QStringLiteral("CNI_") + settings_.groupCode + u'_' + settings_.imageAddress);
    picture_->setAddress(loadedAddress_);
    if (showsUnreadMark()) new UnreadMark(this);
  }

  auto textLabel = [this](const QString& text, bool bold, int size) {
    auto* label = new QLabel(this);
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    font.setPixelSize(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0, kTextAlpha));
    label->setPalette(pal);
    // The label's own text is replaced by an elided one in layoutChildren; this property keeps the
    // original, so a wider card can show more of it again.
    label->setProperty("fullText", text);
    label->setText(text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
  };
  name_ = textLabel(settings_.name, true, kNameSize);
  name_->setObjectName(QStringLiteral("name"));
  desc_ = textLabel(settings_.description, false, kDescSize);
  desc_->setObjectName(QStringLiteral("description"));
  setFixedWidth(int(settings_.width));
  // sizeHint() measures the label fonts, so both labels must exist before this call.
  setFixedHeight(sizeHint().height());

  if (!isAddGroupCard() && !settings_.cornerColours) {
    tixo::detach(
        [](QPointer<VekoGroupCardWidget2> self) -> QCoro::Task<> {
          // The pointer is a parameter, not a capture: parameters are copied into the coroutine's
          // frame, while captures would vanish with the temporary lambda at the first suspension.
          auto colours = co_await getimagedata(self);
          Q_UNUSED(colours);
        }(QPointer<VekoGroupCardWidget2>(this)),
        QStringLiteral("VekoGroupCardWidget2.getimagedata"));
  }
}

bool VekoGroupCardWidget2::isAddGroupCard() const {
  return settings_.groupCode == QLatin1String("add_group");
}

bool VekoGroupCardWidget2::showsUnreadMark() const { return !isAddGroupCard() && settings_.unreadCount >= 1; }

std::optional<SplitGradientPainter> VekoGroupCardWidget2::gradient() const {
  if (!settings_.cornerColours) return std::nullopt;
  return SplitGradientPainter::fromCornerMap(*settings_.cornerColours);
}

// Static, with a QPointer, because the card can be destroyed during the await; self is therefore
// checked again before it is used afterwards.
QCoro::Task<std::optional<tixo::Json>> VekoGroupCardWidget2::getimagedata(
    QPointer<VekoGroupCardWidget2> self) {
  if (!self) co_return std::nullopt;
  GroupMainPtr record = self->record_;
  // The stored map is checked, not just its presence, so an unusable one leads to a new sampling.
  if (record && record->groupImageData && SplitGradientPainter::fromCornerMap(*record->groupImageData)) {
    self->settings_.cornerColours = record->groupImageData;
    self->update();
    Q_EMIT self->coloursKnown();
    // A copy: handed to co_return as it stands, the held record would lose it.
    co_return std::optional<tixo::Json>(record->groupImageData);
  }
  // Sampling uses the full picture's address, even when the card itself loads the thumbnail. It is
  // copied here because self may be null after the await.
  const QString address = self->settings_.imageAddress;
  try {
    const QMap<QString, QColor> corners = co_await tixo::chatlist::group_card::cornerSampler()(address);
    const tixo::Json map = tixo::chatlist::group_card::cornerMapOf(corners);
    if (!SplitGradientPainter::fromCornerMap(map)) co_return std::nullopt;
    // The record is updated even if the card is gone by now, so the sampling still serves later
    // cards of the group.
    if (record) record->groupImageData = map;
    if (self) {
      self->settings_.cornerColours = map;
      self->update();
      Q_EMIT self->coloursKnown();
    }
    co_return map;
  } catch (const std::exception& e) {
    // Nothing has been stored when the sampler throws, which is what lets a later call try again.
    tixoDebugPrint(QStringLiteral("VekoGroupCardWidget2.getimagedata() %1").arg(QString::fromUtf8(e.what())));
  }
  co_return std::nullopt;
}

QSize VekoGroupCardWidget2::sizeHint() const {
  const int texts = QFontMetrics(name_->font()).height() + QFontMetrics(desc_->font()).height();
  // The gap counts twice, above the name and below the description: 100 + 2 * 5 plus both line
  // heights. layoutChildren starts the texts at 105 to match.
  return {int(settings_.width), tixo::chatlist::group_card::kPictureHeight + 2 * kTextGap + texts};
}

void VekoGroupCardWidget2::resizeEvent(QResizeEvent*) { layoutChildren(); }

void VekoGroupCardWidget2::layoutChildren() {
  const int w = width();
  const int h = tixo::chatlist::group_card::kPictureHeight;
  picture_->setGeometry(1, 1, w - 2, h - 2);
  if (auto* mark = findChild<QWidget*>(QStringLiteral("unreadMark"))) {
    // On a card 160 wide the 24-pixel mark lands at x = 160 - 7 - 24 = 129, y = 7. raise() keeps
    // it above the picture.
    mark->move(w - tixo::chatlist::group_card::kMarkInset - mark->width(),
               tixo::chatlist::group_card::kMarkInset);
    mark->raise();
  }
  const int textWidth = int(w * tixo::chatlist::group_card::kTextShare);
  int y = h + kTextGap;
  for (QLabel* label : {name_, desc_}) {
    const QFontMetrics fm(label->font());
    // Elides from the full text to 82 % of the width: 160 gives 131 pixels.
    label->setText(fm.elidedText(label->property("fullText").toString(), Qt::ElideRight, textWidth));
    label->setGeometry(kTextIndent, y, textWidth, fm.height());
    y += fm.height();
  }
}

void VekoGroupCardWidget2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel offset puts the one-pixel outline on pixel centres, so its straight edges stay
  // sharp.
  const QRectF box(0.5, 0.5, width() - 1, tixo::chatlist::group_card::kPictureHeight - 1);
  if (isAddGroupCard()) {
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(0, 0, 0, kAddBoxAlpha));
    p.drawRoundedRect(box, kPictureRadius, kPictureRadius);
    return;
  }
  if (const auto painter = gradient()) {
    QPainterPath clip = tixo::widgets::roundedPath(box, tixo::widgets::allCorners(kPictureRadius));
    p.save();
    // The clip path is in card coordinates and must be set before the translate, or it would be
    // shifted by the box's offset.
    p.setClipPath(clip);
    p.translate(box.topLeft());
    painter->paint(p, box.size());
    p.restore();
  }
  p.setPen(QPen(QColor::fromRgba(tixo::chatlist::group_card::kPictureBorder), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(box, kBorderRadius, kBorderRadius);
}

void VekoGroupCardWidget2::mousePressEvent(QMouseEvent* event) {
  // Pressing another button while the left one is held clears the flag and so cancels the tap.
  pressed_ = event->button() == Qt::LeftButton;
}

void VekoGroupCardWidget2::mouseReleaseEvent(QMouseEvent* event) {
  // A tap needs the release inside the card, so dragging off it before letting go cancels. The
  // flag is cleared before onTap runs, whatever the callback does.
  const bool tap = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (tap && settings_.onTap) settings_.onTap();
}
