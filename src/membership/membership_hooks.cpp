/*
 * Routes group signals, member picking and image upload through functions that can be replaced at
 * run time. Each public call looks at its slot and uses the function installed there, or else the
 * default coroutine in the unnamed namespace. The slots are statics shared by the whole process
 * and read on each call, so a replacement affects only calls made after it.
 */
#include "membership/membership_hooks.h"

#include "api/upload_files.h"
#include "chatlist/pickers/picker_screens.h"
#include "membership/membership_dialogs.h"
#include "socket/veko_socketservice_provider.h"

namespace tixo::membership::membership_hooks {

namespace {

QCoro::Task<> defaultSendGroupTask(QString groupcode, GroupEditViewType mode, QStringList optionalUserCodes) {
  auto sending = socket::group_module::sendTaskSignal4Group(VEKO_SOCKETSERVICE_PROVIDER::instance(),
                                                            groupcode, mode, optionalUserCodes);
  co_await sending;
}

QCoro::Task<QString> defaultUpload(QString path) {
  auto uploading = api::dio_helper::uploadFile(path, QStringLiteral("group"));
  const QString name = co_await uploading;
  co_return name;
}

// The group's user picker in a bottom sheet at 95 % of the window. Its
// completion hands the picks on and closes the sheet; its close control
// (the picker deletes itself) or a tap beside the sheet picks nobody.
QCoro::Task<QList<UserPtr>> defaultPick(QWidget* context, GroupMainPtr group, QStringList excludedCodes,
                                        QStringList excludedTypes) {
  if (!group) co_return QList<UserPtr>{};
  // Stays empty unless the picker completes, so a dismissal needs no check of the sheet's result.
  auto users = std::make_shared<QList<UserPtr>>();
  // The picker must exist before the sheet that holds it, yet its callback needs the sheet. This
  // shared holder is filled after opening, and its QPointer turns null if the sheet is deleted
  // first.
  auto sheetRef = std::make_shared<QPointer<membership::BottomSheet>>();
  auto* picker = new VekoPickUserView(
      std::move(group),
      [users, sheetRef](QList<UserPtr> picked) {
        *users = std::move(picked);
        // The picks are stored before this call because finish() settles the result that the
        // coroutine awaits.
        if (*sheetRef) (*sheetRef)->finish(tixo::Json::object());
      },
      std::move(excludedCodes), std::move(excludedTypes));
  membership::BottomSheet* sheet = membership::BottomSheet::open(context, picker, 0.95);
  *sheetRef = sheet;
  auto waiting = sheet->result();
  co_await waiting;
  co_return *users;
}

// Each slot starts empty, which selects the default.
SendGroupTaskFn& sendFn() {
  static SendGroupTaskFn fn;
  return fn;
}
PickMembersFn& pickFn() {
  static PickMembersFn fn;
  return fn;
}
UploadGroupImageFn& uploadFn() {
  static UploadGroupImageFn fn;
  return fn;
}

}  // namespace

void setSendGroupTask(SendGroupTaskFn fn) { sendFn() = std::move(fn); }
void setPickMembers(PickMembersFn fn) { pickFn() = std::move(fn); }
void setUploadGroupImage(UploadGroupImageFn fn) { uploadFn() = std::move(fn); }

// Not a coroutine itself: it returns the chosen function's task, so the slot is read at the call
// and not when the task is awaited.
QCoro::Task<> sendGroupTask(QString groupcode, GroupEditViewType mode, QStringList optionalUserCodes) {
  if (sendFn()) return sendFn()(std::move(groupcode), mode, std::move(optionalUserCodes));
  return defaultSendGroupTask(std::move(groupcode), mode, std::move(optionalUserCodes));
}

// The default answers a null group with an empty list; an installed function receives the null
// group as it is.
QCoro::Task<QList<UserPtr>> pickMembers(QWidget* context, GroupMainPtr group, QStringList excludedCodes,
                                        QStringList excludedTypes) {
  if (pickFn())
    return pickFn()(context, std::move(group), std::move(excludedCodes), std::move(excludedTypes));
  return defaultPick(context, std::move(group), std::move(excludedCodes), std::move(excludedTypes));
}

// The "group" argument belongs to the default alone; an installed function sees just the path.
QCoro::Task<QString> uploadGroupImage(QString path) {
  if (uploadFn()) return uploadFn()(std::move(path));
  return defaultUpload(std::move(path));
}

}  // namespace tixo::membership::membership_hooks
