/*
 * Lets the user tick members of a group in a bottom sheet and hands the ticked ones to the
 * awaiting caller. pick() filters the group with candidates(), opens the sheet over the window and
 * waits; the button emits confirmed, whose handler copies the ticked members and then finishes the
 * sheet. users_ and boxes_ run in parallel, so an index means the same member in both.
 */
#include "membership/member_picker_sheet.h"

#include "foundation/display_names.h"
#include "foundation/labels.h"
#include "membership/form_fields.h"
#include "membership/membership_dialogs.h"
#include "models/model_user_hooks.h"
#include "widgets/veko_buttons.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace membership {

// Needs a signed-in member, whose code is read before the loop. Either exclusion list is enough to
// leave a member out.
QList<UserPtr> MemberPickerSheet::candidates(GroupMain& group, const QStringList& excludedCodes,
                                             const QStringList& excludedTypes) {
  const QString me = model_hooks::loggedInUser()->userCode;
  QList<UserPtr> out;
  for (const UserPtr& u : group.getGroupMembers()) {
    // The null test comes first because the others read through the pointer.
    if (!u || u->userCode == me || u->userCode == QLatin1String("0") || u->userCode == QLatin1String("1"))
      continue;
    if (excludedCodes.contains(u->userCode) || excludedTypes.contains(u->userType)) continue;
    out.append(u);
  }
  return out;
}

MemberPickerSheet::MemberPickerSheet(QList<UserPtr> users, QWidget* parent)
    : QWidget(parent), users_(std::move(users)) {
  setObjectName(QStringLiteral("member_picker"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  column->addWidget(formHeading(QStringLiteral("사용자 선택"), this, 18));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget(scroll);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  // Each user gets exactly one box, in list order; skipping one here would shift the indexes that
  // ticked() relies on.
  for (const UserPtr& u : users_) {
    auto* box = new QCheckBox(getUserNameFromInfomation(u), list);
    box->setMinimumHeight(36);
    boxes_.append(box);
    rows->addWidget(box);
  }
  if (users_.isEmpty()) {
    auto* none = new QLabel(QStringLiteral("선택할 수 있는 사용자가 없습니다."), list);
    none->setStyleSheet(QStringLiteral("color: #707070;"));
    rows->addWidget(none);
  }
  rows->addStretch();
  scroll->setWidget(list);
  // The stretch gives the list the spare height, so the button stays visible below it while the
  // rows scroll.
  column->addWidget(scroll, 1);
  CustomButtonOptions options;
  options.function = [this] { emit confirmed(); };
  auto* ok = custom_button::buildCustomButton(getLocalizedLabel(QStringLiteral("ok")), options, this);
  ok->setObjectName(QStringLiteral("picker_ok"));
  ok->setFixedHeight(44);
  column->addWidget(ok);
}

// With boxes 0 and 2 ticked, the result is users_[0] and users_[2].
QList<UserPtr> MemberPickerSheet::ticked() const {
  QList<UserPtr> out;
  for (int i = 0; i < boxes_.size(); ++i)
    if (boxes_[i]->isChecked()) out.append(users_[i]);
  return out;
}

QCoro::Task<QList<UserPtr>> MemberPickerSheet::pick(QWidget* context, GroupMainPtr group,
                                                    QStringList excludedCodes, QStringList excludedTypes) {
  if (!group) co_return QList<UserPtr>{};
  auto* picker = new MemberPickerSheet(candidates(*group, excludedCodes, excludedTypes));
  BottomSheet* sheet = BottomSheet::open(context, picker, 0.95);
  // Shared by the handler and this coroutine, so the picks outlive the picker, which is deleted
  // with the sheet.
  auto users = std::make_shared<QList<UserPtr>>();
  QObject::connect(picker, &MemberPickerSheet::confirmed, sheet, [sheet, picker, users] {
    *users = picker->ticked();
    // The empty object only marks a confirmation, as against no value for a dismissal. The picks
    // must be stored before this call, since it settles the result awaited below.
    sheet->finish(tixo::Json::object());
  });
  auto waiting = sheet->result();
  const std::optional<tixo::Json> done = co_await waiting;
  co_return done ? *users : QList<UserPtr>{};
}

}  // namespace membership
