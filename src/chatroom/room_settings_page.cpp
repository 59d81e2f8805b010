/*
 * Builds a room's settings page and carries its edits to the server, the room in memory and the
 * open chat. rebuild() throws the page's widgets away and makes them again from the page's fields
 * and the room record, so a handler changes those first and then rebuilds. The longer actions run
 * as detached coroutines: each takes a QPointer to the page before its first wait and tests it
 * before touching the page again, as the page may have been closed meanwhile. openRoomSettings
 * pushes the page from the chat, waits until it is destroyed and then refreshes the chat.
 */
#include "chatroom/room_settings_page.h"

#include "api/download_cached.h"
#include "api/upload_files.h"
#include "chatroom/chat_room_state.h"
#include "chatroom/room_notice_list.h"
#include "chatroom/room_page_parts.h"
#include "chatroom/room_settings_rules.h"
#include "domain/display_names.h"
#include "domain/room_title.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/model_chat_message_table.h"
#include "models/model_room_main.h"
#include "platform/picture_picker.h"
#include "platform/system_launcher.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_room_pool_wrappers.h"
#include "state/veko_interface_provider.h"
#include "widgets/color_picker.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/membership_routes.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/profile_card_multiple.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_loader.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tixo::chatroom {

namespace st = chatroom::settings;

namespace {

const QColor kGrey(0x75, 0x75, 0x75);
// Opaque, as fromRgba reads the alpha byte first (FF, then 6E A9 E6). textButton spells the same
// colour out in its style sheet, so a new accent has to be entered in both places.
const QColor kAccent = QColor::fromRgba(0xFF6EA9E6u);
const QString kFailed = QStringLiteral("변경하지 못했습니다. 잠시 후 다시 시도해 주세요.");

// A value that is absent, null or looked up in something other than an object reads as an empty
// string, so callers test isEmpty() and need no checks of their own.
QString textOf(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return QString();
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return QString();
  return tixo::valueText(*it);
}

QString label(const char* key) { return getLocalizedLabel(QString::fromUtf8(key)); }

// Can be null. The coroutines that send a change give up before making it in that case, and
// announcePresence falls back to the user code "0".
UserPtr me() { return VEKO_INTERFACE_INSTANCE().userinfo; }

bool meIsTeacher() {
  const UserPtr u = me();
  return u && models::model_user::isTeacher(*u);
}

// The whole map travels as JSON text in the single form field roominfo, not as one field per
// entry.
tixo::api::FormFields roomInfoForm(const tixo::Json& map) {
  return {{QStringLiteral("roominfo"), QString::fromStdString(tixo::jsonText(map))}};
}

// A painted on/off switch.
class RoomSwitch : public QWidget {
 public:
  // on_ stays as given here for the switch's whole life. A tap hands the opposite value to changed
  // and repaints nothing; the page shows the result by making a fresh switch in rebuild().
  RoomSwitch(bool on, std::function<void(bool)> changed, QWidget* parent)
      : QWidget(parent), on_(on), changed_(std::move(changed)) {
    setObjectName(QStringLiteral("room_switch"));
    setFixedSize(44, 26);
    setCursor(Qt::PointingHandCursor);
  }
  bool isOn() const { return on_; }

 protected:
  // The track is 44 by 26, so a radius of 13 rounds its ends fully. The 22 pixel knob starts at x
  // = 2 when off and at 44 - 24 = 20 when on, which leaves 2 pixels of track on its outer side
  // both ways.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? kAccent : QColor(0xCF, 0xD4, 0xDA));
    p.drawRoundedRect(QRectF(rect()), 13, 13);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(on_ ? width() - 24 : 2, 2, 22, 22));
  }
  // A release outside the switch cancels the tap. The handler may run rebuild(), which hides this
  // widget and schedules its deletion while this function is still running.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint()) && changed_) changed_(!on_);
  }

 private:
  bool on_;
  std::function<void(bool)> changed_;
};

// Keeps a widget the size of its parent: a tap area over a whole row.
class FillParent : public QObject {
 public:
  // The child must already have a parent, which is dereferenced at once. The child owns the
  // filter, so nobody has to delete it. The first setGeometry covers the time before any resize.
  explicit FillParent(QWidget* child) : QObject(child), child_(child) {
    child->parentWidget()->installEventFilter(this);
    child->setGeometry(child->parentWidget()->rect());
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == child_->parentWidget())
      child_->setGeometry(child_->parentWidget()->rect());
    // False lets the parent handle its own resize as well; true would swallow the event before its
    // resizeEvent runs.
    return false;
  }

 private:
  QWidget* child_;
};

// A row of the page: a title, a subtitle and something at the right.
QWidget* sectionRow(const QString& title, const QString& subtitle, QWidget* trailing, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(16, 14, 16, 6);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(roomLabel(title, 15, QFont::Bold, Qt::black, row));
  if (!subtitle.isEmpty()) {
    QLabel* below = roomLabel(subtitle, 12, QFont::Normal, kGrey, row);
    below->setWordWrap(true);
    texts->addWidget(below);
  }
  h->addLayout(texts, 1);
  // Adding trailing to the layout makes row its parent, whatever parent it was made with, so it is
  // hidden and deleted together with the row.
  if (trailing) h->addWidget(trailing, 0, Qt::AlignVCenter);
  return row;
}

QPushButton* textButton(const QString& text, bool filled, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setFont(widgets::lib_veko_ui::vekoFont(13, QFont::DemiBold));
  b->setCursor(Qt::PointingHandCursor);
  b->setFlat(true);
  b->setStyleSheet(
      filled ? QStringLiteral("QPushButton{color:white;background:#6EA9E6;border:none;border-radius:6px;"
                              "padding:6px 12px;}")
             : QStringLiteral("QPushButton{color:#757575;background:transparent;border:none;"
                              "padding:6px 8px;}"));
  return b;
}

