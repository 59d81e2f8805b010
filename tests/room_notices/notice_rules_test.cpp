// The notice rules without a screen: which notice the room pins, the list
// screen's order, the card and banner texts, the GIF test and the article
// menu.

#include "state/room_notice_rules.h"

#include <gtest/gtest.h>

namespace {

using namespace tixo::chatroom;

// A notice reduced to what the rules look at: the message it points to, its state, its time and an
// optional override. Room and author are the same for each.
RoomNotice notice(const QString& code, const QString& msg, const QString& state, const QString& modified,
                  const QString& override = QString()) {
  RoomNotice n;
  n.articlecode = code;
  n.roomcode = QStringLiteral("900");
  n.msgcode = msg;
  n.usercode = QStringLiteral("8");
  n.override = override;
  n.state = state;
  n.modifydate = modified;
  return n;
}

ChatMessagePtr msg(const QString& code, const QString& text) {
  return std::make_shared<ChatMessage>(ChatMessage::Init{
      .code = code, .roomcode = QStringLiteral("900"), .usercode = QStringLiteral("8"), .message = text});
}

// Stands in for the room's loaded messages and its users.
struct Room {
  QMap<QString, ChatMessagePtr> loaded;
  MessageLookup lookup() const {
    // An unknown code gives a null pointer, which is how a message that is not loaded looks to the
    // rules. The function keeps a pointer to this Room, so the Room must outlive it.
    return [this](const QString& c) { return loaded.value(c); };
  }
  // Makes a user for whatever code it is given, so no notice here is dropped for want of an owner.
  static UserPtr owner(const QString& code) {
    return std::make_shared<User>(User::Init{.groupCode = QStringLiteral("G1"), .userCode = code});
  }
};

TEST(NoticeRules, TheOlderOfTwoPostedNoticesIsPinnedAndDeletedOrUnloadedOnesAreLeftOut) {
  Room room;
  for (const char* c : {"1", "2", "3", "4"})
    room.loaded.insert(QString::fromLatin1(c),
                       msg(QString::fromLatin1(c), QStringLiteral("본문 ") + QString::fromLatin1(c)));
  // The input is out of time order. Notice a4 is deleted although its message is loaded, and a5 is
  // posted but points to message 99, which is not. As the oldest posted one, a5 would take the pin
  // if it slipped through.
  const QList<RoomNotice> notices{
      notice(QStringLiteral("a1"), QStringLiteral("1"), kNoticeTakenDown,
             QStringLiteral("2024-01-01 00:00:00")),
      notice(QStringLiteral("a2"), QStringLiteral("2"), kNoticePosted, QStringLiteral("2024-03-01 00:00:00")),
      notice(QStringLiteral("a3"), QStringLiteral("3"), kNoticePosted, QStringLiteral("2024-02-01 00:00:00")),
      notice(QStringLiteral("a4"), QStringLiteral("4"), kNoticeDeleted,
             QStringLiteral("2023-01-01 00:00:00")),
      notice(QStringLiteral("a5"), QStringLiteral("99"), kNoticePosted,
             QStringLiteral("2020-01-01 00:00:00")),
  };
  const NoticeList list = roomNoticeList(notices, room.lookup(), &Room::owner);
  QStringList codes;
  for (const NoticeEntry& e : list) codes << e.articlecode;
  // What remains runs from oldest to newest whatever the state: a1 in January, a3 in February, a2
  // in March.
  EXPECT_EQ(codes, (QStringList{QStringLiteral("a1"), QStringLiteral("a3"), QStringLiteral("a2")}));
  const int pinned = pinnedIndex(list);
  ASSERT_GE(pinned, 0);
  // The pin goes to the first posted entry in that order. Index 0 is taken down, so it is a3 at
  // index 1, ahead of the newer a2.
  EXPECT_EQ(list.at(pinned).articlecode, QStringLiteral("a3"));
  EXPECT_EQ(list.at(pinned).time, QStringLiteral("2024-02-01 00:00:00"));
}

TEST(NoticeRules, AllTakenDownPinsNothing) {
  Room room;
  room.loaded.insert(QStringLiteral("1"), msg(QStringLiteral("1"), QStringLiteral("x")));
  const NoticeList list = roomNoticeList(
      {notice(QStringLiteral("a1"), QStringLiteral("1"), kNoticeTakenDown, QStringLiteral("2024-01-01"))},
      room.lookup(), &Room::owner);
  EXPECT_EQ(list.size(), 1);
  // A list with entries can still have nothing to pin, so callers must check for -1 before using
  // the index.
  EXPECT_EQ(pinnedIndex(list), -1);
}

TEST(NoticeRules, TheOverrideReplacesTheMessageTextOnlyWhenNotEmpty) {
  const ChatMessagePtr m = msg(QStringLiteral("1"), QStringLiteral("원문"));
  // An empty override means there is none. Taken literally it would leave the notice without text.
  EXPECT_EQ(noticeEntryOf(notice(QStringLiteral("a"), QStringLiteral("1"), kNoticePosted, QString()), *m,
                          nullptr, true)
                .description,
            QStringLiteral("원문"));
  EXPECT_EQ(noticeEntryOf(notice(QStringLiteral("a"), QStringLiteral("1"), kNoticePosted, QString(),
                                 QStringLiteral("바꾼 글")),
                          *m, nullptr, true)
                .description,
            QStringLiteral("바꾼 글"));
}

TEST(NoticeRules, TheCardCutsLongTextsAtOneHundredCharacters) {
  const QString hundred(100, QLatin1Char('a'));
  // Exactly 100 characters pass unchanged. With one more, the result is the first 100 and three
  // dots, 103 in all, so the limit counts the text without the dots.
  EXPECT_EQ(cardText(hundred), hundred);
  EXPECT_EQ(cardText(hundred + QLatin1Char('b')), hundred + QStringLiteral("..."));
  EXPECT_EQ(cardText(QString()), QString());
  // The banner is a single line, so each line break becomes a space. The pair \r\n counts as one
  // break and must give one space, not two.
  EXPECT_EQ(bannerText(QStringLiteral("첫 줄\n둘째 줄\r\n셋")), QStringLiteral("첫 줄 둘째 줄 셋"));
  EXPECT_FALSE(bannerText(QStringLiteral("a\nb")).contains(QLatin1Char('\n')));
}

// Only the end of the path decides, in any case. The query is cut off first: a.Gif?x=1 is a GIF,
// while a.png?name=b.gif is not. A folder named gif does not count either.
TEST(NoticeRules, GifAddressesInAnyCase) {
  struct Case {
    const char* address;
    bool gif;
  } cases[] = {{"https://x/a.gif", true},
               {"https://x/a.GIF", true},
               {"https://x/a.Gif?x=1", true},
               {"https://x/a.png", false},
               {"https://x/gif/a.png", false},
               {"", false},
               {"https://x/a.png?name=b.gif", false}};
  // The address is printed on failure, as the cases share this one line.
  for (const Case& c : cases) EXPECT_EQ(isGifAddress(QString::fromLatin1(c.address)), c.gif) << c.address;
}

TEST(NoticeRules, TheListScreenPutsTheLastPostedNoticeFirst) {
  Room room;
  for (const char* c : {"1", "2", "3"})
    room.loaded.insert(QString::fromLatin1(c), msg(QString::fromLatin1(c), QStringLiteral("t")));
  // By time the order is a1, a2, a3. The screen moves a3, the last posted, to the front and the
  // other two follow as they were. The room's pin would go to a1 instead, so the two orders must
  // not be swapped for each other.
  const NoticeList list = screenNoticeList(
      {notice(QStringLiteral("a1"), QStringLiteral("1"), kNoticePosted, QStringLiteral("2024-01-01")),
       notice(QStringLiteral("a2"), QStringLiteral("2"), kNoticeTakenDown, QStringLiteral("2024-01-02")),
       notice(QStringLiteral("a3"), QStringLiteral("3"), kNoticePosted, QStringLiteral("2024-01-03"))},
      room.lookup(), &Room::owner);
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list.at(0).articlecode, QStringLiteral("a3"));
  EXPECT_EQ(list.at(1).articlecode, QStringLiteral("a1"));
  EXPECT_EQ(list.at(2).articlecode, QStringLiteral("a2"));
}

