// The admin manager screen over a scripted server: the data load and its
// join, the sheets (open, select, close), the status bar, the full reload,
// a failed load, the grid's cells and room chips, the function bar's widths
// and calls from other windows. Each screen is saved into "screens/" beside
// the test program at 720 and 1070 pixels wide.

#include "admin_screen_fixture.h"

#include "admin/admin_command_rules.h"
#include "admin/admin_member_commands.h"
#include "admin/admin_room_commands.h"
#include "platform/file_picker.h"
#include "support/dialogs.h"
#include "widgets/context_menu.h"
#include "widgets/popup_item.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace admin_screen_test;

TEST_F(AdminScreen, TheLoadJoinsMembersTemporaryUsersAndRooms) {
  open();
  // The temporary user 78 is a member already: once; 90 joins the members.
  QStringList codes;
  for (const UserPtr& u : state().adminUserList) codes << u->userCode;
  EXPECT_EQ(codes.count(QStringLiteral("78")), 1);
  EXPECT_TRUE(codes.contains(QStringLiteral("90")));
  EXPECT_EQ(state().tempUserList.size(), 2);
  // The support user has no row.
  EXPECT_EQ(codesOf(state().memberRows), (QStringList{"78", "77", "79", "90"}));
  // Rooms by name; a deleted entry and an unknown user make no member; the
  // temporary record of 78 still seats 78 in 다 방; a record without its
  // room code counts for its rooms.
  QStringList names;
  for (const RoomMainPtr& r : state().adminRoomList) names << r->roomName;
  EXPECT_EQ(names, (QStringList{"가 방", "나 방", "다 방"}));
  EXPECT_EQ(membersOf(QStringLiteral("가 방")), (QStringList{"78", "77"}));
  EXPECT_EQ(membersOf(QStringLiteral("나 방")), (QStringList{"90"}));
  EXPECT_EQ(membersOf(QStringLiteral("다 방")), (QStringList{"78", "79"}));
  // The choices: the three role labels; departments and subjects of the staff only.
  EXPECT_EQ(state().userTypeList, (QStringList{"교직원", "일반", "학생"}));
  EXPECT_EQ(state().deptList, (QStringList{"", "교무부", "체육부"}));
  EXPECT_EQ(state().subjectList, (QStringList{"", "과학", "국어", "체육"}));

  // The number "null": an empty cell, and empty in the record.
  ASSERT_TRUE(rowOf(QStringLiteral("78")));
  EXPECT_EQ(rowOf(QStringLiteral("78"))->text(Field::usernumber), QString());
  EXPECT_EQ(state().userByCode(QStringLiteral("78"))->userNumber, QString());
  EXPECT_EQ(rowOf(QStringLiteral("78"))->userinfo()["usernumber"], "");
  // The temporary user's row is drawn red; a member's is not.
  EXPECT_TRUE(rowOf(QStringLiteral("90"))->isTemporary());
  EXPECT_FALSE(rowOf(QStringLiteral("77"))->isTemporary());
  EXPECT_EQ(rowOf(QStringLiteral("77"))->text(Field::insertdate),
            QStringLiteral("2024년 3월 5일 오전 10시0분"));

  // The all-members sheet is open and current; the status bar counts its rows.
  ASSERT_EQ(state().sheetTabs.size(), 1);
  EXPECT_EQ(state().sheetTabs[0].title, QStringLiteral("전체 구성원"));
  EXPECT_EQ(view_->statusBar()->text(), QStringLiteral("0 / 4"));
  EXPECT_EQ(view_->sheetTabs().size(), 1);
  // The tree's root opened with the first load.
  ASSERT_GE(view_->roomTree()->rows().size(), 4);
  EXPECT_TRUE(view_->roomTree()->rows()[0].expanded);
  save(QStringLiteral("all_members"));
}

