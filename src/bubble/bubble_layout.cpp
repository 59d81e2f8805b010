/*
 * Builds a chat row as one flat list of placed elements, from the date pill down to the last-read
 * line. Helpers build each piece at its own origin with its size, and place() then moves it into
 * the layout. A running y carries the height from step to step, so the steps must keep their
 * order. List order matters as well: hit tests walk it backwards, so a later element wins over an
 * earlier one beneath it. Picture heights come from what the picture source has loaded at that
 * moment, so a row laid out before its picture arrives has a placeholder height.
 */
#include "bubble/bubble_layout.h"

#include "bubble/bubble_attachment.h"
#include "bubble/bubble_box.h"
#include "bubble/bubble_media.h"
#include "bubble/bubble_reactions.h"
#include "bubble/bubble_schedule.h"
#include "bubble/bubble_style.h"
#include "domain/display_names.h"
#include "foundation/labels.h"
#include "foundation/text_helpers.h"
#include "widgets/markdown_detect.h"
#include "widgets/markdown_view.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace tixo::bubble {

namespace {

// The row's content before it is placed: elements at the content's own
// origin, its size and where its text is.
struct Content {
  std::vector<Element> elements;
  QSizeF size;
  // Index in elements of the plain body text; it stays -1 for contents without one, markdown
  // included.
  int textIndex = -1;
  QStringList addresses;

