// Sending from the room: the store and the notice, a failed store and its
// resend, delete, prompt commands in the user's own room, replies and the
// room's creation by its first message.

#include "chat_room_fixture.h"

#include "socket/api_chat_drive.h"

namespace chatroom_test {
namespace {

// Tests follow a message by its code: it starts with a temporary one and takes the server's once
// the store is answered. The pool, the room's list and the socket notices have to agree on the
// result.
class Sending : public ChatRoomTest {
 protected:
  VekoChatInterfaceState& openRoom(const QString& privateType = QStringLiteral("0")) {
    chat = makeRoom(kRoom, privateType, {kMe, QStringLiteral("8"), QStringLiteral("9")}, QStringLiteral("2"));
    poolMessages(2);
    VekoChatInterfaceState& room = open(chat);
    EXPECT_TRUE(settle([&] { return !room.isWaitingCompleteInit(); }));
    advance(200ms);
    return room;
  }
  // Types the text and presses Enter.
  void enter(VekoChatInterfaceState& room, const QString& typed) {
    // Goes through the same calls as typing does, so the draft is known to the room before the key
    // arrives. The send continues after this returns, so callers wait for its effects.
    room.onInputEdited(typed);
    tixo::chatroom::EnterKeyInput key;
    key.isEnter = true;
    key.isFirstKeyDown = true;
    EXPECT_TRUE(room.handleEnterKey(key));
  }
  QList<RecordedRequest> stores() const { return requestsTo("/setchatonly"); }
  // Looks in the holder's pool, not in the room's list, and counts instead of stopping at the
  // first match, so a message filed twice is noticed. Null entries are skipped.
  int pooledWithCode(const QString& code) const {
    int n = 0;
    for (const ChatMessagePtr& m : holder().messagePool)
      if (m && m->code == code) ++n;
    return n;
  }
  // Counts messages that still lack a server code. After a completed send this must be 0, or the
  // temporary message stayed behind beside the stored one.
  int pooledTemporary() const {
    int n = 0;
    for (const ChatMessagePtr& m : holder().messagePool)
      if (m && m->code.startsWith(QStringLiteral("temporary_code_"))) ++n;
    return n;
  }
  // Kept by the fixture so that the room's data can still be examined after its state has been
  // destroyed.
  VekoChatDataPtr chat;
};

// stored is the whole text the server must receive; notice is the shortened text that goes out
// over the socket.
struct TextCase {
  const char* name;
  QString typed;
  QString stored;
  QString notice;
};
class TextSends : public Sending, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextSends, OneStoreAndOneNoticeOfAtMostTwentyUnits) {
  const TextCase& c = GetParam();
  answerStores(501);
  VekoChatInterfaceState& room = openRoom();
  enter(room, c.typed);
  EXPECT_TRUE(room.inputText().isEmpty());  // emptied at once

  ASSERT_TRUE(waitForSocketObjects(QStringLiteral("mcm"), 1));
  // The wait above ends with the first notice. The extra time and the finished requests let a
  // second store or notice show itself before the counts.
  advance(500ms);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  ASSERT_EQ(stores().size(), 1);
  const Form form = formOf(stores().first().body);
  // Compares the names together with their order, so an added, missing or moved field fails.
  EXPECT_EQ(namesOf(form),
            (QStringList{"tempcode", "boxcode", "parentcode", "message", "usercode", "roomcode", "private",
                         "linkdatas", "attachedimages", "content_type", "attachedfiles"}));
  EXPECT_TRUE(field(form, "tempcode").startsWith("temporary_code_"));
  EXPECT_EQ(field(form, "message"), c.stored);
  EXPECT_EQ(field(form, "roomcode"), kRoom);
  EXPECT_EQ(field(form, "private"), "0");

