/*
 * Shows one member's profile and lets it be edited, as a widget that replaces its parts instead of
 * updating them. build() retires the old bar, picture column and panel and creates those the
 * current mode needs, then layoutParts() places them over the background and the dimming layer,
 * which stay from the constructor on. Edited texts, picked paths and the panel position live in
 * members, so they outlast a rebuild. Mouse and wheel input ends in dragBy(), which moves the
 * panel and may close the page. busy_ is shared by save(), the picture buttons and close(), and
 * the coroutines hold a QPointer because the page can go away while they wait.
 */
#include "profile/profile_page.h"

#include "api/upload_files.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "media/media_helpers_picker.h"
#include "profile/media_assets.h"
#include "profile/media_viewer.h"
#include "profile/profile_actions.h"
#include "profile/profile_dialogs.h"
#include "profile/profile_widgets.h"
#include "state/model_user_pool.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_text.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using tixo::widgets::NetworkPictureWidget;

namespace {

// Lengths are QString sizes, that is UTF-16 units: an emoji outside the basic plane takes two of
// the 20, and the counter shows it as 2/20.
constexpr int kNameLimit = 20;
constexpr int kDescriptionLimit = 50;
constexpr int kTopGap = 34;
// A press that moves less than this is a tap.
constexpr double kTapSlop = 6;

VEKO_INTERFACE_PROVIDER& hub() { return VEKO_INTERFACE_INSTANCE(); }

const char* kFieldStyle =
    "QLineEdit, QPlainTextEdit { color: white; background: rgba(0,0,0,90); border: 1px solid "
    "rgba(255,255,255,120); border-radius: 8px; padding: 6px; selection-background-color: #6EA9E6; }";

QLabel* whiteLabel(const QString& text, int size, QWidget* parent, int alpha = 255) {
  auto* l = new QLabel(text, parent);
  // Names and texts come from member records. With QLabel's automatic format, a name that looks
  // like markup would be rendered as rich text instead of shown as typed.
  l->setTextFormat(Qt::PlainText);
  l->setFont(tixo::widgets::lib_veko_ui::vekoFont(size));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, QColor(255, 255, 255, alpha));
  l->setPalette(pal);
  return l;
}

// A part the page no longer shows. Never deleted at once: the tap that
// rebuilds the page (the action row's Edit) comes from inside a part, whose
// button goes on with its own release after the handler returns, and would
// write into the freed button.
void retirePart(QWidget* part) {
  if (!part) return;
  // deleteLater() takes effect only once control is back in the event loop. Hiding and detaching
  // the part takes it off the page until then, and after the detaching the page no longer owns it,
  // so the deferred delete is what frees it.
  part->hide();
  part->setParent(nullptr);
  part->deleteLater();
}

}  // namespace

namespace tixo::profile::profile_page {

tixo::Json pictureItem(const User& user, bool background) {
  tixo::Json item = tixo::Json::object();
  const QString address = background ? user.userImageBg : user.userImage;
  const QString fallback = background ? QString::fromLatin1(media_assets::kSampleBackground)
                                      : QString::fromLatin1(media_assets::kDefaultProfile);
  item["file"] = (address.isEmpty() ? fallback : address).toStdString();
  // The thumbnail belongs to the profile picture, and the background's item carries the same one;
  // openImage() removes it again for the edit mode.
  item["thumb"] = user.userImageThumb.toStdString();
  item["cachedfile"] = nullptr;
  return item;
}

}  // namespace tixo::profile::profile_page

void openUserProfile(QObject* context, GroupMainPtr group, RoomMainPtr room, UserPtr user,
                     ProfileItemWidgetType profileType) {
  Q_UNUSED(context);
  tixo::widgets::lib_veko_ui::selectionHaptic();
  // Has to stay before the push, which moves group and user out of the parameters; after it both
  // codes would print as empty.
  tixoDebugPrint(QStringLiteral("DEBUG_openUserProfile:: ") + (group ? group->groupCode : QString()) +
                 QLatin1Char(' ') + (user ? user->userCode : QString()));
  tixo::shell::navigator().push(tixo::routes::ProfileViewArgs{.user = std::move(user),
                                                              .group = std::move(group),
                                                              .room = std::move(room),
                                                              .profileType = profileType});
}

QWidget* VekoProfileView::fromArgs(const tixo::routes::ProfileViewArgs& args) {
  // The first of two fallbacks: a missing group becomes the current one, and if that is null as
  // well the constructor puts GroupMain::placeholder() in its place. Later code dereferences
  // group_ without a test.
  GroupMainPtr group = args.group ? args.group : hub().fnCurrentGroupInfo();
  return new VekoProfileView(args.user, std::move(group), args.room, args.profileType);
}

