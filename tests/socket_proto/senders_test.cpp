// Every signal sender's message, as the exact text the connection is handed
// (before sendSignal's stamps), and the senders' conditions.

#include "socket_proto_support.h"

using namespace socket_test;

namespace {

// Gives appInfo a fixed text so that expected messages can be compared character by character.
// senders_ records outgoing messages, presence sends and disconnects separately instead of using a
// connection.
class SendersTest : public SocketProtoTest {
 protected:
  void SetUp() override {
    SocketProtoTest::SetUp();
    tixo::state::socket_hooks::hooks().appInfo = [] { return QStringLiteral("APPINFO"); };
  }
  RecordingSenders senders_;
};

// The word "recent" is resolved to the logged-in user's group, 3. The presence message goes out by
// its own path, which is counted in presenceSends and leaves the list of sent messages empty.
TEST_F(SendersTest, InitialSignalUpdatesThePresenceMessageInPlaceAndSendsIt) {
  EXPECT_TRUE(
      runNow(senders_.sendInitialSignalToServer(QStringLiteral("recent"), QStringLiteral("LOGIN()"))));
  EXPECT_EQ(senders_.presenceSends, 1);
  EXPECT_TRUE(senders_.sent.empty());
  // The last piece needs the x delimiter because LOGIN()" contains the sequence that would end a
  // plain raw string.
  EXPECT_EQ(textOf(senders_.presence),
            R"({"connectionCode":"msc","buildnumber":402,"appinfo":"","username":"나","usercode":"7",)"
            R"("usergrouplist":[],"roomlist":[],"groupcode":"3","roomcode":"","msgcode":"","receivers":[],)"
            R"x("calluuid":"","state":"online","issubwindow":false,"description":"LOGIN()"})x");
}

// Group code 0 means the user has no group. Whether the caller passes "recent", "0" or an empty
// text, there is no real group to write, so the word already in groupcode must survive.
TEST_F(SendersTest, InitialSignalKeepsTheScreenWordWhenTheUserHasNoGroup) {
  setLoggedIn(makeUser(QStringLiteral("0"), kMyCode, QStringLiteral("나")));
  senders_.presence["groupcode"] = "grouplist";
  for (const char* given : {"recent", "0", ""}) {
    runNow(senders_.sendInitialSignalToServer(QString::fromLatin1(given), QString()));
    EXPECT_EQ(senders_.presence["groupcode"], "grouplist") << given;
  }
  EXPECT_FALSE(senders_.presence.contains("description"));  // an empty desc leaves it out
}

// A user code of 0 stands for nobody logged in. The initial and offline senders still return true
// in that case, so their result does not tell whether a message went out.
TEST_F(SendersTest, PresenceSendersSendNothingWhileNobodyIsLoggedIn) {
  setLoggedIn(makeUser(QStringLiteral("0"), QStringLiteral("0"), QString()));
  EXPECT_TRUE(runNow(senders_.sendInitialSignalToServer(QStringLiteral("3"))));
  EXPECT_TRUE(runNow(senders_.sendOfflineSignalToServer(QStringLiteral("3"))));
  runNow(senders_.sendUpdateEdrSignalToServer(QStringLiteral("3"), EdrDataScope::EDR_TAB));
  EXPECT_EQ(senders_.presenceSends, 0);
  EXPECT_TRUE(senders_.sent.empty());
  // The offline sender disconnects whether or not it sent anything.
  EXPECT_EQ(senders_.disconnects, QStringList{QStringLiteral("sendOfflineSignalToServer")});
}

// The offline sender resolves "recent" to group 3, while the terminate sender is given 5 and uses
// it although the user's own group is 3. The two differ further in state and in description, which
// is "self" for one and empty for the other.
TEST_F(SendersTest, OfflineAndTerminateMessagesThenDisconnect) {
  runNow(senders_.sendOfflineSignalToServer(QStringLiteral("recent")));
  EXPECT_EQ(senders_.lastText(),
            R"({"appinfo":"APPINFO","groupcode":"3","usercode":"7","issubwindow":false,"state":"offline",)"
            R"("description":"self"})");
  runNow(senders_.sendTerminateSignalToServer(QStringLiteral("5")));
  EXPECT_EQ(senders_.lastText(),
            R"({"appinfo":"APPINFO","groupcode":"5","usercode":"7","issubwindow":false,"state":"terminate",)"
            R"("description":""})");
  EXPECT_EQ(senders_.disconnects, (QStringList{QStringLiteral("sendOfflineSignalToServer"),
                                               QStringLiteral("sendTerminateSignalToServer")}));
}

// The receivers list is changed in place: 9 becomes 9, 7 once the sender is appended. A caller
// that reuses its list afterwards has to expect the extra code.
TEST_F(SendersTest, TaskSignalAddsTheSenderToTheCallersOwnList) {
  QStringList receivers{QStringLiteral("9")};
  const tixo::Json data = parse(R"({"method":"EMOTION","groupcode":"3","roomcode":"r1","usercode":"7"})");
  const tixo::Json answered = runNow(senders_.sendTaskSignal(me_, receivers, data, QStringLiteral("EMOTION"),
                                                             QStringList{QStringLiteral("r1")}));
  EXPECT_EQ(receivers, (QStringList{QStringLiteral("9"), QStringLiteral("7")}));
  EXPECT_EQ(
      senders_.lastText(),
      R"({"connectionCode":"mts","buildnumber":402,"usercode":"7","groupcode":"3","target_roomcodes":["r1"],)"
      R"("receivers":["9","7"],"issubwindow":false,"state":"online","task":{"taskcode":"EMOTION","data":)"
      R"({"method":"EMOTION","groupcode":"3","roomcode":"r1","usercode":"7"}}})");
  // The returned message is the same as the one handed to the connection, so a caller can use it
  // without rebuilding it.
  EXPECT_EQ(textOf(answered), senders_.lastText());

  // A list that already holds the sender is left as it is; no target rooms, no member.
  QStringList again{QStringLiteral("7")};
  // The list has to be a named variable because the sender may write to it.
  runNow(senders_.sendTaskSignal(me_, again, tixo::Json::object(), QStringLiteral("USER_BLOCK")));
  EXPECT_EQ(again, QStringList{QStringLiteral("7")});
  EXPECT_FALSE(senders_.sent.back().contains("target_roomcodes"));
}

// The room supplies both the receivers and the target room code. The user is already among the
// members, so 7 is not added a second time.
TEST_F(SendersTest, RoomInfoTaskGoesToTheRoomMembers) {
  const RoomMainPtr room = holdRoom(QStringLiteral("r1"), {QStringLiteral("7"), QStringLiteral("9")});
  runNow(senders_.sendTaskSignal_UPDATE_ROOMINFO(room));
  EXPECT_EQ(
      senders_.lastText(),
      R"({"connectionCode":"mts","buildnumber":402,"usercode":"7","groupcode":"3","target_roomcodes":["r1"],)"
      R"("receivers":["7","9"],"issubwindow":false,"state":"online","task":{"taskcode":"UPDATE_ROOMINFO",)"
      R"("data":{"groupcode":"3","roomcode":"r1"}}})");
  // Emptying the record first makes the final check speak for the second send alone. A room
  // without members has nobody to tell, so no message is built.
  senders_.sent.clear();
  room->memberCodes.clear();
  runNow(senders_.sendTaskSignal_UPDATE_ROOMINFO(room));
  EXPECT_TRUE(senders_.sent.empty());
}

TEST_F(SendersTest, UserInfoTaskReceiversByUserType) {
  auto group = std::make_shared<GroupMain>(QString(kMyGroup), QStringLiteral("학교"), QString(), QString(),
                                           false, false);
  const UserPtr nine = makeUser(kMyGroup, QStringLiteral("9"), QStringLiteral("구"));
  const UserPtr eight = makeUser(kMyGroup, QStringLiteral("8"), QStringLiteral("팔"));
  // The list repeats 9 and has the user in the middle. The receivers come out as 9, 7, 8: the
  // order of first appearance is kept and the repeat dropped.
  group->groupMembers = {nine, me_, nine, eight};

  // Not in the group list yet: nothing.
  runNow(senders_.sendTaskSignal_UPDATE_USERINFO());
  EXPECT_TRUE(senders_.sent.empty());

  // The receivers are read from the group held here, so until it is listed the sender has no
  // members to address and stays silent.
  VEKO_INTERFACE_INSTANCE().userGroups = {group};
  runNow(senders_.sendTaskSignal_UPDATE_USERINFO());
  EXPECT_EQ(
      senders_.lastText(),
      R"({"connectionCode":"mts","buildnumber":402,"usercode":"7","groupcode":"3","receivers":["9","7","8"],)"
      R"("issubwindow":false,"state":"online","task":{"taskcode":"UPDATE_USERINFO","data":{"groupcode":"3",)"
      R"("usertype":"1","usercode":"7"}}})");

  me_->userType = QStringLiteral("4");  // outside "0".."3": the user alone
  runNow(senders_.sendTaskSignal_UPDATE_USERINFO());
  EXPECT_EQ(senders_.sent.back()["receivers"], parse(R"(["7"])"));

  // Type 2 is back inside the range that reaches the whole group, so the fallback to the user
  // alone is now due to the empty member list and not to the type.
  me_->userType = QStringLiteral("2");
  group->groupMembers.clear();  // an empty member list: the user alone
  runNow(senders_.sendTaskSignal_UPDATE_USERINFO());
  EXPECT_EQ(senders_.sent.back()["receivers"], parse(R"(["7"])"));
}

// The record code comes from currentEdrCode and the tab code from selectedTabCode, not from the
// caller. Without an open record there is nothing to name, so nothing is sent.
TEST_F(SendersTest, RecordTaskNamesTheOpenRecordAndTheScope) {
  runNow(senders_.sendUpdateEdrSignalToServer(QStringLiteral("3"), EdrDataScope::EDR_TAB));
  EXPECT_TRUE(senders_.sent.empty());  // no record open

  tixo::state::socket_hooks::hooks().currentEdrCode = [] {
    return std::optional<QString>(QStringLiteral("E1"));
  };
  tixo::state::socket_hooks::hooks().selectedTabCode = [] { return QStringLiteral("T2"); };
  // The key joins the scope and the given code with a colon, here EDR_SECTION:S9, and "recent"
  // again becomes group 3.
  runNow(senders_.sendUpdateEdrSignalToServer(QStringLiteral("recent"), EdrDataScope::EDR_SECTION,
                                              QStringLiteral("S9"), QStringLiteral("save")));
  EXPECT_EQ(
      senders_.lastText(),
      R"({"connectionCode":"mts","appinfo":"APPINFO","date":"","username":"나","usercode":"7",)"
      R"("issubwindow":false,"groupcode":"3","roomcode":"edr_record_view","currentedrcode":"E1",)"
      R"("task":{"taskcode":"EDR_TASK","edrinfo":{"edrcode":"E1","tabcode":"T2","key":"EDR_SECTION:S9",)"
      R"("updatescope":"EDR_SECTION"}},"receivers":[],"description":"save"})");

  // With no code given, the key ends in the word null, not in an empty part, and a missing
  // description leaves the member out entirely.
  runNow(senders_.sendUpdateEdrSignalToServer(QStringLiteral("3"), EdrDataScope::EDR_ACTIVITY_CONTENT));
  const tixo::Json& last = senders_.sent.back();
  EXPECT_EQ(last["task"]["edrinfo"]["key"], "EDR_ACTIVITY_CONTENT:null");
  EXPECT_FALSE(last.contains("description"));
}

TEST_F(SendersTest, ArticleAndSubWindowPresence) {
  // The room has no members, yet the article message is still sent with an empty receivers list,
  // unlike the room info task, which is dropped in that case.
  holdRoom(QStringLiteral("r1"), {});
  const tixo::Json notice = parse(R"({"articlecode":"a1","state":"D"})");
  runNow(senders_.kestilSignal_About_Article(
      chatData().value(QStringLiteral("r1")), notice,
      tixo::socket::socket_protocol::articleTaskCode(QStringLiteral("D"))));
  EXPECT_EQ(senders_.lastText(),
            R"({"connectionCode":"msc","buildnumber":402,"usercode":"7","groupcode":"3","roomcode":"r1",)"
            R"("receivers":[],"issubwindow":false,"state":"online","task":{"taskcode":"notice_delete",)"
            R"("data":{"articlecode":"a1","state":"D"}}})");

  // The fake logs the call but sets no device id, so the sender must go on and send even when the
  // id is still absent afterwards.
  tixo::state::socket_hooks::hooks().initPlatformInfomation = []() -> QCoro::Task<> {
    record(QStringLiteral("initPlatformInfomation()"));
    co_return;
  };
  runNow(senders_.kestilSignal_for_SubWindow(QStringLiteral("boxlistview")));
  EXPECT_EQ(hookLog(), QStringList{QStringLiteral("initPlatformInfomation()")});  // no device id yet
  EXPECT_EQ(senders_.lastText(),
            R"({"connectionCode":"msc","buildnumber":402,"usercode":"7","username":"나","groupcode":"3",)"
            R"("roomcode":"boxlistview","msgcode":"","state":"online"})");

  // With a device id present the platform is not initialised again, so the log still holds the
  // single line from the first call.
  tixo::state::socket_hooks::hooks().deviceId = [] { return QStringLiteral("dev-1"); };
  runNow(senders_.kestilSignal_for_SubWindow(QStringLiteral("admin_manager_view")));
  EXPECT_EQ(hookLog().size(), 1);
}

// The editor mode chooses both the task code and the method. The view mode is treated like edit.
// The edited group 5 appears in the data alone, while the outer groupcode stays the user's own
// group 3.
TEST_F(SendersTest, GroupTaskByEditorMode) {
  const std::tuple<GroupEditViewType, const char*, const char*> modes[] = {
      {GroupEditViewType::create, "CREATE_GROUPINFO", "CREATE"},
      {GroupEditViewType::edit, "UPDATE_GROUPINFO", "UPDATE"},
      {GroupEditViewType::remove, "DELETE_GROUPINFO", "DELETE"},
      {GroupEditViewType::view, "UPDATE_GROUPINFO", "UPDATE"},
  };
  for (const auto& [mode, taskcode, method] : modes) {
    SCOPED_TRACE(taskcode);
    runNow(tixo::socket::group_module::sendTaskSignal4Group(senders_, QStringLiteral("5"), mode));
    EXPECT_EQ(senders_.lastText(),
              std::string(R"({"connectionCode":"mts","buildnumber":402,"usercode":"7","groupcode":"3",)") +
                  R"("receivers":["7"],"issubwindow":false,"state":"online","task":{"taskcode":")" +
                  taskcode + R"(","data":{"method":")" + method + R"(","groupcode":"5"}}})");
  }
  // Receivers passed by the caller are kept in front and the sender is added at the end; without
  // any, the sender is the sole receiver.
  runNow(tixo::socket::group_module::sendTaskSignal4Group(
      senders_, QStringLiteral("5"), GroupEditViewType::edit, QStringList{QStringLiteral("9")}));
  EXPECT_EQ(senders_.sent.back()["receivers"], parse(R"(["9","7"])"));
}

