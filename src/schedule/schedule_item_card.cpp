#include "schedule/schedule_item_card.h"

#include "domain/room_title.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "platform/system_launcher.h"
#include "schedule/minute_ticker.h"
#include "schedule/schedule_calendar.h"
#include "schedule/schedule_notice.h"
#include "schedule/schedule_option_dialog.h"
#include "schedule/schedule_room_link.h"
#include "schedule/schedule_screens.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/notifications_provider.h"
#include "widgets/profile_thumbnail.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOuterH = 12;  // the card's distance from the list's sides
constexpr int kOuterV = 6;
constexpr int kRadius = 14;
constexpr int kPadding = 14;
constexpr int kButtonSize = 30;
constexpr tixo::Millis kLongPress{500};

const QColor kBlue = QColor::fromRgba(0xFF1E88E5u);
const QColor kOriginBlue = QColor::fromRgba(0xFF1578E3u);
const QColor kAccentBlue = QColor::fromRgba(tixo::widgets::lib_veko_ui::kVekoMainColor);
const QColor kPink = QColor::fromRgba(0xFFFF4081u);
const QColor kIndigo = QColor::fromRgba(0xFF536DFEu);
const QColor kPurple = QColor::fromRgba(0xFFE040FBu);
const QColor kLightGrey = QColor::fromRgba(0xFFDADADAu);

QColor withAlpha(QColor c, qreal opacity) {
  c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
  return c;
}

// k = 1 / days, clamped to 0.1 .. 0.5 (days below 1 or none count as 1).
qreal fade(std::optional<qint64> days) {
  const qint64 d = days && *days >= 1 ? *days : 1;
  return std::clamp(1.0 / double(d), 0.1, 0.5);
}

QLabel* textLabel(QWidget* parent, const QFont& font, const QColor& color, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(font);
  l->setWordWrap(true);
  l->setTextFormat(Qt::PlainText);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}

// The check mark of a selected card: a filled circle in the accent blue.
class CheckMark : public QWidget {
 public:
  explicit CheckMark(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("schedule_check"));
    setFixedSize(kButtonSize, kButtonSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccentBlue);
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    QPen pen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const qreal s = width();
    QPainterPath path;
    path.moveTo(s * 0.28, s * 0.52);
    path.lineTo(s * 0.44, s * 0.67);
    path.lineTo(s * 0.73, s * 0.36);
    p.drawPath(path);
  }
};

// The round pencil button.
class EditButton : public QToolButton {
 public:
  explicit EditButton(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("schedule_edit_button"));
    setFixedSize(kButtonSize, kButtonSize);
    setCursor(Qt::PointingHandCursor);
    setToolTip(getLocalizedLabel(QStringLiteral("일정 편집하기")));
    setAccessibleName(getLocalizedLabel(QStringLiteral("일정 편집하기")));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1));
    p.setBrush(underMouse() ? QColor(0xEE, 0xF3, 0xFA) : QColor(0xFC, 0xFC, 0xFE));
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const qreal s = width();
    p.translate(s / 2, s / 2);
    p.rotate(45);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x50, 0x50, 0x50));
    p.drawRoundedRect(QRectF(-2.2, -s * 0.28, 4.4, s * 0.42), 1, 1);
    QPainterPath tip;
    tip.moveTo(-2.2, s * 0.16);
    tip.lineTo(2.2, s * 0.16);
    tip.lineTo(0, s * 0.27);
    tip.closeSubpath();
    p.drawPath(tip);
  }
};

// Half opacity of the texts of a past card: the labels paint themselves, so
// their colours take the reduced alpha.
void fadeLabel(QLabel* l, bool faded) {
  QPalette pal = l->palette();
  QColor c = pal.color(QPalette::WindowText);
  c.setAlphaF(faded ? 0.5f : 1.0f);
  pal.setColor(QPalette::WindowText, c);
  l->setPalette(pal);
}

QString roomNameOf(const RoomMainPtr& room) {
  if (!room->overrideRoomName.isEmpty()) return room->overrideRoomName;
  return tixo::domain::get_roomtitle_helper::getRoomTitle(*room,
                                                          tixo::domain::get_roomtitle_helper::RoomTitle{});
}

}  // namespace

// --- the tag pill ---

