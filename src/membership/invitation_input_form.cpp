/*
 * Collects the details of the person to be invited and hands them to a callback as JSON. The group
 * type and the chosen user type together decide, through member_form::invitationFields(), which
 * fields are shown and whether a grade is required. relayout(), shownFields() and submit() each
 * ask that function afresh, so they agree as long as userType_ is current. Nothing is sent from
 * here; what happens to the result is up to the callback.
 */
#include "membership/invitation_input_form.h"

#include "foundation/labels.h"
#include "widgets/veko_buttons.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tixo::membership {

InvitationInputForm::InvitationInputForm(GroupMainPtr group, const QString& usertype,
                                         std::function<void(tixo::Json)> onSubmit, QWidget* parent)
    : QWidget(parent), group_(std::move(group)), onSubmit_(std::move(onSubmit)) {
  setObjectName(QStringLiteral("InvitationInputForm"));
  // Without a group the form still works, with the type UNDEFINED and an empty name in the
  // heading.
  groupType_ = group_ ? group_->type : GroupType::UNDEFINED;
  userType_ = usertype;
  // "-1" leaves the choice to the user and starts it at "3". Any other value is fixed: "2" shows
  // type 2 in a disabled field.
  if (usertype == QLatin1String("-1")) {
    userType_ = QStringLiteral("3");
    choosable_ = true;
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(14);

  header_ = formHeading(headerText(), body, 18);
  column->addWidget(header_);
  name_ = new FormTextField(QStringLiteral("이름 *"), body);
  column->addWidget(name_);
  QList<member_form::Choice> types;
  for (const char* t : {"1", "2", "3"}) {
    const QString code = QString::fromLatin1(t);
    types.append({member_form::userTypeLabel(groupType_, code), code});
  }
  type_ = new FormChoiceField(QStringLiteral("사용자 유형 *"), types, body);
  // Set before the handler below is connected. That handler calls relayout(), which uses the grade
  // and the other optional fields, and these do not exist yet.
  type_->setValue(userType_);
  type_->setChoiceEnabled(choosable_);
  column->addWidget(type_);
  connect(type_, &FormChoiceField::valueChanged, this, [this](const std::optional<QString>& v) {
    // When the choice is emptied, userType_ keeps the last type, so the layout stays as it was;
    // submit() reads the field itself and reports the missing choice.
    if (v) userType_ = *v;
    relayout();
  });
  grade_ = new FormChoiceField(QStringLiteral("학년"), member_form::gradeItems(groupType_), body);
  class_ = new FormTextField(QStringLiteral("반"), body, 1, true);
  number_ = new FormTextField(QStringLiteral("번호"), body, 1, true);
  dept_ = new FormTextField(QStringLiteral("부서"), body);
  duty_ = new FormTextField(QStringLiteral("직책"), body);
  subject_ = new FormTextField(QStringLiteral("과목"), body);
  // The casts give the list one element type; the fields are of two different classes, and the
  // loop would not compile without them.
  for (QWidget* w :
       {static_cast<QWidget*>(grade_), static_cast<QWidget*>(class_), static_cast<QWidget*>(number_),
        static_cast<QWidget*>(dept_), static_cast<QWidget*>(duty_), static_cast<QWidget*>(subject_)})
    column->addWidget(w);

  column->addStretch();
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  // OK stays at the foot of the sheet, under the fields that scroll: on a
  // low window it would otherwise lie below the fold, past the last field.
  CustomButtonOptions options;
  options.buttonColor = Qt::black;
  options.function = [this] { submit(); };
  auto* foot = new QWidget(this);
  auto* footRow = new QVBoxLayout(foot);
  footRow->setContentsMargins(24, 8, 24, 16);
  auto* ok =
      widgets::custom_button::buildCustomButton(getLocalizedLabel(QStringLiteral("ok")), options, foot);
  ok->setObjectName(QStringLiteral("invitation_form_submit"));
  ok->setFixedHeight(44);
  footRow->addWidget(ok);
  outer->addWidget(foot);
  // A required field's error goes as soon as the field is filled, not at
  // the next press of OK: it would otherwise still call a filled field empty.
  connect(name_, &FormTextField::textChanged, this, [this](const QString& text) {
    // Checks again only while an error is showing, so a field is not marked as missing before the
    // first press of OK.
    if (!name_->errorText().isEmpty()) name_->setError(member_form::requiredText(text));
  });
  connect(type_, &FormChoiceField::valueChanged, this, [this](const std::optional<QString>& v) {
    if (!type_->errorText().isEmpty()) type_->setError(member_form::requiredChoice(v));
  });
  connect(grade_, &FormChoiceField::valueChanged, this, [this](const std::optional<QString>& v) {
    if (!grade_->errorText().isEmpty()) grade_->setError(member_form::requiredChoice(v));
  });
  // The first layout for the starting user type; until here all the optional fields count as
  // visible.
  relayout();
}

QString InvitationInputForm::headerText() const {
  return (group_ ? group_->groupName : QString()) + QStringLiteral(" (") + member_form::typeName(groupType_) +
         QLatin1Char(')');
}

// Hiding a field does not clear it: a class typed for one user type is there again when the user
// switches away and back.
void InvitationInputForm::relayout() {
  const member_form::InvitationFields f = member_form::invitationFields(groupType_, userType_);
  grade_->setVisible(f.grade);
  class_->setVisible(f.classNumber);
  number_->setVisible(f.classNumber);
  dept_->setVisible(f.department);
  duty_->setVisible(f.department);
  subject_->setVisible(f.subject);
}

// Lists the labels in the order of the form, under the same conditions as relayout(). A field
// added there needs its entry here as well.
QStringList InvitationInputForm::shownFields() const {
  QStringList out{name_->label(), getLocalizedLabel(QStringLiteral("사용자 유형 *"))};
  const member_form::InvitationFields f = member_form::invitationFields(groupType_, userType_);
  const auto add = [&out](const char16_t* label) { out << getLocalizedLabel(QString::fromUtf16(label)); };
  if (f.grade) add(u"학년");
  if (f.classNumber) {
    add(u"반");
    add(u"번호");
  }
  if (f.department) {
    add(u"부서");
    add(u"직책");
  }
  if (f.subject) add(u"과목");
  return out;
}

// Returns false, without calling the callback, when a required value is missing. All the checks
// run before any result is shown, so one press marks every missing field at once.
bool InvitationInputForm::submit() {
  const member_form::InvitationFields f = member_form::invitationFields(groupType_, userType_);
  const std::optional<QString> nameError = member_form::requiredText(name_->text());
  const std::optional<QString> typeError = member_form::requiredChoice(type_->value());
  // A grade is required only where the field is shown; otherwise the user would be stopped by an
  // error on a hidden field. The empty result also replaces an error left from another user type.
  const std::optional<QString> gradeError =
      f.grade ? member_form::requiredChoice(grade_->value()) : std::optional<QString>();
  name_->setError(nameError);
  type_->setError(typeError);
  grade_->setError(gradeError);
  if (nameError || typeError || gradeError) return false;

  // Takes the value of every field, shown or not, together with the user type.
  member_form::InvitationValues v;
  v.username = name_->text();
  v.usertype = userType_;
  v.grade = grade_->value();
  v.userclass = class_->text();
  v.usernumber = number_->text();
  v.userdept = dept_->text();
  v.userduty = duty_->text();
  v.usersubject = subject_->text();
  // The callback may be empty; the form then still reports success.
  if (onSubmit_) onSubmit_(member_form::invitationResult(v));
  return true;
}

}  // namespace tixo::membership
