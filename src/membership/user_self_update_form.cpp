/*
 * Builds the member's own edit form, saves its changes through the server, and wraps it in either
 * a bottom sheet or a full screen. The group's kind and the member's type choose the fields;
 * relayout(), shownFields() and validate() each ask the same rule function, so they agree on the
 * choice. A save validates, computes the changes, waits for the answer, and only then updates the
 * shared user record and calls the saved callback. The sheet and the screen differ in what that
 * callback closes.
 */
#include "membership/user_self_update_form.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "membership/membership_dialogs.h"
#include "membership/membership_icons.h"
#include "models/model_user_hooks.h"
#include "state/model_user_pool.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tixo::membership {

UserSelfUpdateForm::UserSelfUpdateForm(GroupMainPtr group, UserPtr user,
                                       std::function<void(tixo::Json)> onSaved, QWidget* parent)
    : QWidget(parent), group_(std::move(group)), user_(std::move(user)), onSaved_(std::move(onSaved)) {
  setObjectName(QStringLiteral("UserSelfUpdateForm"));
  // A null user becomes a blank record, so the later uses of *user_ need no check. A null group
  // stays null and is tested wherever it is read.
  if (!user_) user_ = std::make_shared<User>();
  groupType_ = group_ ? group_->type : GroupType::UNDEFINED;
  // An empty member type is treated as "3" when choosing fields. The default stays in userType_
  // and is not written to the user record.
  userType_ = user_->userType.isEmpty() ? QStringLiteral("3") : user_->userType;

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);

  header_ = formHeading(group_ ? group_->groupName : QString(), body, 16);
  column->addWidget(header_);
  notice_ = new QLabel(
      getLocalizedLabel(QStringLiteral("안내: 이 그룹에서는 사용자 정보 직접 수정이 비활성화되어 있습니다.")),
      body);
  notice_->setObjectName(QStringLiteral("self_update_notice"));
  notice_->setWordWrap(true);
  notice_->setFont(widgets::lib_veko_ui::vekoFont(12));
  notice_->setStyleSheet(QStringLiteral("color: #E53935;"));
  column->addWidget(notice_);

  name_ = new FormTextField(QStringLiteral("이름 *"), body);
  memo_ = new FormTextField(QStringLiteral("상태 정보 / 메모"), body, 3);
  grade_ = new FormChoiceField(QStringLiteral("학년"), {}, body);
  class_ = new FormTextField(QStringLiteral("반"), body, 1, true);
  number_ = new FormTextField(QStringLiteral("번호"), body, 1, true);
  dept_ = new FormTextField(QStringLiteral("부서"), body);
  duty_ = new FormTextField(QStringLiteral("직책"), body);
  subject_ = new FormTextField(QStringLiteral("과목"), body);
  // Shown in the order of the kind's block: a teacher's grade and class
  // come after the subject.
  for (QWidget* w :
       {static_cast<QWidget*>(name_), static_cast<QWidget*>(memo_), static_cast<QWidget*>(dept_),
        static_cast<QWidget*>(duty_), static_cast<QWidget*>(subject_), static_cast<QWidget*>(grade_),
        static_cast<QWidget*>(class_), static_cast<QWidget*>(number_)})
    column->addWidget(w);

  name_->setText(user_->userName);
  memo_->setText(user_->userDesc);
  class_->setText(user_->userClass);
  number_->setText(user_->userNumber);
  dept_->setText(user_->userDept);
  duty_->setText(user_->userDuty);
  subject_->setText(user_->userSubject);

  CustomButtonOptions options;
  // The click handler cannot await, so the task is detached under a name. The form guards its own
  // lifetime inside save().
  options.function = [this] { tixo::detach(save(), QStringLiteral("UserSelfUpdateForm.save")); };
  if (tixo::platform::isMobile()) options.padding = QMargins(15, 0, 15, 0);
  button_ =
      widgets::custom_button::buildCustomButton(getLocalizedLabel(QStringLiteral("save")), options, body);
  button_->setObjectName(QStringLiteral("self_update_save"));
  button_->setFixedHeight(44);
  column->addSpacing(8);
  column->addWidget(button_);
  column->addStretch();
  scroll->setWidget(body);
  outer->addWidget(scroll);

  // Editability is settled here once, from the group's flag as it is now; relayout() changes
  // visibility and grade items but not the read-only state.
  const bool editable = canEdit();
  for (FormTextField* f : {name_, memo_, class_, number_, dept_, duty_, subject_}) f->setReadOnly(!editable);
  grade_->setChoiceEnabled(editable);
  relayout();
  // Set after relayout(), because the grade field was created with an empty item list and
  // relayout() supplies the choices for this kind of group.
  if (!user_->userGrade.isEmpty()) grade_->setValue(user_->userGrade);
}

// False without a group as well, so a form opened without one is read-only and shows the notice.
bool UserSelfUpdateForm::canEdit() const { return group_ && group_->isCanEditUserInfo; }

