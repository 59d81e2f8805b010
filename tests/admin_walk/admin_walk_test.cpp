// The admin manager over the real localservice with its demo school.
//
// The walk: the demo teacher, an administrator of her school, taps the box
// button of her class room list's top bar; the box window's root starts
// from the argument that tap gave the multi-window facility and shows the
// navigation frame; she chooses "조직관리" on the rail and sees every member
// with their rooms, opens the sheet of "2학년 4반" from the room tree,
// narrows it with "2학년 -담임" and refreshes. Each step is saved at 720 and
// 1070 pixels wide into "screens/" beside the test program.
//
// Beside it, the screen over the same data: the temporary users joined once
// and drawn red, a number "null" shown empty, the status bar, a sheet opened
// twice, and a member who left a room gone from it after a refresh.

#include "admin_walk_support.h"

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
#include "support/demo_walk.h"
#include "support/fake_clock.h"
#include "support/wait.h"
#include "widgets/chatlist_routes.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"
#include "widgets/veko_nav_bar.h"

#include "admin/admin_bulk_dialog.h"
#include "admin/admin_command_rules.h"
#include "admin/admin_person_dialog.h"
#include "platform/file_picker.h"
#include "state/model_room_pool_wrappers.h"
#include "support/dialogs.h"
#include "widgets/context_menu.h"
#include "widgets/popup_item.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace two_clients;
using namespace tixo::admin;
using tixo::Json;
using namespace admin_walk;

namespace {

TEST_F(AdminWalk, TheTeacherSeesHerSchoolOpensARoomSheetNarrowsItAndRefreshes) {
  const GroupMainPtr school = signIn();
  ASSERT_TRUE(school);
  LayoutNavigationFrame* frame = openBoxWindow(school);
  ASSERT_NE(frame, nullptr);
  LayoutAdminManagerView* view = openOrganisation(frame);
  ASSERT_NE(view, nullptr);
  _LayoutAdminManagerViewState& state = view->state();

  // Every member and every invited user, with their rooms.
  QSet<QString> expected;
  for (const UserPtr& u : listed(school->groupCode))
    if (u->resultCode != QStringLiteral("1")) expected.insert(u->userCode);
  AdminSheetGrid* all = view->currentGrid();
  ASSERT_NE(all, nullptr);
  QSet<QString> shown;
  for (const GridRowPtr& r : all->gridModel()->rows()) shown.insert(r->text(Field::usercode));
  EXPECT_EQ(shown, expected);
  EXPECT_GE(shown.size(), 19);
  EXPECT_EQ(view->statusBar()->text(), QStringLiteral("0 / %1").arg(shown.size()));
  GridRowPtr teacher;
  for (const GridRowPtr& r : all->gridModel()->rows())
    if (r->text(Field::username) == QStringLiteral("김하늘")) teacher = r;
  ASSERT_TRUE(teacher);
  QStringList chips;
  for (const QString& code : roomCodesOf(teacher->text(Field::room)))
    if (const RoomMainPtr room = state.lastRoomByCode(code)) chips << room->roomName;
  EXPECT_EQ(chips, (QStringList{"2학년 3반", "교무실", "2학년 학부모방"}));
  save(QStringLiteral("all_members"));

  // The tree lists the rooms by name; a tap on "2학년 4반" opens its sheet.
  AdminRoomTree* tree = view->roomTree();
  int classRow = -1;
  for (int i = 0; i < tree->rows().size(); ++i)
    if (tree->rows()[i].room && tree->rows()[i].room->roomName == QStringLiteral("2학년 4반")) classRow = i;
  ASSERT_GE(classRow, 0);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->rowRect(classRow).center());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return settled(*view, 1) && state.sheetTabs.size() == 2; }));
  EXPECT_EQ(state.sheetTabs[1].title, QStringLiteral("2학년 4반"));
  EXPECT_EQ(state.currentSheetIndex, 1);
  const QStringList classMembers = namesOf(view->currentGrid()->gridModel()->rows());
  for (const char* name : {"이도윤", "강하준", "윤서아", "임도현", "송하은", "강하준 보호자", "배유나"})
    EXPECT_TRUE(classMembers.contains(QString::fromUtf8(name))) << name;
  // Its expander shows its members under it, the last one closing the line.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->expanderRect(classRow).center());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return settled(*view, 1); }));
  ASSERT_GT(tree->rows().size(), classRow + 7);
  EXPECT_TRUE(tree->rows()[classRow].expanded);
  EXPECT_EQ(tree->rows()[classRow + 1].kind, tree::RowKind::member);
  EXPECT_TRUE(tree->rows()[classRow + 7].isLast);
  save(QStringLiteral("room_sheet"));

  // "2학년 -담임": the homeroom teacher goes, the rest of the class stays.
  QPlainTextEdit* field = view->functionBar()->searchField();
  field->setFocus();
  typeText(field, QStringLiteral("2학년 -담임"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return settled(*view, 1); }));
  const QStringList narrowed = namesOf(view->currentGrid()->gridModel()->rows());
  EXPECT_FALSE(narrowed.contains(QStringLiteral("이도윤")));
  for (const char* name : {"강하준", "윤서아", "임도현", "송하은", "배유나"})
    EXPECT_TRUE(narrowed.contains(QString::fromUtf8(name))) << name;
  EXPECT_EQ(view->statusBar()->text(), QStringLiteral("0 / %1").arg(narrowed.size()));
  save(QStringLiteral("narrowed"));

  // 새로고침: the same two sheets, the room sheet current, still narrowed.
  QTest::mouseClick(view->functionBar()->refreshButton(), Qt::LeftButton);
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return settled(*view, 2) && state.sheetTabs.size() == 2; }, kLoadBound));
  EXPECT_EQ(state.sheetTabs[0].title, QStringLiteral("전체 구성원"));
  EXPECT_EQ(state.sheetTabs[1].title, QStringLiteral("2학년 4반"));
  EXPECT_EQ(state.currentSheetIndex, 1);
  EXPECT_EQ(namesOf(view->currentGrid()->gridModel()->rows()), narrowed);
  EXPECT_EQ(field->toPlainText(), QStringLiteral("2학년 -담임"));
  save(QStringLiteral("refreshed"));
}

