/*
 * Shows the form that creates a group or edits an existing one, and saves it. values_ holds what
 * the form says now, snapshot_ the state that changes are measured against, and changed_ the
 * fields that differ; an edit updates values_, then changed_, and then rebuild() refreshes what
 * depends on them. submit() uploads a newly picked picture, sends the fields, writes them into the
 * group record and takes a new snapshot. Role holders take another path: they are granted and
 * revoked on the server at once, without the save button. The coroutines hold a QPointer to the
 * page, because it can be deleted while they wait.
 */
#include "membership/group_edit_page.h"

#include "api/http_permission_helper.h"
#include "domain/display_names.h"
#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "membership/form_fields.h"
#include "membership/invitation_api.h"
#include "membership/membership_dialogs.h"
#include "membership/membership_hooks.h"
#include "membership/membership_icons.h"
#include "models/model_user_hooks.h"
#include "platform/picture_picker.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/profile_thumbnail.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_nav_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace tixo::membership {

namespace {

// The role names as the server uses them: loadRoles compares them with the ROLE entries, and the
// grant and revoke calls send them.
const QString kAdminRole = QStringLiteral("admin");
const QString kMealAdminRole = QStringLiteral("meal_admin");
const QColor kChangedText = QColor::fromRgba(0xFF1E88E5u);

// %1 takes the text colour. There is no selector here; rebuild() adds the one that fits the field.
const QString kFieldStyle = QStringLiteral(
    "background: #F1F3F5; border: none; border-radius: 8px; padding: 8px 10px; font-size: 15px; color: %1;");

QString me() { return models::model_hooks::loggedInUser()->userCode; }

// The type a server code names, or none. A code nobody knows is logged
// with where it came from: the page never drops it without a word.
std::optional<GroupType> typeOf(const QString& code, const QString& where) {
  // The converter throws on an unknown code. Turning that into an empty result lets the callers
  // pick their own fallback: fromArgs takes COMMUNITY, while chooseType and applySaved keep the
  // type they have.
  try {
    return GroupTypeConverter::fromServerCode(code);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("GroupEditPage ") + where + QStringLiteral(": ") +
                   QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

// Children laid out left to right, wrapping, 5 apart.
class FlowBox final : public QWidget {
 public:
  using QWidget::QWidget;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override { return arrange(w, false); }
  QSize sizeHint() const override { return QSize(300, arrange(300, false)); }

 protected:
  void resizeEvent(QResizeEvent*) override { arrange(width(), true); }

 private:
  // Measures with move false and places with move true, so that both follow the same wrapping.
  // Three chips 120 wide and 32 high in a width of 300: the first two sit at x = 0 and 125, the
  // third would end at 370 and wraps to y = 37, and the result is 37 + 32 = 69.
  int arrange(int w, bool move) const {
    int x = 0;
    int y = 0;
    int line = 0;
    for (QWidget* c : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // isHidden looks at the chip's own flag, so chips are counted even before the page is on
      // screen.
      if (c->isHidden()) continue;
      const QSize s = c->sizeHint();
      const int cw = qMin(s.width(), w);
      // The check for x > 0 keeps a chip as wide as the row from wrapping off a line that is still
      // empty.
      if (x > 0 && x + cw > w) {
        x = 0;
        y += line + 5;
        line = 0;
      }
      if (move) c->setGeometry(x, y, cw, s.height());
      x += cw + 5;
      line = qMax(line, s.height());
    }
    return y + line;
  }
};

// One role holder: the picture, the name and, except for oneself, a delete mark.
QWidget* roleChip(const UserPtr& user, std::function<void()> onDelete, QWidget* parent) {
  auto* chip = new QWidget(parent);
  chip->setObjectName(QStringLiteral("role_chip"));
  chip->setAttribute(Qt::WA_StyledBackground);
  chip->setStyleSheet(QStringLiteral("#role_chip { background: #F1F3F5; border-radius: 16px; }"));
  auto* h = new QHBoxLayout(chip);
  h->setContentsMargins(4, 2, 8, 2);
  h->setSpacing(6);
  h->addWidget(widgets::lib_veko_ui::getProfileWidget(*user, 1, {}, 24, chip));
  QString name = getUserNameFromInfomation(user);
  if (isCORVEX_CREW_RND()) name += QLatin1Char(':') + user->userCode;
  auto* label = new QLabel(chip);
  label->setObjectName(QStringLiteral("role_chip_name"));
  QFont font = widgets::lib_veko_ui::vekoFont(12, QFont::Bold);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: #707070;"));
  label->setText(QFontMetrics(font).elidedText(name, Qt::ElideRight, 160));
  // Holds the full name even when the label is shortened; chipNames() reads it from here.
  label->setToolTip(name);
  h->addWidget(label);
  // Without a handler the chip has no delete mark; setHolders uses this for the user's own chip.
  if (onDelete) {
    auto* remove = new QToolButton(chip);
    remove->setObjectName(QStringLiteral("role_chip_delete"));
    remove->setAutoRaise(true);
    remove->setIcon(iconOf(QStringLiteral("close"), QColor(0x80, 0x80, 0x80), 14));
    remove->setFixedSize(20, 20);
    // With the chip as context, the connection ends when the chip is deleted.
    QObject::connect(remove, &QToolButton::clicked, chip, std::move(onDelete));
    h->addWidget(remove);
  }
  chip->setFixedHeight(32);
  return chip;
}

}  // namespace

// The heading with "관리자 추가" and the holders of one role.
class RoleSection final : public QWidget {
 public:
  RoleSection(const QString& title, std::function<void()> onAdd, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(formHeading(title, this));
    head->addStretch();
    auto* add = new QPushButton(getLocalizedLabel(QStringLiteral("관리자 추가")), this);
    add->setObjectName(QStringLiteral("role_add"));
    add->setFlat(true);
    add->setStyleSheet(QStringLiteral("QPushButton { color: #1E88E5; border: none; font-weight: 600; }"));
    connect(add, &QPushButton::clicked, this, std::move(onAdd));
    head->addWidget(add);
    v->addLayout(head);
    chips_ = new FlowBox(this);
    v->addWidget(chips_);
  }
  // Replaces all chips with new ones; rebuild() calls it on each refresh, so nothing may hold on
  // to a chip.
  void setHolders(const QList<UserPtr>& users, const std::function<void(UserPtr)>& onDelete) {
    for (QWidget* c : chips_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) retireWidget(c);
    for (const UserPtr& u : users) {
      std::function<void()> remove;
      // The lambda copies the shared pointer and the handler, so both stay valid after the
      // caller's list has changed.
      if (!models::model_user::isMyCode(u->userCode)) remove = [onDelete, u] { onDelete(u); };
      auto* chip = roleChip(u, remove, chips_);
      // A new child widget starts out hidden, and FlowBox skips hidden children, so without this
      // the chip would take no room.
      chip->show();
    }
    // The chips are not in a layout, so the section has to be told that the height it needs has
    // changed.
    chips_->updateGeometry();
  }
  QStringList chipNames() const {
    QStringList out;
    for (QLabel* l : chips_->findChildren<QLabel*>(QStringLiteral("role_chip_name")))
      if (!l->parentWidget()->isHidden()) out << l->toolTip();
    return out;
  }

 private:
  FlowBox* chips_;
};

// The record the page works on while the group does not exist yet; a successful create replaces it
// with one that carries the server's code.
GroupMainPtr GroupEditPage::blankGroup(GroupType type) {
  GroupMain::Options o;
  o.type = type;
  o.enable_teethTalk = false;
  o.enable_faceTalk = false;
  // A group read without these members gets the reader's defaults.
  o.enable_schedule = true;
  o.enable_edr = true;
  return std::make_shared<GroupMain>(QStringLiteral("0"), QString(), QString(),
                                     models::model_group::groupImageAddress(QStringLiteral("default")), false,
                                     false, o);
}

// The factory that installGroupEditPage registers. Any mode other than "edit" opens a create page.
QWidget* GroupEditPage::fromArgs(const tixo::routes::GroupEditArgs& args) {
  if (args.mode == QLatin1String("edit")) {
    // The settings hand over the held group record itself; others name it.
    if (args.group) return new GroupEditPage(GroupEditViewType::edit, args.group);
    if (GroupMainPtr held = VEKO_INTERFACE_INSTANCE().heldGroup(args.groupcode))
      return new GroupEditPage(GroupEditViewType::edit, std::move(held));
    return nullptr;  // the navigator shows its placeholder for a group nobody holds
  }
  // No type asked for, or one nobody knows (logged): a community, which
  // the type list then shows.
  GroupType type = GroupType::COMMUNITY;
  // An empty type skips the lookup, so the log has entries for unknown codes only.
  if (!args.grouptype.isEmpty()) {
    type = typeOf(args.grouptype, QStringLiteral("create (the page starts as COMMUNITY)"))
               .value_or(GroupType::COMMUNITY);
  }
  return new GroupEditPage(GroupEditViewType::create, blankGroup(type));
}

// Fills the widgets from values_ and connects each input after it has its starting value, so
// opening the page does not count as a change. values_ therefore has to be set before the first
// widget is made.
GroupEditPage::GroupEditPage(GroupEditViewType mode, GroupMainPtr group, QWidget* parent)
    : QWidget(parent), mode_(mode), group_(std::move(group)) {
  setObjectName(QStringLiteral("GroupEditPage"));
  setAutoFillBackground(true);
  if (!group_) group_ = blankGroup(GroupType::COMMUNITY);
  values_ = group_edit::initialValues(*group_);
  snapshot_ = group_edit::snapshotOf(values_, false);

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(16, 16, 16, 16);
  v->setSpacing(12);

  pictureArea_ = new QWidget(body);
  pictureArea_->setObjectName(QStringLiteral("group_picture"));
  pictureArea_->installEventFilter(this);
  v->addWidget(pictureArea_);

  v->addWidget(formHeading(QStringLiteral("그룹 타입"), body, 14));
  type_ = new QComboBox(body);
  type_->setObjectName(QStringLiteral("group_type"));
  type_->setMinimumHeight(40);
  for (const group_edit::TypeEntry& e : group_edit::typeTable())
    type_->addItem(getLocalizedLabel(e.label), e.code);
  // A code the table lacks gives index -1, which leaves the list without a selection.
  type_->setCurrentIndex(type_->findData(values_.typeCode));
  connect(type_, &QComboBox::currentIndexChanged, this,
          [this](int index) { chooseType(type_->itemData(index).toString()); });
  v->addWidget(type_);

  const auto textBlock = [&](const QString& label, QWidget* field) {
    v->addWidget(formHeading(label, body, 14));
    v->addWidget(field);
  };
  name_ = new QLineEdit(values_.name, body);
  name_->setObjectName(QStringLiteral("group_name"));
  // textEdited fires for the user's typing only, so the setText in setName does not lead back
  // here.
  connect(name_, &QLineEdit::textEdited, this, &GroupEditPage::setName);
  textBlock(QStringLiteral("그룹명"), name_);
  description_ = new QPlainTextEdit(values_.description, body);
  description_->setObjectName(QStringLiteral("group_desc"));
  description_->setFixedHeight(88);
  connect(description_, &QPlainTextEdit::textChanged, this, [this] {
    // QPlainTextEdit has no signal for user edits alone. The comparison drops the echo of a text
    // that values_ already holds.
    if (description_->toPlainText() != values_.description) setDescription(description_->toPlainText());
  });
  textBlock(QStringLiteral("그룹 설명"), description_);
  homepage_ = new QLineEdit(values_.homepage, body);
  homepage_->setObjectName(QStringLiteral("group_homepage"));
  connect(homepage_, &QLineEdit::textEdited, this, &GroupEditPage::setHomepage);
  textBlock(QStringLiteral("홈페이지"), homepage_);

  // Makes a switch whose state is set before it is connected. The order matters: onSwitch reads
  // all six switches, and the later ones do not exist yet when the first are made.
  const auto toggle = [this](bool on) {
    auto* t = new ToggleSwitch(this);
    t->setChecked(on);
    connect(t, &ToggleSwitch::toggled, this, &GroupEditPage::onSwitch);
    return t;
  };
  v->addWidget(formHeading(QStringLiteral("통화 설정"), body));
  voice_ = toggle(values_.voiceCall);
  video_ = toggle(values_.videoCall);
  v->addWidget(switchRow(QStringLiteral("음성 통화 허용"), voice_, body));
  v->addWidget(switchRow(QStringLiteral("영상 통화 허용"), video_, body));

  noticeBlock_ = new QWidget(body);
  {
    auto* n = new QVBoxLayout(noticeBlock_);
    n->setContentsMargins(0, 0, 0, 0);
    n->addWidget(formHeading(QStringLiteral("공지 설정"), noticeBlock_));
    showWriter_ = toggle(values_.showWriter);
    n->addWidget(switchRow(QStringLiteral("작성자 표시"), showWriter_, noticeBlock_));
  }
  v->addWidget(noticeBlock_);

  // These three are created whether or not they are offered, because onSwitch reads them all.
  userInfoEdit_ = toggle(values_.userInfoEdit);
  schedule_ = toggle(values_.schedule);
  schoolRecord_ = toggle(values_.schoolRecord);
  if (isCORVEX_CREW_RND()) {
    v->addWidget(formHeading(QStringLiteral("기타 기능"), body));
    v->addWidget(switchRow(QStringLiteral("사용자 정보 편집 허용"), userInfoEdit_, body,
                           QStringLiteral("이름 및 학번 편집을 허용/제한할 수 있습니다.")));
  } else {
    // Not placed in any row, it is still a child of the page and would otherwise show up in its
    // corner.
    userInfoEdit_->hide();
  }
  if (isCORVEX_CREW()) {
    v->addWidget(formHeading(QStringLiteral("다솜빛 관리 기능"), body));
    v->addWidget(switchRow(QStringLiteral("일정 기능 사용"), schedule_, body));
    // Set in this branch only, so rebuild() has to check it for null.
    schoolRecordRow_ = switchRow(QStringLiteral("학교생활기록부 허용"), schoolRecord_, body);
    v->addWidget(schoolRecordRow_);
  } else {
    schedule_->hide();
    schoolRecord_->hide();
  }

  adminSection_ = new RoleSection(
      QStringLiteral("그룹 관리자"),
      [this] { tixo::detach(addRoleHolders(kAdminRole), QStringLiteral("GroupEditPage.addAdmins")); }, body);
  mealSection_ = new RoleSection(
      QStringLiteral("식단 관리자"),
      [this] { tixo::detach(addRoleHolders(kMealAdminRole), QStringLiteral("GroupEditPage.addMealAdmins")); },
      body);
  v->addWidget(adminSection_);
  v->addWidget(mealSection_);
  v->addSpacing(64);
  v->addStretch();
  scroll->setWidget(body);
  column_->addWidget(scroll, 1);

  // Last, because it uses the bar's layout, the fields and both role sections. The page first
  // shows empty role lists; loadRoles fills them when the answer is there.
  rebuild();
  tixo::detach(loadRoles(), QStringLiteral("GroupEditPage.loadRoles"));
}

GroupEditPage::~GroupEditPage() = default;

QString GroupEditPage::titleText() const {
  QString title =
      getLocalizedLabel(group_->groupCode == QLatin1String("0") ? QStringLiteral("그룹 만들기")
                                                                : QStringLiteral("그룹 정보 변경"));
  if (isCORVEX_CREW_RND()) title += QStringLiteral(" (") + group_->groupCode + QLatin1Char(')');
  return title;
}

// A new group's type is free to choose; afterwards only the crew can change it.
bool GroupEditPage::typeListEnabled() const { return mode_ == GroupEditViewType::create || isCORVEX_CREW(); }

bool GroupEditPage::showsRoleSections() const { return mode_ == GroupEditViewType::edit; }

bool GroupEditPage::showsMealAdminSection() const {
  // Follows the type in the group record, not the one picked in the list. Existing meal admins
  // keep the section visible for other types too, so that they can still be removed.
  return showsRoleSections() && (models::group_type::nameText(group_->type).contains(QLatin1String("SCH")) ||
                                 !mealAdmins_.isEmpty());
}

// Builds a new bar each time, since the title and the save button are passed in when it is made.
// The save button exists only while something has changed.
void GroupEditPage::rebuildBar() {
  VekoNavigationBarOptions options;
  options.onCloseEvent = [this] { tixo::detach(closePrompt(), QStringLiteral("GroupEditPage.closePrompt")); };
  if (!changed_.isEmpty()) {
    CustomButtonOptions save;
    save.function = [this] { tixo::detach(submit(), QStringLiteral("GroupEditPage.submit")); };
    auto* button = widgets::custom_button::buildCustomButton(getLocalizedLabel(QStringLiteral("save")), save);
    button->setObjectName(QStringLiteral("group_save"));
    if (tixo::platform::isMobile()) button->setContentsMargins(0, 0, 16, 0);
    options.customButtonWidget = button;
  }
  auto* bar = new VekoNavigationBar(VekoAppBarType::setting, titleText(), options, this);
  if (bar_) {
    // replaceWidget hands back the old layout item, which the caller owns. Deleting it frees the
    // item, not the old bar; that is retired separately.
    delete column_->replaceWidget(bar_, bar);
    retireWidget(bar_);
  } else {
    column_->insertWidget(0, bar);
  }
  bar_ = bar;
}

bool GroupEditPage::eventFilter(QObject* watched, QEvent* event) {
  // The 16:9 picture follows the form's width.
  if (watched == pictureArea_ && event->type() == QEvent::Resize && pictureArea_->width() != pictureWidth_)
    rebuildPicture();
  return QWidget::eventFilter(watched, event);
}

void GroupEditPage::rebuildPicture() {
  // Built again only when what it shows changes: a text edit must not load
  // the group picture once more.
  const QString key = pickedPicture_ + QLatin1Char('\n') + values_.imageText + QLatin1Char('\n') +
                      QString::number(pictureArea_->width());
  if (key == pictureKey_) return;
  pictureKey_ = key;
  for (QWidget* c : pictureArea_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    retireWidget(c);
  // As wide as the form, up to a size that still leaves room for the fields.
  constexpr int kMaxPictureWidth = 560;
  // The width is kept between 200 and 560: an area 400 wide gives 400 by 225, one 800 wide gives
  // 560 by 315 with 120 free on the left. Before the first layout the page's width less the two
  // 16-pixel margins is used.
  const int w =
      qMin(kMaxPictureWidth, qMax(200, pictureArea_->width() > 0 ? pictureArea_->width() : width() - 32));
  // Stores the area's real width rather than the limited w, because eventFilter compares against
  // the real one. It has to be set before the height changes below.
  pictureWidth_ = pictureArea_->width();
  const int h = w * 9 / 16;
  // A form wider than the picture centres it above the fields.
  const int x = qMax(0, (pictureArea_->width() - w) / 2);
  pictureArea_->setFixedHeight(h);
  QWidget* shown = nullptr;
  // A picture just picked takes precedence over the saved one until it has been uploaded.
  if (!pickedPicture_.isEmpty()) {
    auto* label = new QLabel(pictureArea_);
    QImage image(pickedPicture_);
    // Scaled until it covers the frame, then cut from the top left: a 1000 by 1000 picture for a
    // 560 by 315 frame becomes 560 by 560, of which the top 315 rows stay.
    label->setPixmap(QPixmap::fromImage(
        image.scaled(w, h, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation).copy(0, 0, w, h)));
    label->setStyleSheet(QStringLiteral("border-radius: 8px;"));
    shown = label;
  } else if (!values_.imageText.isEmpty()) {
    shown = widgets::lib_veko_ui::veko_buildImageContainer(values_.imageText, QString(), w, h, 16, Qt::white,
                                                           pictureArea_);
  } else {
    auto* empty = new QToolButton(pictureArea_);
    empty->setObjectName(QStringLiteral("group_picture_empty"));
    empty->setIcon(iconOf(QStringLiteral("add_circle"), Qt::white, 48));
    empty->setIconSize(QSize(48, 48));
    empty->setStyleSheet(QStringLiteral("QToolButton { background: #BDBDBD; border-radius: 8px; }"));
    connect(empty, &QToolButton::clicked, this,
            [this] { tixo::detach(pickImage(), QStringLiteral("GroupEditPage.pick")); });
    shown = empty;
  }
  shown->setGeometry(x, 0, w, h);
  shown->show();
  // With no picture the grey placeholder is itself the button. The edit mark is made after the
  // picture, so it lies on top of it.
  if (!values_.imageText.isEmpty() || !pickedPicture_.isEmpty()) {
    auto* edit = new QToolButton(pictureArea_);
    edit->setObjectName(QStringLiteral("group_picture_edit"));
    edit->setFixedSize(36, 36);
    edit->setIcon(iconOf(QStringLiteral("edit"), Qt::white, 20));
    edit->setIconSize(QSize(20, 20));
    edit->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,38); border-radius: 18px; }"));
    // 8 pixels in from the picture's lower right corner: for 560 by 315 at x = 120 that is 636,
    // 271.
    edit->move(x + w - 36 - 8, h - 36 - 8);
    connect(edit, &QToolButton::clicked, this,
            [this] { tixo::detach(pickImage(), QStringLiteral("GroupEditPage.pick")); });
    edit->show();
  }
}

// Brings the parts that depend on values_, changed_, mode_ and the role lists up to date. It
// restyles the text fields but does not set their text, so the cursor stays where it is during
// typing.
void GroupEditPage::rebuild() {
  rebuildBar();
  rebuildPicture();
  type_->setEnabled(typeListEnabled());
  // Shows a changed field's text in blue. The keys have to match those that the setters pass to
  // track(), or the colour never changes.
  const auto colour = [this](QWidget* field, const char* key) {
    const QString color =
        changed_.contains(QString::fromLatin1(key)) ? kChangedText.name() : QStringLiteral("black");
    const QString kind =
        qobject_cast<QPlainTextEdit*>(field) ? QStringLiteral("QPlainTextEdit") : QStringLiteral("QLineEdit");
    field->setStyleSheet(kind + QStringLiteral(" {") + kFieldStyle.arg(color) + QLatin1Char('}'));
  };
  colour(name_, "group_name");
  colour(description_, "group_desc");
  colour(homepage_, "homepage");
  // The notice switch follows the type chosen in the list; the school
  // record switch and the meal admins follow the saved group.
  noticeBlock_->setVisible(group_edit::isSchoolCode(values_.typeCode));
  if (schoolRecordRow_)
    schoolRecordRow_->setVisible(models::group_type::nameText(group_->type).contains(QLatin1String("SCH")));
  adminSection_->setVisible(showsRoleSections());
  mealSection_->setVisible(showsMealAdminSection());
  const auto removeAdmin = [this](UserPtr u) {
    tixo::detach(removeRoleHolder(kAdminRole, u), QStringLiteral("GroupEditPage.removeAdmin"));
  };
  const auto removeMeal = [this](UserPtr u) {
    tixo::detach(removeRoleHolder(kMealAdminRole, u), QStringLiteral("GroupEditPage.removeMealAdmin"));
  };
  adminSection_->setHolders(admins_, removeAdmin);
  mealSection_->setHolders(mealAdmins_, removeMeal);
  Q_EMIT changed();
}

// Lets trackText update changed_ by comparison with the snapshot, then refreshes the page, which
// adds or drops the save button.
void GroupEditPage::track(const char* key, const QString& value) {
  group_edit::trackText(changed_, key, value, snapshot_);
  rebuild();
}

void GroupEditPage::setName(const QString& text) {
  values_.name = text;
  // Skipped while the user types, since the field already has the text and setting it again would
  // move the cursor.
  if (name_->text() != text) name_->setText(text);
  track("group_name", text);
}

void GroupEditPage::setDescription(const QString& text) {
  values_.description = text;
  if (description_->toPlainText() != text) {
    // setPlainText emits textChanged; blocked, it does not run the edit handler in the middle of
    // this call.
    const QSignalBlocker block(description_);
    description_->setPlainText(text);
  }
  track("group_desc", text);
}

void GroupEditPage::setHomepage(const QString& text) {
  values_.homepage = text;
  if (homepage_->text() != text) homepage_->setText(text);
  track("homepage", text);
}

void GroupEditPage::chooseType(const QString& code) {
  // A list without a selection gives an empty code.
  if (code.isEmpty()) return;
  // Only a type the group record can hold: the page's type stays otherwise.
  if (!typeOf(code, QStringLiteral("type choice (the type stays ") + values_.typeCode + QLatin1Char(')')))
    return;
  values_.typeCode = code;
  // Needed when the call does not come from the list. The blocker keeps the index change from
  // calling chooseType again.
  const int index = type_->findData(code);
  if (index >= 0 && type_->currentIndex() != index) {
    const QSignalBlocker block(type_);
    type_->setCurrentIndex(index);
  }
  track("group_type", code);
}

// These setters only flip the switch; its toggled signal runs onSwitch, which stores and tracks
// the value. Setting the state it already has does nothing.
void GroupEditPage::setVoiceCall(bool on) { voice_->setChecked(on); }
void GroupEditPage::setVideoCall(bool on) { video_->setChecked(on); }
void GroupEditPage::setShowWriter(bool on) { showWriter_->setChecked(on); }

// One handler for all six switches: it reads them all again instead of finding out which one was
// flipped.
void GroupEditPage::onSwitch() {
  values_.voiceCall = voice_->isChecked();
  values_.videoCall = video_->isChecked();
  values_.showWriter = showWriter_->isChecked();
  values_.userInfoEdit = userInfoEdit_->isChecked();
  values_.schedule = schedule_->isChecked();
  values_.schoolRecord = schoolRecord_->isChecked();
  group_edit::trackSwitches(changed_, values_, snapshot_);
  rebuild();
}

// Asks for a picture and keeps its path; the upload waits for submit(). If several files come
// back, the first is used.
QCoro::Task<> GroupEditPage::pickImage() {
  if (saving_) co_return;
  QPointer<GroupEditPage> self(this);
  QStringList paths;
  try {
    auto picking = tixo::platform::picturePicker().pickPictureFiles();
    paths = co_await picking;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("그룹 사진 선택 실패: ") + QString::fromUtf8(e.what()));
  }
  // saving_ is checked a second time because a save may have started while the picker was open.
  // self comes first, as saving_ belongs to the page.
  if (!self || paths.isEmpty() || saving_) co_return;
  pickedPicture_ = paths.first();
  group_edit::trackPicture(changed_, pickedPicture_, snapshot_);
  rebuild();
}

