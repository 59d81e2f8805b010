#pragma once
// VekoNoticeArticleItem: the pinned-notice banner under the room's top bar.
//
// What it shows: the pinned notice's text (line breaks as blanks, two
// lines), its picture's thumbnail or an announcement or link icon, and,
// expanded, the picture at full width, the author's name and the buttons
// "다시 안 열기" (onHide) and "접어두기" (fold). Folded, it is a small round
// button at the right that unfolds it.
//
// Its three preferences (per room: name_group_room): notice_enabled is set
// false by the room's onHide; notice_visible is written here, true when
// the banner is folded and false when it is unfolded (the room reads it at
// its next opening as the folded state of new banners); notice_articlecode
// is the room's (the notice pinned when the flags were last reset).
//
// Its callbacks: onHide, onOpenList (the base row and, for a notice with a
// link, the big picture), onLink (the text, only for a notice with a link),
// onImage (the big picture of a notice without a link). An absent onLink or
// onImage means the notice has no link or no picture.
//
// The room screen places it (see docs/ARCHITECTURE.md): forRoom() builds it
// from the room's state with the room's callbacks; a new one is built when
// the state's noticeBannerSerial() changes, and none shows unless
// showsNoticeBanner() holds for the window. Its width is bannerWidth() of
// the window.

#include "models/model_user.h"
#include "widgets/tap_gesture.h"

#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class VekoChatInterfaceState;

namespace tixo::chatroom {

class NoticeLocalCopy;
class NoticePicture;

struct NoticeBannerArgs {
  QString description = QStringLiteral("description");
  QString groupCode;  // the room's chat-data group code
  QString image;
  QString link;
  QString roomCode;
  UserPtr owner;
  bool isGIF = false;
  QString thumbImageUrl;  // accepted; the thumbnail shows the picture itself
  bool folded = false;    // the room's isNoticeVisible when the banner is built
  std::function<void()> onHide;
  std::function<void()> onOpenList;
  std::function<void()> onLink;
  std::function<void()> onImage;
};

// Where the banner's parts sit for a width (banner coordinates).
struct NoticeBannerLayout {
  qreal height = 0;
  QRectF foldedButton;  // folded only
  QRectF panel;
  QRectF bigImage;  // expanded with a picture only
  QRectF row;       // the base row
  QRectF icon;
  QRectF text;
  QRectF owner;  // expanded only
  QRectF expandButton;
  QRectF divider;  // expanded only
  QRectF hideButton;
  QRectF foldButton;
};

class VekoNoticeArticleItem : public QWidget {
  Q_OBJECT
 public:
  static constexpr QRgb kPanelColor = 0xDDF4FAFFu;
  static constexpr QRgb kLinkColor = 0xFF0055EEu;
  static constexpr qreal kFoldedSide = 32;
  static constexpr qreal kButtonRowHeight = 36;
  static constexpr qreal kBigImageRatio = 0.5625;

  explicit VekoNoticeArticleItem(NoticeBannerArgs args, QWidget* parent = nullptr);
  ~VekoNoticeArticleItem() override;

  // The banner of the room's pinned notice, with the room's callbacks;
  // null when the room has no banner.
  static VekoNoticeArticleItem* forRoom(VekoChatInterfaceState& room, QWidget* parent = nullptr);
  // The banner's width in a window of that size: the window's width, 48
  // less when the window is wider than tall.
  static int bannerWidth(QSize window);

  const NoticeBannerArgs& args() const { return args_; }
  bool folded() const { return folded_; }
  bool expanded() const { return expanded_; }
  // The description as the row shows it.
  QString shownText() const;
  NoticeBannerLayout layoutFor(qreal width) const;

  // The folded button (unfold), the "접어두기" button (fold), the expand
  // button; each stores notice_visible where the banner changes it.
  void unfold();
  void fold();
  void toggleExpanded();
  // A tap at a point of the banner, as a pointer would.
  void tapAt(QPointF point);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 Q_SIGNALS:
  // The banner's height changed (folded, expanded).
  void heightChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void storeVisible(bool value);
  void relayout();

  NoticeBannerArgs args_;
  bool folded_ = false;
  bool expanded_ = false;
  NoticeLocalCopy* copy_;
  NoticePicture* thumb_ = nullptr;
  NoticePicture* big_ = nullptr;
  tixo::widgets::TapGesture tap_;
};

}  // namespace tixo::chatroom
