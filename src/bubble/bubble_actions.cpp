/*
 * Shows the action menu of a chat bubble and carries out what was picked.
 * showPopupMenuInChatInterface builds the entries and reaction choices, pops up a BubbleActionMenu
 * and waits for its closed signal; the menu itself just records the choice and hides. Afterwards a
 * reaction is sent on its own, while an entry's key goes to runBubbleAction, which leads to a
 * callback or to the schedule, copy or share coroutine. One static pointer holds the open menu, so
 * a second cannot open over it, and a static list records the waiting notices shown.
 */
#include "bubble/bubble_actions.h"

#include "api/download_cached.h"
#include "api/upload_paths.h"
#include "bubble/bubble_reactions.h"
#include "bubble/bubble_style.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/date_format.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/model_user.h"
#include "platform/share_sheet.h"
#include "schedule/schedule_extraction.h"
#include "state/emotion_interface_provider.h"
#include "state/model_chat_message_pool.h"
#include "state/veko_interface_provider.h"
#include "widgets/chat_share.h"
#include "widgets/lib_veko_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace tixo::bubble {

namespace {

using models::model_chat_message::kContentArchive;
using models::model_chat_message::kContentDocument;
using models::model_chat_message::kContentSound;
using models::model_chat_message::kContentVideo;

const QString kWaitingText = QStringLiteral("일정 정보를 찾고있습니다. 잠시만 기다려주세요.");
constexpr tixo::Millis kWaitingSnackTime{1000};
constexpr QRgb kDividerGrey = 0x40000000;  // grey at 25 %
// Together these give a row's least width: 16 + 180 + 8 + 20 + 16 = 240. At that width the label
// gets 240 - 32 - 20 - 8 = 180; a wider menu gives the extra to the label.
constexpr int kLabelBox = 180;
constexpr int kIconSide = 20;
constexpr int kSidePad = 16;

// Returns a reference to the pointer, so callers both read and assign it. The menu's constructor
// sets it; hideEvent or the destructor clears it.
BubbleActionMenu*& openMenu() {
  static BubbleActionMenu* menu = nullptr;
  return menu;
}

// Filled by tellWaiting and read or emptied through the two functions at the end; nothing else
// trims it.
QStringList& notices() {
  static QStringList list;
  return list;
}

// With nobody logged in this is "0", not an empty text, so the empty check in actionMenuEntries
// does not catch that case; the comparison with the message's usercode decides.
QString myCode() {
  const UserPtr& me = VEKO_INTERFACE_INSTANCE().userinfo;
  return me ? me->userCode : QStringLiteral("0");
}

// The outline is rounded to whole pixels and a region has no partial coverage, so the corners are
// cut hard, without smoothing.
QRegion roundedMask(const QSize& size, int radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
  return QRegion(path.toFillPolygon().toPolygon());
}

// A full-width grey line.
class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(kDividerGrey)); }
};

// A tap target: the pressed shade while down, the action on a release
// inside.
class Tappable : public QWidget {
 public:
  Tappable(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }

 protected:
  // Accepting the press makes this widget receive the matching release, and keeps the click from
  // passing on to the menu behind it.
  void mousePressEvent(QMouseEvent* e) override {
    pressed_ = true;
    update();
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Dragging off before letting go cancels the tap: the release still arrives here, but its
    // position is outside rect().
    const bool inside = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    update();
    e->accept();
    // The action comes last because it hides the menu this widget belongs to; the pressed state is
    // already reset by then.
    if (inside && onTap_) onTap_();
  }
  // shaded() also depends on the pointer being over the widget, so entering and leaving must
  // repaint.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
  bool shaded() const { return pressed_ || underMouse(); }

 private:
  std::function<void()> onTap_;
  bool pressed_ = false;
};

