// The notice screen: what it copies from the notice, the group-specific
// information texts, the picture, the links (web addresses only), the close
// buttons and the stop-showing box.

#include "homes_fixture.h"

#include "support/fake_http_server.h"
#include "widgets/maintenance_notice.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace homes_test {
namespace {

namespace prefs = tixo::foundation::lib_veko_data_shared_preference;

// Puts a notice into the answer shape that UnderMaintenance takes: the notice sits under "data",
// beside a "message". RenderedNotices relies on this nesting when it edits page["data"].
tixo::Json body(tixo::Json notice) { return tixo::Json{{"message", "ok"}, {"data", std::move(notice)}}; }

class NoticeTest : public HomesTest {
 protected:
  void TearDown() override {
    // LinksOpenOnlyWebAddresses installs a hook that holds a reference to a local list. The hooks
    // outlive the test body, so without this reset a later click on a link could write to a list
    // that is gone.
    tixo::widgets::maintenance_notice::resetHooks();
    HomesTest::TearDown();
  }
};

// An empty object still counts as a notice: a missing code and showtype become the text
// "undefined", the title stays empty, and the description and information fall back to the default
// texts. As "undefined" is not "POPUP", the notice is a page.
TEST_F(NoticeTest, ANoticeWithoutMembersTakesTheDefaults) {
  UnderMaintenance notice(body(tixo::Json::object()), false);
  EXPECT_EQ(notice.code(), QStringLiteral("undefined"));
  EXPECT_EQ(notice.showtype(), QStringLiteral("undefined"));
  EXPECT_EQ(notice.title(), QString());
  EXPECT_EQ(notice.description(), tixo::widgets::maintenance_notice::defaultDescription());
  EXPECT_EQ(notice.information(), tixo::widgets::maintenance_notice::defaultInformation());
  EXPECT_TRUE(notice.showsDefaultPicture());
  EXPECT_FALSE(notice.popupMode());
  EXPECT_TRUE(notice.linkButtons().isEmpty());
}

// Unlike the empty object above, a missing answer gives empty strings: neither "undefined" nor the
// default texts are filled in.
TEST_F(NoticeTest, NoDataLeavesEverythingEmpty) {
  UnderMaintenance notice(std::nullopt, false);
  EXPECT_EQ(notice.code(), QString());
  EXPECT_EQ(notice.description(), QString());
  EXPECT_EQ(notice.information(), QString());
  EXPECT_FALSE(notice.popupMode());
  EXPECT_FALSE(notice.link(1));
}

TEST_F(NoticeTest, TextsAreShownAsPlainText) {
  UnderMaintenance notice(body({{"title", "<b>점검</b>"}, {"description", "<img src=x>"}}), false);
  auto* title = notice.findChild<QLabel*>(QStringLiteral("notice_title"));
  ASSERT_NE(title, nullptr);
  // QLabel::text() returns the source string whether or not the label renders it as rich text, so
  // the format has to be checked too. Under Qt's default, AutoText, the tags would be interpreted
  // and the title drawn bold.
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_EQ(title->text(), QStringLiteral("<b>점검</b>"));
  EXPECT_EQ(notice.findChild<QLabel*>(QStringLiteral("notice_description"))->textFormat(), Qt::PlainText);
}

// --- group-specific information ---

struct OverrideCase {
  const char* name;
  // Becomes the groupcode of userinfo; its entry in the overrides takes precedence over those of
  // userGroups.
  const char* currentGroup;
  QStringList userGroups;
  // An object keyed by group code; an entry gives its text under "notice" and may lack one.
  const char* overrides;  // JSON
  QString information;
};
// GoogleTest finds PrintTo through the namespace of the type, so it must stay beside OverrideCase.
// Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.name; }

class OverrideCases : public NoticeTest, public ::testing::WithParamInterface<OverrideCase> {};

// An entry for the current group settles the choice: with current group 15 the result is "B",
// although the user is in 12 as well. Otherwise the notices of the user's groups are joined with
// line breaks, so current group 99 with groups 15 and 12 gives "A" and then "B". When no text is
// found, the plain information stays.
TEST_P(OverrideCases, PicksTheInformationOfTheUsersGroups) {
  const OverrideCase& c = GetParam();
  holder().userinfo = member(QString::fromLatin1(c.currentGroup), kMe);
  // The holder is one shared object and SetUp assigns no userGroups itself, so groups of a
  // preceding case are dropped here. The list is filled before the notice is built, so that a
  // choice made in the constructor already sees it.
  holder().userGroups.clear();
  for (const QString& code : c.userGroups) holder().userGroups << group(code.toLatin1().constData(), "CORP");
  UnderMaintenance notice(
      body({{"information", "기본"}, {"override_informations", tixo::Json::parse(c.overrides)}}), false);
  EXPECT_EQ(notice.information(), c.information);
  EXPECT_EQ(notice.informationLabel()->text(), c.information);
}

// The last argument turns the case name into part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideCases,
    ::testing::Values(
        OverrideCase{
            "CurrentGroupWins", "15", {"12", "15"}, R"({"12":{"notice":"A"},"15":{"notice":"B"}})", "B"},
        OverrideCase{"AllOfTheUsersGroupsInObjectOrder",
                     "99",
                     {"15", "12"},
                     R"({"12":{"notice":"A"},"15":{"notice":"B"}})",
                     "A\nB"},
        OverrideCase{"OnlyTheUsersGroups", "99", {"15"}, R"({"12":{"notice":"A"},"15":{"notice":"B"}})", "B"},
        OverrideCase{"NoneOfTheUsersGroups", "99", {"20"}, R"({"12":{"notice":"A"}})", "기본"},
        // The current group's entry decides even when it holds no notice.
        OverrideCase{
            "CurrentGroupWithoutNotice", "12", {"12", "15"}, R"({"12":{},"15":{"notice":"B"}})", "기본"},
        OverrideCase{"EntriesWithoutNoticeAreSkipped",
                     "99",
                     {"12", "15"},
                     R"({"12":{"text":"x"},"15":{"notice":"B"}})",
                     "B"}),
    [](const auto& p) { return std::string(p.param.name); });

