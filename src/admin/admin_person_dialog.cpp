#include "admin/admin_person_dialog.h"

#include "admin/admin_bulk_dialog.h"
#include "admin/admin_bulk_rules.h"
#include "admin/admin_commands.h"
#include "admin/admin_glyphs.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "state/model_user_pool.h"
#include "widgets/dialog_answer.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/snack_bar.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace tixo::admin {

namespace {

constexpr int kFieldHeight = 40;
constexpr int kDropdownWidth = 100;
constexpr int kLabelWidth = 80;

QPushButton* iconButton(const QString& text, const QString& icon, QWidget* parent, bool strong) {
  auto* b = new QPushButton(text, parent);
  b->setIcon(adminMenuIcon(icon, strong ? 0xFFFFFFFFu : 0xFF333333u));
  b->setIconSize(QSize(20, 20));
  b->setCursor(Qt::PointingHandCursor);
  b->setAutoDefault(false);
  b->setFont(widgets::lib_veko_ui::vekoFont(14, strong ? QFont::Bold : QFont::Normal));
  b->setMinimumHeight(40);
  b->setStyleSheet(strong ? QStringLiteral("QPushButton { background: #3D5AFE; color: white; border: none; "
                                           "border-radius: 8px; padding: 0 14px; }")
                          : QStringLiteral("QPushButton { background: #EEF0F4; color: #222; border: none; "
                                           "border-radius: 8px; padding: 0 14px; }"
                                           "QPushButton:hover { background: #E2E5EC; }"));
  return b;
}

}  // namespace

// --- pick-or-type field ---

VekoSeletableInputFieldWidget::VekoSeletableInputFieldWidget(TextController& controller, QString hint,
                                                             bool useListFlag, QStringList* itemList,
                                                             QWidget* parent)
    : QWidget(parent), controller_(controller) {
  if (itemList) {
    if (itemList->isEmpty() || !itemList->first().isEmpty()) itemList->prepend(QString());
    items_ = *itemList;
  } else {
    items_ = {QString()};
  }
  selected_ = items_.first();
  if (useListFlag) width_ -= kDropdownWidth;

  setObjectName(QStringLiteral("veko_selectable_field"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#veko_selectable_field { background: #F3F4F7; border-radius: 6px; }"));
  setFixedHeight(kFieldHeight);
  setMaximumWidth(width_ + (useListFlag ? kDropdownWidth : 0) + 16);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(4);
  field_ = new QLineEdit(this);
  field_->setFrame(false);
  field_->setPlaceholderText(hint);
  field_->setFont(widgets::lib_veko_ui::vekoFont(13));
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  QPalette palette = field_->palette();
  palette.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0xA2));
  field_->setPalette(palette);
  field_->setMaximumWidth(width_);
  field_->setText(controller_.text());
  row->addWidget(field_, 1);
  if (useListFlag) inputfileldUsertype_dropdown();
  followText(controller_.text());

  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    controller_.userEdited(text);
    followText(text);
  });
  connect(&controller_, &TextController::replaced, this, [this](const QString& text) {
    if (field_->text() != text) field_->setText(text);
    followText(text);
  });
  row->addStretch(0);
}

void VekoSeletableInputFieldWidget::inputfileldUsertype_dropdown() {
  dropdown_ = new QComboBox(this);
  dropdown_->setObjectName(QStringLiteral("veko_selectable_dropdown"));
  dropdown_->setFixedWidth(kDropdownWidth);
  dropdown_->addItems(items_);
  // Closed, it shows only its arrow: the text field shows the value.
  dropdown_->setStyleSheet(
      QStringLiteral("QComboBox { background: transparent; border: none; color: transparent; }"
                     "QComboBox QAbstractItemView { color: #8A000000; }"));
  layout()->addWidget(dropdown_);
  connect(dropdown_, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= items_.size()) return;
    selected_ = items_.at(index);
    field_->setText(selected_);
    controller_.userEdited(selected_);
  });
}

void VekoSeletableInputFieldWidget::followText(const QString& text) {
  selected_ = items_.contains(text) ? text : QString();
  if (dropdown_) {
    const QSignalBlocker block(dropdown_);
    dropdown_->setCurrentIndex(int(items_.indexOf(selected_)));
  }
}

// --- dialog ---

