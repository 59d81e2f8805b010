// A newcomer's first look at the program, against the real localservice with
// its demo data: the start screen, the e-mail login, the group list with the
// user's card, the settings with their account and user-information pages,
// the school's public and personal rooms, the class room with its history,
// the room's settings, its invitations and its schedules. Each case walks the
// same screens as a user taps through them:
//
// - in English, where no screen may show Korean that is not the school's own
//   data (names, rooms, messages) or a text the label table keeps in Korean;
// - in Korean, where no screen may show Latin letters in the same way;
// - at 390 pixels, where no label may be cut without an ellipsis, no widget
//   may lie outside the window and no screen may widen the window.
//
// The two language walks go on into the box window that the room list's box
// button opens: its documents page and a new box's editor, its messages page
// and a sent box's check view, the school-record page and the organisation
// page with its member grid, each reached by the rail and the taps a user
// makes; and no dialog shown on the way may be in the other language.
//
// Each screen is saved at 390 pixels into "screens/newcomer_walk/" (the box
// window's pages at its own size, 1000 pixels).

#include "two_clients_support.h"

#include "admin/admin_grid_view.h"
#include "admin/admin_room_tree.h"
#include "admin/main_frame.h"
#include "box/lists/box_card_widget.h"
#include "box/lists/layout_box_document_list_view.h"
#include "box/lists/layout_box_message_list_view.h"
#include "box/lists/layout_navigation_frame.h"
#include "chatlist/box_sub_window.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"

#include "chatlist/chat_list_state.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/group_list.h"
#include "chatroom/chat_room_list_view.h"
#include "chatroom/chat_room_state.h"
#include "chatroom/chat_room_view.h"
#include "chatroom/chat_room_view_bars.h"
#include "chatroom/chat_room_view_sheets.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/labels_locale.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/qt_translations.h"
#include "platform/tray_fake.h"
#include "profile/settings_rules.h"
#include "schedule/schedule_item_card.h"
#include "schedule/schedule_option_dialog.h"
#include "shell/app_wiring.h"
#include "shell/group_home.h"
#include "shell/group_home_nav.h"
#include "shell/route_table.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "support/demo_walk.h"
#include "support/dialogs.h"
#include "support/screen_check.h"
#include "support/screen_language.h"
#include "support/screens.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "support/work_in_flight.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_text.h"
#include "widgets/navigator.h"
#include "widgets/profile_card.h"
#include "widgets/veko_nav_bar.h"
#include "widgets/veko_tab_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace two_clients;
using namespace std::chrono_literals;

const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kPassword = QStringLiteral("demo1234");
const QString kSchool = QStringLiteral("타익소 데모중학교");
const QString kClassRoom = QStringLiteral("2학년 3반");
// The waits of the walk take the suite's default bound.
constexpr std::chrono::milliseconds kBound = tixo::test::kWaitBound;
constexpr int kWidth = 390;
constexpr int kHeight = 820;
constexpr int kBoxWidth = 1000;  // the box window's own width

class NewcomerWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("TIXO_PLATFORM", "linux");
    service_ = std::make_unique<DemoService>(data_.path());
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    pointClientAt(*service_);
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-newcomer");
    tixo::platform::setDeviceInfoPlugin(&device_);
    VEKO_INTERFACE_INSTANCE().deviceInfoPlugin = &device_;
  }
  void TearDown() override {
    tixo::platform::setSystemTrayFactory({});
    boxWindow_.reset();
    tixo::chatlist::box_sub_window::setSubWindows(nullptr);
    tixo::shell::setNavigator(nullptr);
    frame_.reset();
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  // The program as it starts, in the language given.
  void start(const QString& language, const QString& country) {
    tixo::app_locale::set(tixo::AppLocale{language, country});
    ASSERT_TRUE(tixo::test::walk::startShippedProgram(frame_, nav_, QSize(kWidth, kHeight), language));
  }

  template <typename W>
  W* top() const {
    return qobject_cast<W*>(nav_->currentWidget());
  }
  bool shows(const char* name) const { return nav_->current().name == QLatin1String(name); }

  QToolButton* barButton(const char* name) const {
    QWidget* screen = nav_->currentWidget();
    if (!screen) return nullptr;
    for (auto* bar : screen->findChildren<VekoNavigationBar*>())
      if (QToolButton* b = bar->button(QString::fromLatin1(name)); b && b->isVisible()) return b;
    return nullptr;
  }
  bool tapBar(const char* name) {
    QToolButton* b = barButton(name);
    if (!b) return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
  }
  void pressBack() {
    QToolButton* back = barButton("nav_back");
    if (!back) back = barButton("nav_close");
    if (!back) back = barButton("nav_exit");
    ASSERT_NE(back, nullptr) << nav_->current().name.toStdString();
    const qsizetype depth = nav_->stackNames().size();
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_->stackNames().size() < depth; }, kBound))
        << nav_->stackNames().join('|').toStdString();
  }
  // What each stop of the walk checks: its name and the screen on top.
  using Look = std::function<void(const QString& name, QWidget* screen)>;

  // The walk itself; `look` runs at each stop once the screen has settled.
  void walk(const Look& look) {
    const auto stop = [&](const QString& name) {
      frame_->resize(kWidth, kHeight);
      // The picture and the looks take the screen as it stands once its
      // rebuild after the resize has landed (a debounce of its own).
      tixo::test::runEventLoopFor(150ms);
      const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/newcomer_walk/");
      QDir().mkpath(dir);
      frame_->grab().save(
          dir + QStringLiteral("%1_%2_%3.png").arg(tixo::app_locale::get()->language(), name).arg(kWidth));
      look(name, frame_.get());
    };

    nav_->push(tixo::test::screenNamed(QStringLiteral("TixoForDesktop")));
    QWidget* loginButton = nullptr;
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      loginButton = nav_->currentWidget()->findChild<QWidget*>(QStringLiteral("login_button"));
      return loginButton && loginButton->isVisible();
    }));
    stop(QStringLiteral("start"));
    QTest::mouseClick(loginButton, Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("TixoLoginScreen"); }));
    stop(QStringLiteral("login"));
    QWidget* page = nav_->currentWidget();
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("email_field")), kTeacherEmail);
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("password_field")), kPassword);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("login_submit")), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil(
        [&] { return nav_->stackNames() == QStringList{QStringLiteral("VekoGroupListView")}; }, 60s))
        << tixo::test::describe(tixo::test::frontDialog()).text.toStdString();
    auto* groups = top<VekoGroupListView>();
    ASSERT_NE(groups, nullptr);
    ASSERT_TRUE(
        tixo::test::waitUntil([&] { return !groups->showsSplash() && !groups->cards().isEmpty(); }, kBound));
    stop(QStringLiteral("groups"));

    // The bar's search opens the group search with its invite-code entry,
    // and its QR button the scan screen.
    const struct {
      const char* button;
      const char* route;
      const char* stop;
    } barPages[] = {{"nav_search", "SearchVekoScreen", "group_search"},
                    {"nav_qr_scan", "/invite_qr_scan", "qr_scan"}};
    for (const auto& [button, route, name] : barPages) {
      ASSERT_TRUE(tapBar(button)) << button;
      ASSERT_TRUE(tixo::test::waitUntil([&] { return shows(route); }, kBound))
          << route << ": " << nav_->stackNames().join('|').toStdString();
      stop(QString::fromLatin1(name));
      pressBack();
      ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_->stackNames().size() == 1; }, kBound))
          << nav_->stackNames().join('|').toStdString();
    }

    // The user's own card opens the own profile.
    auto* card = groups->findChild<VekoUserProfileCard*>();
    ASSERT_NE(card, nullptr);
    auto* name = card->findChild<tixo::widgets::TextLines*>();
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_->stackNames().size() == 2; }, kBound));
    stop(QStringLiteral("own_profile"));
    pressBack();

    // The settings from the group list's bar.
    ASSERT_TRUE(tapBar("nav_settings"));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("SettingScreen"); }, kBound));
    stop(QStringLiteral("settings"));
    // From there the account page and the user's information, by their rows.
    const std::pair<tixo::profile::settings_rules::Setting, const char*> settingPages[] = {
        {tixo::profile::settings_rules::Setting::account, "AccountSetup_Page"},
        {tixo::profile::settings_rules::Setting::userinfo, "UserInformationSetting"}};
    for (const auto& entry : settingPages) {
      const tixo::profile::settings_rules::Setting setting = entry.first;
      const char* const route = entry.second;
      QWidget* row = nullptr;
      const QString label = tixo::profile::settings_rules::settingTexts(setting).label;
      for (QWidget* w : nav_->currentWidget()->findChildren<QWidget*>())
        if (w->objectName().startsWith(QLatin1String("setting_")) && w->accessibleName() == label) row = w;
      if (!row) continue;
      QTest::mouseClick(row, Qt::LeftButton);
      ASSERT_TRUE(tixo::test::waitUntil([&] { return shows(route); }, kBound))
          << route << ": " << nav_->stackNames().join('|').toStdString();
      ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
      stop(QString::fromLatin1(route).toLower());
      pressBack();
      ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("SettingScreen"); }, kBound));
    }
    pressBack();

    // The school: its public rooms, then its personal rooms.
    ASSERT_TRUE(tixo::test::walk::openGroup(*nav_, kSchool, kBound));
    const tixo::test::walk::RoomRow classRow = tixo::test::walk::waitForRoomRow(*nav_, kClassRoom, kBound);
    ASSERT_GE(classRow.row, 0);
    stop(QStringLiteral("public_rooms"));
    auto* home = top<Veko_GroupHome>();
    ASSERT_NE(home, nullptr);
    const int personal = int(home->tabs().indexOf(TabKind::personal));
    ASSERT_GE(personal, 0);
    QTest::mouseClick(home->navigationBar(), Qt::LeftButton, {},
                      home->navigationBar()->itemRect(personal).center());
    ASSERT_TRUE(tixo::test::waitUntil(
        [&] {
          auto* list = qobject_cast<VekoChatListView*>(home->body());
          return list && list->state()->roomType() == VEKOROOMTYPE::personal;
        },
        kBound));
    stop(QStringLiteral("personal_rooms"));
    const int publicTab = int(home->tabs().indexOf(TabKind::public_));
    QTest::mouseClick(home->navigationBar(), Qt::LeftButton, {},
                      home->navigationBar()->itemRect(publicTab).center());

    // The class room with its history.
    const tixo::test::walk::RoomRow row = tixo::test::walk::waitForRoomRow(*nav_, kClassRoom, kBound);
    ASSERT_GE(row.row, 0);
    ASSERT_TRUE(tixo::test::walk::openRoomRow(*nav_, row, kBound));
    auto* room = top<tixo::chatroom::VekoChatInterface>();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(tixo::test::waitUntil(
        [&] { return room->state()->completeInitCount() > 0 && !room->state()->isWaitingCompleteInit(); },
        kBound));
    stop(QStringLiteral("class_room"));

    // Its schedules, when the room holds some.
    if (tapBar("nav_schedule")) {
      ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoScheduleListAllScreen"); }, kBound));
      stop(QStringLiteral("room_schedules"));
      // A card's sheet, by the right click a desktop user makes: its texts
      // are kept for the language checks.
      auto* scheduleCard = nav_->currentWidget()->findChild<VekoScheduleItem*>();
      ASSERT_NE(scheduleCard, nullptr);
      const QPoint at(40, 20);
      QContextMenuEvent right(QContextMenuEvent::Mouse, at, scheduleCard->mapToGlobal(at));
      QCoreApplication::sendEvent(scheduleCard, &right);
      ASSERT_TRUE(tixo::test::waitUntil(
          [] { return tixo::schedule::schedule_dialogs::currentOptionDialog() != nullptr; }, kBound));
      QDialog* sheet = tixo::schedule::schedule_dialogs::currentOptionDialog();
      sheetTexts_ = tixo::test::readableTexts(sheet);
      sheet->reject();
      ASSERT_TRUE(tixo::test::waitUntil(
          [] { return tixo::schedule::schedule_dialogs::currentOptionDialog() == nullptr; }, kBound));
      pressBack();
      EXPECT_EQ(frame_->width(), kWidth) << "the schedules left the window wider";
    }

    // Its settings and, from there, its invitations.
    ASSERT_TRUE(tapBar("nav_settings"));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("ChatInterfaceSettingPage"); }, kBound))
        << nav_->stackNames().join('|').toStdString();
    ASSERT_TRUE(
        tixo::test::waitUntil([&] { return tixo::test::readableTexts(nav_->currentWidget()).size() > 5; }));
    stop(QStringLiteral("room_settings"));
    QWidget* invitations = nav_->currentWidget()->findChild<QWidget*>(QStringLiteral("invitation_row"));
    if (invitations) {
      auto* open = invitations->findChild<QPushButton*>();
      ASSERT_NE(open, nullptr);
      QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(20, open->height() / 2));
      ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("RoomInvitationPage"); }, kBound));
      // Its invitations' answer is in.
      ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
      stop(QStringLiteral("room_invitations"));
      pressBack();
    }
  }

  // The box window from the school's public room list: the box button asks
  // the multi-window facility for it, and the window's root starts from the
  // argument that tap gave (this machine runs the window in the same
  // process). Each page of its rail, and on the way a new box's editor and a
  // sent box's check view, is a stop.
  void walkBoxWindow(const Look& look) {
    tixo::chatlist::box_sub_window::setSubWindows(&windows_);
    // Back to the group home: the bar's back arrow, else (the chat room) the
    // desktop's Escape.
    while (nav_->stackNames().size() > 2) {
      if (barButton("nav_back") || barButton("nav_close")) {
        pressBack();
        if (HasFatalFailure()) return;
        continue;
      }
      const qsizetype depth = nav_->stackNames().size();
      QTest::keyClick(nav_->currentWidget(), Qt::Key_Escape);
      ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_->stackNames().size() < depth; }, kBound))
          << nav_->stackNames().join('|').toStdString();
    }
    ASSERT_NE(top<Veko_GroupHome>(), nullptr) << nav_->stackNames().join('|').toStdString();
    ASSERT_GE(tixo::test::walk::waitForRoomRow(*nav_, kClassRoom, kBound).row, 0);
    ASSERT_TRUE(tapBar("nav_box_message"));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !windows_.arguments.isEmpty(); }, kBound));
    const tixo::JsonDocument argument = tixo::JsonDocument::parse(windows_.arguments.first().toUtf8());
    ASSERT_TRUE(argument.ok());
    const QString startData = QString::fromStdString(tixo::jsonText(argument.root()["args3"].toJson()));
    boxWindow_.reset(tixo::test::makeScreenNamed(
        QString::fromLatin1(tixo::admin::kMainFrameScreen),
        {{QStringLiteral("startData"), startData}, {QStringLiteral("windowId"), 7}}));
    auto* root = qobject_cast<tixo::admin::MainFrame*>(boxWindow_.get());
    ASSERT_NE(root, nullptr);
    boxWindow_->resize(kBoxWidth, kHeight);
    boxWindow_->show();
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !root->isShowingLogo(); }, 60s));
    auto* frame = qobject_cast<LayoutNavigationFrame*>(root->navigationFrame());
    ASSERT_NE(frame, nullptr);

    const auto stop = [&](const QString& name) {
      tixo::test::runEventLoopFor(300ms);
      const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/newcomer_walk/");
      QDir().mkpath(dir);
      const QString language = tixo::app_locale::get()->language();
      boxWindow_->grab().save(dir + QStringLiteral("%1_box_%2_%3.png").arg(language, name).arg(kBoxWidth));
      look(QStringLiteral("box_") + name, boxWindow_.get());
      // The same page at the phone width, for looking at.
      boxWindow_->resize(kWidth, kHeight);
      tixo::test::runEventLoopFor(150ms);
      boxWindow_->grab().save(dir + QStringLiteral("%1_box_%2_%3.png").arg(language, name).arg(kWidth));
      boxWindow_->resize(kBoxWidth, kHeight);
      tixo::test::runEventLoopFor(150ms);
      boxStops_ << name;
    };
    const auto closeCover = [&](QWidget* cover) {
      ASSERT_NE(cover, nullptr);
      const QString close = getLocalizedLabel(QStringLiteral("close"));
      QAbstractButton* button = nullptr;
      for (QAbstractButton* b : cover->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == close) button = b;
      ASSERT_NE(button, nullptr) << "no close button on " << cover->objectName().toStdString();
      QTest::mouseClick(button, Qt::LeftButton);
    };

    const QList<LayoutNavigationFrame::Destination> destinations = frame->destinations();
    ASSERT_EQ(frame->railButtons().size(), destinations.size());
    for (int i = 0; i < destinations.size(); ++i) {
      QTest::mouseClick(frame->railButtons().at(i), Qt::LeftButton);
      ASSERT_TRUE(
          tixo::test::waitUntil([&] { return frame->pageIndex() == i && frame->currentPage(); }, kBound));
      QWidget* page = frame->currentPage();
      switch (destinations.at(i)) {
        case LayoutNavigationFrame::Destination::documents: {
          auto* documents = qobject_cast<LayoutBoxDocumentListView*>(page);
          ASSERT_NE(documents, nullptr);
          ASSERT_TRUE(tixo::test::waitUntil([&] { return !documents->cards(0).isEmpty(); }, kBound));
          stop(QStringLiteral("documents"));
          // A new box: the editor opens over the list, and its Close leaves it.
          QTest::mouseClick(documents->createButton(), Qt::LeftButton);
          ASSERT_TRUE(
              tixo::test::waitUntil([&] { return documents->isEditing() && documents->coverView(); }));
          stop(QStringLiteral("editor"));
          closeCover(documents->coverView());
          if (HasFatalFailure()) return;
          ASSERT_TRUE(tixo::test::waitUntil([&] { return !documents->isEditing(); }, kBound));
          break;
        }
        case LayoutNavigationFrame::Destination::messages: {
          auto* messages = qobject_cast<LayoutBoxMessageListView*>(page);
          ASSERT_NE(messages, nullptr);
          ASSERT_TRUE(tixo::test::waitUntil([&] { return !messages->sentCards().isEmpty(); }, kBound));
          stop(QStringLiteral("messages"));
          // A sent box's check view, by a double tap on its card.
          QWidget* card = messages->sentCards().first();
          ASSERT_NE(card, nullptr);
          QTest::mouseDClick(card, Qt::LeftButton);
          ASSERT_TRUE(
              tixo::test::waitUntil([&] { return messages->isCheckOpen() && messages->coverView(); }));
          stop(QStringLiteral("check"));
          closeCover(messages->coverView());
          if (HasFatalFailure()) return;
          ASSERT_TRUE(tixo::test::waitUntil([&] { return !messages->isCheckOpen(); }, kBound));
          break;
        }
        case LayoutNavigationFrame::Destination::records:
          ASSERT_TRUE(tixo::test::waitUntil([&] { return frame->currentPage()->isVisible(); }, kBound));
          stop(QStringLiteral("records"));
          break;
        case LayoutNavigationFrame::Destination::organisation: {
          tixo::admin::AdminSheetGrid* grid = nullptr;
          ASSERT_TRUE(tixo::test::waitUntil(
              [&] {
                grid = frame->currentPage()->findChild<tixo::admin::AdminSheetGrid*>();
                return grid && grid->isVisible() && grid->model() && grid->model()->rowCount() > 0;
              },
              kBound));
          stop(QStringLiteral("organisation"));
          // A room opened in the tree shows its member rows.
          auto* tree = frame->currentPage()->findChild<tixo::admin::AdminRoomTree*>();
          ASSERT_NE(tree, nullptr);
          int closed = -1;
          for (int r = 0; r < tree->rows().size() && closed < 0; ++r) {
            const tixo::admin::tree::TreeRow& row = tree->rows().at(r);
            if (row.kind == tixo::admin::tree::RowKind::room && row.hasChildren && !row.expanded) closed = r;
          }
          ASSERT_GE(closed, 0) << "no closed room with members in the tree";
          QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->expanderRect(closed).center());
          ASSERT_TRUE(tixo::test::waitUntil(
              [&] {
                return std::any_of(tree->rows().begin(), tree->rows().end(), [](const auto& row) {
                  return row.kind == tixo::admin::tree::RowKind::member;
                });
              },
              kBound));
          stop(QStringLiteral("organisation_room"));
          break;
        }
      }
    }
  }

  // The dialogs answered so far that show the other language.
  QStringList dialogsInTheOtherLanguage(const QString& language) const {
    QStringList texts;
    for (const tixo::test::SeenDialog& d : answerer_.seen) texts << d.title << d.text << d.buttons;
    texts.removeAll(QString());
    return tixo::test::otherScriptTexts(texts, language, tixo::test::heldDataTexts());
  }

  // The language check of one stop.
  Look languageLook(const QString& language) {
    return [this, language](const QString& name, QWidget* screen) {
      const QStringList wrong = tixo::test::otherScriptTexts(tixo::test::readableTexts(screen), language,
                                                             tixo::test::heldDataTexts());
      EXPECT_TRUE(wrong.isEmpty()) << name.toStdString() << " in " << language.toStdString() << " shows:\n"
                                   << wrong.join(QStringLiteral("\n")).toStdString();
      ++stops_;
    };
  }

  QTemporaryDir data_;
  std::unique_ptr<DemoService> service_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  tixo::test::walk::RecordingSubWindows windows_;
  std::unique_ptr<QWidget> boxWindow_;
  tixo::test::FailOnPlaceholder failOnPlaceholder_;
  tixo::test::DialogAnswerer answerer_;
  int stops_ = 0;
  QStringList boxStops_;
  QStringList sheetTexts_;  // the schedule card's sheet, as shown
  int versions_ = 0;
};

