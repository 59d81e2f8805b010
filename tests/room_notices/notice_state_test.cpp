// The room's notices against the fake server: the refresh that pins the
// older posted notice, making a message the notice (the write, the "msc"
// announcement, the three banner preferences), a refused write, and the
// banner widget built from the room.

#include "chat_room_fixture.h"

#include "chatroom/room_notice_banner.h"
#include "chatroom/room_pages.h"
#include "foundation/preferences.h"
#include "foundation/preferences_store.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using namespace chatroom_test;
namespace prefs = tixo::foundation::lib_veko_data_shared_preference;

// Builds one row of the /getarticles answer. insertdate and modifydate get the same text, so a
// test sets a notice's age with a single argument. Codes are strings, as is state, where "Y" means
// posted and "N" taken down.
tixo::Json article(const char* code, const char* msgcode, const char* state, const char* modified) {
  return tixo::Json{{"articlecode", code},
                    {"roomcode", "900"},
                    {"usercode", "8"},
                    {"msgcode", msgcode},
                    {"override", ""},
                    {"override_images", nullptr},
                    {"override_files", nullptr},
                    {"override_links", nullptr},
                    {"state", state},
                    {"insertdate", modified},
                    {"modifydate", modified}};
}

class RoomNotices : public ChatRoomTest {
 protected:
  // The base SetUp runs first, because run() and http belong to its fixture. A failed load of the
  // store becomes a null pointer through value_or, and the assertion then keeps the test body from
  // running with it.
  void SetUp() override {
    ChatRoomTest::SetUp();
    auto loading = tixo::PreferencesStore::getInstance();
    store = run(std::move(loading))->value.value_or(nullptr);
    ASSERT_NE(store, nullptr);
    // The responder captures this and reads articles at each request. A test can therefore replace
    // the list at any moment, and the next refresh sees the new rows without another setResponder.
    http.setResponder("/getarticles", [this](const RecordedRequest&) {
      const tixo::Json answer{{"roomcode", "900"}, {"articles", articles}};
      return FakeAnswer::json(QByteArray::fromStdString(tixo::jsonText(answer)));
    });
  }
  // Builds the stored key from the preference's name plus the group and the room, so the tests
  // read the entries of this one room.
  QString pref(const char* name) const {
    return prefs::setPreferenceCode(QString::fromLatin1(name), kGroup, kRoom);
  }
  // Keeps the "msc" objects that carry a taskcode and drops the others sent under the same event
  // name. An empty result means that no task has reached the fake socket so far, not that none
  // will come.
  QList<tixo::Json> articleTasks() const {
    QList<tixo::Json> found;
    for (const tixo::Json& o : socketObjects(QStringLiteral("msc")))
      if (!taskcodeOf(o).isEmpty()) found.append(o);
    return found;
  }

  // Filled by SetUp and not deleted here: the pointer comes from PreferencesStore::getInstance.
  tixo::PreferencesStore* store = nullptr;
  tixo::Json articles = tixo::Json::array();
};

// The three rows separate the rules from each other. a1 has the earliest date but state "N", so it
// may not be pinned. Of the two "Y" rows a3, from February, is older than a2, from March, and wins
// although a2 comes first in the answer.
TEST_F(RoomNotices, TheBannerPinsTheOlderOfTwoPostedNotices) {
  poolMessages(4);
  articles = tixo::Json::array({article("a2", "2", "Y", "2024-03-01 00:00:00"),
                                article("a3", "3", "Y", "2024-02-01 00:00:00"),
                                article("a1", "1", "N", "2024-01-01 00:00:00")});
  VekoChatInterfaceState& room = open(makeRoom());
  ASSERT_TRUE(settle([&] { return room.noticeBanner().has_value(); }));
  EXPECT_EQ(room.noticeBanner()->articlecode, QStringLiteral("a3"));
  // The list keeps all three rows, the "N" one too. Only the choice of the banner looks at the
  // state.
  EXPECT_EQ(room.noticeList()->size(), 3);
  // A newly pinned notice resets the banner's preferences for the next opening.
  EXPECT_EQ(store->getString(pref("notice_articlecode")), QStringLiteral("a3"));
  EXPECT_EQ(store->getBool(pref("notice_enabled")), true);
  EXPECT_EQ(store->getBool(pref("notice_visible")), false);

  EXPECT_TRUE(room.showsNoticeBanner(QSize(390, 800)));
  EXPECT_FALSE(room.showsNoticeBanner(QSize(1000, 700)));  // wider than tall

  // Every notice taken down: the next refresh removes the banner.
  articles = tixo::Json::array(
      {article("a2", "2", "N", "2024-03-02 00:00:00"), article("a3", "3", "N", "2024-03-02 00:00:00")});
  // Unlike the refresh at opening, which the test has to wait for with settle, this one is run to
  // its end, so the banner can be checked at once.
  run(room.updateChatRoomNotices(QStringLiteral("test")));
  EXPECT_FALSE(room.noticeBanner().has_value());
}

