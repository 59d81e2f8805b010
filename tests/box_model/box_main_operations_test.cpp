// The box record's operations on its answers: status tests, look-ups by
// user and answer code, gathering the answers from the received-answer pool
// (with and without a fetch) and the derived approval state.

#include "box_test_support.h"

#include "models/record_error.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using box_test::BoxTest;
using box_test::json;
using tixo::Json;

// Runs a box record against a pool of received answers. Entries put into answerPool_ reach the box
// through getResponsesFromPool, which also stores its result in responseList; getResponses can
// first await a fetch hook that adds to the pool; getApprovalInfo refreshes the list from the pool
// and then derives whose turn it is from the requester's slot values. The status and look-up tests
// append to responseList directly and bypass the pool. The signed-in user, me_, has to be set
// before the approval state is derived, because several of its fields depend on that user.
QStringList resCodesOf(const QList<BoxUserResponsePtr>& list) {
  QStringList out;
  for (const BoxUserResponsePtr& r : list) out << r->resCode;
  return out;
}

class BoxOperationsTest : public BoxTest {
 protected:
  // Gives box 88 of user 12. An answer belongs to it when its second argument is "88"; the other
  // arguments are the answer code, the user, the status and a number that orders answers by age.
  // The type replaces the PRIVATE that reset sets, since private boxes take no answers from the
  // pool.
  BoxMainPtr box(const char* type = "BOXMESSAGE") {
    BoxMainPtr b = BoxMain::reset(box_test::kGroup, QStringLiteral("12"));
    b->boxCode = QStringLiteral("88");
    b->type = QString::fromLatin1(type);
    return b;
  }
};

// --- status ---

TEST_F(BoxOperationsTest, StatusWithApprovalFollowsTheBoxStatus) {
  // With an approval sequence, APPROVED, DONE and REJECTED count as finished. A missing status,
  // and REJECT, which finishes a single answer but not a box, leave the box at WORKING.
  const struct {
    std::optional<const char*> status;
    const char* expected;
  } cases[] = {{std::nullopt, "WORKING"}, {"WORKING", "WORKING"}, {"APPROVED", "DONE"},
               {"DONE", "DONE"},          {"REJECTED", "DONE"},   {"REJECT", "WORKING"}};
  for (const auto& c : cases) {
    BoxMainPtr b = box();
    b->hasApproval = true;
    if (c.status) b->status = QString::fromLatin1(*c.status);
    // Answers do not matter with an approval sequence.
    b->responseList << answer("1", "88", "9", "READ");
    EXPECT_EQ(b->getStatus().toStdString(), c.expected) << c.status.value_or("none");
  }
}

TEST_F(BoxOperationsTest, StatusWithoutApprovalFollowsTheAnswers) {
  BoxMainPtr b = box();
  EXPECT_EQ(b->getStatus(), "DONE");  // no answers
  // DONE and REJECT both count as a finished answer, so two such answers finish the box.
  b->responseList << answer("1", "88", "9", "DONE") << answer("2", "88", "11", "REJECT");
  EXPECT_EQ(b->getStatus(), "DONE");
  // One open answer is enough to turn the whole box back to WORKING, whatever the others say.
  b->responseList << answer("3", "88", "13", "READ");
  EXPECT_EQ(b->getStatus(), "WORKING");
  for (const char* open : {"", "UNREAD", "WORKING"}) {
    BoxMainPtr other = box();
    other->responseList << answer("1", "88", "9", QString::fromLatin1(open));
    EXPECT_EQ(other->getStatus(), "WORKING") << open;
  }
}

TEST_F(BoxOperationsTest, StatusByUserIsTheFirstAnswerOrUnread) {
  BoxMainPtr b = box();
  b->responseList << answer("1", "88", "9", "READ", 5) << answer("2", "88", "9", "DONE", 9);
  // User 9 has two answers, and the one that comes first in the list wins although the second is
  // newer (9 against 5). This differs from getResponsesByUserCode, which sorts by age.
  EXPECT_EQ(b->getStatusByUser("9"), "READ");
  EXPECT_EQ(b->getStatusByUser("11"), "UNREAD");
}