TEST_F(NewcomerWalk, InEnglishNoScreenShowsKoreanBesideTheSchoolsOwnTexts) {
  start(QStringLiteral("en"), QStringLiteral("US"));
  walk(languageLook(QStringLiteral("en")));
  EXPECT_GE(stops_, 9);
  EXPECT_FALSE(sheetTexts_.isEmpty()) << "the schedule card's sheet was not read";
  const QStringList sheet =
      tixo::test::otherScriptTexts(sheetTexts_, QStringLiteral("en"), tixo::test::heldDataTexts());
  EXPECT_TRUE(sheet.isEmpty()) << "the schedule sheet shows:\n"
                               << sheet.join(QLatin1Char('\n')).toStdString();
  walkBoxWindow(languageLook(QStringLiteral("en")));
  for (const char* page : {"documents", "editor", "messages", "check"})
    EXPECT_TRUE(boxStops_.contains(QLatin1String(page)))
        << page << " not reached: " << boxStops_.join('|').toStdString();
  const QStringList dialogs = dialogsInTheOtherLanguage(QStringLiteral("en"));
  EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(QStringLiteral("\n")).toStdString();
}

TEST_F(NewcomerWalk, InKoreanNoScreenShowsLatinLettersBesideTheSchoolsOwnTexts) {
  start(QStringLiteral("ko"), QStringLiteral("KR"));
  walk(languageLook(QStringLiteral("ko")));
  EXPECT_GE(stops_, 9);
  EXPECT_FALSE(sheetTexts_.isEmpty()) << "the schedule card's sheet was not read";
  const QStringList sheet =
      tixo::test::otherScriptTexts(sheetTexts_, QStringLiteral("ko"), tixo::test::heldDataTexts());
  EXPECT_TRUE(sheet.isEmpty()) << "the schedule sheet shows:\n"
                               << sheet.join(QLatin1Char('\n')).toStdString();
  walkBoxWindow(languageLook(QStringLiteral("ko")));
  for (const char* page : {"documents", "editor", "messages", "check"})
    EXPECT_TRUE(boxStops_.contains(QLatin1String(page)))
        << page << " not reached: " << boxStops_.join('|').toStdString();
  const QStringList dialogs = dialogsInTheOtherLanguage(QStringLiteral("ko"));
  EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(QStringLiteral("\n")).toStdString();
}

