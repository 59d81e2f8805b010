#pragma once
// The chat bubble's colours, sizes and fonts.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

namespace tixo::bubble {

// --- the bubble ---
inline constexpr QRgb kOwnBubble = 0xFF6EA9E6;
inline constexpr QRgb kOtherBubble = 0xFFF8F8FF;
inline constexpr qreal kBubbleRadius = 13;
inline constexpr qreal kTextPadH = 10;
inline constexpr qreal kTextPadV = 7;
inline constexpr qreal kTextPadTopWithParent = 3.5;
// The text's size, the theme's body size.
inline constexpr qreal kBodyTextSize = 14;
// Emoji-only texts: 60 x the bubble's scale.
inline constexpr qreal kEmojiOnlySize = 60;
// More lines than this fold the text behind "전체보기".
inline constexpr int kMaxLines = 25;
// Phones show this many lines of a folded plain text.
inline constexpr int kMaxLinesFoldedPhone = 20;
inline const QString kFullViewText = QStringLiteral("전체보기");

// --- the row ---
inline constexpr qreal kItemInset = 10;  // the list item's left and right inset
inline constexpr qreal kRowSideGap = 8;
inline constexpr qreal kAvatarSpace = 28;
inline constexpr qreal kAvatarSide = 28;
inline constexpr qreal kAvatarGap = 10;
inline constexpr qreal kTailSide = 24;
inline constexpr qreal kTailOverhang = 8;  // how far the tail peeks out beside the bubble
inline constexpr QRgb kSenderNameColor = 0xFF505050;
inline constexpr qreal kSenderNameSize = 12;
inline constexpr QRgb kSearchHit = 0xFF6EA9E6;

// --- labels ---
inline constexpr QRgb kLabelGrey = 0xFF505050;
inline constexpr QRgb kUnreadBlue = 0xFF1578E3;
inline constexpr qreal kTimeSize = 10;
inline constexpr qreal kUnreadSize = 11;
inline constexpr qreal kStatusGap = 5;
inline constexpr QRgb kPillGround = 0x324E7BC8;
inline constexpr QRgb kPillInk = 0x78220228;
inline constexpr qreal kPillHeight = 24;
inline constexpr qreal kPillMargin = 8;
inline constexpr qreal kSystemLineHeight = 48;
// The last-read line and the failed row's buttons are the labels
// "여기까지 읽으셨습니다.", "재전송" and "삭제" (the buttons with a blank each side).

// --- pictures ---
inline constexpr QRgb kPictureFrame = 0xFF505050;
inline constexpr QRgb kRingColor = 0xFFFCFCFE;
inline constexpr qreal kPictureMinHeight = 96;
inline constexpr qreal kPictureMaxHeightFactor = 2.35;
inline constexpr qreal kSvgSide = 100;
inline constexpr qreal kGifBadgeSide = 32;

// --- the link card ---
inline constexpr qreal kLinkPictureMinFactor = 0.421875;
inline constexpr qreal kLinkPictureMaxFactor = 0.6328125;
inline constexpr QRgb kLinkPlaceholder = 0xFFEFEFEF;
inline constexpr QRgb kLinkPlaceholderIcon = 0xFFCDCDCD;
inline constexpr QRgb kLinkTitle = 0xFF232C4B;
inline constexpr qreal kLinkTextPad = 8;
inline constexpr int kLinkDescriptionLines = 5;

// --- the reply preview ---
inline constexpr qreal kReplyPictureSide = 32;
inline constexpr QRgb kReplyOtherName = 0xFFBABABA;

// --- share button ---
inline constexpr qreal kShareSide = 24 * 1.2;
inline constexpr QRgb kShareIcon = 0xFFC9D8EA;

// The bubble's font: the UI family with the colour emoji font behind it, so
// that emoji are drawn in colour rather than by a monochrome fallback.
QFont bubbleFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// The bubble's own drawings (src/bubble/icons), tinted at draw time (an
// invalid colour keeps their own colours); null
// when the name is unknown.
QPixmap bubbleIcon(const QString& name, const QColor& color, qreal side);
QImage bubbleIconImage(const QString& name, const QColor& color, int pixels);

}  // namespace tixo::bubble