// --- picture ---

TEST_F(NoticeTest, PictureNoneDefaultOrAddress) {
  UnderMaintenance none(body({{"image", "none"}}), false);
  EXPECT_EQ(none.pictureWidget(), nullptr);

  // An empty address is not the same as "none": it gives the default picture, as a missing "image"
  // does.
  UnderMaintenance empty(body({{"image", ""}}), false);
  ASSERT_NE(empty.pictureWidget(), nullptr);
  EXPECT_TRUE(empty.showsDefaultPicture());

  // The port refuses connections, so the test needs no real picture server. The checks below run
  // without an event loop turn in between: a remote picture has its widget, and counts as not the
  // default one, before any answer could be handled here.
  const QString address =
      QStringLiteral("https://127.0.0.1:%1/notice.png").arg(tixo::test::FakeHttpServer::refusingPort());
  UnderMaintenance remote(body({{"image", address.toStdString()}}), false);
  ASSERT_NE(remote.pictureWidget(), nullptr);
  EXPECT_FALSE(remote.showsDefaultPicture());
}

// --- links ---

TEST_F(NoticeTest, LinksOpenOnlyWebAddresses) {
  QList<QUrl> opened;
  // Takes the place of opening a browser: the address is recorded and reported as opened.
  tixo::widgets::maintenance_notice::hooks().openUrl = [&opened](const QUrl& url) {
    opened << url;
    return true;
  };
  UnderMaintenance notice(body({{"link1", {{"홈페이지", "example.com/notice"}}},
                                {"link2", tixo::Json::object()},
                                {"link3", {{"script", "javascript:alert(1)"}}}}),
                          false);
  const QList<QPushButton*> links = notice.linkButtons();
  // An empty link and one with a refused address still get their buttons, so positions 0 to 2
  // match link1 to link3.
  ASSERT_EQ(links.size(), 3);
  EXPECT_EQ(links.at(0)->text(), QStringLiteral("홈페이지"));
  EXPECT_EQ(links.at(1)->text(), QString());  // an empty link shows an empty label
  links.at(0)->click();
  links.at(1)->click();
  links.at(2)->click();
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://www.example.com/notice"))});
}

TEST_F(NoticeTest, LinkTargets) {
  EXPECT_EQ(tixo::widgets::maintenance_notice::linkTarget(QStringLiteral("http://school.example.kr/a")),
            QUrl(QStringLiteral("http://school.example.kr/a")));
  EXPECT_FALSE(tixo::widgets::maintenance_notice::linkTarget(QStringLiteral("file:///etc/passwd")));
  EXPECT_FALSE(tixo::widgets::maintenance_notice::linkTarget(QStringLiteral("javascript:alert(1)")));
  EXPECT_FALSE(tixo::widgets::maintenance_notice::linkTarget(QStringLiteral("mailto:a@b.kr")));
  EXPECT_FALSE(tixo::widgets::maintenance_notice::linkTarget(QString()));
  // Read as a plain URL, "school.kr:8080/a" has the scheme "school.kr", because dots are allowed
  // in schemes. A host with a port must therefore be recognised before other schemes are refused.
  EXPECT_EQ(tixo::widgets::maintenance_notice::linkTarget(QStringLiteral("school.kr:8080/a")),
            QUrl(QStringLiteral("https://www.school.kr:8080/a")));
}

TEST_F(NoticeTest, LinkKeyAndValue) {
  // The first member as written supplies both label and address. Sorted by key, "second" would
  // come first, so this also depends on tixo::Json keeping the order of insertion.
  EXPECT_EQ(UnderMaintenance::getLinkKey(tixo::Json{{"안내", "a.kr"}, {"second", "b"}}),
            QStringLiteral("안내"));
  EXPECT_EQ(UnderMaintenance::getLinkValue(tixo::Json{{"안내", "a.kr"}, {"second", "b"}}),
            QStringLiteral("a.kr"));
  EXPECT_EQ(UnderMaintenance::getLinkKey(tixo::Json::object()), QString());
  EXPECT_EQ(UnderMaintenance::getLinkValue(tixo::Json::object()), QString());
}

