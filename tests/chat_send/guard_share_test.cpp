// Box notices in the support user's name, and shares into rooms through the
// share page.

#include "chat_send_support.h"

#include "socket/chat_send_guard.h"
#include "widgets/chat_share.h"

namespace chat_send_test {
namespace {

// Sets the stage for sends made as user "1": the pool knows the sender and two receivers, and the
// room answers give one receiver an existing room and the other a new one.
class GuardTest : public ChatSendTest {
 protected:
  void SetUp() override {
    ChatSendTest::SetUp();
    holder().userPool.append(member(kGroup, QStringLiteral("1"), QStringLiteral("벤지기")));
    holder().userPool.append(member(kGroup, QStringLiteral("8"), QStringLiteral("팔")));
    holder().userPool.append(member(kGroup, QStringLiteral("9"), QStringLiteral("구")));
    // The support user has a room with "8" already, none yet with "9".
    http.setResponder("/getprivateroom", [](const RecordedRequest& r) {
      // A room code of "0" is the answer for a pair without a room, so "8" leads to room 81 and
      // "9" to a room that has yet to be made.
      const QString other = field(formOf(r.body), QStringLiteral("otherusercode"));
      return FakeAnswer::json(other == "8" ? R"([{"roomcode":"81","roomtype":"2"}])"
                                           : R"([{"roomcode":"0","roomtype":"2"}])");
    });
    // The pair comes as JSON text inside a form field. The answer is the bare room code: 81 again
    // for "8", and 91 as the new room for "9".
    http.setResponder("/makechatroom", [](const RecordedRequest& r) {
      const tixo::Json info =
          tixo::parseJson(field(formOf(r.body), QStringLiteral("private_information")).toStdString());
      return FakeAnswer::json(text(info, "usercode2") == "8" ? "81" : "91");
    });
  }

