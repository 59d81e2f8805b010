// The send pipeline: what reaches the server and the socket for a text, a
// failed store, a late store answer, a forward and a refused room creation.

#include "chat_send_support.h"

#include "socket/message_record.h"
#include "socket/room_create.h"
#include "support/fake_clock.h"

namespace chat_send_test {
namespace {

using tixo::socket::api_chatDrive::FailedChatSends;
using tixo::socket::api_chatDrive::SendOptions;

// One typed text with what it should become in two places: the store gets it trimmed but at full
// length, the socket notice gets at most 20 UTF-16 units of it. The name becomes the test's
// suffix.
struct TextCase {
  const char* name;
  QString typed;
  QString stored;  // the text the server gets
  QString notice;  // the text of the "mcm" notice
};

class TextSends : public ChatSendTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextSends, StoreThenNoticeWithTheServersCodeAndTheTextsFirstTwentyUnits) {
  const TextCase& c = GetParam();
  answerStores(501);
  // The second member matters: with 7 sending, 8 is the one left to read the message, which the
  // unreads check below relies on.
  const auto room = personalRoom(QStringLiteral("900"), QStringLiteral("3"),
                                 {me, member(kGroup, QStringLiteral("8"), QStringLiteral("너"))});

  SendOptions options;
  options.message = c.typed;
  const ChatMessagePtr sent =
      runToEnd(tixo::socket::api_chatDrive::apiTixoSendMessage(nullptr, me, room, options));

  ASSERT_EQ(stores().size(), 1);
  const Form form = formOf(stores().first().body);
  // Compares names and order together, so a field that is added, dropped or moved fails here even
  // when its value is empty.
  EXPECT_EQ(namesOf(form),
            (QStringList{"tempcode", "boxcode", "parentcode", "message", "usercode", "roomcode", "private",
                         "linkdatas", "attachedimages", "content_type", "attachedfiles"}));
  EXPECT_TRUE(isTemporaryCodeForm(field(form, "tempcode"))) << field(form, "tempcode").toStdString();
  EXPECT_EQ(field(form, "message"), c.stored);
  EXPECT_EQ(field(form, "usercode"), kMe);
  EXPECT_EQ(field(form, "roomcode"), "900");
  EXPECT_EQ(field(form, "private"), "3");
  // An empty value here proves that the field was sent, since a missing one would read "<absent>".
  EXPECT_EQ(field(form, "boxcode"), "");
  EXPECT_EQ(field(form, "parentcode"), "");
  EXPECT_EQ(field(form, "content_type"), "");
  EXPECT_EQ(field(form, "attachedimages"), "");

  ASSERT_TRUE(sent);
  EXPECT_FALSE(sent->isFailed);
  // The server's number has replaced the temporary code on the message, as text.
  EXPECT_EQ(sent->code, "501");
  EXPECT_EQ(sent->utctime(), "2024-05-01 09:00:00.000Z");
  EXPECT_EQ(sent->type(), "instant");
  EXPECT_EQ(sent->extras().unreads, QStringList{"8"});

  // The notice travels over the socket, apart from the store's HTTP answer, so the send can be
  // finished before the peer has it.
  ASSERT_TRUE(waitForSocketObjects("mcm", 1));
  const tixo::Json notice = socketObjects("mcm").first();
  EXPECT_EQ(text(notice, "msgcode"), "501");
  EXPECT_EQ(text(notice, "text"), c.notice);
  EXPECT_EQ(text(notice, "roomcode"), "900");
  EXPECT_EQ(text(notice, "groupcode"), kGroup);
  EXPECT_EQ(text(notice, "usercode"), kMe);
  EXPECT_EQ(notice["receivers"], tixo::Json::array());
  // The socket was down when the send began: the presence message says so.
  const auto presences = socketObjects("msc");
  ASSERT_FALSE(presences.isEmpty());
  EXPECT_EQ(text(presences.first(), "description"), "apiTixoSendMessage socket is unconnected.. now.");
  // Sending also moved the user's presence into the room, as the service's own map shows.
  EXPECT_EQ(text(*VEKO_SOCKETSERVICE_INSTANCE().presenceMap, "roomcode"), "900");
  EXPECT_EQ(snacks(), QStringList{tixo::socket::api_chatDrive::kSentSnackText});
  EXPECT_TRUE(FailedChatSends::instance().list().isEmpty());
}

// The 25 letters are cut after the 20th, "t". In the last text 19 digits come first and the emoji
// fills units 20 and 21, so the notice ends at 19 units, while the store still gets the whole
// text.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextSends,
    ::testing::Values(
        TextCase{"blanks_trimmed", QStringLiteral("  hi  "), QStringLiteral("hi"), QStringLiteral("hi")},
        TextCase{"long_text_cut", QStringLiteral("abcdefghijklmnopqrstuvwxy"),
                 QStringLiteral("abcdefghijklmnopqrstuvwxy"), QStringLiteral("abcdefghijklmnopqrst")},
        // A pair that the cut at 20 units would split goes out whole or not at all.
        TextCase{"surrogate_pair_kept_whole", QStringLiteral("0123456789012345678😀z"),
                 QStringLiteral("0123456789012345678😀z"), QStringLiteral("0123456789012345678")}),
    [](const auto& p) { return std::string(p.param.name); });