TEST_F(AdminWalk, TheDemoSchoolsTemporaryUsersJoinOnceAndAMemberWhoLeftARoomIsGoneAfterARefresh) {
  const GroupMainPtr school = signIn();
  ASSERT_TRUE(school);
  LayoutNavigationFrame* frame = openBoxWindow(school);
  ASSERT_NE(frame, nullptr);
  LayoutAdminManagerView* view = openOrganisation(frame);
  ASSERT_NE(view, nullptr);
  _LayoutAdminManagerViewState& state = view->state();

  // The invited users: each once, drawn red; the one imported without a
  // number shows an empty cell and keeps "" in its record.
  QStringList temporary;
  for (const GridRowPtr& r : state.memberRows)
    if (r->isTemporary()) temporary << r->text(Field::username);
  std::sort(temporary.begin(), temporary.end());
  EXPECT_EQ(temporary, (QStringList{"배유나", "서민재", "윤서아 보호자"}));
  QStringList codes;
  for (const UserPtr& u : state.adminUserList) codes << u->userCode;
  EXPECT_EQ(codes.removeDuplicates(), 0);
  GridRowPtr imported;
  for (const GridRowPtr& r : state.memberRows)
    if (r->text(Field::username) == QStringLiteral("배유나")) imported = r;
  ASSERT_TRUE(imported);
  EXPECT_TRUE(imported->text(Field::usernumber).isEmpty());
  EXPECT_EQ(imported->userinfo()["usernumber"], "");
  EXPECT_TRUE(state.userByCode(imported->text(Field::usercode))->userNumber.isEmpty());
  EXPECT_EQ(view->statusBar()->text(), QStringLiteral("0 / %1").arg(state.memberRows.size()));
  // Their rooms count: the invited student sits in 2학년 4반 and 과학 동아리.
  RoomMainPtr science;
  for (const RoomMainPtr& r : state.adminRoomList)
    if (r->roomName == QStringLiteral("과학 동아리")) science = r;
  ASSERT_TRUE(science);
  QStringList scienceNames;
  for (const UserPtr& u : science->members) scienceNames << u->userName;
  EXPECT_TRUE(scienceNames.contains(QStringLiteral("배유나")));
  // 5 members, 1 of them invited: 80 %.
  EXPECT_EQ(view->roomTree()->roomTexts(science).rate.text, QStringLiteral(" 80%"));
  // The empty room: its name alone.
  RoomMainPtr library;
  for (const RoomMainPtr& r : state.adminRoomList)
    if (r->roomName == QStringLiteral("도서부")) library = r;
  ASSERT_TRUE(library);
  EXPECT_TRUE(view->roomTree()->roomTexts(library).empty);

  // Opening the all-members sheet again selects it.
  state.openAllContentsSheet();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return settled(*view, 1); }));
  EXPECT_EQ(state.sheetTabs.size(), 1);

  // 정민서 leaves the science club (another administrator's change).
  UserPtr leaving;
  for (const UserPtr& u : science->members)
    if (u->userName == QStringLiteral("정민서")) leaving = u;
  ASSERT_TRUE(leaving);
  const Json change =
      Json::array({Json{{"editor", VEKO_INTERFACE_INSTANCE().userinfo->userCode.toStdString()},
                        {"roomcode", science->roomCode.toStdString()},
                        {"userroomour", ""},
                        {"groupcode", school->groupCode.toStdString()},
                        {"usercode", leaving->userCode.toStdString()},
                        {"del_yn", "Y"},
                        {"message", ""}}});
  std::string error;
  tixo::api::HttpHelper helper;
  ASSERT_TRUE(
      runStep(helper.updateUserRoomInformation(QByteArray::fromStdString(tixo::jsonText(change))), &error))
      << error;
  tixo::detach(state.REFRESH_ALL(), QStringLiteral("walk refresh"));
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return settled(*view, 2) && !state.sheetTabs.isEmpty(); }, kLoadBound));
  RoomMainPtr after = state.firstRoomByCode(science->roomCode);
  ASSERT_TRUE(after);
  QStringList afterNames;
  for (const UserPtr& u : after->members) afterNames << u->userName;
  EXPECT_FALSE(afterNames.contains(QStringLiteral("정민서")));
  EXPECT_EQ(afterNames.size(), scienceNames.size() - 1);
  for (const GridRowPtr& r : state.memberRows) EXPECT_FALSE(r->checked);
}

