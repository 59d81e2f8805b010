// The approval step, the rejection and the picker's report on the check
// screen's state: what each writes, in which order, whom it tells, and that
// the busy flag is clear again however the step ends.

#include "approval_fixture.h"

using namespace box_approval_test;
using namespace tixo::box::box_approval;

namespace {

// This text is checked twice in the passing step, in the socket notice and in the message stored
// in the chat room, so both must carry the same words.
const QString kRequest = QStringLiteral("결재요청이 도착했습니다.\n") + kTitle;

// Opening the screen is enough to give the turn: nothing is signed or picked here. The open
// position behind the approver shows the handle, while the panel stays closed until it is toggled.
TEST_F(ApprovalTest, OpeningTheOwnersAnswerMakesItTheFirstApproversTurn) {
  makeBox({kApprover, kUndefined}, {nullptr, nullptr});
  openScreen();
  EXPECT_TRUE(state->isMyApprovalTurn);
  EXPECT_EQ(state->nextApproverCode, kUndefined);
  EXPECT_EQ(state->currentApproverCode, kApprover);
  EXPECT_EQ(state->approvalSlotOnTurn(), 0);
  EXPECT_TRUE(state->showsNextApproverHandle());
  EXPECT_FALSE(state->showsApprovalTargetPanel());
  state->toggleApprovalTargetPanel();
  EXPECT_TRUE(state->showsApprovalTargetPanel());
  // The list is compared in order and with its duplicate: the approver stands in it twice, around
  // the owner. Dropping the repeat would exclude the same people and still fail here.
  EXPECT_EQ(state->approvalPickerExcludedCodes(), (QStringList{kApprover, kOwner, kApprover}));
  EXPECT_EQ(slotItems().size(), 2);
}

// Covers the full passing step. The slot is signed and the next approver picked before
// approve_done, because either one missing ends the step with an alert and no writes, as the two
// tests after this one show.
TEST_F(ApprovalTest, APassingStepWithTheNextApproverPickedNowWritesInOrderAndTellsHim) {
  makeBox({kApprover, kUndefined}, {nullptr, nullptr});
  openScreen();
  sign(0);
  pick(kNext);
  const auto& nodes = ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes;
  ASSERT_EQ(nodes.size(), 1);
  // The node is compared as text, so the order of its keys counts too. The user entry joins group
  // and user code: group 3 and user 9 give "3_9".
  EXPECT_EQ(tixo::jsonText(nodes[0]),
            R"({"groupcode":"3","roomcode":null,"checked":false,"userlist":["3_9"]})");
  // Drops the traffic of opening the screen, so that the lists below hold only what the step
  // itself sends.
  server_.clearRequests();

  run(state->approve_done());
  EXPECT_FALSE(state->isProcessing);
  ASSERT_TRUE(waitForSignals(1));
  drain();

  // The signatures go out first, then the status, then the next approver's empty answer, whose
  // missing status leaves the trailing blank in "answer 9 ". The sequence follows only after that
  // answer, and the message comes last, in user 9's room 909.
  EXPECT_EQ(writes(), (QStringList{"answer 7 DONE", "answer 8 DONE", "box status", "answer 9 ",
                                   "box properties", "store 909"}));
  // The owner's answer carries the whole document, the new signature in the
  // first slot and the empty second slot as null.
  const Json owner = answerSent(kOwner);
  // Two other entries precede the slots, so the slot at position n is entry 2 + n: the first at 2,
  // the second at 3.
  ASSERT_EQ(owner.size(), 4);
  EXPECT_EQ(owner[2],
            (Json{{"pageindex", 1}, {"index", 2}, {"parentindex", 1}, {"name", "결재"}, {"value", kSvg}}));
  EXPECT_TRUE(owner[3]["value"].is_null());
  // The approver's own answer: his signature entry only.
  const Json mine = answerSent(kApprover);
  ASSERT_EQ(mine.size(), 1);
  // The signer's code is part of an approval entry. A rejection sends the same entry without that
  // key, as the rejection test checks.
  EXPECT_EQ(keysOf(mine[0]),
            (QStringList{"signature_usercode", "pageindex", "index", "parentindex", "name", "value"}));
  EXPECT_EQ(mine[0]["signature_usercode"], "8");
  EXPECT_EQ(mine[0]["value"], kSvg);
  // The sequence grew at the next position only.
  const Json properties = jsonOf(server_.requestsTo("/updatebox").last()).at(0).at("res");
  // The step sends two box updates, the status and then the properties, hence the last one is
  // read. The properties are JSON text inside the JSON request and need a second parse; UNDEFINED
  // at the second position has become "9".
  const Json stored = Json::parse(properties.value("properties", ""), nullptr, false);
  EXPECT_EQ(stored["approvalsequence"]["approvalseq"], Json::array({"8", "9"}));

  // One notice, in the support user's name, to the new approver, keys in
  // their order; it went out after its message was stored.
  const QList<Json> notices = mcm();
  ASSERT_EQ(notices.size(), 1);
  const Json& n = notices[0];
  EXPECT_EQ(keysOf(n), (QStringList{"connectionCode", "buildnumber", "usercode", "username", "groupcode",
                                    "roomcode", "msgcode", "receivers", "text", "thumb", "date", "state"}));
  EXPECT_EQ(n["connectionCode"], "mcm");
  EXPECT_EQ(n["usercode"], "1");
  EXPECT_EQ(n["username"], "벤지기");
  EXPECT_EQ(n["roomcode"], "undefined");
  // The support user's own code comes first and the recipient second; each recipient gets a
  // separate notice in this form.
  EXPECT_EQ(n["receivers"], Json::array({"1", "9"}));
  EXPECT_EQ(QString::fromStdString(n["text"].get<std::string>()), kRequest);
  EXPECT_EQ(n["thumb"], "thumbimage");
  EXPECT_EQ(storedTexts(), (QStringList{kRequest}));
  const auto stores = server_.requestsTo("/setchatonly");
  ASSERT_EQ(stores.size(), 1);
  EXPECT_EQ(fieldValue(fieldsOf(stores[0]), "usercode"), QStringLiteral("1"));
  EXPECT_GT(signals_[0].requestsBefore, 0);

  // The turn is over; the picked approver is gone from the selection.
  EXPECT_FALSE(state->isMyApprovalTurn);
  EXPECT_EQ(state->nextApproverCode, kUndefined);
  EXPECT_TRUE(ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes.isEmpty());
  EXPECT_FALSE(server_.requestsTo("/getboxbycode").isEmpty());
  EXPECT_GE(syncs, 1);
}

// The next approver is picked here, so the missing signature is the only thing that can stop the
// step.
TEST_F(ApprovalTest, AnUnsignedSlotWritesNothing) {
  makeBox({kApprover, kUndefined}, {nullptr, nullptr});
  openScreen();
  pick(kNext);
  server_.clearRequests();
  run(state->approve_done());
  EXPECT_EQ(alerts(), (QStringList{kNoSignatureText}));
  EXPECT_TRUE(writes().isEmpty());
  EXPECT_TRUE(state->isMyApprovalTurn);  // he can sign and approve again
  EXPECT_FALSE(state->isProcessing);
  drain();
  EXPECT_TRUE(mcm().isEmpty());
}

TEST_F(ApprovalTest, AnEmptyPickWithTheNextPositionOpenAsksForTheNextApprover) {
  makeBox({kApprover, kUndefined}, {nullptr, nullptr});
  openScreen();
  sign(0);
  // An empty pick still leaves one node in the selection. A selection that is not empty therefore
  // doesn't prove that somebody was chosen, and the step has to refuse all the same.
  state->onApprovalTargetSelected(Json{{"usercodes", Json::array()}});
  state->onApprovalTargetSelected(Json());  // a null report changes nothing
  ASSERT_EQ(ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes.size(), 1);
  server_.clearRequests();
  run(state->approve_done());
  drain();
  EXPECT_EQ(alerts(), (QStringList{kNoNextApproverText}));
  EXPECT_TRUE(writes().isEmpty());
  EXPECT_FALSE(state->isProcessing);
  EXPECT_GE(syncs, 1);  // the pools are still synchronised
}

// The owner is also in the forward list, {7, 5}, yet gets one message: the recipients are 7 and 5,
// not 7, 7 and 5.
TEST_F(ApprovalTest, TheLastApproverCompletesTheBoxAndTellsOwnerAndForwardOnce) {
  makeBox({kNext, kApprover}, {Json(kSvg), nullptr}, {kOwner, QStringLiteral("5")});
  openScreen();
  ASSERT_TRUE(state->isMyApprovalTurn);
  // NONE means that no position follows, here after position 1 of two, while UNDEFINED means that
  // one follows and is still open. Only the open one offers the handle for picking.
  EXPECT_EQ(state->nextApproverCode, kNone);
  EXPECT_EQ(state->approvalSlotOnTurn(), 1);
  EXPECT_FALSE(state->showsNextApproverHandle());
  sign(1);
  server_.clearRequests();
  run(state->approve_done());
  ASSERT_TRUE(waitForSignals(2));
  drain();
  // With nobody next, the step makes no further answer and sends no properties; the status update
  // alone completes the box.
  EXPECT_EQ(writes(),
            (QStringList{"answer 7 DONE", "answer 8 DONE", "box status", "store 907", "store 905"}));
  EXPECT_EQ(jsonOf(server_.requestsTo("/updatebox")[0]).at(0).at("res").value("status", ""), "APPROVED");
  ASSERT_EQ(mcm().size(), 2);
  EXPECT_EQ(mcm()[0]["receivers"], Json::array({"1", "7"}));
  EXPECT_EQ(mcm()[1]["receivers"], Json::array({"1", "5"}));
  EXPECT_EQ(storedTexts().value(0), kTitle + kCompletedSuffix);
  EXPECT_TRUE(server_.requestsTo("/updatebox").size() == 1);  // no properties
}

// The sequence is 8, 9, 8 and only position 0 is signed by hand. The step copies that signature to
// position 2, entries 2 and 4 of the document, and leaves user 9's entry 3 null.
TEST_F(ApprovalTest, AnApproverStandingTwiceSignsOnceForBothSlots) {
  makeBox({kApprover, kNext, kApprover}, {nullptr, nullptr, nullptr}, {}, QStringList{kApprover});
  openScreen();
  sign(0);
  server_.clearRequests();
  run(state->approve_done());
  drain();
  const Json owner = answerSent(kOwner);
  ASSERT_EQ(owner.size(), 5);
  EXPECT_EQ(owner[2]["value"], kSvg);
  EXPECT_TRUE(owner[3]["value"].is_null());
  EXPECT_EQ(owner[4]["value"], kSvg);
  // The next approver was known: he has no answer yet, so his empty one is
  // made and he is told.
  EXPECT_EQ(writes().mid(0, 4), (QStringList{"answer 7 DONE", "answer 8 DONE", "box status", "answer 9 "}));
  ASSERT_TRUE(waitForSignals(1));
  EXPECT_EQ(mcm()[0]["receivers"], Json::array({"1", "9"}));
}

TEST_F(ApprovalTest, ARefusedSignatureSaveStopsTheStepAndClearsTheFlag) {
  makeBox({kApprover, kUndefined}, {nullptr, nullptr});
  openScreen();
  sign(0);
  pick(kNext);
  // The owner's answer is accepted and the approver's refused, told apart by user code, so the
  // step fails at its second write. The first has been accepted by then, but neither the status
  // nor the sequence may follow.
  server_.setResponder("/setboxresponse", [](const RecordedRequest& r) {
    const auto f = fieldsOf(r);
    if (fieldValue(f, "usercode") == kApprover) return FakeAnswer::json(R"({"error":"refused"})", 403);
    return FakeAnswer::json(
        QStringLiteral(R"([{"code":"%1","tempcode":"%1"}])").arg(fieldValue(f, "rescode")).toUtf8());
  });
  server_.clearRequests();
  run(state->approve_done());
  drain();
  EXPECT_EQ(writes(), (QStringList{"answer 7 DONE", "answer 8 DONE"}));
  EXPECT_FALSE(state->isProcessing);
  EXPECT_TRUE(mcm().isEmpty());
  EXPECT_EQ(box->approvalSequence, (QStringList{kApprover, kUndefined}));
}

TEST_F(ApprovalTest, ARefusedNextAnswerLeavesTheSequenceAndTellsNobody) {
  makeBox({kApprover, kUndefined}, {nullptr, nullptr});
  openScreen();
  sign(0);
  pick(kNext);
  server_.setResponder("/setboxresponse", [](const RecordedRequest& r) {
    const QString code = fieldValue(fieldsOf(r), QStringLiteral("rescode"));
    // The next approver's answer is new and goes out under a temporary code, unlike the two
    // signature answers. The prefix therefore refuses the third answer alone, after the box status
    // has been written but before the sequence would be.
    if (code.startsWith(QStringLiteral("temporary"))) return FakeAnswer::json(R"({"error":"refused"})", 403);
    return FakeAnswer::json(QStringLiteral(R"([{"code":"%1","tempcode":"%1"}])").arg(code).toUtf8());
  });
  server_.clearRequests();
  run(state->approve_done());
  drain();
  // Nothing grew the sequence, nobody was told.
  EXPECT_EQ(writes(), (QStringList{"answer 7 DONE", "answer 8 DONE", "box status", "answer 9 "}));
  EXPECT_TRUE(mcm().isEmpty());
  EXPECT_FALSE(state->isProcessing);
}

// The server refuses the status update after the signature is given. The owner must not hear of a
// completion that was not stored, and the box in memory must not read APPROVED either.
TEST_F(ApprovalTest, ARefusedCompletionIsNotAnnounced) {
  makeBox({kNext, kApprover}, {Json(kSvg), nullptr});
  openScreen();
  sign(1);
  server_.setResponder("/updatebox", [](const RecordedRequest&) { return FakeAnswer::json("[]", 500); });
  run(state->approve_done());
  drain();
  EXPECT_TRUE(mcm().isEmpty());
  EXPECT_FALSE(state->isProcessing);
  EXPECT_NE(box->status, QStringLiteral("APPROVED"));
}

TEST_F(ApprovalTest, ASecondTapWhileAStepRunsDoesNothing) {
  makeBox({kApprover, kUndefined}, {nullptr, nullptr});
  openScreen();
  sign(0);
  pick(kNext);
  // The flag is set by hand to stand for a running step. The slot is signed and the next approver
  // picked, so nothing but the flag holds the approval back; both entry points must return without
  // a write or an alert.
  state->isProcessing = true;
  server_.clearRequests();
  run(state->approve_done());
  run(state->approve_rejectAwaited());
  drain();
  EXPECT_TRUE(writes().isEmpty());
  EXPECT_TRUE(alerts().isEmpty());
}

// A rejection needs no signature, so none is given. The status is written before the approver's
// answer, the reverse of an approval.
TEST_F(ApprovalTest, ARejectionMarksTheBoxAndTellsTheOwnerAndEveryEarlierApprover) {
  makeBox({QStringLiteral("5"), kNext, kApprover}, {Json(kSvg), Json(kSvg), nullptr});
  openScreen();
  ASSERT_TRUE(state->isMyApprovalTurn);
  server_.clearRequests();
  run(state->approve_rejectAwaited());
  EXPECT_FALSE(state->isProcessing);
  EXPECT_FALSE(state->isMyApprovalTurn);
  ASSERT_TRUE(waitForSignals(3));
  drain();
  EXPECT_EQ(writes().mid(0, 2), (QStringList{"box status", "answer 8 REJECT"}));
  EXPECT_EQ(jsonOf(server_.requestsTo("/updatebox")[0]).at(0).at("res").value("status", ""), "REJECTED");
  const Json mine = answerSent(kApprover);
  ASSERT_EQ(mine.size(), 1);
  EXPECT_EQ(keysOf(mine[0]), (QStringList{"pageindex", "index", "parentindex", "name", "value"}));
  // The approver stands at position 2, and slot indexes start at 2, so his entry has index 4.
  EXPECT_EQ(mine[0]["index"], 4);
  QStringList told;
  for (const Json& n : mcm()) told << QString::fromStdString(n["receivers"][1].get<std::string>());
  // The owner comes first, then the earlier approvers in sequence order; the one who rejects is
  // not told.
  EXPECT_EQ(told, (QStringList{kOwner, QStringLiteral("5"), kNext}));
  EXPECT_EQ(storedTexts().value(0), kTitle + kRejectedSuffix);
}

TEST_F(ApprovalTest, ARefusedRejectionWritesAndTellsNothingMore) {
  makeBox({kApprover, kUndefined}, {nullptr, nullptr});
  openScreen();
  server_.setResponder("/updatebox", [](const RecordedRequest&) { return FakeAnswer::json("[]", 500); });
  server_.clearRequests();
  run(state->approve_rejectAwaited());
  drain();
  // As the status is the first write of a rejection, its refusal leaves the approver's answer
  // unsent.
  EXPECT_EQ(writes(), (QStringList{"box status"}));
  EXPECT_TRUE(mcm().isEmpty());
  EXPECT_FALSE(state->isProcessing);
}

TEST_F(ApprovalTest, ARecipientWithoutARoomIsSkippedAndTheNoticeNamesTheOther) {
  makeBox({kApprover, kUndefined}, {nullptr, nullptr});
  openScreen();
  server_.setResponder("/makechatroom", [](const RecordedRequest& r) {
    const Json info = Json::parse(
        fieldValue(fieldsOf(r), QStringLiteral("private_information")).toStdString(), nullptr, false);
    // An answer of "0" stands for no room: user 5 gets neither a stored message nor a notice, and
    // the loop still goes on to user 9.
    return FakeAnswer::json(info.value("usercode2", "") == "5" ? "0" : "909");
  });
  auto message = std::make_shared<ChatMessage>(ChatMessage::Init{.code = QStringLiteral("temporary_code_1"),
                                                                 .roomcode = QStringLiteral("undefined"),
                                                                 .usercode = QStringLiteral("1"),
                                                                 .message = QStringLiteral("알림")});
  run(state->sendMessageByGuardAwaited({QStringLiteral("5"), kNext}, message));
  ASSERT_EQ(mcm().size(), 1);
  EXPECT_EQ(mcm()[0]["receivers"], Json::array({"1", "9"}));
  // The requests are not cleared in this test, so the list also shows that opening the screen
  // causes none of the writes it reports.
  EXPECT_EQ(writes(), (QStringList{"store 909"}));
}

}  // namespace