// --- closing and stop-showing ---

TEST_F(NoticeTest, CloseButtonsFollowTheModeAndEnableExit) {
  UnderMaintenance popupClosable(body({{"showtype", "POPUP"}}), true);
  ASSERT_NE(popupClosable.closeButton(), nullptr);
  int closes = 0;
  QObject::connect(&popupClosable, &UnderMaintenance::closeRequested, [&closes] { ++closes; });
  popupClosable.closeButton()->click();
  EXPECT_EQ(closes, 1);
  EXPECT_NE(popupClosable.noMoreShowBox(), nullptr);

  // The stop-showing box depends on the pop-up mode and not on the exit flag: without a close
  // button it is still there.
  UnderMaintenance popupFixed(body({{"showtype", "POPUP"}}), false);
  EXPECT_EQ(popupFixed.closeButton(), nullptr);
  EXPECT_NE(popupFixed.noMoreShowBox(), nullptr);

  UnderMaintenance pageFixed(body({{"showtype", "FULL_SCREEN"}}), false);
  EXPECT_EQ(pageFixed.closeButton(), nullptr);
  EXPECT_EQ(pageFixed.noMoreShowBox(), nullptr);
  // With nothing to close, the page has no bar at all, not merely a bar without its button.
  EXPECT_EQ(pageFixed.findChild<QWidget*>(QStringLiteral("notice_page_bar")), nullptr);
}

TEST_F(NoticeTest, StopShowingClearsTheFlagsOfEarlierNotices) {
  // The key is made of a fixed prefix, the showtype and the notice code, joined by underscores.
  // This one stands for an earlier notice, N1, that the user had silenced.
  holder().prefs->setBool(QStringLiteral("tixo_service_noti_nomoreshow_POPUP_N1"), true);
  UnderMaintenance notice(body({{"code", "N2"}, {"showtype", "POPUP"}}), true);
  notice.noMoreShowBox()->click();
  EXPECT_TRUE(notice.noMoreShowBox()->isChecked());
  EXPECT_FALSE(holder().prefs->contains(QStringLiteral("tixo_service_noti_nomoreshow_POPUP_N1")));
  EXPECT_TRUE(prefs::getVekoPreferBool(QStringLiteral("tixo_service_noti_nomoreshow"),
                                       QStringLiteral("POPUP"), QStringLiteral("N2")));

  notice.noMoreShowBox()->click();
  EXPECT_FALSE(notice.noMoreShowBox()->isChecked());
  // Unticking stores false and does not remove the key; a removed key would give an empty
  // optional, which differs from one that holds false.
  EXPECT_EQ(holder().prefs->getBool(QStringLiteral("tixo_service_noti_nomoreshow_POPUP_N2")),
            std::optional<bool>(false));
}

// --- pictures for review ---

TEST_F(NoticeTest, RenderedNotices) {
  const tixo::Json full = body({{"code", "N7"},
                                {"showtype", "POPUP"},
                                {"title", "새 버전 안내"},
                                {"description", "새 버전이 나왔습니다.\n업데이트해 주세요."},
                                {"information", "설치 파일은 홈페이지에 있습니다."},
                                {"image", ""},
                                {"link1", {{"홈페이지", "example.com"}}},
                                {"link2", {{"업데이트 안내", "example.com/update"}}}});
  // The pop-up as the program shows it: a layer inside the window, at the
  // three widths every screen is looked at.
  QWidget window;
  window.setAutoFillBackground(true);
  window.resize(390, 820);
  window.show();
  auto* dialog = tixo::widgets::maintenance_notice::showDialog(&window, full, true);
  for (int width : {390, 700, 1000}) {
    window.resize(width, 820);
    // The dialog is expected to follow the window's new size, so the event loop gets a turn before
    // the geometry is compared and the picture taken.
    tixo::test::spinEventLoop(10);
    EXPECT_EQ(dialog->geometry(), window.rect());
    saveScreen(window, QStringLiteral("notice_popup_%1").arg(width));
  }
  // Deleted by hand before the window goes; Qt takes a deleted child out of its parent, so the
  // window does not delete it again.
  delete dialog;

  // A copy, so that the page differs from the pop-up in just the two members changed below.
  tixo::Json page = full;
  page["data"]["showtype"] = "FULL_SCREEN";
  page["data"]["image"] = "none";
  UnderMaintenance pageNotice(page, true);
  pageNotice.resize(390, 760);
  pageNotice.show();
  tixo::test::spinEventLoop(10);
  saveScreen(pageNotice, QStringLiteral("notice_page"));
}

}  // namespace
}  // namespace homes_test
