/*
 * Turns messages and room facts into what the chat list draws. builder_MSGI() fills one bubble
 * from a message, its neighbours and the lookups in the context, while layoutWelcome() places the
 * picture and the text that welcomeText() picks. The message list runs from newest to oldest, so
 * index + 1 is the earlier message and index - 1 the later one.
 */
#include "chatroom/chat_room_items.h"

#include "bubble/bubble_style.h"
#include "foundation/date_format.h"
#include "foundation/labels.h"

namespace tixo::chatroom {

namespace {

const QString kPolite = QStringLiteral(
    "“바른 말, 고운 말”을 사용해 주세요. 저희 ’주식회사 다솜빛‘은 ‘건전하고 따뜻한 소통문화 만들기’에 힘쓰고 "
    "있습니다. 여러분도 동참해 주시기를 부탁드립니다. 감사합니다.");

std::optional<tixo::DateTime> labelTime(const ChatMessage& m) {
  return foundation::lib_veko_data_foundation::GetDateTimeFromString(m.utctime());
}

QString firstImageFile(const ChatMessage& m) {
  const ChatMessage::EntryList& images = m.extras().attachedImages;
  if (images.empty()) return {};
  return bubble::jsonText(images.front(), "file");
}

// The width of 200 must match the text rectangles in layoutWelcome(), because the wrapping, and
// with it the height used there, depends on it. Text past 20 lines is elided.
std::shared_ptr<bubble::TextBlock> welcomeBlock(const QString& text, const QColor& color,
                                                QFont::Weight weight, Qt::Alignment alignment) {
  bubble::TextBlock::Options o;
  o.font = bubble::bubbleFont(12, weight);
  o.color = color;
  o.width = 200;
  o.maxLines = 20;
  o.elide = true;
  o.alignment = alignment;
  return std::make_shared<bubble::TextBlock>(text, o);
}

}  // namespace

bool isOwnMessage(const ChatMessage& message) { return models::model_user::isMyCode(message.usercode); }

// Searches from the newest message on and skips null entries. An empty code, or a parent that
// isn't in the list, gives null.
ChatMessagePtr getParentMessage(const ChatMessageList& messages, const QString& parentCode) {
  if (parentCode.isEmpty()) return nullptr;
  for (const ChatMessagePtr& m : messages) {
    if (m && m->code == parentCode) return m;
  }
  return nullptr;
}

// An index outside the list gives a default bubble without a message. The lookups in the context
// are optional: without pickUser the sender stays null and the thumbnail address empty.
bubble::VekoChatBubble builder_MSGI(const ChatMessageList& messages, int index, const ItemContext& context) {
  bubble::VekoChatBubble b;
  if (index < 0 || index >= messages.size()) return b;
  const ChatMessagePtr& m = messages.at(index);
  const int count = int(messages.size());
  b.chatMessage = m;
  b.key = QStringLiteral("msgCode:") + m->code;
  b.callbacks = context.callbacks;
  b.isMine = isOwnMessage(*m);
  b.isFailed = m->isFailed;
  b.screenWidth = context.screenWidth;
  b.imageFile = firstImageFile(*m);
  b.hasOpenMedia = !m->extras().attachedImages.empty() || !m->extras().attachedVideos.empty();
  b.senderUser = context.pickUser ? context.pickUser(m->usercode) : nullptr;
  b.senderThumbUrl = b.senderUser ? b.senderUser->userImageThumb : QString();
  const QString& parent = m->extras().parent;
  if (!parent.isEmpty()) {
    // When the context brings its own lookup, its answer is final: a null from it doesn't fall
    // back to the list.
    b.parentMessage = context.findMessage ? context.findMessage(parent) : getParentMessage(messages, parent);
    if (b.parentMessage && context.pickUser) b.parentSender = context.pickUser(b.parentMessage->usercode);
  }
  if (index + 1 < count) b.previousDateTime = labelTime(*messages.at(index + 1));
  std::optional<tixo::DateTime> neighbour;
  // The later message counts only if it stands on the same side, own or not own. Sender codes
  // aren't compared, so two different people in a row still count as neighbours.
  if (index > 0 && isOwnMessage(*messages.at(index - 1)) == b.isMine)
    neighbour = labelTime(*messages.at(index - 1));
  b.timeLabel = foundation::lib_veko_data_foundation::vekoChatTimeFormat(*labelTime(*m), neighbour);
  b.isLastRead = !context.lastReadCode.isEmpty() && context.lastReadCode == m->code;
  b.gifplayTimeFlag = bubble::gifPlayTimeFlagOf(*m);
  b.isSearchedItem = context.searchHits.contains(m->code);
  // True when the earlier message has the same sender, but never at either end of the list: of 5
  // messages only indexes 1 to 3 can qualify.
  b.isSameUserMessage =
      count > 2 && index > 0 && index < count - 1 && messages.at(index + 1)->usercode == m->usercode;
  return b;
}

// The privateType picks the text; for "0" and "3" a roomType of "1" adds the group's name. An
// unknown type gives an empty string, which layoutWelcome() takes as nothing to draw.
QString welcomeText(const WelcomeFacts& f) {
  const QString hello = getLocalizedLabel(QStringLiteral("hello"));
  if (f.privateType == QLatin1String("0") || f.privateType == QLatin1String("3")) {
    if (f.roomType == QLatin1String("1")) {
      return hello + QStringLiteral("! ") + f.userDesc + QStringLiteral(" 님, 이 방은 \"") + f.groupName +
             QStringLiteral("\" 에서 운영(배정 및 퇴장) 관리하는 채팅 방입니다.\n\n") + kPolite;
    }
    return hello + QStringLiteral("! ") + f.userDesc + QStringLiteral(" 님, ") + kPolite;
  }
  if (f.privateType == QLatin1String("1")) return f.userDesc + QStringLiteral(" 님의 개인 방입니다.");
  if (f.privateType == QLatin1String("2")) {
    return hello + QStringLiteral("! ") + f.userName +
           QStringLiteral(
               " 님. 이 방은 벤지기 방입니다. '벤' 이용 중 발견된 불편사항을 메시지로 남겨주세요.");
  }
  return {};
}

// Stacks the elements downwards with y as the running position. For type "0" and a row of 400, the
// picture of 300 sits at x 50, y 120, and the text starts at x 100, y 436 (120 + 300 + 16). For
// type "1" the picture is 200 wide and the text starts at y 330.
bubble::BubbleLayout layoutWelcome(const WelcomeFacts& f, qreal rowWidth) {
  using bubble::Element;
  using bubble::ElementKind;
  bubble::BubbleLayout layout;
  layout.width = rowWidth;
  const QString text = welcomeText(f);
  qreal y = 0;
  if (!text.isEmpty()) {
    const bool group = f.privateType == QLatin1String("0") || f.privateType == QLatin1String("3");
    const qreal side = group ? 300 : 200;
    y += 120;
    Element picture;
    picture.kind = ElementKind::welcomePicture;
    picture.rect = QRectF((rowWidth - side) / 2, y, side, side);
    picture.radius = 16;
    picture.swipes = false;
    layout.elements.push_back(picture);
    y += side + (group ? 16 : 10);
    const QColor grey = QColor::fromRgba(bubble::kLabelGrey);
    std::shared_ptr<bubble::TextBlock> block;
    if (f.privateType == QLatin1String("2")) {
      block = welcomeBlock(text, Qt::black, QFont::ExtraLight, Qt::AlignLeft);
    } else {
      block = welcomeBlock(text, grey, QFont::Light,
                           f.privateType == QLatin1String("1") ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    Element e;
    e.kind = ElementKind::text;
    e.rect = QRectF((rowWidth - 200) / 2, y, 200, block->size().height());
    e.text = block;
    e.swipes = false;
    layout.elements.push_back(e);
    y += block->size().height();
    // A text block has one alignment for all its lines, so the right-aligned thanks need a block
    // of their own, set directly below the text.
    if (f.privateType == QLatin1String("2")) {
      auto thanks = welcomeBlock(QStringLiteral("감사합니다."), Qt::black, QFont::ExtraLight, Qt::AlignRight);
      Element t;
      t.kind = ElementKind::text;
      t.rect = QRectF((rowWidth - 200) / 2, y, 200, thanks->size().height());
      t.text = thanks;
      t.swipes = false;
      layout.elements.push_back(t);
      y += thanks->size().height();
    }
  }
  // Added even when there is no text, so an empty welcome still takes a height of 16.
  y += 16;
  layout.height = y;
  return layout;
}

}  // namespace tixo::chatroom
