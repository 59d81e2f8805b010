#pragma once
// Every outgoing signal of the socket protocol, as members of one base class
// of VEKO_SOCKETSERVICE_PROVIDER:
//
//   class VEKO_SOCKETSERVICE_PROVIDER : public QObject, public SocketSignalSenders, ...
//
// Each sender builds its message with the members in the protocol's order
// (socket/socket_protocol.h) and hands it to the connection through the
// protected hooks below, which the provider implements over sendSignal: the
// provider stamps issubwindow, uuid, usercode, buildnumber and qid, applies
// the state rule and queues it. Senders are coroutines that complete when
// sendSignal has completed; nothing is sent while nobody is logged in (user
// code "0").

#include "foundation/json.h"
#include "records/data/edr_data_scope.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class RoomMain;
class VekoChatData;
using RoomMainPtr = std::shared_ptr<RoomMain>;
using VekoChatDataPtr = std::shared_ptr<VekoChatData>;

class User;
using UserPtr = std::shared_ptr<User>;

// The group editor's mode, in its declared order: create, edit, then the
// delete mode in the third place.
enum class GroupEditViewType {
  create,
  edit,
  remove,
  view,
};

class SocketSignalSenders {
 public:
  virtual ~SocketSignalSenders() = default;

  // --- presence ("msc" and the state messages) ---
  // Updates the shared presence message (appinfo empty, the logged-in user's
  // name and code, issubwindow, state "online", description when desc is not
  // empty, groupcode: the given code, the logged-in user's for "recent"; a
  // resulting "0" or empty code leaves it as it was), then sends it itself.
  QCoro::Task<bool> sendInitialSignalToServer(QString groupcode, QString desc = QStringLiteral("self"));
  // Sends {appinfo, groupcode, usercode, issubwindow, state "offline",
  // description} when somebody is logged in, then disconnects in every case.
  QCoro::Task<bool> sendOfflineSignalToServer(QString groupcode, QString desc = QStringLiteral("self"));
  // The same with state "terminate".
  QCoro::Task<bool> sendTerminateSignalToServer(QString groupcode, QString desc = QString());
  // Presence of a desktop sub-window screen ("admin_manager_view",
  // "boxlistview", "received_boxlistview").
  QCoro::Task<bool> kestilSignal_for_SubWindow(QString roomcode);
  // A room notice was stored: "msc" carrying the task; taskcode by the
  // notice's new state (kestilArticleTaskCode).
  QCoro::Task<bool> kestilSignal_About_Article(VekoChatDataPtr chatData, tixo::Json data, QString taskcode);

  // --- tasks ("mts") ---
  // Adds the sender's code to receivers when missing (the caller's list is
  // changed before the call first suspends), builds the task message, sends
  // it and answers it.
  QCoro::Task<tixo::Json> sendTaskSignal(UserPtr sender, QStringList& receivers, tixo::Json data,
                                         QString taskcode,
                                         std::optional<QStringList> target_roomCodes = std::nullopt);
  // The same for a caller that keeps no receiver list of its own.
  QCoro::Task<tixo::Json> sendTaskSignalTo(UserPtr sender, QStringList receivers, tixo::Json data,
                                           QString taskcode,
                                           std::optional<QStringList> target_roomCodes = std::nullopt);
  QCoro::Task<> sendTaskSignal_UPDATE_ROOMINFO(RoomMainPtr room);
  QCoro::Task<> sendTaskSignal_UPDATE_USERINFO();
  // Nothing when nobody is logged in or no school record is open.
  QCoro::Task<> sendUpdateEdrSignalToServer(QString groupCode, EdrDataScope edrDataScope,
                                            std::optional<QString> edrDataCode = std::nullopt,
                                            QString desc = QString());

  // --- chat notices ("mcm") ---
  // After the server stored a message: the notice with the first 20 UTF-16
  // units of its text (never splitting a surrogate pair).
  QCoro::Task<bool> sendChatMessageNotice(QString usercode, QString username, QString groupcode,
                                          QString roomcode, QString msgcode, QString messageText);
  // The guarded-send notice: explicit receivers and no text member.
  QCoro::Task<bool> sendGuardedChatNotice(QString usercode, QString username, QString groupcode,
                                          QString roomcode, QString msgcode, QStringList receivers);

  // --- call control ("mtfc") ---
  struct CallSignal {
    QString calltype;    // "teethtalk" voice, "facetalk" video
    QString callsignal;  // "request", "CALL_ACCEPTED", "cancel", "reject", ...
    QString sessionId;
    QString calluuid;
    QString reciver;  // the other party's user code
    QString username;
    QString userimage;
    QString usercode;  // the sender
    QString groupcode;
    bool withBuildnumber = true;
  };
  QCoro::Task<bool> sendCallSignal(CallSignal signal);

 protected:
  // Hands a new message to sendSignal and completes with its result.
  virtual QCoro::Task<bool> enqueueSocketMessage(tixo::Json message) = 0;
  // The shared presence message (presenceMap) the heartbeat also reads.
  virtual tixo::Json& sharedPresenceMessage() = 0;
  // Sends the shared presence message itself through sendSignal (keeping
  // its identity, so a qid it already carries stays).
  virtual QCoro::Task<bool> enqueueSharedPresenceMessage() = 0;
  // disconnect(description), started without waiting.
  virtual void disconnectWithoutWaiting(const QString& description) = 0;

 private:
  QCoro::Task<bool> sendStateMessage(QString groupcode, QString desc, QString state);
};

// group_module.sendTaskSignal4Group: the group editor's task for a group.
namespace tixo::socket::group_module {
QCoro::Task<tixo::Json> sendTaskSignal4Group(SocketSignalSenders& senders, QString groupcode,
                                             GroupEditViewType mode,
                                             std::optional<QStringList> optionalUserCodes = std::nullopt);
}  // namespace tixo::socket::group_module
