// The admin manager's commands over the real localservice with its demo
// school, driven through the screen's menus, pop-up fields and dialogs:
// a public room's picture picked and uploaded ("PNG" in capitals taken, a
// file that is no picture refused), its new name typed over the old name's
// hint, the tree's member menu after a long press, and a deletion the server
// refuses once her administrator right was taken back: no group task goes
// out, the failure shows and the lists reload.

#include "admin_walk_support.h"
#include "support/service_credentials.h"

#include "admin/admin_room_tree.h"
#include "api/http_permission_helper.h"
#include "models/model_room_main.h"
#include "platform/file_picker.h"

#include <QHostAddress>
#include <QImage>
#include <QTcpSocket>

using namespace admin_walk;

namespace {

constexpr char kRoomName[] = "새 모임방";

// A raw loopback connection to the socket relay that presents one member's
// login credential and names her school; what the relay hands it piles up
// in `received`.
struct RelayListener {
  RelayListener(quint16 port, const QString& usercode, const QString& school, const QString& credential) {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    connected = socket.waitForConnected(5000);
    const Json presence{{"connectionCode", "heartbeat"},
                        {"usercode", usercode.toStdString()},
                        {"groupcode", school.toStdString()},
                        {"roomcode", "public_chatlist"},
                        {"state", "online"},
                        {"description", "admin commands"},
                        {"credential", credential.toStdString()}};
    socket.write(QByteArray::fromStdString(presence.dump()));
    socket.flush();
    ready = tixo::test::waitUntil([this] { return received.contains("REQINFO"); });
  }
  QTcpSocket socket;
  QByteArray received;
  bool connected = false;
  bool ready = false;
};

class AdminCommandsWalk : public AdminWalk {
 protected:
  void SetUp() override {
    AdminWalk::SetUp();
    tixo::platform::setFilePicker(&picker_);
  }
  void TearDown() override {
    tixo::platform::setFilePicker(nullptr);
    AdminWalk::TearDown();
  }

  // Signed in, the box window open on "조직관리".
  LayoutAdminManagerView* openManager() {
    school_ = signIn();
    EXPECT_TRUE(school_);
    if (!school_) return nullptr;
    LayoutNavigationFrame* frame = openBoxWindow(school_);
    EXPECT_NE(frame, nullptr);
    if (!frame) return nullptr;
    return openOrganisation(frame);
  }

  // "우리의 방 만들기" from the tree's panel menu; the new room once listed.
  RoomMainPtr makeRoom(LayoutAdminManagerView& view, const QString& roomName, int loads) {
    AdminRoomTree* tree = view.roomTree();
    rightClick(tree->viewport(), QPoint(40, tree->viewport()->height() - 8));
    EXPECT_TRUE(choose(QStringLiteral("우리의 방 만들기")));
    QLineEdit* name = popupField("admin_room_editor");
    EXPECT_NE(name, nullptr);
    if (!name) return nullptr;
    typeText(name, roomName);
    QTest::keyClick(name, Qt::Key_Return);
    RoomMainPtr room;
    tixo::test::waitUntil(
        [&] {
          for (const RoomMainPtr& r : view.state().adminRoomList)
            if (r->roomName == roomName) room = r;
          return room && settled(view, loads);
        },
        kLoadBound);
    EXPECT_TRUE(room);
    return room;
  }

  // The tree row of the room (member null) or of a member under it.
  static int treeRow(AdminRoomTree* tree, const RoomMainPtr& room, const QString& memberName = {}) {
    for (int i = 0; i < tree->rows().size(); ++i) {
      const auto& row = tree->rows()[i];
      if (row.room != room) continue;
      if (memberName.isEmpty() ? !row.member : row.member && row.member->userName == memberName) return i;
    }
    return -1;
  }

  // A picture file in the test's folder.
  QString writePicture(const QString& name, const char* format) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QString path = files_.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
  }

  // The visible widget of that object name, once it shows.
  static QWidget* shown(const QString& objectName) {
    QWidget* found = nullptr;
    tixo::test::waitUntil([&] {
      for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == objectName && w->isVisible()) found = w;
      return found != nullptr;
    });
    return found;
  }
  static QPushButton* buttonOf(QWidget* dialog, const QString& text) {
    if (!dialog) return nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }

  QTemporaryDir files_;
  tixo::platform::FakeFilePicker picker_;
  GroupMainPtr school_;
};