TEST_F(AdminScreen, OpeningASheetAgainSelectsItAndClosingMakesTheFirstCurrent) {
  open();
  RoomMainPtr roomB;
  for (const RoomMainPtr& r : state().adminRoomList)
    if (r->roomCode == QStringLiteral("23")) roomB = r;
  ASSERT_TRUE(roomB);
  state().openRoomSheetByTitle(roomB);
  settle();
  ASSERT_EQ(state().sheetTabs.size(), 2);
  EXPECT_EQ(state().currentSheetIndex, 1);
  EXPECT_EQ(codesOf(view_->currentGrid()->gridModel()->rows()), (QStringList{"78", "79"}));
  EXPECT_EQ(state().sheetTabColors[1].rgba(), kTabCurrent);
  EXPECT_EQ(state().sheetTabColors[0].rgba(), kTabOther);
  // The all-members sheet again: selected, not added; check marks do not carry over.
  rowOf(QStringLiteral("78"))->checked = true;
  state().openAllContentsSheet();
  settle();
  EXPECT_EQ(state().sheetTabs.size(), 2);
  EXPECT_EQ(state().currentSheetIndex, 0);
  EXPECT_FALSE(rowOf(QStringLiteral("78"))->checked);
  EXPECT_EQ(view_->currentGrid(), view_->grid(0));
  // The tree finds a room's sheet by its title.
  state().openRoomSheetByTitle(roomB);
  settle();
  EXPECT_EQ(state().sheetTabs.size(), 2);
  EXPECT_EQ(state().currentSheetIndex, 1);
  save(QStringLiteral("room_sheet"));

  // A tab that is not there closes nothing.
  state().deleteTab(7);
  settle();
  EXPECT_EQ(state().sheetTabs.size(), 2);
  // Closing the current room sheet: the first sheet is current.
  state().deleteTab(1);
  settle();
  EXPECT_EQ(state().sheetTabs.size(), 1);
  EXPECT_EQ(state().sheetTabColors.size(), 1);
  EXPECT_EQ(state().currentSheetIndex, 0);
  EXPECT_EQ(view_->currentGrid(), view_->grid(0));
  EXPECT_EQ(view_->statusBar()->text(), QStringLiteral("0 / 4"));
  // Closing the last: the group's name and an empty status bar.
  state().deleteTab(0);
  settle();
  EXPECT_TRUE(state().sheetTabs.isEmpty());
  EXPECT_TRUE(view_->showsGroupName());
  EXPECT_EQ(view_->groupNamePage()->text(), QStringLiteral("한빛중"));
  EXPECT_TRUE(view_->statusBar()->text().isEmpty());
  save(QStringLiteral("no_sheet"));
}

TEST_F(AdminScreen, ASheetWhoseListsAreShorterLosesItsTabAndColourOnly) {
  open();
  state().openSheet(QStringLiteral("신규 초대코드"), QString());
  settle();
  ASSERT_EQ(state().sheetTabs.size(), 2);
  // As if the sheet's grid had not been built yet.
  state().sheetColumns.removeLast();
  state().sheetRows.removeLast();
  state().sheetGridManagers.removeLast();
  state().deleteTab(1);
  settle();
  EXPECT_EQ(state().sheetTabs.size(), 1);
  EXPECT_EQ(state().sheetTabColors.size(), 1);
  EXPECT_EQ(state().sheetColumns.size(), 1);
  EXPECT_EQ(state().sheetRows.size(), 1);
  EXPECT_EQ(state().sheetTabs[0].title, QStringLiteral("전체 구성원"));
}

TEST_F(AdminScreen, RefreshKeepsTheSheetsAndTheCurrentOneWithNothingChecked) {
  open();
  RoomMainPtr roomA = state().firstRoomByCode(QStringLiteral("21"));
  state().openRoomSheetByTitle(roomA);
  settle();
  state().openSheet(QStringLiteral("신규 초대코드"), QString());
  settle();
  view_->grid(1)->gridModel()->setChecked(0, true);
  settle();
  state().onSheetTabTapped(1);
  settle();
  view_->grid(1)->gridModel()->setChecked(1, true);
  settle();
  EXPECT_EQ(view_->statusBar()->text(), QStringLiteral("1 / 2"));
  const QList<TapInfo> before = state().sheetTabs;
  server_.clearRequests();
  QTest::mouseClick(view_->functionBar()->refreshButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return ready(2) && state().sheetTabs.size() == 3; }));
  settle();
  EXPECT_EQ(state().sheetTabs, before);
  EXPECT_EQ(state().currentSheetIndex, 1);
  EXPECT_EQ(view_->currentGrid(), view_->grid(1));
  EXPECT_EQ(state().sheetTabColors[1].rgba(), kTabCurrent);
  for (const GridRowPtr& r : state().memberRows) EXPECT_FALSE(r->checked);
  EXPECT_EQ(view_->statusBar()->text(), QStringLiteral("0 / 2"));
  // The library lists were refreshed first.
  EXPECT_FALSE(server_.requestsTo("/getroomourgroup").isEmpty());
  EXPECT_EQ(server_.requestsTo("/getgroupusertempGzip").size(), 2);

  // A second refresh while one runs changes nothing: one more load, the same sheets.
  tixo::detach(state().REFRESH_ALL(), QStringLiteral("test refresh"));
  tixo::detach(state().REFRESH_ALL(), QStringLiteral("test refresh again"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return ready(3) && state().sheetTabs.size() == 3; }));
  // The point: no further load comes in this time.
  tixo::test::runEventLoopFor(300ms);
  EXPECT_EQ(state().loadsFinished, 3);
  EXPECT_EQ(state().sheetTabs, before);
  EXPECT_EQ(state().currentSheetIndex, 1);
}