// One reaction choice: 24-point characters, or the check icon in its circle.
class ReactionButton : public Tappable {
 public:
  ReactionButton(QString expression, std::function<void()> onTap, QWidget* parent)
      : Tappable(std::move(onTap), parent), expression_(std::move(expression)) {
    setObjectName(QStringLiteral("reaction_choice"));
    setAccessibleName(expression_);
    // Square, 36 by 36, with 6 units round the 24-unit circle or character on each side.
    setFixedSize(24 + 12, 36);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (shaded()) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, 16));
      p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    if (isCheckMark(expression_)) {
      // In the 36-unit square the centre is 18, so the circle spans 6 to 30 and the 18-unit check
      // spans 9 to 27. The source rectangle is the pixmap's full size, so an icon rendered with
      // more pixels is scaled down into place.
      const QRectF circle(QPointF(width() / 2.0 - 12, height() / 2.0 - 12), QSizeF(24, 24));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(0xFF4CAF50));
      p.drawEllipse(circle);
      const QPixmap check = bubbleIcon(QStringLiteral("check"), Qt::white, 18);
      p.drawPixmap(QRectF(circle.center() - QPointF(9, 9), QSizeF(18, 18)), check,
                   QRectF(QPointF(0, 0), check.size()));
      return;
    }
    p.setFont(bubbleFont(24));
    p.drawText(rect(), Qt::AlignCenter, expression_);
  }

 private:
  QString expression_;
};

// One entry: the label on the left in a 180-wide box, the icon on the right.
class EntryRow : public Tappable {
 public:
  EntryRow(const ActionMenuEntry& entry, bool isLast, std::function<void()> onTap, QWidget* parent)
      : Tappable(std::move(onTap), parent), entry_(entry), isLast_(isLast) {
    setObjectName(QStringLiteral("bubble_menu_") + entry.key);
    setAccessibleName(entry.label);
    // Each row but the last is one unit taller to hold its divider. paintEvent keeps shade, label
    // and icon within kRowHeight, so they sit alike in every row.
    setFixedHeight(BubbleActionMenu::kRowHeight + (isLast ? 0 : 1));
    setMinimumWidth(kSidePad + kLabelBox + 8 + kIconSide + kSidePad);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int line = BubbleActionMenu::kRowHeight;
    if (shaded()) p.fillRect(QRect(0, 0, width(), line), QColor(0, 0, 0, 10));
    p.setFont(widgets::lib_veko_ui::vekoFont(14));
    p.setPen(Qt::black);
    const QRect textBox(kSidePad, 5, width() - 2 * kSidePad - kIconSide - 8, line - 10);
    // A label too long for its box is cut with an ellipsis at the right instead of running under
    // the icon.
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(entry_.label, Qt::ElideRight, textBox.width()));
    const QPixmap icon = bubbleIcon(entry_.icon, Qt::black, kIconSide);
    p.drawPixmap(QRectF(width() - kSidePad - kIconSide, (line - kIconSide) / 2.0, kIconSide, kIconSide), icon,
                 QRectF(QPointF(0, 0), icon.size()));
    if (!isLast_) p.fillRect(QRect(0, line, width(), 1), QColor::fromRgba(kDividerGrey));
  }

 private:
  ActionMenuEntry entry_;
  bool isLast_;
};

// The QWidgetAction takes ownership of the widget and is itself a child of the menu, so deleting
// the menu frees both. That is why rows can be created without a parent.
QWidgetAction* widgetAction(QMenu* menu, QWidget* widget) {
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(widget);
  return action;
}

// The waiting notice of a running extraction: a 1 s bar near the top of the
// room's window on the desktop, a short toast at the top elsewhere.
void tellWaiting(QWidget* anchor) {
  // Recorded before the platform and window checks, so the list also holds a notice that found no
  // window to appear in.
  notices() << kWaitingText;
  if (!tixo::platform::isDesktop()) {
    widgets::lib_veko_ui::toastInfo(kWaitingText, widgets::lib_veko_ui::ToastGravity::top);
    return;
  }
  QWidget* window = anchor ? anchor->window() : nullptr;
  if (!window) return;
  auto* bar = new QLabel(kWaitingText, window);
  bar->setObjectName(QStringLiteral("bubble_waiting_snack_bar"));
  bar->setTextFormat(Qt::PlainText);
  bar->setWordWrap(true);
  bar->setFont(widgets::lib_veko_ui::vekoFont(14));
  bar->setStyleSheet(QStringLiteral(
      "QLabel { background: #323232; color: white; border-radius: 6px; padding: 12px 16px; }"));
  // With x at 20, a width of the window less 40 leaves 20 on both sides. The width is fixed before
  // adjustSize, so the height fits the wrapped text and can be used to place the bar.
  bar->setFixedWidth(std::max(0, window->width() - 40));
  bar->adjustSize();
  // Puts the bar's lower edge 120 below the window's top: a bar 44 high starts at 76. One higher
  // than 120 starts at 0.
  bar->move(20, std::max(0, 120 - bar->height()));
  bar->show();
  bar->raise();
  tixo::Timer::singleShot(kWaitingSnackTime, bar, [bar] { bar->deleteLater(); });
}

