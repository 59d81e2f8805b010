#pragma once
// The room settings page's strips of pictures, videos and documents: a grid
// scrolling sideways, filled column by column with square tiles, one per
// media item. A tile's picture loads through the long-lived cache only when
// the tile first comes into view. With Shift or Control held, the mouse
// wheel moves a strip sideways; without, the wheel goes to the page.

#include "chatroom/room_media_open.h"
#include "foundation/clock.h"

#include <QHash>
#include <QScrollArea>

#include <functional>

namespace tixo::widgets {
class NetworkPicture;
}

namespace tixo::chatroom {

enum class StripKind { images, videos, documents };

struct MediaStripArgs {
  StripKind kind = StripKind::images;
  MediaItems items;
  int rowCount = 1;
  // The document cards' side; the picture tiles' side follows the rows.
  qreal tileExtent = 0;
  // Picture and video strips: the media viewer over the list at a message.
  std::function<void(const MediaItems& items, const QString& msgcode)> onOpenMedia;
  // Video (desktop) and document strips.
  std::function<void(const tixo::Json& item)> onOpenAttachment;
  // Whether this is a desktop platform (the tests decide).
  bool desktop = true;
};

class MediaStrip : public QScrollArea {
  Q_OBJECT
 public:
  explicit MediaStrip(MediaStripArgs args, QWidget* parent = nullptr);

  const MediaStripArgs& args() const { return args_; }
  // The tile of an item (strip content coordinates).
  QRectF tileRect(int index) const;
  qreal tileSide() const;
  // The shown address of a picture or video tile.
  QString tileAddress(int index);
  // A tap on an item's tile.
  void tapTile(int index);
  // Scrolls to the end of the strip, without animation.
  void scrollToEnd();
  // Whether the item has a local copy that a "파일위치" link shows.
  bool showsFileLocation(int index) const;
  // The time a document card shows at its foot (the chat list's form).
  QString cardTimeText(int index) const;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Content;
  friend class Content;
  void paintTiles(QPainter& p, const QRect& exposed);
  void paintPicture(QPainter& p, int index, const QRectF& tile);
  void paintDocument(QPainter& p, int index, const QRectF& tile);
  QSizeF contentSize() const;

  MediaStripArgs args_;
  Content* content_;
  QHash<int, tixo::widgets::NetworkPicture*> pictures_;
  QHash<int, QString> addresses_;
  tixo::Timer* frame_;
};

}  // namespace tixo::chatroom