// Uploads the picked picture and answers its name on the server. The answer is empty when nothing
// is picked, an upload is already running, the upload fails or the page is gone.
QCoro::Task<QString> GroupEditPage::uploadGroupImage() {
  if (pickedPicture_.isEmpty() || uploading_) co_return QString();
  QPointer<GroupEditPage> self(this);
  uploading_ = true;
  QString name;
  try {
    const QString prepared = group_edit::prepareGroupPicture(pickedPicture_);
    auto uploading = membership_hooks::uploadGroupImage(prepared);
    name = co_await uploading;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("그룹 사진 준비 실패: ") + QString::fromUtf8(e.what()));
    name.clear();
  }
  // Has to come before any member is touched, since the page may have been deleted during the
  // upload.
  if (!self) co_return QString();
  uploading_ = false;
  // A failed upload answers no name: the group keeps its picture.
  if (name.isEmpty()) co_return QString();
  group_->groupImage = models::model_group::groupImageAddress(name);
  group_->groupImageThumb = models::model_group::groupThumbAddress(name);
  // With the pick cleared, a later save does not upload the same picture again.
  pickedPicture_.clear();
  values_.imageText = group_->groupImage;
  co_return name;
}

// Copies the saved form into the group record. The record is shared, so other holders of the same
// pointer see the new values too.
void GroupEditPage::applySaved() {
  if (const std::optional<GroupType> type =
          typeOf(values_.typeCode, QStringLiteral("saved (the group keeps its type)")))
    group_->type = *type;
  group_->groupName = values_.name;
  group_->groupDesc = values_.description;
  group_->groupHomePage = values_.homepage;
  group_->groupNoticeUrl = values_.noticeText;
  group_->groupNewsletterUrl = values_.newsletterText;
  group_->enable_teethTalk = values_.voiceCall;
  group_->enable_faceTalk = values_.videoCall;
  // Made an object if it is not one, so that the key can be set; an object that is already there
  // keeps its other keys.
  if (!group_->announcement_properties.is_object()) group_->announcement_properties = tixo::Json::object();
  group_->announcement_properties["show_writer"] = values_.showWriter;
  if (!group_->permission_properties.is_object()) group_->permission_properties = tixo::Json::object();
  // Written as a whole from mealAdminCodes, which loading, adding and removing role holders keep
  // in step with mealAdmins_.
  tixo::Json codes = tixo::Json::array();
  for (const QString& c : values_.mealAdminCodes) codes.push_back(c.toStdString());
  group_->permission_properties["meal_admin_codes"] = codes;
}