TEST_F(BoxOperationsTest, ResponsesByUserNewestFirst) {
  BoxMainPtr b = box();
  b->responseList << answer("1", "88", "9", "READ", 5) << answer("2", "88", "11", "DONE", 7)
                  << answer("3", "88", "9", "DONE", 9) << answer("4", "88", "9", "WORKING", 1);
  // User 9's answers have ages 5, 9 and 1 in list order; newest first that is 9, 5, 1, hence codes
  // 3, 1, 4. The answer of user 11 is filtered out.
  EXPECT_EQ(resCodesOf(b->getResponsesByUserCode("9")), QStringList({"3", "1", "4"}));
  EXPECT_TRUE(b->getResponsesByUserCode("404").isEmpty());
}

TEST_F(BoxOperationsTest, ResponseByCodeIsTheNewestOfThatCode) {
  BoxMainPtr b = box();
  const BoxUserResponsePtr older = answer("1", "88", "9", "READ", 5);
  const BoxUserResponsePtr newer = answer("1", "88", "9", "DONE", 9);
  b->responseList << older << newer << answer("2", "88", "11", "DONE", 20);
  // Both candidates have code 1, and 9 beats 5. The answer with 20 is newer still but has another
  // code, so it does not compete. The comparison is between pointers, so the very same object must
  // come back.
  EXPECT_EQ(b->getResponseByresCode(QStringLiteral("1")), newer);
  EXPECT_FALSE(b->getResponseByresCode(QStringLiteral("404")));
  EXPECT_FALSE(b->getResponseByresCode(std::nullopt));
}

// --- answers from the pool ---

TEST_F(BoxOperationsTest, PoolAnswersOnePerCodeLastEntryAtTheFirstPlace) {
  const BoxUserResponsePtr first = answer("1", "88", "9", "READ");
  const BoxUserResponsePtr second = answer("2", "88", "11", "DONE");
  const BoxUserResponsePtr firstAgain = answer("1", "88", "9", "DONE");
  // Code 1 takes the first place with its first entry, and its last entry later fills that place.
  // Code 5 belongs to box 89 and drops out, which leaves firstAgain, then second.
  answerPool_ << first << answer("5", "89", "9", "DONE") << second << firstAgain;
  BoxMainPtr b = box();
  const QList<BoxUserResponsePtr> got = b->getResponsesFromPool();
  ASSERT_EQ(got.size(), 2);
  EXPECT_EQ(got[0], firstAgain);
  EXPECT_EQ(got[1], second);
  EXPECT_EQ(b->responseList, got);
}

TEST_F(BoxOperationsTest, AnAnswerCodeLastSeenOnAnotherBoxIsNotThisBoxs) {
  // The pool is reduced to the last entry per code before it is filtered by box. Code 1 ends on
  // box 89, so its earlier entry for box 88 no longer counts; filtering by box first would wrongly
  // keep it.
  answerPool_ << answer("1", "88", "9", "READ") << answer("1", "89", "9", "DONE");
  EXPECT_TRUE(box()->getResponsesFromPool().isEmpty());
}

TEST_F(BoxOperationsTest, AnAnswerCodeFirstSeenOnAnotherBoxKeepsThatPlace) {
  const BoxUserResponsePtr moved = answer("7", "88", "11", "DONE");
  const BoxUserResponsePtr own = answer("1", "88", "9", "READ");
  // Code 7 claims the first place through its entry on box 89, and its last entry, on box 88, then
  // fills it. So moved comes before own, although own stands earlier in the pool.
  answerPool_ << answer("7", "89", "11", "READ") << own << moved;
  const QList<BoxUserResponsePtr> got = box()->getResponsesFromPool();
  ASSERT_EQ(got.size(), 2);
  EXPECT_EQ(got[0], moved);
  EXPECT_EQ(got[1], own);
}

TEST_F(BoxOperationsTest, BoxesWithoutMessageTypeHaveNoAnswersAndKeepTheirList) {
  answerPool_ << answer("1", "88", "9", "DONE");
  for (const char* type : {"PRIVATE", "PUBLIC_FORM", "STUDENT_HISTORY"}) {
    BoxMainPtr b = box(type);
    const BoxUserResponsePtr old = answer("0", "88", "9", "READ");
    b->responseList << old;
    // For these types the result is empty but responseList is left as it was, so the returned list
    // and the stored one can differ. For message types they are equal.
    EXPECT_TRUE(b->getResponsesFromPool().isEmpty()) << type;
    ASSERT_EQ(b->responseList.size(), 1) << type;
    EXPECT_EQ(b->responseList[0], old);
  }
}