TEST_F(AdminWalk, TheTeacherMakesARoomSeatsMembersTakesOneOutSetsADepartmentAndIssuesInviteCodes) {
  const GroupMainPtr school = signIn();
  ASSERT_TRUE(school);
  LayoutNavigationFrame* frame = openBoxWindow(school);
  ASSERT_NE(frame, nullptr);
  LayoutAdminManagerView* view = openOrganisation(frame);
  ASSERT_NE(view, nullptr);
  _LayoutAdminManagerViewState& state = view->state();
  const QString me = VEKO_INTERFACE_INSTANCE().userinfo->userCode;

  // The panel menu under the tree's rows: "우리의 방 만들기", a name, Enter.
  AdminRoomTree* tree = view->roomTree();
  rightClick(tree->viewport(), QPoint(40, tree->viewport()->height() - 8));
  ASSERT_TRUE(choose(QStringLiteral("우리의 방 만들기")));
  QLineEdit* name = popupField("admin_room_editor");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->placeholderText(), QStringLiteral(" 방 이름 입력") + QString(16, u' '));
  typeText(name, QStringLiteral("새 모임방"));
  QTest::keyClick(name, Qt::Key_Return);
  RoomMainPtr room;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        for (const RoomMainPtr& r : state.adminRoomList)
          if (r->roomName == QStringLiteral("새 모임방")) room = r;
        return room && settled(*view, 2);
      },
      kLoadBound));
  save(QStringLiteral("new_room"));

  // She checks herself and two students on the all-members sheet and adds
  // them to the room from the grid's menu.
  state.onSheetTabTapped(0);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return settled(*view, 2); }));
  AdminSheetGrid* grid = view->currentGrid();
  ASSERT_NE(grid, nullptr);
  QStringList seated;
  int lastRow = -1;
  for (int r = 0; r < grid->gridModel()->rowCount(); ++r) {
    const GridRowPtr row = grid->gridModel()->rowAt(r);
    const QString who = row->text(Field::username);
    if (who == QStringLiteral("김하늘") || who == QStringLiteral("강하준") ||
        who == QStringLiteral("임도현")) {
      grid->gridModel()->setChecked(r, true);
      seated << row->text(Field::usercode);
      lastRow = r;
    }
  }
  ASSERT_EQ(seated.size(), 3);
  rightClick(grid->viewport(), grid->visualRect(grid->gridModel()->index(lastRow, 0)).center());
  ASSERT_NE(menuEntry(QStringLiteral("사용자 지우기")), nullptr);
  // The menu shows with its entries: the one it must not have is looked
  // for at once (waiting for it would only run out the bound).
  EXPECT_EQ(shownMenuEntry(QStringLiteral("방 빼기")), nullptr);
  ASSERT_TRUE(choose(QStringLiteral("방 추가")));
  ASSERT_TRUE(choose(QStringLiteral("새 모임방")));
  // Once the server took it, the room is in her own public room list.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return VEKO_INTERFACE_INSTANCE().chatDataPublic.find(room->roomCode) != nullptr; }, kLoadBound));
  for (const QString& code : seated) EXPECT_TRUE(room->memberCodes.contains(code)) << code.toStdString();
  EXPECT_TRUE(tixo::widgets::snackBarTexts().last().contains(
      QStringLiteral("3명을\n \"새 모임방\"방에 추가했습니다.")));
  for (const GridRowPtr& r : state.memberRows) EXPECT_FALSE(r->checked);

  // From the tree's member menu she takes 임도현 out again.
  state.treeController.expandAll();
  state.rebuild();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return settled(*view, 2); }));
  int memberRow = -1;
  for (int i = 0; i < tree->rows().size(); ++i)
    if (tree->rows()[i].room == room && tree->rows()[i].member &&
        tree->rows()[i].member->userName == QStringLiteral("임도현"))
      memberRow = i;
  ASSERT_GE(memberRow, 0);
  rightClick(tree->viewport(), tree->rowRect(memberRow).center());
  ASSERT_TRUE(choose(QStringLiteral("방 빼기")));
  const QString taken = tree->rows()[memberRow].member->userCode;
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !room->memberCodes.contains(taken); }, kLoadBound));
  save(QStringLiteral("seated"));

  // Two staff members, one department: 김하늘's cell first takes 박서준's
  // department, then "부서 직접입력" gives both "행정실".
  state.setGridRowsCheckState();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return settled(*view, 2); }));
  grid = view->currentGrid();
  int first = -1, second = -1;
  for (int r = 0; r < grid->gridModel()->rowCount(); ++r) {
    const GridRowPtr row = grid->gridModel()->rowAt(r);
    if (row->member() && row->member()->userType == QStringLiteral("1") && !row->isTemporary()) {
      if (first < 0)
        first = r;
      else if (second < 0)
        second = r;
    }
  }
  ASSERT_GE(second, 0);
  int deptColumn = -1;
  for (int c = 0; c < grid->gridModel()->columnCount(); ++c)
    if (grid->gridModel()->columnAt(c)->field == Field::userdept) deptColumn = c;
  ASSERT_GE(deptColumn, 0);
  const GridRowPtr firstRow = grid->gridModel()->rowAt(first);
  const GridRowPtr secondRow = grid->gridModel()->rowAt(second);
  ASSERT_TRUE(grid->gridModel()->setData(grid->gridModel()->index(second, deptColumn),
                                         firstRow->text(Field::userdept), Qt::EditRole));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return secondRow->state == RowState::updated; }, kLoadBound));
  grid->gridModel()->setChecked(first, true);
  grid->gridModel()->setChecked(second, true);
  rightClick(grid->viewport(), grid->visualRect(grid->gridModel()->index(second, 0)).center());
  ASSERT_TRUE(choose(QStringLiteral("부서 직접입력")));
  QLineEdit* dept = popupField("admin_field_editor");
  ASSERT_NE(dept, nullptr);
  dept->clear();
  typeText(dept, QStringLiteral("행정실"));
  QTest::keyClick(dept, Qt::Key_Return);
  EXPECT_EQ(firstRow->text(Field::userdept), QStringLiteral("행정실"));
  EXPECT_EQ(secondRow->text(Field::userdept), QStringLiteral("행정실"));
  EXPECT_TRUE(state.deptList.contains(QStringLiteral("행정실")));
  const QString firstCode = firstRow->text(Field::usercode);
  const QString secondCode = secondRow->text(Field::usercode);
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        int both = 0;
        for (const UserPtr& u : listed(school->groupCode))
          if ((u->userCode == firstCode || u->userCode == secondCode) &&
              u->userDept == QStringLiteral("행정실"))
            ++both;
        return both == 2;
      },
      kLoadBound));

  // The room menu's invite entry: a new "신규 초대코드" sheet with the codes.
  state.setGridRowsCheckState();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return settled(*view, 2); }));
  int roomRow = -1;
  for (int i = 0; i < tree->rows().size(); ++i)
    if (tree->rows()[i].room == room && !tree->rows()[i].member) roomRow = i;
  ASSERT_GE(roomRow, 0);
  const qsizetype sheetsBefore = state.sheetTabs.size();
  rightClick(tree->viewport(), tree->rowRect(roomRow).center());
  // A room with members is not deleted: the notice, the menu stays open.
  ASSERT_TRUE(choose(QStringLiteral("방 삭제")));
  EXPECT_TRUE(vekoContextMenu().isOpen());
  // Her room changes each bring a room sync from the service, still coming
  // in; one answered before the taking out may show the room with three
  // members for a while, until the sync after it arrives.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return room->members.size() == 2; }))
      << "the room has " << room->members.size() << " members";
  const QList<UserPtr> members = room->members;
  ASSERT_EQ(members.size(), 2);
  tixo::test::spinEventLoop();
  QPushButton* ok = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == QStringLiteral("admin_room_not_empty") && w->isVisible())
        for (QPushButton* b : w->findChildren<QPushButton*>())
          if (b->text() == QStringLiteral("확인")) ok = b;
    return ok != nullptr;
  }));
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_TRUE(state.firstRoomByCode(room->roomCode));
  ASSERT_TRUE(choose(roomInviteLabel(members)));
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return state.sheetTabs.size() == sheetsBefore + 1 && settled(*view, 2); }, kLoadBound));
  EXPECT_EQ(state.sheetTabs.last().title, QStringLiteral("신규 초대코드"));
  EXPECT_EQ(state.currentSheetIndex, int(state.sheetTabs.size()) - 1);
  ASSERT_NE(view->currentGrid(), nullptr);
  EXPECT_EQ(view->currentGrid()->gridModel()->rowCount(), 2);
  for (int r = 0; r < 2; ++r)
    EXPECT_FALSE(view->currentGrid()->gridModel()->rowAt(r)->text(Field::code).isEmpty());
  save(QStringLiteral("invite_codes"));
  (void)me;
}

}  // namespace