TEST_F(RoomNotices, PostingANoticeWritesAnnouncesAndResetsTheBanner) {
  poolMessages(3);
  VekoChatInterfaceState& room = open(makeRoom());
  // Both preferences start at the opposite of what posting has to leave behind. Without this the
  // checks further down could pass on values that were there before.
  store->setBool(pref("notice_enabled"), false);
  store->setBool(pref("notice_visible"), true);
  // The write also changes what /getarticles will answer. A refresh after the write thus finds
  // article 77 posted, just as the write's own answer says.
  http.setResponder("/setchatarticle", [this](const RecordedRequest&) {
    articles = tixo::Json::array({article("77", "2", "Y", "2024-05-01 00:00:00")});
    return FakeAnswer::json(
        R"([{"message":"","articlecode":"77","roomcode":"900","usercode":"7","msgcode":"2","override":"","state":"Y","modifydate":"2024-05-01 00:00:00"}])");
  });
  run(room._setNoticeMessage(QStringLiteral("insert"), kRoom, QStringLiteral("ignored"),
                             QStringLiteral("2")));

  const QList<RecordedRequest> writes = requestsTo("/setchatarticle");
  ASSERT_EQ(writes.size(), 1);
  const Form form = formOf(writes.first().body);
  EXPECT_EQ(field(form, QStringLiteral("method")), QStringLiteral("insert"));
  EXPECT_EQ(field(form, QStringLiteral("state")), QStringLiteral("Y"));
  EXPECT_EQ(field(form, QStringLiteral("usercode")), kMe);  // never the caller's argument
  EXPECT_EQ(field(form, QStringLiteral("msgcode")), QStringLiteral("2"));
  // An insert has no article code to send; 77 is known only from the server's answer.
  EXPECT_EQ(field(form, QStringLiteral("articlecode")), QString());

  // The announcement travels over the socket and may arrive after run() has returned, so it is
  // waited for rather than read directly.
  ASSERT_TRUE(settle([&] { return !articleTasks().isEmpty(); }));
  const tixo::Json task = articleTasks().first();
  EXPECT_EQ(taskcodeOf(task), QStringLiteral("notice_registration"));
  EXPECT_EQ(text(task, "roomcode"), kRoom);

  EXPECT_EQ(store->getBool(pref("notice_enabled")), true);
  EXPECT_EQ(store->getBool(pref("notice_visible")), false);
  EXPECT_EQ(store->getString(pref("notice_articlecode")), QStringLiteral("77"));
  // The room's own flags have to agree with the stored preferences, since the banner is shown from
  // the room.
  EXPECT_TRUE(room.isNoticeEnabled());
  EXPECT_FALSE(room.isNoticeVisible());
  ASSERT_TRUE(room.noticeBanner().has_value());
  EXPECT_EQ(room.noticeBanner()->articlecode, QStringLiteral("77"));
}

TEST_F(RoomNotices, ARefusedWriteChangesNothing) {
  poolMessages(3);
  VekoChatInterfaceState& room = open(makeRoom());
  // A successful write would turn this preference on, as the posting test shows. Starting from
  // false makes the last check tell a refused write from an accepted one.
  store->setBool(pref("notice_enabled"), false);
  http.setAnswer("/setchatarticle", FakeAnswer::json("{\"error\":\"x\"}", 500));
  run(room._setNoticeMessage(QStringLiteral("insert"), kRoom, kMe, QStringLiteral("2")));
  advance(200ms);
  ASSERT_TRUE(tixo::test::socketMarkerArrives(tcp));  // a task would come before it
  // This check means something only after the marker has arrived: before that, an empty list could
  // be a task still on its way.
  EXPECT_TRUE(articleTasks().isEmpty());
  EXPECT_EQ(store->getBool(pref("notice_enabled")), false);
}

TEST_F(RoomNotices, TheBannerFoldsUnfoldsAndHides) {
  poolMessages(3);
  articles = tixo::Json::array({article("a1", "1", "Y", "2024-03-01 00:00:00")});
  VekoChatInterfaceState& room = open(makeRoom());
  ASSERT_TRUE(settle([&] { return room.noticeBanner().has_value(); }));
  // No parent is given, so the unique_ptr owns the widget. Given a parent, the widget would belong
  // to that instead.
  std::unique_ptr<tixo::chatroom::VekoNoticeArticleItem> banner(
      tixo::chatroom::VekoNoticeArticleItem::forRoom(room));
  ASSERT_TRUE(banner);
  banner->resize(390, banner->heightForWidth(390));
  EXPECT_FALSE(banner->folded());
  // This local hides the fixture's open() for the rest of the test, which is why the room is
  // opened above it.
  const int open = banner->heightForWidth(390);
  banner->toggleExpanded();
  EXPECT_GT(banner->heightForWidth(390), open);
  // The layout is asked for after the expansion and for the width in use, because the tap goes to
  // a point in the banner as it stands now.
  const tixo::chatroom::NoticeBannerLayout l = banner->layoutFor(390);
  banner->tapAt(l.foldButton.center());
  EXPECT_TRUE(banner->folded());
  // The preference runs against the reading of its name: true is stored for a folded banner and
  // false for an unfolded one.
  EXPECT_EQ(store->getBool(pref("notice_visible")), true);
  // Folding changes the layout, so the button's place is computed again instead of being taken
  // from l.
  banner->tapAt(banner->layoutFor(390).foldedButton.center());
  EXPECT_FALSE(banner->folded());
  EXPECT_EQ(store->getBool(pref("notice_visible")), false);

  ASSERT_TRUE(banner->expanded());  // unfolding keeps the expanded panel
  banner->tapAt(banner->layoutFor(390).hideButton.center());
  EXPECT_FALSE(room.isNoticeEnabled());
  EXPECT_EQ(store->getBool(pref("notice_enabled")), false);
  // This window size shows the banner in the pinning test, so here only the hiding can make the
  // answer false.
  EXPECT_FALSE(room.showsNoticeBanner(QSize(390, 800)));
  // A window wider than tall leaves 48 in all free beside the banner, 1000 - 48 = 952. A tall one
  // gives it the full width, here 390.
  EXPECT_EQ(tixo::chatroom::VekoNoticeArticleItem::bannerWidth(QSize(1000, 700)), 952);
  EXPECT_EQ(tixo::chatroom::VekoNoticeArticleItem::bannerWidth(QSize(390, 800)), 390);
}

}  // namespace