// The fetch double: counts its calls and adds one answer to the pool.
struct FetchDouble {
  // Points at the fixture's own pool, so that what the fetch adds is seen by the box when it reads
  // the pool afterwards.
  QList<BoxUserResponsePtr>* pool;
  BoxUserResponsePtr fetchedAnswer;
  bool replaceAllSeen = false;
  int calls = 0;
};

// The hook lambdas capture by reference and forward to this free function. Its parameters are
// copied into the coroutine frame, so the coroutine does not depend on the lambda object staying
// alive; the FetchDouble itself must still outlive the task.
QCoro::Task<void> fetchInto(FetchDouble* d, bool replaceAll) {
  ++d->calls;
  d->replaceAllSeen = replaceAll;
  *d->pool << d->fetchedAnswer;
  co_return;
}

TEST_F(BoxOperationsTest, PoolOnlyGetResponsesIsReadyWhenTheCallReturns) {
  answerPool_ << answer("1", "88", "9", "DONE");
  // Answer 2 is not in the pool yet. It would show up as a second entry if the call fetched after
  // all.
  FetchDouble d{&answerPool_, answer("2", "88", "11", "READ")};
  tixo::models::model_hooks::setFetchBoxResponses(
      [&d](BoxMainPtr, bool replaceAll) -> QCoro::Task<void> { return fetchInto(&d, replaceAll); });
  BoxMainPtr b = box("FORM_BOXMESSAGE");
  // With its default arguments getResponses reads just the pool. The task is held without being
  // awaited, so that the next checks see what the call did before it returned.
  QCoro::Task<QList<BoxUserResponsePtr>> task = b->getResponses();
  EXPECT_EQ(b->responseList.size(), 1);  // set before anything is awaited
  EXPECT_EQ(d.calls, 0);
  // A QCoro task can be moved but not copied, hence the std::move. waitFor runs the event loop
  // until the task has finished and hands out its result.
  const QList<BoxUserResponsePtr> got = QCoro::waitFor(std::move(task));
  EXPECT_EQ(got.size(), 1);
}

TEST_F(BoxOperationsTest, GetResponsesFetchesFirstWhenAsked) {
  answerPool_ << answer("1", "88", "9", "DONE");
  FetchDouble d{&answerPool_, answer("2", "88", "11", "READ")};
  tixo::models::model_hooks::setFetchBoxResponses(
      [&d](BoxMainPtr, bool replaceAll) -> QCoro::Task<void> { return fetchInto(&d, replaceAll); });
  BoxMainPtr b = box();
  // The first argument is passed on to the hook as replaceAll; the false in second place turns off
  // the pool-only mode.
  const QList<BoxUserResponsePtr> got = QCoro::waitFor(b->getResponses(true, false));
  EXPECT_EQ(d.calls, 1);
  EXPECT_TRUE(d.replaceAllSeen);
  // Answer 2 exists only through the fetch, so its presence shows that the pool is read after the
  // fetch has completed.
  EXPECT_EQ(resCodesOf(got), QStringList({"1", "2"}));
  EXPECT_EQ(b->responseList, got);
}

TEST_F(BoxOperationsTest, GetResponsesForANonMessageBoxFetchesNothing) {
  FetchDouble d{&answerPool_, answer("2", "88", "11", "READ")};
  tixo::models::model_hooks::setFetchBoxResponses(
      [&d](BoxMainPtr, bool replaceAll) -> QCoro::Task<void> { return fetchInto(&d, replaceAll); });
  // The arguments ask for a fetch, yet the box type is tested first and the hook is not called.
  EXPECT_TRUE(QCoro::waitFor(box("PRIVATE")->getResponses(false, false)).isEmpty());
  EXPECT_EQ(d.calls, 0);
}

TEST_F(BoxOperationsTest, AFailingFetchLeavesThePoolAnswers) {
  answerPool_ << answer("1", "88", "9", "DONE");
  tixo::models::model_hooks::setFetchBoxResponses([](BoxMainPtr, bool) -> QCoro::Task<void> {
    throw std::runtime_error("network down");
    // Never reached, but it makes the lambda a coroutine. The exception is then stored in the
    // returned task and surfaces when that is awaited, as with a real asynchronous failure,
    // instead of leaving the call itself.
    co_return;
  });
  BoxMainPtr b = box();
  // getResponses swallows the exception and goes on to read the pool, so callers get the answers
  // already received and no error.
  EXPECT_EQ(resCodesOf(QCoro::waitFor(b->getResponses(false, false))), QStringList{"1"});
}