// Saves the form. The result is meant for closePrompt, which closes the page on true; false comes
// from a caught exception or from a page deleted during the wait.
QCoro::Task<bool> GroupEditPage::submit() {
  tixoDebugPrint(QStringLiteral("__submit() : ") +
                 (mode_ == GroupEditViewType::create ? QStringLiteral("create") : QStringLiteral("edit")) +
                 QStringLiteral(" ") + (saving_ ? QStringLiteral("true") : QStringLiteral("false")) +
                 QStringLiteral(" ") + group_->groupCode);
  // Stops a second press of the save button from sending the request again while the first is
  // under way.
  if (saving_) co_return true;
  QPointer<GroupEditPage> self(this);
  const bool createMode = mode_ == GroupEditViewType::create;
  // Only a new group needs both texts; an edit may leave either of them empty.
  if (createMode && (values_.name.isEmpty() || values_.description.isEmpty())) {
    auto alert = showNotice(this, QStringLiteral("그룹 정보 미입력"),
                            QStringLiteral("그룹 제목과 설명을 모두 입력해 주세요."));
    co_await alert;
    co_return true;
  }
  // From here on, an exit that leaves the page alive has to reset this flag, or no later save and
  // no picture choice would go through.
  saving_ = true;
  if (!createMode && group_->groupCode == QLatin1String("0")) {
    saving_ = false;
    co_return true;
  }
  bool ok = true;
  try {
    // The upload goes first because the request carries the name it returns.
    if (!pickedPicture_.isEmpty()) {
      auto uploading = uploadGroupImage();
      const QString name = co_await uploading;
      if (!self) co_return false;
      if (name.isEmpty()) {
        // The picked picture stays, so the next save tries again.
        saving_ = false;
        showSnackBar(this, QStringLiteral("오류 발생"));
        rebuild();
        co_return true;
      }
      // The request takes the bare name here; once the save has succeeded, the record's picture
      // address takes its place again.
      values_.imageText = name;
    }
    const UserPtr admin = models::model_hooks::loggedInUser();
    const tixo::Json body = group_edit::requestBody(values_, createMode, admin->userName, admin->userCode);
    const tixo::Json fields = group_edit::updatedFields(body, snapshot_, createMode);
    InvitationClient client;
    tixo::api::HttpResult answer;
    if (createMode) {
      auto creating = client.createGroup(fields);
      answer = co_await creating;
    } else {
      auto updating = client.updateGroup(group_->groupCode, fields);
      answer = co_await updating;
    }
    tixoDebugPrint(QStringLiteral("updatedFields: ") + QString::fromStdString(tixo::jsonText(fields)));
    if (!self) co_return false;
    if (answer.ok()) {
      if (createMode) {
        const tixo::JsonDocument doc = tixo::api::HttpApiClient::readAnswer(answer);
        const tixo::JsonView root = doc.root();
        if (root["success"].toBoolean(false) && root.contains("groupcode")) {
          // The new record carries the code the server gave. It has to be in place before
          // applySaved, the group task and the title use group_.
          group_ = GroupMain::fromJson(tixo::Json{{"grouptype", values_.typeCode.toStdString()},
                                                  {"groupcode", root["groupcode"].text().toStdString()},
                                                  {"groupname", values_.name.toStdString()},
                                                  {"groupdesc", values_.description.toStdString()},
                                                  {"groupimage", values_.imageText.toStdString()},
                                                  {"homepage", values_.homepage.toStdString()}});
        }
      }
      // The order counts: the record is written first, then the picture text is taken from it, and
      // then the snapshot, so that later edits are compared with what was saved.
      applySaved();
      values_.imageText = group_->groupImage;
      snapshot_ = group_edit::snapshotOf(values_, true);
      tixo::detach(membership_hooks::sendGroupTask(group_->groupCode, mode_),
                   QStringLiteral("GroupEditPage.groupTask"));
      // Changed after the group task has been started, so sendGroupTask still gets "create" for a
      // new group. From here on the page edits the group it has just made.
      if (createMode) mode_ = GroupEditViewType::edit;
      // Cleared before rebuild(), which then drops the save button and turns the texts black.
      changed_.clear();
      rebuild();
      showSnackBar(this, QStringLiteral("저장되었습니다"));
    } else {
      // changed_ and the entered values stay, so the user can save again.
      showSnackBar(this, QStringLiteral("오류 발생"));
      rebuild();
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("그룹 저장 실패: ") + QString::fromUtf8(e.what()));
    ok = false;
  }
  if (self) self->saving_ = false;
  co_return ok;
}