PersonAddDialog::PersonAddDialog(_LayoutAdminManagerViewState& state, QWidget* context)
    : DialogLayer(context), state_(&state) {
  setObjectName(QStringLiteral("admin_person_add"));
  setCardWidth(kWidth);
  setCancelAnswer(closed);
  const bool school = state.isSchoolGroup();

  auto* column = new QVBoxLayout(card());
  column->setContentsMargins(22, 16, 22, 18);
  column->setSpacing(10);
  auto* titleRow = new QHBoxLayout;
  auto* title = new QLabel(getLocalizedLabel(QStringLiteral("사용자 추가")), card());
  title->setFont(widgets::lib_veko_ui::vekoFont(17, QFont::Bold));
  titleRow->addWidget(title, 1);
  close_ = new QPushButton(card());
  close_->setObjectName(QStringLiteral("admin_person_add_close"));
  close_->setIcon(adminMenuIcon(QStringLiteral("icon_pop"), 0xFF666666u));
  close_->setIconSize(QSize(22, 22));
  close_->setFixedSize(30, 30);
  close_->setFlat(true);
  close_->setCursor(Qt::PointingHandCursor);
  close_->setAccessibleName(QStringLiteral("닫기"));
  connect(close_, &QPushButton::clicked, this, [this] { done(closed); });
  titleRow->addWidget(close_);
  column->addLayout(titleRow);

  QString typeHint = getLocalizedLabel(QStringLiteral("admin_type_hint"));
  typeHint.replace(
      QStringLiteral("{types}"),
      QStringList{state.primaryTypeLabel(), state.memberTypeLabel(), state.associateTypeLabel()}.join(
          QStringLiteral(", ")));
  struct Row {
    QString label;
    TextController* controller;
    QString hint;
    bool useList;
    QStringList* items;
    bool schoolOnly;
  };
  const Row rows[] = {
      {getLocalizedLabel(QStringLiteral("이름:")), &state.personNameController, QString(), false,
       &defaultItems_, false},
      {getLocalizedLabel(QStringLiteral("유형:")), &state.personTypeController, typeHint, true,
       &state.userTypeList, false},
      {getLocalizedLabel(QStringLiteral("부서명:")), &state.personDeptController,
       getLocalizedLabel(QStringLiteral("부서명 입력 또는 선택(우리의 방 목록이 표시)")), true,
       &state.deptList, false},
      {getLocalizedLabel(QStringLiteral("업무:")), &state.personDutyController, QString(), false,
       &defaultItems_, false},
      {getLocalizedLabel(QStringLiteral("과목:")), &state.personSubjectController,
       getLocalizedLabel(QStringLiteral("과목 입력 또는 선택")), true, &state.subjectList, true},
      {getLocalizedLabel(QStringLiteral("학년:")), &state.personGradeController, QString(), true,
       &gradeItems_, true},
      {getLocalizedLabel(QStringLiteral("반:")), &state.personClassController, QString(), false,
       &defaultItems_, true},
      {getLocalizedLabel(QStringLiteral("번호:")), &state.personNumberController, QString(), false,
       &defaultItems_, true},
  };
  // The labels' column is as wide as its widest label in the user's
  // language ("Department:" needs more than the Korean "부서명:").
  const QFont labelFont = widgets::lib_veko_ui::vekoFont(14);
  int labelWidth = kLabelWidth;
  for (const Row& r : rows)
    if (!r.schoolOnly || school)
      labelWidth = std::max(labelWidth, QFontMetrics(labelFont).horizontalAdvance(r.label) + 4);
  for (const Row& r : rows) {
    if (r.schoolOnly && !school) continue;
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    auto* label = new QLabel(r.label, card());
    label->setFont(labelFont);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedWidth(labelWidth);
    line->addWidget(label);
    auto* field = new VekoSeletableInputFieldWidget(*r.controller, r.hint, r.useList, r.items, card());
    field->setMaximumWidth(kFieldWidth);
    field->field()->setAccessibleName(r.label);
    line->addWidget(field, 1);
    column->addLayout(line);
    fields_.append({r.label, field});
  }

  buttons_ = new QGridLayout;
  buttons_->setHorizontalSpacing(8);
  buttons_->setVerticalSpacing(8);
  if (school) {
    bulk_ = iconButton(getLocalizedLabel(QStringLiteral("일괄 등록/변경")), QStringLiteral("upload_file"),
                       card(), false);
    connect(bulk_, &QPushButton::clicked, this, [this] { done(bulk); });
  }
  continue_ = iconButton(getLocalizedLabel(QStringLiteral("계속 만들기")), QStringLiteral("group_add"),
                         card(), false);
  create_ =
      iconButton(getLocalizedLabel(QStringLiteral("만들기")), QStringLiteral("person_add"), card(), true);
  connect(continue_, &QPushButton::clicked, this, [this] { press(true); });
  connect(create_, &QPushButton::clicked, this, [this] { press(false); });
  column->addSpacing(6);
  column->addLayout(buttons_);
  placeButtons(false);
}