TEST_F(NewcomerWalk, At390NothingIsCutOffNothingLiesOutsideAndNoScreenWidensTheWindow) {
  start(QStringLiteral("en"), QStringLiteral("US"));
  walk([this](const QString& name, QWidget* screen) {
    EXPECT_EQ(screen->width(), kWidth) << name.toStdString() << " widened the window";
    EXPECT_LE(screen->minimumSizeHint().width(), kWidth) << name.toStdString();
    TIXO_EXPECT_ALL_SHOWN(screen, name.toStdString());
    // The version line keeps its margin from the window's edge.
    for (QLabel* version : screen->findChildren<QLabel*>(QStringLiteral("appVersionLabel"))) {
      if (!version->isVisible()) continue;
      const int left = version->mapTo(screen, QPoint(0, 0)).x();
      const int textRight = (version->alignment() & Qt::AlignRight)
                                ? left + version->width()
                                : left + version->fontMetrics().horizontalAdvance(version->text());
      EXPECT_LE(textRight, kWidth - 16) << name.toStdString() << ": " << version->text().toStdString();
      ++versions_;
    }
    ++stops_;
  });
  EXPECT_GE(stops_, 9);
  EXPECT_GE(versions_, 2) << "the settings and the room settings show the version";
}

// With the service stopped, the chat list's refresh and the room's first
// load say so with the network alert instead of showing the cache without a
// word, and a message that could not be sent carries no unread count.
TEST_F(NewcomerWalk, AStoppedServiceIsToldAndAFailedMessageShowsNoUnreadCount) {
  start(QStringLiteral("en"), QStringLiteral("US"));
  nav_->push(tixo::test::screenNamed(QStringLiteral("TixoForDesktop")));
  ASSERT_TRUE(tixo::test::walk::logInByEmail(*nav_, kTeacherEmail, kPassword));
  ASSERT_TRUE(tixo::test::walk::openGroup(*nav_, kSchool, kBound));
  ASSERT_GE(tixo::test::walk::waitForRoomRow(*nav_, kClassRoom, kBound).row, 0);
  EXPECT_TRUE(answerer_.titles().isEmpty()) << answerer_.titles().join('|').toStdString();

  service_.reset();  // the service stops
  ASSERT_TRUE(tapBar("nav_refresh"));
  const QString title = QStringLiteral("Network connection error!");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return answerer_.titles().contains(title); }, kBound))
      << answerer_.titles().join('|').toStdString();

  // The room opens on its cache and tells the same.
  const tixo::test::walk::RoomRow row = tixo::test::walk::waitForRoomRow(*nav_, kClassRoom, kBound);
  ASSERT_GE(row.row, 0);
  ASSERT_TRUE(tixo::test::walk::openRoomRow(*nav_, row, kBound));
  auto* room = top<tixo::chatroom::VekoChatInterface>();
  ASSERT_NE(room, nullptr);
  tixo::chatroom::ChatRoomSheet* alert = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        alert = room->findChild<tixo::chatroom::ChatRoomSheet*>();
        return alert && alert->isVisible() && tixo::test::showsText(alert, title);
      },
      kBound));
  auto* ok = alert->findChild<QPushButton*>();
  ASSERT_NE(ok, nullptr);
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !alert || !alert->isVisible(); }, kBound));

  // A message sent now fails, and its bubble shows no unread count.
  const QString text = QStringLiteral("Is anyone there?");
  tixo::chatroom::ChatInputField* field = room->inputBar()->field();
  field->setFocus();
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(field, &press);
  }
  QTest::keyClick(field, Qt::Key_Return);
  int failedRow = -1;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        const ChatMessageList& shown = room->state()->messages();
        for (int i = 0; i < shown.size(); ++i)
          if (shown.at(i)->message == text && shown.at(i)->isFailed) failedRow = i;
        return failedRow >= 0;
      },
      kBound));
  ASSERT_FALSE(room->state()->messages().at(failedRow)->extras().unreads.isEmpty())
      << "the failed message names nobody as unread: the check below proves nothing";
  static const QRegularExpression count(QStringLiteral("^\\d+$"));
  for (const tixo::bubble::Element& e : room->list()->layoutOf(failedRow).elements) {
    if (!e.text) continue;
    EXPECT_FALSE(count.match(e.text->shownText()).hasMatch()) << e.text->shownText().toStdString();
  }
}

}  // namespace