namespace {

// The dialog of that name in front.
bool inFront(const char* name) {
  return tixo::test::waitUntil([&] {
    QDialog* d = tixo::test::frontDialog();
    return d && d->objectName() == QLatin1String(name);
  });
}

}  // namespace

TEST_F(AdminWalk, TheTeacherAddsAPersonByHandAndRegistersTheDemoRoster) {
  const GroupMainPtr school = signIn();
  ASSERT_NE(school, nullptr);
  LayoutNavigationFrame* frame = openBoxWindow(school);
  ASSERT_NE(frame, nullptr);
  LayoutAdminManagerView* view = openOrganisation(frame);
  ASSERT_NE(view, nullptr);
  auto* bar = view->findChild<AdminFunctionBar*>();
  ASSERT_NE(bar, nullptr);

  // One person by hand: "추가", the name and type, "만들기", the alert.
  QTest::mouseClick(bar->personAddButton(), Qt::LeftButton);
  PersonAddDialog* person = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    person = window_->findChild<PersonAddDialog*>();
    return person && person->isVisible();
  }));
  typeText(person->fieldOf(QStringLiteral("이름:"))->field(), QStringLiteral("한가람"));
  typeText(person->fieldOf(QStringLiteral("유형:"))->field(), QStringLiteral("학생"));
  QTest::mouseClick(person->createButton(), Qt::LeftButton);
  ASSERT_TRUE(inFront("admin_person_created"));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
  ASSERT_TRUE(tixo::test::waitForNoDialog());
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return namesOf(view->state().sheetRows.value(0)).contains(QStringLiteral("한가람")); },
      kLoadBound));
  save(QStringLiteral("person_added"));

  // The demo roster, after reading the confirmation.
  QTest::mouseClick(bar->personAddButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    person = window_->findChild<PersonAddDialog*>();
    return person && person->isVisible() && person->bulkButton();
  }));
  QTest::mouseClick(person->bulkButton(), Qt::LeftButton);
  BulkUploadDialog* bulk = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    bulk = window_->findChild<BulkUploadDialog*>();
    return bulk && bulk->isVisible();
  }));
  QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::chooseInFileDialog(QStringLiteral(TIXO_BINARY_DIR "/demo_media/demo_roster.xlsx")));
  ASSERT_TRUE(inFront("admin_upload_confirm"));
  EXPECT_TRUE(tixo::test::describe(tixo::test::frontDialog())
                  .text.contains(QStringLiteral("업로드 정보 (교직원 4 명), (학생 8 명)")));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
  ASSERT_TRUE(tixo::test::waitForNoDialog(kLoadBound));
  const bool shown = tixo::test::waitUntil(
      [&] {
        return settled(*view, 1) &&
               namesOf(view->state().sheetRows.value(0)).contains(QStringLiteral("데모 가온"));
      },
      kLoadBound);
  if (!shown) {
    QStringList names;
    for (const UserPtr& u : view->state().adminUserList) names << u->userName;
    ADD_FAILURE() << "tabs " << view->state().sheetTabs.size() << " users " << names.join(',').toStdString();
  }
  ASSERT_TRUE(shown);
  bool listedThere = false;
  for (const UserPtr& u : listed(school->groupCode))
    listedThere |= u->userName == QStringLiteral("데모 한결");
  EXPECT_TRUE(listedThere);

  // The rooms the confirmation promised: the roster's rooms are the
  // school's public rooms now, and each new member's room cell names them by
  // code, as the tree seats her under them.
  QHash<QString, QString> publicRooms;  // code -> name
  for (const RoomMainPtr& room : view->state().adminRoomList)
    if (room && room->roomType == QLatin1String("1") && !room->isDeleted)
      publicRooms.insert(room->roomCode, room->roomName);
  EXPECT_TRUE(publicRooms.values().contains(QStringLiteral("2학년 4반")))
      << publicRooms.values().join(',').toStdString();
  UserPtr gaon;
  for (const UserPtr& u : listed(school->groupCode))
    if (u->userName == QStringLiteral("데모 가온")) gaon = u;
  ASSERT_TRUE(gaon);
  const QStringList cells = gaon->userRoomOur.split(u',', Qt::SkipEmptyParts);
  ASSERT_FALSE(cells.isEmpty());
  for (const QString& code : cells)
    EXPECT_TRUE(publicRooms.contains(code)) << "room cell " << gaon->userRoomOur.toStdString();
  EXPECT_TRUE(std::any_of(cells.cbegin(), cells.cend(), [&](const QString& code) {
    return publicRooms.value(code) == QStringLiteral("2학년 4반");
  }));
  view->state().treeController.expandAll();
  view->state().rebuild();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return settled(*view, 1); }));
  bool seatedInTree = false;
  for (const auto& row : view->roomTree()->rows())
    seatedInTree |= row.room && row.member && row.member->userName == QStringLiteral("데모 가온") &&
                    row.room->roomName == QStringLiteral("2학년 4반");
  EXPECT_TRUE(seatedInTree);
  save(QStringLiteral("roster_registered"));
}