// The room picture: the picked file, the default picture or the address,
// in a rounded box; the composite avatar for rooms of several members
// without a picture.
class RoomPicture : public QWidget {
 public:
  // The picked file is read here, once; if it does not decode, local_ stays null and the address
  // decides the picture. The address is loaded even while a picked file covers it.
  RoomPicture(QString address, std::optional<QString> picked, QWidget* parent)
      : QWidget(parent), address_(std::move(address)), picture_(new tixo::widgets::NetworkPicture(this)) {
    setFixedSize(90, 90);
    if (picked) local_ = QImage(*picked);
    if (!address_.isEmpty()) {
      // Connected before load() so that a state change reported during that call still repaints.
      // QWidget::update has several overloads, and qOverload<> picks the one without arguments.
      connect(picture_, &tixo::widgets::NetworkPicture::stateChanged, this, qOverload<>(&QWidget::update));
      picture_->load(address_);
    }
  }
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Half a pixel in on each side, so box runs from 0.5 to 89.5. The 1 pixel outline, centred on
    // that path, then covers 0 to 90 and is not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 38.4375, 38.4375);
    p.save();
    p.setClipPath(clip);
    // The order decides: a picked file wins over everything, an empty address or a failed load
    // gives the default picture, and the flat fill shows while the address is still loading.
    if (!local_.isNull()) {
      tixo::widgets::drawCover(p, local_, box);
    } else if (address_.isEmpty() || picture_->state() == tixo::widgets::NetworkPicture::State::failed) {
      tixo::widgets::drawCover(p, VekoDefault::profile_default(), box);
    } else if (picture_->state() == tixo::widgets::NetworkPicture::State::loaded) {
      tixo::widgets::drawCover(p, picture_->image(), box);
    } else {
      p.fillRect(box, QColor(0xEE, 0xF1, 0xF5));
    }
    // Drops the clip before the outline is drawn; with the clip in place the outer half of the
    // line would be cut away.
    p.restore();
    p.setPen(QPen(QColor::fromRgba(0xFFBABABAu), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint()) && onTap) onTap();
  }

 private:
  QString address_;
  QImage local_;
  tixo::widgets::NetworkPicture* picture_;
};

}  // namespace

// --- opening ---

ChatInterfaceSettingPage::ChatInterfaceSettingPage(SettingsPageArgs args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), column_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("ChatInterfaceSettingPage"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  // A missing group is allowed and counts as not being its admin. The room is not optional: info
  // is dereferenced below without a check.
  const GroupMainPtr group = holder.fnCurrentGroupInfo();
  isGroupAdmin_ = group && group->isGroupAdmin;
  const RoomMainPtr info = room();
  const VEKOROOMTYPE type = models::model_veko_chat_data::parseRoomType(info->roomType);
  isPublicRoom_ = type == VEKOROOMTYPE::public_;
  isPersonalRoom_ = type == VEKOROOMTYPE::personal;
  canEditRoom_ = st::canEditRoom({.isGroupAdmin = isGroupAdmin_,
                                  .isTeacher = meIsTeacher(),
                                  .isPublicRoom = isPublicRoom_,
                                  .isPersonalRoom = isPersonalRoom_,
                                  .memberCount = info->memberCodes.size()});
  // The page holds the inverse of the room's flag: allowChat false shows as the notice-only switch
  // being on.
  isNoticeOnly_ = !info->allowChat;
  titleText_ = domain::get_roomtitle_helper::getRoomTitle(
      *info, domain::get_roomtitle_helper::getAndsetRoomTitle(info));
  rebuild();
}

ChatInterfaceSettingPage::~ChatInterfaceSettingPage() = default;

// A list that was not given leaves the one SettingsPageArgs starts with. The page calls isEmpty()
// through these pointers without a null check, so each must point to a list. The page is returned
// without a parent, for the caller to place.
QWidget* ChatInterfaceSettingPage::fromArgs(const tixo::routes::RoomSettingsArgs& args) {
  SettingsPageArgs a;
  a.chatData = args.chatData;
  for (auto [given, list] :
       {std::pair{&args.images, &a.images}, {&args.videos, &a.videos}, {&args.documents, &a.documents}}) {
    if (*given) *list = *given;
  }
  a.isPrivate = args.isPrivate;
  return new ChatInterfaceSettingPage(std::move(a));
}

// Coroutines take the result once before waiting and go on with that, so they can still update the
// record when the page has gone.
RoomMainPtr ChatInterfaceSettingPage::room() const { return args_.chatData->getRoomInfo(); }

// Can be null: a strip is built only for a list that is not empty.
MediaStrip* ChatInterfaceSettingPage::strip(StripKind kind) const {
  switch (kind) {
    case StripKind::images:
      return imageStrip_;
    case StripKind::videos:
      return videoStrip_;
    case StripKind::documents:
      return documentStrip_;
  }
  return nullptr;
}

// Show events also come when the page reappears after being hidden, so announced_ limits the
// notification context and the presence signal to the first one.
void ChatInterfaceSettingPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (announced_) return;
  announced_ = true;
  NotificationsProvider::setContext(this);
  tixo::detach(announcePresence(), QStringLiteral("room settings: presence"));
}

// documentTileExtent takes the width and not the height, so a change of height alone keeps the
// built page. builtWidth_ is set while the document strip is built, so the same width does not
// build it twice.
void ChatInterfaceSettingPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The document cards take a quarter of the window's width.
  if (!args_.documents->isEmpty() && width() != builtWidth_) rebuild();
}

QCoro::Task<> ChatInterfaceSettingPage::announcePresence() {
  QPointer<ChatInterfaceSettingPage> self(this);
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  const UserPtr u = me();
  tixo::Json map = tixo::Json::object();
  map["connectionCode"] = "msc";
  map["buildnumber"] = holder.buildnumber;
  map["appinfo"] = holder.appinfo.toStdString();
  map["usercode"] = u ? u->userCode.toStdString() : std::string("0");
  map["username"] = u ? u->userName.toStdString() : std::string();
  map["groupcode"] = "cif_setting_screen";
  map["roomcode"] = "";
  map["msgcode"] = "";
  map["receivers"] = tixo::Json::array();
  map["description"] = "SearchVekoScreen";
  map["state"] = "online";
  // A copy goes to the stored presence first; sendSignal then takes the map by move, so these two
  // calls cannot change places.
  VEKO_SOCKETSERVICE_INSTANCE().replacePresence(map);
  auto sending = VEKO_SOCKETSERVICE_INSTANCE().sendSignal(std::move(map));
  co_await sending;
  // Calls the page's own update() below, not a repaint: the strips move to their ends once the
  // signal has been sent.
  if (self) self->update();
}

// Hides QWidget::update(), so inside this class a plain update() scrolls the strips instead of
// asking for a repaint. Without images it returns at once and leaves the other strips where they
// are.
void ChatInterfaceSettingPage::update() {
  if (args_.images->isEmpty()) return;
  for (MediaStrip* s : {imageStrip_.data(), videoStrip_.data(), documentStrip_.data()}) {
    if (!s) {
      tixoDebugPrint(QStringLiteral("room settings: a strip that is not shown is not moved"));
      continue;
    }
    s->scrollToEnd();
  }
}

// --- building ---

