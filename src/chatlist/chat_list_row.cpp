/*
 * Paints one room row straight with a QPainter. paintRow() asks geometryFor() for the place of
 * each part; that function feeds factsFor() to the shared list card layout and sets the boxes from
 * the right end inwards, leaving the rest to the texts. An optional part that does not show keeps
 * an empty rectangle, which the painting code tests. Pictures come from ChatRowPictures: state()
 * starts the load on the first request and reports how far it is, and the loader's signal later
 * updates the viewport, so the next paint finds the result.
 */
#include "chatlist/chat_list_row.h"

#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_glyphs.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

namespace tixo::chatlist::chat_list_row {

namespace {

using tixo::widgets::ListCardBadgeArea;
using tixo::widgets::PictureCache;

constexpr qreal kSide = 16;       // the blanks at both ends
constexpr qreal kPictureGap = 5;  // after the picture
constexpr qreal kBoxGap = 10;     // before the member-count box and the badge area
constexpr qreal kMemberBoxWidth = 24;
constexpr qreal kMemberBoxHeight = 35;
constexpr qreal kMemberBoxRadius = 5;
// The top byte is alpha: 0x99 is 153 of 255, so the fill covers 60 %. A QColor built straight from
// a QRgb ignores that byte, hence QColor::fromRgba() where the colour is used.
constexpr QRgb kMemberBoxFill = 0x99B1B1B1u;
constexpr QRgb kMemberBoxBorder = 0x80808080u;  // grey at 50 %
constexpr int kMemberCountSize = 13;
constexpr qreal kBadgeColumn = 64;
constexpr qreal kBadgeOnlyWidth = 24;
constexpr qreal kTimeHeight = 13;
constexpr qreal kTimeGap = 8;
constexpr int kTimeSize = 9;
constexpr QRgb kBadgeColor = 0xFFFF0000u;
constexpr qreal kBadgeScale = 0.8;
constexpr int kTitleSize = 14;
constexpr int kDescriptionSize = 12;
constexpr QRgb kDescriptionColor = 0xFF505050u;
constexpr qreal kTitleHeight = 20;
constexpr qreal kDescriptionLine = 17;
constexpr qreal kMark = 16;
constexpr qreal kMarkBefore = 5;
constexpr qreal kMarkAfter = 4;
constexpr QRgb kMarkColor = 0xFFBABABAu;
constexpr QRgb kHoverColor = 0xFFF4F6F8u;
// The thumbnail's look (round, near-white ground, grey border).
constexpr QRgb kThumbFill = 0xFFFCFCFEu;
constexpr QRgb kThumbBorder = 0xFFBABABAu;
// The megaphone mark: a black round box with a near-white edge.
constexpr qreal kOptionBox = 20;
constexpr qreal kOptionIcon = 14;
constexpr qreal kOptionEdge = 1.8;
constexpr QRgb kOptionEdgeColor = 0xFFFCFCFEu;
// The memory a list keeps of its pictures; beyond it the loaders start
// over (decoded pictures stay in NetworkPicture's own table).
constexpr int kMaxLoaders = 512;

QPainterPath roundRect(const QRectF& r, qreal radius) {
  return tixo::widgets::roundedPath(r, tixo::widgets::allCorners(radius));
}

// A picture box: ground, picture clipped to its corners (the fallback when
// it failed, nothing while it loads) and a border drawn over the edge.
void paintPictureBox(QPainter& p, const QRectF& box, const tixo::widgets::CornerRadii& boxRadii,
                     const tixo::widgets::CornerRadii& clipRadii, const QColor& fill, const QColor& border,
                     ChatRowPictures* pictures, const QString& address, PictureCache cache,
                     const QImage& fallback) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawPath(tixo::widgets::roundedPath(box, boxRadii));
  const QRectF inner = box.adjusted(1, 1, -1, -1);
  QImage image;
  const ChatRowPictures::State state =
      pictures ? pictures->state(address, cache, &image) : ChatRowPictures::State::failed;
  const QImage& shown = state == ChatRowPictures::State::loaded ? image : fallback;
  if (state != ChatRowPictures::State::loading) {
    p.setClipPath(tixo::widgets::roundedPath(inner, clipRadii));
    tixo::widgets::drawCover(p, shown, inner);
    // The border lies partly outside the picture's clip path, so the clip has to go before it is
    // drawn.
    p.setClipping(false);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(border, 1));
  // A 1-pixel pen is centred on its path; the half-pixel inset puts the whole stroke inside the
  // box.
  p.drawPath(tixo::widgets::roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), boxRadii));
  p.restore();
}

