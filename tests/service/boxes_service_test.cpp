// The box family of the local service, through HttpBoxHelper and the box
// pool synchronisation.

#include "api/http_box_helper.h"
#include "school_service_support.h"
#include "state/box_interface_provider.h"
#include "state/model_box_sync.h"

#include <gtest/gtest.h>

namespace school_service_test {
namespace {

using tixo::api::HttpBoxHelper;

const QString kReceiver = QStringLiteral("8");

// Boxes built here belong to group 3 and user 7 and carry one fixed temporary code, which the
// service replaces with a code of its own. A test that needs the stored box again must take the
// code from the reply or from a fetch, not from this object.
BoxMainPtr newBox(const QString& type) {
  auto box = BoxMain::reset(QStringLiteral("3"), QStringLiteral("7"));
  box->boxCode = QStringLiteral("temporary_boxcode_12345");
  box->type = type;
  box->title = QStringLiteral("가정통신문");
  box->tags = QStringList{QStringLiteral("notice")};
  box->contents = {tixo::Json{{"type", "text"}, {"index", 0}, {"parentindex", -1}}};
  return box;
}

// Sets just the group and user codes, which is all the receiver lists of these tests are built
// from.
UserPtr member(const QString& code) {
  auto u = std::make_shared<User>();
  u->groupCode = QStringLiteral("3");
  u->userCode = code;
  return u;
}

// The receiver is a member of the group too.
class BoxesFamily : public ServiceTest {
 protected:
  // A fatal assertion in the base SetUp returns from that function alone, so the check below keeps
  // writer() from being used on a fixture that is not ready.
  void SetUp() override {
    ServiceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(writer().seatMember(kGroup, kReceiver));
  }
};

TEST_F(BoxesFamily, SavesReadsAndChangesABoxDocument) {
  HttpBoxHelper helper;
  const std::optional<J> stored = run(helper.saveBox(newBox(QStringLiteral("PRIVATE"))));
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["tempcode"], "temporary_boxcode_12345");
  const QString code = QString::fromStdString((*stored)["code"].get<std::string>());

  // With std::nullopt there is no since mark and the whole list comes back; a date asks for what
  // changed after it.
  QList<BoxMainPtr> mine = run(helper.getBox(kGroup, kMe, std::nullopt));
  ASSERT_EQ(mine.size(), 1);
  EXPECT_EQ(mine[0]->boxCode, code);
  EXPECT_EQ(mine[0]->title, "가정통신문");
  EXPECT_EQ(mine[0]->contents.size(), 1);
  EXPECT_EQ(mine[0]->receivers.boxCode, code);
  EXPECT_EQ(run(helper.getBoxByCode(code, QString(), kMe)).size(), 1);
  EXPECT_TRUE(run(helper.getBoxByCode(QStringLiteral("999"), QString(), kMe)).isEmpty());

  // Nothing changed since the newest held box, until it is deleted.
  const tixo::DateTime newest = mine[0]->modifyDate;
  EXPECT_TRUE(run(helper.getBox(kGroup, kMe, newest)).isEmpty());
  // The next change is stamped later (the service keeps the real clock).
  tixo::test::runEventLoopFor(20ms);
  // Deletion is a change of del_yn, not a removal. The box gets a newer date and an incremental
  // fetch still returns it, which is how a client that holds the box learns of it.
  ASSERT_TRUE(run(helper.updateBox(mine, QStringLiteral("del_yn"), QStringLiteral("Y"))));
  const QList<BoxMainPtr> changed = run(helper.getBox(kGroup, kMe, newest));
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0]->delYn, "Y");
}

TEST_F(BoxesFamily, PublicBoxesAreTheGroups) {
  HttpBoxHelper helper;
  ASSERT_TRUE(run(helper.saveBox(newBox(QStringLiteral("PUBLIC")))));
  ASSERT_TRUE(run(helper.saveBox(newBox(QStringLiteral("PRIVATE")))));
  signInAs(kReceiver);
  // Of the two boxes saved above the private one must be missing, so the expected size is 1.
  const QList<BoxMainPtr> shared = run(helper.getPublicBoxOfGroup(kGroup, kReceiver, std::nullopt));
  ASSERT_EQ(shared.size(), 1);
  EXPECT_EQ(shared[0]->type, "PUBLIC");
  EXPECT_TRUE(run(helper.getPublicBoxOfGroup(QStringLiteral("4"), kReceiver, std::nullopt)).isEmpty());
  // A stranger to the group reads none of its public boxes.
  signInAs(QStringLiteral("12"));
  EXPECT_TRUE(run(helper.getPublicBoxOfGroup(kGroup, QStringLiteral("12"), std::nullopt)).isEmpty());
}