void ChatInterfaceSettingPage::rebuild() {
  // Keep the page's scroll position and the strips' across the rebuild.
  const int offset = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
  // The slots of stripOffsets_ follow the order images, videos, documents, here and in the loop at
  // the end. i also advances past a missing strip, so without videos the documents still use slot
  // 2.
  int i = 0;
  for (MediaStrip* s : {imageStrip_.data(), videoStrip_.data(), documentStrip_.data()}) {
    if (s) stripOffsets_[i] = s->horizontalScrollBar()->value();
    ++i;
  }
  // takeAt hands over the layout item but does not dispose of its widget, so the two are deleted
  // separately.
  while (QLayoutItem* item = column_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // The deletion has to wait, because rebuild() can be called from a handler of one of these
      // very widgets, such as a switch or the edit button, which is then still on the stack. Until
      // the event loop deletes them they remain children of the page, so they are hidden to keep
      // them from showing beside the new ones.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  VekoNavigationBarOptions options;
  QPointer<ChatInterfaceSettingPage> self(this);
  options.onCloseEvent = [self] {
    if (self) self->closePage();
  };
  // The private title needs both conditions: a page opened as private on a room of another type
  // keeps the general title.
  const QString title =
      args_.isPrivate && isPersonalRoom_ ? label("my_room_settings") : label("chatroom_settings");
  column_->addWidget(new VekoNavigationBar(VekoAppBarType::setting, title, std::move(options), this));

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("settings_scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes ownership of the content, which buildContent makes without a parent.
  scroll_->setWidget(buildContent());
  column_->addWidget(scroll_, 1);
  column_->addWidget(buildBottomBar());
  scroll_->verticalScrollBar()->setValue(offset);
  i = 0;
  for (MediaStrip* s : {imageStrip_.data(), videoStrip_.data(), documentStrip_.data()}) {
    if (s && stripOffsets_[i] >= 0) s->horizontalScrollBar()->setValue(stripOffsets_[i]);
    ++i;
  }
}

QWidget* ChatInterfaceSettingPage::buildContent() {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("settings_content"));
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(0, 0, 0, 16);
  v->setSpacing(0);
  QPointer<ChatInterfaceSettingPage> self(this);
  const RoomMainPtr info = room();
  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  const bool teacher = meIsTeacher();

  // Basic settings with the edit / apply button.
  QPushButton* edit = nullptr;
  // edit stays null when the room may not be edited, and sectionRow then leaves the right side
  // empty. One button both opens and applies the edit; setRoomInfomation tells the two apart by
  // isEditMode_.
  if (canEditRoom_) {
    edit = textButton(isEditMode_ ? label("apply_label") : label("edit"), isEditMode_, content);
    edit->setObjectName(QStringLiteral("edit_button"));
    connect(edit, &QPushButton::clicked, this, [self] {
      if (self) tixo::detach(self->setRoomInfomation(), QStringLiteral("room settings: apply"));
    });
  }
  v->addWidget(sectionRow(label("default_settings"),
                          canEditRoom_ ? label("edit_chatroom_image_title") : QString(), edit, content));
  v->addWidget(buildImageAndTitle());

  // The invitation.
  if (st::showsInvitation(group && group->isGroupAdmin, teacher, info->privateType)) {
    auto* arrow = new QLabel(content);
    arrow->setPixmap(VekoIcons::tinted(QStringLiteral("chevron_right"), kGrey, QSize(24, 24)));
    QWidget* row =
        sectionRow(label("invitation_creation"),
                   getLocalizedLabel(QStringLiteral("QR 및 초대링크로 이 방에 친구를 부를 수 있습니다.")),
                   arrow, content);
    row->setObjectName(QStringLiteral("invitation_row"));
    row->setCursor(Qt::PointingHandCursor);
    auto* open = new QPushButton(row);
    open->setFlat(true);
    open->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    // Over the whole row, above its texts and arrow (made before it), so
    // that a tap anywhere on the row opens the invitations.
    new FillParent(open);
    open->setObjectName(QStringLiteral("invitation_row_tap"));
    open->setAccessibleName(label("invitation_creation"));
    connect(open, &QPushButton::clicked, this, [self] {
      if (!self) return;
      // Room and group are looked up at the tap, not when the row was built, so the invitation
      // gets their present values. Without a group the type is passed as UNDEFINED.
      const RoomMainPtr r = self->room();
      const GroupMainPtr g = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
      tixo::shell::navigator().push(tixo::routes::RoomInvitationArgs{
          .groupcode = r->groupCode,
          .groupType = models::group_type::nameText(g ? g->type : GroupType::UNDEFINED),
          .roomcode = r->roomCode});
    });
    v->addWidget(row);
  }

  const auto countTitle = [](const char* key, qsizetype n) {
    return label(key) + QStringLiteral(" (") + getCountedLabel(QStringLiteral("item_count"), n) +
           QStringLiteral(")");
  };
  // The layouts move inner into frame and frame into wrap, so the caller adds just the returned
  // wrap. The height is rounded up before 12 is added: 100.2 becomes 101 + 12 = 113, where a plain
  // cast would lose the fraction.
  const auto framed = [content](QWidget* inner, qreal height) {
    auto* frame = new QFrame(content);
    frame->setObjectName(QStringLiteral("strip_frame"));
    frame->setStyleSheet(
        QStringLiteral("#strip_frame{border:1px solid rgba(0,0,0,31);border-radius:8px;background:white;}"));
    auto* l = new QVBoxLayout(frame);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(inner);
    inner->setFixedHeight(int(std::ceil(height)) + 12);
    auto* wrap = new QWidget(content);
    auto* w = new QVBoxLayout(wrap);
    w->setContentsMargins(16, 4, 16, 4);
    w->addWidget(frame);
    return wrap;
  };
  const auto openMedia = [](const MediaItems& items, const QString& msgcode) {
    openMediaViewer(items, 0, msgcode);
  };
  const auto openAttachment = [self](const tixo::Json& item) {
    if (self) tixo::detach(self->openAttachmentData(item), QStringLiteral("room settings: attachment"));
  };
  const bool desktop = tixo::platform::isDesktop();

  if (!args_.images->isEmpty()) {
    auto* open = textButton(label("open"), false, content);
    open->setObjectName(QStringLiteral("open_images"));
    // The lambda holds its own pointer to the list and does not reach into the page's arguments.
    // It tests for emptiness again at the tap because last() must not be called on an empty list.
    const MediaItems images = args_.images;
    connect(open, &QPushButton::clicked, this, [images] {
      if (images->isEmpty()) return;
      openMediaViewer(images, 0, textOf(images->last(), "msgcode"));
    });
    v->addWidget(
        sectionRow(countTitle("image", images->size()), label("chatroom_image_list"), open, content));
    MediaStripArgs a;
    a.kind = StripKind::images;
    a.items = images;
    // At least one row, whatever the rule gives; the videos below do the same.
    a.rowCount = std::max(1, st::mediaStripRows(images->size()));
    a.onOpenMedia = openMedia;
    a.desktop = desktop;
    imageStrip_ = new MediaStrip(std::move(a), content);
    v->addWidget(framed(imageStrip_, st::mediaStripHeight(images->size())));
  }
  if (!args_.videos->isEmpty()) {
    v->addWidget(sectionRow(countTitle("video", args_.videos->size()),
                            canEditRoom_ ? label("chatroom_video_list") : QString(), nullptr, content));
    MediaStripArgs a;
    a.kind = StripKind::videos;
    a.items = args_.videos;
    a.rowCount = std::max(1, st::mediaStripRows(args_.videos->size()));
    // Videos get both handlers: the viewer and, through openAttachmentData, the file itself. The
    // image strip gets no attachment handler and the document strip no viewer.
    a.onOpenMedia = openMedia;
    a.onOpenAttachment = openAttachment;
    a.desktop = desktop;
    videoStrip_ = new MediaStrip(std::move(a), content);
    v->addWidget(framed(videoStrip_, st::mediaStripHeight(args_.videos->size())));
  }
  if (!args_.documents->isEmpty()) {
    v->addWidget(sectionRow(countTitle("document", args_.documents->size()),
                            canEditRoom_ ? label("chatroom_document_list") : QString(), nullptr, content));
    // Tiles are sized for at least 320 pixels, but builtWidth_ keeps the real width. At a width of
    // 200 the extent comes from 320 and 200 is remembered; remembering 320 would make each resize
    // event at 200 look like a change. During construction the page does not have its final width
    // yet, so a later resize normally builds the strip again.
    const qreal w = std::max(width(), 320);
    builtWidth_ = width();
    MediaStripArgs a;
    a.kind = StripKind::documents;
    a.items = args_.documents;
    a.rowCount = st::documentStripRows(args_.documents->size());
    a.tileExtent = st::documentTileExtent(w);
    a.onOpenAttachment = openAttachment;
    a.desktop = desktop;
    documentStrip_ = new MediaStrip(std::move(a), content);
    auto* wrap = new QWidget(content);
    auto* l = new QVBoxLayout(wrap);
    l->setContentsMargins(10, 10, 10, 10);
    documentStrip_->setFixedHeight(int(std::ceil(st::documentStripHeight(args_.documents->size(), w))));
    l->addWidget(documentStrip_);
    v->addWidget(wrap);
  }

  // The background colour.
  v->addWidget(sectionRow(label("decorate_room"),
                          canEditRoom_ ? label("chatroom_background_color") : QString(), nullptr, content));
  // selectColor passes the choice on to the open chat, and no rebuild of this page follows.
  auto* picker = new VekoColorPicker(
      [self](int index) {
        if (self) self->selectColor(index);
      },
      widgets::veko_color_picker::roomBackgroundPalette(), args_.chatData, content);
  picker->setObjectName(QStringLiteral("color_picker"));
  v->addWidget(picker);

  // The teachers' switches.
  if (st::showsSwitches(teacher, info->privateType)) {
    const auto switchRow = [content](const QString& title, const QString& text, RoomSwitch* sw,
                                     const QString& name) {
      auto* row = new QWidget(content);
      row->setObjectName(name);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(16, 14, 16, 6);
      auto* texts = new QVBoxLayout;
      texts->addWidget(roomLabel(title, 15, QFont::Bold, Qt::black, row));
      QLabel* explain = roomLabel(text, 12, QFont::Normal, kGrey, row);
      explain->setWordWrap(true);
      texts->addWidget(explain);
      h->addLayout(texts, 1);
      h->addWidget(sw, 0, Qt::AlignVCenter);
      return row;
    };
    // Drawn from the page's own flag, which setAnnouncementRoom flips before the server answers,
    // so this switch moves at once and goes back if the request fails.
    auto* notice = new RoomSwitch(
        isNoticeOnly_,
        [self](bool on) {
          if (self) tixo::detach(self->setAnnouncementRoom(on), QStringLiteral("room settings: notice-only"));
        },
        content);
    v->addWidget(switchRow(
        getLocalizedLabel(QStringLiteral("공지 전용방 설정")),
        getLocalizedLabel(st::noticeOnlyComment(group ? group->type : GroupType::UNDEFINED, teacher)), notice,
        QStringLiteral("notice_only_row")));
    // Drawn from the room record, which setPublicRoomType changes after the server's answer, so
    // this switch stays put until then.
    auto* ours = new RoomSwitch(
        info->roomType == QLatin1String("1"),
        [self](bool on) {
          if (self) tixo::detach(self->setPublicRoomType(on), QStringLiteral("room settings: our room"));
        },
        content);
    v->addWidget(switchRow(
        getLocalizedLabel(QStringLiteral("우리의 방 설정")),
        getLocalizedLabel(QStringLiteral("우리의 방으로 전환하면 그룹 운영진은 이 방에 참여하지 않아도 중요 "
                                         "전달사항을 박스메시지로 보낼 수 있습니다.")),
        ours, QStringLiteral("our_room_row")));
  }
  v->addStretch(1);
  return content;
}

// Works from isEditMode_, pickedImage_ and titleText_, so a rebuild in the middle of an edit, such
// as after a change of width, brings the unsaved picture and title back.
QWidget* ChatInterfaceSettingPage::buildImageAndTitle() {
  auto* item = new QWidget;
  item->setObjectName(QStringLiteral("room_image_title"));
  auto* v = new QVBoxLayout(item);
  v->setContentsMargins(16, 8, 16, 8);
  v->setSpacing(10);
  QPointer<ChatInterfaceSettingPage> self(this);
  const RoomMainPtr info = room();
  const QString address = st::shownRoomImage(*info, isPersonalRoom_);

  auto* pictureBox = new QWidget(item);
  pictureBox->setFixedSize(90, 90);
  // The composite needs more than two members: a room of three without a picture gets it, a room
  // of two shows the default picture. A picked file rules it out, so that the pick can be
  // previewed.
  const bool composite = address.isEmpty() && !pickedImage_ && info->memberCodes.size() > 2;
  if (composite) {
    auto* avatar = new MultipleProfile(info->groupCode, info->memberCodes, pictureBox);
    // Centred in the box: (90 - 50) / 2 = 20 on both axes.
    avatar->setGeometry(20, 20, 50, 50);
  } else {
    // Outside edit mode the pick is withheld, and the room's own address decides what is shown.
    auto* picture = new RoomPicture(address, isEditMode_ ? pickedImage_ : std::nullopt, pictureBox);
    picture->setObjectName(QStringLiteral("room_picture"));
    picture->onTap = [self, address] {
      if (!self || address.isEmpty()) return;
      auto items = std::make_shared<QList<tixo::Json>>();
      items->append(tixo::Json{{"index", 1},
                               {"file", (self->pickedImage_ ? *self->pickedImage_ : address).toStdString()}});
      openMediaViewer(items, 0);
    };
  }
  // A room of two gets no photo button unless its type is "1". The button ends at 58 + 32 = 90,
  // the lower right corner of the box, and is made after the picture so that it lies above it and
  // takes the tap.
  if (isEditMode_ && (info->memberCodes.size() > 2 || info->roomType == QLatin1String("1"))) {
    auto* editPhoto = new QToolButton(pictureBox);
    editPhoto->setObjectName(QStringLiteral("edit_photo"));
    editPhoto->setIcon(QIcon(VekoIcons::original(QStringLiteral("edit_photo"), 50)));
    editPhoto->setIconSize(QSize(32, 32));
    editPhoto->setAutoRaise(true);
    editPhoto->setGeometry(58, 58, 32, 32);
    connect(editPhoto, &QToolButton::clicked, this, [self] {
      if (self) tixo::detach(self->pickImage(), QStringLiteral("room settings: pick"));
    });
  }
  v->addWidget(pictureBox, 0, Qt::AlignHCenter);

  if (isEditMode_) {
    titleField_ = new QLineEdit(titleText_, item);
    titleField_->setObjectName(QStringLiteral("title_field"));
    titleField_->setFixedWidth(300);
    titleField_->setAlignment(Qt::AlignCenter);
    titleField_->setFont(widgets::lib_veko_ui::vekoFont(16, QFont::Bold));
    titleField_->setPlaceholderText(info->displayRoomName);
    titleField_->setStyleSheet(QStringLiteral("QLineEdit{border:none;border-bottom:1px solid #BABABA;}"));
    // textEdited reports typing but not text set by the program, so building the field again does
    // not mark the title as changed. titleText_ refills the field after a rebuild, while
    // roomNameBuffer_ marks a title to be sent.
    connect(titleField_, &QLineEdit::textEdited, this, [self](const QString& text) {
      if (!self) return;
      self->titleText_ = text;
      self->updateRoomNameBuffer(text);
    });
    v->addWidget(titleField_, 0, Qt::AlignHCenter);
  } else {
    // The field of an earlier build is due for deletion, so the pointer must not go on naming it.
    titleField_ = nullptr;
    QLabel* title = roomLabel(QString(), 16, QFont::Bold, Qt::black, item);
    title->setObjectName(QStringLiteral("room_title"));
    title->setFixedWidth(300);
    title->setAlignment(Qt::AlignCenter);
    // Shortened to the label's own fixed width of 300, so a long title ends in an ellipsis instead
    // of being cut off.
    title->setText(QFontMetricsF(title->font()).elidedText(titleText_, Qt::ElideRight, 300));
    v->addWidget(title, 0, Qt::AlignHCenter);
  }
  if (isPublicRoom_) {
    QLabel* note = roomLabel(
        getLocalizedLabel(QStringLiteral("*우리의 방 목록의 채팅방 제목은\n방 참여자 모두에게 표시됩니다.")),
        11, QFont::Normal, kGrey, item);
    note->setAlignment(Qt::AlignRight);
    // Its lines break where the window needs it (a longer language).
    note->setWordWrap(true);
    v->addWidget(note);
  }
  return item;
}

QWidget* ChatInterfaceSettingPage::buildBottomBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("leave_bar"));
  bar->setAutoFillBackground(true);
  QPalette pal = bar->palette();
  pal.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
  bar->setPalette(pal);
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(16, 10, 16, 10);
  // The button is faint where the room cannot be left from here, but it stays enabled because
  // leaveChatRoom answers the tap with an explanation. Both ask the same rule, so look and
  // behaviour agree.
  const bool faint = st::leaveOnlyExplains(room()->privateType, isPublicRoom_);
  const QColor ink = faint ? QColor(0, 0, 0, 0x20) : QColor(Qt::black);
  auto* leave = new QPushButton(bar);
  leave->setObjectName(QStringLiteral("leave_button"));
  leave->setFlat(true);
  leave->setCursor(Qt::PointingHandCursor);
  leave->setIcon(QIcon(VekoIcons::tinted(QStringLiteral("logout"), ink, QSize(24, 24))));
  leave->setIconSize(QSize(24, 24));
  leave->setText(label("leave"));
  leave->setFont(widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
  // HexArgb keeps the alpha: the faint ink becomes #20000000, which the style sheet reads alpha
  // first. The default name would drop it and give full black.
  leave->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;}")
                           .arg(ink.name(QColor::HexArgb)));
  QPointer<ChatInterfaceSettingPage> self(this);
  connect(leave, &QPushButton::clicked, this, [self] {
    if (self) tixo::detach(self->leaveChatRoom(), QStringLiteral("room settings: leave"));
  });
  h->addWidget(leave);
  h->addStretch(1);
  h->addWidget(widgets::lib_veko_ui::appVersionWidget(bar));
  return bar;
}

