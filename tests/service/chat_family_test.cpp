// The chat family of localservice, met through the client's chat client:
// storing messages (members only, resends kept single), fetching them after
// a code with their unread lists, and the notices with their changed-since
// mark.

#include "api/http_chat_helper.h"
#include "api/http_helper.h"
#include "rooms_service_support.h"

using namespace rooms_service_test;
using tixo::api::HttpChatHelper;
using tixo::api::HttpHelper;

namespace {

// Each test starts with a fresh private room of kMe and kFriend, while kStranger is left out of
// it. store and fetch run under the credential of the person they name, so a test can switch
// between members without signing in by hand.
class ChatFamily : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    if (HasFatalFailure()) return;
    HttpHelper helper;
    room_ = run(helper.makeChatRoom(kGroup, members({kMe, kFriend}), HttpHelper::kPrivateGroupConversation));
    // The helper answers a refused or failed creation with an empty code. Stopping here matters
    // because store treats an empty room argument as "use room_".
    ASSERT_FALSE(room_.isEmpty());
  }

  // A message the sender's own client stores.
  QList<Json> store(const QString& sender, const QString& text, const QString& tempcode,
                    const QString& room = QString(), const QString& images = QString()) {
    // An empty room stands for the fixture's room, and a non-empty images list also sets the
    // content type to IMAGE. A refused message shows as an empty list, which the tests check
    // instead of a status.
    return as(sender, [&] {
      HttpChatHelper helper;
      return run(helper.setChatOnly(
          tempcode, QString(), text, sender, room.isEmpty() ? room_ : room, QStringLiteral("0"), QString(),
          images, QString(),
          images.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("IMAGE")), QString()));
    });
  }
  // The messages the user's own client fetches.
  ChatMessageList fetch(const QString& user, const QString& since = QStringLiteral("0")) {
    // The since argument is a message code, and the default "0" asks for the messages from the
    // beginning.
    return as(user, [&] {
      HttpChatHelper helper;
      return run(helper.getChat(since, user, true, false, false, false));
    });
  }

  QString room_;
};

TEST_F(ChatFamily, StoredMessageComesBackWithItsCodeTimeAndUnreads) {
  // The ampersand and the Korean text would be cut or garbled by a wrong form encoding, since an
  // ampersand separates fields there. The friend's fetch below must return the text unchanged.
  const auto reply =
      store(kMe, QStringLiteral("안녕하세요 & 반가워요"), QStringLiteral("temporary_code_11111"));
  const auto stored = HttpChatHelper::storedMessageOf(reply);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->tempcode, "temporary_code_11111");
  EXPECT_FALSE(stored->code.isEmpty());
  EXPECT_TRUE(tixo::DateTime::tryParse(QStringView(stored->utctime)).has_value())
      << stored->utctime.toStdString();

  const auto seen = fetch(kFriend);
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0]->code, stored->code);
  EXPECT_EQ(seen[0]->message, QStringLiteral("안녕하세요 & 반가워요"));
  EXPECT_EQ(seen[0]->roomcode, room_);
  EXPECT_EQ(seen[0]->usercode, kMe);
  EXPECT_EQ(seen[0]->utctime(), stored->utctime);
  EXPECT_EQ(seen[0]->type(), "instant");
  // The sender does not count as unread for her own message, so in this room of two the list holds
  // the friend alone.
  EXPECT_EQ(seen[0]->extras().unreads, QStringList{kFriend});

  // Once my friend has read it, nobody is left unread.
  HttpHelper helper;
  // A read mark is the code of the last message read, so passing this message's code covers it.
  as(kFriend, [&] { return run(helper.setChatLastRead(kFriend, room_, stored->code)); });
  const auto read = fetch(kMe);
  ASSERT_EQ(read.size(), 1);
  EXPECT_TRUE(read[0]->extras().unreads.isEmpty());
}