QCoro::Task<> runSchedule(ActionMenuContext c) {
  ChatMessagePtr m = c.message;
  QList<VekoSchedulePtr> schedules;
  try {
    // A failed lookup is logged and counts as no schedules. If the message is still being
    // processed, the user then gets the waiting notice.
    schedules = models::model_chat_message::getSchedulesFromPool(*m);
  } catch (const std::exception& e) {
    tixoDebugCIF(QStringLiteral("getSchedulesFromPool: ") + QString::fromUtf8(e.what()));
  }
  // Both conditions are needed: a message that already has schedules opens them even while
  // processing goes on.
  if (schedules.isEmpty() && m->isProcessing) {
    tellWaiting(c.anchor);
    co_return;
  }
  // A message with schedules opens their list; one without starts the
  // extraction (both are the extraction's first steps).
  schedule::schedule_extraction::BubbleLink link;
  link.bubble = c.anchor;
  link.rebuild = c.rebuild;
  auto extracting =
      schedule::schedule_extraction::extractSchedules(m, schedule::schedule_extraction::Trigger::menu, link);
  co_await extracting;
}

// Copies the message text, or, when pictures are attached, the first picture alone; the text and
// further pictures are then left out.
QCoro::Task<> copyToClipboard(ActionMenuContext c) {
  const ChatMessagePtr m = c.message;
  const ChatMessage::EntryList& images = m->extras().attachedImages;
  if (images.empty()) {
    QGuiApplication::clipboard()->setText(m->message);
    co_return;
  }
  const QString address = jsonText(images.front(), "file");
  // Watched separately because the bubble may disappear during the download. The copy itself does
  // not need it, only the confirmation does.
  QPointer<QWidget> anchor = c.anchor;
  auto caching = api::dio_helper::getCachedFileFromUrl(address);
  const std::optional<QString> file = co_await caching;
  // Without a cached file the clipboard keeps its former content and no confirmation appears.
  if (!file || file->isEmpty()) co_return;
  if (tixo::platform::isDesktop()) {
    auto* mime = new QMimeData();
    // The desktop gets a link to the cached file, so it can be pasted as a file; other platforms
    // get the decoded picture. The clipboard takes ownership of the mime object.
    mime->setUrls({QUrl::fromLocalFile(*file)});
    QGuiApplication::clipboard()->setMimeData(mime);
    if (!QGuiApplication::clipboard()->mimeData() || !QGuiApplication::clipboard()->mimeData()->hasUrls())
      co_return;  // the clipboard refused it
  } else {
    QImage image(*file);
    if (!image.isNull()) QGuiApplication::clipboard()->setImage(image);
  }
  if (!anchor) co_return;
  QWidget* room = anchor->window();
  const QSize screen = room ? room->size() : QSize();
  QSizeF box(100, 100);
  if (screen.isEmpty()) {
    tixoDebugPrint(QStringLiteral("MediaQuery 접근 실패: no window"));
    box = QSizeF(300, 300);
  }
  const QString label = getLocalizedLabel(QStringLiteral("copy_action"));
  // For a window 400 wide, x is 400 * 0.5 - 50 = 150, where a box 100 wide sits centred. The snack
  // is detached, so the copy action ends without waiting for it.
  tixo::detach(widgets::lib_veko_ui::showVekoCommonTextSnack(
                   anchor, label, box, QPointF(screen.width() * 0.5 - 50, screen.height() * 0.5)),
               QStringLiteral("bubble: copied"));
}

// Takes its text by value because it runs detached: the coroutine must own it after the caller has
// returned. A failed share is logged and goes no further.
QCoro::Task<> shareTextToSheet(QString text) {
  tixo::platform::ShareRequest request;
  request.text = std::move(text);
  try {
    auto sharing = tixo::platform::shareSheet().share(std::move(request));
    co_await sharing;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("공유 실패 : ") + QString::fromUtf8(e.what()));
  }
}