  // Stores a copy, so later changes to the caller's element have no effect. The returned reference
  // may dangle after the next add, when the vector grows.
  Element& add(Element e) {
    elements.push_back(std::move(e));
    return elements.back();
  }
  // Appends another content at an offset.
  void take(Content&& other, const QPointF& at) {
    // Has to run before the loop, while elements.size() is still the index the first taken element
    // will get: with 3 elements here, the other's index 1 becomes 4. The other's size is not
    // merged; the caller accounts for it.
    if (other.textIndex >= 0) textIndex = int(elements.size()) + other.textIndex;
    for (Element& e : other.elements) {
      e.rect.translate(at);
      elements.push_back(std::move(e));
    }
    addresses += other.addresses;
  }
};

// A maxLines of 0 sets no limit, which textBubble uses to learn the full line count before it
// cuts.
std::shared_ptr<TextBlock> textBlock(const QString& text, qreal size, const QColor& color, qreal width,
                                     int maxLines = 0, bool elide = false,
                                     QFont::Weight weight = QFont::Normal) {
  TextBlock::Options o;
  o.font = bubbleFont(size, weight);
  o.color = color;
  o.width = width;
  o.maxLines = maxLines;
  o.elide = elide;
  return std::make_shared<TextBlock>(text, o);
}

Element textElement(std::shared_ptr<TextBlock> block, const QPointF& at, Action action = Action::none) {
  Element e;
  e.kind = ElementKind::text;
  e.action = action;
  // The size must be read before the block is moved away on the next line.
  e.rect = QRectF(at, block->size());
  e.text = std::move(block);
  return e;
}

Element iconElement(const QString& name, const QColor& color, const QRectF& rect) {
  Element e;
  e.kind = ElementKind::icon;
  e.label = name;
  e.color = color;
  e.rect = rect;
  return e;
}

QColor inkOf(bool mine) { return mine ? QColor(Qt::white) : QColor(Qt::black); }

// --- the reply preview ---
Content replyPreview(const ChatMessage& parent, const UserPtr& sender, bool isMine, bool withImage,
                     qreal width, bool underLine) {
  Content c;
  const qreal textLeft = 8 + kReplyPictureSide + 10;
  // What is left of the width after the texts' left edge, the 8 margin, the 14 icon and a 4 gap;
  // at least 20, so a narrow bubble still gets a usable text width.
  const qreal textWidth = std::max<qreal>(20, width - textLeft - 8 - 14 - 4);
  const QColor titleInk = withImage || isMine ? QColor(Qt::white) : QColor(Qt::black);
  const QColor nameInk = isMine ? QColor(Qt::white) : QColor::fromRgba(kReplyOtherName);
  auto title = textBlock(replyTitleText(parent), 13, titleInk, textWidth, 2, true);
  auto name = textBlock(foundation::lib_veko_data_foundation::getUserNameFromInfomation(sender), 11, nameInk,
                        textWidth, 1, true);
  const qreal textsHeight = title->size().height() + name->size().height();
  // The picture with its margins, or the two lines with theirs.
  const qreal panelHeight = std::max<qreal>(8 + kReplyPictureSide + 8, textsHeight + 12);
  Element panel;
  panel.kind = ElementKind::replyPanel;
  // The panel takes the tap for the two text lines as well: they carry no action, so hitTest
  // passes over them and reaches the panel.
  panel.action = Action::scrollToParent;
  panel.rect = QRectF(0, 0, width, panelHeight);
  // Above a picture the preview brings its own black ground; inside a text bubble it is
  // transparent and the bubble's ground shows.
  panel.color = withImage ? QColor(Qt::black) : QColor(Qt::transparent);
  panel.radius = kBubbleRadius;
  // Only the top is rounded, because the picture or the body text follows directly below.
  panel.corners = kTopCorners;
  c.add(panel);
  const QString picture = parentPictureAddress(parent);
  const QRectF box(8, (panelHeight - kReplyPictureSide) / 2, kReplyPictureSide, kReplyPictureSide);
  Element thumb;
  thumb.kind = ElementKind::thumb;
  thumb.rect = box;
  if (!picture.isEmpty()) {
    thumb.address = picture;
    thumb.radius = 10;
    thumb.color = QColor(0, 0, 0, 31);  // black at 12 %
  } else {
    // Without a parent picture the sender's image stands in, the small one before the full one. A
    // null sender leaves the address empty, and the grey colour below still gives the circle a
    // fill.
    thumb.address =
        sender ? (sender->userImageThumb.isEmpty() ? sender->userImage : sender->userImageThumb) : QString();
    thumb.radius = kReplyPictureSide / 2;
    thumb.color = QColor::fromRgba(0xFFBABABA);
  }
  c.add(thumb);
  const qreal top = (panelHeight - textsHeight) / 2;
  c.add(textElement(title, QPointF(textLeft, top)));
  c.add(textElement(name, QPointF(textLeft, top + title->size().height())));
  c.add(iconElement(QStringLiteral("reply"),
                    withImage || isMine ? QColor::fromRgba(kRingColor) : QColor(Qt::black),
                    QRectF(width - 8 - 14, 8, 14, 14)));
  qreal height = panelHeight;
  if (underLine) {
    Element line;
    line.kind = ElementKind::divider;
    line.rect = QRectF(0, height, width, 1);
    line.color = isMine ? QColor(255, 255, 255, 128) : QColor::fromRgba(0x20000000);
    c.add(line);
    // The line counts towards the returned height, so the caller's next piece starts below it.
    height += 1;
  }
  c.size = QSizeF(width, height);
  return c;
}

// --- the text bubble ---
Content textBubble(const VekoChatBubble& b, const BubbleEnv& env, qreal W, qreal scale, bool emojiOnly,
                   bool* exceed) {
  Content c;
  const ChatMessage& m = *b.chatMessage;
  const QString body = shownMessageText(m);
  const bool withParent = b.parentMessage != nullptr;
  // Markdown is rendered only off the desktop; there the body is plain text, which can be
  // selected.
  const bool markdown = !env.desktop && globalMarkdownPatternRegistry().isMarkdown(body);
  // A message with a schedule keeps 14 more free on the right, which narrows the text and is added
  // back to the bubble's width.
  const qreal padRight = kTextPadH + (m.hasSchedule.value_or(false) ? 14 : 0);
  const qreal textWidth = std::max<qreal>(20, W - kTextPadH - padRight);
  const QColor ink = inkOf(b.isMine);
  // Only the emoji size follows the screen scale; body text keeps its size on narrow screens.
  const qreal textSize = emojiOnly ? kEmojiOnlySize * scale : kBodyTextSize;

  // The text first: its width decides the bubble's.
  std::shared_ptr<TextBlock> text;
  // Exactly one of text and md is set from here on, and the later branches tell the two cases
  // apart by md.
  std::shared_ptr<MarkdownBlock> md;
  QSizeF textSize2;
  *exceed = false;
  if (markdown) {
    *exceed = isExceedMaxLines(body, W);
    // The markdown is shortened as a string before rendering, since it has no line limit; a long
    // text with few characters stays whole.
    QString shown = body;
    if (*exceed && shown.size() > widgets::veko_markdown::kCollapsedChars)
      shown = widgets::veko_markdown::collapsedText(shown);
    md = std::make_shared<MarkdownBlock>(shown, b.isMine, textWidth, bubbleFont(kBodyTextSize));
    textSize2 = md->size();
  } else {
    text = textBlock(body, textSize, ink, textWidth);
    // The second count runs only when the first is over the limit. It measures at W - 10 in body
    // size, so it can disagree with the count at textWidth; such a text gets no full-view label.
    if (text->fullLines() > kMaxLines) *exceed = isExceedMaxLines(body, W);
    // Desktop: 25 lines of a long text, all of a shorter one; phones: 20 of
    // a long text, at most 25 of any other.
    const int limit = env.desktop ? (*exceed ? kMaxLines : 0) : (*exceed ? kMaxLinesFoldedPhone : kMaxLines);
    // The block is laid out again only when lines must go; a text within the limit keeps the first
    // one.
    if (limit > 0 && text->fullLines() > limit) text = textBlock(body, textSize, ink, textWidth, limit);
    textSize2 = text->size();
  }
  std::shared_ptr<TextBlock> fullView;
  if (*exceed) fullView = textBlock(getLocalizedLabel(kFullViewText), 14, ink, textWidth, 1);

  qreal innerWidth = textSize2.width();
  if (fullView) innerWidth = std::max(innerWidth, fullView->size().width());
  // The bubble wraps its widest line or the full-view label, up to W. With a reply preview it
  // takes all of W, whatever the text's width.
  qreal bubbleWidth = std::min(W, innerWidth + kTextPadH + padRight);
  if (withParent) bubbleWidth = W;
  // Keeps the bubble wide enough for both rounded corners with 4 between them, even for a single
  // narrow letter.
  bubbleWidth = std::max<qreal>(bubbleWidth, 2 * kBubbleRadius + 4);

  Element ground;
  ground.kind = ElementKind::ground;
  // Lone emoji stand without a bubble, but with a reply preview they need the ground for the
  // preview to be readable.
  ground.color = emojiOnly && !withParent ? QColor(Qt::transparent)
                                          : QColor::fromRgba(b.isMine ? kOwnBubble : kOtherBubble);
  ground.shadow = !emojiOnly;
  ground.radius = kBubbleRadius;
  c.add(ground);  // its rect is set when the height is known

  qreal y = withParent ? kTextPadTopWithParent : kTextPadV;
  if (withParent) {
    // The preview is inset by the side padding on both sides, so its tap area ends inside the
    // bubble.
    Content preview =
        replyPreview(*b.parentMessage, b.parentSender, b.isMine, false, bubbleWidth - 2 * kTextPadH, true);
    const qreal h = preview.size.height();
    c.take(std::move(preview), QPointF(kTextPadH, y));
    y += h + 10;
  }
  if (md) {
    Element e;
    e.kind = ElementKind::markdown;
    e.action = Action::menu;
    e.rect = QRectF(QPointF(kTextPadH, y), md->size());
    e.markdown = md;
    c.add(e);
  } else {
    // Taken before the add, so it is the index the text element is about to get. place() later
    // turns it into the layout's textElement.
    c.textIndex = int(c.elements.size());
    c.add(textElement(text, QPointF(kTextPadH, y), env.desktop ? Action::selectText : Action::menu));
  }
  y += textSize2.height();
  if (fullView) {
    y += 10;
    Element line;
    line.kind = ElementKind::divider;
    line.rect = QRectF(kTextPadH, y, bubbleWidth - 2 * kTextPadH, 1);
    line.color = QColor(255, 255, 255, 128);
    c.add(line);
    // 1 for the line and 10 below it, matching the 10 above.
    y += 11;
    Element label = textElement(fullView, QPointF(kTextPadH, y), Action::fullView);
    // The whole strip under the line takes the tap.
    label.rect.setWidth(bubbleWidth - 2 * kTextPadH);
    c.add(label);
    y += fullView->size().height();
  }
  y += kTextPadV;
  // front() is the ground only because it was added first; an element added before it would get
  // this rect instead.
  c.elements.front().rect = QRectF(0, 0, bubbleWidth, y);
  c.size = QSizeF(bubbleWidth, y);
  return c;
}

// --- pictures ---
Content pictureContent(const VekoChatBubble& b, const BubbleEnv& env, qreal W) {
  Content c;
  const ChatMessage& m = *b.chatMessage;
  qreal y = 0;
  const bool withParent = b.parentMessage != nullptr;
  if (withParent) {
    Content preview = replyPreview(*b.parentMessage, b.parentSender, b.isMine, true, W, false);
    y = preview.size.height();
    c.take(std::move(preview), QPointF(0, 0));
  }
  const std::optional<QString> kind = pictureKindOf(m);
  const bool gif = kind && *kind == QLatin1String("GIF");
  const bool svg = kind && *kind == QLatin1String("SVG");
  Element frame;
  frame.kind = ElementKind::pictureFrame;
  frame.color = QColor::fromRgba(kPictureFrame);
  frame.radius = kBubbleRadius;
  // With a reply preview on top, only the bottom corners are rounded, so the two join into one
  // card.
  frame.corners = withParent ? quint8(kBottomCorners) : quint8(kAllCorners);
  frame.shadow = true;
  frame.action = Action::openMedia;

  Element pic;
  pic.action = Action::openMedia;
  pic.radius = kBubbleRadius;
  pic.corners = frame.corners;
  // A width of 256 gives 144. This height stays until the picture's real proportions are known.
  qreal height = W * 9 / 16;  // the placeholder's
  if (svg) {
    pic.kind = ElementKind::svgPicture;
    pic.address = b.imageFile;
    // An SVG gets a fixed height and is not looked up, so its row doesn't change when the picture
    // arrives.
    height = std::max(kPictureMinHeight, kSvgSide + 16);
  } else {
    QString address = b.imageFile;
    const std::optional<QString> display = gif ? gifDisplayAddress(m, b.gifplayTimeFlag) : std::nullopt;
    const std::optional<QString>& cached = m.extras().cachedFilePath;
    const bool haveCopy = cached && !cached->isEmpty();
    pic.kind = ElementKind::picture;
    // The local copy plays while the message is recent, and also when there is no still address to
    // show instead.
    if (gif && haveCopy && (b.gifplayTimeFlag || !display)) {
      pic.kind = ElementKind::gifPicture;
      address = *cached;
    } else if (gif && haveCopy && display) {
      address = *display;  // the still picture, contained
      // Marks a still GIF, so it can be told from an ordinary picture, which has the same element
      // kind.
      pic.tag = 1;
    } else if (gif) {
      // No local copy yet: the network picture, then its player.
      pic.kind = ElementKind::gifPicture;
    }
    pic.address = address;
    if (env.pictures && pic.kind == ElementKind::picture) {
      // A picture that is not loaded keeps the 16:9 height. The width test avoids a division by
      // zero: 800 x 400 at W 256 gives 128.
      const PictureSource::Picture p = env.pictures->picture(address);
      if (p.state == PictureSource::State::loaded && p.image.width() > 0) {
        height = W * p.image.height() / p.image.width();
      }
    } else if (env.pictures && pic.kind == ElementKind::gifPicture) {
      PictureSource::Picture p = env.pictures->movieFrame(address);
      // Until the first movie frame can be read, the picture under the message's own address
      // supplies the proportions.
      if (p.state != PictureSource::State::loaded) p = env.pictures->picture(b.imageFile);
      if (p.state == PictureSource::State::loaded && p.image.width() > 0)
        height = W * p.image.height() / p.image.width();
    }
    // An SVG's address is not listed here, unlike in linkCard, which lists every non-empty
    // address.
    c.addresses << address;
  }
  // Keeps very flat and very tall pictures within bounds. GIFs keep their full proportional
  // height.
  if (!gif) height = std::clamp(height, kPictureMinHeight, kPictureMaxHeightFactor * W);
  frame.rect = QRectF(0, y, W, height);
  pic.rect = frame.rect;
  c.add(frame);
  c.add(pic);
  // The badge sits 5 inside the lower right corner, and is left out when no display address exists
  // for the current play state.
  if (gif && gifDisplayAddress(m, b.gifplayTimeFlag)) {
    Element badge;
    badge.kind = ElementKind::gifBadge;
    badge.rect = QRectF(W - 5 - kGifBadgeSide, y + height - 5 - kGifBadgeSide, kGifBadgeSide, kGifBadgeSide);
    c.add(badge);
  }
  c.size = QSizeF(W, y + height);
  return c;
}

// The file cards (bubble_attachment.h).
Content attachmentBlocks(const VekoChatBubble& b, const BubbleEnv& env, qreal W) {
  AttachmentBlocks blocks = buildAttachmentBlocks(b, env, W);
  Content c;
  c.elements = std::move(blocks.elements);
  c.size = blocks.size;
  c.addresses = std::move(blocks.addresses);
  return c;
}

// The place of the box card (bubble_box.h).
Content boxCardContent(const VekoChatBubble& b, const BoxLink& link, qreal W) {
  // Needs a link with boxLinked set, which layoutBubble checks before it chooses the box kind.
  BoxContent box = buildBoxContent(b, link, W);
  Content c;
  c.elements = std::move(box.elements);
  c.size = box.size;
  return c;
}

// --- the link card ---
Content linkCard(const VekoChatBubble& b, const BubbleEnv& env, qreal W) {
  Content c;
  // The caller must have checked that the list is not empty, since front() on an empty list is
  // undefined. Only the first link gets a card.
  const tixo::Json& link = b.chatMessage->extras().linkdatas.front();
  const QString kind = linkPictureKind(link);
  const bool svg = kind == QLatin1String("SVG");
  // An SVG ignores the edge colour and so always gets the white ground.
  const std::optional<QColor> edge = svg ? std::nullopt : linkEdgeColor(link);
  const QString address = linkPictureAddress(link);
  const qreal minH = kLinkPictureMinFactor * W;
  const qreal maxH = kLinkPictureMaxFactor * W;
  // The smallest height doubles as the placeholder's, for SVGs, missing addresses and pictures not
  // yet loaded; a picture that arrives can only make the card taller.
  qreal pictureHeight = minH;
  if (!svg && !address.isEmpty() && env.pictures) {
    const PictureSource::Picture p = env.pictures->picture(address);
    if (p.state == PictureSource::State::loaded && p.image.width() > 0)
      pictureHeight = std::clamp(W * p.image.height() / p.image.width(), minH, maxH);
  }
  if (!address.isEmpty()) c.addresses << address;

  Element ground;
  ground.kind = ElementKind::linkGround;
  ground.action = Action::openLink;
  ground.radius = kBubbleRadius;
  ground.shadow = true;
  ground.color = Qt::white;
  // Added first for the same reason as the text bubble's ground: its rect is set through front()
  // when the height is known.
  c.add(ground);
  Element picture;
  picture.kind = svg && !address.isEmpty() ? ElementKind::svgPicture : ElementKind::linkPicture;
  picture.action = Action::openLink;
  picture.rect = QRectF(0, 0, W, pictureHeight);
  picture.radius = kBubbleRadius;
  picture.corners = kTopCorners;
  picture.color = linkPictureGround(edge);
  picture.address = address;
  c.add(picture);

  qreal y = pictureHeight + kLinkTextPad;
  const qreal textWidth = std::max<qreal>(20, W - 2 * kLinkTextPad);
  const QString title = linkTitle(link);
  // A missing title takes no space at all, while description and footer are added even when empty.
  if (!title.isEmpty()) {
    auto t = textBlock(title, 14, QColor::fromRgba(kLinkTitle), textWidth, 2, true);
    c.add(textElement(t, QPointF(kLinkTextPad, y), Action::openLink));
    y += t->size().height() + 5;
  }
  auto description = textBlock(linkDescription(link), 12, QColor::fromRgba(kLabelGrey), textWidth,
                               kLinkDescriptionLines, true);
  c.add(textElement(description, QPointF(kLinkTextPad, y), Action::openLink));
  y += std::max<qreal>(description->size().height(), 0) + 5;
  auto footer = textBlock(linkFooterText(link), 11, QColor::fromRgba(kLabelGrey), textWidth, 1, true);
  c.add(textElement(footer, QPointF(kLinkTextPad, y), Action::openLink));
  // Reserves at least one line of the footer font, so a link without a homepage keeps its bottom
  // space.
  y += std::max<qreal>(footer->size().height(), QFontMetricsF(bubbleFont(11)).height()) + kLinkTextPad;
  c.elements.front().rect = QRectF(0, 0, W, y);
  c.size = QSizeF(W, y);
  return c;
}

// --- labels ---
bool showsUnread(const VekoChatBubble& b) {
  const ChatMessage& m = *b.chatMessage;
  // A message that never reached the server was read by nobody and unread
  // by nobody: its count would read as if it had been delivered.
  if (b.isFailed || m.isFailed) return false;
  // An empty list shows nothing, so a count of 0 is never drawn.
  if (m.extras().unreads.isEmpty()) return false;
  const std::optional<QString>& box = m.extras().boxcode;
  // The sides differ for an empty box code: an own message hides its count as soon as the code is
  // set, a received one only when the code has text.
  if (b.isMine) return !box.has_value();
  return !box || box->isEmpty();
}

Content statusBlock(const VekoChatBubble& b, const BoxLink* box = nullptr) {
  Content c;
  const Qt::Alignment side = b.isMine ? Qt::AlignRight : Qt::AlignLeft;
  BoxContent progress;
  // A link whose box is not known yet gives no progress, and the block then holds just the count
  // and the time.
  if (box && box->currentBox) progress = buildBoxProgress(b, *box);
  std::shared_ptr<TextBlock> unread;
  std::shared_ptr<TextBlock> time;
  if (showsUnread(b)) {
    unread = textBlock(QString::number(b.chatMessage->extras().unreads.size()), kUnreadSize,
                       QColor::fromRgba(kUnreadBlue), 60, 1);
  }
  if (b.timeLabel != kNoTimeLabel && !b.timeLabel.isEmpty())
    time = textBlock(b.timeLabel, kTimeSize, QColor::fromRgba(kLabelGrey), 80, 1, true);
  // The widest part sets the width, and on the own side narrower parts move to the right edge:
  // with a width of 40, a time 30 wide starts at 10.
  const qreal w = std::max(
      {unread ? unread->size().width() : 0.0, time ? time->size().width() : 0.0, progress.size.width()});
  qreal y = 0;
  // The box's progress stands in the row of the unread count (a box message
  // shows no count).
  for (Element& e : progress.elements) {
    e.rect.translate(side == Qt::AlignRight ? w - progress.size.width() : 0, 0);
    c.add(std::move(e));
  }
  y += progress.size.height();
  for (const auto& t : {unread, time}) {
    // A missing part takes no height, so the time moves up when there is no count.
    if (!t) continue;
    const qreal x = side == Qt::AlignRight ? w - t->size().width() : 0;
    c.add(textElement(t, QPointF(x, y)));
    y += t->size().height();
  }
  c.size = QSizeF(w, y);
  // Added after the texts and covering them, so hitTest finds it first. An empty block gets no
  // press area.
  if (box && box->currentBox && w > 0) {
    // A press on the block opens the box's check screen.
    Element press;
    press.kind = ElementKind::boxProgress;
    press.action = Action::openBox;
    press.rect = QRectF(0, 0, w, y);
    c.add(press);
  }
  return c;
}

Content failedRow(const VekoChatBubble& b) {
  Content c;
  const ChatMessage& m = *b.chatMessage;
  qreal x = 0;
  // layoutBubble adds the same 24 for this row by hand, so the two numbers must change together.
  constexpr qreal kRowHeight = 24;
  if (m.isProcessing) {
    Element spin;
    spin.kind = ElementKind::spinner;
    spin.rect = QRectF(x, (kRowHeight - 14) / 2, 14, 14);
    spin.color = QColor::fromRgba(kLabelGrey);
    c.add(spin);
    // While a retry is running, the buttons start at 19 to leave room for the spinner.
    x += 14 + 5;
  }
  auto retry = textBlock(u' ' + getLocalizedLabel(QStringLiteral("재전송")) + u' ', 12,
                         QColor::fromRgba(kLabelGrey), 120, 1, false, QFont::Bold);
  Element r = textElement(retry, QPointF(x + 5, (kRowHeight - retry->size().height()) / 2), Action::retry);
  // The text element becomes a button: the rect grows to 5 on each side of the text and the full
  // row height, which also enlarges the tap area.
  r.kind = ElementKind::button;
  r.rect = QRectF(x, 0, retry->size().width() + 10, kRowHeight);
  c.add(r);
  // With a text 40 wide, retry covers 0 to 50 and remove starts at 52.5.
  x += r.rect.width() + 2.5;
  auto remove = textBlock(u' ' + getLocalizedLabel(QStringLiteral("삭제")) + u' ', 12,
                          QColor::fromRgba(kLabelGrey), 120, 1, false, QFont::Bold);
  Element d = textElement(remove, QPointF(x + 5, (kRowHeight - remove->size().height()) / 2), Action::remove);
  d.kind = ElementKind::button;
  d.rect = QRectF(x, 0, remove->size().width() + 10, kRowHeight);
  c.add(d);
  x += d.rect.width();
  c.size = QSizeF(x, kRowHeight);
  return c;
}

Content shareButton() {
  Content c;
  Element e;
  e.kind = ElementKind::shareButton;
  e.action = Action::share;
  e.rect = QRectF(0, 0, kShareSide, kShareSide);
  c.add(e);
  c.size = e.rect.size();
  return c;
}

// Places a content with its top left at (x, y) in the layout.
void place(BubbleLayout& layout, Content&& content, qreal x, qreal y, bool swipes = true) {
  // Taken before anything is appended, so a content's own text index can be turned into one in the
  // layout.
  const int base = int(layout.elements.size());
  if (content.textIndex >= 0) layout.textElement = base + content.textIndex;
  for (Element& e : content.elements) {
    e.rect.translate(x, y);
    // Overrides whatever the helper had set. It also decides whether the hit tests undo the row's
    // scale for this element.
    e.swipes = swipes;
    layout.elements.push_back(std::move(e));
  }
  layout.addresses += content.addresses;
}

}  // namespace

