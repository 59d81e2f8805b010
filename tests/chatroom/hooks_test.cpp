// The shipped wiring points the socket service's and the holders' hooks at
// the open room.

#include "chat_room_fixture.h"

#include "shell/app_wiring.h"
#include "state/socket_conn_hooks.h"
#include "state/veko_interface_hooks.h"

namespace chatroom_test {
namespace {

TEST_F(ChatRoomTest, TheShippedWiringReachesTheOpenRoom) {
  tixo::shell::wireApplicationServices();
  EXPECT_FALSE(tixo::state::socket_hooks::openChatRoomCode());
  EXPECT_FALSE(tixo::state::socket_conn_hooks::setInactiveCif());
  EXPECT_FALSE(tixo::state::socket_conn_hooks::updateRecentChatMessages(QStringLiteral("wake")));

  const auto chat = makeRoom();
  VekoChatInterfaceState& room = open(chat);
  EXPECT_EQ(tixo::state::socket_hooks::openChatRoomCode(), kRoom);

  // A refresh for the room's code while its first load waits completes it.
  ASSERT_TRUE(room.isWaitingCompleteInit());
  VEKO_SOCKETSERVICE_INSTANCE().CIF_REFRESH(kRoom);
  ASSERT_TRUE(settle([&] { return !room.isWaitingCompleteInit(); }));
  EXPECT_EQ(room.completeInitCount(), 1);

  const qsizetype fetches = requestsTo("/getchat2Gzip").size();
  EXPECT_TRUE(tixo::state::socket_conn_hooks::updateRecentChatMessages(QStringLiteral("wake")));
  ASSERT_TRUE(settle([&] { return requestsTo("/getchat2Gzip").size() > fetches; }));

  // The window minimised: the room goes inactive.
  VEKO_SOCKETSERVICE_INSTANCE().handleLifecycleCall(QStringLiteral("onAppMinimized"));
  EXPECT_TRUE(room.isInactive());

  // The schedule screens announce a change of the room's schedules.
  auto* api = holder().chatInterfaceKey.stateAs<VekoChatInterfaceStateApi>();
  ASSERT_TRUE(api);
  api->sendScheduleUpdateTask();
  ASSERT_TRUE(settle([&] {
    for (const tixo::Json& o : socketObjects(QStringLiteral("mts")))
      if (taskcodeOf(o) == "SCHEDULE" &&
          o.value("target_roomcodes", tixo::Json()) == tixo::Json::array({"900"}))
        return true;
    return false;
  }));

  // Rooms open by name through the navigator.
  tixo::state::holder_hooks::pushVekoChatInterface(nullptr, chat, VEKOROOMTYPE::public_, false, true);
  EXPECT_EQ(navigator.current().name, "VekoChatInterface");
  const VekoChatInterfaceState::Args args = VekoChatInterfaceState::argsOfRoute(navigator.current().args);
  EXPECT_EQ(args.chatData, chat);
  EXPECT_EQ(args.roomType, VEKOROOMTYPE::public_);
  EXPECT_TRUE(args.isPrivate);
  EXPECT_FALSE(args.isNew);

  room.dispose();
  EXPECT_FALSE(tixo::state::socket_hooks::openChatRoomCode());
}

}  // namespace
}  // namespace chatroom_test