TEST_F(AdminScreen, AFailedLoadKeepsTheSheetsShownAndSaysSo) {
  open();
  RoomMainPtr roomA = state().firstRoomByCode(QStringLiteral("21"));
  state().openRoomSheetByTitle(roomA);
  settle();
  EXPECT_FALSE(view_->failureNotice()->isVisible());
  server_.setAnswer("/getgroupuserbulkGzip", FakeAnswer::json(R"({"error":"busy"})", 503));
  tixo::detach(state().REFRESH_ALL(), QStringLiteral("test refresh"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return ready(2) && state().sheetTabs.size() == 2; }));
  settle();
  EXPECT_TRUE(state().loadFailed);
  EXPECT_TRUE(view_->failureNotice()->isVisible());
  EXPECT_EQ(state().memberRows.size(), 4);
  EXPECT_EQ(state().currentSheetIndex, 1);
  EXPECT_EQ(codesOf(view_->currentGrid()->gridModel()->rows()), (QStringList{"78", "77"}));
  save(QStringLiteral("failed_load"));
  // The next load that answers clears the notice.
  server_.setAnswer("/getgroupuserbulkGzip", FakeAnswer::gzipJson(membersAnswer()));
  tixo::detach(state().REFRESH_ALL(), QStringLiteral("test refresh"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return ready(3); }));
  settle();
  EXPECT_FALSE(state().loadFailed);
  EXPECT_FALSE(view_->failureNotice()->isVisible());
}

TEST_F(AdminScreen, RoomChipsFollowTheSheetAndTheirIconsStartTheRoomCommands) {
  open();
  AdminSheetGrid* grid = view_->currentGrid();
  const int roomColumn = [&] {
    for (int c = 0; c < grid->gridModel()->columnCount(); ++c)
      if (grid->gridModel()->columnAt(c)->field == Field::room) return c;
    return -1;
  }();
  ASSERT_GE(roomColumn, 0);
  // Fitted on load, the room column tripled.
  EXPECT_EQ(grid->columnWidth(roomColumn), AdminSheetGrid::kDefaultColumnWidth * 3);
  const auto layoutOf = [&](AdminSheetGrid* g, const QString& code) {
    for (int r = 0; r < g->gridModel()->rowCount(); ++r) {
      if (g->gridModel()->rowAt(r)->text(Field::usercode) != code) continue;
      const QModelIndex index = g->gridModel()->index(r, roomColumn);
      return std::make_pair(g->roomLayout(index, g->visualRect(index)), index);
    }
    return std::make_pair(RoomCellLayout{}, QModelIndex());
  };
  // On the all-members sheet every chip is blue.
  auto [all, allIndex] = layoutOf(grid, QStringLiteral("77"));
  ASSERT_EQ(all.chips.size(), 2);
  EXPECT_EQ(all.chips[0].name, QStringLiteral("가 방"));
  EXPECT_EQ(all.chips[1].name, QStringLiteral("나 방"));
  EXPECT_TRUE(all.chips[0].accent && all.chips[1].accent);
  EXPECT_FALSE(all.addIconAccent);

  // A tap on the add icon opens the room picker; a chip's close button
  // takes the member out of that room at once.
  server_.setAnswer("/updateuserroominformation", FakeAnswer::json(R"({"result":"ok"})"));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, all.addIcon.center().toPoint());
  ASSERT_TRUE(tixo::test::waitUntil([] { return vekoContextMenu().isOpen(); }));
  vekoContextMenu().close();
  ASSERT_TRUE(tixo::test::waitUntil([] { return !vekoContextMenu().isOpen(); }));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, all.chips[1].close.center().toPoint());
  EXPECT_EQ(state().memberRowByCode(QStringLiteral("77"))->text(Field::room), QStringLiteral("21"));
  ASSERT_FALSE(tixo::widgets::snackBarTexts().isEmpty());
  EXPECT_TRUE(
      tixo::widgets::snackBarTexts().last().contains(QStringLiteral("\"나 방\" 방에서 내보냈습니다..")));
  settle();

  // On the sheet of 가 방 its own chip is blue.
  state().openRoomSheetByTitle(state().firstRoomByCode(QStringLiteral("21")));
  settle();
  auto [room, roomIndex] = layoutOf(view_->currentGrid(), QStringLiteral("77"));
  ASSERT_EQ(room.chips.size(), 1);
  EXPECT_TRUE(room.chips[0].accent);
  (void)allIndex;
  (void)roomIndex;
}

