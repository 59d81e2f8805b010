// The in-room search, its day map, the date search's calendar and bringing
// a message into view.

#include "chat_room_fixture.h"

namespace chatroom_test {
namespace {

// Stands in for the calendar sheet: records what it was asked to show, hands over at most two
// chosen days while it is "open", and then finishes at once, which the room takes as closing. An
// unset pick means closing without a choice.
class FakeCalendar : public tixo::chatroom::TableEventsCalendarSheet {
 public:
  QCoro::Task<> show(QObject*, QDate initialDay, tixo::chatroom::EventsByDay events,
                     std::function<void(QDate)> onDaySelected) override {
    ++shown;
    initial = initialDay;
    shownEvents = events;
    if (pick) onDaySelected(*pick);
    if (pickAgain) onDaySelected(*pickAgain);
    co_return;
  }
  int shown = 0;
  QDate initial;
  tixo::chatroom::EventsByDay shownEvents;
  std::optional<QDate> pick;
  std::optional<QDate> pickAgain;
};

class Searching : public ChatRoomTest {
 protected:
  VekoChatInterfaceState& openWith(const QList<std::pair<QString, QString>>& codesAndTexts) {
    const auto chat = makeRoom();
    // Codes 1 and 2 land on 29 April. From code 3 on, 16:00 UTC plus nine hours is 01:00 on 30
    // April. The day tests rely on this split.
    for (const auto& [code, body] : codesAndTexts) {
      // Local days in Seoul: 09:00 UTC is 18:00, 16:00 UTC the next morning.
      const QString time = code.toInt() <= 2 ? QStringLiteral("2024-04-29 09:00:00.000Z")
                                             : QStringLiteral("2024-04-29 16:00:00.000Z");
      holder().messagePool.append(message(code, QStringLiteral("8"), body, kRoom, time));
    }
    VekoChatInterfaceState& room = open(chat);
    return room;
  }
  // Keeps the order of the hits, which is oldest first, the reverse of the room's message list.
  // Expected lists are therefore written in rising codes.
  QStringList foundCodes(const VekoChatInterfaceState& room) {
    QStringList codes;
    for (const ChatMessagePtr& m : room.searchedMessages()) codes.append(m->code);
    return codes;
  }
  // Hits are read after a short advance, as the search need not have run when setSearchText
  // returns.
  void search(VekoChatInterfaceState& room, const QString& words) {
    room.setSearchText(words);
    advance(20ms);
  }
};

TEST_F(Searching, WordsInitialConsonantsCaseAndComposedFormsAllMatch) {
  // 회의 decomposed (NFD): ㅎ ㅚ ㅇ ㅢ as conjoining jamo.
  const QString decomposed = QStringLiteral("회의").normalized(QString::NormalizationForm_D);
  // Should both spellings be equal, the checks with the decomposed text would pass without testing
  // anything.
  ASSERT_NE(decomposed, QStringLiteral("회의"));
  VekoChatInterfaceState& room = openWith({{"1", QStringLiteral("내일 회의 자료입니다")},
                                           {"2", QStringLiteral("회의만")},
                                           {"3", QStringLiteral("자료만")},
                                           {"4", QStringLiteral("Meeting NOTES")},
                                           {"5", decomposed + QStringLiteral(" 다시")}});

  search(room, QStringLiteral("회의 자료"));
  // Both words are needed: message 2 has the first but not the second, and message 3 the other way
  // round.
  EXPECT_EQ(foundCodes(room), QStringList{"1"});
  EXPECT_EQ(room.searchedIndex(), 0);

  search(room, QStringLiteral("ㅎㅇ"));
  // The query consists of the initial consonants of the two syllables of 회의, so each message with
  // that word is hit, the decomposed one included.
  EXPECT_EQ(foundCodes(room), (QStringList{"1", "2", "5"}));
  EXPECT_EQ(room.searchedIndex(), 2);
  // The newest hit comes into view.
  ASSERT_FALSE(screen.scrolls.isEmpty());
  // Two counts run in opposite directions. Among the hits the newest is last, index 2 of three; in
  // the message list the same message is first, so the scroll goes to the index looked up by its
  // code.
  EXPECT_EQ(screen.scrolls.last().index, room.indexOfCode(QStringLiteral("5")));

  search(room, QStringLiteral("notes"));
  EXPECT_EQ(foundCodes(room), QStringList{"4"});

  search(room, decomposed);
  EXPECT_EQ(foundCodes(room), (QStringList{"1", "2", "5"}));

  // The sender's name is searched too.
  search(room, QStringLiteral("박하나"));
  // None of the five texts contains the name; they are hits because 8 sent them all.
  EXPECT_EQ(foundCodes(room).size(), 5);

  // Symbols of a regular expression are plain text.
  search(room, QStringLiteral("(.*"));
  EXPECT_TRUE(foundCodes(room).isEmpty());
  // -1 stands for no current hit, since 0 is already the oldest one.
  EXPECT_EQ(room.searchedIndex(), -1);

  search(room, QString());
  EXPECT_TRUE(foundCodes(room).isEmpty());
  EXPECT_TRUE(room.searchedEventsByDay().isEmpty());
  EXPECT_EQ(room.searchedIndex(), -1);
}

TEST_F(Searching, HitsAreFiledByLocalDayOldestFirst) {
  VekoChatInterfaceState& room = openWith(
      {{"1", QStringLiteral("회의 a")}, {"2", QStringLiteral("회의 b")}, {"3", QStringLiteral("회의 c")}});
  search(room, QStringLiteral("회의"));
  const tixo::chatroom::EventsByDay& days = room.searchedEventsByDay();
  ASSERT_EQ(days.size(), 2);
  EXPECT_EQ(days.value(QDate(2024, 4, 29)),
            (QList<tixo::chatroom::CalendarEvent>{{QStringLiteral("1")}, {QStringLiteral("2")}}));
  // Message 3 is dated 29 April in UTC but filed under the next day, so grouping by the stored
  // date text would fail here.
  EXPECT_EQ(days.value(QDate(2024, 4, 30)), QList<tixo::chatroom::CalendarEvent>{{QStringLiteral("3")}});
}

TEST_F(Searching, TheArrowsStayInsideTheHits) {
  VekoChatInterfaceState& room =
      openWith({{"1", QStringLiteral("x")}, {"2", QStringLiteral("x")}, {"3", QStringLiteral("x")}});
  search(room, QStringLiteral("x"));
  EXPECT_EQ(room.searchedIndex(), 2);
  // The search starts at the newest hit, so two steps lead from 2 to 0. The third step below has
  // nowhere to go and stays at 0 instead of wrapping round.
  room.searchOlder();
  room.searchOlder();
  EXPECT_EQ(room.searchedIndex(), 0);
  room.searchOlder();
  EXPECT_EQ(room.searchedIndex(), 0);
  EXPECT_EQ(screen.scrolls.last().index, room.indexOfCode(QStringLiteral("1")));
  room.searchNewer();
  room.searchNewer();
  room.searchNewer();
  EXPECT_EQ(room.searchedIndex(), 2);
}

TEST_F(Searching, TheWholeRoomCalendarJumpsToTheDaysEarliestMessage) {
  FakeCalendar calendar;
  tixo::chatroom::setTableEventsCalendarSheet(&calendar);
  VekoChatInterfaceState& room =
      openWith({{"1", QStringLiteral("a")}, {"2", QStringLiteral("b")}, {"3", QStringLiteral("c")}});
  calendar.pick = QDate(2024, 4, 29);
  calendar.pickAgain = QDate(2024, 4, 29);  // the same day again does nothing more
  const int before = int(screen.scrolls.size());
  auto showing = run(room.openWholeRoomCalendar());
  ASSERT_TRUE(showing->done());
  EXPECT_EQ(calendar.shown, 1);
  EXPECT_EQ(calendar.shownEvents.size(), 2);
  // Two picks of the same day add a single scroll.
  ASSERT_EQ(screen.scrolls.size(), before + 1);
  // Messages 1 and 2 share the chosen day; the jump goes to 1, the earlier one.
  EXPECT_EQ(screen.scrolls.last().index, room.indexOfCode(QStringLiteral("1")));
  // Closed: the hits are gone and the input bar is back.
  EXPECT_TRUE(room.searchedMessages().isEmpty());
  EXPECT_EQ(room.searchedIndex(), -1);
  EXPECT_TRUE(room.highlightSearchHits());
}

TEST_F(Searching, ADayWithoutMessagesChangesNothing) {
  VekoChatInterfaceState& room = openWith({{"1", QStringLiteral("회의")}, {"3", QStringLiteral("회의")}});
  search(room, QStringLiteral("회의"));
  const int index = room.searchedIndex();
  const int scrolls = int(screen.scrolls.size());
  // No message is from that day, so the current hit and the scroll position are left alone. The
  // day tried afterwards has one and moves the index from 1 to 0.
  room._updateDate(QDate(2023, 1, 1));
  EXPECT_EQ(room.searchedIndex(), index);
  EXPECT_EQ(screen.scrolls.size(), scrolls);
  room._updateDate(QDate(2024, 4, 29));
  EXPECT_EQ(room.searchedIndex(), 0);
}

struct ScrollCase {
  const char* name;
  QString code;  // of messages 1..6, newest first: "6" is index 0
  std::optional<int> index;
};
class ScrollTo : public Searching, public ::testing::WithParamInterface<ScrollCase> {};

// With six messages, code c stands at index 6 - c: "3" is at 3 and must not scroll, "2" is at 4
// and must. A code the room does not hold is ignored.
TEST_P(ScrollTo, TheFourNewestAreNeverScrolledTo) {
  const ScrollCase& c = GetParam();
  VekoChatInterfaceState& room =
      openWith({{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}, {"6", "f"}});
  // Forgets the scrolls made while the room opened, so that exactly one or none can be expected.
  screen.scrolls.clear();
  auto scrolling = run(room.onScrollToWidget(c.code));
  ASSERT_TRUE(scrolling->done());
  if (c.index) {
    ASSERT_EQ(screen.scrolls.size(), 1);
    EXPECT_EQ(screen.scrolls.first().index, *c.index);
    EXPECT_TRUE(screen.scrolls.first().animated);
  } else {
    EXPECT_TRUE(screen.scrolls.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Indexes, ScrollTo,
                         ::testing::Values(ScrollCase{"index_2", QStringLiteral("4"), std::nullopt},
                                           ScrollCase{"index_3", QStringLiteral("3"), std::nullopt},
                                           ScrollCase{"index_4", QStringLiteral("2"), 4},
                                           ScrollCase{"not_held", QStringLiteral("77"), std::nullopt}),
                         [](const auto& p) { return std::string(p.param.name); });

// Differs from onScrollToWidget, which ignores an unknown code: here the list jumps to index 0,
// without animation.
TEST_F(Searching, JumpingToACodeNotHeldGoesToTheNewest) {
  VekoChatInterfaceState& room = openWith({{"1", "a"}, {"2", "b"}});
  screen.scrolls.clear();
  room.onScrollToWidget2(QStringLiteral("77"));
  ASSERT_EQ(screen.scrolls.size(), 1);
  EXPECT_EQ(screen.scrolls.first().index, 0);
  EXPECT_DOUBLE_EQ(screen.scrolls.first().alignment, 0.01);
  EXPECT_FALSE(screen.scrolls.first().animated);
}

TEST_F(ChatRoomTest, TheChatListsSearchTextIsAppliedAfterTheFirstLoad) {
  const auto chat = makeRoom();
  holder().messagePool.append(message(QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("회의")));
  holder().messagePool.append(message(QStringLiteral("2"), QStringLiteral("8"), QStringLiteral("기타")));
  VekoChatInterfaceState::Args args;
  args.chatData = chat;
  // The blanks around the word are removed before it is used; the search text checked below is the
  // bare word.
  args.initialSearchKeyword = QStringLiteral("  회의 ");
  VekoChatInterfaceState& room = open(std::move(args));
  // The keyword is applied once the first load has ended, so hits cannot be expected earlier.
  ASSERT_TRUE(settle([&] { return !room.isWaitingCompleteInit(); }));
  advance(50ms);
  EXPECT_TRUE(room.isSearchMode());
  EXPECT_EQ(room.searchText(), "회의");
  ASSERT_EQ(room.searchedMessages().size(), 1);
  EXPECT_EQ(room.searchedMessages().first()->code, "1");
}

}  // namespace
}  // namespace chatroom_test
