#pragma once
// Handles to the live state objects of the main screens, so that code without
// a screen of its own (notification routing, the socket handlers, the tray)
// can ask a shown screen to refresh, or learn that it is not shown.
//
// A screen's state object (a QObject) attaches itself to its handle when the
// screen is shown and detaches when it closes; the handle also lets go by
// itself when the object is destroyed. What a caller may ask of a screen is
// the abstract interface beside its handle, which the screen's state class
// implements besides QObject:
//
//   class VekoChatInterfaceState : public QObject, public VekoChatInterfaceStateApi, ... { ... };
//   VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
//   void VekoChatInterfaceState::initState() { ...; holder.chatInterfaceKey.attach(this); ... }
//   void VekoChatInterfaceState::dispose() { ...; holder.chatInterfaceKey.detach(this); }
//   ...
//   if (auto* room = holder.chatInterfaceKey.stateAs<VekoChatInterfaceStateApi>()) room->refresh();

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class GroupMain;
class VekoChatData;
using GroupMainPtr = std::shared_ptr<GroupMain>;
using VekoChatDataPtr = std::shared_ptr<VekoChatData>;

class ScreenHandle {
 public:
  // The shown screen's state; replaces any state attached before.
  void attach(QObject* state) { state_ = state; }
  // Lets go of state when it is the attached one (a screen closing after
  // another one took the handle leaves the newer one in place).
  void detach(const QObject* state) {
    if (state_ == state) state_.clear();
  }
  QObject* currentState() const { return state_.data(); }
  bool hasLiveState() const { return !state_.isNull(); }
  // The attached state as the screen's interface, or null when none is
  // attached or it does not implement Api.
  template <typename Api>
  Api* stateAs() const {
    return dynamic_cast<Api*>(state_.data());
  }

 private:
  QPointer<QObject> state_;
};

// What other parts ask of the open chat room (VekoChatInterfaceState).
class VekoChatInterfaceStateApi {
 public:
  virtual ~VekoChatInterfaceStateApi() = default;
  // The chat data the room shows.
  virtual VekoChatDataPtr chatData() const = 0;
  // Finishes the room's first load when it is still pending, else rebuilds
  // the room; swallows its errors.
  virtual void refresh() = 0;
  // Reloads the recent messages from the message pool and the server and
  // rebuilds; nothing for a room not yet stored on the server.
  virtual QCoro::Task<> update_recent_chatmessages(QString description = QString(), int gap = 0) = 0;
  // Marks the room inactive and sends its presence message as inactive.
  virtual void setInactiveCif() = 0;
  // Sends the room's presence message (room code override_roomcode + "_" +
  // the room code when an override is given).
  virtual QCoro::Task<> sendKestilSignal(QString description,
                                         std::optional<QString> override_roomcode = {}) = 0;
  // True while the room is hidden or inactive.
  virtual bool isInactive() const = 0;
  virtual void setInactive(bool inactive) = 0;
  // The settings page sets the room's colour index and asks the room to
  // apply it; the schedule screens announce a saved or deleted schedule of
  // the room; the bubble announces a changed reaction. Nothing by default.
  virtual void setBackgroundColorIndex(int index) { Q_UNUSED(index); }
  virtual void updateBgColor() {}
  virtual void sendScheduleUpdateTask() {}
  virtual void sendEmotionUpdateTask() {}
};

// What other parts ask of the group list (VekoGroupListViewState).
class VekoGroupListViewStateApi {
 public:
  virtual ~VekoGroupListViewStateApi() = default;
  // Refreshes the logged-in user, the groups and the user pool, and rebuilds.
  virtual QCoro::Task<> refreshList() = 0;
  // Makes the group current and shows its home on the tab of chatDriver's
  // room type; ignored while a move is under way.
  virtual QCoro::Task<> moveToGroup(GroupMainPtr group, VekoChatDataPtr chatDriver = nullptr) = 0;
};

// What other parts ask of the chat list (VekoChatListViewState).
class VekoChatListViewStateApi {
 public:
  virtual ~VekoChatListViewStateApi() = default;
  // Rebuilds when the presence message shows a chat list.
  virtual void refresh() = 0;
  // Clears the automatic-navigation flags and refreshes the rooms shortly.
  virtual void comeback_From_CIF() = 0;
};