TEST_F(SendersTest, ChatNoticesWithAndWithoutText) {
  // The emoji takes units 20 and 21, across the 20-unit limit, so the notice carries nineteen
  // letters and neither the emoji nor the tail.
  const QString text = QString(19, QLatin1Char('a')) + QString::fromUtf8("😀 tail");
  runNow(senders_.sendChatMessageNotice(QStringLiteral("7"), QStringLiteral("나"), QStringLiteral("3"),
                                        QStringLiteral("r1"), QStringLiteral("m100"), text));
  EXPECT_EQ(
      senders_.lastText(),
      R"({"connectionCode":"mcm","buildnumber":402,"usercode":"7","username":"나","groupcode":"3",)"
      R"("roomcode":"r1","msgcode":"m100","receivers":[],"text":"aaaaaaaaaaaaaaaaaaa","state":"online"})");

  // This form takes no text, and its message has no text member at all. The sender's code and name
  // are the ones passed in, not those of the logged-in user, and the receivers go out as given.
  runNow(senders_.sendGuardedChatNotice(QStringLiteral("1"), QStringLiteral("벤지기"), QStringLiteral("3"),
                                        QStringLiteral("undefined"), QStringLiteral("temporary_code_12345"),
                                        {QStringLiteral("1"), QStringLiteral("9")}));
  EXPECT_EQ(
      senders_.lastText(),
      R"({"connectionCode":"mcm","buildnumber":402,"usercode":"1","username":"벤지기","groupcode":"3",)"
      R"("roomcode":"undefined","msgcode":"temporary_code_12345","receivers":["1","9"],"state":"online"})");
}