TEST_F(AdminCommandsWalk, ARoomsPictureIsPickedInAnyCaseUploadedAndAFileThatIsNoPictureChangesNothing) {
  LayoutAdminManagerView* view = openManager();
  ASSERT_NE(view, nullptr);
  const RoomMainPtr room = makeRoom(*view, QString::fromUtf8(kRoomName), 2);
  ASSERT_TRUE(room);
  AdminRoomTree* tree = view->roomTree();

  // A file named like a picture that does not read as one.
  const QString broken = files_.filePath(QStringLiteral("broken.png"));
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
  }
  picker_.setPaths({broken});
  const QString before = room->roomImage;
  const qsizetype snacksBefore = tixo::widgets::snackBarTexts().size();
  int row = treeRow(tree, room);
  ASSERT_GE(row, 0);
  rightClick(tree->viewport(), tree->rowRect(row).center());
  ASSERT_TRUE(choose(QStringLiteral("방 이미지 변경")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return tixo::widgets::snackBarTexts().size() > snacksBefore; }));
  EXPECT_EQ(tixo::widgets::snackBarTexts().last(), QString::fromUtf8(kPictureUnreadableText));
  EXPECT_EQ(room->roomImage, before);
  EXPECT_EQ(picker_.requests(), 1);

  // A real picture whose name ends in capitals is taken and uploaded.
  picker_.setPaths({writePicture(QStringLiteral("CLASS.PNG"), "PNG")});
  row = treeRow(tree, room);
  ASSERT_GE(row, 0);
  rightClick(tree->viewport(), tree->rowRect(row).center());
  ASSERT_TRUE(choose(QStringLiteral("방 이미지 변경")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return room->roomImage != before; }, kLoadBound));
  EXPECT_TRUE(room->roomImage.contains(QStringLiteral("type=room&"))) << room->roomImage.toStdString();
  EXPECT_TRUE(room->roomImageThumb.contains(QStringLiteral("type=roomthumb&")))
      << room->roomImageThumb.toStdString();
  EXPECT_EQ(picker_.requests(), 2);
  save(QStringLiteral("room_picture"));
}

TEST_F(AdminCommandsWalk, RenamingARoomShowsTheOldNameAsHintOnceClearedAndSendsTheNewName) {
  LayoutAdminManagerView* view = openManager();
  ASSERT_NE(view, nullptr);
  const RoomMainPtr room = makeRoom(*view, QString::fromUtf8(kRoomName), 2);
  ASSERT_TRUE(room);
  AdminRoomTree* tree = view->roomTree();
  const int row = treeRow(tree, room);
  ASSERT_GE(row, 0);
  rightClick(tree->viewport(), tree->rowRect(row).center());
  ASSERT_TRUE(choose(QStringLiteral("방 이름 변경")));
  QLineEdit* name = popupField("admin_room_editor");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QString::fromUtf8(kRoomName));
  name->clear();
  EXPECT_EQ(name->placeholderText(), QStringLiteral(" ") + QString::fromUtf8(kRoomName) + QString(16, u' '));
  save(QStringLiteral("rename_hint"));
  typeText(name, QStringLiteral("토론 모임방"));
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return room->roomName == QStringLiteral("토론 모임방"); }, kLoadBound));
}

TEST_F(AdminCommandsWalk, TheTreesMemberMenuAfterALongPressHasNoTakeOutEntry) {
  LayoutAdminManagerView* view = openManager();
  ASSERT_NE(view, nullptr);
  _LayoutAdminManagerViewState& state = view->state();
  state.treeController.expandAll();
  state.rebuild();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return settled(*view, 1); }));
  AdminRoomTree* tree = view->roomTree();
  int memberRow = -1;
  for (int i = 0; i < tree->rows().size() && memberRow < 0; ++i)
    if (tree->rows()[i].room && tree->rows()[i].member) memberRow = i;
  ASSERT_GE(memberRow, 0);
  tixo::test::spinEventLoop();
  const QPoint at = tree->rowRect(memberRow).center();

  // A right click offers the three entries.
  rightClick(tree->viewport(), at);
  ASSERT_NE(menuEntry(QStringLiteral("방 빼기")), nullptr);
  EXPECT_NE(menuEntry(QStringLiteral("방 추가")), nullptr);
  vekoContextMenu().close();
  ASSERT_TRUE(tixo::test::waitUntil([] { return !vekoContextMenu().isOpen(); }));

  // Held down, it opens by itself with two.
  QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
  ASSERT_NE(menuEntry(QStringLiteral("방 추가")), nullptr);
  EXPECT_NE(menuEntry(QStringLiteral("초대코드 생성")), nullptr);
  QStringList labels;
  for (auto* item : vekoContextMenu().currentMenu()->findChildren<tixo::widgets::PopupItemView*>())
    labels << item->accessibleName();
  EXPECT_FALSE(labels.contains(QStringLiteral("방 빼기"))) << labels.join('|').toStdString();
  EXPECT_EQ(labels.size(), 2) << labels.join('|').toStdString();
  QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
  vekoContextMenu().close();
}