// Needs a non-null user: refreshBackground() and build() read the record while the page is still
// being constructed. The group and the room may be null.
VekoProfileView::VekoProfileView(UserPtr user, GroupMainPtr group, RoomMainPtr room,
                                 ProfileItemWidgetType profileType, QWidget* parent)
    : QWidget(parent),
      user_(std::move(user)),
      group_(group ? std::move(group) : GroupMain::placeholder()),
      room_(std::move(room)),
      profileType_(profileType) {
  setObjectName(QStringLiteral("VekoProfileView"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);

  tixo::widgets::PictureLook look;
  look.fill = Qt::black;
  look.fit = tixo::widgets::PictureFit::cover;
  look.errorImage = tixo::profile::media_assets::sampleBackground();
  background_ = new NetworkPictureWidget(look, this);
  // The picture and the dimming layer let mouse events through to the page itself, whose press,
  // move and release handlers tell taps from drags. They are created before the other parts, so
  // they lie beneath them in the stacking order.
  background_->setAttribute(Qt::WA_TransparentForMouseEvents);
  dim_ = new QWidget(this);
  dim_->setAttribute(Qt::WA_TransparentForMouseEvents);
  dim_->setAutoFillBackground(true);
  QPalette dimPal = dim_->palette();
  // Alpha 77 of 255 is about 30 percent black, which keeps white text readable on a bright
  // picture.
  dimPal.setColor(QPalette::Window, QColor(0, 0, 0, 77));
  dim_->setPalette(dimPal);
  refreshBackground();
  build();
  NotificationsProvider::setContext(this);
}

VekoProfileView::~VekoProfileView() { busy_ = false; }

bool VekoProfileView::isMe() const {
  const UserPtr& me = hub().userinfo;
  // Compares the codes and not the pointers, so a separate copy of the logged-in member's record
  // still counts as the same person. Without a login the answer is false.
  return me && user_ && me->userCode == user_->userCode;
}

QString VekoProfileView::shownName() const {
  if (profileType_ == ProfileItemWidgetType::home_userprofile) return user_->userName;
  return getUserNameFromInfomation(user_);
}

QString VekoProfileView::shownDescription() const { return user_->userDesc; }

void VekoProfileView::refreshBackground() {
  // A picked local file wins, but only in edit mode; next comes the sample picture for an empty
  // address, and last the member's own address. build() runs this each time, so a newly picked
  // background shows at once.
  if (editMode_ && !pickedBackgroundImage_.isEmpty()) {
    background_->setFixedImage(QImage(pickedBackgroundImage_));
  } else if (user_->userImageBg.isEmpty()) {
    background_->setFixedImage(tixo::profile::media_assets::sampleBackground());
  } else {
    background_->setAddress(user_->userImageBg);
  }
}

void VekoProfileView::build() {
  for (QWidget* part :
       {static_cast<QWidget*>(bar_), item_, static_cast<QWidget*>(backgroundButton_), panelWidget_})
    retirePart(part);
  // The fields, the notice and the action row are children of the parts just retired, so their
  // pointers would soon dangle. Null also has a meaning: layoutParts(), openImage() and dragBy()
  // test these pointers to learn which parts the present mode has.
  bar_ = nullptr;
  item_ = nullptr;
  backgroundButton_ = nullptr;
  panelWidget_ = nullptr;
  actions_ = nullptr;
  nameField_ = nullptr;
  descriptionField_ = nullptr;
  nameNotice_ = nullptr;

  // Must be computed before buildPanel(), which makes a row for each entry; dragBy() later uses
  // the number of entries for the height of the rows.
  relations_ = tixo::profile::profile_rules::relationRows(user_, hub().userinfo);
  refreshBackground();

  VekoNavigationBarOptions options;
  options.icon_color = Qt::white;
  options.appbarTitleColor = Qt::white;
  options.appbarBgcolor = QColor(Qt::transparent);
  options.onCloseEvent = [this] { close(); };
  // Nobody reads the result of the detached save, so save() itself has to tell the user about a
  // failure.
  options.onTapCompleteEvent = [this] { tixo::detach(save(), QStringLiteral("VekoProfileView.save")); };
  const UserPtr& me = hub().userinfo;
  // The custom action is the block menu. It is offered only on another member's page with someone
  // logged in, and the user code "1" on either side turns it off.
  options.useCustomTap =
      !isMe() && user_->userCode != QLatin1String("1") && me && me->userCode != QLatin1String("1");
  options.onTapCustomEvent = [this] {
    tixo::detach(openBlockMenu(), QStringLiteral("VekoProfileView.block"));
  };
  bar_ = new VekoNavigationBar(editMode_ ? VekoAppBarType::edit : VekoAppBarType::profileview, QString(),
                               std::move(options), this);

  item_ = buildProfileItem();
  if (editMode_) {
    backgroundButton_ =
        tixo::widgets::profile_widgets::labelledIconButton(QStringLiteral("photo_camera"), QString(), this);
    backgroundButton_->setObjectName(QStringLiteral("profile_pick_background"));
    backgroundButton_->setAccessibleName(QStringLiteral("배경 사진 바꾸기"));
    backgroundButton_->setFixedSize(44, 44);
    backgroundButton_->setStyleSheet(
        backgroundButton_->styleSheet() +
        QStringLiteral("QToolButton { background: rgba(0,0,0,120); border-radius: 22px; "
                       "padding: 0; }"));
    connect(backgroundButton_, &QToolButton::clicked, this, [this] {
      // The test has to come first because pick() clears busy_ at its start: a click let through
      // during a save would release the flag that the save still holds.
      if (busy_) return;
      busy_ = true;
      tixo::detach(pick(true), QStringLiteral("VekoProfileView._pickBGImage"));
    });
  }
  // In edit mode, and for the user code "1", panelWidget_ stays null. dragBy() then returns at
  // once, so neither a drag nor the wheel can move anything or close the page.
  if (!editMode_ && user_->userCode != QLatin1String("1")) {
    panelWidget_ = buildPanel();
    // A sheet: the part below the window is what a drag upwards brings in.
    panelWidget_->setProperty("slidesIntoView", true);
  }
  // Qt leaves a child hidden when it is added to a parent that is already visible. A rebuild on
  // the open page would show nothing new without these calls.
  for (QWidget* w :
       {static_cast<QWidget*>(bar_), item_, static_cast<QWidget*>(backgroundButton_), panelWidget_})
    if (w) w->show();
  layoutParts();
}

QWidget* VekoProfileView::buildProfileItem() {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("profile_item"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* pictureRow = new QWidget(box);
  pictureRow->setFixedSize(100, 100);
  NetworkPictureWidget* picture = tixo::widgets::profile_widgets::profilePicture(pictureRow);
  picture->setObjectName(QStringLiteral("profile_picture"));
  if (editMode_ && !pickedProfileImage_.isEmpty()) {
    picture->setFixedImage(QImage(pickedProfileImage_));
  } else if (user_->userImage.isEmpty()) {
    picture->setFixedImage(VekoDefault::profile_default());
  } else {
    picture->setAddress(user_->userImage);
  }
  picture->setOnTap([this] {
    if (editMode_) {
      openImage(false);
    } else {
      onTapProfileImage();
    }
  });
  if (editMode_) {
    auto* edit = tixo::widgets::profile_widgets::labelledIconButton(QStringLiteral("photo_camera"), QString(),
                                                                    pictureRow);
    edit->setObjectName(QStringLiteral("profile_pick_picture"));
    edit->setAccessibleName(QStringLiteral("프로필 사진 바꾸기"));
    edit->setFixedSize(32, 32);
    edit->setStyleSheet(edit->styleSheet() + QStringLiteral("QToolButton { background: rgba(0,0,0,150); "
                                                            "border-radius: 16px; padding: 0; }"));
    // Puts the 32 pixel button at (68, 68), flush with the lower right corner of the 100 pixel
    // picture.
    edit->move(100 - 32, 100 - 32);
    connect(edit, &QToolButton::clicked, this, [this] {
      if (busy_) return;
      busy_ = true;
      tixo::detach(pick(false), QStringLiteral("VekoProfileView._pickProfileImage"));
    });
  }
  column->addWidget(pictureRow, 0, Qt::AlignHCenter);
  column->addSpacing(5 + 16 + 16);

  // The name takes one of three forms: plain text outside edit mode, an input field where the
  // rules allow a change, or a fainter fixed name with a notice below it. Only the second creates
  // nameField_, so other methods must test it for null.
  const bool editableName = tixo::profile::profile_rules::nameIsEditable(*user_, *group_, profileType_);
  if (!editMode_) {
    auto* name = new tixo::widgets::TextLines(
        shownName(), tixo::widgets::lib_veko_ui::vekoFont(17, QFont::Bold), Qt::white, 1, Qt::AlignHCenter,
        tixo::widgets::TextLines::Overflow::ellipsis, box);
    name->setObjectName(QStringLiteral("profile_name"));
    name->setFixedWidth(300);
    column->addWidget(name, 0, Qt::AlignHCenter);
  } else if (editableName) {
    column->addWidget(whiteLabel(getLocalizedLabel(QStringLiteral("이름")), 12, box, 200), 0,
                      Qt::AlignHCenter);
    nameField_ = new QLineEdit(box);
    nameField_->setObjectName(QStringLiteral("profile_name_field"));
    nameField_->setFixedWidth(300);
    nameField_->setAlignment(Qt::AlignCenter);
    // Set before the text goes in, so a stored name longer than 20 is already cut when the field
    // opens.
    nameField_->setMaxLength(kNameLimit);
    nameField_->setPlaceholderText(getLocalizedLabel(QStringLiteral("이름 입력...")));
    nameField_->setFont(tixo::widgets::lib_veko_ui::vekoFont(17));
    nameField_->setStyleSheet(QString::fromLatin1(kFieldStyle));
    // An unsaved edit takes precedence over the record, so the typed name comes back when picking
    // a picture rebuilds the form.
    nameField_->setText(editedName_.value_or(user_->userName));
    auto* counter =
        whiteLabel(QStringLiteral("%1/%2").arg(nameField_->text().size()).arg(kNameLimit), 11, box, 170);
    counter->setObjectName(QStringLiteral("profile_name_counter"));
    // Connected only after setText(), so filling the form does not count as an edit: editedName_
    // stays unset until the text changes or a picked picture stores it. The counter can be
    // captured as a raw pointer because it is a child of the same box as the field.
    connect(nameField_, &QLineEdit::textChanged, this, [this, counter](const QString& text) {
      editedName_ = text;
      counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kNameLimit));
    });
    column->addWidget(nameField_, 0, Qt::AlignHCenter);
    column->addWidget(counter, 0, Qt::AlignRight);
  } else {
    auto* name = whiteLabel(getUserNameFromInfomation(user_), 17, box, 150);
    name->setObjectName(QStringLiteral("profile_name"));
    column->addWidget(name, 0, Qt::AlignHCenter);
    nameNotice_ = whiteLabel(getLocalizedLabel(QStringLiteral("profile_name_managed_notice"))
                                 .replace(QStringLiteral("{group}"), hub().fnCurrentGroupInfo()->groupName),
                             12, box, 220);
    nameNotice_->setObjectName(QStringLiteral("profile_name_notice"));
    nameNotice_->setWordWrap(true);
    nameNotice_->setAlignment(Qt::AlignCenter);
    nameNotice_->setFixedWidth(200);
    column->addWidget(nameNotice_, 0, Qt::AlignHCenter);
  }
  column->addSpacing(editMode_ ? 5 : 16);

  if (editMode_) {
    column->addWidget(whiteLabel(getLocalizedLabel(QStringLiteral("소개")), 12, box, 200), 0,
                      Qt::AlignHCenter);
    descriptionField_ = new QPlainTextEdit(box);
    descriptionField_->setObjectName(QStringLiteral("profile_description_field"));
    descriptionField_->setFixedWidth(300);
    descriptionField_->setFixedHeight(96);
    descriptionField_->setPlaceholderText(getLocalizedLabel(QStringLiteral("상태 정보")));
    descriptionField_->setFont(tixo::widgets::lib_veko_ui::vekoFont(14));
    descriptionField_->setStyleSheet(QString::fromLatin1(kFieldStyle));
    descriptionField_->setPlainText(editedDescription_.value_or(user_->userDesc));
    auto* counter = whiteLabel(
        QStringLiteral("%1/%2").arg(descriptionField_->toPlainText().size()).arg(kDescriptionLimit), 11, box,
        170);
    // QPlainTextEdit has no length limit of its own, so the excess is cut after the change.
    // Pasting 60 characters into the empty field leaves the first 50 and the counter reads 50/50.
    // A stored text is not cut when the form opens, only at its first change.
    connect(descriptionField_, &QPlainTextEdit::textChanged, this, [this, counter] {
      QString text = descriptionField_->toPlainText();
      if (text.size() > kDescriptionLimit) {
        text.truncate(kDescriptionLimit);
        // setPlainText() would emit textChanged and enter this handler again. It also puts the
        // cursor at the start, hence the move to the end, without which the next typed character
        // would land before the text.
        const QSignalBlocker block(descriptionField_);
        descriptionField_->setPlainText(text);
        descriptionField_->moveCursor(QTextCursor::End);
      }
      editedDescription_ = text;
      counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kDescriptionLimit));
    });
    column->addWidget(descriptionField_, 0, Qt::AlignHCenter);
    column->addWidget(counter, 0, Qt::AlignRight);
  } else {
    auto* description = new tixo::widgets::TextLines(
        user_->userDesc, tixo::widgets::lib_veko_ui::vekoFont(14), QColor(255, 255, 255, 0xEE), 5,
        Qt::AlignHCenter, tixo::widgets::TextLines::Overflow::ellipsis, box);
    description->setObjectName(QStringLiteral("profile_description"));
    description->setFixedWidth(300);
    column->addWidget(description, 0, Qt::AlignHCenter);
  }
  box->setFixedWidth(320);
  return box;
}

