// Renders the membership screens at the phone, tablet and desktop widths
// into <build>/screens/membership/ for review, and checks what each shows:
// its rows, cards and fields, and that all of it lies inside the window
// (saveScreen checks that and that no text is cut off).

#include "membership/group_board.h"
#include "membership/group_edit_page.h"
#include "membership/group_search_screen.h"
#include "membership/invitation_accept_page.h"
#include "membership/invite_code_share.h"
#include "membership/user_self_update_form.h"
#include "state/model_wrappers.h"
#include "widgets/veko_buttons.h"

#include <QLineEdit>

#include <algorithm>
#include "membership/invitation_card.h"
#include "membership/invitation_input_form.h"
#include "membership/invitation_page.h"
#include "membership/invite_qr_scan_view.h"
#include "membership/membership_install.h"
#include "membership_fixture.h"

#include "support/work_in_flight.h"

namespace membership_test {
namespace {

using tixo::test::FakeAnswer;

// Draws the membership screens at three widths and compares what they report about themselves with
// what they were given. A case first puts server answers, pool entries or settings in place, then
// builds a new widget for each width, waits for loaded data, saves the picture and checks the
// accessors. The visibility checks come after saveScreen because a Qt widget counts as visible
// only once its window is shown, and saveScreen is what shows most of these. Error states and the
// phone variant are drawn once, after the loops, since they change the answers or the environment
// the loops depend on.
constexpr int kWidths[] = {390, 700, 1000};

// The cases compare Korean titles and field labels word for word, so they run under the Korean
// locale; nothing in this class sets one.
class ScreensRender : public MembershipTest {
 protected:
  void SetUp() override {
    MembershipTest::SetUp();
    tixo::shell::installRouteTable();
    tixo::membership::installMembershipScreens();
  }
};

TEST_F(ScreensRender, InvitationManagementPage) {
  Json described = invitationJson("b", "7", "PENDING", "2024-05-02T00:00:00Z");
  described["description"] = "2학년 3반 학생들을 초대합니다. 반갑게 맞아주세요!";
  // The answer is set once and serves the page of each width. Entry d carries "9" where b and c
  // carry "7", which gives the page something for its second section, the invitations of other
  // users.
  server.setAnswer(
      "/api/invitation/getinvitations",
      FakeAnswer::json(text(Json::array({invitationJson("a"), described, invitationJson("c", "7", "EXPIRED"),
                                         invitationJson("d", "9", "CLOSED")}))));
  for (int width : kWidths) {
    tixo::membership::RoomInvitationPage page(kGroup, QStringLiteral("SCH_MIDDLE"), QStringLiteral("-1"));
    // The rows come from the server's answer, so the constructor returns before they can be
    // counted on.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return page.rows().size() == 4; }));
    // Shown, the page may build its rows once more; a row added to a shown
    // list shows on the next turn of the loop.
    page.resize(width, 1400);
    page.show();
    ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      // One list: each call makes a new one, and iterators of two lists
      // never meet.
      const QList<tixo::membership::InvitationRow*> rows = page.rows();
      // The size is compared first because all_of over an empty list is true, so a page between
      // two builds of its rows would pass with nothing to see.
      return rows.size() == 4 &&
             std::all_of(rows.begin(), rows.end(), [](const auto* row) { return row->isVisible(); });
    }));
    saveScreen(page, QStringLiteral("invitation_page"), width, 1400);
    EXPECT_EQ(page.pageTitle(), "그룹 초대장 만들기");
    // The comparison covers the order as well: the user's own invitations stand above those of
    // others.
    EXPECT_EQ(page.sectionTitles(), (QStringList{"내가 만든 초대장", "다른 사용자의 초대장"}));
    for (const auto* row : page.rows()) {
      EXPECT_TRUE(row->isVisible());
      EXPECT_FALSE(row->titleText().isEmpty());
    }
    // Just the opening of the description is looked for, without the sentence that follows it, so
    // this holds as long as the text is found within a longer one.
    EXPECT_TRUE(tixo::test::showsText(&page, QStringLiteral("2학년 3반 학생들을 초대합니다")));
  }
}