TEST(NoticeRules, TheArticleMenuFollowsStateAndAuthor) {
  NoticeEntry posted;
  posted.usercode = QStringLiteral("7");
  posted.contents.state = kNoticePosted;
  posted.contents.usercode = QStringLiteral("7");
  // A copy that differs in both state and author: taken down, and written by 8 while the menu is
  // asked for by 7.
  NoticeEntry down = posted;
  down.contents.state = kNoticeTakenDown;
  down.usercode = QStringLiteral("8");
  down.contents.usercode = QStringLiteral("8");
  const auto values = [](const QList<ArticleMenuRow>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.value;
    return out;
  };
  // A posted notice seen by its own author offers to take it down and to delete it.
  EXPECT_EQ(values(articleMenuRows(Articletype::notification, &posted, QStringLiteral("7"))),
            (QStringList{QStringLiteral("copy"), QStringLiteral("remove_notification"),
                         QStringLiteral("share"), QStringLiteral("delete_notification")}));
  EXPECT_EQ(
      values(articleMenuRows(Articletype::notification, &down, QStringLiteral("7"))),
      (QStringList{QStringLiteral("copy"), QStringLiteral("set_notification"), QStringLiteral("share")}));
  // Each menu value that changes a notice maps to the state to be written. These strings must
  // match the row values above, or a chosen row would lead to the wrong state.
  EXPECT_EQ(stateOfMenuValue(QStringLiteral("remove_notification")), kNoticeTakenDown);
  EXPECT_EQ(stateOfMenuValue(QStringLiteral("set_notification")), kNoticePosted);
  EXPECT_EQ(stateOfMenuValue(QStringLiteral("delete_notification")), kNoticeDeleted);
}

TEST(NoticeRules, SharedPictureNamesStayInTheirFolder) {
  // The sender's name becomes part of a file name, and this one tries to climb two folders up.
  const QString name = sharedPictureName(QStringLiteral("../../김/선생"), QStringLiteral("2024.01.01 10:00"));
  EXPECT_TRUE(name.startsWith(QStringLiteral("TIXO_")));
  EXPECT_TRUE(name.endsWith(QStringLiteral(".png")));
  // Without either kind of slash the result is one path component. Dots left inside it are then
  // plain characters, unless the whole name were two dots, which the last check rules out.
  EXPECT_FALSE(name.contains(QLatin1Char('/')));
  EXPECT_FALSE(name.contains(QLatin1Char('\\')));
  EXPECT_NE(name, QStringLiteral(".."));
}

}  // namespace
