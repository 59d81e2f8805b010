// The box state holder's pools: keyed merges into the held objects, the
// replacements and sorts, the since-stamp reads, the look-ups by box, the
// answer fetch behind getResponses, and the approval state a box derives
// from the answers the holder pools.

#include "box_pool_fixture.h"
#include "state/model_box_sync.h"

#include <QSignalSpy>

using namespace box_pool_test;

namespace {

// The box goes through its stored JSON and back, so the pools receive it as if decoded from a
// server answer. The group comes before the deletion mark here, the reverse of boxJson, so marking
// a box deleted means passing a group too.
BoxMainPtr box(const char* code, const char* type, const char* moditydate, const char* group = "3",
               const char* delYn = "N") {
  return BoxMain::fromJson(boxJson(QString::fromLatin1(code), QString::fromLatin1(type), kMe,
                                   QString::fromLatin1(moditydate), QString::fromLatin1(delYn),
                                   QString::fromLatin1(group)));
}

// Each call builds a separate object, so two calls with the same codes test merging rather than
// pointer reuse. The sender is fixed to the signed-in member; the user argument is the one who
// answers.
BoxUserResponsePtr answer(const char* res, const char* boxCode, const char* user, const char* moditydate,
                          const char* delYn = "N") {
  return BoxUserResponse::fromJson(answerJson(QString::fromLatin1(res), QString::fromLatin1(boxCode),
                                              QString::fromLatin1(user), kMe, QString::fromLatin1(moditydate),
                                              QString::fromLatin1(delYn)));
}

// Pool order is kept, so comparing the result checks the sorting as well as the content.
QStringList codesOf(const QList<BoxMainPtr>& boxes) {
  QStringList out;
  for (const BoxMainPtr& b : boxes) out << b->boxCode;
  return out;
}

QStringList resCodesOf(const QList<BoxUserResponsePtr>& answers) {
  QStringList out;
  for (const BoxUserResponsePtr& r : answers) out << r->resCode;
  return out;
}

class BoxPools : public BoxPoolTest {};

TEST_F(BoxPools, MergesCopyIntoTheHeldObject) {
  // The spy must exist before the first add, because the count checked below covers every change
  // from here on.
  QSignalSpy notified(&holder(), &BOX_INTERFACE_PROVIDER::changed);
  const BoxMainPtr held = box("501", "PRIVATE", "2024-05-01 01:00:00Z");
  holder().addUserBoxPool(held);
  auto newer = box("501", "PRIVATE", "2024-05-01 02:00:00Z");
  newer->title = QStringLiteral("새 제목");
  holder().addUserBoxPool(newer);
  EXPECT_EQ(holder().userBoxPool.size(), 1);
  EXPECT_EQ(held->title, "새 제목");  // a reference taken before the merge sees it
  // This compares pointers: the pool must still hold the first object, not the newer one that was
  // merged into it.
  EXPECT_EQ(holder().findBox("501"), held);

  const BoxUserResponsePtr heldAnswer = answer("900", "501", "12", "2024-05-01 01:00:00Z");
  // The first two entries share box 501 and code 900, so the second merges into the first within
  // the same call. The third has the same code under box 502 and stays separate, which leaves two
  // entries.
  holder().addAllUserRCVBoxPool({heldAnswer, answer("900", "501", "12", "2024-05-01 02:00:00Z"),
                                 answer("900", "502", "12", "2024-05-01 02:00:00Z")});
  // Keyed by box and answer code together.
  EXPECT_EQ(holder().userRCVBoxPool.size(), 2);
  EXPECT_EQ(heldAnswer->modifyDate, tixo::DateTime::parse(QStringLiteral("2024-05-01 02:00:00Z")).toLocal());
  EXPECT_EQ(notified.count(), 3);  // two box adds, one for the whole answer list

  // A deletion mark merged in stays until a stamp read or a replacement.
  holder().addUserBoxPool(box("501", "PRIVATE", "2024-05-01 03:00:00Z", "3", "Y"));
  EXPECT_EQ(held->delYn, "Y");
  // The marked box still counts, so the pool size alone does not tell how many live boxes there
  // are.
  EXPECT_EQ(holder().userBoxPool.size(), 1);
}

TEST_F(BoxPools, ReplacementsDropDeletedAndSortNewestFirst) {
  // Box 2 is the newest at 03:00 but carries the deletion mark, so it is dropped. Box 3 (02:00)
  // then comes before box 1 (01:00).
  holder().setUserBoxPool({box("1", "PRIVATE", "2024-05-01 01:00:00Z"),
                           box("2", "PRIVATE", "2024-05-01 03:00:00Z", "3", "Y"),
                           box("3", "PRIVATE", "2024-05-01 02:00:00Z")});
  EXPECT_EQ(codesOf(holder().userBoxPool.list()), (QStringList{"3", "1"}));
  holder().setUserRCVBoxPool(
      {answer("10", "1", "12", "2024-05-01 01:00:00Z"), answer("11", "1", "12", "2024-05-01 05:00:00Z")});
  EXPECT_EQ(resCodesOf(holder().userRCVBoxPool.list()), (QStringList{"11", "10"}));
  // Appends go to the end until the next sort.
  holder().addUserBoxPool(box("4", "PRIVATE", "2024-05-01 09:00:00Z"));
  EXPECT_EQ(codesOf(holder().userBoxPool.list()).last(), "4");
  EXPECT_EQ(codesOf(holder().getSorteduserBoxPool()).first(), "4");
}

TEST_F(BoxPools, BoxStamps) {
  // The replacement sorts these to 3, 2, 1, and the later adds make the pool 3, 2, 1, 5, 6. The
  // stamp reads below depend on that order.
  holder().setUserBoxPool({box("1", "PRIVATE", "2024-05-01 01:00:00Z"),
                           box("2", "PUBLIC", "2024-05-01 02:00:00Z"),
                           box("3", "PRIVATE", "2024-05-01 03:00:00Z", "4")});
  // Appended after the sort: the first match of group 3 in pool order is
  // still box 1, though box 5 is newer.
  holder().addUserBoxPool(box("5", "PRIVATE", "2024-05-01 05:00:00Z"));
  holder().addUserBoxPool(box("6", "PUBLIC_FORM", "2024-05-01 06:00:00Z", "3", "Y"));
  // Box 3 is passed over because it belongs to group 4 and box 2 because it is public, so box 1 is
  // the first match.
  EXPECT_EQ(holder().getMostRecentlyUpdatedBox(QStringLiteral("3"))->boxCode, "1");
  EXPECT_EQ(holder().getMostRecentlyUpdatedBox(QStringLiteral("3"), true)->boxCode, "2");
  EXPECT_FALSE(holder().findBox("6"));  // the read dropped the deleted entry
  EXPECT_FALSE(holder().getMostRecentlyUpdatedBox(QStringLiteral("9")));
  // Without a group the pool is sorted first.
  EXPECT_EQ(holder().getMostRecentlyUpdatedBox(QString())->boxCode, "5");
  // Box 5 and box 3 are newer but not public, and box 6 is already gone, so the public stamp is
  // that of box 2 (02:00).
  EXPECT_EQ(holder().getMostRecentlyUpdatedBox(QString(), true)->boxCode, "2");
}

TEST_F(BoxPools, AnswerStamps) {
  holder().addAllUserRCVBoxPool({answer("10", "1", "12", "2024-05-01 04:00:00Z"),
                                 answer("11", "2", "12", "2024-05-01 05:00:00Z"),
                                 answer("12", "1", "12", "2024-05-01 03:00:00Z")});
  // Answer 11 is newer (05:00) but belongs to box 2, so box 1 gets its own newest answer, 10
  // (04:00).
  EXPECT_EQ(holder().getMostRecentlyUpdatedRCVBox(QStringLiteral("1"))->resCode, "10");
  EXPECT_EQ(resCodesOf(holder().userRCVBoxPool.list()), (QStringList{"10", "11", "12"}));  // not sorted
  EXPECT_FALSE(holder().getMostRecentlyUpdatedRCVBox(QStringLiteral("3")));
  // Without a box code the whole pool counts, and 11 wins although it stands second in the pool.
  EXPECT_EQ(holder().getMostRecentlyUpdatedRCVBox()->resCode, "11");

  // Emptying the pool first makes the next answer 10 a new entry instead of a merge into the held
  // one.
  holder().setUserRCVBoxPool({});
  holder().addAllUserRCVBoxPool({answer("10", "1", "12", "2024-05-01 04:00:00Z", "Y")});
  EXPECT_FALSE(holder().getMostRecentlyUpdatedRCVBox());
  EXPECT_TRUE(holder().userRCVBoxPool.isEmpty());
}

TEST_F(BoxPools, LookUpsByBox) {
  holder().addAllUserRCVBoxPool({answer("10", "1", "12", "2024-05-01 04:00:00Z"),
                                 answer("11", "1", "13", "2024-05-01 05:00:00Z", "Y"),
                                 answer("12", "2", "12", "2024-05-01 03:00:00Z")});
  // The look-up filters but does not remove: 11 is left out here because of its mark, yet the
  // look-up by user 13 below still finds it.
  EXPECT_EQ(resCodesOf(holder().getRCVboxFromPool("1")), QStringList{"10"});
  EXPECT_EQ(resCodesOf(holder().getUserRCVboxFromPool("1", QString())), QStringList{"10"});
  EXPECT_EQ(resCodesOf(holder().getUserRCVboxFromPool("1", "13")), QStringList{"11"});  // marked, still given

  const BoxMainPtr message = box("1", "BOXMESSAGE", "2024-05-01 01:00:00Z");
  const BoxMainPtr document = box("2", "PRIVATE", "2024-05-01 01:00:00Z");
  // Answer 99 is not in the pool, which holds 12 for this box, so a refill from the pool would
  // show up as 12 in the last check.
  document->responseList = {answer("99", "2", "12", "2024-05-01 01:00:00Z")};
  holder().addUserBoxPool(message);
  holder().addUserBoxPool(document);
  const QList<BoxMainPtr> found = holder().getBoxFromPool("1");
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0], message);
  // The look-up fills the message's list from the pool and includes the marked answer 11, which
  // getRCVboxFromPool leaves out.
  EXPECT_EQ(resCodesOf(message->responseList), (QStringList{"10", "11"}));
  // A box type without "MESSAGE" keeps its response list.
  holder().getBoxFromPool("2");
  EXPECT_EQ(resCodesOf(document->responseList), QStringList{"99"});
}