TEST_F(ScreensRender, InvitationCards) {
  Json described = invitationJson("abc");
  described["description"] = "어서 오세요";
  for (int width : kWidths) {
    // Both pool entries are set again in each round, so the pages of each width start from the
    // same invitations.
    RoomInvitationPoolProvider::instance().setInvitations(kGroup, "-1",
                                                          {RoomInvitation::fromJson(described)});
    // The room's invitation is filed under room "55" and the group's under "-1", so the two pages
    // below find different entries in the same group.
    RoomInvitationPoolProvider::instance().setInvitations(
        kGroup, "55",
        {RoomInvitation::fromJson(
            invitationJson("room", "7", "OPEN", "2024-05-01T00:00:00Z", "2099-05-08T00:00:00Z", "55"))});
    tixo::membership::InvitationCardPage group(
        tixo::routes::InvitationCardArgs{.mode = QStringLiteral("review"),
                                         .groupcode = kGroup,
                                         .groupType = QStringLiteral("SCH_MIDDLE"),
                                         .roomcode = QStringLiteral("-1"),
                                         .requestId = QStringLiteral("abc")});
    saveScreen(group, QStringLiteral("invitation_card_group"), width, 1000);
    // The room code "-1" stands for the whole group: this page was given "-1" and says true, the
    // one below was given "55" and says false.
    EXPECT_TRUE(group.card()->isWholeGroup());
    EXPECT_TRUE(group.card()->showsShareButtons());
    EXPECT_TRUE(group.card()->invitationText().endsWith("https://invite.tixo.test/invitation/abc"));
    // The pointer is checked with ASSERT because the next line follows it.
    ASSERT_TRUE(group.card()->cardArea());
    EXPECT_TRUE(group.card()->cardArea()->isVisible());
    tixo::membership::InvitationCardPage room(
        tixo::routes::InvitationCardArgs{.mode = QStringLiteral("review"),
                                         .groupcode = kGroup,
                                         .groupType = QStringLiteral("SCH_MIDDLE"),
                                         .roomcode = QStringLiteral("55"),
                                         .requestId = QStringLiteral("room")});
    saveScreen(room, QStringLiteral("invitation_card_room"), width, 1000);
    EXPECT_FALSE(room.card()->isWholeGroup());
    EXPECT_TRUE(room.card()->invitationText().endsWith("https://invite.tixo.test/invitation/room"));
  }
  // The pages above show invitations that were put into the pool. The "create" page has none and
  // has to ask for one, so an answer of 503 leads it into its error state.
  server.setAnswer("/api/invitation/request", FakeAnswer::text("unavailable", 503));
  // The room and the request id are left out and keep the defaults of the argument struct.
  // Designated initializers have to follow the order in which the members are declared.
  tixo::membership::InvitationCardPage failed(tixo::routes::InvitationCardArgs{
      .mode = QStringLiteral("create"), .groupcode = kGroup, .groupType = QStringLiteral("SCH_MIDDLE")});
  // errorText has no value until the request has failed; the picture and the dereference below
  // both need it.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return failed.card()->errorText().has_value(); }));
  saveScreen(failed, QStringLiteral("invitation_card_failed"), 390, 700);
  // A card without an invitation has nothing to pass on, so the share buttons are expected to be
  // gone.
  EXPECT_FALSE(failed.card()->showsShareButtons());
  EXPECT_FALSE(failed.card()->errorText()->isEmpty());
}

TEST_F(ScreensRender, ScanScreens) {
  for (int width : kWidths) {
    tixo::membership::InviteQrScanView desktop;
    saveScreen(desktop, QStringLiteral("qr_scan_desktop"), width, 820);
    // No camera on a desktop: the tile to pick a picture of the code.
    EXPECT_FALSE(desktop.hasCamera());
    ASSERT_TRUE(desktop.pickTile());
    EXPECT_TRUE(desktop.pickTile()->isVisible());
  }
  // An environment variable holds for the whole process, so it is set after the desktop loop and
  // before the phone view is built.
  qputenv("TIXO_PLATFORM", "android");
  tixo::membership::InviteQrScanView phone;
  saveScreen(phone, QStringLiteral("qr_scan_phone"), 390, 820);
  // Nothing has been scanned yet, so a new view has neither found a code nor begun to handle one.
  EXPECT_FALSE(phone.isDetected());
  EXPECT_FALSE(phone.isProcessing());
}