QCoro::Task<> GroupEditPage::closePrompt() {
  QPointer<GroupEditPage> self(this);
  // Pops only while this page is on top; after a wait another screen could be there and would be
  // closed instead. Where the navigator has no current widget, the route's name decides.
  const auto close = [self] {
    tixo::shell::Navigator& nav = tixo::shell::navigator();
    if (self && (nav.currentWidget() == self.data() ||
                 (!nav.currentWidget() && nav.current().name == QLatin1String("GroupEditPage"))))
      nav.pop();
  };
  if (changed_.isEmpty()) {
    close();
    co_return;
  }
  ChoiceRequest ask;
  ask.title = QStringLiteral("변경사항이 있습니다");
  ask.text = QStringLiteral("변경된 내용을 저장하시겠습니까?");
  // The answer is an index into this list: 0 leaves without saving, 1 saves first. Any other
  // answer keeps the page open.
  ask.buttons = {getLocalizedLabel(QStringLiteral("no")), getLocalizedLabel(QStringLiteral("yes"))};
  ask.defaultIndex = 1;
  ask.name = QStringLiteral("group_close_prompt");
  auto asking = askChoice(this, ask);
  const int choice = co_await asking;
  if (!self) co_return;
  if (choice == 0) {
    close();
  } else if (choice == 1) {
    auto saving = submit();
    const bool ok = co_await saving;
    if (ok) close();
  }
}

