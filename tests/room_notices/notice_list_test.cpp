// The notice list against the fake server: the refill of the room's own
// list, the cards and their 100-character text, a card's take-down
// (written, announced, reloaded), a refused change, and the list and the
// article sheet drawn at three widths.

#include "chat_room_fixture.h"
#include "support/screen_check.h"

#include "chatroom/room_notice_list.h"
#include "foundation/preferences.h"
#include "foundation/preferences_store.h"
#include "widgets/veko_nav_bar.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>

namespace {

using namespace chatroom_test;
namespace prefs = tixo::foundation::lib_veko_data_shared_preference;

// One article as the server sends it. The override is empty, so the card shows the text of the
// message that msgcode points to. The same date fills insertdate and modifydate. The author is 8
// unless a test passes another, as the take-down test does to get the delete row.
tixo::Json article(const char* code, const char* msgcode, const char* state, const char* modified,
                   const char* user = "8") {
  return tixo::Json{{"articlecode", code},
                    {"roomcode", "900"},
                    {"usercode", user},
                    {"msgcode", msgcode},
                    {"override", ""},
                    {"override_images", nullptr},
                    {"override_files", nullptr},
                    {"override_links", nullptr},
                    {"state", state},
                    {"insertdate", modified},
                    {"modifydate", modified}};
}

// Serves the articles array as the server's list and gives each test an opened view. A test loads
// the messages into the holder first, fills the array, makes the room and then calls openList,
// because notices whose message is not loaded are dropped.
class NoticeList : public ChatRoomTest {
 protected:
  void SetUp() override {
    ChatRoomTest::SetUp();
    auto loading = tixo::PreferencesStore::getInstance();
    store = run(std::move(loading))->value.value_or(nullptr);
    // The array is read when a request arrives, not when the responder is set. A test can
    // therefore change it midway and the next reload sees the new state.
    http.setResponder("/getarticles", [this](const RecordedRequest&) {
      const tixo::Json answer{{"roomcode", "900"}, {"articles", articles}};
      return FakeAnswer::json(QByteArray::fromStdString(tixo::jsonText(answer)));
    });
  }
  // Opens the view on the fixture's list and waits for both the request and the first card. It
  // suits tests whose articles give at least one card, as an empty list would never meet that
  // condition.
  std::unique_ptr<tixo::chatroom::VekoArticleListView> openList(const VekoChatDataPtr& chat) {
    auto view = std::make_unique<tixo::chatroom::VekoArticleListView>(chat, list);
    view->resize(390, 800);
    settle([&] { return requestsTo("/getarticles").size() >= 1 && !view->cards().isEmpty(); });
    advance(20ms);
    return view;
  }
  // Picks the announcements out of the msc objects sent over the socket: those carrying a
  // taskcode. Other msc traffic would otherwise be counted as notice tasks.
  QList<tixo::Json> articleTasks() const {
    QList<tixo::Json> found;
    for (const tixo::Json& o : socketObjects(QStringLiteral("msc")))
      if (!taskcodeOf(o).isEmpty()) found.append(o);
    return found;
  }

