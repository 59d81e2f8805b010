#pragma once
// The pickers' fixture: the pools fixture (loopback API server, member "7"
// of group "3") with a stacked navigator in a window, Korean labels, the
// login flag set and a small school: two teachers, three students and two
// guardians, a room with a member who has left the group, and a room with
// the support user.

#include "chatlist/pickers/member_list.h"
#include "chatlist/pickers/picker_rules.h"
#include "chatlist/pickers/picker_screens.h"
#include "foundation/async.h"
#include "foundation/labels_locale.h"
#include "models/model_veko_list_card_model.h"
#include "pools/pools_fixture.h"
#include "socket/api_chat_drive.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_hooks.h"
#include "support/fake_tcp_server.h"
#include "support/screens.h"
#include "support/socket_service.h"
#include "widgets/navigator.h"
#include "widgets/selection_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStackedWidget>

#include <memory>

namespace pickers_test {

using namespace pools_test;

// The school's members by code.
inline const QString kTeacher2 = QStringLiteral("11");
inline const QString kStudent1 = QStringLiteral("21");
inline const QString kStudent2 = QStringLiteral("22");
inline const QString kStudent3 = QStringLiteral("23");
inline const QString kGuardian1 = QStringLiteral("31");  // of student 1 and 2
inline const QString kGuardian2 = QStringLiteral("32");  // of nobody
inline const QString kLeaver = QStringLiteral("50");     // in a room, gone from the group
inline const QString kOddType = QStringLiteral("41");    // a member of type "9"

inline UserPtr schoolMember(const QString& code, const QString& name, const QString& type,
                            QStringList relations = {}) {
  UserPtr u = member(kGroup, code, name);
  u->userType = type;
  u->userDesc = name + QStringLiteral(" 소개");
  u->relationUserCodes = std::move(relations);
  return u;
}

// Waits while the event loop runs, deleting what was let go meanwhile: a
// test's own loop is not one that runs deferred deletions, and closed
// screens report their closing by going away.
inline bool until(const std::function<bool()>& done,
                  std::chrono::milliseconds bound = tixo::test::kWaitBound) {
  return tixo::test::waitUntil(
      [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done();
      },
      bound);
}

inline QStringList codesOf(const QList<UserPtr>& users) {
  QStringList out;
  for (const UserPtr& u : users) out << (u ? u->userCode : QStringLiteral("null"));
  return out;
}

inline QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

class PickersTest : public PoolsTest {
 protected:
  void SetUp() override {
    // The socket service talks to a peer of this test only.
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket_.port()));
    PoolsTest::SetUp();
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    holder().setIsLoginState(true);
    holder().isInitLoading = false;
    me_->userName = QStringLiteral("김하늘");
    me_->userType = QStringLiteral("1");
    school_ = {
        schoolMember(kTeacher2, QStringLiteral("박지훈"), QStringLiteral("1")),
        schoolMember(kStudent1, QStringLiteral("이서준"), QStringLiteral("2")),
        schoolMember(kStudent2, QStringLiteral("최지우"), QStringLiteral("2")),
        schoolMember(kStudent3, QStringLiteral("정민서"), QStringLiteral("2")),
        schoolMember(kGuardian1, QStringLiteral("강보호"), QStringLiteral("3"), {kStudent1, kStudent2}),
        schoolMember(kGuardian2, QStringLiteral("윤보호"), QStringLiteral("3")),
        schoolMember(kOddType, QStringLiteral("홍기타"), QStringLiteral("9")),
    };
    for (const UserPtr& u : school_) holder().userPool.append(u);
    group_ = holder().userGroups.first();
    holder().setCurrentGroupInfo(group_);

    // A class room with a member who has left the group since, and the
    // room with the support user (its members are not offered).
    RoomMainPtr classRoom = room({.code = "100", .members = {"7", "21", "50"}});
    classRoom->memberSetupCompletion();
    RoomMainPtr support = room({.code = "101", .type = "2", .members = {"7", "1"}});
    support->privateType = QStringLiteral("2");
    support->memberSetupCompletion();
    holder().chatDataPublic.append(chatOf(classRoom));
    holder().chatDataPersonal.append(chatOf(support));

