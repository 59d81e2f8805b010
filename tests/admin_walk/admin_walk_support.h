#pragma once
// The admin manager walks' shared steps over the real localservice with its
// demo school: the teacher signed in as the app does, the box window from
// her room list, "조직관리" on its rail, the context menus and pop-up
// fields, and the screens saved at three widths.

#include "two_clients_support.h"

#include "accounts/login_processing.h"
#include "admin/admin_function_bar.h"
#include "admin/admin_grid_view.h"
#include "admin/admin_room_tree.h"
#include "admin/admin_tree_rules.h"
#include "admin/layout_admin_manager_view.h"
#include "admin/main_frame.h"
#include "api/http_helper.h"
#include "box/lists/layout_navigation_frame.h"
#include "chatlist/box_sub_window.h"
#include "chatlist/chat_list_view.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "models/model_group.h"
#include "shell/app_wiring.h"
#include "socket/api_chat_drive.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_user_pool.h"
#include "state/veko_interface_provider.h"
#include "support/box_window_walk.h"
#include "support/demo_walk.h"
#include "support/fake_clock.h"
#include "support/screen_check.h"
#include "support/sign_in.h"
#include "support/wait.h"
#include "widgets/chatlist_routes.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"
#include "widgets/veko_nav_bar.h"

#include "admin/admin_command_rules.h"
#include "state/model_room_pool_wrappers.h"
#include "widgets/context_menu.h"
#include "widgets/popup_item.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace admin_walk {

using namespace two_clients;
using namespace tixo::admin;
using tixo::Json;

// Korean text arrives through the input method: one committed syllable at a
// time, as the user types it.
inline void typeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QInputMethodEvent commit;
    commit.setCommitString(QString(c));
    QCoreApplication::sendEvent(widget, &commit);
  }
}

inline const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
inline const QString kTeacherPassword = QStringLiteral("demo1234");
inline constexpr std::chrono::milliseconds kLoadBound = 60s;

inline QStringList namesOf(const GridRows& rows) {
  QStringList out;
  for (const GridRowPtr& r : rows) out << r->text(Field::username);
  return out;
}

// The entry of the open context menu with that label as it shows now,
// without waiting (null when no menu shows or it has no such entry): for a
// check that an entry is absent, once an entry it must have has shown (the
// menu has every entry by then).
inline tixo::widgets::PopupItemView* shownMenuEntry(const QString& label) {
  QMenu* menu = vekoContextMenu().currentMenu();
  if (!menu) return nullptr;
  tixo::widgets::PopupItemView* found = nullptr;
  for (auto* item : menu->findChildren<tixo::widgets::PopupItemView*>())
    if (item->accessibleName() == label) found = item;
  return found;
}

// The entry of the open context menu with that label, once the menu shows
// (null when it did not come in the bound).
inline tixo::widgets::PopupItemView* menuEntry(const QString& label) {
  tixo::widgets::PopupItemView* found = nullptr;
  tixo::test::waitUntil([&] {
    found = shownMenuEntry(label);
    return found != nullptr;
  });
  return found;
}

inline bool choose(const QString& label) {
  tixo::widgets::PopupItemView* item = menuEntry(label);
  if (!item) return false;
  QTest::mouseClick(item, Qt::LeftButton);
  return true;
}

inline void rightClick(QWidget* viewport, QPoint at) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QCoreApplication::sendEvent(viewport, &event);
}

// The line editor inside the widget of that object name (a pop-up or a
// layer in a window), once it shows.
inline QLineEdit* popupField(const char* menuName) {
  QLineEdit* field = nullptr;
  tixo::test::waitUntil([&] {
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == QLatin1String(menuName) && w->isVisible()) field = w->findChild<QLineEdit*>();
    return field != nullptr;
  });
  return field;
}

class AdminWalk : public tixo::test::walk::BoxWindowWalk {
 protected:
  // Signs the teacher in as the app does; her school.
  GroupMainPtr signIn() {
    std::string error;
    tixo::api::HttpHelper helper;
    const QList<UserPtr> login = tixo::test::signInByEmail(kTeacherEmail, kTeacherPassword);
    if (login.isEmpty()) return nullptr;
    const UserPtr account = login.first();
    signInAccount(account);
    const auto groups = runStep(helper.getGroup(account->userCode), &error);
    EXPECT_TRUE(groups && !groups->isEmpty()) << error;
    if (!groups || groups->isEmpty()) return nullptr;
    EXPECT_TRUE(tixo::test::waitUntil([] { return VEKO_INTERFACE_INSTANCE().prefs != nullptr; }));
    EXPECT_TRUE(runStep(tixo::accounts::loginProcessing(account), &error)) << error;
    return groups->first();
  }

  // The box window from the room list's top bar, on its navigation frame.
  LayoutNavigationFrame* openBoxWindow(const GroupMainPtr& school) {
    ::tixo::admin::MainFrame* root = BoxWindowWalk::openBoxWindow(school, QSize(1070, 760));
    return root ? qobject_cast<LayoutNavigationFrame*>(root->navigationFrame()) : nullptr;
  }

  // "조직관리" on the rail: the admin manager, once its first sheet is shown.
  LayoutAdminManagerView* openOrganisation(LayoutNavigationFrame* frame) {
    QToolButton* organisation = nullptr;
    for (QToolButton* b : frame->railButtons())
      if (b->toolTip() == QStringLiteral("조직관리")) organisation = b;
    EXPECT_NE(organisation, nullptr);
    if (!organisation) return nullptr;
    QTest::mouseClick(organisation, Qt::LeftButton);
    auto* view = qobject_cast<LayoutAdminManagerView*>(frame->currentPage());
    EXPECT_NE(view, nullptr);
    if (!view) return nullptr;
    EXPECT_TRUE(tixo::test::waitUntil([&] { return settled(*view, 1) && !view->state().sheetTabs.isEmpty(); },
                                      kLoadBound));
    return view;
  }

  static bool settled(LayoutAdminManagerView& view, int loads) {
    const _LayoutAdminManagerViewState& s = view.state();
    return s.loadsFinished >= loads && !s.isLoading && !s.rebuildPending() &&
           (s.sheetTabs.isEmpty() || view.currentGrid());
  }

  // The box window at its smallest (the sub window's minimum width) and at
  // the walk's own width.
  void save(const QString& name) {
    tixo::test::saveAtWidths(window_.get(), QStringLiteral("admin_walk_") + name,
                             {tixo::chatlist::box_sub_window::kMinimumSize.width(), 1070});
  }

  // The members and invited users the service lists for the school.
  QList<UserPtr> listed(const QString& school) {
    std::string error;
    tixo::api::HttpHelper helper;
    QList<UserPtr> out =
        runStep(helper.getGroupUsers(school, QStringLiteral("admin walk"), QString()), &error)
            .value_or(QList<UserPtr>{});
    auto temps = runStep(tixo::models::model_user::getGroupUserListTemp2(school), &error);
    if (temps) out << *temps;
    return out;
  }
};

}  // namespace admin_walk