TEST_F(BoxesFamily, ABoxMessageReachesItsReceiversWhoAnswerIt) {
  HttpBoxHelper helper;
  auto box = newBox(QStringLiteral("FORM_BOXMESSAGE"));
  // Listing the same receiver twice must still give him one answer: his and the owner's make the
  // two expected below, not three.
  box->receivers.userList = {member(kReceiver), member(kReceiver)};
  const QList<J> ownAnswer{J{{"index", 0}, {"value", "sender"}}};
  const std::optional<J> sent = run(helper.setBoxMessage(box, ownAnswer));
  ASSERT_TRUE(sent);
  const QString code = QString::fromStdString((*sent)["code"].get<std::string>());

  // The owner sees its own filled form and the receiver's unread answer.
  QList<BoxUserResponsePtr> answers = run(helper.getBoxResponses(code, kGroup, kMe, std::nullopt));
  ASSERT_EQ(answers.size(), 2);
  EXPECT_EQ(answers[0]->userCode, kMe);
  EXPECT_EQ(answers[0]->status, "DONE");
  EXPECT_EQ(answers[1]->userCode, kReceiver);
  EXPECT_EQ(answers[1]->status, "UNREAD");
  EXPECT_EQ(answers[1]->senderCode, kMe);

  signInAs(kReceiver);
  const QList<BoxUserResponsePtr> received = run(helper.getReceivedBoxes(kGroup, kReceiver, std::nullopt));
  ASSERT_EQ(received.size(), 1);
  auto mine = received[0];
  // The fetched answer object is changed and sent back, so it keeps the resCode that tells the
  // service which stored answer to overwrite.
  mine->response = {J{{"index", 0}, {"value", "answer"}}};
  mine->status = QStringLiteral("DONE");
  const std::optional<J> saved = run(helper.saveBoxResponse(mine));
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["code"], mine->resCode.toStdString());

  signInAs(kMe);
  // The comment is written under the owner's sign-in. The fetch that follows must show it next to
  // the status and the response the receiver saved, so neither write may wipe the other.
  ASSERT_TRUE(
      run(helper.updateUserBoxResponses({mine}, QStringLiteral("tcomment"), QStringLiteral("좋아요"))));
  answers = run(helper.getBoxResponses(code, kGroup, kMe, std::nullopt));
  ASSERT_EQ(answers.size(), 2);
  EXPECT_EQ(answers[1]->status, "DONE");
  EXPECT_EQ(answers[1]->tComment, "좋아요");
  EXPECT_EQ(answers[1]->response.size(), 1);
}

TEST_F(BoxesFamily, TheReceiversPoolsSynchronise) {
  HttpBoxHelper helper;
  auto box = newBox(QStringLiteral("BOXMESSAGE"));
  box->receivers.userList = {member(kReceiver)};
  ASSERT_TRUE(run(helper.setBoxMessage(box, std::nullopt)));

  signInAs(kReceiver);
  BOX_INTERFACE_PROVIDER::instance().install();
  run(tixo::box::model::model_box_main::updateBoxPool(kGroup, kReceiver));
  // updateBoxPool can finish before the answers have arrived; without this wait userRCVBoxPool
  // could still be empty when it is read.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());  // the answer fetch it started
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  ASSERT_EQ(holder.userBoxPool.size(), 1);
  EXPECT_EQ(holder.userBoxPool.list().first()->title, "가정통신문");
  ASSERT_EQ(holder.userRCVBoxPool.size(), 1);
  EXPECT_EQ(holder.userRCVBoxPool.list().first()->delYn, "N");
  EXPECT_EQ(holder.userRCVBoxPool.list().first()->getParent(), holder.userBoxPool.list().first());
}

TEST_F(BoxesFamily, RefusesMalformedWrites) {
  EXPECT_EQ(postForm("/savebox", "boxcode=0&usercode=7&tags=%7B%7D").status, 400);
  // A box whose date no reader could read is not stored.
  const QByteArray lists = "&usercode=7&groupcode=3&tags=%5B%5D&contents=%5B%5D&options=%5B%5D";
  // The fragment in lists starts with an ampersand, so insertdate is present here but empty. That
  // is refused, while t4 below leaves the field out altogether and is accepted.
  EXPECT_EQ(postForm("/savebox", "boxcode=t1&insertdate=" + lists).status, 400);
  EXPECT_EQ(postForm("/savebox", "boxcode=t2&insertdate=yesterday" + lists).status, 400);
  // In a form body the plus is a space and %3A a colon, so the date reads 2025-03-05
  // 01:02:03.000Z.
  EXPECT_EQ(postForm("/savebox", "boxcode=t3&insertdate=2025-03-05+01%3A02%3A03.000Z" + lists).status, 200);
  EXPECT_EQ(postForm("/savebox", "boxcode=t4" + lists).status, 200);
  // The request is well formed but names box 55, which was never stored, hence 404 and not 400.
  EXPECT_EQ(postForm("/setboxresponse", "rescode=1&boxcode=55&usercode=7&response=%5B%5D").status, 404);
  // A bare object is refused as a whole. An array is worked through entry by entry, so the unknown
  // box 77 below is reported as not_found inside the answer.
  EXPECT_EQ(postJson("/updatebox", J{{"res", 1}}).status, 400);
  const J answer =
      parsed(postJson("/updatebox", J::array({J{{"res", J{{"boxcode", "77"}, {"del_yn", "Y"}}}}})));
  EXPECT_EQ(answer[0]["result"], "not_found");
}

}  // namespace
}  // namespace school_service_test