  const QList<tixo::Json> notices = socketObjects(QStringLiteral("mcm"));
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(text(notices.first(), "text"), c.notice);
  // Counts UTF-16 units, not characters: an emoji outside the basic plane takes two.
  EXPECT_LE(text(notices.first(), "text").size(), 20);
  EXPECT_EQ(text(notices.first(), "msgcode"), "501");
  EXPECT_EQ(text(notices.first(), "roomcode"), kRoom);
  EXPECT_EQ(text(notices.first(), "groupcode"), kGroup);
  EXPECT_EQ(notices.first()["receivers"], tixo::Json::array());

  ASSERT_FALSE(room.messages().isEmpty());
  const ChatMessagePtr sent = room.messages().first();
  EXPECT_EQ(sent->code, "501");
  EXPECT_FALSE(sent->isFailed);
  EXPECT_EQ(sent->utctime(), "2024-05-01 09:00:00.000Z");
  // Nobody's presence is reported here, so all members but the sender, 7, are unread.
  EXPECT_EQ(sent->extras().unreads, (QStringList{"8", "9"}));
  // The temporary message was turned into the stored one: one entry with the new code and none
  // with the old.
  EXPECT_EQ(pooledWithCode(QStringLiteral("501")), 1);
  EXPECT_EQ(pooledTemporary(), 0);
  EXPECT_FALSE(room.isSending());
  EXPECT_EQ(VEKO_SOCKETSERVICE_INSTANCE().heartbeatInterval(), 3);
}

// In "pair_kept_whole" 19 digits come before an emoji of two units, which would end at unit 21.
// Cutting at 20 would split it, so the notice stops after 19. In "cut_at_twenty" 25 letters are
// stored in full and the notice ends with "t".
INSTANTIATE_TEST_SUITE_P(
    Texts, TextSends,
    ::testing::Values(
        TextCase{"blanks_trimmed", QStringLiteral("  hi  "), QStringLiteral("hi"), QStringLiteral("hi")},
        TextCase{"cut_at_twenty", QStringLiteral("abcdefghijklmnopqrstuvwxy"),
                 QStringLiteral("abcdefghijklmnopqrstuvwxy"), QStringLiteral("abcdefghijklmnopqrst")},
        TextCase{"pair_kept_whole", QStringLiteral("0123456789012345678😀z"),
                 QStringLiteral("0123456789012345678😀z"), QStringLiteral("0123456789012345678")},
        // One line feed at the end goes before the send.
        TextCase{"final_line_feed", QStringLiteral("둘\n"), QStringLiteral("둘"), QStringLiteral("둘")}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Sending, ABlankInputDoesNothingAtAll) {
  answerStores();
  VekoChatInterfaceState& room = openRoom();
  // A real send leaves the interval at 3, so finding 10 at the end shows that no send was begun.
  VEKO_SOCKETSERVICE_INSTANCE().setHeartbeatInterval(10);
  const qsizetype mts = socketObjects(QStringLiteral("mts")).size();
  // Covers two ways to be blank: first the untouched input, then one holding nothing but blanks.
  auto sending = run(room.tixoSendMessage());
  ASSERT_TRUE(sending->done());
  room.setInputText(QStringLiteral("   "));
  auto blanks = run(room.tixoSendMessage());
  ASSERT_TRUE(blanks->done());
  advance(200ms);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_TRUE(stores().isEmpty());
  EXPECT_EQ(VEKO_SOCKETSERVICE_INSTANCE().heartbeatInterval(), 10);
  EXPECT_EQ(socketObjects(QStringLiteral("mts")).size(), mts);
}

TEST_F(Sending, AFailedStoreIsMarkedAndItsResendLeavesOneStoredMessage) {
  // An answer with an empty body names no stored message, so the store counts as failed.
  http.setResponder("/setchatonly", [](const RecordedRequest&) { return FakeAnswer::json(""); });
  VekoChatInterfaceState& room = openRoom();
  enter(room, QStringLiteral("다시 보내요"));
  ASSERT_TRUE(settle([&] { return !room.messages().isEmpty() && room.messages().first()->isFailed; }));
  const ChatMessagePtr failed = room.messages().first();
  // A copy of the code, because the message object itself changes its code once the resend
  // succeeds.
  const QString temp = failed->code;
  ASSERT_TRUE(temp.startsWith(QStringLiteral("temporary_code_")));
  // Others are not told of a message the server has not confirmed.
  EXPECT_TRUE(socketObjects(QStringLiteral("mcm")).isEmpty());
  EXPECT_EQ(room.lastSentText(), "다시 보내요");

  // The first store did reach the server: the sync brings in its copy.
  serverMessages.append(serverMessage(901, kMe, QStringLiteral("다시 보내요")));
  auto syncing = run(room.updateRecentChatMessages(QStringLiteral("test")));
  ASSERT_TRUE(syncing->done());
  // The pool now holds two entries for one text, the failed message and the server's copy. This is
  // the state the resend has to clean up.
  ASSERT_EQ(pooledWithCode(QStringLiteral("901")), 1);

  // Answers the resend with the code of the copy that is already there. The temporary code is
  // repeated, as in the other store answers, so the answer can be matched to its message.
  http.setResponder("/setchatonly", [temp](const RecordedRequest&) {
    return FakeAnswer::json("[{\"tempcode\":\"" + temp.toUtf8() +
                            "\",\"code\":\"901\",\"utctime\":\"2024-05-01 10:00:00.000Z\"}]");
  });
  auto resending = run(room.onTapRetryFunction(failed));
  ASSERT_TRUE(resending->done());
  advance(500ms);
  EXPECT_FALSE(failed->isFailed);
  // The failed message object takes over the server's code; no new object replaces it.
  EXPECT_EQ(failed->code, "901");
  // The message completed by the resend and the copy from the sync both carry 901, so one of them
  // has to go.
  EXPECT_EQ(pooledWithCode(QStringLiteral("901")), 1);
  EXPECT_EQ(pooledWithCode(temp), 0);
  int shown = 0;
  // Checks the room's own list apart from the pool: a leftover temporary entry or a doubled 901
  // could appear in just one of the two.
  for (const ChatMessagePtr& m : room.messages()) {
    EXPECT_NE(m->code, temp);
    if (m->code == "901") ++shown;
  }
  EXPECT_EQ(shown, 1);
  ASSERT_TRUE(waitForSocketObjects(QStringLiteral("mcm"), 1));
  const tixo::Json notice = socketObjects(QStringLiteral("mcm")).first();
  EXPECT_EQ(text(notice, "msgcode"), "901");
  EXPECT_TRUE(notice.contains("date"));  // blanked by the socket service
  EXPECT_EQ(text(notice, "date"), "");
  EXPECT_TRUE(room.retryingCodes().isEmpty());
  // The text was kept while the message was failed; after success there is nothing left to
  // restore.
  EXPECT_TRUE(room.lastSentText().isEmpty());
}

TEST_F(Sending, AStoreAnsweredAfterItsBoundStillCompletesTheMessage) {
  VekoChatInterfaceState& room = openRoom();
  http.setResponder("/setchatonly", [](const RecordedRequest& r) {
    const QByteArray temp = field(formOf(r.body), QStringLiteral("tempcode")).toUtf8();
    // Held back until releaseHeld is called, so the test decides whether the answer comes before
    // or after the store's time limit.
    return FakeAnswer::held(FakeAnswer::json("[{\"tempcode\":\"" + temp +
                                             "\",\"code\":777,\"utctime\":\"2024-05-01 09:00:00.000Z\"}]"));
  });
  enter(room, QStringLiteral("늦은 답"));
  // The request must have reached the server before the time is advanced, otherwise the limit
  // would not run against a waiting store.
  ASSERT_TRUE(settle([&] { return http.heldCount() == 1; }));
  advance(5100ms);  // past the store's bound: failed for now
  ASSERT_TRUE(settle([&] { return !room.messages().isEmpty() && room.messages().first()->isFailed; }));
  // Taken while the message is failed, to show below that the late answer completes this very
  // object.
  const ChatMessagePtr late = room.messages().first();
  EXPECT_TRUE(socketObjects(QStringLiteral("mcm")).isEmpty());

  http.releaseHeld();
  // The late answer is not thrown away: it supplies the code and clears the failed mark, and the
  // notice that was held back until then goes out.
  ASSERT_TRUE(settle([&] { return late->code == "777" && !late->isFailed; }));
  ASSERT_TRUE(waitForSocketObjects(QStringLiteral("mcm"), 1));
  EXPECT_EQ(text(socketObjects(QStringLiteral("mcm")).first(), "msgcode"), "777");
  EXPECT_EQ(pooledWithCode(QStringLiteral("777")), 1);
  EXPECT_EQ(pooledTemporary(), 0);
}

TEST_F(Sending, ARoomClosedWhileItsStoreWaitsStillFilesAndAnnouncesTheMessage) {
  VekoChatInterfaceState& room = openRoom();
  http.setResponder("/setchatonly", [](const RecordedRequest& r) {
    const QByteArray temp = field(formOf(r.body), QStringLiteral("tempcode")).toUtf8();
    return FakeAnswer::held(FakeAnswer::json("[{\"tempcode\":\"" + temp +
                                             "\",\"code\":778,\"utctime\":\"2024-05-01 09:00:00.000Z\"}]"));
  });
  enter(room, QStringLiteral("닫히는 중"));
  ASSERT_TRUE(settle([&] { return http.heldCount() == 1; }));
  // The reference "room" must not be used from here on, as its object is gone. The remaining
  // checks go through the holder, the socket and the chat data.
  state.reset();  // the screen closes with its state
  EXPECT_FALSE(holder().chatInterfaceKey.hasLiveState());
  http.releaseHeld();
  // The rest of the send must not depend on the screen: replacing the temporary message and
  // sending the notice both happen after the state has ended.
  ASSERT_TRUE(waitForSocketObjects(QStringLiteral("mcm"), 1));
  EXPECT_EQ(pooledWithCode(QStringLiteral("778")), 1);
  EXPECT_EQ(pooledTemporary(), 0);
  // The room's chat data has the newest message last, unlike the open room's list, which has it
  // first.
  EXPECT_EQ(chat->messages.last()->code, "778");
}

TEST_F(Sending, AFailedResendPutsTheTextBackIntoAnEmptyInput) {
  // Stays in force for the whole test, so the first store and the resend both fail.
  http.setResponder("/setchatonly", [](const RecordedRequest&) { return FakeAnswer::json("[]", 500); });
  VekoChatInterfaceState& room = openRoom();
  enter(room, QStringLiteral("안 가요"));
  ASSERT_TRUE(settle([&] { return !room.messages().isEmpty() && room.messages().first()->isFailed; }));
  const ChatMessagePtr failed = room.messages().first();
  auto resending = run(room.onTapRetryFunction(failed));
  ASSERT_TRUE(resending->done());
  EXPECT_TRUE(failed->isFailed);
  // Enter had emptied the input, so there is room to put the text back.
  EXPECT_EQ(room.inputText(), "안 가요");
  // The same object is still first: a failed resend does not add a second failed message.
  EXPECT_EQ(room.messages().first(), failed);

  room.onTapDeleteFunction(failed);
  // A failed message exists on this side alone, so deleting it has to clear both the room's list
  // and the pool.
  EXPECT_FALSE(room.holdsCode(failed->code));
  EXPECT_EQ(pooledWithCode(failed->code), 0);
}

TEST_F(Sending, ARepliedMessageCarriesItsParentAndEndsReplyMode) {
  answerStores(600);
  VekoChatInterfaceState& room = openRoom();
  // The list is newest first, so last() is the oldest message; the reply must name the chosen
  // target, not simply the newest.
  const ChatMessagePtr target = room.messages().last();
  room.onReplyFunction(target);
  EXPECT_TRUE(room.isReplyMode());
  enter(room, QStringLiteral("답장"));
  // Reply mode may end later than the store arrives, so both are awaited.
  ASSERT_TRUE(settle([&] { return stores().size() == 1 && !room.isReplyMode(); }));
  EXPECT_EQ(field(formOf(stores().first().body), "parentcode"), target->code);
}

TEST_F(Sending, TheSendButtonEmptiesTheInputOnceStoredButKeepsWhatWasTypedMeanwhile) {
  // The delay leaves a span in which the store is under way and the input can still be edited; an
  // immediate answer would leave none.
  http.setResponder("/setchatonly", [](const RecordedRequest& r) {
    const QByteArray temp = field(formOf(r.body), QStringLiteral("tempcode")).toUtf8();
    return FakeAnswer::delayed(FakeAnswer::json("[{\"tempcode\":\"" + temp +
                                                "\",\"code\":700,\"utctime\":\"2024-05-01 09:00:00.000Z\"}]"),
                               300ms);
  });
  VekoChatInterfaceState& room = openRoom();
  room.onInputEdited(QStringLiteral("버튼으로"));
  // Started without waiting for its end, so the busy state can be seen while the store is pending.
  // Unlike Enter, the button leaves the text in place until the answer is there.
  auto pressing = start(room.onSendButton());
  EXPECT_TRUE(room.isSendButtonBusy());
  ASSERT_TRUE(settle([&] { return pressing->done(); }));
  EXPECT_TRUE(room.inputText().isEmpty());

  room.onInputEdited(QStringLiteral("두 번째"));
  pressing = start(room.onSendButton());
  // The second request has arrived but its answer is still 300 ms away, so the edit below falls
  // inside the send.
  ASSERT_TRUE(settle([&] { return stores().size() == 2; }));
  room.onInputEdited(QStringLiteral("새로 쓰는 중"));
  ASSERT_TRUE(settle([&] { return pressing->done(); }));
  // The input no longer holds the text that was sent, so finishing the send must not empty it.
  EXPECT_EQ(room.inputText(), "새로 쓰는 중");
}

// sent is the message expected at the server, with the appended line if the command was
// recognised; commercial is the switch's expected state afterwards.
struct PromptCase {
  const char* name;
  QString typed;
  QString sent;
  bool commercial;
};
class SelfRoomPrompt : public Sending, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(SelfRoomPrompt, CommandsAppendTheirLineAndSwitch) {
  const PromptCase& c = GetParam();
  answerStores(800);
  // The own user is the one member and the private type is "1"; this is the kind of room in which
  // commands are recognised.
  chat = makeRoom(kRoom, QStringLiteral("1"), {kMe}, QStringLiteral("0"), QStringLiteral("2"));
  VekoChatInterfaceState& room = open(chat);
  // Typed only once the room has opened, as every other send here: the
  // first load's completion must not run across the command's send.
  ASSERT_TRUE(settle([&] { return holder().prefs != nullptr && !room.isWaitingCompleteInit(); }));
  advance(200ms);
  // Starts from off, so a switch found on can only come from the command.
  holder().setIsOnCommercial(false);
  enter(room, c.typed);
  ASSERT_TRUE(settle([&] { return stores().size() == 1; }));
  EXPECT_EQ(field(formOf(stores().first().body), "message"), c.sent);
  EXPECT_EQ(holder().isOnCommercial(), c.commercial);
  EXPECT_FALSE(room.isPromptMode());
}

// Capitals are accepted, and so is no blank or one blank after the colon. With two blanks, or with
// "ads" alone, the text goes out as typed and the switch stays off. A recognised command keeps the
// user's spelling and gains a second line.
INSTANTIATE_TEST_SUITE_P(
    Prompts, SelfRoomPrompt,
    ::testing::Values(PromptCase{"ads_on", QStringLiteral("@prompt: ads on"),
                                 QStringLiteral("@prompt: ads on\n테스트 광고 on!"), true},
                      PromptCase{"capitals", QStringLiteral("@PROMPT: ADS ON"),
                                 QStringLiteral("@PROMPT: ADS ON\n테스트 광고 on!"), true},
                      PromptCase{"no_blank", QStringLiteral("@prompt:ads on"),
                                 QStringLiteral("@prompt:ads on\n테스트 광고 on!"), true},
                      PromptCase{"two_blanks", QStringLiteral("@prompt:  ads on"),
                                 QStringLiteral("@prompt:  ads on"), false},
                      PromptCase{"one_piece", QStringLiteral("@prompt: ads"), QStringLiteral("@prompt: ads"),
                                 false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Sending, InAnyOtherRoomAPromptIsAnOrdinaryMessage) {
  answerStores(810);
  VekoChatInterfaceState& room = openRoom();
  ASSERT_TRUE(settle([] { return holder().prefs != nullptr; }));
  holder().setIsOnCommercial(false);
  enter(room, QStringLiteral("@prompt: ads on"));
  ASSERT_TRUE(settle([&] { return stores().size() == 1; }));
  EXPECT_EQ(field(formOf(stores().first().body), "message"), "@prompt: ads on");
  // The switch was off before, so the text alone must not have turned it on in a room with other
  // members.
  EXPECT_FALSE(holder().isOnCommercial());
}

TEST_F(Sending, InvitedMembersJoinTheRoomAndAreAnnounced) {
  answerStores(820);
  http.setAnswer("/updateuserroominformation", FakeAnswer::json("\"ok\""));
  // The invitation line names the invited people, so both must be in the user pool before the
  // invitation runs.
  holder().userPool.append(member(kGroup, QStringLiteral("10"), QStringLiteral("정열")));
  holder().userPool.append(member(kGroup, QStringLiteral("11"), QStringLiteral("한별")));
  VekoChatInterfaceState& room = openRoom();
  auto inviting = run(room.onInvitePersons({QStringLiteral("10"), QStringLiteral("11")}));
  ASSERT_TRUE(inviting->done());
  // One request carries both people as two entries of an array, rather than one request each.
  ASSERT_EQ(requestsTo("/updateuserroominformation").size(), 1);
  const tixo::Json body =
      tixo::parseJson(requestsTo("/updateuserroominformation").first().body.toStdString());
  ASSERT_TRUE(body.is_array());
  ASSERT_EQ(body.size(), 2u);
  // Types count in this comparison: the codes must be strings and "force" a boolean. The order of
  // the keys in the source does not matter.
  EXPECT_EQ(body[0], (tixo::Json{{"editor", "7"},
                                 {"roomcode", "900"},
                                 {"groupcode", "G1"},
                                 {"usercode", "10"},
                                 {"del_yn", "N"},
                                 {"force", true},
                                 {"message", ""}}));
  // The local member list is extended too, without waiting for the room to be loaded again.
  EXPECT_TRUE(chat->roomInfo()->memberCodes.contains(QStringLiteral("11")));
  // The announcement is an ordinary chat message, so it passes through the same store as typed
  // text.
  ASSERT_TRUE(settle([&] { return stores().size() == 1; }));
  const QString line = field(formOf(stores().first().body), "message");
  // The number in the line is the count of people invited, here 2, not the size of the room.
  EXPECT_TRUE(line.contains(QStringLiteral(" 님이 친구 2명을 초대했습니다.\n\n"))) << line.toStdString();
  EXPECT_TRUE(line.contains(QStringLiteral("정열")) && line.contains(QStringLiteral("한별")))
      << line.toStdString();
}

TEST_F(ChatRoomTest, TheFirstSendOfANewOneToOneRoomCreatesItFirst) {
  answerStores(990);
  http.setAnswer("/makechatroom", FakeAnswer::json("950"));
  // The creation answers with nothing but the code 950; the full room is then fetched by that
  // code.
  http.setAnswer(
      "/getroombyroomcode",
      FakeAnswer::json(R"([{"roomcode":"950","groupcode":"G1","roomtype":"2","private":"3",)"
                       R"("roomname":"","membercodes":["7","8"],"lastread":"0",)"
                       R"("private_information":{"roomcode":"950","usercode1":"7","usercode2":"8"}}])"));
  // Code "0" marks a room that the server does not have yet.
  const auto chat = makeRoom(QStringLiteral("0"), QStringLiteral("3"), {kMe, QStringLiteral("8")},
                             QStringLiteral("0"), QStringLiteral("2"));
  chat->roomInfo()->privateInformation = tixo::Json{{"usercode1", "7"}, {"usercode2", "8"}};
  VekoChatInterfaceState::Args args;
  args.chatData = chat;
  args.isNew = true;
  VekoChatInterfaceState& room = open(std::move(args));
  room.onInputEdited(QStringLiteral("처음 인사"));
  tixo::chatroom::EnterKeyInput key;
  key.isEnter = true;
  key.isFirstKeyDown = true;
  room.handleEnterKey(key);
  ASSERT_TRUE(settle([&] { return !requestsTo("/setchatonly").isEmpty(); }));

  QStringList order;
  for (const RecordedRequest& r : http.requests()) {
    // Other requests may come in between, so just the three calls whose order matters are
    // collected.
    if (r.path == "/makechatroom" || r.path == "/getroombyroomcode" || r.path == "/setchatonly")
      order.append(QString::fromUtf8(r.path));
  }
  // The store needs the code from the creation. Sent any earlier, it would carry "0" instead of
  // 950.
  EXPECT_EQ(order, (QStringList{"/makechatroom", "/getroombyroomcode", "/setchatonly"}));
  EXPECT_EQ(field(formOf(requestsTo("/setchatonly").first().body), "roomcode"), "950");
  EXPECT_EQ(field(formOf(requestsTo("/setchatonly").first().body), "message"), "처음 인사");
  EXPECT_FALSE(room.isNew());
  // The open room itself has moved from "0" to the new code, and the holder can find the room
  // under it.
  EXPECT_EQ(room.roomCode(), "950");
  EXPECT_TRUE(holder().getChatDataByRoomCode(QStringLiteral("950")));
}

TEST_F(ChatRoomTest, ARefusedCreationKeepsTheRoomNewAndTheMessageFailed) {
  http.setAnswer("/makechatroom", FakeAnswer::json("{\"error\":\"no\"}", 500));
  const auto chat = makeRoom(QStringLiteral("0"), QStringLiteral("0"), {kMe, QStringLiteral("8")},
                             QStringLiteral("0"), QStringLiteral("2"));
  VekoChatInterfaceState::Args args;
  args.chatData = chat;
  args.isNew = true;
  VekoChatInterfaceState& room = open(std::move(args));
  room.setInputText(QStringLiteral("안녕"));
  auto sending = run(room.tixoSendMessage());
  ASSERT_TRUE(sending->done());
  advance(200ms);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  // Without a room code there is nowhere to store the message, so the send has to end before the
  // store.
  EXPECT_TRUE(requestsTo("/setchatonly").isEmpty());
  // The refusal leaves the room as it was before the attempt, still waiting to be created.
  EXPECT_TRUE(room.isNew());
  ASSERT_FALSE(room.messages().isEmpty());
  // The typed text is not lost: it stays in the list as a failed message.
  EXPECT_TRUE(room.messages().first()->isFailed);
  EXPECT_EQ(dataAlerts.size(), 1);
  EXPECT_TRUE(dataAlerts.first().startsWith(QStringLiteral("알 수 없는 이유로")));
}

}  // namespace
}  // namespace chatroom_test
