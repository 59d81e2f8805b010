// The approval rules alone: who hears of a completion or a rejection, the
// entries a step writes, and the slots an approver signs once.

#include "box/check/approval_rules.h"

#include "foundation/json_write.h"

#include <gtest/gtest.h>

using namespace tixo::box::box_approval;

namespace {

// The parent is fixed at 1, so slots built here count as siblings under one approval item and
// differ only in index and value.
MovableBoxDataPtr slotItem(int index, tixo::Json value) {
  auto d = std::make_shared<MovableBoxData>();
  d->type = QStringLiteral("signature");
  d->name = QStringLiteral("결재");
  d->index = index;
  d->parentIndex = 1;
  d->value = std::move(value);
  return d;
}

struct CompletionCase {
  const char* what;
  // An empty optional stands for a group that could not be found; the last case expects the first
  // approver to be left out then.
  std::optional<int> groupType;
  bool ownerIsTeacher;
  QStringList approval;
  QStringList forward;
  QStringList expected;
};

TEST(ApprovalRules, CompletionRecipients) {
  // Expected lists are compared in order: owner, then the first approver where one applies, then
  // the forward list. In the case of roles held twice, the first approver 7 is already there as
  // owner, so 9 enters through the forward list and the second 7 is dropped.
  const QList<CompletionCase> cases = {
      {"a middle school, a student's box: the first approver too",
       1,
       false,
       {"8", "9"},
       {"5"},
       {"7", "8", "5"}},
      {"a teacher's box: owner and forward only", 0, true, {"8", "9"}, {"5"}, {"7", "5"}},
      {"a university (position 4): no first approver", 4, false, {"8"}, {}, {"7"}},
      {"roles held twice count once", 2, false, {"7", "9"}, {"9", "7", "5"}, {"7", "9", "5"}},
      {"no group known", std::nullopt, false, {"8"}, {"5"}, {"7", "5"}},
  };
  for (const CompletionCase& c : cases)
    EXPECT_EQ(completionRecipients("7", c.groupType, c.ownerIsTeacher, c.approval, c.forward), c.expected)
        << c.what;
}

TEST(ApprovalRules, ARejectionTellsTheOwnerAndEveryEarlierApprover) {
  const QStringList seq{"3", "4", "5", "6"};
  // The last argument is the zero-based position of the rejecting approver; at 0 nobody signed
  // earlier, so only the owner is told.
  EXPECT_EQ(rejectionRecipients("7", seq, 0), (QStringList{"7"}));
  EXPECT_EQ(rejectionRecipients("7", seq, 1), (QStringList{"7", "3"}));
  EXPECT_EQ(rejectionRecipients("7", seq, 3), (QStringList{"7", "3", "4", "5"}));
  // Positions 0 and 1 come before the rejection, yet neither adds anyone: 7 is the owner already
  // and UNDEFINED is a place with no person chosen.
  EXPECT_EQ(rejectionRecipients("7", {"7", "UNDEFINED", "5"}, 2), (QStringList{"7"}));
  // A position past the end takes the whole sequence instead of reading out of range.
  EXPECT_EQ(rejectionRecipients("7", seq, 9), (QStringList{"7", "3", "4", "5", "6"}));
}

TEST(ApprovalRules, EntriesWriteAnEmptySlotAsNull) {
  // Comparing the serialized text pins the key order as well as the values.
  EXPECT_EQ(tixo::jsonText(itemEntry(*slotItem(3, ""))),
            R"({"pageindex":1,"index":3,"parentindex":1,"name":"결재","value":null})");
  EXPECT_FALSE(isSigned(*slotItem(3, "")));
  EXPECT_FALSE(isSigned(*slotItem(3, tixo::Json())));
  EXPECT_TRUE(isSigned(*slotItem(3, "<svg/>")));
  EXPECT_EQ(
      tixo::jsonText(signatureEntry("8", *slotItem(3, "<svg/>"))),
      R"({"signature_usercode":"8","pageindex":1,"index":3,"parentindex":1,"name":"결재","value":"<svg/>"})");
  // Elsewhere an empty text stays what it is.
  MovableBoxData text;
  text.name = QStringLiteral("이름");
  text.value = "";
  EXPECT_EQ(itemEntry(text)["value"], "");
}

TEST(ApprovalRules, AnApproverStandingTwiceSignsOnce) {
  const QList<MovableBoxDataPtr> list{slotItem(2, "<svg a/>"), slotItem(3, tixo::Json()),
                                      slotItem(4, tixo::Json())};
  // Slots pair with the sequence by position. Here 8 stands only at 0, so there is nothing to copy
  // and the result is false; the next call relies on the list being unchanged.
  EXPECT_FALSE(copyToOwnSlots(list, {"8", "9", "5"}, "8"));
  EXPECT_TRUE(copyToOwnSlots(list, {"8", "9", "8"}, "8"));
  // The slot between belongs to 9 and must stay unsigned.
  EXPECT_TRUE(list[1]->value.is_null());
  EXPECT_EQ(list[2]->value, "<svg a/>");
  EXPECT_EQ(positionsOf({"8", "9", "8"}, "8"), (QList<qsizetype>{0, 2}));
}

TEST(ApprovalRules, TheGuardNoticeKeepsItsKeyOrder) {
  GuardNotice n;
  n.buildnumber = 402;
  n.usercode = "1";
  n.username = "벤지기";
  n.groupcode = "3";
  n.roomcode = "undefined";
  n.msgcode = "temporary_code_12345";
  n.recipient = "9";
  n.text = "결재요청이 도착했습니다.\n신청서";
  n.date = "2024-05-01 09:00:00.000Z";
  // In a raw string the \n is a backslash and a letter, which is how JSON escapes the line break
  // in the text. The receivers start with the sender's own code, 1, before the recipient 9.
  EXPECT_EQ(
      tixo::jsonText(guardNoticeMessage(n)),
      R"({"connectionCode":"mcm","buildnumber":402,"usercode":"1","username":"벤지기","groupcode":"3",)"
      R"("roomcode":"undefined","msgcode":"temporary_code_12345","receivers":["1","9"],)"
      R"("text":"결재요청이 도착했습니다.\n신청서","thumb":"thumbimage","date":"2024-05-01 09:00:00.000Z",)"
      R"("state":"online"})");
}

}  // namespace