TEST_F(ChatFamily, AttachmentListsTravelAsSent) {
  const QString images = QStringLiteral(
      R"([{"content_type":"IMAGE","filename":"ab12.png","content_data":{"content_type":"IMAGE","filename":"사진.png","extension":"png","identifier":null,"filesize":10}}])");
  // The message text is empty and the attachment list alone must be enough to store it. The entry
  // has two names: ab12.png outside and 사진.png inside content_data, and the second is the one that
  // has to turn up in the search table.
  ASSERT_EQ(store(kMe, QString(), QStringLiteral("temporary_code_22222"), QString(), images).size(), 1);
  const auto seen = fetch(kFriend);
  ASSERT_EQ(seen.size(), 1);
  ASSERT_EQ(seen[0]->extras().attachedImages.size(), 1U);
  EXPECT_EQ(seen[0]->extras().attachedImages[0]["filename"], "ab12.png");
  EXPECT_TRUE(seen[0]->extras().searching_table.contains(QStringLiteral("사진.png")));
}

TEST_F(ChatFamily, OnlyMembersStoreAndOnlyMembersRead) {
  EXPECT_TRUE(store(kStranger, QStringLiteral("끼어들기"), QStringLiteral("temporary_code_33333")).isEmpty());
  // Even a member of the fixture's room is refused when the room code is one she has no seat in.
  EXPECT_TRUE(
      store(kMe, QStringLiteral("없는 방"), QStringLiteral("temporary_code_33334"), QStringLiteral("424242"))
          .isEmpty());
  // One message has to be stored first; otherwise the stranger's empty fetch below would prove
  // nothing.
  ASSERT_EQ(store(kMe, QStringLiteral("우리끼리"), QStringLiteral("temporary_code_33335")).size(), 1);
  EXPECT_TRUE(fetch(kStranger).isEmpty());
  EXPECT_EQ(fetch(kFriend).size(), 1);
}

TEST_F(ChatFamily, AResendOfAStoredMessageIsNotStoredTwice) {
  const auto first = HttpChatHelper::storedMessageOf(
      store(kMe, QStringLiteral("한 번"), QStringLiteral("temporary_code_44444")));
  // Same sender, same temporary code: the service must answer with the code of the first message,
  // so a client that lost the first reply still learns it.
  const auto again = HttpChatHelper::storedMessageOf(
      store(kMe, QStringLiteral("한 번"), QStringLiteral("temporary_code_44444")));
  ASSERT_TRUE(first && again);
  EXPECT_EQ(again->code, first->code);
  // Counted before the friend stores his own message, because a fetch returns the user's own
  // messages too and the count would then be 2.
  EXPECT_EQ(fetch(kFriend).size(), 1);
  // The same temporary code from another sender is another message.
  const auto other = HttpChatHelper::storedMessageOf(
      store(kFriend, QStringLiteral("나도"), QStringLiteral("temporary_code_44444")));
  ASSERT_TRUE(other);
  EXPECT_NE(other->code, first->code);
}