void PersonAddDialog::placeButtons(bool narrow) {
  for (QPushButton* b : {bulk_, continue_, create_})
    if (b) buttons_->removeWidget(b);
  buttons_->setColumnStretch(1, 1);
  // Narrow: "일괄 등록/변경" takes a row of its own above the create buttons.
  if (bulk_) buttons_->addWidget(bulk_, 0, 0, 1, narrow ? 4 : 1);
  const int row = bulk_ && narrow ? 1 : 0;
  buttons_->addWidget(continue_, row, 2);
  buttons_->addWidget(create_, row, 3);
  narrow_ = narrow;
}

void PersonAddDialog::resizeEvent(QResizeEvent* event) {
  DialogLayer::resizeEvent(event);
  const bool narrow = card()->width() < kNarrowCard;
  if (narrow != narrow_) placeButtons(narrow);
}

VekoSeletableInputFieldWidget* PersonAddDialog::fieldOf(const QString& rowLabel) const {
  for (const auto& [label, field] : fields_)
    if (label == rowLabel) return field;
  return nullptr;
}

void PersonAddDialog::press(bool keepOpen) {
  tixo::detach(createPerson(state_, QPointer<PersonAddDialog>(this), keepOpen), QStringLiteral("person add"));
}

QCoro::Task<> PersonAddDialog::createPerson(QPointer<_LayoutAdminManagerViewState> state,
                                            QPointer<PersonAddDialog> dialog, bool keepOpen) {
  if (!state || !dialog) co_return;
  ++dialog->running_;
  struct Count {
    QPointer<PersonAddDialog> dialog;
    ~Count() {
      if (dialog) --dialog->running_;
    }
  } count{dialog};
  _LayoutAdminManagerViewState& s = *state;
  const bulk::PersonFields fields{s.personNameController.text(),    s.personTypeController.text(),
                                  s.personDeptController.text(),    s.personDutyController.text(),
                                  s.personSubjectController.text(), s.personGradeController.text(),
                                  s.personClassController.text(),   s.personNumberController.text()};
  QList<UserPtr>& upload = models::model_user::userListUpload();
  upload.clear();
  upload.append(bulk::personAddRecord(fields, s.typeLabels, s.adminGroupCode(), bulk::uploadTimestamp()));
  const QByteArray json = bulk::uploadJson(upload);
  try {
    auto sending = models::model_user::record_Temporary_Users(json);
    co_await sending;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("showPersonAddDialog: recordtemporaryusers failed: ") +
                   QString::fromUtf8(e.what()));
    if (dialog)
      tixo::widgets::showSnackBar(dialog,
                                  QStringLiteral("사용자를 추가하지 못했습니다. 다시 시도해 주세요."));
    co_return;
  }
  if (!state) co_return;
  // The reload keeps the open sheets, so the new member's row shows on
  // "전체 구성원" at once.
  auto reloading = state->REFRESH_ALL();
  co_await reloading;
  if (!state) co_return;
  if (!keepOpen) {
    for (TextController* c :
         {&state->personNameController, &state->personTypeController, &state->personDeptController,
          &state->personDutyController, &state->personSubjectController, &state->personGradeController,
          &state->personClassController, &state->personNumberController})
      c->setText(QString());
    if (!dialog) co_return;
    tixo::widgets::MessageRequest request;
    request.title = getLocalizedLabel(QStringLiteral("notification"));
    request.text = QString::fromUtf8(kPersonCreatedText);
    request.buttons = {getLocalizedLabel(QStringLiteral("ok"))};
    request.cancelAnswer = 0;
    request.name = QStringLiteral("admin_person_created");
    auto asking = tixo::widgets::askMessage(dialog, std::move(request));
    co_await asking;
    if (dialog) dialog->done(created);
    co_return;
  }
  for (TextController* c : {&state->personTypeController, &state->personDeptController,
                            &state->personSubjectController, &state->personGradeController})
    c->setText(QString());
}

// --- opening ---

namespace {

QCoro::Task<> runPersonAddDialog(QPointer<_LayoutAdminManagerViewState> state, QPointer<QWidget> context) {
  if (!state) co_return;
  auto* dialog = new PersonAddDialog(*state, context);
  auto asking = tixo::widgets::askDialog(dialog, context);
  const int answer = co_await asking;
  if (!state) co_return;
  if (answer == PersonAddDialog::bulk) showUploadFileDialog(*state, context);
}

}  // namespace

void showPersonAddDialog(_LayoutAdminManagerViewState& state, QWidget* context) {
  tixo::detach(runPersonAddDialog(QPointer<_LayoutAdminManagerViewState>(&state), QPointer<QWidget>(context)),
               QStringLiteral("showPersonAddDialog"));
}

}  // namespace tixo::admin
