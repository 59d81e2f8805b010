// Reactions from the bubble's menu in an open room: the heart goes to the
// server as one stored reaction and the room announces it once; taking it
// back changes the same reaction; a refused request announces nothing; a
// reaction task from another member reloads the room's reactions.

#include "chat_room_fixture.h"

#include "bubble/bubble_actions.h"
#include "bubble/bubble_reactions.h"
#include "state/emotion_interface_provider.h"

namespace chatroom_test {
namespace {

// The fake server stores nothing: it answers a reaction post with a row built from the posted
// form. Tests read the result on three sides: the recorded request, the task written to the socket
// and the local summary.
class Reactions : public ChatRoomTest {
 protected:
  void SetUp() override {
    ChatRoomTest::SetUp();
    EMOTION_INTERFACE_INSTANCE().install();
    http.setResponder("/setemotion", [this](const RecordedRequest& r) {
      const Form form = formOf(r.body);
      const QString method = field(form, QStringLiteral("method"));
      QString code = field(form, QStringLiteral("emotioncode"));
      // An insert gets a fresh code, while a "modify" keeps the code it was posted with, so a
      // reaction that is taken back stays the same row instead of becoming a new one.
      if (method == QLatin1String("insert")) code = QString::number(++nextCode);
      // The row repeats the posted fields, so a wrong field in the request comes back wrong in the
      // answer too. The code goes out as a number although the form carries it as text.
      const tixo::Json answer = tixo::Json::array(
          {tixo::Json{{"emotioncode", code.toLongLong()},
                      {"usercode", field(form, QStringLiteral("usercode")).toStdString()},
                      {"parenttype", field(form, QStringLiteral("parenttype")).toStdString()},
                      {"parentcode", field(form, QStringLiteral("parentcode")).toStdString()},
                      {"origincode", field(form, QStringLiteral("origincode")).toStdString()},
                      {"emotioninfo", field(form, QStringLiteral("emotioninfo")).toStdString()},
                      {"insertdate", "2024-05-01 10:00:00.000"},
                      {"modifydate", "2024-05-01 10:00:0" + std::to_string(nextCode) + ".000"},
                      {"del_yn", field(form, QStringLiteral("del_yn")).toStdString()}}});
      return FakeAnswer::json(QByteArray::fromStdString(tixo::jsonText(answer)));
    });
  }

  // The room read to its newest message, opened and settled.
  VekoChatInterfaceState& openRoom() {
    const auto chat = makeRoom(kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8"), QStringLiteral("9")},
                               QStringLiteral("3"));
    poolMessages(3);
    VekoChatInterfaceState& room = open(chat);
    // Both conditions matter: the room must have finished its first load, and the socket must be
    // connected before a test counts writes on it or lets the server send over it.
    EXPECT_TRUE(settle([&] { return !room.isWaitingCompleteInit() && tcp.connectionCount() > 0; }));
    advance(1000ms);
    return room;
  }

  // Every reaction task written (two equal tasks have the same qid: count
  // the writes, not the distinct messages).
  int emotionTasks() const {
    int n = 0;
    for (const tixo::Json& o : socketWrites(QStringLiteral("mts")))
      if (taskcodeOf(o) == "EMOTION") ++n;
    return n;
  }

  // Asks the shared reaction interface afresh on each call, so it can be polled inside settle. An
  // empty list means the message shows no reaction.
  QList<EmotionGroup> summary(const QString& code) const {
    return EMOTION_INTERFACE_INSTANCE().getSummaryForMSG(kRoom, code);
  }