TEST_F(ChatFamily, FetchGivesTheMessagesAfterTheCodeInOrder) {
  QStringList codes;
  for (int i = 0; i < 3; ++i) {
    // The senders alternate, kMe for 0 and 2 and kFriend for 1, so the order has to hold across
    // the whole room and not per sender.
    const auto stored =
        HttpChatHelper::storedMessageOf(store(i % 2 ? kFriend : kMe, QString::number(i),
                                              QStringLiteral("temporary_code_5555") + QString::number(i)));
    ASSERT_TRUE(stored);
    codes << stored->code;
  }
  const auto all = fetch(kMe);
  ASSERT_EQ(all.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(all[i]->code, codes[i]);
  // The given code itself is excluded: after codes[0] come codes[1] and codes[2], and after
  // codes[2] nothing.
  const auto after = fetch(kMe, codes[0]);
  ASSERT_EQ(after.size(), 2);
  EXPECT_EQ(after[0]->code, codes[1]);
  EXPECT_TRUE(fetch(kMe, codes[2]).isEmpty());
  // A member who has left no longer receives the room's messages.
  HttpHelper helper;
  // Editor and usercode are the same person and the request runs as kFriend, so this is a member
  // leaving by himself.
  const Json leave = Json::array({Json{{"editor", "9"},
                                       {"roomcode", room_.toStdString()},
                                       {"userroomour", ""},
                                       {"groupcode", "3"},
                                       {"usercode", "9"},
                                       {"del_yn", "Y"},
                                       {"message", ""}}});
  ASSERT_TRUE(as(kFriend, [&] {
    return run(helper.updateUserRoomInformation(QByteArray::fromStdString(leave.dump())));
  }));
  // The fetch starts from "0" again, so the messages he could read before he left are withheld as
  // well.
  EXPECT_TRUE(fetch(kFriend).isEmpty());
}

TEST_F(ChatFamily, NoticesAreRegisteredChangedAndFetchedSinceTheirNewestDate) {
  const auto stored = HttpChatHelper::storedMessageOf(
      store(kMe, QStringLiteral("공지"), QStringLiteral("temporary_code_66666")));
  ASSERT_TRUE(stored);
  HttpChatHelper helper;
  // An insert names the message and leaves the notice code empty; modify and delete below do the
  // reverse.
  const auto made = run(helper.setChatArticle(QStringLiteral("insert"), room_, kMe, stored->code, QString(),
                                              QStringLiteral("고친 공지"), QStringLiteral("Y")));
  ASSERT_EQ(made.size(), 1);
  // dump() gives the plain digits because this reply carries the code as a number. A JSON string
  // would keep its quotes and would not match the string the fetch returns.
  const QString article = QString::fromStdString(made[0]["articlecode"].dump());

  const auto all = run(helper.getArticles(room_, QString()));
  ASSERT_EQ(all.size(), 1);
  EXPECT_EQ(all[0]["articlecode"], article.toStdString());
  EXPECT_EQ(all[0]["msgcode"], stored->code.toStdString());
  EXPECT_EQ(all[0]["override"], "고친 공지");
  EXPECT_EQ(all[0]["state"], "Y");
  const QString newest = QString::fromStdString(all[0]["modifydate"].get<std::string>());
  // The newest date, sent back exactly as received, must exclude the notice it came from.
  EXPECT_TRUE(run(helper.getArticles(room_, newest)).isEmpty());

  // The notice screens hide a notice with an empty override: the override stays.
  const auto hidden = run(helper.setChatArticle(QStringLiteral("modify"), room_, kMe, QString(), article,
                                                QString(), QStringLiteral("N")));
  ASSERT_EQ(hidden.size(), 1);
  const auto changed = run(helper.getArticles(room_, newest));
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0]["state"], "N");
  EXPECT_EQ(changed[0]["override"], "고친 공지");

  // A deleted notice is reported to incremental fetches and left out of full ones.
  const QString beforeDeleting = QString::fromStdString(changed[0]["modifydate"].get<std::string>());
  // The date read just before serves as the mark, so the deletion is the one change the next fetch
  // can report.
  run(helper.setChatArticle(QStringLiteral("delete"), room_, kMe, QString(), article, QString(),
                            QStringLiteral("D")));
  const auto deleted = run(helper.getArticles(room_, beforeDeleting));
  ASSERT_EQ(deleted.size(), 1);
  EXPECT_EQ(deleted[0]["state"], "D");
  EXPECT_TRUE(run(helper.getArticles(room_, QString())).isEmpty());
}

TEST_F(ChatFamily, NoticesAreRefusedToStrangersAndForForeignMessages) {
  const auto stored = HttpChatHelper::storedMessageOf(
      store(kMe, QStringLiteral("공지"), QStringLiteral("temporary_code_77777")));
  ASSERT_TRUE(stored);
  HttpChatHelper helper;
  // The stranger acts in his own name with a real message code, so what is missing is his
  // membership of the room.
  EXPECT_TRUE(as(kStranger, [&] {
                return run(helper.setChatArticle(QStringLiteral("insert"), room_, kStranger, stored->code,
                                                 QString(), QString(), QStringLiteral("Y")));
              }).isEmpty());
  // Here the member is entitled but the message, and in the call below the notice, does not exist.
  // Each refusal shows as an empty list.
  EXPECT_TRUE(run(helper.setChatArticle(QStringLiteral("insert"), room_, kMe, QStringLiteral("424242"),
                                        QString(), QString(), QStringLiteral("Y")))
                  .isEmpty());
  EXPECT_TRUE(run(helper.setChatArticle(QStringLiteral("modify"), room_, kMe, QString(),
                                        QStringLiteral("424242"), QString(), QStringLiteral("N")))
                  .isEmpty());
  signInAs(kStranger);
  EXPECT_TRUE(run(helper.getArticles(room_, QString())).isEmpty());
}

}  // namespace