// She adds herself to a room and takes herself out again before the server
// answered the addition: the removal goes out only after that answer, so the
// service takes the two in the order she made them.
TEST_F(AdminScreen, ARoomsMembershipChangesGoOutOneAtATimeInTheOrderMade) {
  const QByteArray path = "/updateuserroominformation";
  server_.queueAnswer(path, FakeAnswer::held(FakeAnswer::json(R"({"result":"ok"})")));
  // How many answers the server still held when the next change came.
  int heldWhenTheNextCame = -1;
  server_.setResponder(path, [&](const tixo::test::RecordedRequest&) {
    heldWhenTheNextCame = server_.heldCount();
    return FakeAnswer::json(R"({"result":"ok"})");
  });
  open();
  AdminSheetGrid* grid = view_->currentGrid();
  int roomColumn = -1;
  for (int c = 0; c < grid->gridModel()->columnCount(); ++c)
    if (grid->gridModel()->columnAt(c)->field == Field::room) roomColumn = c;
  ASSERT_GE(roomColumn, 0);
  const auto cellOf = [&](const QString& code) {
    for (int r = 0; r < grid->gridModel()->rowCount(); ++r) {
      if (grid->gridModel()->rowAt(r)->text(Field::usercode) != code) continue;
      const QModelIndex index = grid->gridModel()->index(r, roomColumn);
      return grid->roomLayout(index, grid->visualRect(index));
    }
    return RoomCellLayout{};
  };
  const QString me = QStringLiteral("77");
  const QString third = QStringLiteral("23");  // 다 방, not one of hers

  // The cell's add icon, then the room in the picker.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellOf(me).addIcon.center().toPoint());
  tixo::widgets::PopupItemView* pick = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    if (QMenu* menu = vekoContextMenu().currentMenu())
      for (auto* item : menu->findChildren<tixo::widgets::PopupItemView*>())
        if (item->accessibleName() == QStringLiteral("다 방")) pick = item;
    return pick != nullptr;
  }));
  QTest::mouseClick(pick, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return server_.heldCount() == 1; }));
  settle();

  // The new chip's close button, while the addition is unanswered.
  RoomCellLayout cell = cellOf(me);
  QPointF close;
  for (const RoomChip& chip : cell.chips)
    if (chip.name == QStringLiteral("다 방")) close = chip.close.center();
  ASSERT_FALSE(close.isNull());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, close.toPoint());
  EXPECT_FALSE(state().memberRowByCode(me)->text(Field::room).contains(third));
  settle();

  // The addition stays unanswered for a second, time enough for a removal
  // sent at once to reach the server while it is held.
  QTimer::singleShot(std::chrono::seconds(1), &server_, [this] { server_.releaseHeld(); });
  ASSERT_TRUE(tixo::test::waitUntil([&] { return heldWhenTheNextCame >= 0; }));
  EXPECT_EQ(heldWhenTheNextCame, 0);
  const QList<tixo::test::RecordedRequest> sent = server_.requestsTo(path);
  ASSERT_EQ(sent.size(), 2);
  const auto takesOut = [](const tixo::test::RecordedRequest& r) {
    const Json list = Json::parse(r.body.toStdString(), nullptr, false);
    return list.is_array() && list.size() == 1 && list[0].value("del_yn", "") == "Y";
  };
  EXPECT_FALSE(takesOut(sent[0]));
  EXPECT_TRUE(takesOut(sent[1]));
}

// With a single public room, "방 추가" on that room's own sheet has no room
// to offer: the alert says so and nothing is sent.
TEST_F(AdminScreen, OnTheOnlyPublicRoomsSheetAddingToARoomShowsTheNoRoomLeftAlert) {
  server_.setAnswer(
      "/getroomgroup",
      FakeAnswer::json(QByteArray::fromStdString(tixo::jsonText(Json::array({Json{{"roomcode", "21"},
                                                                                  {"roomname", "가 방"},
                                                                                  {"roomtype", "1"},
                                                                                  {"groupcode", "31"},
                                                                                  {"del_yn", "N"}}})))));
  open();
  ASSERT_EQ(state().adminRoomList.size(), 1);
  state().openRoomSheetByTitle(state().firstRoomByCode(QStringLiteral("21")));
  // The room's own sheet is the current one, its grid shown.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return ready(1) && state().sheetTabs.size() == 2 && state().currentSheetIndex == 1; }));
  settle();
  AdminSheetGrid* grid = view_->currentGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->gridModel()->rowCount(), 2);
  int row = -1;
  for (int r = 0; r < grid->gridModel()->rowCount(); ++r)
    if (grid->gridModel()->rowAt(r)->text(Field::usercode) == QStringLiteral("78")) row = r;
  ASSERT_GE(row, 0);
  grid->gridModel()->setChecked(row, true);
  const QPoint at = grid->visualRect(grid->gridModel()->index(row, 0)).center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(grid->viewport(), &click);
  tixo::widgets::PopupItemView* add = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    if (QMenu* menu = vekoContextMenu().currentMenu())
      for (auto* item : menu->findChildren<tixo::widgets::PopupItemView*>())
        if (item->accessibleName() == QStringLiteral("방 추가")) add = item;
    return add != nullptr;
  }));
  // What the screen asks of the service, its pictures aside (the room
  // thumbnails load whenever the grid shows them).
  const auto calls = [&] {
    int n = 0;
    for (const tixo::test::RecordedRequest& r : server_.requests())
      if (r.path != "/getimage") ++n;
    return n;
  };
  const int requests = calls();
  QTest::mouseClick(add, Qt::LeftButton);
  QWidget* alert = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == QStringLiteral("admin_no_room_left") && w->isVisible()) alert = w;
    return alert != nullptr;
  }));
  QStringList texts;
  for (QLabel* l : alert->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains(QString::fromUtf8(kNoRoomLeftText))) << texts.join('|').toStdString();
  save(QStringLiteral("no_room_left"));
  QPushButton* ok = nullptr;
  for (QPushButton* b : alert->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("확인")) ok = b;
  ASSERT_NE(ok, nullptr);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return !alert->isVisible(); }));
  EXPECT_EQ(server_.requestsTo("/updateuserroominformation").size(), 0);
  EXPECT_EQ(calls(), requests);
  EXPECT_EQ(membersOf(QStringLiteral("가 방")).size(), 2);
}