// --- the switches and the colour ---

QCoro::Task<> ChatInterfaceSettingPage::setAnnouncementRoom(bool on) {
  QPointer<ChatInterfaceSettingPage> self(this);
  const RoomMainPtr info = room();
  const UserPtr u = me();
  if (!u) co_return;
  // The switch is turned before the request, and before holds what to go back to. With on = true,
  // isNoticeOnly_ becomes true now and allowChat becomes false once the server has answered.
  const bool before = isNoticeOnly_;
  isNoticeOnly_ = on;
  rebuild();
  auto sending =
      models::model_room::updateRoomInformation(roomInfoForm(st::announcementRoomInfo(*u, *info, on)), info);
  const std::optional<tixo::Json> answer = co_await sending;
  tixoDebugCIF(QStringLiteral("setAnnouncementRoom to ROON_MAIN respond: ") +
               (answer ? QString::fromStdString(tixo::jsonText(*answer)) : QStringLiteral("null")));
  // Set ahead of the test of self, so the room record is right even if the page was closed during
  // the wait. Without an answer it stays as it was.
  if (answer) info->allowChat = !on;
  if (!self) co_return;
  if (!answer) {
    self->isNoticeOnly_ = before;
    self->rebuild();
    showRoomShortText(self, kFailed);
    co_return;
  }
  self->rebuild();
  showRoomCheckMark(self);
}

