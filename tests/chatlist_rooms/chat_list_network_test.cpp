// The chat list without a connection: the alert at start (once while it is
// open), and fetching missed messages when a connection comes back.
#include "chat_list_fixture.h"
#include "platform/connectivity.h"
#include "state/veko_interface_hooks.h"
#include "support/test_connectivity.h"

using namespace chatlist_rooms_test;
using tixo::platform::ConnectivityKind;

namespace {

// Adds a connectivity the cases set by hand, an alert that stays open until the case closes it,
// and a record of the message fetches in place of real ones.
class ChatListNetwork : public ChatListRooms {
 protected:
  void SetUp() override {
    ChatListRooms::SetUp();
    tixo::platform::setConnectivity(&connectivity_);
    // Nothing is shown. The callback is kept, so the alert counts as open until a case calls
    // closeAlert_().
    tixo::chatlist::chat_list_hooks::setNetworkAlert([this](QWidget* over, std::function<void()> closed) {
      alertedOver_ << over;
      closeAlert_ = std::move(closed);
    });
    // The description names who asked for the fetch; the cases count these entries and compare the
    // text.
    tixo::state::holder_hooks::setUpdateChatMessagePool(
        [this](QString, QString description) -> QCoro::Task<ChatMessageList> {
          fetches_ << description;
          return none();
        });
  }
  void TearDown() override {
    tixo::state::holder_hooks::setUpdateChatMessagePool({});
    tixo::chatlist::chat_list_hooks::setNetworkAlert({});
    tixo::test::restoreTestConnectivity();
    // The platform name set by the cases belongs to the whole process and would carry over into
    // later tests.
    qunsetenv("TIXO_PLATFORM");
    ChatListRooms::TearDown();
  }
  // The hook's lambda records at once and hands back this finished, empty task; it is not a
  // coroutine itself.
  static QCoro::Task<ChatMessageList> none() { co_return ChatMessageList{}; }

  tixo::platform::FakeConnectivity connectivity_{{ConnectivityKind::none}};
  QList<QWidget*> alertedOver_;
  std::function<void()> closeAlert_;
  QStringList fetches_;
};

TEST_F(ChatListNetwork, TheAlertShowsOnceWhileOpenAndAgainAfterItClosed) {
  QWidget screen;
  ChatListState state(group(kGroup), VEKOROOMTYPE::public_, false);
  // The widget the alert is to open over, which the hook receives as its first argument.
  state.context = &screen;
  run(state.chectNetworkState());
  ASSERT_EQ(alertedOver_.size(), 1);
  EXPECT_EQ(alertedOver_.first(), &screen);
  EXPECT_TRUE(state.networkDialogShown());
  run(state.chectNetworkState());
  EXPECT_EQ(alertedOver_.size(), 1);

  closeAlert_();  // "확인"
  EXPECT_FALSE(state.networkDialogShown());
  run(state.chectNetworkState());
  EXPECT_EQ(alertedOver_.size(), 2);
  closeAlert_();

  // Connected, or not shown: no alert.
  connectivity_.setKinds({ConnectivityKind::mobile});
  run(state.chectNetworkState());
  connectivity_.setKinds({});
  state.isShown = [] { return false; };
  // There is no connection here either, so only the hidden screen holds the alert back. The count
  // below covers this run and the mobile one.
  run(state.chectNetworkState());
  EXPECT_EQ(alertedOver_.size(), 2);
  // An empty answer counts as no connection.
  state.isShown = {};
  run(state.chectNetworkState());
  EXPECT_EQ(alertedOver_.size(), 3);
}

TEST_F(ChatListNetwork, AConnectionComingBackFetchesMissedMessagesOnTheList) {
  struct Case {
    const char* platform;
    QList<ConnectivityKind> kinds;
    bool onList;
    bool fetches;
  };
  // Desktop names fetch on wifi, ethernet and vpn; the phone rows fetch on mobile and wifi but not
  // on ethernet or bluetooth. No kind, or none, fetches nothing anywhere.
  const Case cases[] = {
      {"windows", {ConnectivityKind::wifi}, true, true},
      {"windows", {ConnectivityKind::ethernet}, true, true},
      {"linux", {ConnectivityKind::vpn}, true, true},
      {"windows", {ConnectivityKind::none}, true, false},
      {"windows", {}, true, false},
      {"windows", {ConnectivityKind::wifi}, false, false},  // a room is open: its own screen fetches
      {"android", {ConnectivityKind::mobile}, true, true},
      {"ios", {ConnectivityKind::wifi}, true, true},
      {"android", {ConnectivityKind::ethernet}, true, false},
      {"android", {ConnectivityKind::bluetooth}, true, false},
  };
  for (const Case& c : cases) {
    qputenv("TIXO_PLATFORM", c.platform);
    if (c.onList)
      onList();
    else
      inRoom();
    // A fresh state that is never started, so the direct call below is the only thing that can
    // fetch.
    ChatListState state(group(kGroup), VEKOROOMTYPE::public_, false);
    fetches_.clear();
    run(state.updateConnectionStatus(c.kinds));
    EXPECT_EQ(fetches_.size(), c.fetches ? 1 : 0) << c.platform << " " << c.kinds.size();
    if (c.fetches) {
      EXPECT_EQ(fetches_.first(), QStringLiteral("public_chatlist.messageUpdate()"));
    }
  }
}

TEST_F(ChatListNetwork, OnlyAChangedConnectivityAnswerReachesTheList) {
  qputenv("TIXO_PLATFORM", "windows");
  // Set before the start, as the fixture begins without a connection.
  connectivity_.setKinds({ConnectivityKind::wifi});
  ChatListState state(group(kGroup), VEKOROOMTYPE::public_, false);
  state.start();
  // The start fetches once after its first frame.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !fetches_.isEmpty(); }));
  // Lets the rest of the start's work end before the record is cleared, so that a late fetch is
  // not taken for an answer to the changes below.
  settle();
  fetches_.clear();
  connectivity_.setKinds({ConnectivityKind::wifi});  // the same answer again
  settle();
  EXPECT_TRUE(fetches_.isEmpty());
  connectivity_.setKinds({ConnectivityKind::none});  // lost: nothing to fetch
  settle();
  EXPECT_TRUE(fetches_.isEmpty());
  connectivity_.setKinds({ConnectivityKind::wifi});  // regained
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !fetches_.isEmpty(); }));
  EXPECT_EQ(fetches_.first(), QStringLiteral("public_chatlist.messageUpdate()"));
}

}  // namespace
