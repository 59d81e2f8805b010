#pragma once
// One room row of the chat lists as the delegate paints it: the list card's
// look (widgets/list_card_layout.h decides what shows at a width) drawn
// straight onto the list's viewport, so a list of hundreds of rooms keeps no
// widget per row.
//
//   [16][picture 50][5][title  pin star mute][10][members][10][time/badge 64][16]
//        description, two lines at most
//
// The picture is the room's thumbnail (one round picture, with a megaphone
// mark when members cannot write), or for a room of three or more members
// the member collage of MultipleProfile. Pictures come through
// ChatRowPictures, which loads each address once and repaints the list when
// one arrives.

#include "widgets/list_card_layout.h"
#include "widgets/profile_card_multiple.h"
#include "widgets/profile_thumbnail_loader.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QWidget;

namespace tixo::chatlist::chat_list_row {

// Everything one row shows, read once per model rebuild.
struct RowData {
  QString title;
  QString description;
  QString time;
  int badge = 0;
  int memberCount = 0;
  QString roomType;
  QString privateType;
  bool pinned = false;
  bool favorite = false;
  bool muted = false;
  bool allowChat = true;
  QString thumbImage;     // the title record's thumbnail address
  QString overrideImage;  // the member's own picture of the room
  // The collage's members, when the row shows one.
  tixo::widgets::MultipleProfileMembers collage;
};

// The list card facts of a row at a width.
tixo::widgets::ListCardFacts factsFor(const RowData& row, qreal width);

inline constexpr int kRowHeight = 64;
inline constexpr qreal kPictureSide = 50;

// Where the parts of a row go inside its rectangle.
struct Geometry {
  tixo::widgets::ListCardLayout layout;
  QRectF picture;
  QRectF optionMark;  // the megaphone mark's box (empty when none)
  QRectF texts;       // title line and description
  QRectF memberBox;   // empty when not shown
  QRectF timeText;    // empty when not shown
  QRectF badgeArea;   // where the badge is centred (empty for none)
};
Geometry geometryFor(const RowData& row, const QRectF& rect);

// The first two lines of a text wrapped at a width, the second ending in an
// ellipsis when the text goes on.
QStringList descriptionLines(const QString& text, const QFont& font, qreal width);

// The pictures of the rows: one loader per address, created when a row
// first paints it; each arrival repaints the viewport.
class ChatRowPictures : public QObject {
  Q_OBJECT
 public:
  explicit ChatRowPictures(QWidget* viewport);

  enum class State { loading, loaded, failed };
  // The picture of an address (an empty address has failed already).
  State state(const QString& address, tixo::widgets::PictureCache cache, QImage* image);

 private:
  QPointer<QWidget> viewport_;
  QHash<QString, tixo::widgets::NetworkPicture*> pictures_;
};

// Paints the row (without its slide pane) into rect.
void paintRow(QPainter& painter, const QRectF& rect, const RowData& row, bool hovered,
              ChatRowPictures* pictures);

}  // namespace tixo::chatlist::chat_list_row