QWidget* VekoProfileView::buildPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("profile_panel"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(0);
  if (!relations_.isEmpty()) {
    // The handle says the panel pulls up to the related people.
    auto* handle = new QWidget(panel);
    handle->setObjectName(QStringLiteral("profile_panel_handle"));
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(
        QStringLiteral("#profile_panel_handle { background: rgba(255,255,255,130); "
                       "border-radius: 2px; }"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(6);
  }
  ProfileFunctionsWidget::Handlers handlers;
  handlers.onTapEdit = [this] { onTapEdit(); };
  handlers.onTapLocker = [] { tixoDebugPrint(QStringLiteral("onTapLocker()")); };
  // The callback given to onTapConversation() may run after the page has been deleted, so it tests
  // a QPointer before it calls close().
  const QPointer<VekoProfileView> self(this);
  handlers.onTapConversation = [this, self] {
    tixo::detach(tixo::profile::profile_actions::onTapConversation(
                     this, user_, profileType_, tixo::profile::profile_actions::Origin::page,
                     [self] {
                       if (self) self->close();
                     }),
                 QStringLiteral("_VekoProfileViewState.onTapConversation"));
  };
  handlers.onTapTeethTalk = [this] {
    tixo::detach(tixo::profile::profile_actions::startCall(this, user_, false, user_->groupCode,
                                                           tixo::profile::profile_actions::Origin::page),
                 QStringLiteral("_VekoProfileViewState.onTapTeethTalk"));
  };
  handlers.onTapFaceTalk = [this] {
    tixo::detach(tixo::profile::profile_actions::startCall(this, user_, true, user_->groupCode,
                                                           tixo::profile::profile_actions::Origin::page),
                 QStringLiteral("_VekoProfileViewState.onTapFaceTalk"));
  };
  // Without a room this is false. A room counts as personal as soon as its privateType is anything
  // other than "0", which includes an empty type.
  const bool inPersonalRoom = room_ && room_->privateType != QLatin1String("0");
  actions_ = new ProfileFunctionsWidget(user_, profileType_, inPersonalRoom, std::move(handlers), panel);
  column->addWidget(actions_);
  column->addSpacing(96 - 8);
  column->addWidget(VekoDivider::divider_h1white50());
  for (const tixo::profile::profile_rules::RelationRow& row : relations_)
    column->addWidget(new UserRelationProfileWidget(row, profileType_, panel));
  // layoutParts() can make the panel taller than its content needs; the stretch takes up the
  // surplus, so the action row and the relation rows stay together at the top.
  column->addStretch(1);
  return panel;
}

// Places all the parts for the current window size, and runs after every build, resize and drag
// step. The order matters: the panel state is settled before the panel is placed by it, and the
// bar gets its height before the profile item is put below it.
void VekoProfileView::layoutParts() {
  const QRect r = rect();
  background_->setGeometry(r);
  dim_->setGeometry(r);
  bottomReserve_ = tixo::profile::profile_rules::kBottomReserveBase;
  dragScale_ = std::max(r.width(), r.height()) / tixo::profile::profile_rules::kDragReferenceSide;
  tixo::profile::profile_rules::placePanel(panel_, r.height(), bottomReserve_);
  if (panel_.restTop == r.height() && r.height() > 0)
    tixo::profile::profile_rules::placePanel(panel_, r.height(), bottomReserve_);
  if (bar_) {
    bar_->setGeometry(0, 0, r.width(), bar_->sizeHint().height());
    // The item and the panel are created after the bar and would otherwise cover it where they
    // overlap, for instance when the panel is pulled far up.
    bar_->raise();
  }
  const int barBottom = bar_ ? bar_->height() : 0;
  if (item_) {
    item_->adjustSize();
    // The size it will really take: a part wider than the hint raises the
    // minimum, and a box given less would grow to the right, off centre.
    const QSize s = item_->sizeHint().expandedTo(item_->minimumSizeHint()).expandedTo(item_->minimumSize());
    // Centred, and kTopGap below the bar. With a window 400 wide, an item 320 wide and a bar 56
    // high, it lands at x = 40 and y = 90.
    item_->setGeometry((r.width() - s.width()) / 2, barBottom + kTopGap, s.width(), s.height());
  }
  if (backgroundButton_) {
    // The button's lower edge sits at 80 percent of the window height. At a height of 800 that is
    // 640, so the 44 pixel button starts at 596.
    backgroundButton_->move((r.width() - backgroundButton_->width()) / 2,
                            int(r.height() - r.height() * 0.2) - backgroundButton_->height());
  }
  if (panelWidget_) {
    const int top = int(panel_.top);
    const int wanted = panelWidget_->sizeHint().height();
    // The panel reaches at least to the window's lower edge, and beyond it when its content is
    // taller. With a height of 800, a top of 700 and 400 wanted, 300 pixels lie below the edge
    // until a drag brings them up.
    panelWidget_->setGeometry(0, top, r.width(), std::max(wanted, r.height() - top));
  }
  update();
}

void VekoProfileView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutParts();
}

void VekoProfileView::paintEvent(QPaintEvent* event) { QWidget::paintEvent(event); }

void VekoProfileView::dragBy(double dy, double primaryDelta) {
  // Without a panel there is nothing to drag, and the closing step below is not reached either.
  if (!panelWidget_) return;
  const User& member = *user_;
  const UserPtr& me = hub().userinfo;
  QList<UserPtr> myRelations = me ? me->userRelations() : QList<UserPtr>{};
  const QList<UserPtr> memberRelations = user_->userRelations();
  // Gathers plain facts about both members so that panelMovesDownOnly() can decide without seeing
  // the page. The relations are compared by user code, since the two lists may hold different
  // objects for the same person.
  tixo::profile::profile_rules::DragDirectionFacts facts;
  facts.homeProfile = profileType_ == ProfileItemWidgetType::home_userprofile;
  facts.memberHasRelations = !memberRelations.isEmpty();
  facts.memberRelationCount = int(memberRelations.size());
  facts.memberIsStudent = member.userType == QLatin1String("2");
  facts.memberIsTeacher = member.userType == QLatin1String("1");
  facts.meIsTeacher = me && me->userType == QLatin1String("1");
  facts.memberIsMe = isMe();
  facts.memberAmongMyRelations =
      std::any_of(myRelations.cbegin(), myRelations.cend(),
                  [&member](const UserPtr& u) { return u->userCode == member.userCode; });
  const tixo::profile::profile_rules::DragStep step = tixo::profile::profile_rules::panelDrag(
      panel_.top, panel_.restTop, tixo::profile::profile_rules::kRelationRowHeight * relations_.size(), dy,
      primaryDelta, tixo::profile::profile_rules::panelMovesDownOnly(facts), dragScale_);
  panel_.top = step.top;
  layoutParts();
  // The panel darkens as it is pulled up over the picture.
  const double lifted = std::clamp((panel_.restTop - panel_.top) * 0.3 * 4, 0.0, 170.0);
  panelWidget_->setAutoFillBackground(lifted > 0);
  QPalette pal = panelWidget_->palette();
  pal.setColor(QPalette::Window, QColor(0, 0, 0, int(lifted)));
  panelWidget_->setPalette(pal);
  // Kept as the last step, so that no member is used once close() has popped the page.
  if (step.closes) close();
}

void VekoProfileView::wheelEvent(QWheelEvent* event) {
  // On the desktop the wheel lifts and lowers the panel; it never closes
  // the page (the step stays below the closing speed).
  const double dy = std::clamp(-event->angleDelta().y() / 120.0 * 40.0, -60.0, 20.0);
  if (dy != 0) dragBy(dy, std::min(dy, 20.0));
  event->accept();
}

void VekoProfileView::mousePressEvent(QMouseEvent* event) {
  pressAt_ = event->position();
  lastDragAt_ = event->position();
  dragged_ = false;
  event->accept();
}

void VekoProfileView::mouseMoveEvent(QMouseEvent* event) {
  // pressAt_ is set only between press and release, so a move without a press on the page does
  // nothing.
  if (!pressAt_) return;
  const QPointF at = event->position();
  // Only vertical distance counts, and only until the drag has begun; after that, returning to the
  // starting point does not turn it into a tap again. The swallowed distance is not lost, as
  // lastDragAt_ still holds the press position: pressed at 100, a move to 104 is ignored and one
  // to 107 drags by 7.
  if (!dragged_ && std::abs(at.y() - pressAt_->y()) < kTapSlop) return;
  dragged_ = true;
  const double dy = at.y() - lastDragAt_.y();
  lastDragAt_ = at;
  dragBy(dy, dy);
}

void VekoProfileView::mouseReleaseEvent(QMouseEvent* event) {
  // Read before pressAt_ is reset, because a release counts as a tap only if its press was seen
  // here and no drag followed.
  const bool tap = pressAt_ && !dragged_;
  pressAt_.reset();
  if (!tap) return;
  // A tap on the background (not on the panel while it is pulled up).
  if (panelWidget_ && panelWidget_->geometry().contains(event->position().toPoint())) return;
  if (panel_.top < panel_.restTop) return;
  if (editMode_) {
    openImage(true);
  } else {
    onTapBackgroundImage();
  }
}

void VekoProfileView::onTapProfileImage() {
  auto items = std::make_shared<QList<tixo::Json>>(
      QList<tixo::Json>{tixo::profile::profile_page::pictureItem(*user_, false)});
  openMediaViewer(this, items, 0);
}

void VekoProfileView::onTapBackgroundImage() {
  auto items = std::make_shared<QList<tixo::Json>>(
      QList<tixo::Json>{tixo::profile::profile_page::pictureItem(*user_, true)});
  openMediaViewer(this, items, 0);
}

void VekoProfileView::openImage(bool background) {
  // A field that has the focus only gives it up.
  if ((nameField_ && nameField_->hasFocus()) || (descriptionField_ && descriptionField_->hasFocus())) {
    if (nameField_) nameField_->clearFocus();
    if (descriptionField_) descriptionField_->clearFocus();
    hub().setKbdfocused(false);
    return;
  }
  const QString picked = background ? pickedBackgroundImage_ : pickedProfileImage_;
  tixo::Json item = tixo::Json::object();
  if (!picked.isEmpty()) {
    item["file"] = picked.toStdString();
  } else {
    item = tixo::profile::profile_page::pictureItem(*user_, background);
    // Gives both branches an item of the same shape, with file and cachedfile only; a picked local
    // file has no thumbnail either.
    item.erase("thumb");
  }
  item["cachedfile"] = nullptr;
  openMediaViewer(this, std::make_shared<QList<tixo::Json>>(QList<tixo::Json>{item}), 0);
}

void VekoProfileView::onTapEdit() {
  tixoDebugPrint(QStringLiteral("onTapEdit()"));
  const UserPtr& me = hub().userinfo;
  // Without a login, or with the user code "0", the page explains why and stays in view mode.
  // Otherwise the mode has to change before build(), which reads it to decide which parts to make.
  if (!me || me->userCode == QLatin1String("0")) {
    tixo::profile::profile_dialogs::showChoice(
        this,
        {getLocalizedLabel(QStringLiteral("caution_wait_label")),
         QStringLiteral("프로필 편집은 단체 입장 후 변경할 수 있어요. 자녀 (단체 내 프로필 설정>사용자 정보> "
                        "연계사용자 등록)  또는 학교 선생님이 초대할 수 있어요."),
         {getLocalizedLabel(QStringLiteral("ok"))}},
        [](int) {});
    return;
  }
  editMode_ = true;
  build();
}

QCoro::Task<> VekoProfileView::pick(bool background) {
  busy_ = false;  // the chooser itself is not guarded
  if (!editMode_) co_return;
  const QPointer<VekoProfileView> self(this);
  auto choosing = tixo::media::lib_desktop_imagepicker::desktop_imagePicker();
  const std::optional<QString> path = co_await choosing;
  // The page may have been closed while the chooser was open. Without a path the earlier pick and
  // the typed texts stay as they are.
  if (!self || !path) co_return;
  if (background) {
    setPickedBackgroundImage(*path);
  } else {
    setPickedProfileImage(*path);
  }
}

void VekoProfileView::setPickedProfileImage(const QString& path) {
  pickedProfileImage_ = path;
  // The texts are saved before build() retires the fields. This also sets both as edited, so
  // save() hands them on even if the user never touched them.
  if (nameField_) editedName_ = nameField_->text();
  if (descriptionField_) editedDescription_ = descriptionField_->toPlainText();
  build();
}

void VekoProfileView::setPickedBackgroundImage(const QString& path) {
  // Stored before the rebuild, since build() shows it through refreshBackground(), and save()
  // later uploads from this same path.
  pickedBackgroundImage_ = path;
  if (nameField_) editedName_ = nameField_->text();
  if (descriptionField_) editedDescription_ = descriptionField_->toPlainText();
  build();
}

QCoro::Task<bool> VekoProfileView::save() {
  // Refuses a second save while one is running, so a double click on the check button cannot send
  // the record twice.
  if (busy_ || !editMode_) co_return false;
  busy_ = true;
  const QPointer<VekoProfileView> self(this);
  // From here on, each return made while the page still exists goes through done(). A new exit
  // that skips it would leave busy_ set, and close(), the picture buttons and further saves would
  // all stop responding. The lambda may refer to self because both live in the coroutine's frame.
  const auto done = [&self](bool ok) {
    if (self) self->busy_ = false;
    return ok;
  };
  // An unset name means it was not changed and passes; a name of spaces alone is trimmed to
  // nothing and refused before anything is uploaded.
  if (editedName_ && editedName_->trimmed().isEmpty()) {
    tixo::profile::profile_dialogs::showChoice(this,
                                               {getLocalizedLabel(QStringLiteral("caution_wait_label")),
                                                QStringLiteral("이름은 한 자 이상 입력해 주세요."),
                                                {getLocalizedLabel(QStringLiteral("ok"))}},
                                               [](int) {});
    co_return done(false);
  }
  tixo::profile::profile_rules::ProfileEdit edit;
  edit.name = editedName_;
  edit.description = editedDescription_;
  // Taken before the uploads, so the record carries the time the save began, however long the
  // pictures take.
  const QString modifyTime = tixo::profile::profile_rules::modifyTimeText();
  // The pictures go up first, one after the other; a picture that does not
  // arrive stops the save (no empty picture name reaches the record).
  for (const bool background : {false, true}) {
    const QString path = background ? pickedBackgroundImage_ : pickedProfileImage_;
    if (path.isEmpty()) continue;
    auto uploading = tixo::api::dio_helper::uploadFile(
        path, background ? QStringLiteral("user_bg") : QStringLiteral("user"));
    const QString stored = co_await uploading;
    if (!self) co_return false;
    // The picked paths are kept on failure. If the profile picture went up and the background did
    // not, no record is sent, and the next attempt uploads both again.
    if (stored.isEmpty()) {
      tixo::profile::profile_dialogs::showNotice(
          this, QStringLiteral("사진을 올리지 못했어요. 잠시 후 다시 시도해주세요."));
      co_return done(false);
    }
    (background ? edit.uploadedBackground : edit.uploadedImage) = stored;
  }
  // The same record is sent to the server and, after success, applied to user_, so the page shows
  // the values that were sent.
  const tixo::Json record =
      tixo::profile::profile_rules::profileUpdateRecord(*user_, *group_, edit, modifyTime);
  if (!isMe()) {
    editMode_ = false;
    build();
    co_return done(true);
  }
  tixo::models::model_user::FormFields fields{
      {QStringLiteral("userinfo"), QString::fromStdString(tixo::jsonText(record))}};
  auto sending = tixo::models::model_user::updateUserInformation(fields);
  std::optional<tixo::Json> answer;
  // Turns a thrown failure into an empty answer, so the code below can first check that the page
  // still exists and only then report it.
  try {
    answer = co_await sending;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("updateUserInformation() failed: ") + QString::fromUtf8(e.what()));
  }
  // With the page gone no member may be touched, but the caller still learns whether the request
  // went through.
  if (!self) co_return answer.has_value();
  if (!answer) {
    // The server kept the old values: so does the page, still in edit mode.
    tixo::profile::profile_dialogs::showNotice(
        this, QStringLiteral("프로필을 저장하지 못했어요. 잠시 후 다시 시도해주세요."));
    co_return done(false);
  }
  // The record is updated and the edits are dropped before build() reads them. Left in place, the
  // old edited texts would hide the record's values the next time edit mode opens.
  tixo::profile::profile_rules::applyProfileUpdate(*user_, record);
  pickedProfileImage_.clear();
  pickedBackgroundImage_.clear();
  editedName_.reset();
  editedDescription_.reset();
  editMode_ = false;
  build();
  // Releases busy_ before the refresh starts, so the page can be closed or edited again while that
  // is still running.
  done(true);
  // The logged-in record follows the server's copy.
  const GroupMainPtr group = group_;
  // The page and the group are passed as parameters because a coroutine copies those into its
  // frame. Captures would belong to the temporary lambda object, which is gone by the time the
  // coroutine resumes.
  tixo::detach(
      [](QPointer<VekoProfileView> page, GroupMainPtr g) -> QCoro::Task<> {
        auto refreshing =
            VEKO_INTERFACE_INSTANCE().updateLoginUserInfo(g, VEKO_INTERFACE_INSTANCE().userinfo, true);
        co_await refreshing;
        // Skipped if the user has gone back to editing, since a rebuild would replace the field
        // being typed in.
        if (page && !page->editMode_) page->build();
      }(self, group),
      QStringLiteral("VekoProfileView.updateLoginUserInfo"));
  co_return true;
}