// The group's name appears only when the form is for a group other than the one the signed-in user
// is currently in.
bool UserSelfUpdateForm::showsHeader() const {
  return group_ && group_->groupCode != models::model_hooks::loggedInUser()->groupCode;
}

bool UserSelfUpdateForm::showsNotice() const { return !canEdit(); }

// Fits the fields to the present group kind and member type. It runs in the constructor and again
// after a save, since a save may change the type.
void UserSelfUpdateForm::relayout() {
  const member_form::SelfUpdateFields f = member_form::selfUpdateFields(groupType_, userType_);
  header_->setVisible(showsHeader());
  notice_->setVisible(showsNotice());
  // The choice is read before the items are replaced and set again afterwards, so that changing
  // between the teacher and general lists does not rest on setItems() keeping it.
  const std::optional<QString> held = grade_->value();
  grade_->setItems(f.teacherBlock ? member_form::teacherGradeItems(groupType_)
                                  : member_form::gradeItems(groupType_));
  grade_->setValue(held);
  grade_->setVisible(f.studentBlock || f.teacherBlock);
  class_->setVisible(f.studentBlock || f.teacherBlock);
  number_->setVisible(f.studentBlock);
  // Department and duty serve two blocks: teachers see them along with subject, grade and class,
  // while the department-only kind sees just these two beside the name and memo.
  dept_->setVisible(f.teacherBlock || f.departmentOnly);
  duty_->setVisible(f.teacherBlock || f.departmentOnly);
  subject_->setVisible(f.teacherBlock);
  Q_EMIT changed();
}

// Built from the rules rather than from widget visibility, so it also works before the form is on
// screen. A change to relayout() or to the column order must be repeated here: a teacher gets
// department, duty, subject, grade, class, and a student gets grade, class, number.
QStringList UserSelfUpdateForm::shownFields() const {
  const member_form::SelfUpdateFields f = member_form::selfUpdateFields(groupType_, userType_);
  QStringList out{QStringLiteral("이름 *"), QStringLiteral("상태 정보 / 메모")};
  if (f.studentBlock) out << QStringLiteral("학년") << QStringLiteral("반") << QStringLiteral("번호");
  if (f.teacherBlock)
    out << QStringLiteral("부서") << QStringLiteral("직책") << QStringLiteral("과목")
        << QStringLiteral("학년") << QStringLiteral("반");
  if (f.departmentOnly) out << QStringLiteral("부서") << QStringLiteral("직책");
  return out;
}

// Nullopt from a check means the field is valid. The name is required for every kind; grade, class
// and number only in the student block, so a teacher may leave grade and class empty.
bool UserSelfUpdateForm::validate() {
  const member_form::SelfUpdateFields f = member_form::selfUpdateFields(groupType_, userType_);
  const std::optional<QString> name = member_form::requiredText(name_->text());
  const std::optional<QString> grade =
      f.studentBlock ? member_form::requiredChoice(grade_->value()) : std::nullopt;
  const std::optional<QString> cls =
      f.studentBlock ? member_form::requiredText(class_->text()) : std::nullopt;
  const std::optional<QString> number =
      f.studentBlock ? member_form::requiredText(number_->text()) : std::nullopt;
  // All four errors are set on each run, so a nullopt also clears a message left from an earlier
  // attempt, and several faulty fields are marked at once.
  name_->setError(name);
  grade_->setError(grade);
  class_->setError(cls);
  number_->setError(number);
  return !name && !grade && !cls && !number;
}

// Reads hidden fields too and leaves texts as typed. Which values count as changes is decided by
// selfUpdateChanges(), which is given the group type and the stored record.
member_form::SelfUpdateValues UserSelfUpdateForm::values() const {
  member_form::SelfUpdateValues v;
  v.username = name_->text();
  v.userdesc = memo_->text();
  v.grade = grade_->value();
  v.userclass = class_->text();
  v.usernumber = number_->text();
  v.userdept = dept_->text();
  v.userduty = duty_->text();
  v.subject = subject_->text();
  return v;
}