// Handles one file per call and catches its failure here, so one failed download does not stop the
// others started beside it.
QCoro::Task<> saveOne(QString address, QString name) {
  try {
    auto saving = api::dio_helper::downloadAndSaveFile_with_Caching(std::move(address), std::move(name));
    co_await saving;
  } catch (const std::exception& e) {
    // The download reports its own failure to the user.
    tixoDebugCIF(QStringLiteral("share save: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> runShare(ActionMenuContext c) {
  const ChatMessagePtr m = c.message;
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  auto sharing = socket::api_chatDrive::shareTofriend(c.anchor.data(), me, std::nullopt, m);
  const std::optional<bool> answer = co_await sharing;
  // Only "another application" (phones) goes on; a send inside the system
  // or a closed page ends here.
  if (!answer || !*answer) co_return;
  // Worked out after the dialog has answered, from the message as it is then.
  const SharePlan plan = sharePlanOf(*m, c.imageFile);
  switch (plan.followUp) {
    case ShareFollowUp::saveImage: {
      const QString time = getLocalTimeFormatString(tixo::DateTime::now().toString());
      tixo::detach(saveOne(c.imageFile, savedPictureName(m->username, time)),
                   QStringLiteral("bubble: share picture"));
      break;
    }
    case ShareFollowUp::saveAttachments:
      // Saves every attachment of the planned kind, and only that kind. The downloads are detached
      // and may overlap or finish in another order.
      for (const tixo::Json& entry : m->attachmentsOfKind(plan.kind)) {
        // Stays empty when the entry has no "infomation" object; the download is then started with
        // an empty name.
        QString name;
        const auto info = entry.find("infomation");
        if (info != entry.end() && info->is_object()) name = jsonText(*info, "filename");
        tixo::detach(saveOne(jsonText(entry, "file"), name), QStringLiteral("bubble: share file"));
      }
      break;
    case ShareFollowUp::shareLinks: {
      QString text;
      // One address per line, each followed by a line break, the last included.
      for (const tixo::Json& link : m->extras().linkdatas) text += jsonText(link, "url") + u'\n';
      tixo::detach(shareTextToSheet(text), QStringLiteral("bubble: share links"));
      break;
    }
    case ShareFollowUp::shareText:
      tixo::detach(shareTextToSheet(m->message), QStringLiteral("bubble: share text"));
      break;
  }
}

}  // namespace

// Gives the rows in display order. It also changes the message: null and deleted schedules are
// removed from its own list, so that the label below depends on live ones. Someone else's message
// gets four entries: reply, copy, notice and share.
QList<ActionMenuEntry> actionMenuEntries(ChatMessage& message, const QString& myCode) {
  QList<ActionMenuEntry> out;
  QList<VekoSchedulePtr>& schedules = message.editExtras().vekoSchedule;
  schedules.removeIf([](const VekoSchedulePtr& s) { return !s || s->isDeleted; });
  const bool own = !myCode.isEmpty() && message.usercode == myCode;
  // hasSchedule has three states. Unset and true both offer the entry; only an explicit false
  // hides it. While processing runs the entry is withheld, so a second extraction is not started
  // from here.
  if (own && message.hasSchedule != std::optional<bool>(false) && !message.isProcessing) {
    out << ActionMenuEntry{
        kActionSchedule,
        getLocalizedLabel(schedules.isEmpty() ? QStringLiteral("schedule_check_action")
                                              : QStringLiteral("schedule_register_action")),
        QStringLiteral("calendar_month")};
  }
  out << ActionMenuEntry{kActionReply, getLocalizedLabel(QStringLiteral("reply_action")),
                         QStringLiteral("reply")};
  out << ActionMenuEntry{kActionCopy, getLocalizedLabel(QStringLiteral("copy_action")),
                         QStringLiteral("copy")};
  out << ActionMenuEntry{kActionNotice, getLocalizedLabel(QStringLiteral("notice_action")),
                         QStringLiteral("bookmark")};
  out << ActionMenuEntry{kActionShare, getLocalizedLabel(QStringLiteral("share")), QStringLiteral("upload")};
  return out;
}

// The first match decides and the rest is ignored. A message with a video and a link, but no image
// file, gives saveAttachments with kContentVideo; its link is not shared. Plain text is the
// fallback, even when it is empty.
SharePlan sharePlanOf(const ChatMessage& message, const QString& imageFile) {
  if (!imageFile.isEmpty()) return {ShareFollowUp::saveImage, {}};
  // The order of this list is the priority between kinds: with both a document and a sound
  // attached, the document's kind is chosen.
  for (const QString& kind : {kContentArchive, kContentDocument, kContentSound, kContentVideo,
                              models::model_chat_message::kContentUndefined}) {
    if (!message.attachmentsOfKind(kind).empty()) return {ShareFollowUp::saveAttachments, kind};
  }
  if (!message.extras().linkdatas.empty()) return {ShareFollowUp::shareLinks, {}};
  return {ShareFollowUp::shareText, {}};
}

// For sender "A" and time "T" the name is "Veko_A_[T].png"; without a sender it is "Veko_[T].png".
QString savedPictureName(const QString& senderName, const QString& time) {
  const QString name = senderName.isEmpty() ? QStringLiteral("Veko_[") + time + QStringLiteral("].png")
                                            : QStringLiteral("Veko_") + senderName + QStringLiteral("_[") +
                                                  time + QStringLiteral("].png");
  return api::dio_helper::normalizeNFD2NFC(name);
}

// --- the menu ---

BubbleActionMenu::BubbleActionMenu(const QList<ActionMenuEntry>& entries, const QStringList& reactions)
    : QMenu(nullptr), entries_(entries), reactions_(reactions) {
  setObjectName(QStringLiteral("bubbleActionMenu"));
  // The menu must survive its closing, because showPopupMenuInChatInterface reads the choice
  // afterwards and then deletes it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  setStyleSheet(QStringLiteral("QMenu { background: #FCFCFE; border: none; border-radius: %1px; "
                               "padding: 4px 0px; }")
                    .arg(kCornerRadius));

  // The reactions row: the choices evenly spaced, then the divider.
  auto* row = new QWidget();
  row->setObjectName(QStringLiteral("bubble_menu_reactions"));
  row->setFixedHeight(kReactionRowHeight);
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* line = new QHBoxLayout();
  line->setContentsMargins(6, 0, 6, 0);
  line->setSpacing(0);
  // A stretch before the first choice and one after each gives equal gaps: five choices share the
  // spare width among six.
  line->addStretch(1);
  for (const QString& expression : reactions_) {
    line->addWidget(new ReactionButton(
        expression, [this, expression] { chooseReaction(expression); }, row));
    line->addStretch(1);
  }
  // The choices take the free height, which pushes the divider to the row's lower edge.
  column->addLayout(line, 1);
  column->addWidget(new Divider(row));
  addAction(widgetAction(this, row));

  for (qsizetype i = 0; i < entries_.size(); ++i) {
    // Copied for the callback, which runs long after this loop has ended.
    const QString key = entries_[i].key;
    addAction(widgetAction(
        this, new EntryRow(
                  entries_[i], i == entries_.size() - 1, [this, key] { choose(key); }, nullptr)));
  }
  // Round corners by a mask: without a compositor a translucent window
  // shows black corners.
  ensurePolished();
  // Must follow the last addAction and the polishing, since the size hint depends on the rows and
  // on the style sheet's padding. Rows added later would be cut off by this mask.
  setMask(roundedMask(sizeHint(), kCornerRadius));
  // The menu counts as open from construction on, before popup() is called.
  openMenu() = this;
}

