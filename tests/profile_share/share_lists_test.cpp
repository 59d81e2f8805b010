// The share screen's lists over a small pool: the rooms in group order,
// then numbers before names, then by their newest message; the people each
// kind of member may reach; the guardian texts of a teacher's list; and the
// page's result for each way out.

#include "profile/share_lists.h"
#include "domain/display_names.h"
#include "models/model_chat_message.h"
#include "profile/profile_fixture.h"
#include "profile/share_screen.h"
#include "support/work_in_flight.h"
#include "widgets/chat_share.h"
#include "widgets/list_card.h"

#include <QTest>

namespace {

using namespace profile_test;

// Checks how share targets are listed, sorted, searched and described, and then how the share page
// turns checked entries into an answer. Rooms and people are put straight into the shared holder,
// the list functions read them from there, and the page tests build on the same data. Entries are
// named by keys of group and code, such as "3_20", which the tests use both to compare lists and
// to check entries on the page. A page test drives the real sharing coroutine, which waits until
// the page completes, closes or hands over to an external share.
ChatMessagePtr messageAtTime(const char* code, const char* room, const char* utctime) {
  Json m = messageJson(QString::fromLatin1(code), QString::fromLatin1(room));
  m["utctime"] = utctime;
  return ChatMessage::fromJson(m);
}

class ShareLists : public ProfileTest {
 protected:
  // Puts a room with user 7 as its member into the holder. The type decides where it goes: "1"
  // into the public list, anything else into the personal one, so a test that looks a room up
  // again has to search the matching list.
  VekoChatDataPtr addRoom(const char* code, const char* name, const char* group = "3", const char* type = "1",
                          ChatMessageList messages = {}, const char* privateType = "0") {
    RoomMainPtr r = room({.code = code, .type = type, .group = group, .name = name, .members = {"7"}});
    r->displayRoomName = QString::fromUtf8(name);
    r->roomMainTitle = QString::fromUtf8(name);
    r->privateType = QString::fromLatin1(privateType);
    VekoChatDataPtr c = chatOf(r, std::move(messages));
    (QLatin1String(type) == QLatin1String("1") ? holder().chatDataPublic : holder().chatDataPersonal)
        .append(c);
    return c;
  }
  static QStringList names(const QList<VekoChatDataPtr>& rooms) {
    QStringList out;
    for (const VekoChatDataPtr& c : rooms) out << c->storedRoomInfo()->displayRoomName;
    return out;
  }
  static QStringList codes(const QList<UserPtr>& users) {
    QStringList out;
    // The same form as the page's keys: user 20 of group 3 becomes "3_20".
    for (const UserPtr& u : users) out << u->groupCode + QLatin1Char('_') + u->userCode;
    return out;
  }
};

// The room codes deliberately disagree with the names: room 105 is called "1" and must come first,
// so a sort by code would fail.
TEST_F(ShareLists, RoomsByGroupThenNumbersThenNewestMessage) {
  holder().userGroups = {group(kGroup), group(QStringLiteral("4"))};
  addRoom("101", "10");
  addRoom("102", "abc");
  addRoom("103", "2");
  addRoom("104", "소식", "3", "1", {messageAtTime("900", "104", "2024-05-01 09:00:00.000Z")});
  addRoom("105", "1");
  addRoom("106", "우리반", "3", "2", {messageAtTime("901", "106", "2024-05-02 09:00:00.000Z")});
  addRoom("201", "다른 학교", "4");
  QList<VekoChatDataPtr> whole = tixo::profile::share_lists::roomWholeList(false, QString());
  // Names made of digits compare as numbers, so 2 comes before 10, and they stand before the other
  // names. Group 4 follows after all of group 3.
  EXPECT_EQ(names(whole), (QStringList{"1", "2", "10", "abc", "소식", "우리반", "다른 학교"}));
  tixo::profile::share_lists::sortByRecency(whole);
  // Sorting works in place and inside each group: the room with the message of May 2 comes before
  // that of May 1. Rooms without messages follow in the order they had, and the room of group 4
  // stays last.
  EXPECT_EQ(names(whole), (QStringList{"우리반", "소식", "1", "2", "10", "abc", "다른 학교"}));
  // Only the current group's rooms for a forwarded box message.
  EXPECT_EQ(names(tixo::profile::share_lists::roomWholeList(true, QString())),
            (QStringList{"1", "2", "10", "abc", "소식", "우리반"}));
}

TEST_F(ShareLists, TheSupportConversationIsLeftOutOnlyWhenTheMessageComesFromIt) {
  // The private type "2" marks the support conversation; the personal type alone does not.
  addRoom("301", "키보라", "3", "2", {}, "2");
  addRoom("302", "학급", "3");
  EXPECT_EQ(names(tixo::profile::share_lists::roomWholeList(false, QStringLiteral("301"))),
            QStringList{"학급"});
  // The message comes from an ordinary room here: neither that room nor the support conversation
  // is left out.
  EXPECT_EQ(names(tixo::profile::share_lists::roomWholeList(false, QStringLiteral("302"))).size(), 2);
}

TEST_F(ShareLists, RoomSearchNeedsEveryWordAndKnowsInitialConsonants) {
  addRoom("101", "과학 동아리");
  addRoom("102", "국어 공부방");
  const QList<VekoChatDataPtr> whole = tixo::profile::share_lists::roomWholeList(false, QString());
  EXPECT_EQ(names(tixo::profile::share_lists::searchRooms(whole, QStringLiteral("과학 동아"))),
            QStringList{"과학 동아리"});
  // Each word matches one of the rooms, but no room has both.
  EXPECT_EQ(names(tixo::profile::share_lists::searchRooms(whole, QStringLiteral("과학 공부"))),
            QStringList{});
  // ㄱㅇ are the first consonants of 국어; 과학 would need ㄱㅎ, so the other room stays out.
  EXPECT_EQ(names(tixo::profile::share_lists::searchRooms(whole, QStringLiteral("ㄱㅇ"))),
            QStringList{"국어 공부방"});
}

TEST_F(ShareLists, PeopleByTheUsersType) {
  UserPtr student = pooled("20", "이서준", "2");
  UserPtr guardian = pooled("21", "이서준 보호자", "3");
  UserPtr otherGuardian = pooled("22", "최지우 보호자", "3");
  UserPtr teacher = pooled("23", "박지훈", "1");
  // The relation is entered on both sides, since the list is asked once as the student and once as
  // the guardian. User 22 is left without one, to be the guardian a student must not see.
  student->relationUserCodes = {QStringLiteral("21")};
  guardian->relationUserCodes = {QStringLiteral("20")};

  // A teacher reaches every member, the own entry first.
  EXPECT_EQ(codes(tixo::profile::share_lists::friendWholeList(false)),
            (QStringList{"3_7", "3_20", "3_21", "3_22", "3_23"}));
  // A student reaches teachers and students, and only the own guardians.
  holder().userinfo = student;
  EXPECT_EQ(codes(tixo::profile::share_lists::friendWholeList(false)),
            (QStringList{"3_20", "3_7", "3_21", "3_23"}));
  // A guardian reaches only the related members (besides room members).
  holder().userinfo = guardian;
  EXPECT_EQ(codes(tixo::profile::share_lists::friendWholeList(false)), (QStringList{"3_21", "3_20"}));
  // A member of a room is listed even without a relation.
  addRoom("101", "상담", "3", "2");
  // Replaces the members that addRoom set. The room has type "2", so it is found in the personal
  // list. The teacher, user 23, then appears although no relation leads to him.
  holder().chatDataPersonal.find(QStringLiteral("101"))->storedRoomInfo()->members = {guardian, teacher};
  EXPECT_EQ(codes(tixo::profile::share_lists::friendWholeList(false)), (QStringList{"3_21", "3_23", "3_20"}));
  // Nobody logged in: nothing.
  holder().userinfo = member(QStringLiteral("0"), QStringLiteral("0"));
  // User code "0" means that nobody is logged in, although the pool is still full.
  EXPECT_TRUE(tixo::profile::share_lists::friendWholeList(false).isEmpty());
}

TEST_F(ShareLists, GuardianTextsOfATeachersList) {
  UserPtr s1 = pooled("20", "가을", "2");
  UserPtr s2 = pooled("24", "나래", "2");
  UserPtr s3 = pooled("25", "다온", "2");
  UserPtr t2 = pooled("23", "박지훈", "1");
  UserPtr one = pooled("21", "가을 아빠", "3");
  UserPtr three = pooled("26", "큰집 어른", "3");
  UserPtr linked = pooled("27", "동네 어른", "3");
  UserPtr alone = pooled("28", "손님", "3");
  one->relationUserCodes = {QStringLiteral("20")};
  // Three relations: the first student is named and the rest are counted, 3 - 1 = 2 others.
  three->relationUserCodes = {QStringLiteral("20"), QStringLiteral("24"), QStringLiteral("25")};
  // Code 23 is a teacher, so the same field makes this one a linked user instead of a guardian.
  linked->relationUserCodes = {QStringLiteral("23")};
  // These two only have to be in the pool, where the relation codes find them; the variables
  // themselves are not read.
  Q_UNUSED(s2);
  Q_UNUSED(s3);
  const User& me = *me_;
  tixo::profile::share_lists::FriendCard c = tixo::profile::share_lists::friendCard(*one, me);
  EXPECT_TRUE(c.guardianColour);
  EXPECT_EQ(c.description, getUserNameFromInfomation(s1) + QStringLiteral(" 의 보호자"));
  EXPECT_EQ(c.title, getUserNameFromInfomation(one) + QStringLiteral(" - 보호자"));
  c = tixo::profile::share_lists::friendCard(*three, me);
  EXPECT_EQ(c.description, getUserNameFromInfomation(s1) + QStringLiteral(" 외 2명 학생 의 보호자"));
  c = tixo::profile::share_lists::friendCard(*linked, me);
  EXPECT_EQ(c.description, getUserNameFromInfomation(t2) + QStringLiteral(" 과 연계사용자"));
  EXPECT_EQ(c.title, getUserNameFromInfomation(linked) + QStringLiteral(" - 연계사용자"));
  c = tixo::profile::share_lists::friendCard(*alone, me);
  EXPECT_TRUE(c.guardianColour);
  // Without a relation there is nobody to name: the title gets no suffix and the group's name
  // fills the description, but the colour stays.
  EXPECT_EQ(c.title, getUserNameFromInfomation(alone));
  EXPECT_EQ(c.description, QStringLiteral("group 3\n"));
  c = tixo::profile::share_lists::friendCard(*me_, me);
  EXPECT_EQ(c.title, QStringLiteral("(본인) ") + getUserNameFromInfomation(me_));
  EXPECT_TRUE(c.description.isEmpty());
  // A student's list draws no guardian marks.
  EXPECT_FALSE(tixo::profile::share_lists::friendCard(*one, *s1).guardianColour);
}

TEST_F(ShareLists, KeysBecomeUsersOnceAndLiveRooms) {
  pooled("20", "이서준", "2");
  UserPtr again = member(QStringLiteral("4"), QStringLiteral("20"), QStringLiteral("이서준"));
  holder().userPool.append(again);
  // 3_20 and 4_20 are one person in two groups, so the first key wins and the second adds nobody.
  // 3_99 is not in the pool, but it is not dropped.
  const QList<UserPtr> users = tixo::profile::share_lists::usersOfKeys(
      {QStringLiteral("3_20"), QStringLiteral("4_20"), QStringLiteral("3_99")});
  ASSERT_EQ(users.size(), 2);
  EXPECT_EQ(users[0]->groupCode, QStringLiteral("3"));
  EXPECT_EQ(users[1]->userCode, QStringLiteral("99"));  // the pool's placeholder stands in
  addRoom("101", "학급");
  // The repeated key counts once and the unknown room 555 is dropped, where an unknown user would
  // get a placeholder.
  EXPECT_EQ(tixo::profile::share_lists::roomsOfKeys(
                {QStringLiteral("3_101"), QStringLiteral("3_101"), QStringLiteral("3_555")})
                .size(),
            1);
}

class SharePage : public ShareLists {
 protected:
  // Opens the share page the way the pipeline does and answers its result.
  std::optional<bool> share(const std::function<void(VekoReceiveSharingIntentView&)>& act) {
    // The outer optional says whether sharing has ended, the inner one is its answer, which may
    // itself be empty. It is shared because the coroutine may still write to it after an early
    // return from here.
    auto result = std::make_shared<std::optional<std::optional<bool>>>();
    Json item{{"path", "/tmp/none.png"}, {"type", "image"}, {"message", "사진"}};
    // Result and item are parameters and not captures: parameters are copied into the coroutine's
    // frame, while captures would die with the temporary lambda at its first suspension. The task
    // starts at once and runs up to the wait for the page, so the page's arguments can be read
    // right below.
    [[maybe_unused]] auto running = [](std::shared_ptr<std::optional<std::optional<bool>>> out,
                                       Json shared) -> QCoro::Task<> {
      auto sharing = tixo::socket::api_chatDrive::shareTofriend(nullptr, VEKO_INTERFACE_INSTANCE().userinfo,
                                                                QList<Json>{shared});
      *out = co_await sharing;
    }(result, item);
    EXPECT_EQ(nav_.current().name, tixo::socket::api_chatDrive::kSharePageName);
    {
      const auto args =
          tixo::shell::readArgs<tixo::socket::api_chatDrive::SharePageArgs>(nav_.current().args);
      if (!args) {
        ADD_FAILURE() << "the share page's arguments do not read";
        return std::nullopt;
      }
      // The page is owned by this block and destroyed at its end, before the wait below. Whatever
      // a test wants to keep from it must be copied inside act.
      std::unique_ptr<QWidget> w(VekoReceiveSharingIntentView::fromArgs(*args));
      auto* page = qobject_cast<VekoReceiveSharingIntentView*>(w.get());
      page->resize(390, 800);
      page->show();
      act(*page);
    }
    // Each act has to end the page in some way, or this wait runs out and the test fails.
    EXPECT_TRUE(tixo::test::waitUntil([&] { return result->has_value(); }));
    return result->value_or(std::nullopt);
  }
};

TEST_F(SharePage, CheckingTwoFriendsAnswersThemInOrderAndSwitchingTabsClears) {
  pooled("20", "이서준", "2");
  pooled("23", "박지훈", "1");
  addRoom("101", "학급");
  // Declared outside because the page is gone when share() returns.
  QList<UserPtr> chosen;
  share([&](VekoReceiveSharingIntentView& page) {
    EXPECT_TRUE(page.completeDisabled());
    ShareTabView* friends = page.currentTab();
    ASSERT_EQ(friends->kind(), ShareTabView::Kind::friends);
    EXPECT_EQ(friends->shownKeys(), (QStringList{"3_7", "3_20", "3_23"}));
    friends->toggle(QStringLiteral("3_23"));
    friends->toggle(QStringLiteral("3_20"));
    EXPECT_EQ(page.selectionCount(), 2);
    EXPECT_FALSE(page.completeDisabled());
    ASSERT_EQ(page.selectedUsers().size(), 2);
    // The order is that of the checking, 23 and then 20, although the list shows 20 first.
    EXPECT_EQ(page.selectedUsers()[0]->userCode, QStringLiteral("23"));
    EXPECT_EQ(page.selectedUsers()[1]->userCode, QStringLiteral("20"));
    EXPECT_TRUE(page.selectedRooms().isEmpty());

    // The other tab starts without a selection, and going back does not restore the old one, so
    // people and rooms cannot end up in one answer.
    page.setTab(1);
    EXPECT_TRUE(page.selectedUsers().isEmpty());
    EXPECT_TRUE(page.completeDisabled());
    EXPECT_EQ(page.selectionCount(), 0);
    page.setTab(0);
    EXPECT_TRUE(page.currentTab()->selectionKeys().isEmpty());
    page.currentTab()->toggle(QStringLiteral("3_20"));
    page.currentTab()->toggle(QStringLiteral("3_23"));
    page.currentTab()->toggle(QStringLiteral("3_20"));  // unchecked again
    chosen = page.selectedUsers();
    page.complete();
  });
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0]->userCode, QStringLiteral("23"));
}