// Draws either one picture filling the box or the tiles of the resolved layout. Tile rectangles
// are relative to the box, hence the shift by its top left corner.
void paintCollage(QPainter& p, const QRectF& box, const RowData& row, ChatRowPictures* pictures) {
  using namespace tixo::widgets;
  const MultipleProfileLayout layout = multipleProfileLayout(row.collage.resolved);
  const QStringList& others = row.collage.otherPictures;
  if (layout.kind == MultipleProfileKind::single) {
    const QString first = others.value(0);
    paintPictureBox(p, box, allCorners(kSingleRadius), allCorners(kSingleRadius), Qt::transparent,
                    QColor::fromRgba(kSingleBorder), first.isEmpty() ? nullptr : pictures, first,
                    PictureCache::general, VekoDefault::profile_default());
    return;
  }
  for (const MultipleProfileTile& t : layout.tiles) {
    // A member list shorter than the layout leaves its tile on the fallback.
    const QString address = others.value(t.otherIndex);
    paintPictureBox(p, t.rect.translated(box.topLeft()), t.boxRadii, t.clipRadii, t.ground,
                    QColor::fromRgba(kTileBorder), pictures, address, PictureCache::longLived,
                    VekoDefault::school_default());
  }
}

void paintOptionMark(QPainter& p, const QRectF& box) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(kOptionEdgeColor));
  p.drawEllipse(box.adjusted(-kOptionEdge, -kOptionEdge, kOptionEdge, kOptionEdge));
  p.setBrush(Qt::black);
  p.drawEllipse(box);
  const QSize icon{int(kOptionIcon), int(kOptionIcon)};
  p.drawPixmap(QRectF(box.center() - QPointF(kOptionIcon / 2, kOptionIcon / 2), QSizeF(icon)).toRect(),
               VekoIcons::tinted(QStringLiteral("campaign"), Qt::white, icon));
  p.restore();
}

}  // namespace

// Two members or fewer make a chatitem, three or more a multichatitem. hasRoom is set without a
// test, so the row data must stand for a room.
tixo::widgets::ListCardFacts factsFor(const RowData& row, qreal width) {
  tixo::widgets::ListCardFacts f;
  f.type = row.memberCount < 3 ? VekoListCardType::chatitem : VekoListCardType::multichatitem;
  f.width = width;
  f.memberCount = row.memberCount;
  f.hasRoom = true;
  f.roomType = row.roomType;
  f.privateType = row.privateType;
  f.hasOverrideImage = !row.overrideImage.isEmpty();
  f.badge = row.badge;
  return f;
}

// Here right is the free edge: each part on the right takes its width and moves it left. For a
// rectangle 400 wide at x 0, with the time column, the gap and the member box, it goes 384, 320,
// 310, 276; the texts start at 16 + 50 + 5 = 71 and get 205.
Geometry geometryFor(const RowData& row, const QRectF& rect) {
  Geometry g;
  g.layout = tixo::widgets::listCardLayout(factsFor(row, rect.width()));
  const qreal midY = rect.center().y();
  g.picture = QRectF(rect.left() + kSide, midY - kPictureSide / 2, kPictureSide, kPictureSide);
  // The mark's box sticks out 2 pixels past the picture's lower right corner: with the picture
  // ending at x 66 it spans 48 to 68.
  if (!g.layout.collage && !row.allowChat) {
    g.optionMark = QRectF(g.picture.right() - kOptionBox + 2, g.picture.bottom() - kOptionBox + 2, kOptionBox,
                          kOptionBox);
  }
  qreal right = rect.right() - kSide;
  switch (g.layout.badgeArea) {
    case ListCardBadgeArea::column: {
      const qreal left = right - kBadgeColumn;
      // Time and badge are centred as one block: 13 + 8 + 24 * 0.8 = 40.2 high, so in a row of 64
      // it starts at 11.9 and the badge area at 32.9.
      const qreal badgeHeight = 24 * kBadgeScale;
      const qreal total = kTimeHeight + kTimeGap + badgeHeight;
      const qreal top = midY - total / 2;
      g.timeText = QRectF(left, top, kBadgeColumn, kTimeHeight);
      g.badgeArea = QRectF(left, top + kTimeHeight + kTimeGap, kBadgeColumn, badgeHeight);
      right = left;
      break;
    }
    case ListCardBadgeArea::badgeOnly:
      g.badgeArea = QRectF(right - kBadgeOnlyWidth, midY - 12, kBadgeOnlyWidth, 24);
      right -= kBadgeOnlyWidth;
      break;
    case ListCardBadgeArea::none:
      break;
  }
  if (g.layout.gapBeforeBadgeArea) right -= kBoxGap;
  if (g.layout.memberCountBox) {
    g.memberBox =
        QRectF(right - kMemberBoxWidth, midY - kMemberBoxHeight / 2, kMemberBoxWidth, kMemberBoxHeight);
    right -= kMemberBoxWidth + kBoxGap;
  }
  const qreal textLeft = g.picture.right() + kPictureGap;
  // On a narrow row the parts on the right can pass the text's left edge; the floor of 0 keeps the
  // width from going negative, and descriptionLines() then gives no lines.
  g.texts = QRectF(textLeft, rect.top(), std::max<qreal>(0, right - textLeft), rect.height());
  return g;
}