TEST_F(BoxPools, GetResponsesFetchesAndMergesIntoThePool) {
  const BoxMainPtr message = box("1", "BOXMESSAGE", "2024-05-01 01:00:00Z");
  holder().addUserBoxPool(message);
  holder().addAllUserRCVBoxPool(
      {answer("10", "1", "12", "2024-05-01 04:00:00Z"), answer("11", "1", "13", "2024-05-01 02:00:00Z")});
  // The server's list covers three cases: 10 is held and newer, 11 is held and now deleted, and 14
  // is new. All three are recorded in the table, the deleted one included.
  server_.setAnswer(
      "/getboxresponsesGzip",
      FakeAnswer::gzipJson(listOf({answerJson("10", "1", "12", kMe, "2024-05-01 06:00:00Z"),
                                   answerJson("11", "1", "13", kMe, "2024-05-01 06:00:00Z", "Y"),
                                   answerJson("14", "1", "15", kMe, "2024-05-01 06:00:00Z")})));
  const QList<BoxUserResponsePtr> got = run(message->getResponses(false, false));
  EXPECT_EQ(resCodesOf(got), (QStringList{"10", "14"}));
  // Unlike a plain add, which keeps a marked entry, this fetch takes the deleted answer 11 out of
  // the pool.
  EXPECT_EQ(resCodesOf(holder().userRCVBoxPool.list()), (QStringList{"10", "14"}));
  // Since the newest held answer of that box.
  const Json body = jsonOf(server_.lastRequest());
  EXPECT_EQ(body["modifydate"], tixo::DateTime::parse(QStringLiteral("2024-05-01 04:00:00Z"))
                                    .toLocal()
                                    .toQDateTime()
                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                    .toStdString());
  // With true as the first argument the held stamps are ignored: the request carries an empty
  // modifydate, which asks for all answers of the box.
  run(message->getResponses(true, false));
  EXPECT_EQ(jsonOf(server_.lastRequest())["modifydate"], "");
  // The fetched answers were recorded.
  EXPECT_EQ(tableRows(QStringLiteral("veko_boxresponsepool"), QString()).size(), 3u);
}