// Three ways to be turned down before any request: a text that is blank once trimmed, a file list
// that is set but empty, and a sender 44 who is not the logged-in 7. In all three the send gives
// back a null message.
TEST_F(ChatSendTest, NothingToSendAndForeignSendersSendNothing) {
  answerStores();
  const auto room = personalRoom(QStringLiteral("900"), QStringLiteral("3"), {me});
  SendOptions blank;
  blank.message = QStringLiteral("   ");
  EXPECT_FALSE(runToEnd(tixo::socket::api_chatDrive::apiTixoSendMessage(nullptr, me, room, blank)));
  SendOptions emptyFiles;
  emptyFiles.attachedContentFiles = std::vector<tixo::Json>{};
  EXPECT_FALSE(runToEnd(tixo::socket::api_chatDrive::apiTixoSendMessage(nullptr, me, room, emptyFiles)));
  SendOptions text;
  text.message = QStringLiteral("hello");
  EXPECT_FALSE(runToEnd(tixo::socket::api_chatDrive::apiTixoSendMessage(
      nullptr, member(kGroup, QStringLiteral("44"), QStringLiteral("남")), room, text)));
  // Gives a request that was started but not yet delivered the chance to show up, so the empty
  // list below means something.
  tixo::test::spinEventLoop();
  EXPECT_TRUE(stores().isEmpty());
}

TEST_F(ChatSendTest, AFailedStoreIsMarkedAndListedAndCanBeResentOrDeleted) {
  failStores();
  const auto room = personalRoom(QStringLiteral("900"), QStringLiteral("3"), {me});
  SendOptions options;
  options.message = QStringLiteral("again");
  const ChatMessagePtr failed =
      runToEnd(tixo::socket::api_chatDrive::apiTixoSendMessage(nullptr, me, room, options));
  // A failed store still returns a message, unlike a refused send, because the user has to be able
  // to resend or delete it.
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->isFailed);
  EXPECT_TRUE(isTemporaryCodeForm(failed->code));
  ASSERT_EQ(FailedChatSends::instance().list().size(), 1);
  // Copied now, since the resend overwrites the message's code with the server's.
  const QString tempcode = failed->code;
  // A notice that should not come can't be waited for, so its absence is checked only once the
  // marker has reached the peer.
  ASSERT_TRUE(tixo::test::socketMarkerArrives(tcp));
  EXPECT_TRUE(socketObjects("mcm").isEmpty());
  // The confirmation snack shows whatever the outcome.
  EXPECT_EQ(snacks().size(), 1);

  answerStores(610);
  EXPECT_TRUE(runToEnd(tixo::socket::api_chatDrive::resendFailedMessage(nullptr, tempcode)));
  // The resend updates the very object that the first send returned, so whoever holds the pointer
  // sees the new state.
  EXPECT_FALSE(failed->isFailed);
  EXPECT_EQ(failed->code, "610");
  // The last request is the resend; it repeats the first try's temporary code, which the answer
  // echoes and by which the message can be matched.
  EXPECT_EQ(field(formOf(stores().last().body), "tempcode"), tempcode);
  EXPECT_TRUE(FailedChatSends::instance().list().isEmpty());
  ASSERT_TRUE(waitForSocketObjects("mcm", 1));

  failStores();
  const ChatMessagePtr other =
      runToEnd(tixo::socket::api_chatDrive::apiTixoSendMessage(nullptr, me, room, options));
  ASSERT_TRUE(other && other->isFailed);
  EXPECT_TRUE(tixo::socket::api_chatDrive::deleteFailedMessage(other->code));
  EXPECT_TRUE(FailedChatSends::instance().list().isEmpty());
  // The entry is gone after the first delete, so a second one finds nothing and says so.
  EXPECT_FALSE(tixo::socket::api_chatDrive::deleteFailedMessage(other->code));
}