QCoro::Task<> VekoProfileView::openBlockMenu() {
  // Read once when the menu opens; it picks the label and, negated, the new state. A blocked
  // member gets the unblock entry, and choosing it passes false to changeBlock().
  const bool blocked =
      tixo::profile::profile_rules::isBlockedByMe(hub().getMyInfomationFromUserPool(), user_->userCode);
  const QPointer<VekoProfileView> self(this);
  auto asking = tixo::profile::profile_dialogs::askSheet(
      this, {{getLocalizedLabel(blocked ? QStringLiteral("unblock") : QStringLiteral("block"))},
             getLocalizedLabel(QStringLiteral("cancel"))});
  const int chosen = co_await asking;
  // 0 is the index of the sheet's single entry; any other answer leaves the block state alone.
  if (!self || chosen != 0) co_return;
  auto changing = tixo::profile::profile_actions::changeBlock(this, user_, !blocked);
  co_await changing;
}

void VekoProfileView::close() {
  if (busy_) return;
  auto& nav = tixo::shell::navigator();
  // Only the page on top closes itself (a room opened over it stays).
  const bool onTop = nav.currentWidget() ? nav.currentWidget() == this
                                         : nav.current().name == QLatin1String("VekoProfileView");
  if (!onTop) return;
  // Stays set after the pop, so a second close request that arrives while the page is on its way
  // out cannot pop the screen beneath it.
  busy_ = true;
  nav.pop();
}