// Lays out only the first line, to learn where it breaks, and lets the font metrics shorten the
// remainder to the same width. Line feeds become blanks first, so a text of many short lines still
// fills both lines. A blank text or no width gives an empty list.
QStringList descriptionLines(const QString& text, const QFont& font, qreal width) {
  QStringList out;
  const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
  if (flat.isEmpty() || width <= 0) return out;
  QTextLayout layout(flat, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine first = layout.createLine();
  first.setLineWidth(width);
  const int end = first.textStart() + first.textLength();
  layout.endLayout();
  out << flat.left(end).trimmed();
  // The second line takes the rest, cut with an ellipsis when it goes on.
  const QString rest = flat.mid(end).trimmed();
  if (!rest.isEmpty()) out << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
  return out;
}

ChatRowPictures::ChatRowPictures(QWidget* viewport) : QObject(viewport), viewport_(viewport) {}

ChatRowPictures::State ChatRowPictures::state(const QString& address, PictureCache cache, QImage* image) {
  if (address.isEmpty()) return State::failed;
  // The cache kind is part of the key: the same address asked for under general and longLived gets
  // two loaders.
  const QString key = QString::number(int(cache)) + QLatin1Char('|') + address;
  tixo::widgets::NetworkPicture* picture = pictures_.value(key);
  if (!picture) {
    // A full table is emptied as a whole, not by age, and clear() must follow the deletion or the
    // hash would keep dangling pointers. Rows still in view ask again at their next paint; images
    // already handed out stay valid, because QImage shares its data by reference count.
    if (pictures_.size() >= kMaxLoaders) {
      qDeleteAll(pictures_);
      pictures_.clear();
    }
    picture = new tixo::widgets::NetworkPicture(this);
    // update() only queues a paint, so a signal raised while a row is being painted does not
    // recurse. The connection is made before load(), so a state change during that call is not
    // missed.
    connect(picture, &tixo::widgets::NetworkPicture::stateChanged, this, [this] {
      if (viewport_) viewport_->update();
    });
    pictures_.insert(key, picture);
    picture->load(address, cache);
  }
  switch (picture->state()) {
    case tixo::widgets::NetworkPicture::State::loaded:
      if (image) *image = picture->image();
      return State::loaded;
    case tixo::widgets::NetworkPicture::State::failed:
      return State::failed;
    default:
      return State::loading;
  }
}

void paintRow(QPainter& p, const QRectF& rect, const RowData& row, bool hovered, ChatRowPictures* pictures) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.fillRect(rect, hovered ? QColor::fromRgba(kHoverColor) : QColor(Qt::white));
  const Geometry g = geometryFor(row, rect);

  // The picture.
  if (g.layout.collage) {
    paintCollage(p, g.picture, row, pictures);
  } else {
    const QString address = row.overrideImage.isEmpty() ? row.thumbImage : row.overrideImage;
    paintPictureBox(p, g.picture, tixo::widgets::allCorners(kPictureSide),
                    tixo::widgets::allCorners(kPictureSide), QColor::fromRgba(kThumbFill),
                    QColor::fromRgba(kThumbBorder), pictures, address, PictureCache::longLived,
                    VekoDefault::school_default());
    if (!g.optionMark.isEmpty()) paintOptionMark(p, g.optionMark);
  }

  // The title with its marks, and the description under it.
  const QFont titleFont = widgets::lib_veko_ui::vekoFont(kTitleSize, QFont::Medium);
  const QFont descriptionFont = widgets::lib_veko_ui::vekoFont(kDescriptionSize);
  const QList<std::pair<bool, tixo::widgets::Glyph>> marks = {
      {row.pinned, tixo::widgets::Glyph::pushPin},
      {row.favorite, tixo::widgets::Glyph::star},
      {row.muted, tixo::widgets::Glyph::notificationsOff}};
  int markCount = 0;
  for (const auto& [on, glyph] : marks) markCount += on ? 1 : 0;
  // The marks' room comes off before the title is cut, so a long title cannot push them out. Two
  // marks need 5 + 2 * (16 + 4) = 45: of a text width of 205 the title gets 160.
  const qreal marksWidth = markCount > 0 ? kMarkBefore + markCount * (kMark + kMarkAfter) : 0;
  const QStringList lines = descriptionLines(row.description, descriptionFont, g.texts.width());
  // Title and description are centred as one block. In a row of 64, two lines give 20 + 2 * 17 =
  // 54 and a top of 5; no line gives 20 and a top of 22.
  const qreal textHeight = kTitleHeight + lines.size() * kDescriptionLine;
  const qreal top = g.texts.center().y() - textHeight / 2;
  const QFontMetricsF titleMetrics(titleFont);
  const qreal titleRoom = std::max<qreal>(0, g.texts.width() - marksWidth);
  const QString title = titleMetrics.elidedText(row.title, Qt::ElideRight, titleRoom);
  p.setFont(titleFont);
  p.setPen(Qt::black);
  const QRectF titleRect(g.texts.left(), top, titleRoom, kTitleHeight);
  p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
  // The marks follow the title's real width, not the room it had: from a left edge of 71, a title
  // 100 wide puts the first mark at 176 and the next at 196. min() holds them inside the reserved
  // part.
  qreal markX = g.texts.left() + std::min(titleRoom, titleMetrics.horizontalAdvance(title)) + kMarkBefore;
  for (const auto& [on, glyph] : marks) {
    if (!on) continue;
    tixo::widgets::paintGlyph(p, glyph, QRectF(markX, titleRect.center().y() - kMark / 2, kMark, kMark),
                              QColor::fromRgba(kMarkColor));
    markX += kMark + kMarkAfter;
  }
  p.setFont(descriptionFont);
  p.setPen(QColor::fromRgba(kDescriptionColor));
  qreal y = top + kTitleHeight;
  for (const QString& line : lines) {
    p.drawText(QRectF(g.texts.left(), y, g.texts.width(), kDescriptionLine), Qt::AlignLeft | Qt::AlignVCenter,
               line);
    y += kDescriptionLine;
  }

  // The member-count box.
  if (!g.memberBox.isEmpty()) {
    p.setPen(QPen(QColor::fromRgba(kMemberBoxBorder), 1));
    p.setBrush(QColor::fromRgba(kMemberBoxFill));
    p.drawPath(roundRect(g.memberBox.adjusted(0.5, 0.5, -0.5, -0.5), kMemberBoxRadius));
    p.setPen(Qt::white);
    p.setFont(widgets::lib_veko_ui::vekoFont(kMemberCountSize));
    p.drawText(g.memberBox, Qt::AlignCenter, QString::number(row.memberCount));
  }

  // Time and badge.
  if (!g.timeText.isEmpty() && !row.time.isEmpty()) {
    const QFont timeFont = widgets::lib_veko_ui::vekoFont(kTimeSize);
    p.setFont(timeFont);
    p.setPen(Qt::black);
    p.drawText(g.timeText, Qt::AlignCenter,
               QFontMetricsF(timeFont).elidedText(row.time, Qt::ElideRight, g.timeText.width()));
  }
  if (!g.badgeArea.isEmpty() && !g.layout.badgeBlank && VekoCountLabel::showsFor(row.badge, true)) {
    // The size is scaled by the same factor that paintBadge() gets; the two must agree or the
    // badge sits off centre.
    const QSizeF size = QSizeF(VekoCountLabel::naturalSizeFor(row.badge)) * kBadgeScale;
    const QPointF at(g.badgeArea.center().x() - size.width() / 2,
                     g.badgeArea.center().y() - size.height() / 2);
    VekoCountLabel::paintBadge(p, at, row.badge, QColor::fromRgba(kBadgeColor), kBadgeScale);
  }
  p.restore();
}

}  // namespace tixo::chatlist::chat_list_row