TEST_F(ChatSendTest, AStoreAnswerAfterTheBoundStillGivesTheCodeAndTheNotice) {
  tixo::test::FakeClock clock;
  // The answer is built when the request arrives, with that request's temporary code, and then
  // kept back until releaseHeld.
  http.setResponder("/setchatonly", [](const RecordedRequest& r) {
    const QByteArray temp = field(formOf(r.body), QStringLiteral("tempcode")).toUtf8();
    return FakeAnswer::held(FakeAnswer::json("[{\"tempcode\":\"" + temp +
                                             "\",\"code\":777,\"utctime\":\"2024-05-01 09:00:05.000Z\"}]"));
  });
  const auto room = personalRoom(QStringLiteral("900"), QStringLiteral("3"), {me});
  SendOptions options;
  options.message = QStringLiteral("slow");
  // Started rather than run to its end: the send can't finish until the test moves the clock.
  auto pending =
      tixo::api::test::start(tixo::socket::api_chatDrive::apiTixoSendMessage(nullptr, me, room, options));
  // The request has to be at the server before time moves, or the bound could pass with no answer
  // pending to come late.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return http.heldCount() == 1; }));
  // Past the send's 5 s bound, the fake time passing only while the loop is idle.
  ASSERT_TRUE(tixo::test::advanceWhileIdle(
      clock, [&] { return pending->done(); }, 6s, 100ms));
  // The send gave up and returned a failed message while its request was still open; the pointer
  // is kept to watch what the late answer does to it.
  const ChatMessagePtr message = *pending->value;
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->isFailed);
  EXPECT_EQ(FailedChatSends::instance().list().size(), 1);

  http.releaseHeld();
  // The late answer repairs that same message: the failed mark goes, code 777 replaces the
  // temporary one and the entry leaves the failed list. Only then does the notice go out, so it
  // carries the server's code.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !message->isFailed; }));
  EXPECT_EQ(message->code, "777");
  EXPECT_TRUE(FailedChatSends::instance().list().isEmpty());
  ASSERT_TRUE(waitForSocketObjects("mcm", 1));
  EXPECT_EQ(text(socketObjects("mcm").first(), "msgcode"), "777");
}

// The original comes from user 8 with code 55 and type "boxmessage". The forward is a new message
// of type "instant" with its own code 700, and it takes over the box code, the text and the image.
TEST_F(ChatSendTest, AForwardKeepsBoxCodeAndAttachmentsAndUploadsNothing) {
  answerStores(700);
  tixo::Json image = tixo::Json::object();
  image["content_type"] = "IMAGE";
  image["filename"] = "stored.png";
  image["infomation"] = tixo::Json{{"content_type", "IMAGE"},
                                   {"filename", "a.png"},
                                   {"extension", "png"},
                                   {"identifier", nullptr},
                                   {"filesize", 12}};
  auto original = std::make_shared<ChatMessage>(ChatMessage::Init{.code = QStringLiteral("55"),
                                                                  .boxcode = QStringLiteral("B5"),
                                                                  .usercode = QStringLiteral("8"),
                                                                  .message = QStringLiteral("상자"),
                                                                  .type = QStringLiteral("boxmessage"),
                                                                  .attachedImages = {image}});
  const auto room = personalRoom(QStringLiteral("901"), QStringLiteral("3"), {me});
  SendOptions options;
  options.chatMessage = original;
  const ChatMessagePtr sent =
      runToEnd(tixo::socket::api_chatDrive::apiTixoSendMessage(nullptr, me, room, options));

  // The image already has a stored file name, so the forward refers to it and sends no file again.
  EXPECT_TRUE(http.requestsTo("/upload_multiple_content").isEmpty());
  ASSERT_EQ(stores().size(), 1);
  const Form form = formOf(stores().first().body);
  EXPECT_EQ(field(form, "boxcode"), "B5");
  EXPECT_EQ(field(form, "message"), "상자");
  // The type comes from the attached image here; in the text cases above the same field is empty.
  EXPECT_EQ(field(form, "content_type"), "IMAGE");
  // Compared as text, so the nested details count too, including the null identifier and the
  // numeric file size.
  EXPECT_EQ(field(form, "attachedimages"),
            QString::fromStdString(tixo::jsonText(original->toJson()["attachedimages"])));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->type(), "instant");
  EXPECT_EQ(sent->code, "700");
  EXPECT_EQ(sent->extras().attachedImages.size(), 1u);
}