TEST_F(AdminCommandsWalk, ADeletionTheServerRefusesSendsNoGroupTaskSaysSoAndReloads) {
  LayoutAdminManagerView* view = openManager();
  ASSERT_NE(view, nullptr);
  _LayoutAdminManagerViewState& state = view->state();
  const QString me = VEKO_INTERFACE_INSTANCE().userinfo->userCode;
  std::string error;
  auto& socket = VEKO_SOCKETSERVICE_INSTANCE();
  if (!socket.isConnected()) {
    ASSERT_TRUE(runStep(
        socket.sendInitialSignalToServer(school_->groupCode, QStringLiteral("admin commands")), &error))
        << error;
    ASSERT_TRUE(tixo::test::waitUntil([] { return VEKO_SOCKETSERVICE_INSTANCE().isConnected(); }));
  }

  // The two students' own connections to the relay.
  const QList<UserPtr> people = listed(school_->groupCode);
  const UserPtr first = memberNamed(people, QStringLiteral("강하준"));
  const UserPtr second = memberNamed(people, QStringLiteral("임도현"));
  ASSERT_TRUE(first && second);
  RelayListener firstListens(service_->socketPort(), first->userCode, school_->groupCode,
                             tixo::test::mintCredential(data_.path(), first->userCode));
  RelayListener secondListens(service_->socketPort(), second->userCode, school_->groupCode,
                              tixo::test::mintCredential(data_.path(), second->userCode));
  ASSERT_TRUE(firstListens.ready && secondListens.ready);

  const auto deleteFromGrid = [&](const QString& name) {
    AdminSheetGrid* grid = view->currentGrid();
    if (!grid) return false;
    int at = -1;
    for (int r = 0; r < grid->gridModel()->rowCount() && at < 0; ++r)
      if (grid->gridModel()->rowAt(r)->text(Field::username) == name) at = r;
    if (at < 0) return false;
    grid->gridModel()->setChecked(at, true);
    rightClick(grid->viewport(), grid->visualRect(grid->gridModel()->index(at, 0)).center());
    if (!choose(QStringLiteral("사용자 지우기"))) return false;
    QPushButton* yes = buttonOf(shown(QStringLiteral("admin_delete_question")), QStringLiteral("지우기"));
    if (!yes) return false;
    QTest::mouseClick(yes, Qt::LeftButton);
    return true;
  };

  // Taken: the deleted member hears of it.
  ASSERT_TRUE(deleteFromGrid(QStringLiteral("강하준")));
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return firstListens.received.contains("UPDATE_GROUPINFO"); }, kLoadBound))
      << firstListens.received.toStdString();

  // Her administrator right is taken back on the server; the screen does
  // not know yet.
  tixo::api::HttpPermissionHelper roles;
  ASSERT_TRUE(runStep(roles.assignGroupRole(me, school_->groupCode, QStringLiteral("admin"), me), &error)
                  .value_or(false))
      << error;
  ASSERT_TRUE(runStep(roles.revokeGroupRole(school_->groupCode, me, QStringLiteral("admin"), me), &error)
                  .value_or(false))
      << error;
  const int loads = state.loadsFinished;
  const qsizetype snacks = tixo::widgets::snackBarTexts().size();
  ASSERT_TRUE(deleteFromGrid(QStringLiteral("임도현")));
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return tixo::widgets::snackBarTexts().mid(snacks).contains(failedChangeText()); }, kLoadBound))
      << tixo::widgets::snackBarTexts().join('|').toStdString();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return settled(*view, loads + 1); }, kLoadBound));
  // The reload brings the member back, as the server still lists him.
  EXPECT_TRUE(state.userByCode(second->userCode));
  EXPECT_TRUE(memberNamed(listed(school_->groupCode), QStringLiteral("임도현")));
  // The client writes its socket queue in order: a task it sends now
  // reaches him after anything the refused deletion would have sent.
  tixo::detach(socket.sendSignal(Json{{"connectionCode", "mts"},
                                      {"usercode", me.toStdString()},
                                      {"groupcode", school_->groupCode.toStdString()},
                                      {"receivers", Json::array({second->userCode.toStdString()})},
                                      {"state", "online"},
                                      {"task", {{"taskcode", "AFTER_REFUSAL"}, {"data", Json::object()}}}}),
               QStringLiteral("marker"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return secondListens.received.contains("AFTER_REFUSAL"); }))
      << secondListens.received.toStdString();
  EXPECT_FALSE(secondListens.received.contains("UPDATE_GROUPINFO")) << secondListens.received.toStdString();
}

}  // namespace