QCoro::Task<> ChatInterfaceSettingPage::setPublicRoomType(bool on) {
  QPointer<ChatInterfaceSettingPage> self(this);
  const RoomMainPtr info = room();
  const UserPtr u = me();
  if (!u) co_return;
  auto sending =
      models::model_room::updateRoomInformation(roomInfoForm(st::publicRoomTypeInfo(*u, *info, on)), info);
  const std::optional<tixo::Json> answer = co_await sending;
  tixoDebugCIF(QStringLiteral("setRoomType to ROON_MAIN respond: ") +
               (answer ? QString::fromStdString(tixo::jsonText(*answer)) : QStringLiteral("null")));
  // Nothing is shown in advance here: the type becomes "1" or "2" after the answer, whether or not
  // the page is still open. The rebuild below also runs on failure and then draws the switch from
  // the unchanged record.
  if (answer) {
    info->roomType = on ? QStringLiteral("1") : QStringLiteral("2");
    VEKO_INTERFACE_INSTANCE().getAllChatData();
  }
  if (!self) co_return;
  self->rebuild();
  if (answer) {
    showRoomCheckMark(self);
  } else {
    showRoomShortText(self, kFailed);
  }
}

void ChatInterfaceSettingPage::selectColor(int index) {
  tixoDebugPrint(QStringLiteral("Selected ColorID: ") + QString::number(index));
  // Works on the chat screen's live state; if there is none, the choice has no effect. The index
  // is set first so that updateBgColor finds the new one.
  if (auto* open = VEKO_INTERFACE_INSTANCE().chatInterfaceKey.stateAs<VekoChatInterfaceStateApi>()) {
    open->setBackgroundColorIndex(index);
    open->updateBgColor();
  }
}

