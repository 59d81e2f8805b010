/*
 * Turns a message's reaction summary into the pill under its bubble, and sends the signed-in
 * user's own reactions to the reaction holder. The drawing side runs from shownGroups and pillText
 * into placeReactionPill, which appends elements that the two painters registered here draw later.
 * The sending side, addReaction and takeBackReaction, posts through the holder and calls
 * announceChange once the answer holds records. Neither operation edits the summary or the pill
 * directly: a change becomes visible through the room's refresh and a new layout.
 */
#include "bubble/bubble_reactions.h"

#include "bubble/bubble_paint.h"
#include "bubble/bubble_style.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "state/emotion_interface_provider.h"
#include "state/veko_interface_provider.h"

#include <QPainter>

#include <algorithm>

namespace tixo::bubble {

namespace {

// The pill: black at 12 % for its ground and its 1-wide edge.
const QColor kPillShade(0, 0, 0, 31);
constexpr QRgb kPillTextColor = 0xFFFCFCFE;
constexpr qreal kPillTextSize = 15;
constexpr qreal kPillPadLeft = 4;
constexpr qreal kPillPadTop = 2;
constexpr qreal kPillPadRight = 1;
constexpr qreal kPillPadBottom = 4;
constexpr qreal kPillSpacing = 1;
constexpr qreal kPillGap = 5;       // under the content
constexpr qreal kOtherIndent = 10;  // before the pill of another member's message
constexpr qreal kOwnIndent = 8;     // after the pill of an own message
// The check mark's circle in the pill (radius 8) and its check (12).
constexpr qreal kCheckSide = 16;
// Travels to paintCheck in the element's radius field, which for a check means the icon's side and
// not the circle's radius.
constexpr qreal kCheckIcon = 12;
constexpr qreal kCheckAfter = 3;

// Falls back to "0" when nobody is signed in, so callers always have a code to compare or send.
QString myCode() {
  const UserPtr& me = VEKO_INTERFACE_INSTANCE().userinfo;
  return me ? me->userCode : QStringLiteral("0");
}

void paintPill(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kPillShade, 1));
  p.setBrush(kPillShade);
  // The 1-wide pen is centred on the path, so the half-unit inset keeps the whole edge inside the
  // element's rect.
  const QRectF r = e.rect.adjusted(0.5, 0.5, -0.5, -0.5);
  // The layout asks for a radius of 80, more than a usual pill is high; capping it at half the
  // height gives round ends. A rect 26 high is 25 after the inset, so the radius becomes 12.5.
  const qreal radius = std::min(e.radius, r.height() / 2);
  p.drawRoundedRect(r, radius, radius);
  p.restore();
}

void paintCheck(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(e.color);
  p.drawEllipse(e.rect);
  // Without a stored icon side the check takes three quarters of the circle: a circle 16 wide gets
  // an icon of 12.
  const qreal icon = e.radius > 0 ? e.radius : e.rect.width() * 0.75;
  const QPixmap check = bubbleIcon(QStringLiteral("check"), Qt::white, icon);
  // The source rect spans the whole pixmap in its own pixels, so a pixmap with more pixels than
  // the icon's side is scaled down to the target instead of being cropped.
  p.drawPixmap(QRectF(e.rect.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), check,
               QRectF(QPointF(0, 0), check.size()));
  p.restore();
}

void installPainters() {
  // The static's initializer runs once, on the first call; later layouts pay only for the check.
  // placeReactionPill calls this before it appends an element of either kind, so no such element
  // exists without its painter.
  static const bool installed = [] {
    setElementPainter(ElementKind::reactionPill, paintPill);
    setElementPainter(ElementKind::reactionCheck, paintCheck);
    return true;
  }();
  Q_UNUSED(installed);
}

std::shared_ptr<TextBlock> pillTextBlock(const QString& text) {
  TextBlock::Options o;
  o.font = bubbleFont(kPillTextSize);
  o.color = QColor::fromRgba(kPillTextColor);
  o.width = 400;
  o.maxLines = 1;
  return std::make_shared<TextBlock>(text, o);
}

// The room's follow-up of a stored change: the task to the members and a
// rebuild of the open room.
void announceChange() {
  // With no open room state the follow-up is skipped, yet the operation that called this still
  // reports success.
  if (auto* room = VEKO_INTERFACE_INSTANCE().chatInterfaceKey.stateAs<VekoChatInterfaceStateApi>()) {
    room->sendEmotionUpdateTask();
    room->refresh();
  }
}

}  // namespace

const QList<ReactionChoice>& reactionChoices() {
  static const QList<ReactionChoice> choices = {
      {kHeart, QStringLiteral("사랑해")},
      {QStringLiteral("\U0001F44D"), QStringLiteral("멋져요")},
      {kCheckMark, QStringLiteral("확인")},
      {QStringLiteral("\U0001F606"), QStringLiteral("재밌어요")},
      {QStringLiteral("\U0001F632"), QStringLiteral("놀랐어요")},
      {QStringLiteral("\U0001F622"), QStringLiteral("슬퍼요")},
  };
  return choices;
}