    frame_ = std::make_unique<QStackedWidget>();
    nav_ = std::make_unique<tixo::shell::StackNavigator>(frame_.get());
    tixo::shell::setNavigator(nav_.get());
    frame_->resize(390, 760);
    frame_->show();
    nav_->push(tixo::test::screenNamed(QStringLiteral("root")));  // the screen the pickers open over
    tixo::widgets::chat_pickers::installPickerScreens();
    installMemberListScreen();
    tixo::socket::api_chatDrive::hooks().showAlert = [this](QObject*, std::optional<QString> title,
                                                            QString text) -> QCoro::Task<> {
      alerts_ << title.value_or(QString()) + u'|' + text;
      co_return;
    };
    tixo::state::holder_hooks::setMoveToCIF([this](QString payload, QString description) -> QCoro::Task<> {
      jumps_ << payload + u'|' + description;
      co_return;
    });
  }
  void TearDown() override {
    tixo::state::holder_hooks::setMoveToCIF({});
    tixo::socket::api_chatDrive::resetHooks();
    tixo::shell::setNavigator(nullptr);
    EXPECT_TRUE(tixo::test::disposeSocketService());
    nav_.reset();
    frame_.reset();
    // What the closed screens left running (their requests, their detached
    // follow-ups) ends before the pool hooks go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PoolsTest::TearDown();
  }

  // The picker on top of the navigator once its candidates show.
  template <typename Picker>
  Picker* shownPicker() {
    Picker* picker = nullptr;
    until([&] {
      picker = qobject_cast<Picker*>(nav_->currentWidget());
      return picker && !picker->isLoading();
    });
    return picker;
  }
  static int rowOf(const UserPickerView* picker, const QString& code) {
    for (int i = 0; i < picker->shownEntries().size(); ++i)
      if (picker->shownEntries().at(i)->userCode == code) return i;
    return -1;
  }
  static void tap(UserPickerView* picker, const QString& code) { picker->tapRow(rowOf(picker, code)); }

  static VekoListCardModel& marks() { return pickerCheckModel(); }

  // Resizes the window and waits until the screen on top fills it and every
  // layout and redraw the change posted has run; false when it did not
  // come in the bound.
  bool resizeAndLayOut(QSize size) {
    frame_->resize(size);
    return laidOut();
  }
  // Waits until the screen on top shows at the window's size, then runs
  // what that size posted (layouts, the lists' delayed item layout).
  bool laidOut() {
    const bool sized = until([&] {
      QWidget* top = nav_->currentWidget();
      return top && top->isVisible() && top->size() == frame_->contentsRect().size();
    });
    tixo::test::processReadyEvents();
    return sized;
  }
  // Pops the top screen and waits until it has gone (it is deleted after
  // the event) and the screen under it shows again.
  bool popAndWaitGone() {
    QPointer<QWidget> popped = nav_->currentWidget();
    nav_->pop();
    const bool gone = until([&] { return popped.isNull(); });
    return laidOut() && gone;
  }

  // Saves the window at 390, 700 and 1000 pixels as pickers_<name>_<width>.png.
  void saveWidths(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
    QDir().mkpath(dir);
    for (int width : {390, 700, 1000}) {
      EXPECT_TRUE(resizeAndLayOut(QSize(width, 760))) << width;
      frame_->grab().save(dir + QStringLiteral("pickers_%1_%2.png").arg(name).arg(width));
    }
    EXPECT_TRUE(resizeAndLayOut(QSize(390, 760)));
  }

  tixo::test::FakeTcpServer socket_;
  QList<UserPtr> school_;
  GroupMainPtr group_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  QStringList alerts_;
  QStringList jumps_;
};

}  // namespace pickers_test