// Fills every text field with a distinct value, so a swapped pair of members would show in the
// expected message.
TEST_F(SendersTest, CallControlMessage) {
  SocketSignalSenders::CallSignal call;
  call.calltype = QStringLiteral("teethtalk");
  call.callsignal = QStringLiteral("request");
  call.sessionId = QStringLiteral("s1");
  call.calluuid = QStringLiteral("c1");
  // The field and the JSON member share this spelling; changing it in the message would break
  // whoever reads that key.
  call.reciver = QStringLiteral("9");
  call.username = QStringLiteral("나");
  call.userimage = QStringLiteral("img");
  call.usercode = QStringLiteral("7");
  call.groupcode = QStringLiteral("3");
  runNow(senders_.sendCallSignal(call));
  EXPECT_EQ(
      senders_.lastText(),
      R"({"connectionCode":"mtfc","buildnumber":402,"calltype":"teethtalk","callsignal":"request",)"
      R"("sessionId":"s1","calluuid":"c1","reciver":"9","username":"나","userimage":"img","usercode":"7",)"
      R"("groupcode":"3"})");
  // The build number is included unless this flag is cleared, and clearing it removes the member
  // instead of sending an empty one.
  call.withBuildnumber = false;
  runNow(senders_.sendCallSignal(call));
  EXPECT_FALSE(senders_.sent.back().contains("buildnumber"));
}

}  // namespace