bool isExceedMaxLines(const QString& text, double contentWidth) {
  if (text.isEmpty()) return false;
  // Counts the whole text at body size on a fixed width, 250 for a content width of 260, so the
  // answer doesn't depend on padding, emoji size or an earlier cut. Exactly kMaxLines lines still
  // fit.
  return TextBlock::lineCountAt(text, bubbleFont(kBodyTextSize), contentWidth - 10) > kMaxLines;
}

const Element* BubbleLayout::elementAt(const QPointF& point) const {
  // Backwards, so the topmost element answers, with or without an action. The pointer leads into
  // elements and ends with any change to that list.
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    const QPointF p = it->swipes ? unscale(point) : point;
    if (it->rect.contains(p)) return &*it;
  }
  return nullptr;
}

const Element* BubbleLayout::hitTest(const QPointF& point) const {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    // Elements without an action let the press through to what lies beneath, such as a text line
    // over its panel.
    if (it->action == Action::none) continue;
    const QPointF p = it->swipes ? unscale(point) : point;
    if (it->rect.contains(p)) return &*it;
  }
  return nullptr;
}

QPointF BubbleLayout::unscale(const QPointF& point) const {
  if (rowScale == 1) return point;
  // Rects are stored unscaled, so the point is taken back instead: with origin 400 and scale 0.8,
  // a press at 320 is looked up at 300.
  return scaleOrigin + (point - scaleOrigin) / rowScale;
}