// The comparison is exact. The same holds wherever expressions are matched here, so a heart sent
// without its U+FE0F selector would not count as kHeart.
bool isCheckMark(const QString& expression) { return expression == kCheckMark; }

bool hasEmotion(const QList<EmotionGroup>& summary, const QString& expression, const QString& myCode) {
  return std::any_of(summary.begin(), summary.end(), [&](const EmotionGroup& g) {
    return g.expression == expression && g.usercodes.contains(myCode);
  });
}

// Keeps the table's order and returns an empty list once the user has given all the symbols.
QList<ReactionChoice> offeredChoices(const QList<EmotionGroup>& summary, const QString& myCode) {
  QList<ReactionChoice> out;
  for (const ReactionChoice& c : reactionChoices())
    if (!hasEmotion(summary, c.expression, myCode)) out << c;
  return out;
}

QString emotionInfoText(const QString& expression) {
  tixo::Json list = tixo::Json::array();
  list.push_back(tixo::Json{{"expression", expression.toStdString()}});
  return QString::fromStdString(tixo::jsonText(list));
}

QList<EmotionGroup> shownGroups(const QList<EmotionGroup>& summary) {
  QList<EmotionGroup> out;
  for (const EmotionGroup& g : summary)
    if (!g.usercodes.isEmpty()) out << g;
  return out;
}

// An empty result is meaningful for the check mark with a single user: placeReactionPill then adds
// the icon and no text element. With three users the check gives " 3 ", while another symbol gives
// the symbol followed by "3 ".
QString pillText(const EmotionGroup& group) {
  const qsizetype n = group.usercodes.size();
  if (isCheckMark(group.expression)) return n > 1 ? u' ' + QString::number(n) + u' ' : QString();
  return group.expression + (n >= 2 ? QString::number(n) + u' ' : QString());
}

// User codes go in, not just the counts, so one member replacing another changes the text even
// though the number stays the same. Two users a and b on a symbol give "symbol:a,b;". Groups
// without users are skipped as in shownGroups, so gaining or losing an empty group causes no new
// layout.
QString reactionSignature(const QList<EmotionGroup>& summary) {
  QString out;
  for (const EmotionGroup& g : summary) {
    if (g.usercodes.isEmpty()) continue;
    out += g.expression + u':' + g.usercodes.join(u',') + u';';
  }
  return out;
}

// Works in two passes: it measures the items and assigns wrapped line origins first, because the
// ground's size and, for own messages, its left edge depend on the widest line. Only then are
// elements appended. The layout is untouched when there is nothing to show.
qreal placeReactionPill(BubbleLayout& layout, const VekoChatBubble& b, qreal contentLeft, qreal contentRight,
                        qreal top, qreal maxWidth) {
  const QList<EmotionGroup> groups = shownGroups(b.reactionSummary);
  if (groups.isEmpty()) return top;
  installPainters();

  // The items in one wrapping line, first at their own origin.
  struct Item {
    Element element;
    Element check;
    bool hasCheck = false;
    bool hasText = false;
    qreal width = 0;
    qreal height = 0;
  };
  std::vector<Item> items;
  for (const EmotionGroup& g : groups) {
    Item item;
    const QString text = pillText(g);
    if (isCheckMark(g.expression)) {
      item.hasCheck = true;
      item.check.kind = ElementKind::reactionCheck;
      item.check.color = QColor::fromRgba(0xFF4CAF50);
      item.check.radius = kCheckIcon;
      item.check.rect = QRectF(0, 0, kCheckSide, kCheckSide);
      item.width = kCheckSide;
      item.height = kCheckSide;
    }
    if (!text.isEmpty()) {
      auto block = pillTextBlock(text);
      item.hasText = true;
      item.element.kind = ElementKind::text;
      item.element.text = block;
      // The text starts where the circle ends, at 16 for a check mark and at 0 for other symbols;
      // the leading space from pillText makes the gap between circle and number.
      item.element.rect = QRectF(QPointF(item.width, 0), block->size());
      item.width += block->size().width();
      item.height = std::max(item.height, block->size().height());
    }
    if (item.hasCheck) item.width += kCheckAfter;
    items.push_back(std::move(item));
  }
  // The floor of one check circle keeps the wrapping width positive when maxWidth is tiny.
  const qreal inner = std::max<qreal>(kCheckSide, maxWidth - kPillPadLeft - kPillPadRight);
  qreal x = 0;
  qreal y = 0;
  qreal lineHeight = 0;
  qreal widest = 0;
  std::vector<QPointF> origins;
  for (const Item& item : items) {
    // The x > 0 test keeps an item wider than the line from wrapping before anything stands on it,
    // which would leave an empty line above. With an inner width of 100 and three items 40 wide, x
    // runs 0, 41, 82; the third would end at 122, so it starts the next line.
    if (x > 0 && x + item.width > inner) {
      y += lineHeight + kPillSpacing;
      x = 0;
      lineHeight = 0;
    }
    origins.emplace_back(x, y);
    x += item.width + kPillSpacing;
    widest = std::max(widest, x - kPillSpacing);
    lineHeight = std::max(lineHeight, item.height);
  }
  const qreal innerHeight = y + lineHeight;
  const QSizeF size(kPillPadLeft + widest + kPillPadRight, kPillPadTop + innerHeight + kPillPadBottom);
  // An own pill is placed from its right edge: with contentRight at 300 and a pill 86 wide, left
  // is 300 - 8 - 86 = 206.
  const qreal left = b.isMine ? contentRight - kOwnIndent - size.width() : contentLeft + kOtherIndent;
  const qreal pillTop = top + kPillGap;

  Element ground;
  ground.kind = ElementKind::reactionPill;
  // The action sits on the ground alone, whose rect covers the whole pill; the items on top are
  // given none.
  ground.action = Action::reactions;
  ground.rect = QRectF(QPointF(left, pillTop), size);
  ground.radius = 80;
  layout.elements.push_back(ground);
  for (std::size_t i = 0; i < items.size(); ++i) {
    Item& item = items[i];
    // Each item stands centred on its line's height.
    const QPointF at(left + kPillPadLeft + origins[i].x(), pillTop + kPillPadTop + origins[i].y());
    if (item.hasCheck) {
      item.check.rect.translate(at + QPointF(0, (lineHeight - kCheckSide) / 2));
      layout.elements.push_back(item.check);
    }
    if (item.hasText) {
      item.element.rect.translate(at + QPointF(0, (lineHeight - item.element.rect.height()) / 2));
      layout.elements.push_back(item.element);
    }
  }
  return pillTop + size.height();
}

