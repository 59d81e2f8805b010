#pragma once
// What the response check screen needs from outside its folder, reached
// through named operations with working defaults, so that tests install
// doubles for the servers and the socket:
//
//   alert               the one-button alert ("확인") in the window
//                       (widgets/dialog_layer.h), always the shipped one;
//                       completes when it closes.
//   downloadBackground  the box's background PDF: the bytes of the file
//                       named by the canvas's hash code, through the file
//                       cache ("/getfile?type=attachment&content_type=
//                       DOCUMENT&code=..."); none on any failure.
//   fetchResponses      BoxMain.getResponses(useOnlyPool: false): the
//                       box's answers changed since the newest held one,
//                       merged into the pool and set as its responseList.
//   syncBoxPools        model_box_main.updateBoxPool for the signed-in
//                       user; whether it brought any box.
//   markResponseStatus  BoxUserResponse.updateStatusCode: the new status
//                       sent to the server (the record in memory keeps its
//                       old word); whether the server took it.
//   sendSignal          VEKO_SOCKETSERVICE_PROVIDER.sendSignal of one
//                       socket message (the approval notices); whether it
//                       went out.
//
// An empty function restores the default of the others.

#include "box/model/model_box_main.h"
#include "foundation/json.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tixo::box::box_check_hooks {

QCoro::Task<> alert(QWidget* context, QString text);

using DownloadBackgroundFn = std::function<QCoro::Task<std::optional<QByteArray>>(BoxMainPtr box)>;
void setDownloadBackground(DownloadBackgroundFn fn);
QCoro::Task<std::optional<QByteArray>> downloadBackground(BoxMainPtr box);

using FetchResponsesFn = std::function<QCoro::Task<>(BoxMainPtr box)>;
void setFetchResponses(FetchResponsesFn fn);
QCoro::Task<> fetchResponses(BoxMainPtr box);

using SyncBoxPoolsFn = std::function<QCoro::Task<bool>(QString groupCode, QString userCode)>;
void setSyncBoxPools(SyncBoxPoolsFn fn);
// The description names the caller in the sync's log lines.
QCoro::Task<bool> syncBoxPools(QString groupCode, QString userCode, QString description = QString());

using MarkResponseStatusFn = std::function<QCoro::Task<bool>(BoxUserResponsePtr response, QString status)>;
void setMarkResponseStatus(MarkResponseStatusFn fn);
QCoro::Task<bool> markResponseStatus(BoxUserResponsePtr response, QString status);

using SendSignalFn = std::function<QCoro::Task<bool>(tixo::Json message)>;
void setSendSignal(SendSignalFn fn);
QCoro::Task<bool> sendSignal(tixo::Json message);

}  // namespace tixo::box::box_check_hooks