// Fetches the group's role entries and sorts them into the two lists; entries with other roles are
// passed over.
QCoro::Task<> GroupEditPage::loadRoles() {
  QPointer<GroupEditPage> self(this);
  const QString groupcode = group_->groupCode;
  QList<tixo::Json> roles;
  try {
    tixo::api::HttpPermissionHelper helper;
    auto fetching = helper.fetchGroupRoles(groupcode);
    roles = co_await fetching;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("fetchGroupRoles() 실패: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // Cleared only once the answer is there, so the lists are replaced in one go without a wait in
  // between.
  admins_.clear();
  mealAdmins_.clear();
  values_.mealAdminCodes.clear();
  for (const tixo::Json& entry : roles) {
    const QString role = tixo::valueText(entry, "ROLE");
    const QString code = tixo::valueText(entry, "USER_CODE");
    if (role == kAdminRole) {
      admins_.append(holder.PickUserFromPool(groupcode, code));
    } else if (role == kMealAdminRole) {
      mealAdmins_.append(holder.PickUserFromPool(groupcode, code));
      values_.mealAdminCodes.append(code);
    }
  }
  rebuild();
}

// Lets the user pick members and grants them the role one after the other. The role is taken by
// value, because the coroutine goes on after the caller has returned.
QCoro::Task<> GroupEditPage::addRoleHolders(QString role) {
  QPointer<GroupEditPage> self(this);
  QStringList holders;
  // The present holders are passed to the picker along with the group.
  for (const UserPtr& u : role == kAdminRole ? admins_ : mealAdmins_) holders << u->userCode;
  auto picking =
      membership_hooks::pickMembers(this, group_, holders, {QStringLiteral("2"), QStringLiteral("3")});
  const QList<UserPtr> picked = co_await picking;
  for (const UserPtr& user : picked) {
    // On the first round this covers the wait for the picker, before group_ is read.
    if (!self || !user) co_return;
    const QString groupcode = group_->groupCode;
    tixo::api::HttpPermissionHelper helper;
    // The user's own code comes first here and the group code second; revokeGroupRole takes these
    // two the other way round.
    auto granting = helper.assignGroupRole(me(), groupcode, role, user->userCode);
    bool granted = false;
    try {
      granted = co_await granting;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("assignGroupRole() 실패: ") + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    // A refused or failed grant skips this member only; the others are still tried.
    if (!granted) continue;
    tixo::detach(membership_hooks::sendGroupTask(groupcode, GroupEditViewType::edit),
                 QStringLiteral("GroupEditPage.roleTask"));
    if (role == kAdminRole) {
      admins_.append(user);
    } else {
      mealAdmins_.append(user);
      values_.mealAdminCodes.append(user->userCode);
    }
    // Inside the loop, so each granted member appears at once without waiting for the rest.
    rebuild();
  }
}

// Takes the user by value, which keeps the record alive while its chip and its list entry go away.
QCoro::Task<> GroupEditPage::removeRoleHolder(QString role, UserPtr user) {
  if (!user) co_return;
  QPointer<GroupEditPage> self(this);
  const QString groupcode = group_->groupCode;
  bool revoked = false;
  try {
    tixo::api::HttpPermissionHelper helper;
    auto revoking = helper.revokeGroupRole(groupcode, me(), role, user->userCode);
    revoked = co_await revoking;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("revokeGroupRole() 실패: ") + QString::fromUtf8(e.what()));
  }
  // The lists change only after the server has confirmed, so a failed call leaves the chip in
  // place.
  if (!self || !revoked) co_return;
  tixo::detach(membership_hooks::sendGroupTask(groupcode, GroupEditViewType::edit),
               QStringLiteral("GroupEditPage.roleTask"));
  QList<UserPtr>& list = role == kAdminRole ? admins_ : mealAdmins_;
  // Compares codes as well as pointers, since two records can stand for the same user.
  list.removeIf([&user](const UserPtr& u) { return u == user || (u && u->userCode == user->userCode); });
  if (role == kMealAdminRole) values_.mealAdminCodes.removeAll(user->userCode);
  rebuild();
}

void GroupEditPage::mousePressEvent(QMouseEvent* event) {
  // A press on the page that no child has handled takes the focus away from the text field being
  // edited.
  setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

// Ties the argument type to the factory; it has to run before a GroupEditArgs route is opened.
void installGroupEditPage() {
  tixo::shell::registerScreen<tixo::routes::GroupEditArgs>(&GroupEditPage::fromArgs);
}

}  // namespace tixo::membership
