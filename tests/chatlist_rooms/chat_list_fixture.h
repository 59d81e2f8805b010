#pragma once
// The chat-list fixture: the pools fixture (loopback API server, member "7"
// of group "3") with a recording navigator, the presence sends and room
// announcements recorded, the login flag set and the presence on the public
// list.

#include "chatlist/chat_list_refresh.h"
#include "chatlist/chat_list_rules.h"
#include "chatlist/chat_list_state.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/room_prefs.h"
#include "chatlist/room_slide.h"
#include "pools/pools_fixture.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_room_pool_wrappers.h"
#include "widgets/navigator.h"

namespace chatlist_rooms_test {

using namespace pools_test;

inline ChatMessagePtr messageAt(const QString& code, const QString& room, const char* utctime,
                                const char* text = "hi") {
  Json m = messageJson(code, room);
  m["utctime"] = utctime;
  m["message"] = text;
  return ChatMessage::fromJson(m);
}

inline QStringList codesOf(const QList<VekoChatDataPtr>& rooms) {
  QStringList out;
  for (const VekoChatDataPtr& c : rooms) out << c->storedRoomInfo()->roomCode;
  return out;
}

class ChatListRooms : public PoolsTest {
 protected:
  void SetUp() override {
    PoolsTest::SetUp();
    tixo::shell::setNavigator(&nav_);
    tixo::chatlist::chat_list_hooks::setSendPresence([this](Json map) -> QCoro::Task<bool> {
      presences_.append(map);
      co_return true;
    });
    tixo::state::model_room_pool_hooks::setSendTaskSignal_UPDATE_ROOMINFO([this](RoomMainPtr r) {
      announced_.append({r, server_.requestsTo("/updateuserroominformation").size()});
    });
    holder().setIsLoginState(true);
    holder().isInitLoading = false;
    onList();
  }
  void TearDown() override {
    tixo::chatlist::chat_list_hooks::setSendPresence({});
    tixo::chatlist::room_slide::setConfirmLeave({});
    tixo::state::model_room_pool_hooks::setSendTaskSignal_UPDATE_ROOMINFO({});
    tixo::shell::setNavigator(nullptr);
    PoolsTest::TearDown();
  }
  static void onList() { (*VEKO_SOCKETSERVICE_INSTANCE().presenceMap)["roomcode"] = "public_chatlist"; }
  static void inRoom() { (*VEKO_SOCKETSERVICE_INSTANCE().presenceMap)["roomcode"] = "101"; }

  VekoChatDataPtr addPublic(const char* code, ChatMessageList messages = {}, bool pinned = false) {
    RoomMainPtr r = room({.code = code, .members = {"7", "20"}});
    r->pined = pinned;
    VekoChatDataPtr c = chatOf(r, std::move(messages));
    holder().chatDataPublic.append(c);
    return c;
  }

  tixo::shell::RecordingNavigator nav_;
  QList<Json> presences_;
  // The announced room and how many flag requests the server had seen then.
  QList<std::pair<RoomMainPtr, qsizetype>> announced_;
};

}  // namespace chatlist_rooms_test