  // Builds the message and sends nothing. The sender is looked up in the pool at the moment of the
  // call, so this must run while user "1" is still in it.
  ChatMessagePtr notice() {
    return runToEnd(tixo::socket::api_chatDrive::gen_SimpleChatMessage_overrideSender(
        holder().PickUserFromPool(kGroup, QStringLiteral("1")), QStringLiteral("B42"),
        QStringLiteral("상자가 왔어요")));
  }
};

TEST_F(GuardTest, SimpleMessagesAreBoxMessagesOfNoRoomYet) {
  const ChatMessagePtr mine =
      runToEnd(tixo::socket::api_chatDrive::gen_SimpleChatMessage(QStringLiteral("B1"), QStringLiteral("n")));
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->type(), "boxmessage");
  EXPECT_EQ(mine->extras().boxcode, QStringLiteral("B1"));
  // The room is chosen only when the message is sent to a receiver, so until then the field holds
  // the text "undefined".
  EXPECT_EQ(mine->roomcode, "undefined");
  EXPECT_EQ(mine->usercode, kMe);
  EXPECT_TRUE(isTemporaryCodeForm(mine->code));
  EXPECT_TRUE(mine->extras().linkdatas.empty());
  const ChatMessagePtr guarded = notice();
  EXPECT_EQ(guarded->usercode, "1");
  EXPECT_EQ(guarded->username, "벤지기");
  // Each built message gets its own temporary code, which is how later answers and notices can be
  // told apart.
  EXPECT_NE(guarded->code, mine->code);
}

// Follows one message through the whole chain for two receivers: find or make the room, store the
// message there, then announce it on the socket.
TEST_F(GuardTest, TwoReceiversGetTwoStoredMessagesEachAnnouncedToItsReceiver) {
  answerStores(5000);
  const ChatMessagePtr message = notice();
  runToEnd(tixo::socket::api_chatDrive::sendMessageByGuardAwaited(
      nullptr, {QStringLiteral("8"), QStringLiteral("9")}, message));

  ASSERT_EQ(stores().size(), 2);
  QStringList rooms;
  for (const RecordedRequest& r : stores()) {
    const Form form = formOf(r.body);
    EXPECT_EQ(field(form, "usercode"), "1");
    // Both stores carry the same temporary code, because a single message object is sent into both
    // rooms.
    EXPECT_EQ(field(form, "tempcode"), message->code);
    EXPECT_EQ(field(form, "boxcode"), "B42");
    EXPECT_EQ(field(form, "private"), "3");
    rooms.append(field(form, "roomcode"));
  }
  // The lists are compared in order, so the stores must follow the order in which the receivers
  // were given.
  EXPECT_EQ(rooms, (QStringList{"81", "91"}));
  // The room request is made for both receivers, "8" first and "9" last. For "8" it names the room
  // already found, 81; for "9" the lookup gave "0", and the roomcode key is then left out
  // altogether.
  const Form madeFor9 = formOf(http.requestsTo("/makechatroom").last().body);
  EXPECT_EQ(field(madeFor9, "private_information"), R"({"usercode1":"1","usercode2":"9"})");
  const Form madeFor8 = formOf(http.requestsTo("/makechatroom").first().body);
  EXPECT_EQ(field(madeFor8, "private_information"), R"({"roomcode":"81","usercode1":"1","usercode2":"8"})");

  ASSERT_TRUE(waitForSocketObjects("mcm", 2));
  const auto notices = socketObjects("mcm");
  // Each notice names only the support user and the one receiver whose room was just stored to, so
  // the other receiver does not hear of it.
  EXPECT_EQ(notices[0]["receivers"], tixo::Json::array({"1", "8"}));
  EXPECT_EQ(notices[1]["receivers"], tixo::Json::array({"1", "9"}));
  for (const tixo::Json& n : notices) {
    EXPECT_EQ(text(n, "username"), "벤지기");
    EXPECT_EQ(text(n, "msgcode"), message->code);
    // The notice repeats the room code of the message itself, which is still "undefined", although
    // the stores went to rooms 81 and 91.
    EXPECT_EQ(text(n, "roomcode"), "undefined");
    EXPECT_EQ(text(n, "usercode"), kMe);  // the socket names its own user
    EXPECT_FALSE(n.contains("text"));
  }
}

TEST_F(GuardTest, AnUnpooledReceiverAndAFailedStoreAnnounceNothing) {
  // "55" is not in the pool; "9"'s store fails; only "8" hears of it.
  auto answered = std::make_shared<int>(0);
  // Replaces the usual store answer and counts the requests that reach it. Only "8" and "9" get
  // that far, so the count must end at 2, failed store included.
  http.setResponder("/setchatonly", [answered](const RecordedRequest& r) {
    const Form form = formOf(r.body);
    ++*answered;
    // Room 91 is the one made for "9", so failing this room fails that receiver alone. "9" comes
    // last in the list.
    if (field(form, "roomcode") == "91") return FakeAnswer::json("[]", 500);
    // A good answer repeats the temporary code from the request beside the final code 6001, which
    // ties the answer to its message.
    return FakeAnswer::json("[{\"tempcode\":\"" + field(form, "tempcode").toUtf8() +
                            "\",\"code\":6001,\"utctime\":\"2024-05-01 09:00:00.000Z\"}]");
  });
  const ChatMessagePtr message = notice();
  runToEnd(tixo::socket::api_chatDrive::sendMessageByGuardAwaited(
      nullptr, {QStringLiteral("55"), QStringLiteral("8"), QStringLiteral("9")}, message));

  // A receiver outside the pool must be dropped before any room is looked up, not merely before
  // the store.
  for (const RecordedRequest& r : http.requestsTo("/getprivateroom")) {
    EXPECT_NE(field(formOf(r.body), "otherusercode"), "55");
  }
  EXPECT_EQ(*answered, 2);
  // The text "null" is what the room lookup yields for a receiver outside the pool, and it must
  // not be used as a room to store into.
  for (const RecordedRequest& r : stores()) EXPECT_NE(field(formOf(r.body), "roomcode"), "null");
  ASSERT_TRUE(tixo::test::socketMarkerArrives(tcp));  // a second notice would come before it
  const auto notices = socketObjects("mcm");
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0]["receivers"], tixo::Json::array({"1", "8"}));

  // The result has one entry for each receiver asked for, in the same order, so the "null" for
  // "55" keeps its place ahead of 81.
  const QStringList codes = runToEnd(tixo::socket::api_chatDrive::getPrivateRoomCodes(
      holder().PickUserFromPool(kGroup, QStringLiteral("1")), {QStringLiteral("55"), QStringLiteral("8")}));
  EXPECT_EQ(codes, (QStringList{"null", "81"}));
}

TEST_F(GuardTest, WithoutTheSupportUserInThePoolNothingIsStored) {
  answerStores(7000);
  const ChatMessagePtr message = notice();
  // The message is already built and carries "1" as its sender, yet the send must still stop: it
  // looks for the support user in the pool itself and does not rely on the message.
  holder().userPool.removeAt(holder().userPool.indexOf(kGroup, QStringLiteral("1")));
  runToEnd(tixo::socket::api_chatDrive::sendMessageByGuardAwaited(nullptr, {QStringLiteral("8")}, message));
  // The marker travels over the same socket, so once it has arrived the absence of a notice is
  // settled and not just a matter of reading too early.
  ASSERT_TRUE(tixo::test::socketMarkerArrives(tcp));
  EXPECT_TRUE(stores().isEmpty());
  EXPECT_TRUE(socketObjects("mcm").isEmpty());
}