BubbleLayout layoutBubble(const VekoChatBubble& b, const BubbleEnv& env, qreal rowWidth) {
  BubbleLayout layout;
  layout.width = rowWidth;
  // The helpers below dereference the message without asking, so a bubble without one must end
  // here, with no elements.
  if (!b.chatMessage) return layout;
  const ChatMessage& m = *b.chatMessage;
  // A bubble without a screen width is scaled by the width of its row.
  const qreal scale = bubbleScale(b.screenWidth > 0 ? b.screenWidth : rowWidth);
  const qreal W = kBaseContentWidth * scale;
  const bool emojiOnly = isOnlyEmoji(m.message);
  layout.isEmojiOnly = emojiOnly;
  layout.isMine = b.isMine;
  // Provisional: a linked box replaces this kind before the content is built.
  layout.kind = contentKindOf(m, b.imageFile);
  const bool hasLinks = !m.extras().linkdatas.empty();
  const qreal left = kItemInset + kRowSideGap;
  const qreal right = rowWidth - kItemInset - kRowSideGap;

  qreal y = 0;
  // The date pill above the first message of a day.
  const QString pill = datePillText(m, b.previousDateTime);
  if (!pill.isEmpty()) {
    auto text = textBlock(pill, 12, QColor::fromRgba(kPillInk), rowWidth, 1);
    // All parts but the text are fixed and add up to 38, so a text 80 wide makes a pill of 118,
    // centred in the row.
    const qreal w = 10 + 12 + 4 + text->size().width() + 12;
    Element e;
    e.kind = ElementKind::datePill;
    e.rect = QRectF((rowWidth - w) / 2, kPillMargin, w, kPillHeight);
    e.text = text;
    e.swipes = false;
    layout.elements.push_back(e);
    y += kPillHeight + 2 * kPillMargin;
  }

  const qreal rowTop = y + rowTopGap(b);
  // An index and not a pointer, because the vector may move its elements while the row grows.
  const int searchIndex = int(layout.elements.size());
  if (b.isSearchedItem) {
    Element frame;
    frame.kind = ElementKind::searchFrame;
    frame.color = QColor::fromRgba(kSearchHit);
    frame.swipes = false;
    layout.elements.push_back(frame);  // its rect is set at the end of the row
  }

  // Sender.
  qreal contentTop = rowTop;
  // Messages of the other side keep the avatar's space even when no avatar shows, so the bubbles
  // of a group line up.
  const qreal contentLeftOther = left + kAvatarSpace + kAvatarGap;
  if (showsSender(b)) {
    Element avatar;
    avatar.kind = ElementKind::avatar;
    avatar.action = Action::profile;
    avatar.rect = QRectF(left, rowTop, kAvatarSide, kAvatarSide);
    avatar.address = b.senderThumbUrl;
    layout.elements.push_back(avatar);
    auto name = textBlock(foundation::lib_veko_data_foundation::getUserNameFromInfomation(b.senderUser),
                          kSenderNameSize, QColor::fromRgba(kSenderNameColor),
                          std::max<qreal>(40, right - contentLeftOther), 1, true, QFont::Medium);
    layout.elements.push_back(textElement(name, QPointF(contentLeftOther, rowTop)));
    // The content moves down by the name's height; without a sender it starts at the row's top.
    contentTop = rowTop + name->size().height() + 3;
  }

  // The content.
  Content content;
  bool exceed = false;
  // The first ask looks the box up and may start a server fetch, so laying out a box message is
  // not free of side effects.
  const BoxLinkPtr box = m.extras().boxcode ? boxLinkOf(b.chatMessage) : nullptr;
  // Only a linked box takes over, ahead of image and files. Until then the message keeps its
  // ordinary content, and box may still be null, which the box case could not bear.
  if (box && box->boxLinked) layout.kind = ContentKind::box;
  switch (layout.kind) {
    case ContentKind::box:
      content = boxCardContent(b, *box, W);
      break;
    case ContentKind::image:
      content = pictureContent(b, env, W);
      break;
    case ContentKind::attachments:
      content = attachmentBlocks(b, env, W);
      break;
    case ContentKind::text:
      content = textBubble(b, env, W, scale, emojiOnly, &exceed);
      break;
  }
  // Only textBubble sets exceed; every other kind reports false.
  layout.isExceedMaxLines = exceed;
  const QSizeF cs = content.size;
  // Own content is placed from its right edge, so its size must be known first.
  const qreal contentLeft = b.isMine ? right - cs.width() : contentLeftOther;

  // The tail stands under the content, peeking out at its upper outer corner.
  if (layout.kind != ContentKind::box && (showsOtherTail(b, emojiOnly) || showsOwnTail(b, emojiOnly))) {
    Element tail;
    tail.kind = ElementKind::tail;
    tail.color = QColor::fromRgba(b.isMine ? kOwnBubble : kOtherBubble);
    tail.tag = b.isMine ? 1 : 0;
    tail.rect = b.isMine ? QRectF(contentLeft + cs.width() + kTailOverhang - kTailSide, contentTop, kTailSide,
                                  kTailSide)
                         : QRectF(contentLeft - kTailOverhang, contentTop, kTailSide, kTailSide);
    layout.elements.push_back(tail);
  }
  place(layout, std::move(content), contentLeft, contentTop);
  if (layout.kind != ContentKind::box)
    placeScheduleHint(layout, b, QRectF(QPointF(contentLeft, contentTop), cs));
  // The extents start no wider than the entry: from the left edge, and for own messages to the
  // right edge. Only pieces reaching past those edges can make the row shrink.
  qreal rowLeft = std::min(left, contentLeft);
  qreal rowRight = std::max(contentLeft + cs.width(), b.isMine ? right : contentLeft + cs.width());

  // Status and share button beside the content (the link card carries them
  // when the message has links).
  const qreal contentBottom = contentTop + cs.height();
  if (!hasLinks) {
    Content status = statusBlock(b, box.get());
    const QSizeF ss = status.size;
    qreal sx = b.isMine ? contentLeft - kStatusGap - ss.width() : contentLeft + cs.width() + kStatusGap;
    // Status and share button are aligned to the content's bottom edge, whatever its height.
    place(layout, std::move(status), sx, contentBottom - ss.height());
    qreal far = b.isMine ? sx : sx + ss.width();
    if (showsShareButton(b) || layout.kind == ContentKind::box) {
      // An empty status leaves no double gap before the button.
      const qreal gap = ss.width() > 0 ? 4 : 0;
      const qreal bx = b.isMine ? far - gap - kShareSide : far + gap;
      place(layout, shareButton(), bx, contentBottom - kShareSide);
      far = b.isMine ? bx : bx + kShareSide;
    }
    rowLeft = std::min(rowLeft, far);
    rowRight = std::max(rowRight, far);
  }
  y = contentBottom;
  if (!hasLinks) {
    qreal pillLeft = contentLeft;
    qreal pillRight = contentLeft + cs.width();
    const qreal markerBottom = placeScheduleCount(layout, b, false, y, pillLeft, pillRight);
    // Count and reactions hang from the same bottom edge, so the row goes on below the lower of
    // the two, not below their sum.
    y = std::max(markerBottom, placeReactionPill(layout, b, pillLeft, pillRight, y, W));
  }
  // With links the failed row waits until after the card, so it appears once and at the bottom.
  if (b.isFailed && !hasLinks) {
    Content failed = failedRow(b);
    const qreal fx = b.isMine ? right - failed.size.width() : contentLeft;
    y += 5;
    place(layout, std::move(failed), fx, y);
    y += 24;
  }

  // The row too wide for the entry shrinks as a whole about its outer edge.
  const qreal available = right - left;
  const qreal natural = rowRight - rowLeft;
  // A row 400 wide in 360 gets the scale 0.9. The half pixel of tolerance keeps rounding from
  // shrinking a row that fits, and the link card, placed later, doesn't count.
  if (natural > available + 0.5 && natural > 0) {
    layout.rowScale = available / natural;
    // Scaling about the outer edge keeps own rows at the right margin and others at the left.
    layout.scaleOrigin = QPointF(b.isMine ? right : left, rowTop);
  }
  if (b.isSearchedItem) {
    // Reaches 2 above the row and 2 below it, over the pill and failed row but not the link card,
    // which comes later.
    layout.elements[std::size_t(searchIndex)].rect =
        QRectF(kItemInset, rowTop - 2, rowWidth - 2 * kItemInset, y - rowTop + 4);
  }

  // The link card under the bubble row.
  if (hasLinks) {
    y += 6;
    Content card = linkCard(b, env, W);
    const QSizeF ks = card.size;
    const qreal cardLeft = b.isMine ? rowWidth - kItemInset - 16 - ks.width() : kItemInset + 44;
    place(layout, std::move(card), cardLeft, y);
    // This is the only status block of a message with links; the one beside the bubble was skipped
    // above.
    Content status = statusBlock(b, box.get());
    const QSizeF ss = status.size;
    const qreal sx = b.isMine ? cardLeft - kStatusGap - ss.width() : cardLeft + ks.width() + kStatusGap;
    place(layout, std::move(status), sx, y + ks.height() - ss.height());
    // The gap of 4 stays here even when the status is empty.
    const qreal far = b.isMine ? sx - 4 - kShareSide : sx + ss.width() + 4;
    place(layout, shareButton(), far, y + ks.height() - kShareSide);
    y += ks.height();
    qreal pillLeft = cardLeft;
    qreal pillRight = cardLeft + ks.width();
    const qreal markerBottom = placeScheduleCount(layout, b, true, y, pillLeft, pillRight);
    y = std::max(markerBottom, placeReactionPill(layout, b, pillLeft, pillRight, y, W));
    if (b.isFailed) {
      Content failed = failedRow(b);
      const qreal fx = b.isMine ? cardLeft + ks.width() - failed.size.width() : cardLeft;
      y += 5;
      place(layout, std::move(failed), fx, y);
      y += 24;
    }
  }

  // The line where the user had stopped reading.
  if (b.isLastRead) {
    auto text = textBlock(getLocalizedLabel(QStringLiteral("여기까지 읽으셨습니다.")), 14,
                          QColor::fromRgba(kPillInk), rowWidth, 1, false, QFont::Bold);
    Element e;
    e.kind = ElementKind::systemLine;
    e.rect = QRectF(0, y + kPillMargin, rowWidth, kSystemLineHeight);
    e.text = text;
    e.swipes = false;
    layout.elements.push_back(e);
    // Same rhythm as the date pill: a margin above and below the line, so the next row doesn't
    // touch it.
    y += kSystemLineHeight + 2 * kPillMargin;
  }
  if (env.isNewest) y += 16;
  // Rounded up so that the last element is not cut: 83.2 becomes 84.
  layout.height = std::ceil(y);
  return layout;
}

}  // namespace tixo::bubble