// Five staff members of one department, all ticked by the header's box:
// "부서 직접입력" offers their department, and the new one goes to the
// server as one change list of five elements, each the member's change as
// JSON text, and shows in the five rows.
TEST_F(AdminScreen, FiveMembersEditedAtOnceMakeOneChangeListAndRebuildFiveRows) {
  Json staff = Json::array();
  const char* names[] = {"김하늘", "박지훈", "최은우", "정다은", "한서윤"};
  const char* codes5[] = {"77", "78", "79", "80", "81"};
  for (int i = 0; i < 5; ++i)
    staff.push_back(member(codes5[i], names[i], "1", "21", {{"userdept", "교무부"}}));
  server_.setAnswer("/getgroupuserbulkGzip",
                    FakeAnswer::gzipJson(QByteArray::fromStdString(tixo::jsonText(staff))));
  server_.setAnswer("/getgroupusertempGzip", FakeAnswer::gzipJson("[]"));
  open();
  AdminSheetGrid* grid = view_->currentGrid();
  ASSERT_EQ(grid->gridModel()->rowCount(), 5);
  auto* header = static_cast<AdminGridHeader*>(grid->horizontalHeader());
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->checkRect(0).center());
  settle();
  EXPECT_EQ(view_->statusBar()->text(), QStringLiteral("5 / 5"));

  const QPoint at = grid->visualRect(grid->gridModel()->index(2, 0)).center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(grid->viewport(), &click);
  tixo::widgets::PopupItemView* entry = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    if (QMenu* menu = vekoContextMenu().currentMenu())
      for (auto* item : menu->findChildren<tixo::widgets::PopupItemView*>())
        if (item->accessibleName() == QStringLiteral("부서 직접입력")) entry = item;
    return entry != nullptr;
  }));
  QTest::mouseClick(entry, Qt::LeftButton);
  QLineEdit* field = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    // A layer in the screen's window, not a window of its own.
    if (QWidget* editor = view_->window()->findChild<QWidget*>(QStringLiteral("admin_field_editor")))
      if (editor->isVisible()) field = editor->findChild<QLineEdit*>();
    return field != nullptr;
  }));
  EXPECT_EQ(field->text(), QStringLiteral("교무부"));
  save(QStringLiteral("field_editor"));
  field->selectAll();
  // Korean arrives through the input method, one syllable at a time.
  for (QChar c : QStringLiteral("행정실")) {
    QInputMethodEvent commit;
    commit.setCommitString(QString(c));
    QCoreApplication::sendEvent(field, &commit);
  }
  QTest::keyClick(field, Qt::Key_Return);

  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return !server_.requestsTo("/updateuserinformations").isEmpty(); }));
  const QList<tixo::test::RecordedRequest> sent = server_.requestsTo("/updateuserinformations");
  ASSERT_EQ(sent.size(), 1);
  const Json list = Json::parse(sent.first().decodedBody().toStdString());
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 5u);
  QStringList codes;
  for (const Json& element : list) {
    ASSERT_EQ(element.size(), 1u);
    ASSERT_TRUE(element["userinfo"].is_string());
    const Json change = Json::parse(element["userinfo"].get<std::string>());
    EXPECT_EQ(change["userdept"], "행정실");
    codes << QString::fromStdString(change["usercode"].get<std::string>());
  }
  codes.sort();
  EXPECT_EQ(codes, (QStringList{"77", "78", "79", "80", "81"}));
  EXPECT_TRUE(server_.requestsTo("/updateuserinformation").isEmpty());

  settle();
  grid = view_->currentGrid();
  ASSERT_EQ(grid->gridModel()->rowCount(), 5);
  int deptColumn = -1;
  for (int c = 0; c < grid->gridModel()->columnCount(); ++c)
    if (grid->gridModel()->columnAt(c)->field == Field::userdept) deptColumn = c;
  ASSERT_GE(deptColumn, 0);
  for (int r = 0; r < 5; ++r)
    EXPECT_EQ(grid->gridModel()->data(grid->gridModel()->index(r, deptColumn), Qt::DisplayRole).toString(),
              QStringLiteral("행정실"))
        << r;
  EXPECT_TRUE(state().deptList.contains(QStringLiteral("행정실")));
}