BubbleActionMenu::~BubbleActionMenu() {
  // Covers a menu destroyed without having been hidden. The comparison protects the entry of a
  // newer menu.
  if (openMenu() == this) openMenu() = nullptr;
}

BubbleActionMenu* BubbleActionMenu::current() { return openMenu(); }

void BubbleActionMenu::choose(const QString& key) {
  if (closedOnce_) return;
  // The key must be stored before hide(), because hiding sends the closed signal and the waiting
  // code may read the choice at once. The first choice wins: after it closedOnce_ blocks both this
  // method and chooseReaction.
  chosenKey_ = key;
  hide();
}

void BubbleActionMenu::chooseReaction(const QString& expression) {
  if (closedOnce_) return;
  chosenReaction_ = expression;
  hide();
}

// Every way of closing ends here, whether by a choice, a tap outside or Escape, so the waiting
// coroutine always resumes. closed is sent once, however often the widget is hidden.
void BubbleActionMenu::hideEvent(QHideEvent* event) {
  QMenu::hideEvent(event);
  if (closedOnce_) return;
  closedOnce_ = true;
  // Released before the signal, so that code resumed by it can already open another menu.
  if (openMenu() == this) openMenu() = nullptr;
  Q_EMIT closed();
}

// In an area 400 wide, x 300 has more room on its left, so a menu 240 wide starts at 300 - 240 =
// 60, before the edge limits. At exactly half the width it opens to the right. Vertically it
// starts at the point and is only moved up as far as needed.
QPoint menuPlacement(QSize area, QPoint point, QSize menu) {
  // Towards the side with more room, as a menu placed by its anchor's
  // distances to the area's edges grows.
  int x = point.x() > area.width() - point.x() ? point.x() - menu.width() : point.x();
  int y = point.y();
  x = std::min(x, area.width() - kMenuEdgeGap - menu.width());
  y = std::min(y, area.height() - kMenuEdgeGap - menu.height());
  // The lower limit is applied last, so a menu larger than the area keeps its top-left corner
  // visible and runs over on the right or bottom.
  return {std::max(x, kMenuEdgeGap), std::max(y, kMenuEdgeGap)};
}