ScheduleTagLabel::ScheduleTagLabel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("schedule_tag"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ScheduleTagLabel::setTag(std::optional<tixo::models::schedule_tags::ScheduleTag> tag) {
  tag_ = std::move(tag);
  setVisible(tag_.has_value());
  updateGeometry();
  adjustSize();
  update();
}

QSize ScheduleTagLabel::sizeHint() const {
  if (!tag_) return {0, 0};
  const QFontMetrics fm(tixo::widgets::lib_veko_ui::vekoFont(12, QFont::Bold));
  return {fm.horizontalAdvance(tag_->text) + 18, fm.height() + 8};
}

void ScheduleTagLabel::paintEvent(QPaintEvent*) {
  if (!tag_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFC, 0xFC, 0xFE, 200));
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setPen(tag_->color);
  p.setFont(tixo::widgets::lib_veko_ui::vekoFont(12, QFont::Bold));
  p.drawText(rect(), Qt::AlignCenter, tag_->text);
}

// --- the card ---

VekoScheduleItem::VekoScheduleItem(VekoSchedulePtr schedule, Options options, QWidget* parent)
    : QWidget(parent), schedule_(std::move(schedule)), options_(std::move(options)) {
  setObjectName(QStringLiteral("VekoScheduleItem"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  longPressTimer_ = new tixo::Timer(this);
  longPressTimer_->setSingleShot(true);
  connect(longPressTimer_, &tixo::Timer::timeout, this, [this] {
    if (!pressed_) return;
    longPressed_ = true;
    openActionSheet();
  });
  build();
  refresh();
  // Only a schedule of today changes its tag from minute to minute.
  if (schedule_->_checkIsTodaySchedule()) {
    ticker_ = new MinuteTicker([this] { refresh(); }, this);
    ticker_->start();
  }
}

VekoScheduleItem::~VekoScheduleItem() = default;

void VekoScheduleItem::build() {
  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("schedule_card_body"));
  // The card paints its own ground; its texts never paint one.
  body_->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);

  origin_ = textLabel(body_, tixo::widgets::lib_veko_ui::vekoFont(12, QFont::DemiBold), kOriginBlue,
                      "schedule_origin");
  title_ = textLabel(body_, tixo::widgets::lib_veko_ui::vekoFont(15, QFont::DemiBold),
                     QColor(0x20, 0x20, 0x20), "schedule_title");
  debug_ = textLabel(body_, tixo::widgets::lib_veko_ui::vekoFont(10), Qt::red, "schedule_debug");
  date_ =
      textLabel(body_, tixo::widgets::lib_veko_ui::vekoFont(12), QColor(0x40, 0x40, 0x40), "schedule_date");
  place_ = textLabel(body_, tixo::widgets::lib_veko_ui::vekoFont(12), kOriginBlue, "schedule_place");
  place_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  place_->setCursor(Qt::PointingHandCursor);
  place_->installEventFilter(this);
  description_ = textLabel(body_, tixo::widgets::lib_veko_ui::vekoFont(12), QColor(0x40, 0x40, 0x40),
                           "schedule_description");
  for (QLabel* l : {origin_, title_, debug_, date_, place_, description_}) column->addWidget(l);

  tagLabel_ = new ScheduleTagLabel(this);
  checkMark_ = new CheckMark(this);
  editButton_ = new EditButton(this);
  connect(editButton_, &QToolButton::clicked, this,
          [this] { tixo::detach(_editSchedule(), QStringLiteral("VekoScheduleItem._editSchedule")); });
}

QRect VekoScheduleItem::cardRect() const {
  return rect().adjusted(kOuterH, kOuterV, -kOuterH, -kOuterV).translated(0, int(std::lround(bounceOffset_)));
}

int VekoScheduleItem::heightForWidth(int width) const {
  const int inner = width - 2 * kOuterH - 2 * kPadding - (groupThumb_ ? 34 : 0);
  const int bodyHeight = body_ && body_->layout() ? body_->layout()->heightForWidth(std::max(40, inner)) : 60;
  // Room below the text for the round button at the bottom corner.
  return bodyHeight + 2 * kPadding + 2 * kOuterV + 12;
}

QSize VekoScheduleItem::sizeHint() const {
  const int w = std::max(width(), 360);
  return {w, heightForWidth(w)};
}

void VekoScheduleItem::computeTag() { tag_ = tixo::models::schedule_tags::buildScheduleTag(*schedule_); }