  // Incremented before use, so the first insert of a test is answered with 41. The take-back check
  // relies on that number.
  int nextCode = 40;
};

// Follows one reaction from the menu tap through insert, announcement and summary to its removal.
// The steps build on each other: the removal needs the code that the insert's answer brought.
TEST_F(Reactions, TheMenusHeartIsStoredAndAnnouncedOnceAndTakingItBackRemovesIt) {
  VekoChatInterfaceState& room = openRoom();
  const ChatMessagePtr m = room.messages().first();
  // With no task written during opening, the counts of 1 and 2 further down belong to giving and
  // taking back alone.
  ASSERT_EQ(emotionTasks(), 0);

  // The menu offers all six; the heart is tapped.
  tixo::bubble::ActionMenuContext c;
  c.message = m;
  // Started and left running, because the choice the menu waits for is made by this same test
  // further down. Its end is awaited after the tap.
  auto showing = start(tixo::bubble::showPopupMenuInChatInterface(c, QPoint(20, 20)));
  // The menu appears some time after the start, so it is polled for. The assertion also keeps the
  // next lines from using a null menu.
  ASSERT_TRUE(settle([] { return tixo::bubble::BubbleActionMenu::current() != nullptr; }));
  tixo::bubble::BubbleActionMenu* menu = tixo::bubble::BubbleActionMenu::current();
  ASSERT_EQ(menu->reactions().size(), 6);
  EXPECT_EQ(menu->reactions().first(), tixo::bubble::kHeart);
  menu->chooseReaction(tixo::bubble::kHeart);
  // The menu closes at once, before the answer.
  EXPECT_EQ(tixo::bubble::BubbleActionMenu::current(), nullptr);
  // The menu's task and the socket write may finish at different moments, so both are awaited
  // before anything is counted.
  ASSERT_TRUE(settle([&] { return showing->done() && emotionTasks() == 1; }));

  const QList<RecordedRequest> posts = requestsTo("/setemotion");
  ASSERT_EQ(posts.size(), 1);
  const Form form = formOf(posts.first().body);
  EXPECT_EQ(field(form, QStringLiteral("method")), "insert");
  EXPECT_EQ(field(form, QStringLiteral("usercode")), kMe);
  EXPECT_EQ(field(form, QStringLiteral("parenttype")), "MSG");
  EXPECT_EQ(field(form, QStringLiteral("parentcode")), m->code);
  EXPECT_EQ(field(form, QStringLiteral("origincode")), kRoom);
  // Compared as exact text: key names, spacing and the code points of the heart all count.
  EXPECT_EQ(field(form, QStringLiteral("emotioninfo")), QStringLiteral("[{\"expression\":\"❤️\"}]"));
  EXPECT_EQ(field(form, QStringLiteral("del_yn")), "N");
  // No code exists yet when a reaction is first given; the answer supplies it, and the later
  // "modify" has to send it back.
  EXPECT_EQ(field(form, QStringLiteral("emotioncode")), "");
  const QList<tixo::Json> tasks = socketObjects(QStringLiteral("mts"));
  tixo::Json task;
  // Picks by task code, since the list may hold other tasks, and keeps the last match. Without a
  // match the task stays null and the comparisons below fail.
  for (const tixo::Json& o : tasks)
    if (taskcodeOf(o) == "EMOTION") task = o;
  // The room is named twice in a task, in the list of target rooms and again inside its data, and
  // both must agree.
  EXPECT_EQ(task["target_roomcodes"], tixo::Json::array({kRoom.toStdString()}));
  EXPECT_EQ(task["task"]["data"]["roomcode"], kRoom.toStdString());
  ASSERT_EQ(summary(m->code).size(), 1);
  EXPECT_EQ(summary(m->code).first().usercodes, QStringList{kMe});

  // Given once, the heart is no longer offered.
  EXPECT_EQ(tixo::bubble::offeredChoices(summary(m->code), kMe).size(), 5);

  // Taking it back: "modify" of that reaction with del_yn "Y".
  auto taking = run(tixo::bubble::takeBackReaction(m, tixo::bubble::kHeart));
  ASSERT_TRUE(taking->done());
  // Comparing with a filled optional rejects both a false result and no result at all.
  EXPECT_EQ(taking->value, std::optional<bool>(true));
  // The count is a running total: one write for giving the heart, a second for taking it back.
  ASSERT_TRUE(settle([&] { return emotionTasks() == 2; }));
  const Form back = formOf(requestsTo("/setemotion").last().body);
  EXPECT_EQ(field(back, QStringLiteral("method")), "modify");
  EXPECT_EQ(field(back, QStringLiteral("del_yn")), "Y");
  // The insert was answered with 40 + 1 = 41. Sending it here shows that the client kept the code
  // from the answer.
  EXPECT_EQ(field(back, QStringLiteral("emotioncode")), "41");
  EXPECT_EQ(field(back, QStringLiteral("emotioninfo")), QStringLiteral("[{\"expression\":\"❤️\"}]"));
  // The row with del_yn "Y" no longer counts, and as it was the message's one reaction, the whole
  // group disappears.
  EXPECT_TRUE(summary(m->code).isEmpty());
}

TEST_F(Reactions, ARefusedReactionChangesNothingAndAnnouncesNothing) {
  VekoChatInterfaceState& room = openRoom();
  const ChatMessagePtr m = room.messages().first();
  // The queued answer is used for the next post in place of the responder set up above, so this
  // insert meets status 500.
  http.queueAnswer("/setemotion", FakeAnswer::json("[]", 500));
  auto adding = run(tixo::bubble::addReaction(m, tixo::bubble::kHeart));
  ASSERT_TRUE(adding->done());
  EXPECT_EQ(adding->value, std::optional<bool>(false));
  advance(500ms);
  ASSERT_TRUE(tixo::test::socketMarkerArrives(tcp));  // a task would come before it
  EXPECT_EQ(emotionTasks(), 0);
  // The refused heart leaves no local trace either; the summary is as empty as before the attempt.
  EXPECT_TRUE(summary(m->code).isEmpty());
  // Nothing to take back: nothing is sent.
  auto taking = run(tixo::bubble::takeBackReaction(m, tixo::bubble::kHeart));
  EXPECT_EQ(taking->value, std::optional<bool>(false));
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  // The one request is the refused insert from above. The take-back found no reaction of mine and
  // ended with false before posting.
  EXPECT_EQ(requestsTo("/setemotion").size(), 1);
}

TEST_F(Reactions, AnotherMembersReactionTaskReloadsTheRoomsReactions) {
  VekoChatInterfaceState& room = openRoom();
  const ChatMessagePtr m = room.messages().first();
  // The task sent below names the room and the member but not the reaction. Expression, message
  // and owner can reach the summary through this answer alone.
  http.setResponder("/getemotion", [&](const RecordedRequest&) {
    const tixo::Json answer = tixo::Json::array({tixo::Json{{"emotioncode", 77},
                                                            {"usercode", "8"},
                                                            {"parenttype", "MSG"},
                                                            {"parentcode", m->code.toStdString()},
                                                            {"origincode", kRoom.toStdString()},
                                                            {"emotioninfo", "[{\"expression\":\"✅\"}]"},
                                                            {"insertdate", "2024-05-01 11:00:00.000"},
                                                            {"modifydate", "2024-05-01 11:00:00.000"},
                                                            {"del_yn", "N"}}});
    return FakeAnswer::json(QByteArray::fromStdString(tixo::jsonText(answer)));
  });
  serverSends(tixo::Json{{"connectionCode", "mts"},
                         {"taskcode", "EMOTION"},
                         {"usercode", "8"},
                         {"task",
                          {{"taskcode", "EMOTION"},
                           {"data",
                            {{"method", "EMOTION"},
                             {"groupcode", kGroup.toStdString()},
                             {"roomcode", kRoom.toStdString()},
                             {"usercode", "8"}}}}}});
  // Waits for the summary rather than for the request, so the fetched row has been filed by the
  // time it is checked.
  ASSERT_TRUE(settle([&] { return !summary(m->code).isEmpty(); }));
  // The row carries the expression as JSON text; the summary has to hold the bare symbol taken out
  // of it.
  EXPECT_EQ(summary(m->code).first().expression, tixo::bubble::kCheckMark);
  EXPECT_EQ(summary(m->code).first().usercodes, QStringList{"8"});
}

}  // namespace
}  // namespace chatroom_test