// The approval state as the signed-in user ("7") sees it, over the answers
// the holder pools. The box's owner is "1"; the approval item has index 10
// and its slots 11, 12, 13.
TEST_F(BoxPools, ApprovalStateTable) {
  struct Case {
    const char* name;
    QStringList approvers;
    const char* status;                  // the box's status ("" for none)
    std::vector<const char*> requester;  // the requester's answer values at 11, 12, 13 ("-": no entry)
    bool iAnswered;
    // The number of signed slots, which is also the position in approvers of whoever is next. It
    // stays 0 while the signed-in user has no answer in the pool, even if slots are signed.
    qint64 order;
    const char* approvalStatus;
    const char* turn;  // "" for none
    // Taken from the signed-in user's own pooled answer, or UNDEFINED when there is none.
    const char* myStatus;
  };
  // In the row with the missing entry, slot 11 is signed, 12 has no entry and 13 is null. One
  // signature gives order 1, so the turn goes to approvers[1], "8", not to the "9" that slot 13
  // might suggest. When the order reaches the number of approvers the state is DONE with no turn,
  // which also holds for 0 of 0.
  const std::vector<Case> cases = {
      {"no answers of mine", {"7", "8"}, "", {"v", "v"}, false, 0, "WORKING", "7", "UNDEFINED"},
      {"first approved", {"7", "8"}, "", {"v", "null"}, true, 1, "WORKING", "8", "WORKING"},
      {"a slot without entry is passed",
       {"7", "8", "9"},
       "",
       {"v", "-", "null"},
       true,
       1,
       "WORKING",
       "8",
       "WORKING"},
      {"all approved", {"7", "8"}, "", {"v", "v"}, true, 2, "DONE", "", "WORKING"},
      {"rejected stays rejected", {"7", "8"}, "REJECTED", {"v", "null"}, true, 1, "REJECTED", "8", "WORKING"},
      {"no approvers", {}, "", {}, true, 0, "DONE", "", "WORKING"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row reuses box 501 and answers 900 and 901. Without clearing, the adds would merge
    // into the previous row's objects.
    holder().clearPools();
    auto b = BoxMain::fromJson(boxJson(QStringLiteral("501"), QStringLiteral("FORM_BOXMESSAGE"),
                                       QStringLiteral("1"), QStringLiteral("2024-05-01 01:00:00Z")));
    b->contents = {Json{{"type", "approval"}, {"index", 10}, {"parentindex", -1}},
                   Json{{"type", "signature"}, {"index", 11}, {"parentindex", 10}},
                   Json{{"type", "signature"}, {"index", 12}, {"parentindex", 10}},
                   Json{{"type", "signature"}, {"index", 13}, {"parentindex", 10}}};
    // Set by hand because a box without this flag gives no approval info on the first call, and
    // the ASSERT below would fail.
    b->hasApproval = true;
    b->approvalSequence = c.approvers;
    if (*c.status) b->status = QString::fromLatin1(c.status);
    holder().addUserBoxPool(b);

    // The signatures are read from the answer of the box's owner, "1", not from the approvers' own
    // answers.
    auto requester = answer("900", "501", "1", "2024-05-01 01:00:00Z");
    for (std::size_t i = 0; i < c.requester.size(); ++i) {
      // A skipped slot gets no entry at all, unlike "null", which adds an unsigned one. The index
      // still advances, so the third value always lands on slot 13.
      if (std::string(c.requester[i]) == "-") continue;
      Json entry{{"index", 11 + int(i)}, {"value", nullptr}};
      if (std::string(c.requester[i]) == "v") entry["value"] = "signed";
      requester->response << entry;
    }
    holder().addUserRCVBoxPool(requester);
    if (c.iAnswered) {
      auto mine = answer("901", "501", "7", "2024-05-01 01:00:00Z");
      // Replaces the UNREAD that answerJson sets; this is the value the table expects as myStatus.
      mine->status = QStringLiteral("WORKING");
      holder().addUserRCVBoxPool(mine);
    }

    const std::optional<ApprovalInfo> info = b->getApprovalInfo();
    // ASSERT ends the test here, since reading an empty optional below would be undefined.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->approval_order, c.order);
    EXPECT_EQ(info->approval_status, QString::fromLatin1(c.approvalStatus));
    // An absent turn becomes a null QString, which compares equal to the table's "".
    EXPECT_EQ(info->approval_order_usercode.value_or(QString()), QString::fromLatin1(c.turn));
    EXPECT_EQ(info->this_user_response_status, QString::fromLatin1(c.myStatus));
    // Being a target depends only on membership in the sequence, so it stays true after the user's
    // turn has passed.
    EXPECT_EQ(info->isapprovaltarget, c.approvers.contains(kMe));
    EXPECT_EQ(info->approval_count, c.approvers.size());
  }
}

TEST_F(BoxPools, ApprovalIsMarkedOnTheFirstDerivation) {
  auto b = box("501", "FORM_BOXMESSAGE", "2024-05-01 01:00:00Z");
  b->contents = {Json{{"type", "approval"}, {"index", 0}, {"parentindex", -1}}};
  // The first call finds the approval item in the contents and sets hasApproval, but still returns
  // nothing; only the next call returns the info. The order of these checks therefore matters.
  EXPECT_FALSE(b->getApprovalInfo());
  EXPECT_TRUE(b->hasApproval);
  EXPECT_TRUE(b->getApprovalInfo());
}

}  // namespace