// The field editor closes without a change on a tap beside it and on
// Escape, and follows its window's size while it is open.
TEST_F(AdminScreen, TheFieldEditorClosesUnchangedOnATapBesideItOrEscape) {
  open();
  for (const bool byEscape : {false, true}) {
    FieldEditRequest request;
    request.users = {state().memberRowByCode(QStringLiteral("79"))->member()};
    request.key = Field::userdept;
    const QPoint at = view_->mapToGlobal(QPoint(400, 300));
    QPointer<QWidget> layer =
        show_UpdateUserIinfo_NewValue_Dialog_for_GridView(state(), view_.get(), at, request);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->parentWidget(), view_->window());
    view_->resize(900, 700);
    EXPECT_EQ(layer->size(), view_->window()->size());
    auto* field = layer->findChild<QLineEdit*>(QStringLiteral("admin_field_editor_input"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("행정실"));
    if (byEscape)
      QTest::keyClick(field, Qt::Key_Escape);
    else
      QTest::mouseClick(layer.data(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(tixo::test::waitUntil([&] { return layer.isNull() || !layer->isVisible(); })) << byEscape;
  }
  settle();
  EXPECT_TRUE(server_.requestsTo("/updateuserinformations").isEmpty());
  EXPECT_TRUE(state().memberRowByCode(QStringLiteral("79"))->text(Field::userdept).isEmpty());
}

TEST_F(AdminScreen, ChecksCountInTheStatusBarAndTheCheckAllBoxChecksTheShownRows) {
  open();
  AdminSheetGrid* grid = view_->currentGrid();
  const QRect nameCell = grid->visualRect(grid->gridModel()->index(0, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->checkBoxRect(nameCell).center());
  settle();
  EXPECT_TRUE(grid->gridModel()->rowAt(0)->checked);
  EXPECT_EQ(view_->statusBar()->text(), QStringLiteral("1 / 4"));
  auto* header = static_cast<AdminGridHeader*>(grid->horizontalHeader());
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->checkRect(0).center());
  settle();
  EXPECT_EQ(view_->statusBar()->text(), QStringLiteral("4 / 4"));
  save(QStringLiteral("checked"));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->checkRect(0).center());
  settle();
  EXPECT_EQ(view_->statusBar()->text(), QStringLiteral("0 / 4"));
}

TEST_F(AdminScreen, EnterTogglesEditingAndTabMovesOnToTheNextRow) {
  open();
  AdminSheetGrid* grid = view_->currentGrid();
  AdminGridModel* model = grid->gridModel();
  const int last = model->columnCount() - 1;
  grid->setFocus();
  grid->setCurrentIndex(model->index(0, last));
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_EQ(grid->currentIndex(), model->index(1, 0));
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_EQ(grid->currentIndex(), model->index(1, 1));
  // 업무 (duty) is a text column: Enter opens its editor, Enter again closes it.
  grid->setCurrentIndex(model->index(1, 3));
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_TRUE(grid->isEditing());
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QStringLiteral("담임"));
  editor->clear();
  typeText(editor, QStringLiteral("학년부장"));
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor commits and closes on the next turn of the event loop.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !grid->isEditing(); }));
  EXPECT_EQ(model->rowAt(1)->text(Field::userduty), QStringLiteral("학년부장"));
  // The room column takes no editor.
  for (int c = 0; c < model->columnCount(); ++c) {
    if (model->columnAt(c)->field == Field::room) {
      EXPECT_FALSE(model->flags(model->index(0, c)) & Qt::ItemIsEditable);
    }
  }
}