void VekoScheduleItem::refresh() {
  VekoSchedule& s = *schedule_;
  past_ = s.checkPastSchedule();
  today_ = s._checkIsTodaySchedule() && !past_;
  computeTag();

  // Origin row: the group (group list) and the room (group and chat lists).
  const bool listsRooms = options_.appBarType == VekoAppBarType::grouplist_home ||
                          options_.appBarType == VekoAppBarType::chatList;
  GroupMainPtr group;
  RoomMainPtr room;
  if (options_.appBarType == VekoAppBarType::grouplist_home && s.groupCode) {
    for (const GroupMainPtr& g : std::as_const(VEKO_INTERFACE_INSTANCE().userGroups))
      if (g && g->groupCode == *s.groupCode) group = g;
  }
  if (listsRooms && s.groupCode && s.originCode) {
    const QString code = QString::number(*s.originCode);
    for (const VekoChatDataPtr& chat : VEKO_INTERFACE_INSTANCE().getChatDataByGroupCode(*s.groupCode)) {
      const RoomMainPtr r = chat ? chat->getRoomInfo() : nullptr;
      if (r && r->roomCode == code) {
        room = r;
        break;
      }
    }
    if (room) {
      try {
        tixo::domain::get_roomtitle_helper::getAndsetRoomTitle(room);
      } catch (const std::exception& e) {
        tixoDebugSCHEDULE(QStringLiteral("VekoScheduleItem.getAndsetRoomTitle() ERROR :") +
                          QString::fromUtf8(e.what()));
      }
    }
  }
  QString origin;
  const bool hideOrigin = (room && room->groupCode == QLatin1String("0")) || (!room && !group);
  if (!hideOrigin) {
    if (group) origin = group->groupName;
    if (room) {
      const QString name = roomNameOf(room);
      if (!name.isEmpty()) {
        if (options_.appBarType == VekoAppBarType::grouplist_home && group) origin += QStringLiteral(" | ");
        origin += name;
      }
    }
  }
  origin_->setText(origin);
  origin_->setVisible(!origin.isEmpty());
  if (group && !groupThumb_) {
    groupThumb_ = tixo::widgets::lib_veko_ui::commonProfileThumbImageWidget(group->groupImageThumb, 1,
                                                                            std::nullopt, {}, 0.8, 34, this);
    groupThumb_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  QFont titleFont = tixo::widgets::lib_veko_ui::vekoFont(15, QFont::DemiBold);
  titleFont.setStrikeOut(past_);
  title_->setFont(titleFont);
  QString title = s.title;
  if (DEBUGFLAG) {
    const tixo::DateTime now = tixo::DateTime::now();
    qint64 minutes = std::llabs((s.start - now).count()) / 60000000;
    if (s.end) minutes = std::min(minutes, qint64(std::llabs((*s.end - now).count()) / 60000000));
    title += QLatin1Char(' ') + QString::number(minutes);
    debug_->setText(QStringLiteral("id:") + (s.id ? QString::number(*s.id) : QStringLiteral("null")) +
                    QStringLiteral(" today:") +
                    (s._checkIsTodaySchedule() ? QStringLiteral("true") : QStringLiteral("false")));
  }
  debug_->setVisible(DEBUGFLAG);
  title_->setText(title);
  title_->setVisible(!title.isEmpty());

  QFont dateFont = tixo::widgets::lib_veko_ui::vekoFont(12);
  dateFont.setStrikeOut(past_);
  date_->setFont(dateFont);
  date_->setText(getLocalizedLabel(s.end ? QStringLiteral("기간") : QStringLiteral("날짜")) +
                 QStringLiteral(": ") + tixo::models::schedule_tags::formatScheduleSubtitle(s));
  const QString place = s.location.value_or(QString());
  place_->setText(getLocalizedLabel(QStringLiteral("장소")) + QStringLiteral(": ") + place);
  place_->setVisible(!place.isEmpty());
  const QString description = s.description.value_or(QString());
  description_->setText(getLocalizedLabel(QStringLiteral("description")) + QStringLiteral(": ") +
                        description);
  description_->setVisible(!description.isEmpty());

  for (QLabel* l : {origin_, title_, debug_, date_, place_, description_}) fadeLabel(l, past_);
  tagLabel_->setTag(options_.isSelected ? std::nullopt : tag_);
  checkMark_->setVisible(options_.isSelected);
  editButton_->setVisible(!options_.isSelected && tixo::models::model_user::isMyCode(s.userCode));
  placeOverlays();
  updateGeometry();
  update();
}

void VekoScheduleItem::placeOverlays() {
  if (!body_) return;
  const QRect card = cardRect();
  const int left = card.left() + kPadding + (groupThumb_ ? 34 : 0);
  const int reserveRight =
      tagLabel_->isVisible() ? std::min(tagLabel_->sizeHint().width(), card.width() / 2) : 0;
  const int width = std::max(40, card.right() - kPadding - left);
  body_->setGeometry(left, card.top() + kPadding, width, body_->layout()->heightForWidth(width));
  // The title keeps clear of the tag.
  title_->setContentsMargins(0, 0, std::max(0, reserveRight - kPadding + 4), 0);
  if (groupThumb_) groupThumb_->move(card.left() + 8, card.top() + 10);
  const QSize tagSize = tagLabel_->sizeHint();
  tagLabel_->setGeometry(card.right() - 2 - tagSize.width(), card.top() + 2, tagSize.width(),
                         tagSize.height());
  const QPoint corner(card.right() - 8 - kButtonSize, card.bottom() - 8 - kButtonSize);
  checkMark_->move(corner);
  editButton_->move(corner);
}

void VekoScheduleItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOverlays();
}