  tixo::PreferencesStore* store = nullptr;
  tixo::Json articles = tixo::Json::array();
  // Shared with the view, which refills it, so a test can compare the list's entries with the
  // cards drawn from it.
  tixo::chatroom::NoticeListPtr list = std::make_shared<tixo::chatroom::NoticeList>();
};

TEST_F(NoticeList, TheListRefillsTheRoomsListAndCutsLongTexts) {
  // 101 characters, one past the card's limit, with a different last character so that the cut
  // shows exactly where it falls.
  const QString longText = QString(100, QChar(u'가')) + QStringLiteral("나");
  holder().messagePool.append(message(QStringLiteral("1"), QStringLiteral("8"), longText));
  holder().messagePool.append(message(QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("짧은 공지")));
  articles = tixo::Json::array({article("a1", "1", "Y", "2024-01-01 00:00:00"),
                                article("a2", "2", "N", "2024-01-02 00:00:00"),
                                article("a3", "77", "Y", "2024-01-03 00:00:00")});
  // Switched off before the view opens, because opening is what must switch it on again. Set any
  // later, it would hide the effect checked at the end.
  store->setBool(prefs::setPreferenceCode(tixo::chatroom::kNoticeEnabledPref, kGroup, kRoom), false);
  VekoChatDataPtr chat = makeRoom();
  auto view = openList(chat);
  ASSERT_EQ(list->size(), 2);  // the notice of a message not loaded is left out
  // The newest posted notice, a3, points to message 77, which is not loaded. With it gone a1 is
  // the last posted one left and comes first, although the taken-down a2 is newer.
  EXPECT_EQ(list->at(0).articlecode, QStringLiteral("a1"));
  const QList<tixo::chatroom::VekoArticleItem*> cards = view->cards();
  ASSERT_EQ(cards.size(), 2);
  const auto* text = cards.first()->findChild<QLabel*>(QStringLiteral("card_text"));
  ASSERT_NE(text, nullptr);
  // The first 100 characters stay and the 101st gives way to three dots.
  EXPECT_EQ(text->text(), QString(100, QChar(u'가')) + QStringLiteral("..."));
  EXPECT_TRUE(cards.first()->isActive());
  // Opening the list with a posted notice switches the banner on again.
  EXPECT_EQ(store->getBool(prefs::setPreferenceCode(tixo::chatroom::kNoticeEnabledPref, kGroup, kRoom)),
            true);
}

TEST_F(NoticeList, TakingANoticeDownWritesAnnouncesAndReloads) {
  holder().messagePool.append(message(QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("공지")));
  articles = tixo::Json::array({article("a1", "1", "Y", "2024-01-01 00:00:00", "7")});
  // The responder changes the served array before it answers the write, so a reload made after the
  // write gets state N. Without this the reload would bring the notice back as posted.
  http.setResponder("/setchatarticle", [this](const RecordedRequest&) {
    articles = tixo::Json::array({article("a1", "1", "N", "2024-01-05 00:00:00", "7")});
    return FakeAnswer::json(
        R"([{"message":"","articlecode":"a1","roomcode":"900","usercode":"7","msgcode":"1","override":"","state":"N","modifydate":"2024-01-05 00:00:00"}])");
  });
  VekoChatDataPtr chat = makeRoom();
  auto view = openList(chat);
  ASSERT_EQ(view->cards().size(), 1);
  tixo::chatroom::VekoArticleItem* card = view->cards().first();
  QStringList values;
  for (const auto& r : card->menuRows()) values << r.value;
  // The order of the rows matters as well as their values. The delete row is here because the
  // article was written by user 7.
  EXPECT_EQ(values, (QStringList{QStringLiteral("copy"), QStringLiteral("remove_notification"),
                                 QStringLiteral("share"), QStringLiteral("delete_notification")}));
  run(card->choose(QStringLiteral("remove_notification")));
  const QList<RecordedRequest> writes = requestsTo("/setchatarticle");
  // Exactly one write: a second would mean the choice was sent twice. The ASSERT also guards the
  // first() below.
  ASSERT_EQ(writes.size(), 1);
  const Form form = formOf(writes.first().body);
  EXPECT_EQ(field(form, QStringLiteral("method")), QStringLiteral("modify"));
  EXPECT_EQ(field(form, QStringLiteral("state")), QStringLiteral("N"));
  EXPECT_EQ(field(form, QStringLiteral("articlecode")), QStringLiteral("a1"));
  // The announcement travels over the socket, apart from the HTTP write, so the test waits for it
  // instead of checking at once.
  ASSERT_TRUE(settle([&] { return !articleTasks().isEmpty(); }));
  EXPECT_EQ(taskcodeOf(articleTasks().first()), QStringLiteral("notice_disable"));
  // A notice taken down stays in the list as an inactive card; only the deleted state removes it.
  // The cards are fetched afresh on each pass because a reload may replace them, so the earlier
  // card pointer is not used again.
  ASSERT_TRUE(settle([&] { return view->cards().size() == 1 && !view->cards().first()->isActive(); }));
}

TEST_F(NoticeList, ARefusedChangeLeavesTheCard) {
  holder().messagePool.append(message(QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("공지")));
  articles = tixo::Json::array({article("a1", "1", "Y", "2024-01-01 00:00:00")});
  // Status 500 makes the write fail, so none of the steps that follow a successful one may run.
  http.setAnswer("/setchatarticle", FakeAnswer::json("{}", 500));
  VekoChatDataPtr chat = makeRoom();
  auto view = openList(chat);
  run(view->cards().first()->choose(QStringLiteral("remove_notification")));
  // Gives a wrongly started reload or announcement time to show itself before the test looks for
  // its absence.
  advance(100ms);
  ASSERT_TRUE(tixo::test::socketMarkerArrives(tcp));  // a task would come before it
  EXPECT_TRUE(articleTasks().isEmpty());
  // The one request is the load from opening the view. A second would mean the refused change
  // still caused a reload.
  EXPECT_EQ(requestsTo("/getarticles").size(), 1);
  EXPECT_TRUE(view->cards().first()->isActive());
}

// Only the text is set, with no entry and no notification type, so the rows that change a notice's
// state must be left out.
TEST_F(NoticeList, AMessageArticleOffersOnlyCopyAndShare) {
  tixo::chatroom::VekoArticleView::Args args;
  args.text = QStringLiteral("긴 글");
  tixo::chatroom::VekoArticleView sheet(args);
  QStringList values;
  for (const auto& r : sheet.menuRows()) values << r.value;
  EXPECT_EQ(values, (QStringList{QStringLiteral("copy"), QStringLiteral("share")}));
  EXPECT_FALSE(sheet.showsMarkdown());
}

TEST_F(NoticeList, TheListAndTheSheetRenderAtThreeWidths) {
  holder().messagePool.append(
      message(QStringLiteral("1"), QStringLiteral("8"),
              QStringLiteral("5월 현장 체험 학습 안내\n준비물: 도시락, 물, 모자. 모이는 시간은 "
                             "오전 8시 30분입니다. 늦지 않게 와 주세요. 비가 오면 강당에서 "
                             "모입니다. 문의는 담임 선생님께 해 주세요.")));
  holder().messagePool.append(
      message(QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("지난 공지입니다.")));
  articles = tixo::Json::array(
      {article("a1", "1", "Y", "2024-05-01 00:00:00"), article("a2", "2", "N", "2024-04-01 00:00:00")});
  VekoChatDataPtr chat = makeRoom();
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  // The folder has to exist before the first picture, since saving an image does not create it.
  QDir().mkpath(dir);
  // The view is opened once and resized for each width, so this also checks that existing cards
  // lay themselves out again. The sheet below is built anew for each width.
  auto view = openList(chat);
  for (int width : {390, 700, 1000}) {
    view->resize(width, 800);
    view->show();
    // For the picture alone: what it shows settles (layouts, fades) in this time.
    tixo::test::runEventLoopFor(50ms);
    EXPECT_TRUE(view->grab().save(dir + QStringLiteral("notice_list_%1.png").arg(width)));
    SCOPED_TRACE(width);
    // Both notices as cards, the live one first and active, the old one not.
    const QList<tixo::chatroom::VekoArticleItem*> cards = view->cards();
    // An ASSERT, because the lines below index both cards.
    ASSERT_EQ(cards.size(), 2);
    EXPECT_TRUE(cards[0]->isVisible());
    EXPECT_TRUE(cards[1]->isVisible());
    EXPECT_TRUE(cards[0]->isActive());
    EXPECT_FALSE(cards[1]->isActive());
    EXPECT_LT(cards[0]->y(), cards[1]->y());
    // Checks the first line of the message only; the words looked for in the sheet come from its
    // second line.
    EXPECT_TRUE(tixo::test::showsText(view.get(), QStringLiteral("5월 현장 체험 학습 안내")));
    TIXO_EXPECT_ALL_SHOWN(view.get(), "the notice list at " + std::to_string(width));
    tixo::chatroom::VekoArticleView::Args args;
    args.type = tixo::chatroom::Articletype::notification;
    // The first entry is the posted a1, so the sheet gets the May notice. Its description is the
    // message text, as the override is empty.
    args.entry = list->first();
    args.text = list->first().description;
    args.author = list->first().owner;
    args.titlelabel = QStringLiteral("자세히 보기");
    tixo::chatroom::VekoArticleView sheet(args);
    sheet.resize(width, 800);
    sheet.show();
    // For the picture alone: what it shows settles (layouts, fades) in this time.
    tixo::test::runEventLoopFor(50ms);
    EXPECT_TRUE(sheet.grab().save(dir + QStringLiteral("article_sheet_%1.png").arg(width)));
    // The sheet shows the whole notice under its title.
    const auto* sheetBar = sheet.findChild<VekoNavigationBar*>();
    // The search by type gives null when the sheet has no bar, and the title is read through this
    // pointer next.
    ASSERT_TRUE(sheetBar);
    EXPECT_EQ(sheetBar->title(), QStringLiteral("자세히 보기"));
    EXPECT_TRUE(tixo::test::showsText(&sheet, QStringLiteral("비가 오면 강당에서")));
    TIXO_EXPECT_ALL_SHOWN(&sheet, "the article sheet at " + std::to_string(width));
  }
}

}  // namespace