QString ownReactionCode(const ChatMessage& message, const QString& expression, const QString& myCode) {
  const QString key = QStringLiteral("expression");
  // One record can carry several entries, so a match on any of them returns the code of the whole
  // record. The first match wins.
  for (const EmotionPtr& e : EMOTION_INTERFACE_INSTANCE().getList(message.roomcode, message.code)) {
    if (e->usercode != myCode) continue;
    for (const EmotionInfoEntry& entry : std::as_const(e->emotioninfo))
      if (models::model_emotion::infoValue(entry, key) == expression) return e->emotioncode;
  }
  return {};
}

// Message and expression are taken by value because the coroutine suspends: references could
// outlive the caller's objects.
QCoro::Task<bool> addReaction(ChatMessagePtr message, QString expression) {
  if (!message) co_return false;
  // The table is consulted for the log label alone; an expression outside it is still sent.
  for (const ReactionChoice& c : reactionChoices())
    if (c.expression == expression) tixoDebugCIF(c.logLabel);
  auto posting = EMOTION_INTERFACE_INSTANCE().setEmotionAsList(
      QStringLiteral("insert"), myCode(), message->code, emotionInfoText(expression), message->roomcode);
  QList<EmotionPtr> answer;
  try {
    // A failure carried by the task is rethrown at the await, which is why the await stands inside
    // the try.
    answer = co_await posting;
  } catch (const std::exception& e) {
    // An unreadable answer changes nothing, as a refused one does.
    tixoDebugCIF(QStringLiteral("setEmotion ERROR: ") + QString::fromUtf8(e.what()));
    co_return false;
  }
  // An empty answer counts as a refusal, so the room is neither told nor rebuilt.
  if (answer.isEmpty()) co_return false;
  tixo::Json list = tixo::Json::array();
  for (const EmotionPtr& e : std::as_const(answer)) list.push_back(e->toJson());
  tixoDebugCIF(QStringLiteral("setEmotion: ") + QString::fromStdString(tixo::jsonText(list)));
  announceChange();
  co_return true;
}

QCoro::Task<bool> takeBackReaction(ChatMessagePtr message, QString expression) {
  if (!message) co_return false;
  // Read once, so the lookup and the request use the same user even if the login changes during
  // the wait.
  const QString me = myCode();
  const QString code = ownReactionCode(*message, expression, me);
  if (code.isEmpty()) co_return false;
  auto posting = EMOTION_INTERFACE_INSTANCE().setEmotionAsList(QStringLiteral("modify"), me, message->code,
                                                               emotionInfoText(expression), message->roomcode,
                                                               QStringLiteral("Y"), code);
  QList<EmotionPtr> answer;
  try {
    answer = co_await posting;
  } catch (const std::exception& e) {
    tixoDebugCIF(QStringLiteral("setEmotion ERROR: ") + QString::fromUtf8(e.what()));
    co_return false;
  }
  if (answer.isEmpty()) co_return false;
  announceChange();
  co_return true;
}

}  // namespace tixo::bubble