TEST_F(ScreensRender, AcceptPageAndForm) {
  Json inv = invitationJson("abc", "7", "PENDING");
  inv["description"] = "우리 학교에 오신 것을 환영합니다";
  inv["groupinfo"] = Json{{"groupcode", "G9"}, {"grouptype", "SCH_MIDDLE"}, {"groupname", "타익소중학교"}};
  server.setAnswer("/api/invitation/getinvitation", FakeAnswer::json(text(inv)));
  for (int width : kWidths) {
    tixo::membership::RoomInvitationAcceptPage page(QStringLiteral("abc"));
    // The title, the button and page.group() below are read once the invitation has arrived.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return page.invitation() != nullptr; }));
    saveScreen(page, QStringLiteral("accept_page"), width, 900);
    EXPECT_EQ(page.titleText(), "그룹 초대장");
    EXPECT_TRUE(page.showsButton());
    EXPECT_FALSE(page.buttonText().isEmpty());
    EXPECT_TRUE(tixo::test::showsText(&page, QStringLiteral("우리 학교에 오신 것을 환영합니다")));
    tixo::membership::InvitationInputForm form(page.group(), QStringLiteral("-1"), {});
    form.typeField()->setValue(QStringLiteral("2"));
    saveScreen(form, QStringLiteral("invitation_form"), width, 700);
    // Type "2" gives the grade, class and number fields besides the name and the type; the list is
    // compared in the order shown.
    EXPECT_EQ(form.shownFields(), (QStringList{"이름 *", "사용자 유형 *", "학년", "반", "번호"}));
    // A staff member's longer form in a low sheet (a laptop's window): OK is
    // in sight without scrolling, the fields scroll above it.
    form.typeField()->setValue(QStringLiteral("1"));
    saveScreen(form, QStringLiteral("invitation_form_low"), width, 420);
    auto* ok = form.findChild<QWidget*>(QStringLiteral("invitation_form_submit"));
    // findChild gives null when no child has this object name, and the lines below follow the
    // pointer.
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isVisible());
    // isVisible stays true for a widget that lies outside its parent's visible part, so the
    // position is checked as well. The button's corner is mapped into the form's coordinates. In a
    // form 420 high, a button 44 high at y 370 ends at 414 and fits, while one at y 400 would end
    // at 444 and fail.
    EXPECT_TRUE(form.rect().contains(QRect(ok->mapTo(&form, QPoint(0, 0)), ok->size())))
        << ok->mapTo(&form, QPoint(0, 0)).y() << " of " << form.height();
  }
  // This replaces the good answer for the same path, so it has to come after the loop.
  server.setAnswer("/api/invitation/getinvitation", FakeAnswer::json(R"({"error":"INVALID_ID"})", 400));
  tixo::membership::RoomInvitationAcceptPage missing(QStringLiteral("nope"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return missing.errorWord().has_value(); }));
  // The error word can be there before the page's other work has ended, so the picture waits for
  // that too.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  saveScreen(missing, QStringLiteral("accept_page_invalid"), 390, 700);
  EXPECT_FALSE(missing.showsButton());
  EXPECT_FALSE(missing.informationText().isEmpty());
}

TEST_F(ScreensRender, GroupSearchScreen) {
  for (int width : kWidths) {
    tixo::membership::SearchVekoScreen screen;
    screen.codeField()->setText(QStringLiteral("2468"));
    saveScreen(screen, QStringLiteral("group_search"), width, 1000);
    EXPECT_TRUE(screen.codeField()->isVisible());
    // Read back after the picture was taken, so this also shows that being shown and resized
    // leaves the typed code alone.
    EXPECT_EQ(screen.codeField()->text(), QStringLiteral("2468"));
    EXPECT_FALSE(screen.showsResults());
  }
  // The keyword search is tried with the user's own code among the staff codes. The settings have
  // to be reloaded before the screen is built, or they would still hold what they read earlier.
  qputenv("TIXO_STAFF_CODES", kMe.toUtf8());
  tixo::settings().reload();
  // The group codes are "9" followed by the name, so the three results differ in code as well as
  // in name. The long name and the long description give saveScreen something that could be cut
  // off.
  Json answer = Json::array();
  for (const char* name : {"타익소중학교", "타익소고등학교 이름이 아주 긴 학교입니다", "타익소학원"})
    answer.push_back(Json{{"groupcode", std::string("9") + name},
                          {"grouptype", "SCH_HIGH"},
                          {"groupname", name},
                          {"groupdesc", "설명이 있는 그룹입니다. 이 설명은 한 줄에 다 들어가지 않습니다."}});
  server.setAnswer("/searchgroup", FakeAnswer::json(text(answer)));
  tixo::membership::SearchVekoScreen results;
  results.keywordField()->setText(QStringLiteral("타익소"));
  // searchGroups works asynchronously; finish waits for it, so the cards can be counted at once
  // afterwards.
  ASSERT_TRUE(finish(results.searchGroups()));
  saveScreen(results, QStringLiteral("group_search_results"), 390, 820);
  EXPECT_TRUE(results.showsResults());
  EXPECT_EQ(results.resultCards().size(), 3);
  for (const auto* card : results.resultCards()) EXPECT_TRUE(card->isVisible());
  // The variable goes first and the reload second; the other way round the settings would read the
  // staff code again and keep it for later tests.
  qunsetenv("TIXO_STAFF_CODES");
  tixo::settings().reload();
}

