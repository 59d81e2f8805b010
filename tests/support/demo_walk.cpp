#include "support/demo_walk.h"

#include "accounts/email_login_page.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/group_card.h"
#include "chatlist/group_list.h"
#include "models/model_room_main.h"
#include "support/wait.h"
#include "widgets/group_home.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace tixo::test::walk {

namespace {

bool shows(const tixo::shell::StackNavigator& nav, const char* name) {
  const QStringList names = nav.stackNames();
  return !names.isEmpty() && names.last() == QLatin1String(name);
}

template <typename W>
W* top(const tixo::shell::StackNavigator& nav) {
  return qobject_cast<W*>(nav.currentWidget());
}

}  // namespace

QString namesOf(const VekoChatDataPtr& chat) {
  const RoomMainPtr& room = chat ? chat->storedRoomInfo() : nullptr;
  return room ? room->roomName + u'/' + room->displayRoomName + u'/' + room->overrideRoomName : QString();
}

bool logInByEmail(tixo::shell::StackNavigator& nav, const QString& email, const QString& password,
                  std::chrono::milliseconds bound) {
  QWidget* loginButton = nullptr;
  if (!waitUntil([&] {
        QWidget* screen = nav.currentWidget();
        loginButton = screen ? screen->findChild<QWidget*>(QStringLiteral("login_button")) : nullptr;
        return loginButton && loginButton->isVisible();
      }))
    return false;
  QTest::mouseClick(loginButton, Qt::LeftButton);
  if (!waitUntil([&] { return shows(nav, "TixoLoginScreen"); })) return false;
  auto* page = top<tixo::accounts::TixoLoginScreen>(nav);
  if (!page) return false;
  QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("email_field")), email);
  QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("password_field")), password);
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("login_submit")), Qt::LeftButton);
  return waitUntil([&] { return nav.stackNames() == QStringList{QStringLiteral("VekoGroupListView")}; },
                   bound);
}

bool openGroup(tixo::shell::StackNavigator& nav, const QString& school, std::chrono::milliseconds bound) {
  auto* groups = top<VekoGroupListView>(nav);
  if (!groups) return false;
  VekoGroupCardWidget2* card = nullptr;
  if (!waitUntil(
          [&] {
            card = nullptr;
            for (VekoGroupCardWidget2* c : groups->cards())
              if (c->settings().name == school) card = c;
            return card != nullptr && !groups->showsSplash();
          },
          bound))
    return false;
  QTest::mouseClick(card, Qt::LeftButton);
  return waitUntil([&] { return shows(nav, "Veko_GroupHome"); }, bound);
}

RoomRow waitForRoomRow(tixo::shell::StackNavigator& nav, const QString& roomName,
                       std::chrono::milliseconds bound) {
  auto* home = top<Veko_GroupHome>(nav);
  if (!home) return {};
  RoomRow found;
  waitUntil(
      [&] {
        found = {};
        found.rooms = qobject_cast<VekoChatListView*>(home->body());
        if (!found.rooms) return false;
        for (int r = 0; r < found.rooms->model()->rowCount(); ++r)
          if (namesOf(found.rooms->model()->roomAt(r)).contains(roomName)) found.row = r;
        return found.row >= 0;
      },
      bound);
  return found;
}

bool openRoomRow(tixo::shell::StackNavigator& nav, const RoomRow& row, std::chrono::milliseconds bound) {
  if (!row.rooms || row.row < 0) return false;
  QListView* list = row.rooms->listView();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualRect(row.rooms->model()->index(row.row)).center());
  return waitUntil([&] { return shows(nav, "VekoChatInterface"); }, bound);
}

QCoro::Task<qint64> RecordingSubWindows::createWindow(QString text) {
  arguments << text;
  co_return 7;
}
QCoro::Task<> RecordingSubWindows::setFrame(qint64, QRect) { co_return; }
QCoro::Task<> RecordingSubWindows::setMinimumSize(qint64, QSize) { co_return; }
QCoro::Task<> RecordingSubWindows::center(qint64) { co_return; }
QCoro::Task<> RecordingSubWindows::setTitle(qint64, QString) { co_return; }
QCoro::Task<> RecordingSubWindows::show(qint64) { co_return; }
QCoro::Task<QList<qint64>> RecordingSubWindows::subWindowIds() { co_return QList<qint64>{7}; }
QCoro::Task<> RecordingSubWindows::close(qint64 id) {
  closed << id;
  co_return;
}

}  // namespace tixo::test::walk