TEST_F(AdminScreen, ARefusedCellEditSaysSoInTheManagersWindow) {
  server_.setAnswer("/updateuserinformation", FakeAnswer::json("{}", 500));
  open();
  tixo::widgets::snackBarTexts().clear();
  AdminSheetGrid* grid = view_->currentGrid();
  AdminGridModel* model = grid->gridModel();
  grid->setFocus();
  grid->setCurrentIndex(model->index(1, 3));
  QTest::keyClick(grid, Qt::Key_Return);
  QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->clear();
  typeText(editor, QStringLiteral("학년부장"));
  // Another window of the process becomes the active one (the editor may
  // commit as it loses the focus).
  QWidget other;
  other.resize(300, 300);
  other.show();
  QApplication::setActiveWindow(&other);
  if (editor) QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !server_.requestsTo("/updateuserinformation").isEmpty(); }));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !tixo::widgets::snackBarTexts().isEmpty(); }));
  EXPECT_EQ(tixo::widgets::snackBarTexts().last(), failedChangeText());
  QLabel* shown = tixo::widgets::currentSnackBar(view_->window());
  ASSERT_NE(shown, nullptr) << "the snack is not in the manager's window";
  EXPECT_EQ(tixo::widgets::currentSnackBar(&other), nullptr);
  EXPECT_TRUE(shown->isVisible());
}

TEST_F(AdminScreen, TheRoomPicturesDialogOffersOnlyJpegAndPng) {
  open();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("room.gif"));
  tixo::platform::FakeFilePicker picker({path});
  tixo::platform::setFilePicker(&picker);
  ASSERT_FALSE(state().adminRoomList.isEmpty());
  setRoomImageoData(state(), view_.get(), state().adminRoomList.first());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return picker.requests() == 1; }));
  tixo::platform::setFilePicker(nullptr);
  const QString filter = picker.lastFilter();
  QStringList patterns;
  static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
  for (auto it = pattern.globalMatch(filter); it.hasNext();) patterns << it.next().captured(1).toLower();
  patterns.removeDuplicates();
  patterns.sort();
  EXPECT_EQ(patterns, (QStringList{"jpeg", "jpg", "png"})) << filter.toStdString();
  // A file of another kind changes nothing, without a request.
  tixo::test::processReadyEvents();
  EXPECT_TRUE(server_.requestsTo("/upload_multiple_content").isEmpty());
}

TEST_F(AdminScreen, TheColumnMenuSpeaksTheGridsEnglish) {
  open();
  AdminSheetGrid* grid = view_->currentGrid();
  std::unique_ptr<QMenu> menu(grid->makeColumnMenu(1));
  QStringList texts;
  for (QAction* a : menu->actions()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"Auto fit", "Hide column", "Set columns"}));
  menu->actions()[1]->trigger();
  EXPECT_TRUE(grid->isColumnHidden(1));
}

TEST_F(AdminScreen, TheSearchFieldNarrowsTheCurrentSheetAndRewritesLineBreaks) {
  open();
  QPlainTextEdit* field = view_->functionBar()->searchField();
  field->setFocus();
  typeText(field, QStringLiteral("교직원"));
  settle();
  EXPECT_EQ(codesOf(view_->currentGrid()->gridModel()->rows()), (QStringList{"77", "79", "90"}));
  EXPECT_EQ(view_->statusBar()->text(), QStringLiteral("0 / 3"));
  field->selectAll();
  typeText(field, QStringLiteral("학생"));
  QTest::keyClick(field, Qt::Key_Return);
  typeText(field, QStringLiteral("체육"));
  settle();
  EXPECT_EQ(field->toPlainText(), QStringLiteral("학생,체육"));
  EXPECT_EQ(codesOf(view_->currentGrid()->gridModel()->rows()), (QStringList{"78", "90"}));
  save(QStringLiteral("search"));
  // A sheet opened later gets the query when its grid loads.
  state().openRoomSheetByTitle(state().firstRoomByCode(QStringLiteral("21")));
  settle();
  EXPECT_EQ(codesOf(view_->currentGrid()->gridModel()->rows()), (QStringList{"78"}));
}