void VekoScheduleItem::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!options_.bounceIn || bouncePlayed_) return;
  bouncePlayed_ = true;
  bounce_ = new QVariantAnimation(this);
  bounce_->setDuration(kBounceMs);
  bounce_->setStartValue(-0.35 * height());
  bounce_->setEndValue(0.0);
  bounce_->setEasingCurve(QEasingCurve::OutBounce);
  connect(bounce_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    bounceOffset_ = v.toReal();
    placeOverlays();
    update();
  });
  bounce_->start(QAbstractAnimation::DeleteWhenStopped);
}

QColor VekoScheduleItem::tintColor() const {
  VekoSchedule& s = *schedule_;
  if (past_) return withAlpha(kPink, 0.05);
  if (today_) return withAlpha(kBlue, 0.15);
  if (s._checkIsUpcomingSchedule()) return withAlpha(kIndigo, 0.5 * fade(s.daysUntilStart()));
  return withAlpha(kPurple, 0.5 * fade(s.daysUntilEnd()));
}

QColor VekoScheduleItem::borderColor() const {
  if (!schedule_->id) return Qt::red;
  if (today_) return options_.isFocused ? kBlue : withAlpha(QColor::fromRgba(0xFFBABABAu), 0.35);
  return kLightGrey;
}

int VekoScheduleItem::borderWidth() const { return today_ ? 2 : 1; }

qreal VekoScheduleItem::contentOpacity() const { return past_ ? 0.5 : 1.0; }

void VekoScheduleItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setOpacity(contentOpacity());
  if (today_) {
    // A soft blue shadow below the card.
    for (int i = 4; i >= 1; --i) {
      p.setPen(Qt::NoPen);
      p.setBrush(withAlpha(kBlue, 0.04));
      p.drawRoundedRect(card.translated(0, i * 1.5).adjusted(-i * 0.5, 0, i * 0.5, 0), kRadius, kRadius);
    }
  }
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(card, kRadius, kRadius);
  p.setBrush(tintColor());
  p.drawRoundedRect(card, kRadius, kRadius);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(borderColor(), borderWidth()));
  p.drawRoundedRect(
      card.adjusted(borderWidth() / 2.0, borderWidth() / 2.0, -borderWidth() / 2.0, -borderWidth() / 2.0),
      kRadius, kRadius);
}

bool VekoScheduleItem::eventFilter(QObject* watched, QEvent* event) {
  // A tap on the place opens the map-app picker, on every platform.
  if (watched == place_ && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && place_->rect().contains(mouse->position().toPoint())) {
      tixo::detach(showCalendarAppSelector(), QStringLiteral("VekoScheduleItem.showCalendarAppSelector"));
      return true;
    }
  }
  if (watched == place_ && event->type() == QEvent::MouseButtonPress) return true;
  return QWidget::eventFilter(watched, event);
}

void VekoScheduleItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  pressed_ = true;
  longPressed_ = false;
  longPressTimer_->start(kLongPress);
}