// --- approval state ---

class ApprovalStateTest : public BoxOperationsTest {
 protected:
  // An approval box of requester "12" with approvers 20 and 21 and forward
  // target 30; the approval item has index 1 and signature slots 11 and 12.
  BoxMainPtr approvalBox(bool withSlots = true) {
    BoxMainPtr b = box("FORM_BOXMESSAGE");
    b->hasApproval = true;
    b->approvalSequence = {"20", "21"};
    b->forwardSequence = {"30"};
    b->contents << json(R"({"index": 0, "parentindex": -1, "type": "text"})")
                << json(R"({"index": 1, "parentindex": -1, "type": "approval"})");
    // Slots are tied to the approval item by a parentindex equal to its index, 1, and not by their
    // position in contents.
    if (withSlots) {
      b->contents << json(R"({"index": 11, "parentindex": 1, "type": "signature"})")
                  << json(R"({"index": 12, "parentindex": 1, "type": "signature"})");
    }
    return b;
  }
  // The requester's answer with the given slot values.
  BoxUserResponsePtr requesterAnswer(const char* entries) {
    // User 12 is the box's own user, which is what makes this the requester's answer. The slot
    // values are looked up in this answer, each entry naming its slot by index.
    BoxUserResponsePtr r = answer("100", "88", "12", "DONE", 1);
    for (const Json& e : json(entries)) r->response << e;
    return r;
  }
};

TEST_F(ApprovalStateTest, ABoxMarkedLateGivesNoneFirstThenDerives) {
  BoxMainPtr b = approvalBox();
  // Switches the flag off while the contents still hold an approval item, the case in which the
  // box has to notice the item by itself.
  b->hasApproval = false;
  // The first call just sets hasApproval and returns nothing; the state is derived from the second
  // call on. A caller that needs the state of such a box has to call twice.
  EXPECT_FALSE(b->getApprovalInfo());
  EXPECT_TRUE(b->hasApproval);
  EXPECT_FALSE(b->approvalInfo);
  EXPECT_TRUE(b->getApprovalInfo());
  EXPECT_TRUE(b->approvalInfo);
}

TEST_F(ApprovalStateTest, WithoutApprovalItemNothingIsDerived) {
  BoxMainPtr b = box();
  EXPECT_FALSE(b->getApprovalInfo());
  EXPECT_FALSE(b->hasApproval);
}

TEST_F(ApprovalStateTest, NoSlotsOrNoAnswersGiveTheFirstApproversTurn) {
  for (bool withSlots : {false, true}) {
    BoxMainPtr b = approvalBox(withSlots);
    const std::optional<ApprovalInfo> info = b->getApprovalInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->approval_order, 0);
    EXPECT_EQ(info->approval_count, 2);
    EXPECT_EQ(info->this_user_response_status, "UNDEFINED");
    // With no slot filled the order is 0, and the order is used as the index into
    // approvalSequence, so it is the turn of user 20.
    EXPECT_EQ(info->approval_order_usercode, QStringLiteral("20"));
    EXPECT_EQ(info->approval_status, "WORKING");
    // -1 stands for no answer, since 0 is a valid position in the answer list.
    EXPECT_EQ(info->requset_user_response, -1);
    EXPECT_EQ(info->this_user_response, -1);
    EXPECT_FALSE(info->isapprovaltarget);
  }
  BoxMainPtr empty = approvalBox();
  empty->approvalSequence.clear();
  const std::optional<ApprovalInfo> info = empty->getApprovalInfo();
  ASSERT_TRUE(info);
  // Without approvers there is nobody left to act, so the state is finished from the start and
  // names no next user.
  EXPECT_EQ(info->approval_status, "DONE");
  EXPECT_FALSE(info->approval_order_usercode);
}

