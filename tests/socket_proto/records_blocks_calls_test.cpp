// The school-record task, the user-block task and the call-control words,
// each acted on only when it concerns this client.

#include "socket_proto_support.h"

using namespace socket_test;

namespace {

// Replaces the record hooks with fakes that log one line per call, so a test can read from the log
// which pool was synced and with which arguments.
class RecordTaskTest : public SocketProtoTest {
 protected:
  void SetUp() override {
    SocketProtoTest::SetUp();
    tixo::state::socket_hooks::Hooks& h = tixo::state::socket_hooks::hooks();
    // The three lists hold different codes, so a logged line shows which list the dispatcher
    // passed on: T1|T2 can come from the tabs only, S1 from the sections and A1|A2 from the
    // activities.
    h.getTabCodeList = [] { return QStringList{"T1", "T2"}; };
    h.getSectionCodeList = [] { return QStringList{"S1"}; };
    h.getActivityCodeList = [] { return QStringList{"A1", "A2"}; };
    h.updateEdrMainPool = []() -> QCoro::Task<> {
      record(QStringLiteral("updateEdrMainPool()"));
      co_return;
    };
    // The coroutine hooks take their arguments by value, so the strings live in the coroutine's
    // own frame and not in the caller's.
    h.updateEdrTabPool = [](QString code, QString d) -> QCoro::Task<> {
      record("updateEdrTabPool(" + code + ", " + d + ")");
      co_return;
    };
    h.updateEdrSectionPool = [](QStringList codes, QString d) -> QCoro::Task<> {
      record("updateEdrSectionPool(" + codes.join('|') + ", " + d + ")");
      co_return;
    };
    h.updateEdrActivityPool = [](QStringList codes, QString d) -> QCoro::Task<> {
      record("updateEdrActivityPool(" + codes.join('|') + ", " + d + ")");
      co_return;
    };
    h.updateEdrActivityContentPool = [](QStringList codes, QString d) -> QCoro::Task<> {
      record("updateEdrActivityContentPool(" + codes.join('|') + ", " + d + ")");
      co_return;
    };
    h.updateEdrPermissionPool = [](QString u, bool login, QString d) -> QCoro::Task<> {
      record("updateEdrPermissionPool(" + u + ", " + (login ? "true" : "false") + ", " + d + ")");
      co_return;
    };
    h.updateEdrUserPool = [](QString code, QString d) -> QCoro::Task<> {
      record("updateEdrUserPool(" + code + ", " + d + ")");
      co_return;
    };
    h.updateEdrFinalPool = [](QString code, QString d) -> QCoro::Task<> {
      record("updateEdrFinalPool(" + code + ", " + d + ")");
      co_return;
    };
  }
  // Builds a record task around the given record code and scope, dispatches it, then spins the
  // event loop so that work still queued by the dispatch can run before the test looks at the log.
  void dispatchRecordTask(const char* edrcode, const char* scope) {
    tixo::Json message =
        parse(R"({"connectionCode":"mts","taskcode":"EDR_TASK","task":{"taskcode":"EDR_TASK"}})");
    message["task"]["edrinfo"] = {
        {"edrcode", edrcode}, {"tabcode", "T1"}, {"key", "x"}, {"updatescope", scope}};
    dispatcher_.dispatch(message);
    tixo::test::spinEventLoop();
  }
  RecordingDispatcher dispatcher_;
};

// currentEdrCode is not set here. Without an open record the task is dropped before the signal
// word is set, unlike a task for a different record, which still sets it.
TEST_F(RecordTaskTest, NoOpenRecordSetsNoWord) {
  dispatchRecordTask("E1", "EDR_TAB");
  EXPECT_EQ(dispatcher_.lastTaskSignal, "");
  EXPECT_TRUE(hookLog().isEmpty());
}

TEST_F(RecordTaskTest, EachScopeOfTheOpenRecordSyncsItsPool) {
  tixo::state::socket_hooks::hooks().currentEdrCode = [] {
    return std::optional<QString>(QStringLiteral("E1"));
  };
  // The list hooks receive the codes of the level above: sections are synced by tab codes,
  // activities by section codes, and activity contents by activity codes. The permission sync gets
  // the user's own code 7, while the tab, user and final syncs get the record code E1.
  const std::pair<const char*, QString> scopes[] = {
      {"EDR_MAIN", "updateEdrMainPool()"},
      {"EDR_TAB", "updateEdrTabPool(E1, 소켓 서버에 의한 Tab 데이터 동기화)"},
      {"EDR_SECTION", "updateEdrSectionPool(T1|T2, 소켓 서버에 의한 EdrSection 데이터 동기화)"},
      {"EDR_ACTIVITY", "updateEdrActivityPool(S1, 소켓 서버에 의한 EdrActivity 데이터 동기화)"},
      {"EDR_ACTIVITY_CONTENT",
       "updateEdrActivityContentPool(A1|A2, 소켓 서버에 의한 EdrActivityContent 데이터 동기화)"},
      {"EDR_PERMISSION", "updateEdrPermissionPool(7, false, 소켓 서버에 의한 Permission 데이터 동기화)"},
      {"EDR_USER", "updateEdrUserPool(E1, 소켓 서버에 의한 EDR_USER 데이터 동기화)"},
      {"EDR_FINAL", "updateEdrFinalPool(E1, 소켓 서버에 의한 EDR_FINAL 데이터 동기화)"},
  };
  for (const auto& [scope, line] : scopes) {
    hookLog().clear();
    dispatchRecordTask("E1", scope);
    // Comparing with a one-line list also proves that no second pool was synced for the same
    // scope.
    EXPECT_EQ(hookLog(), QStringList{line}) << scope;
  }
  hookLog().clear();
  // A scope outside the table is accepted quietly for the open record: no pool is synced and
  // nothing is thrown.
  dispatchRecordTask("E1", "EDR_SOMETHING");
  EXPECT_TRUE(hookLog().isEmpty());
  EXPECT_EQ(dispatcher_.lastTaskSignal, "TASK_EDR");
  EXPECT_EQ(dispatcher_.notifications, 0);  // record tasks do not notify
}

// The open record is E1 and the task names E2. The word is set before the record codes are
// compared, or at least regardless of the result, so listeners can see TASK_EDR although no pool
// was touched.
TEST_F(RecordTaskTest, AnotherRecordSetsTheWordButSyncsNothing) {
  tixo::state::socket_hooks::hooks().currentEdrCode = [] {
    return std::optional<QString>(QStringLiteral("E1"));
  };
  dispatchRecordTask("E2", "EDR_TAB");
  EXPECT_EQ(dispatcher_.lastTaskSignal, "TASK_EDR");
  EXPECT_TRUE(hookLog().isEmpty());
}

// Sets up a pool with two records of the logged-in user, in groups 3 and 4, and one record of
// member 9. A block has to reach both of the user's records, since the same person appears once
// per group.
class UserBlockTest : public SocketProtoTest {
 protected:
  void SetUp() override {
    SocketProtoTest::SetUp();
    // The user's record in another group, and the other member's record.
    myOtherRecord_ = makeUser(QStringLiteral("4"), kMyCode, QStringLiteral("나"));
    other_ = makeUser(kMyGroup, QStringLiteral("9"), QStringLiteral("구"));
    // The pool holds the same objects as the fixture's pointers, so changes made by the dispatcher
    // show through me_, myOtherRecord_ and other_.
    pool() = {me_, myOtherRecord_, other_};
  }
  // Dispatches one block task; method is ADD or REMOVE, and the order of the two codes decides
  // which side the user is on.
  void block(const char* method, const char* blocker, const char* blocked) {
    tixo::Json message =
        parse(R"({"connectionCode":"mts","taskcode":"USER_BLOCK","task":{"taskcode":"USER_BLOCK"}})");
    message["task"]["data"] = {
        {"method", method}, {"blocker_usercode", blocker}, {"blocked_usercode", blocked}};
    dispatcher_.dispatch(message);
    tixo::test::spinEventLoop();
  }
  UserPtr myOtherRecord_;
  UserPtr other_;
  RecordingDispatcher dispatcher_;
};

// With the user 7 as blocker, 9 enters the blocked list of both of the user's records. The other
// member's blockers list stays untouched, so this direction is kept on the user's side alone.
TEST_F(UserBlockTest, TheUserBlocksAndUnblocks) {
  block("ADD", "7", "9");
  block("ADD", "7", "9");  // twice: still once in every list
  EXPECT_EQ(me_->blockedUserCodes, QStringList{"9"});
  EXPECT_EQ(myOtherRecord_->blockedUserCodes, QStringList{"9"});
  EXPECT_TRUE(other_->blockersUserCodes.isEmpty());
  EXPECT_EQ(dispatcher_.lastTaskSignal, "TASK_USER_BLOCK");
  // Notifications count tasks, not changes: the repeated ADD altered no list but still notified.
  EXPECT_EQ(dispatcher_.notifications, 2);

  block("REMOVE", "7", "9");
  EXPECT_TRUE(me_->blockedUserCodes.isEmpty());
  EXPECT_TRUE(myOtherRecord_->blockedUserCodes.isEmpty());
}

// With the user as the blocked one, both sides change: 9 enters the blockers list of the user's
// two records, and 7 enters the blocked list of member 9.
TEST_F(UserBlockTest, TheUserIsBlockedAndUnblocked) {
  block("ADD", "9", "7");
  block("ADD", "9", "7");
  EXPECT_EQ(me_->blockersUserCodes, QStringList{"9"});
  EXPECT_EQ(myOtherRecord_->blockersUserCodes, QStringList{"9"});
  EXPECT_EQ(other_->blockedUserCodes, QStringList{"7"});

  // The list is now 7, 7. Removing just the first match would leave one behind and the member
  // would still look like a blocker.
  other_->blockedUserCodes.append(QStringLiteral("7"));  // a repeat from elsewhere goes too
  block("REMOVE", "9", "7");
  EXPECT_TRUE(me_->blockersUserCodes.isEmpty());
  EXPECT_TRUE(myOtherRecord_->blockersUserCodes.isEmpty());
  EXPECT_TRUE(other_->blockedUserCodes.isEmpty());
}

// Neither 8 nor 9 is the user's code 7, so no record may change, not even those of the two members
// concerned.
TEST_F(UserBlockTest, ATaskAboutTwoOtherMembersChangesNothingButNotifies) {
  const UserPtr eight = makeUser(kMyGroup, QStringLiteral("8"), QStringLiteral("팔"));
  pool().append(eight);
  block("ADD", "9", "8");
  block("REMOVE", "8", "9");
  for (const UserPtr& u : pool()) {
    EXPECT_TRUE(u->blockedUserCodes.isEmpty()) << u->userCode.toStdString();
    EXPECT_TRUE(u->blockersUserCodes.isEmpty()) << u->userCode.toStdString();
  }
  // The listeners still hear of the task, as of every block task.
  EXPECT_EQ(dispatcher_.lastTaskSignal, "TASK_USER_BLOCK");
  EXPECT_EQ(dispatcher_.notifications, 2);
}

TEST_F(UserBlockTest, AnUnknownMethodChangesNothingButNotifies) {
  block("TOGGLE", "7", "9");
  EXPECT_TRUE(me_->blockedUserCodes.isEmpty());
  EXPECT_EQ(dispatcher_.notifications, 1);
}

// Starts with a current call of session s1, call id c1 and peer 9. The defaults of word() match
// that call, so a test spells out just the part it wants to differ.
class CallWordTest : public SocketProtoTest {
 protected:
  void SetUp() override {
    SocketProtoTest::SetUp();
    tixo::state::socket_hooks::hooks().endPlatformCall = [](QString id) {
      record("endPlatformCall(" + id + ")");
    };
    dispatcher_.setCurrentCall({QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("9")});
  }
  // Dispatches a call-control message with the given word and identity; the sender goes into
  // usercode, which is compared with the peer of the current call.
  void word(const char* callsignal, const char* sender = "9", const char* session = "s1",
            const char* call = "c1") {
    tixo::Json message = parse(R"({"connectionCode":"mtfc","calltype":"teethtalk"})");
    message["callsignal"] = callsignal;
    message["sessionId"] = session;
    message["calluuid"] = call;
    message["usercode"] = sender;
    dispatcher_.dispatch(message);
    tixo::test::spinEventLoop();
  }
  RecordingDispatcher dispatcher_;
};

// A word may arrive in its short form or as the signal name itself, and both end in the same
// signal.
TEST_F(CallWordTest, WordsOfTheCurrentCall) {
  const std::pair<const char*, const char*> words[] = {
      {"readytotalk", "CALL_READY"},   {"CALL_READY", "CALL_READY"},
      {"terminate", "CALL_TERMINATE"}, {"CALL_TERMINATE", "CALL_TERMINATE"},
      {"reject", "CALL_REJECT"},       {"CALL_REJECT", "CALL_REJECT"},
      {"cancel", "CALL_CANCEL"},       {"CALL_CANCEL", "CALL_CANCEL"},
  };
  int n = 0;
  for (const auto& [sent, expected] : words) {
    // Both spellings of a word expect the same result, so without this the second could pass on
    // the value left by the first.
    dispatcher_.lastCallSignal.clear();
    word(sent);
    ++n;
    EXPECT_EQ(dispatcher_.lastCallSignal, expected) << sent;
    EXPECT_EQ(dispatcher_.notifications, n);
  }
  // Every accepted message is also kept in callSignals, one entry per word sent.
  EXPECT_EQ(dispatcher_.callSignals.size(), n);
  EXPECT_TRUE(hookLog().isEmpty());  // the desktop has no platform call entry to end
}

// The messages belong to the current call, so they are stored and notified, but a word without a
// mapping leaves lastCallSignal empty.
TEST_F(CallWordTest, UnknownWordsAreKeptAndNotifiedWithoutAWord) {
  for (const char* sent : {"request", "CALL_ACCEPTED"}) word(sent);
  EXPECT_EQ(dispatcher_.lastCallSignal, "");
  EXPECT_EQ(dispatcher_.callSignals.size(), 2);
  EXPECT_EQ(dispatcher_.notifications, 2);
}

// A reject that arrives once talking has begun must not replace the earlier signal. The single
// notification comes from the word, so setIsTalking adds none of its own.
TEST_F(CallWordTest, RejectWhileTalkingIsIgnoredButNotified) {
  dispatcher_.setIsTalking(true);
  dispatcher_.lastCallSignal = QStringLiteral("CALL_READY");
  word("reject");
  EXPECT_EQ(dispatcher_.lastCallSignal, "CALL_READY");
  EXPECT_EQ(dispatcher_.notifications, 1);
}

// A word counts if its sender is the peer and its call id matches; a different session does not
// matter then. Empty ids match nothing, and ignored words are neither stored nor notified.
TEST_F(CallWordTest, WordsForAnotherCallOrFromAnotherSenderAreIgnored) {
  word("terminate", "8");              // not the peer
  word("terminate", "9", "s2", "c2");  // another call
  word("terminate", "9", "", "");      // no identity at all
  EXPECT_EQ(dispatcher_.lastCallSignal, "");
  EXPECT_TRUE(dispatcher_.callSignals.isEmpty());
  EXPECT_EQ(dispatcher_.notifications, 0);

  word("terminate", "9", "s2", "c1");  // the call id alone is enough
  EXPECT_EQ(dispatcher_.lastCallSignal, "CALL_TERMINATE");

  // Once the call is cleared, even a word with the former identity and sender is ignored.
  dispatcher_.clearCurrentCall();
  dispatcher_.lastCallSignal.clear();
  word("terminate");
  EXPECT_EQ(dispatcher_.lastCallSignal, "");
}

TEST_F(CallWordTest, OnPhonesRejectAndCancelEndThePlatformEntry) {
  tixo::state::socket_hooks::hooks().isDesktopPlatform = [] { return false; };
  word("cancel");
  word("reject");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(hookLog(), (QStringList{"endPlatformCall(c1)", "endPlatformCall(c1)"}));
  // A failing platform interface does not stop the word.
  tixo::state::socket_hooks::hooks().endPlatformCall = [](QString) {
    // The exception must be caught on the dispatcher's side; otherwise the cancel would be lost
    // along with the platform call.
    throw std::runtime_error("no such call");
  };
  dispatcher_.lastCallSignal.clear();
  word("cancel");
  EXPECT_EQ(dispatcher_.lastCallSignal, "CALL_CANCEL");
}

// The flag is stored on both kinds of platform, but on the desktop setting it raises no
// notification. The count of 1 at the end belongs to the second call alone.
TEST_F(CallWordTest, IsCallingNotifiesOnlyOnPhones) {
  dispatcher_.setIsCalling(true);
  EXPECT_TRUE(dispatcher_.isCalling);
  EXPECT_EQ(dispatcher_.notifications, 0);
  tixo::state::socket_hooks::hooks().isDesktopPlatform = [] { return false; };
  dispatcher_.setIsCalling(false);
  EXPECT_EQ(dispatcher_.notifications, 1);
}

}  // namespace