TEST_F(AdminScreen, TheFunctionBarShowsItsSearchFieldAbove700AndItsBlankAbove1024) {
  open();
  // A bar of its own, at each width.
  AdminFunctionBar standalone(state());
  standalone.show();
  AdminFunctionBar* bar = &standalone;
  struct Case {
    int width;
    bool search;
    int firstButton;
  };
  for (const Case c : {Case{700, false, 0}, Case{701, true, 0}, Case{1024, true, 0}, Case{1025, true, 332}}) {
    SCOPED_TRACE(c.width);
    bar->resize(c.width, AdminFunctionBar::kHeight);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->searchBox()->isVisibleTo(bar), c.search);
    EXPECT_EQ(bar->personAddButton()->x(), c.firstButton);
    EXPECT_EQ(bar->refreshButton()->x(), c.firstButton + 70);
    EXPECT_EQ(bar->downloadButton()->x(), c.firstButton + 140);
    if (c.search) {
      EXPECT_EQ(bar->searchBox()->width(), 400);
      EXPECT_EQ(bar->searchBox()->geometry().right(), c.width - 20 - 1);
    }
  }
  EXPECT_EQ(bar->height(), 60);
  bar = view_->functionBar();
  EXPECT_EQ(bar->personAddButton()->label(), QStringLiteral("추가"));
  EXPECT_EQ(bar->downloadButton()->label(), QStringLiteral("내려받기"));
  EXPECT_TRUE(bar->searchField()->placeholderText().startsWith(QStringLiteral("예) '교직원 -담임'")));
  // The hover flags follow the pointer.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(bar->refreshButton(), &enter);
  EXPECT_TRUE(state().isHoverRefresh);
  EXPECT_NE(state()._setColorRefresh(), state()._setColorPersonAdd());
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(bar->refreshButton(), &leave);
  EXPECT_FALSE(state().isHoverRefresh);
  // "추가" opens the person dialog; the download menu offers the spreadsheet.
  QTest::mouseClick(bar->personAddButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    auto* dialog = view_->window()->findChild<QDialog*>(QStringLiteral("admin_person_add"));
    return dialog && dialog->isVisible();
  }));
  QTest::keyClick(view_->window()->findChild<QDialog*>(QStringLiteral("admin_person_add")), Qt::Key_Escape);
  ASSERT_TRUE(tixo::test::waitForNoDialog());
  QTest::mouseClick(bar->downloadButton(), Qt::LeftButton);
  ASSERT_NE(bar->downloadMenu(), nullptr);
  EXPECT_TRUE(state().functionMenuOpen);
  ASSERT_FALSE(bar->downloadMenu()->actions().isEmpty());
  EXPECT_EQ(bar->downloadMenu()->actions()[0]->text(), QStringLiteral("Microsoft Excel (.xlsx)"));
  bar->downloadMenu()->close();
}

class CompanyScreen : public AdminScreen {
 protected:
  const char* groupType() const override { return "CORP"; }
};

TEST_F(CompanyScreen, ACompanysGridHasNoSchoolColumnsWhileTheRowsKeepTheirCells) {
  open();
  QStringList fields;
  for (const GridColumn& c : state().sheetColumns.value(0)) fields << fieldKey(c.field);
  EXPECT_EQ(fields, (QStringList{"username", "usertype", "userdept", "userduty", "room", "insertdate",
                                 "modifydate"}));
  const GridRowPtr student = rowOf(QStringLiteral("78"));
  ASSERT_TRUE(student);
  EXPECT_TRUE(student->has(Field::usergrade));
  EXPECT_EQ(student->text(Field::usergrade), QStringLiteral("2"));
  // A company's role labels.
  EXPECT_EQ(student->text(Field::usertype), QStringLiteral("사원"));
  EXPECT_TRUE(view_->functionBar()->searchField()->placeholderText().startsWith(
      QStringLiteral("예) '임직원 -사원'")));
  save(QStringLiteral("company"));
}

TEST(AdminScreenWindows, CallsFromOtherWindowsAreNeverAnsweredWhileTheScreenIsShown) {
  using tixo::engine::BinaryMessenger;
  using tixo::engine::EncodableMap;
  using tixo::engine::EncodableValue;
  using tixo::engine::MethodChannel;
  using tixo::engine::MethodReply;
  qputenv("TIXO_PLATFORM", "android");  // the root loads nothing here
  tixo::test::FakeHttpServer server;
  server.setDefaultAnswer(FakeAnswer::json("[]"));
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(server.port()));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
  auto route = tixo::engine::detail::MessageRoute::create();
  const auto call = [&](const EncodableValue& arguments) {
    EncodableMap wrapped;
    wrapped.set("fromWindowId", EncodableValue(std::int64_t(4)));
    wrapped.set("arguments", arguments);
    bool answered = false;
    std::optional<MethodReply> out;
    MethodChannel(route->end(BinaryMessenger::Side::Platform), tixo::engine::multi_window::kCallChannel)
        .invokeMethod("ping", EncodableValue(std::move(wrapped)),
                      tixo::engine::resultCallback([&](std::optional<MethodReply> reply) {
                        out = std::move(reply);
                        answered = true;
                      }));
    EXPECT_TRUE(tixo::test::waitUntil([&] { return answered; }));
    return out;
  };
  ::tixo::admin::MainFrame root(Json::object(), 2, route->end(BinaryMessenger::Side::App));
  std::optional<MethodReply> reply = call(EncodableValue("ping"));
  ASSERT_TRUE(reply && reply->success);
  EXPECT_EQ(reply->result, EncodableValue("pong"));
  {
    LayoutAdminManagerView view;
    reply = call(EncodableValue("ping"));
    ASSERT_TRUE(reply && reply->success);
    EXPECT_EQ(reply->result, EncodableValue());
  }
  // Closed: the window has no handler left.
  EXPECT_FALSE(call(EncodableValue("ping")));
  route->shutDown();
}

}  // namespace
