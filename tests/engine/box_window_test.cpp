// The chat list's box window through the real multi-window plugin: the
// application's calls open a sub window process that receives the start
// argument privately and takes the frame, size, centring, title and show.

#include "chatlist/box_sub_window.h"
#include "engine/engine.h"
#include "engine/multi_window/multi_window_client.h"
#include "engine/multi_window/multi_window_plugin.h"
#include "engine/plugin_names.h"
#include "engine/view_controller.h"
#include "engine_support.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tixo::engine;
using namespace tixo::engine::multi_window;
using tixo::engine::test::Answer;

namespace {

TEST(BoxWindow, TheChatListsCallsOpenTheWindowWithItsStartArgument) {
  ViewController controller(390, 960, test::testAppProject());
  ASSERT_TRUE(controller.engine());
  PluginRegistrar* registrar = controller.engine()->registrarForPlugin(plugins::kMultiWindow);
  MultiWindowPlugin::registerWith(registrar);
  MultiWindowPlugin* plugin = MultiWindowPlugin::of(registrar);
  ASSERT_TRUE(plugin);
  plugin->setChildProgram(QStringLiteral(TIXO_ENGINE_TEST_HOST));

  auto group = std::make_shared<GroupMain>(QStringLiteral("5"), QStringLiteral("타익소 데모중학교"),
                                           QString(), QString(), true, false);
  auto user = std::make_shared<User>();
  user->userCode = QStringLiteral("77");
  user->userName = QStringLiteral("김하늘");

  struct Outcome {
    bool done = false;
    QList<qint64> ids;
    std::string error;
  };
  auto outcome = std::make_shared<Outcome>();
  [[maybe_unused]] auto opening = [](GroupMainPtr g, UserPtr u,
                                     std::shared_ptr<Outcome> out) -> QCoro::Task<> {
    try {
      out->ids = co_await tixo::chatlist::box_sub_window::openBoxWorkspace(std::move(g), std::move(u));
    } catch (const std::exception& e) {
      out->error = e.what();
    }
    out->done = true;
  }(group, user, outcome);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return outcome->done; }));
  ASSERT_TRUE(outcome->error.empty()) << outcome->error;
  EXPECT_EQ(outcome->ids, (QList<qint64>{1}));

  // The window's application holds the argument as the list wrote it.
  // (Asked again until the new process has joined its opener.)
  MultiWindowClient client(controller.engine()->appMessenger());
  std::optional<MethodReply> reply;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    Answer start;
    client.invokeMethod(1, "startData", EncodableValue(), start.result());
    if (start.wait() && start.reply && start.reply->success) reply = start.reply;
    return reply.has_value();
  }));
  EXPECT_EQ(reply->result,
            EncodableValue(tixo::chatlist::box_sub_window::startArgumentText(*group, *user).toStdString()));
}

}  // namespace