TEST_F(SharePage, SelectAllChecksOnlyTheShownRooms) {
  addRoom("101", "과학");
  addRoom("102", "국어");
  addRoom("103", "과학 실험");
  share([&](VekoReceiveSharingIntentView& page) {
    page.setTab(1);
    ShareTabView* rooms = page.currentTab();
    // Two of the three rooms contain the word, so select all may check just these.
    rooms->setSearchText(QStringLiteral("과학"));
    EXPECT_EQ(rooms->shownKeys().size(), 2);
    rooms->pressSelectAll();
    EXPECT_EQ(rooms->selectionKeys().size(), 2);
    EXPECT_EQ(page.selectedRooms().size(), 2);
    EXPECT_EQ(page.selectionCount(), 2);
    rooms->setSearchText(QString());
    EXPECT_EQ(rooms->shownKeys().size(), 3);
    // Emptying the search shows the third room again, but it was not checked: the selection does
    // not grow with the list.
    EXPECT_EQ(rooms->selectionKeys().size(), 2);
    page.closeWithoutChoice();
  });
}

TEST_F(SharePage, TheCloseButtonAnswersEmptyListsAndSendsNothing) {
  pooled("20", "이서준", "2");
  const std::optional<bool> result = share([](VekoReceiveSharingIntentView& page) {
    // Someone is checked first, so that the test shows the close button discarding a real choice.
    page.currentTab()->toggle(QStringLiteral("3_20"));
    page.closeWithoutChoice();
  });
  EXPECT_EQ(result, std::optional<bool>(false));
  // A request sent in the background would come late; the empty lists below mean something only
  // once that work has ended.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  EXPECT_TRUE(requestsTo("makechatroom").isEmpty());
  EXPECT_TRUE(requestsTo("setchatonly").isEmpty());
}

TEST_F(SharePage, TheExternalShareAnswersExturn) {
  // Nothing is checked here: the external share needs no selection, and it answers true where
  // closing answers false.
  const std::optional<bool> result = share([](VekoReceiveSharingIntentView& page) { page.externalShare(); });
  EXPECT_EQ(result, std::optional<bool>(true));
}

}  // namespace
