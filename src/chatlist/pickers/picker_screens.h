#pragma once
// The three member pickers and how other parts open them.
//
//   VekoCreateChatView         new chat (the chat list's top bar): completes
//                              by jumping into the held one-to-one room with
//                              the one person picked, or by handing a new
//                              personal room (one-to-one "3", or "0" for
//                              several people) to onChatCreated; the room's
//                              first message creates it on the server
//   VekoChatInviteMembersView  invite members (the room's header): hands the
//                              picked codes, in picking order, to onInvited
//                              (the room's onInvitePersons); administrators
//                              and teachers also reach the room's invitation
//                              page from its bar
//   VekoPickUserView           pick users (the group editor's role holders):
//                              hands the picked users in name order to
//                              onUsersPicked and does not wait for it
//
// Each is a screen of the navigator under its name (installPickerScreens);
// the show functions (chatlist_routes.h) push it with its typed arguments
// and complete when it has closed.

#include "chatlist/pickers/picker_view.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "widgets/chatlist_routes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::widgets::chat_pickers {

inline const QString kNewChatScreen = tixo::shell::screenName<tixo::routes::NewChatPickerArgs>();
inline const QString kInviteScreen = tixo::shell::screenName<tixo::routes::InvitePickerArgs>();
inline const QString kPickUserScreen = tixo::shell::screenName<tixo::routes::UserPickerArgs>();

// Registers the three screens (the chat list's install calls it).
void installPickerScreens();

}  // namespace tixo::widgets::chat_pickers

class VekoCreateChatView : public UserPickerView {
  Q_OBJECT
 public:
  VekoCreateChatView(GroupMainPtr groupInfo, VEKOROOMTYPE chatRoomType,
                     tixo::widgets::chat_pickers::ChatCreatedFn onChatCreated, QWidget* parent = nullptr);
  static QWidget* fromArgs(const tixo::routes::NewChatPickerArgs& args);

 protected:
  QString title() const override;
  QCoro::Task<> beforeCandidates() override;
  QCoro::Task<> completion() override;

 private:
  VEKOROOMTYPE chatRoomType_;
  tixo::widgets::chat_pickers::ChatCreatedFn onChatCreated_;
};

class VekoChatInviteMembersView : public UserPickerView {
  Q_OBJECT
 public:
  VekoChatInviteMembersView(GroupMainPtr groupInfo, VekoChatDataPtr chatData, QStringList memberCodes,
                            tixo::widgets::chat_pickers::InvitedFn onInvited, QWidget* parent = nullptr);
  static QWidget* fromArgs(const tixo::routes::InvitePickerArgs& args);

  // Whether the bar leads to the invitation page: group administrators and
  // teachers only.
  static bool offersInvitation(const GroupMain& group, const User& viewer);
  // The invitation page of the room, pushed over the picker.
  void openInvitationPage();

 protected:
  QString title() const override;
  void decorateBar(VekoNavigationBarOptions& options) override;
  tixo::chatlist::picker_rules::Exclusions exclusions() const override;
  QCoro::Task<> completion() override;
  void logTap(const QString& code, bool willCheck) override;
  void logSelection() override;

 private:
  VekoChatDataPtr chatData_;
  QStringList memberCodes_;
  tixo::widgets::chat_pickers::InvitedFn onInvited_;
};

class VekoPickUserView : public UserPickerView {
  Q_OBJECT
 public:
  VekoPickUserView(GroupMainPtr groupInfo, tixo::widgets::chat_pickers::UsersPickedFn onUsersPicked,
                   QStringList excludedUserCodes, QStringList excludedUserTypes, QWidget* parent = nullptr);
  static QWidget* fromArgs(const tixo::routes::UserPickerArgs& args);

 protected:
  QString title() const override;
  void afterCandidates() override;
  tixo::chatlist::picker_rules::Exclusions exclusions() const override;
  QCoro::Task<> completion() override;

 private:
  tixo::widgets::chat_pickers::UsersPickedFn onUsersPicked_;
  QStringList excludedUserCodes_;
  QStringList excludedUserTypes_;
};
