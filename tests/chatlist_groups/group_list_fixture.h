/*
 * Puts the shared interface holder, the connectivity, the navigator and the list's hooks into a
 * known state around each test of the group list. SetUp() fills the holder and points the global
 * settings at fakes that belong to the fixture, and TearDown() withdraws those fakes before the
 * members are destroyed. Presence sent by the list passes through record(), which updates the
 * shared presence map and keeps a copy in sent, so a test can wait for sent to fill. A derived
 * fixture calls this SetUp() first and then replaces single hooks.
 */
#pragma once
// The group-list fixture: the interface holder installed with user "7" at
// the group level in two groups, a fake connectivity (ethernet), a recording
// navigator, and the list's hooks recording the presence it sends.

#include "chatlist/group_list.h"
#include "foundation/json.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "platform/connectivity.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "support/test_connectivity.h"
#include "widgets/navigator.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <vector>

namespace group_list_test {

inline VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

inline GroupMainPtr group(const char* code, const char* name) {
  return GroupMain::fromJson(
      tixo::Json{{"groupcode", code}, {"grouptype", "SCH_HIGH"}, {"groupname", name}, {"groupdesc", "설명"}});
}

class GroupListScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The platform is set before a test creates its view; tests for other platforms overwrite it,
    // and TearDown() removes it.
    qputenv("TIXO_PLATFORM", "windows");
    holder().install();
    holder().accountUser =
        User::fromJson(tixo::Json{{"groupcode", "0"}, {"usercode", "7"}, {"username", "나"}});
    holder().userinfo = holder().accountUser;
    holder().isInitLoading = false;
    holder().userGroups = {group("G1", "한빛중학교"), group("G2", "새싹 학원")};
    tixo::platform::setConnectivity(&conn);
    tixo::shell::setNavigator(&nav);
    auto& h = tixo::chatlist::group_list::hooks();
    // The lambda is not a coroutine itself. It passes its captured pointer as an argument to a
    // static coroutine, whose frame then holds it; a coroutine lambda would read its captures from
    // the lambda object, which may be gone by then.
    h.sendPresence = [this](tixo::Json m) -> QCoro::Task<bool> { return record(this, std::move(m)); };
    h.messageUpdate = [](QString) -> QCoro::Task<ChatMessageList> { return noMessages(); };
    h.serviceCheck = [](QWidget*) {};
    h.pendingNavigation = []() -> QCoro::Task<> { return nothing(); };
  }
  void TearDown() override {
    tixo::chatlist::group_list::resetHooks();
    tixo::shell::setNavigator(nullptr);
    tixo::test::restoreTestConnectivity();
    qunsetenv("TIXO_PLATFORM");
  }
  // The shared map is written first because the next statement moves the message away. Both happen
  // before the task reports success.
  static QCoro::Task<bool> record(GroupListScreen* self, tixo::Json m) {
    *VEKO_SOCKETSERVICE_INSTANCE().presenceMap = m;
    self->sent.push_back(std::move(m));
    co_return true;
  }
  static QCoro::Task<ChatMessageList> noMessages() { co_return ChatMessageList{}; }
  static QCoro::Task<> nothing() { co_return; }

  tixo::platform::FakeConnectivity conn{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::shell::RecordingNavigator nav;
  std::vector<tixo::Json> sent;
};

}  // namespace group_list_test