// --- the picture and the title ---

void ChatInterfaceSettingPage::updateImageBuffer(const QString& path) {
  // A filled buffer means that a picture waits for setRoomInfomation to upload it. The rebuild
  // shows pickedImage_, so that field has to be set before this call, as pickImage does.
  roomImageBuffer_ = path;
  rebuild();
}

void ChatInterfaceSettingPage::updateRoomNameBuffer(const QString& text) {
  // No rebuild: the field being typed in keeps its focus.
  roomNameBuffer_ = text;
}

QCoro::Task<> ChatInterfaceSettingPage::pickImage() {
  if (isPicking_) co_return;
  QPointer<ChatInterfaceSettingPage> self(this);
  tixoDebugPrint(QStringLiteral("채팅방 이미지 편집 버튼.."));
  // Blocks a second picker until the first returns. A failed pick is logged and leaves files
  // empty, so it takes the same way out as a pick without files, and the flag is cleared in both
  // cases.
  isPicking_ = true;
  QStringList files;
  try {
    auto picking = tixo::platform::picturePicker().pickPictureFiles();
    files = co_await picking;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("room picture pick: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  self->isPicking_ = false;
  if (files.isEmpty()) co_return;
  // Only a file that reads as a picture becomes the room's.
  if (QImageReader(files.first()).format().isEmpty()) {
    showRoomShortText(self, QStringLiteral("이미지 파일만 사용할 수 있습니다."));
    co_return;
  }
  // Of several files the first is used. The shown title is buffered as well, so it is sent along
  // with the picture even if nobody edited it.
  self->pickedImage_ = files.first();
  self->roomNameBuffer_ = self->titleText_;
  self->updateImageBuffer(files.first());
}

QCoro::Task<> ChatInterfaceSettingPage::setRoomInfomation() {
  QPointer<ChatInterfaceSettingPage> self(this);
  // The first press opens the fields and ends here; the next one applies them. The focus is set
  // after rebuild(), which is what creates titleField_.
  if (!isEditMode_) {
    isEditMode_ = true;
    rebuild();
    if (titleField_) titleField_->setFocus();
    co_return;
  }
  // An empty optional means untouched. That differs from a title edited down to an empty text,
  // which counts as a change and goes on.
  if (!roomImageBuffer_ && !roomNameBuffer_) co_return;
  const RoomMainPtr info = room();
  const UserPtr u = me();
  if (!u) co_return;

  std::optional<QString> uploaded;
  if (roomImageBuffer_) {
    // The upload comes first because the room information is built with the uploaded file's name.
    // A failure shows as an empty name.
    auto uploading = api::dio_helper::uploadFile(*roomImageBuffer_, QStringLiteral("room"));
    const QString name = co_await uploading;
    if (!self) co_return;
    // A failed upload must not replace a working picture: nothing is sent.
    if (name.isEmpty()) {
      showRoomShortText(self, kFailed);
      co_return;
    }
    uploaded = name;
  }
  // Read after the upload, during which the field can still be typed in, so the latest text is
  // sent.
  const std::optional<QString> title = roomNameBuffer_;
  tixo::Json map = st::roomInformation(*u, *info, uploaded, title);
  isEditMode_ = false;
  rebuild();

  // The room in memory takes the change once the server has taken it. A
  // public room's header and list show its main title only: the new title
  // becomes that as well, as the server now holds it for every member.
  const bool publicRoom = isPublicRoom_;
  // Everything is captured by value, as this may run after the page has gone. A part that was not
  // changed is an empty optional and leaves the room's fields alone.
  const auto apply = [info, uploaded, title, publicRoom] {
    if (uploaded) {
      const QString code = st::uploadedImageCode(*uploaded);
      info->overrideRoomImage = models::model_room::roomImageAddress(code);
      info->roomImageThumb = models::model_room::roomThumbAddress(code);
    }
    if (title) {
      info->displayRoomName = *title;
      info->overrideRoomName = *title;
      if (publicRoom) info->roomMainTitle = *title;
    }
  };
  bool done = false;
  // A public room takes two requests in order: the room's information and, once that is answered,
  // the user's own entry with the same map but an empty roomname. If the first gets no answer, the
  // second is not sent.
  if (isPublicRoom_) {
    auto first = models::model_room::updateRoomInformation(roomInfoForm(map), info);
    const std::optional<tixo::Json> answer = co_await first;
    tixoDebugPrint(QStringLiteral("updateRoomInformation for ROON_MAIN respond: ") +
                   (answer ? QString::fromStdString(tixo::jsonText(*answer)) : QStringLiteral("null")));
    if (answer) {
      apply();
      map["roomname"] = "";
      auto second = models::model_room::updateUserRoomInformation(
          QByteArray::fromStdString(tixo::jsonText(tixo::Json::array({map}))), info);
      // The second request is already under way here, since a QCoro task starts when it is called.
      // The check mark therefore does not wait for it.
      if (self) showRoomCheckMark(self);
      co_await second;
      domain::get_roomtitle_helper::getAndsetRoomTitle(info);
      done = true;
    }
  } else if (isPersonalRoom_) {
    // A personal room changes just the user's own entry, sent as a list with a single map.
    auto sending = models::model_room::updateUserRoomInformation(
        QByteArray::fromStdString(tixo::jsonText(tixo::Json::array({map}))), info);
    const std::optional<QString> answer = co_await sending;
    tixoDebugPrint(QStringLiteral("updateUserRoomInformation for USER_ROOM respond: ") +
                   answer.value_or("null"));
    if (answer) {
      apply();
      domain::get_roomtitle_helper::getAndsetRoomTitle(info);
      if (self) showRoomCheckMark(self);
      done = true;
    }
  } else {
    apply();
    done = true;
  }
  if (!self) co_return;
  if (done) {
    // Worked out again from the room record, so the page shows what the room now holds and not the
    // typed text.
    self->titleText_ = domain::get_roomtitle_helper::getRoomTitle(
        *info, domain::get_roomtitle_helper::getAndsetRoomTitle(info));
  } else {
    // Put the fields back as the room has them.
    self->pickedImage_.reset();
    self->titleText_ = domain::get_roomtitle_helper::getRoomTitle(
        *info, domain::get_roomtitle_helper::getAndsetRoomTitle(info));
    showRoomShortText(self, kFailed);
  }
  self->rebuild();
}

// --- leaving ---

QCoro::Task<> ChatInterfaceSettingPage::leaveChatRoom() {
  QPointer<ChatInterfaceSettingPage> self(this);
  const RoomMainPtr info = room();
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  // In this case the dialog has a single button, its result is ignored and nothing changes.
  if (st::leaveOnlyExplains(info->privateType, isPublicRoom_)) {
    const GroupMainPtr group = holder.fnCurrentGroupInfo();
    auto asking = askRoomDialog(
        this,
        RoomDialog{label("caution_wait_label"),
                   QStringLiteral("우리의 방은 ") + (group ? group->groupName : QString()) +
                       QStringLiteral("에서 운영하는 방으로써 바로 나갈 수 없어요. 방에서 나가려면 '벤' 운영 "
                                      "담당선생님에게 요청하세요."),
                   {label("ok")}});
    co_await asking;
    co_return;
  }
  auto asking = askRoomDialog(
      this, RoomDialog{
                label("caution_wait_label"),
                getLocalizedLabel(QStringLiteral("채팅방에서 나가기를 선택하셨습니다. 채팅방에서 나갈까요?")),
                {label("no"), label("나갈래요")}});
  const int answer = co_await asking;
  // The result is the index of the pressed button: 0 is no, 1 is leave. Testing for 1 makes any
  // other result count as staying.
  if (!self || answer != 1) co_return;

  const UserPtr u = me();
  if (!u) co_return;
  // The user record loses the room before the request is built from it, and before is kept to undo
  // that. No wait lies between the test of self and the use of args_, so the page is still there.
  const QString before = u->userRoomOur;
  const QString after = st::userRoomsWithout(before, info->roomCode);
  u->userRoomOur = after;
  const tixo::Json body = st::leaveRequest(*u, after, info->roomCode, args_.chatData->groupCode);
  auto sending =
      models::model_room::updateUserRoomInformation(QByteArray::fromStdString(tixo::jsonText(body)), info);
  const std::optional<QString> done = co_await sending;
  if (!done) {
    // The server still has the member: the room stays, and so do its data.
    u->userRoomOur = before;
    if (self)
      showRoomShortText(self, QStringLiteral("방에서 나가지 못했습니다. 잠시 후 다시 시도해 주세요."));
    co_return;
  }
  // Reached once the server has answered; the local traces follow. The entry's data is removed
  // while held still names it, and then the entry leaves the list. None of this touches the page,
  // so it completes even if the page was closed.
  if (VekoChatDataPtr held = holder.chatDataPersonal.find(info->roomCode)) {
    auto removing = held->removeChatData();
    co_await removing;
    holder.chatDataPersonal.removeIf([code = info->roomCode](const VekoChatDataPtr& c) {
      return c && ChatDataList::roomCodeOf(*c) == code;
    });
  }
  // The code is dropped from both lists, without asking which of them holds it, before
  // getAllChatData runs.
  holder.roomStructure.personalRooms->removeFirst(info->roomCode);
  holder.roomStructure.publicRooms->removeFirst(info->roomCode);
  holder.getAllChatData();
  // The settings page, then the room under it.
  if (!self) co_return;
  tixo::shell::Navigator& nav = tixo::shell::navigator();
  // closePage may end the page, so after it only nav is used. The chat is popped 50 ms later, and
  // only if it is on top then; if another screen has come up meanwhile, that one stays.
  self->closePage();
  auto waiting = tixo::sleepFor(tixo::Millis(50));
  co_await waiting;
  if (nav.current().name == QLatin1String("VekoChatInterface")) nav.pop();
}

void ChatInterfaceSettingPage::closePage() {
  // Sent before the pop, while the page still exists. The name test keeps the pop from taking away
  // a different screen, for instance when this runs again after the page has left the top.
  Q_EMIT closeRequested();
  tixo::shell::Navigator& nav = tixo::shell::navigator();
  if (nav.current().name == QLatin1String("ChatInterfaceSettingPage")) nav.pop();
}

// --- attachments ---

QCoro::Task<> ChatInterfaceSettingPage::openAttachmentData(tixo::Json item) {
  // item is taken by value, so the coroutine has its own copy after the caller's reference has
  // gone. The flag drops further taps while a saved file is being opened.
  if (isOpeningAttachment_) co_return;
  QPointer<ChatInterfaceSettingPage> self(this);
  // The key is read as infomation, so the spelling must stay as it is in the data. A missing or
  // empty content type counts as UNDEFINED, which is still one of the kinds downloaded below.
  const QString kind = [&] {
    const QString k = item.is_object() && item.contains("infomation")
                          ? textOf(item["infomation"], "content_type")
                          : QString();
    return k.isEmpty() ? QStringLiteral("UNDEFINED") : k;
  }();
  const QString msgcode = textOf(item, "msgcode");
  const QString address = textOf(item, "file");
  // fileName() keeps the last part: docs/report.pdf gives report.pdf. Without an address the name
  // stays empty, and then no target is set below.
  const QString name = address.isEmpty() || !item.contains("infomation")
                           ? QString()
                           : QFileInfo(textOf(item["infomation"], "filename")).fileName();
  const bool desktop = tixo::platform::isDesktop();
  ChatMessagePtr message;
  std::optional<QString> saved;
  std::optional<QString> target;
  if (desktop) {
    // message is needed beyond this search, as the download branch stores the new path in it. A
    // recorded copy counts as saved only while its file exists, so one that was deleted is fetched
    // again.
    for (const ChatMessagePtr& m : std::as_const(VEKO_INTERFACE_INSTANCE().messagePool)) {
      if (m && m->code == msgcode) {
        message = m;
        break;
      }
    }
    if (message && message->extras().cachedFilePath && QFileInfo::exists(*message->extras().cachedFilePath))
      saved = message->extras().cachedFilePath;
    // A target is proposed only when there is no saved copy, a downloads folder is known and the
    // file has a name; otherwise the download call gets an empty optional.
    const QString downloads = tixo::platform::downloadsDir();
    if (!saved && !downloads.isEmpty() && !name.isEmpty()) target = QDir(downloads).filePath(name);
  }
  isOpeningAttachment_ = true;
  const bool documentOrVideo = kind == QLatin1String("DOCUMENT") || kind == QLatin1String("VIDEO");
  if (documentOrVideo && desktop && saved) {
    tixoDebugPrint(QStringLiteral("열기"));
    if (QFileInfo::exists(*saved)) {
      auto opening = tixo::platform::systemLauncher().openFile(*saved);
      const bool opened = co_await opening;
      if (!self) co_return;
      if (!opened) showRoomShortText(self, QStringLiteral("실패."));
    }
    // Cleared on success and failure alike, or each later tap on this page would be dropped at the
    // top.
    self->isOpeningAttachment_ = false;
    co_return;
  }
  isOpeningAttachment_ = false;  // the download below clears nothing of the page
  if (documentOrVideo && desktop) {
    tixoDebugPrint(QStringLiteral("저장"));
    // kept and failed tell the outcomes apart: a response sets just kept, an OpenError sets both,
    // and any other standard exception sets just failed.
    std::optional<api::dio_helper::DownloadResponse> response;
    std::optional<QString> kept;
    bool failed = false;
    try {
      auto saving = api::dio_helper::downloadAndSaveFile_desktop_with_Caching(target, address, name, true);
      response = co_await saving;
      if (response) kept = response->requestPath;
    } catch (const api::dio_helper::OpenError& e) {
      // Saved, but nothing opened it: the copy is kept for the next tap.
      tixoDebugPrint(QStringLiteral("openAttachmentData: ") + QString::fromUtf8(e.what()));
      kept = e.savedPath();
      failed = true;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("openAttachmentData: ") + QString::fromUtf8(e.what()));
      failed = true;
    }
    if (failed && self) showRoomShortText(self, QStringLiteral("실패."));
    // Runs without the page too, as the path belongs to the message. The next tap then finds
    // cachedFilePath and opens the file without a download. It stands after the handlers because
    // C++ does not allow co_await inside a catch block.
    if (kept && message && QFileInfo::exists(*kept)) {
      message->editExtras().cachedFilePath = *kept;
      ChatMessageList rows{message};
      auto recording = models::model_chat_message::recordMessege(
          rows, QStringLiteral("recordCachedAttachmentfile()"), true, {.isFroce = true});
      co_await recording;
    }
    co_return;
  }
  // On a desktop DOCUMENT and VIDEO have returned by now, so those two entries serve the other
  // platforms. A kind that is not listed does nothing.
  static const QStringList kCached{QStringLiteral("IMAGE"),     QStringLiteral("SOUND"),
                                   QStringLiteral("ARCHIVE"),   QStringLiteral("EXECUTEABLE"),
                                   QStringLiteral("UNDEFINED"), QStringLiteral("DOCUMENT"),
                                   QStringLiteral("VIDEO")};
  if (!kCached.contains(kind)) co_return;
  bool failed = false;
  try {
    auto downloading = api::dio_helper::CachedDownloadProcessor(item);
    co_await downloading;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("openAttachmentData: ") + QString::fromUtf8(e.what()));
    failed = true;
  }
  if (!self) co_return;
  if (failed) showRoomShortText(self, QStringLiteral("실패."));
  // Off the desktop a video passes the list above, goes through CachedDownloadProcessor and then
  // reaches the player here.
  if (!desktop && kind == QLatin1String("VIDEO")) openVideoPlayer(item, true);
}