TEST_F(ScreensRender, GroupEditPages) {
  server.setAnswer(
      "/api/role/list",
      FakeAnswer::json(
          R"({"success":true,"data":[{"ROLE":"admin","USER_CODE":"7"},{"ROLE":"meal_admin","USER_CODE":"21"}]})"));
  // Added once, before the loop, so the pool does not gain another record of user 21 with each
  // width.
  holder().userPool.append(member(kGroup, "21", "이서준", "1"));
  for (int width : kWidths) {
    tixo::membership::GroupEditPage edit(GroupEditViewType::edit, holder().userGroups.first());
    // The answer lists an admin and a meal admin, and just the first counts here, so one entry is
    // the full list.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return edit.admins().size() == 1; }));
    // The name is changed through the page itself, so the field is checked with an edit in it and
    // not with the group's stored name.
    edit.setName(QStringLiteral("타익소중학교 (바뀐 이름)"));
    saveScreen(edit, QStringLiteral("group_edit"), width, 1300);
    EXPECT_EQ(edit.titleText(), "그룹 정보 변경");
    EXPECT_EQ(edit.nameField()->text(), QStringLiteral("타익소중학교 (바뀐 이름)"));
    EXPECT_TRUE(edit.showsSaveButton());
    EXPECT_TRUE(edit.showsRoleSections());
    tixo::membership::GroupEditPage create(GroupEditViewType::create,
                                           tixo::membership::GroupEditPage::blankGroup(GroupType::CORP));
    saveScreen(create, QStringLiteral("group_create"), width, 900);
    EXPECT_EQ(create.titleText(), "그룹 만들기");
    // The picture stands centred above the fields at every width.
    const auto* area = create.findChild<QWidget*>(QStringLiteral("group_picture"));
    ASSERT_NE(area, nullptr);
    // Just the direct children are taken, so the first is the picture's own block and not a widget
    // nested inside it. Its geometry is given in the area's coordinates and needs no mapping.
    const QList<QWidget*> shown = area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(shown.isEmpty());
    // The tolerance of 1 covers whole-number rounding. In an area 358 wide the middle is 179; a
    // block 100 wide that starts at 129 ends at pixel 228, and its centre comes out as 178.
    EXPECT_NEAR(shown.first()->geometry().center().x(), area->width() / 2, 1) << width;
    // A group that is still being made has no roles to show; the edit page above is expected to
    // show them.
    EXPECT_FALSE(create.showsRoleSections());
  }
}

TEST_F(ScreensRender, SelfUpdateAndInviteCodeShare) {
  UserPtr student = member(kGroup, kMe, "이서준", "2");
  student->userGrade = QStringLiteral("2");
  UserPtr teacher = member(kGroup, kMe, "김하늘", "1");
  auto code = std::make_shared<InviteCode>();
  code->invitationcode = QStringLiteral("24681357");
  code->invitationname = QStringLiteral("이서준");
  for (int width : kWidths) {
    // Set again in each round, because the locked form further down leaves the shared group with
    // the flag off.
    holder().userGroups.first()->isCanEditUserInfo = true;
    tixo::membership::UserSelfUpdateForm form(holder().userGroups.first(), student, {});
    saveScreen(form, QStringLiteral("self_update_student"), width, 700);
    EXPECT_TRUE(form.canEdit());
    // The user type is not among the fields here, unlike in the invitation form; the grade, class
    // and number belong to the student's record.
    EXPECT_EQ(form.shownFields(), (QStringList{"이름 *", "상태 정보 / 메모", "학년", "반", "번호"}));
    EXPECT_TRUE(form.saveButton()->isVisible());
    holder().userGroups.first()->isCanEditUserInfo = false;
    tixo::membership::UserSelfUpdateForm locked(holder().userGroups.first(), teacher, {});
    saveScreen(locked, QStringLiteral("self_update_locked_teacher"), width, 900);
    // The teacher gets the locked form because the group's flag is off by now, and a notice is
    // expected in place of editing.
    EXPECT_FALSE(locked.canEdit());
    EXPECT_TRUE(locked.showsNotice());
    tixo::membership::InviteCode_Share share(holder().userGroups.first(), code, student);
    saveScreen(share, QStringLiteral("invite_code_share"), width, 820);
    ASSERT_TRUE(share.cardArea());
    EXPECT_TRUE(share.cardArea()->isVisible());
    EXPECT_FALSE(share.cardLine().isEmpty());
    // The code has to be readable on the card exactly as it was given, without spaces or other
    // grouping.
    EXPECT_TRUE(tixo::test::showsText(&share, QStringLiteral("24681357")));
  }
}

}  // namespace
}  // namespace membership_test
