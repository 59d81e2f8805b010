#pragma once
// The fixture of the walks through the demo school's box window: the real
// localservice with its demo data, this process aimed at it and wired as
// the shipped app wires itself, the multi-window facility recorded (the
// walk makes the box window's root from what the chat list asked for), a
// navigator in a window of its own, and a placeholder that fails the walk.
//
// Header only: it stands on the two-client steps (DemoService, the client
// aimed at it), which every walk that uses it builds in from
// tests/two_clients.

#include "two_clients_support.h"

#include "admin/main_frame.h"
#include "chatlist/box_sub_window.h"
#include "chatlist/chat_list_view.h"
#include "foundation/debug_channels.h"
#include "foundation/labels_locale.h"
#include "models/model_group.h"
#include "shell/app_wiring.h"
#include "socket/api_chat_drive.h"
#include "socket/veko_socketservice_provider.h"
#include "support/demo_walk.h"
#include "support/screens.h"
#include "support/socket_service.h"
#include "support/wait.h"
#include "widgets/chatlist_routes.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QSize>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace tixo::test::walk {

class BoxWindowWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    service_ = std::make_unique<two_clients::DemoService>(data_.path());
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    qputenv("TIXO_PLATFORM", "linux");
    two_clients::pointClientAt(*service_);
    tixo::shell::wireApplicationServices();
    // No window shows the chat list's short notices here.
    socket::api_chatDrive::hooks().showTextSnack = [](QObject*, QString, QSize, QPoint) -> QCoro::Task<> {
      co_return;
    };
    chatlist::box_sub_window::setSubWindows(&windows_);
    frame_ = std::make_unique<QStackedWidget>();
    nav_ = std::make_unique<tixo::shell::StackNavigator>(frame_.get());
    tixo::shell::setNavigator(nav_.get());
    frame_->resize(1000, 800);
    frame_->show();
  }
  void TearDown() override {
    window_.reset();
    tixo::shell::setNavigator(nullptr);
    nav_.reset();
    frame_.reset();
    chatlist::box_sub_window::setSubWindows(nullptr);
    EXPECT_TRUE(tixo::test::disposeSocketService());
    socket::api_chatDrive::resetHooks();
  }

  // The school's public room list on the navigator and the box button of
  // its top bar tapped: the box window's root (window_), shown at `size`,
  // its start-up load still running; null (with a failure) when it did not
  // start.
  ::tixo::admin::MainFrame* startBoxWindow(const GroupMainPtr& school, QSize size) {
    nav_->push(tixo::routes::ChatListArgs{.group = school, .roomType = QStringLiteral("public")});
    auto* list = qobject_cast<VekoChatListView*>(nav_->currentWidget());
    EXPECT_NE(list, nullptr) << "the room list did not open";
    if (!list) return nullptr;
    QToolButton* boxButton = list->topBar()->button(QStringLiteral("nav_box_message"));
    EXPECT_NE(boxButton, nullptr) << "the room list's top bar has no box button";
    window_ = walk::startBoxWindow(windows_, boxButton, size);
    EXPECT_TRUE(window_ != nullptr) << "the box button did not start the box window";
    return qobject_cast<::tixo::admin::MainFrame*>(window_.get());
  }

  // As startBoxWindow, once the window's start-up load has ended.
  ::tixo::admin::MainFrame* openBoxWindow(const GroupMainPtr& school, QSize size) {
    if (!startBoxWindow(school, size)) return nullptr;
    ::tixo::admin::MainFrame* root = waitForBoxWindowLoad(window_.get());
    EXPECT_NE(root, nullptr) << "the box window's start-up load did not end";
    return root;
  }

  QTemporaryDir data_;
  std::unique_ptr<two_clients::DemoService> service_;
  RecordingSubWindows windows_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  // A screen that opens as the navigator's placeholder fails the walk.
  tixo::test::FailOnPlaceholder failOnPlaceholder_;
  std::unique_ptr<QWidget> window_;
};

}  // namespace tixo::test::walk