// Shows how text and address are joined. When both are equal the text goes out once, when they
// differ the address follows on a new line, and an empty address adds nothing, not even the line
// break.
TEST_F(ChatSendTest, SharedTextItemsGoOutInOrderWithTheirAddresses) {
  answerStores(300);
  const auto room = personalRoom(QStringLiteral("900"), QStringLiteral("3"), {me});
  const QList<tixo::Json> items{
      tixo::Json{{"type", "text"}, {"message", "same"}, {"path", "same"}},
      tixo::Json{{"type", "url"}, {"message", "see"}, {"path", "https://example.invalid/x"}},
      tixo::Json{{"type", "text"}, {"message", "alone"}, {"path", ""}},
  };
  runToEnd(tixo::socket::api_chatDrive::share_completion(nullptr, room, me, nullptr, items));
  QStringList texts;
  for (const RecordedRequest& r : stores()) texts.append(field(formOf(r.body), "message"));
  EXPECT_EQ(texts, (QStringList{"same", "see\nhttps://example.invalid/x", "alone"}));
}

// The path is percent-encoded and leads to no file. The upload must be left out, while the caption
// goes out as a message of its own.
TEST_F(ChatSendTest, AMissingSharedFileIsSkippedAndItsTextStillSent) {
  answerStores(400);
  const auto room = personalRoom(QStringLiteral("900"), QStringLiteral("3"), {me});
  const QList<tixo::Json> items{
      tixo::Json{{"type", "file"}, {"path", "/nowhere/gone%20away.png"}, {"message", "caption"}}};
  runToEnd(tixo::socket::api_chatDrive::share_completion(nullptr, room, me, nullptr, items));
  EXPECT_TRUE(http.requestsTo("/upload_multiple_content").isEmpty());
  ASSERT_EQ(stores().size(), 1);
  EXPECT_EQ(field(formOf(stores().first().body), "message"), "caption");
}

// Runs three shares one after the other. Each is started, waits on the share page, and is ended by
// an answer carrying the request number found in that page's arguments.
TEST_F(ChatSendTest, TheSharePageAnswerDecidesWhereAForwardGoes) {
  answerStores(100);
  auto forwarded = std::make_shared<ChatMessage>(ChatMessage::Init{
      .code = QStringLiteral("12"), .usercode = QStringLiteral("8"), .message = QStringLiteral("fw")});
  const auto first = personalRoom(QStringLiteral("31"), QStringLiteral("3"), {me});
  const auto second = personalRoom(QStringLiteral("32"), QStringLiteral("0"), {me});

  // The task is only started, not run to its end, because it cannot finish before
  // finishShareSelection() answers it further down.
  auto pending = tixo::api::test::start(
      tixo::socket::api_chatDrive::shareTofriend(nullptr, me, std::nullopt, forwarded));
  ASSERT_EQ(navigator.stackNames(), QStringList{tixo::socket::api_chatDrive::kSharePageName});
  const QVariantMap args = navigator.current().args;
  EXPECT_TRUE(args.value("hasMessage").toBool());
  // The request number ties this answer to the waiting share. Two chosen rooms and no wish to
  // leave make the share end with false.
  tixo::socket::api_chatDrive::finishShareSelection(
      args.value("shareRequest").toInt(),
      tixo::socket::api_chatDrive::ShareSelection{{}, {first, second}, std::nullopt});
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pending->done(); }));
  // The outer optional tells whether the task gave a result at all, and the inner one is the
  // result itself. Here the task ended with false after forwarding to both rooms.
  EXPECT_EQ(pending->value, std::optional<std::optional<bool>>(false));
  QStringList rooms;
  for (const RecordedRequest& r : stores()) rooms.append(field(formOf(r.body), "roomcode"));
  EXPECT_EQ(rooms, (QStringList{"31", "32"}));

  // Leaving the application with the content, and closing without a choice.
  auto leaving = tixo::api::test::start(
      tixo::socket::api_chatDrive::shareTofriend(nullptr, me, std::nullopt, forwarded));
  // No room is chosen and the leave flag is set, so the share ends with true and must store
  // nothing itself.
  tixo::socket::api_chatDrive::finishShareSelection(
      navigator.current().args.value("shareRequest").toInt(),
      tixo::socket::api_chatDrive::ShareSelection{{}, {}, true});
  ASSERT_TRUE(tixo::test::waitUntil([&] { return leaving->done(); }));
  EXPECT_EQ(leaving->value, std::optional<std::optional<bool>>(true));
  auto closing = tixo::api::test::start(
      tixo::socket::api_chatDrive::shareTofriend(nullptr, me, std::nullopt, forwarded));
  tixo::socket::api_chatDrive::finishShareSelection(navigator.current().args.value("shareRequest").toInt(),
                                                    std::nullopt);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return closing->done(); }));
  // The inner optional has to be spelled out: the task did end, but with an empty result, which is
  // how closing the page without a choice is told apart from true and false.
  EXPECT_EQ(closing->value, std::optional<std::optional<bool>>(std::optional<bool>()));
  // Still the two stores of the first round, so neither leaving nor closing sent anything.
  EXPECT_EQ(stores().size(), 2);
}

}  // namespace
}  // namespace chat_send_test