TEST_F(ApprovalStateTest, OrderCountsSlotsWithValuesUntilANullOne) {
  BoxMainPtr b = approvalBox();
  b->contents << json(R"({"index": 13, "parentindex": 1, "type": "signature"})");
  b->approvalSequence = {"20", "21", "22"};
  // Slot 12 has no entry and is passed over; slot 13's null value stops the count.
  answerPool_ << requesterAnswer(R"([{"index": 11, "value": "<svg/>"}, {"index": 13, "value": null}])")
              << answer("101", "88", "21", "READ", 2);
  // Must be set before getApprovalInfo runs: this_user_response, its status and the target flags
  // are worked out for the signed-in user at that moment.
  me_->userCode = QStringLiteral("21");
  const std::optional<ApprovalInfo> info = b->getApprovalInfo();
  ASSERT_TRUE(info);
  // Slot 11 has a value and counts 1, slot 12 is skipped and slot 13 ends the count, so the order
  // is 1. Entry 1 of the approval sequence is user 21.
  EXPECT_EQ(info->approval_order, 1);
  EXPECT_EQ(info->approval_order_usercode, QStringLiteral("21"));
  // These two fields are positions in the answer list, not answer codes: the requester's answer
  // 100 is at 0 and the answer 101 of user 21 is at 1.
  EXPECT_EQ(info->requset_user_response, 0);
  EXPECT_EQ(info->this_user_response, 1);
  EXPECT_EQ(info->this_user_response_status, "READ");
  EXPECT_TRUE(info->isapprovaltarget);
  EXPECT_FALSE(info->isforwardtarget);
  EXPECT_EQ(b->responseList.size(), 2);  // refreshed from the pool
}

TEST_F(ApprovalStateTest, AllApproversActedGivesDone) {
  BoxMainPtr b = approvalBox();
  // Two filled slots give order 2, equal to the number of approvers, so the state is DONE. The
  // signed-in user's own answer is needed as well, because without it the order stays 0.
  answerPool_ << requesterAnswer(R"([{"index": 11, "value": "a"}, {"index": 12, "value": "b"}])")
              << answer("101", "88", box_test::kMe, "DONE", 2);
  const std::optional<ApprovalInfo> info = b->getApprovalInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->approval_order, 2);
  EXPECT_EQ(info->approval_status, "DONE");
  EXPECT_FALSE(info->approval_order_usercode);
}

TEST_F(ApprovalStateTest, ARejectedBoxStaysRejected) {
  BoxMainPtr b = approvalBox();
  b->status = QStringLiteral("REJECTED");
  const std::optional<ApprovalInfo> info = b->getApprovalInfo();
  ASSERT_TRUE(info);
  // No slot is filled, so counting alone would give WORKING; the box's REJECTED status overrides
  // the count.
  EXPECT_EQ(info->approval_status, "REJECTED");
}

TEST_F(ApprovalStateTest, WithoutAnAnswerOfThisUserTheOrderIsZero) {
  BoxMainPtr b = approvalBox();
  answerPool_ << requesterAnswer(R"([{"index": 11, "value": "a"}, {"index": 12, "value": "b"}])");
  me_->userCode = QStringLiteral("30");
  const std::optional<ApprovalInfo> info = b->getApprovalInfo();
  ASSERT_TRUE(info);
  // Both slots are filled, as in the finished case, but user 30 has no answer of their own and the
  // count is not made. The requester's answer is still found, at position 0.
  EXPECT_EQ(info->approval_order, 0);
  EXPECT_EQ(info->this_user_response_status, "UNDEFINED");
  EXPECT_EQ(info->requset_user_response, 0);
  EXPECT_EQ(info->this_user_response, -1);
  EXPECT_TRUE(info->isforwardtarget);
}

TEST_F(ApprovalStateTest, AnApprovalItemWithoutIntegerIndexFails) {
  BoxMainPtr b = approvalBox();
  // Item 1 is the approval item. An index held as text is refused with an error instead of being
  // converted, since the slots are matched to it by number.
  b->contents[1]["index"] = "1";
  EXPECT_THROW(b->getApprovalInfo(), tixo::RecordError);
}

TEST_F(ApprovalStateTest, TheDerivedStateIsWrittenWithTheBox) {
  BoxMainPtr b = approvalBox();
  ASSERT_TRUE(b->getApprovalInfo());
  const Json out = b->toJson();
  ASSERT_TRUE(out["approval_info"].is_object());
  EXPECT_EQ(out["approval_info"]["approval_order_usercode"], Json("20"));
  // The state is written for readers of the record but dropped when the box is read, so a box that
  // was read has to derive it again through getApprovalInfo.
  EXPECT_FALSE(BoxMain::fromJson(out)->approvalInfo);
}

}  // namespace