void VekoScheduleItem::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  pressed_ = false;
  longPressTimer_->stop();
  if (longPressed_ || !rect().contains(event->position().toPoint())) return;
  // A tap selects on phones; the desktop selects through the action sheet.
  if (tixo::platform::isDesktop()) return;
  options_.isSelected = true;
  refresh();
  const std::function<void(bool)> onSelected = options_.onSelected;
  if (onSelected) onSelected(true);
}

void VekoScheduleItem::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  longPressTimer_->stop();
  pressed_ = false;
  openActionSheet();
}

void VekoScheduleItem::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (tixo::platform::isDesktop()) openActionSheet();
}

void VekoScheduleItem::cancelGesture() {
  pressed_ = false;
  longPressTimer_->stop();
}

void VekoScheduleItem::openActionSheet() {
  tixo::detach(showLocationActionSheet(), QStringLiteral("VekoScheduleItem.showLocationActionSheet"));
}

QString VekoScheduleItem::originText() const { return origin_->isHidden() ? QString() : origin_->text(); }
QString VekoScheduleItem::titleText() const { return title_->text(); }
QString VekoScheduleItem::dateText() const { return date_->text(); }
QString VekoScheduleItem::placeText() const { return place_->isHidden() ? QString() : place_->text(); }
QString VekoScheduleItem::descriptionText() const {
  return description_->isHidden() ? QString() : description_->text();
}
std::optional<tixo::models::schedule_tags::ScheduleTag> VekoScheduleItem::shownTag() const {
  return tagLabel_->tag();
}
bool VekoScheduleItem::hasEditButton() const { return !editButton_->isHidden(); }
bool VekoScheduleItem::showsCheckMark() const { return !checkMark_->isHidden(); }
bool VekoScheduleItem::isTicking() const { return ticker_ && ticker_->isRunning(); }

QList<VekoScheduleItem::SheetAction> VekoScheduleItem::actionSheetActions() const {
  QList<SheetAction> actions;
  const bool fromMessage = schedule_->parentCode.has_value();
  const bool hasPlace = !schedule_->location.value_or(QString()).isEmpty();
  if (fromMessage) actions << SheetAction::registerSchedule;
  if (hasPlace) actions << SheetAction::copyPlace << SheetAction::openMap;
  if (fromMessage) actions << SheetAction::shareContent << SheetAction::openMessage;
  return actions;
}

QString VekoScheduleItem::actionLabelKey(SheetAction action) {
  switch (action) {
    case SheetAction::registerSchedule:
      return QStringLiteral("일정 등록하기");
    case SheetAction::copyPlace:
      return QStringLiteral("장소 복사하기");
    case SheetAction::openMap:
      return QStringLiteral("지도에서 보기");
    case SheetAction::shareContent:
      return QStringLiteral("내용 공유하기");
    case SheetAction::openMessage:
      break;
  }
  return QStringLiteral("메시지 보기");
}

QStringList VekoScheduleItem::actionSheetLabels() const {
  QStringList labels;
  for (SheetAction action : actionSheetActions()) labels << actionLabelKey(action);
  return labels;
}

QCoro::Task<> VekoScheduleItem::showLocationActionSheet() {
  QPointer<VekoScheduleItem> self(this);
  const QList<SheetAction> actions = actionSheetActions();
  QStringList labels;
  for (SheetAction a : actions) labels << getLocalizedLabel(actionLabelKey(a));
  QWidget* context = options_.parentContext ? options_.parentContext.data() : this;
  auto choosing = tixo::schedule::schedule_dialogs::chooseOption(context, schedule_->title, labels,
                                                                 getLocalizedLabel(QStringLiteral("취소")));
  const int chosen = co_await choosing;
  if (!self || chosen < 0 || chosen >= actions.size()) co_return;
  const VekoSchedulePtr s = schedule_;
  switch (actions[chosen]) {
    case SheetAction::registerSchedule:
      if (!tixo::platform::isDesktop() && !options_.isSelected) {
        options_.isSelected = true;
        refresh();
        const std::function<void(bool)> onSelected = options_.onSelected;
        if (onSelected) onSelected(true);
      }
      tixo::detach(_registerSelectedSchedules(),
                   QStringLiteral("VekoScheduleItem._registerSelectedSchedules"));
      break;
    case SheetAction::copyPlace: {
      const QString place = s->location.value_or(QString());
      if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(place);
      tixo::schedule::schedule_notice::show(context,
                                            getLocalizedLabel(QStringLiteral("place_copied")).arg(place));
      break;
    }
    case SheetAction::openMap:
      tixo::detach(showCalendarAppSelector(), QStringLiteral("VekoScheduleItem.showCalendarAppSelector"));
      break;
    case SheetAction::shareContent: {
      const QString text = s->toShareMessage();
      tixoDebugSCHEDULE(text, QStringLiteral("내용 공유하기"));
      const bool shared = tixo::platform::systemLauncher().shareText(text);
      // The desktop has no share sheet: the text went to the clipboard.
      if (shared && tixo::platform::isDesktop())
        tixo::schedule::schedule_notice::show(context,
                                              getLocalizedLabel(QStringLiteral("일정 내용을 복사했습니다.")));
      break;
    }
    case SheetAction::openMessage: {
      auto going = goToMessage();
      co_await going;
      break;
    }
  }
}

