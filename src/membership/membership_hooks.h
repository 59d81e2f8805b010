#pragma once
// What the membership screens need of other parts, behind replaceable
// functions whose defaults are the shipped ones:
//   sendGroupTask   group_module::sendTaskSignal4Group on the socket service
//   pickMembers     the member picker for the role sections (by default the
//                   group's VekoPickUserView in a bottom sheet)
//   uploadGroupImage  dio_helper::uploadFile(path, "group")
// Tests install doubles. An empty function restores the default.

#include "models/model_group.h"
#include "models/model_user.h"
#include "socket/socket_signal_senders.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace tixo::membership::membership_hooks {

using SendGroupTaskFn =
    std::function<QCoro::Task<>(QString groupcode, GroupEditViewType mode, QStringList optionalUserCodes)>;
using PickMembersFn = std::function<QCoro::Task<QList<UserPtr>>(
    QWidget* context, GroupMainPtr group, QStringList excludedCodes, QStringList excludedTypes)>;
using UploadGroupImageFn = std::function<QCoro::Task<QString>(QString path)>;

void setSendGroupTask(SendGroupTaskFn fn);
void setPickMembers(PickMembersFn fn);
void setUploadGroupImage(UploadGroupImageFn fn);

QCoro::Task<> sendGroupTask(QString groupcode, GroupEditViewType mode, QStringList optionalUserCodes = {});
QCoro::Task<QList<UserPtr>> pickMembers(QWidget* context, GroupMainPtr group, QStringList excludedCodes,
                                        QStringList excludedTypes);
QCoro::Task<QString> uploadGroupImage(QString path);

}  // namespace tixo::membership::membership_hooks