TEST_F(ChatSendTest, ARefusedRoomCreationKeepsTheRoomNewAndTheMessageFailed) {
  http.setAnswer("/makechatroom", FakeAnswer::json(R"({"error":"no"})", 500));
  // Stores would succeed, so the failed message below can only come from the refused room.
  answerStores(800);
  // Room code "0" together with isNew stands for a room that the server doesn't have yet.
  const auto room = personalRoom(QStringLiteral("0"), QStringLiteral("3"),
                                 {me, member(kGroup, QStringLiteral("8"), QStringLiteral("너"))});
  room->roomInfo()->privateInformation = tixo::Json{{"usercode1", "7"}, {"usercode2", "8"}};
  SendOptions options;
  options.message = QStringLiteral("first words");
  options.isNew = true;
  const ChatMessagePtr message =
      runToEnd(tixo::socket::api_chatDrive::apiTixoSendMessage(nullptr, me, room, options));

  // The alert may be shown after the send has returned, so it is waited for before its text is
  // read.
  ASSERT_TRUE(tixo::test::waitUntil([] { return !alerts().isEmpty(); }));
  EXPECT_EQ(alerts().first().text, tixo::socket::api_chatDrive::roomCreationAlertText());
  EXPECT_FALSE(alerts().first().title.has_value());
  EXPECT_TRUE(stores().isEmpty());
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->isFailed);
  // The room keeps its placeholder code and stays out of the personal list, so a later try can
  // still create it.
  EXPECT_EQ(room->roomInfo()->roomCode, "0");
  EXPECT_EQ(holder().chatDataPersonal.size(), 0);
  ASSERT_EQ(FailedChatSends::instance().list().size(), 1);
  // The entry remembers that the room is new; the resend needs this to ask for the room before it
  // stores the message.
  EXPECT_TRUE(FailedChatSends::instance().list().first().isNew);

  // Once the server makes the room, the resend creates it and stores there.
  http.setAnswer("/makechatroom", FakeAnswer::json("4321"));
  http.setAnswer("/getroombyroomcode", FakeAnswer::json("[]"));
  // The resend is given only the temporary code; the room, the text and the new-room mark have to
  // come from the failed entry.
  EXPECT_TRUE(runToEnd(tixo::socket::api_chatDrive::resendFailedMessage(nullptr, message->code)));
  EXPECT_EQ(room->roomInfo()->roomCode, "4321");
  // One store in total: the first try never got that far, and the resend went straight to the new
  // room 4321.
  ASSERT_EQ(stores().size(), 1);
  EXPECT_EQ(field(formOf(stores().first().body), "roomcode"), "4321");
  EXPECT_EQ(message->roomcode, "4321");
  EXPECT_EQ(holder().chatDataPersonal.size(), 1);
  // Two creation requests were made, the refused one and the one that worked; the last is the
  // resend's, and it still carries the room's private type and both user codes as JSON text.
  const Form made = formOf(http.requestsTo("/makechatroom").last().body);
  EXPECT_EQ(field(made, "private"), "3");
  EXPECT_EQ(field(made, "private_information"), R"({"usercode1":"7","usercode2":"8"})");
}

}  // namespace
}  // namespace chat_send_test