QCoro::Task<> VekoScheduleItem::showCalendarAppSelector() {
  tixoDebugSCHEDULE(schedule_->location.value_or(QString()), QStringLiteral("지도앱 선택"));
  QWidget* context = options_.parentContext ? options_.parentContext.data() : this;
  auto showing = showMapAppSelector(context, schedule_);
  co_await showing;
}

QCoro::Task<> VekoScheduleItem::_registerSelectedSchedules() {
  const VekoSchedulePtr s = schedule_;
  if (tixo::platform::isDesktop()) {
    auto registering = registerScheduleOnDesktop(s);
    co_await registering;
    co_return;
  }
  QWidget* context = options_.parentContext ? options_.parentContext.data() : this;
  auto registering = VekoScheduleCalendarService::registerSchedules(context, {s});
  co_await registering;
}

QCoro::Task<> VekoScheduleItem::_editSchedule() {
  QPointer<VekoScheduleItem> self(this);
  const VekoSchedulePtr s = schedule_;
  auto editing = tixo::schedule::schedule_screens::editSchedule(s);
  const std::optional<VekoSchedulePtr> result = co_await editing;
  tixoDebugSCHEDULE(QStringLiteral("RETURN: _editSchedule(): ") +
                    (result && *result ? QString::fromStdString(tixo::jsonText((*result)->toJson()))
                                       : QStringLiteral("null")));
  if (result && *result && result->get() != s.get()) s->setData(**result);
  if (!self) co_return;
  refresh();
  // A copy: the host's rebuild may let go of this card.
  const std::function<void()> onEdited = options_.onEdited;
  if (onEdited) onEdited();
}

QCoro::Task<> VekoScheduleItem::goToMessage() {
  const VekoSchedulePtr s = schedule_;
  if (!s->parentCode || !s->originCode) co_return;
  const QString msgcode = QString::number(*s->parentCode);
  if (ScheduleRoomApi* room = tixo::schedule::schedule_room::openRoomOf(*s)) {
    tixo::detach(room->onScrollToWidget(msgcode), QStringLiteral("onScrollToWidget"));
    if (options_.closeHost) options_.closeHost();
    co_return;
  }
  auto& holder = VEKO_INTERFACE_INSTANCE();
  const VekoChatDataPtr chat = holder.getChatDataByRoomCode(QString::number(*s->originCode));
  const RoomMainPtr room = chat ? chat->getRoomInfo() : nullptr;
  if (!room) co_return;
  QString groupCode = room->groupCode;
  if (room->privateType == QLatin1String("1")) {
    groupCode = holder.userinfo ? holder.userinfo->groupCode : QStringLiteral("0");
    if (groupCode == QLatin1String("0") && !holder.userGroups.isEmpty() && holder.userGroups.first())
      groupCode = holder.userGroups.first()->groupCode;
  }
  tixo::Json payload = tixo::Json::object();
  payload["click_action"] = "";
  payload["groupCode"] = groupCode.toStdString();
  payload["roomCode"] = room->roomCode.toStdString();
  payload["msgType"] = "instant";
  payload["msgCode"] = msgcode.toStdString();
  payload["pageRoute"] = "";
  payload["analytics_label"] = "";
  auto moving = NotificationsProvider::instance().moveToCIF(QString::fromStdString(tixo::jsonText(payload)),
                                                            QStringLiteral("VekoScheduleItem.goToMessage"));
  co_await moving;
}