// --- the room's side ---

QCoro::Task<> openRoomSettings(VekoChatInterfaceState& room) {
  // room is read only before the first wait. After that state stands in for it, because leaving
  // the room from the settings closes the chat as well and the reference would then dangle.
  QPointer<VekoChatInterfaceState> state(&room);
  // Gives the page its own copy of each list, so attachments arriving in the chat while the
  // settings are open do not change the strips.
  const auto shared = [](const QList<tixo::Json>& list) { return std::make_shared<QList<tixo::Json>>(list); };
  tixo::shell::Navigator& nav = tixo::shell::navigator();
  nav.push(tixo::routes::RoomSettingsArgs{.chatData = room.chatData(),
                                          .images = shared(room.imageAttachments()),
                                          .videos = shared(room.videoAttachments()),
                                          .documents = shared(room.documentAttachments()),
                                          .isPrivate = room.isPrivate()});
  // Right after the push the current widget is taken as the settings page, and the wait ends when
  // it is destroyed, however it was closed. Without a widget the steps below follow at once.
  if (QPointer<QWidget> page = nav.currentWidget()) {
    // Through a waiter of its own: a signal of the object itself never
    // arrives once the object is gone.
    auto closing = widgets::notifications_hooks::untilDestroyed(page.data());
    co_await closing;
  }
  if (!state) co_return;
  auto reloading = state->update_recent_chatmessages(QStringLiteral("#12"));
  co_await reloading;
  // Tested again, as the chat may close while its messages are loading.
  if (!state) co_return;
  auto announcing = state->sendKestilSignal(QStringLiteral("CIF onSettingEvent."));
  co_await announcing;
}

// Ties each argument type to the function that builds its page, which is how the push in
// openRoomSettings ends in fromArgs. The registration has to come before such a push.
void installRoomPages() {
  tixo::shell::registerScreen<tixo::routes::RoomSettingsArgs>(&ChatInterfaceSettingPage::fromArgs);
  tixo::shell::registerScreen<tixo::routes::ArticleListArgs>(&VekoArticleListView::fromArgs);
  tixo::shell::registerScreen<tixo::routes::ArticleDetailArgs>(&VekoArticleView::fromArgs);
  // The home's notice tab holds no notices: a page with its name only.
  tixo::shell::registerScreen<tixo::routes::NoticeViewArgs>(
      [](const tixo::routes::NoticeViewArgs&) -> QWidget* {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("NoticeView"));
        auto* layout = new QVBoxLayout(page);
        QLabel* text = roomLabel(QStringLiteral("Notice Screen"), 32, QFont::Normal, Qt::black, page);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        return page;
      });
}

}  // namespace tixo::chatroom