namespace {

using namespace chatroom_test;

// Draws the banner's three looks over a room-coloured ground, one picture
// per width, into build/tests/screens/.
TEST_F(RoomNotices, TheBannerRendersAtThreeWidths) {
  // The message is added by hand because the picture needs a long text with a line break. Its code
  // "1" is the msgcode of the article below, which ties the notice to this text.
  holder().messagePool.append(
      message(QStringLiteral("1"), QStringLiteral("8"),
              QStringLiteral("내일은 현장 체험 학습이 있습니다.\n도시락과 물을 꼭 챙겨 오세요. "
                             "모이는 시간은 오전 8시 30분, 장소는 운동장입니다.")));
  articles = tixo::Json::array({article("a1", "1", "Y", "2024-03-01 00:00:00")});
  VekoChatInterfaceState& room = open(makeRoom());
  ASSERT_TRUE(settle([&] { return room.noticeBanner().has_value(); }));
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  // With a window height of 800, the widths 390 and 700 are taller than wide and 1000 is wider
  // than tall, so both shapes of window are drawn.
  for (int width : {390, 700, 1000}) {
    QWidget ground;
    ground.setAutoFillBackground(true);
    QPalette pal = ground.palette();
    pal.setColor(QPalette::Window, QColor(0xB2, 0xC7, 0xD9));
    ground.setPalette(pal);
    ground.resize(width, 400);
    const QSize window(width, 800);
    int y = 0;
    for (int look = 0; look < 3; ++look) {
      // The ground is the parent and deletes its banners when it goes out of scope at the end of
      // each width.
      auto* banner = tixo::chatroom::VekoNoticeArticleItem::forRoom(room, &ground);
      ASSERT_NE(banner, nullptr);
      const int w = tixo::chatroom::VekoNoticeArticleItem::bannerWidth(window);
      if (look == 1) banner->toggleExpanded();
      if (look == 2) banner->fold();
      // The height is asked for after expanding or folding, since it depends on the look. Each
      // banner then starts 20 below the bottom of the one before.
      banner->setGeometry(0, y, w, banner->heightForWidth(w));
      y += banner->height() + 20;
    }
    ground.show();
    // For the picture alone: what it shows settles (layouts, fades) in this time.
    tixo::test::runEventLoopFor(50ms);
    EXPECT_TRUE(ground.grab().save(dir + QStringLiteral("notice_banner_%1.png").arg(width)));
  }
}

}  // namespace

namespace {

using namespace chatroom_test;

TEST_F(RoomNotices, TheBannerOpensTheNoticeListOnTheRoomsOwnList) {
  // The pages register their screen names here. This has to come before the hasScreen checks.
  tixo::chatroom::installRoomPages();
  for (const char* name :
       {"ChatInterfaceSettingPage", "VekoArticleListView", "ArticleDetailView", "NoticeView"})
    EXPECT_TRUE(tixo::shell::hasScreen(QString::fromLatin1(name))) << name;
  poolMessages(3);
  articles = tixo::Json::array({article("a1", "1", "Y", "2024-03-01 00:00:00")});
  VekoChatInterfaceState& room = open(makeRoom());
  ASSERT_TRUE(settle([&] { return room.noticeBanner().has_value(); }));
  run(room.onNoticeOpenList());
  ASSERT_FALSE(navigator.entries().isEmpty());
  const tixo::shell::ScreenEntry& pushed = navigator.entries().last();
  EXPECT_EQ(pushed.name, QStringLiteral("VekoArticleListView"));
  EXPECT_EQ(pushed.args.value(QStringLiteral("title")).toString(), QStringLiteral("공지 목록"));
  // Two pointers are compared, not two contents: the page must get the very list the room holds,
  // and an equal copy would fail.
  EXPECT_EQ(pushed.args.value(QStringLiteral("noticeList")).value<tixo::chatroom::NoticeListPtr>(),
            room.noticeList());
}

}  // namespace