QCoro::Task<> showPopupMenuInChatInterface(ActionMenuContext c, QPoint globalPos) {
  // A request made while a menu is open is dropped, not queued.
  if (!c.message || openMenu()) co_return;
  const QString me = myCode();
  const QList<EmotionGroup> summary =
      EMOTION_INTERFACE_INSTANCE().getSummaryForMSG(c.message->roomcode, c.message->code);
  QStringList reactions;
  for (const ReactionChoice& choice : offeredChoices(summary, me)) reactions << choice.expression;
  auto* menu = new BubbleActionMenu(actionMenuEntries(*c.message, me), reactions);
  QPointer<BubbleActionMenu> guard(menu);
  auto closing = qCoro(menu, &BubbleActionMenu::closed);
  QPoint at = globalPos;
  // The placement works in window coordinates, hence the mapping there and back. Without an anchor
  // the menu opens at the given point, with no edge limits from this code.
  if (QWidget* window = c.anchor ? c.anchor->window() : nullptr) {
    const QPoint corner = menuPlacement(window->size(), window->mapFromGlobal(globalPos), menu->sizeHint());
    at = window->mapToGlobal(corner);
  }
  // popup() returns at once, unlike exec(); the wait for the user is the co_await on the closed
  // signal.
  menu->popup(at);
  co_await closing;
  if (!guard) co_return;
  // The choices are copied out before the menu goes. deleteLater is needed because this code may
  // be running inside the menu's own hideEvent, where a direct delete would destroy an object
  // still in use.
  const std::optional<QString> key = menu->chosenKey();
  const std::optional<QString> reaction = menu->chosenReaction();
  menu->deleteLater();
  if (reaction) {
    // The menu is already closed; the request runs on its own.
    tixo::detach(
        [](ChatMessagePtr m, QString expression) -> QCoro::Task<> {
          // Message and expression are parameters, not captures: parameters live in the
          // coroutine's frame, whereas captures would vanish with the temporary lambda at the
          // first suspension.
          auto adding = addReaction(std::move(m), std::move(expression));
          co_await adding;
        }(c.message, *reaction),
        QStringLiteral("bubble: reaction"));
    co_return;
  }
  // Neither a key nor a reaction means the menu was dismissed.
  if (!key) co_return;
  auto running = runBubbleAction(*key, std::move(c));
  co_await running;
}

// Can also be called without the menu, so it checks the message itself. Missing callbacks and
// unknown keys do nothing. The schedule, copy and share actions are awaited, so the caller's task
// lasts until they end.
QCoro::Task<> runBubbleAction(QString key, ActionMenuContext c) {
  if (!c.message) co_return;
  if (key == kActionNotice) {
    if (c.onNotice) c.onNotice(c.message);
  } else if (key == kActionReply) {
    if (c.onReplyEvent) c.onReplyEvent(c.message);
  } else if (key == kActionSchedule) {
    auto running = runSchedule(std::move(c));
    co_await running;
  } else if (key == kActionCopy) {
    auto copying = copyToClipboard(std::move(c));
    co_await copying;
  } else if (key == kActionShare) {
    auto sharing = runShare(std::move(c));
    co_await sharing;
  }
}

// Gives a reference to the live list, which clearShownActionNotices empties; copy it to keep the
// entries.
const QStringList& shownActionNotices() { return notices(); }
void clearShownActionNotices() { notices().clear(); }

}  // namespace tixo::bubble