QCoro::Task<> UserSelfUpdateForm::save() {
  if (saving_) co_return;
  // Set before the first suspension, so a second click during the wait returns at the check above.
  // Each exit with the form still alive has to clear it, or the button would stay without effect.
  saving_ = true;
  // The form can be destroyed while the request is under way, for example when its sheet is
  // closed; this pointer then turns null.
  QPointer<UserSelfUpdateForm> self(this);
  if (!validate()) {
    saving_ = false;
    tixoDebugPrint(QStringLiteral("저장 클릭 false2"));
    co_return;
  }
  const tixo::Json changes = member_form::selfUpdateChanges(*user_, group_ ? group_->groupCode : QString(),
                                                            groupType_, values(), canEdit());
  const bool hasUpdates = member_form::hasUpdates(changes);
  tixoDebugPrint(QStringLiteral("hasUpdates: ") +
                 (hasUpdates ? QStringLiteral("true") : QStringLiteral("false")));
  // Ends here without a request when nothing differs from the record. The callback is not called
  // either, so the sheet or screen stays open.
  if (!hasUpdates) {
    showSnackBar(this, QStringLiteral("변경된 내용이 없습니다."));
    saving_ = false;
    co_return;
  }
  // The outcome is gathered in a local: a refusal and an exception both fill it, and neither
  // branch touches the form, which may be gone by then.
  std::optional<QString> failure;
  try {
    models::model_user::FormFields fields{
        {QStringLiteral("userinfo"), QString::fromStdString(tixo::jsonText(changes))}};
    auto sending = models::model_user::updateUserInformation(std::move(fields));
    const std::optional<tixo::Json> answer = co_await sending;
    // No answer is a refusal of the server (a status other than 200).
    if (!answer) failure = getLocalizedLabel(QStringLiteral("서버가 변경을 받아들이지 않았습니다."));
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // Must come before any use of a member after the wait. If the form is gone, the record is not
  // updated and the callback is not called, even when the server accepted the change.
  if (!self) co_return;
  saving_ = false;
  if (failure) {
    showSnackBar(this, getLocalizedLabel(QStringLiteral("업데이트 실패: ")) + *failure);
    co_return;
  }
  // The record is shared, so other holders of this user see the new values too. It is updated
  // before the lines below, which read the type and grade back from it.
  member_form::applyChanges(*user_, changes);
  // An empty type keeps the one in use, so the default "3" chosen in the constructor survives a
  // save.
  if (!user_->userType.isEmpty()) userType_ = user_->userType;
  if (!user_->userGrade.isEmpty()) grade_->setValue(user_->userGrade);
  relayout();
  if (onSaved_) onSaved_(changes);
  showSnackBar(this, getLocalizedLabel(QStringLiteral("updated")));
}

void openUserSelfUpdateSheet(QWidget* context, GroupMainPtr group, UserPtr user,
                             std::function<void(tixo::Json)> onSaved) {
  // The form's callback needs the sheet, but the sheet is opened with the finished form. The
  // shared holder breaks that circle: the callback captures it empty, and it is filled once open()
  // returns. The inner QPointer turns null if the sheet is deleted first.
  auto sheetRef = std::make_shared<QPointer<BottomSheet>>();
  auto* form = new UserSelfUpdateForm(std::move(group), std::move(user),
                                      [sheetRef, onSaved = std::move(onSaved)](tixo::Json changes) {
                                        // The caller gets its copy first, because the next line
                                        // moves the object into the sheet's result.
                                        if (onSaved) onSaved(changes);
                                        if (*sheetRef) (*sheetRef)->finish(std::move(changes));
                                      });
  *sheetRef = BottomSheet::open(context, form, 0.9);
}

UserSelfUpdatePage::UserSelfUpdatePage(GroupMainPtr group, UserPtr user, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("UserSelfUpdatePage"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#UserSelfUpdatePage { background: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 64);
  column->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(8, 0, 8, 0);
  top->addStretch();
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("self_update_close"));
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setIcon(QIcon(tintedIcon(QStringLiteral("close"), QColor(0x42, 0x42, 0x42), 24)));
  close->setIconSize(QSize(24, 24));
  close->setFixedSize(40, 40);
  close->setAccessibleName(getLocalizedLabel(QStringLiteral("close")));
  connect(close, &QToolButton::clicked, this, &UserSelfUpdatePage::leave);
  top->addWidget(close);
  column->addLayout(top);
  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  // The callback tests this pointer so that a save reported after the page is destroyed does not
  // call leave() on it.
  const QPointer<UserSelfUpdatePage> self(this);
  form_ = new UserSelfUpdateForm(
      std::move(group), std::move(user),
      [self](const tixo::Json&) {
        if (self) self->leave();
      },
      this);
  form_->setMaximumWidth(720);
  middle->addWidget(form_, 1);
  column->addLayout(middle, 1);
}

// Each missing argument is filled on its own, so a route may name a group and still use the
// signed-in user. The page is made without a parent.
QWidget* UserSelfUpdatePage::fromArgs(const tixo::routes::UserSelfUpdateArgs& args) {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  GroupMainPtr group = args.group;
  UserPtr user = args.user;
  if (!group) group = holder.fnCurrentGroupInfo();
  if (!user) user = holder.userinfo;
  return new UserSelfUpdatePage(std::move(group), std::move(user));
}

void UserSelfUpdatePage::leave() {
  // Once: a save that lands while the close control was pressed leaves too.
  if (leaving_) return;
  leaving_ = true;
  auto& nav = tixo::shell::navigator();
  // Pops only while this page is on top; otherwise the pop would remove a different screen opened
  // above it.
  if (nav.currentWidget() == this) nav.pop();
}

// The argument type identifies the screen at registration, and fromArgs() builds a page from the
// arguments it is given.
void installUserSelfUpdateScreen() {
  tixo::shell::registerScreen<tixo::routes::UserSelfUpdateArgs>(&UserSelfUpdatePage::fromArgs);
}

}  // namespace tixo::membership
