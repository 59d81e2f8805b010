// The invite picker on the room's real state: the picked codes join the
// room with one JSON list to the server, and the invitation line goes out
// as the inviter's message, for one person and for three.
#include "chat_room_fixture.h"

#include "chatlist/pickers/picker_screens.h"
#include "domain/display_names.h"
#include "foundation/labels_locale.h"
#include "models/model_veko_list_card_model.h"

namespace chatroom_test {
namespace {

class PickerInvitations : public ChatRoomTest {
 protected:
  void SetUp() override {
    ChatRoomTest::SetUp();
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    me->userType = QStringLiteral("1");
    for (const auto& [code, name] :
         {std::pair{"10", "정열"}, std::pair{"11", "한별"}, std::pair{"12", "가온"}})
      holder().userPool.append(member(kGroup, QString::fromLatin1(code), QString::fromUtf8(name)));
    answerStores(820);
    http.setAnswer("/updateuserroominformation", FakeAnswer::json(R"([{"result":"success"}])"));
    chat = makeRoom(kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8"), QStringLiteral("9")});
    open(chat);
  }
  void TearDown() override {
    delete view_.data();
    ChatRoomTest::TearDown();
  }

  // The picker over the open room, its candidates shown.
  VekoChatInviteMembersView* picker() {
    auto* view =
        new VekoChatInviteMembersView(holder().fnCurrentGroupInfo(), chat, chat->roomInfo()->memberCodes,
                                      [this](QStringList codes) { return state->onInvitePersons(codes); });
    view->resize(390, 700);
    view->show();
    view_ = view;
    EXPECT_TRUE(settle([&] { return !view->isLoading(); }));
    return view;
  }
  void pick(VekoChatInviteMembersView* view, const QString& code) {
    for (int i = 0; i < view->shownEntries().size(); ++i)
      if (view->shownEntries().at(i)->userCode == code) view->tapRow(i);
  }
  QString sentLine() {
    const QList<RecordedRequest> stores = requestsTo("/setchatonly");
    return stores.isEmpty() ? QString() : field(formOf(stores.last().body), QStringLiteral("message"));
  }
  tixo::Json roomChanges() {
    const QList<RecordedRequest> changes = requestsTo("/updateuserroominformation");
    return changes.isEmpty() ? tixo::Json() : tixo::parseJson(changes.last().decodedBody().toStdString());
  }
  static tixo::Json record(const char* code) {
    return tixo::Json{{"editor", "7"}, {"roomcode", "900"}, {"groupcode", "G1"}, {"usercode", code},
                      {"del_yn", "N"}, {"force", true},     {"message", ""}};
  }

  VekoChatDataPtr chat;
  QPointer<VekoChatInviteMembersView> view_;
};

TEST_F(PickerInvitations, OnePersonInvited) {
  VekoChatInviteMembersView* view = picker();
  // The present members are not offered.
  for (const UserPtr& u : view->shownEntries())
    EXPECT_FALSE(chat->roomInfo()->memberCodes.contains(u->userCode));
  pick(view, QStringLiteral("11"));
  auto done = start(view->complete());
  ASSERT_TRUE(settle([&] { return !sentLine().isEmpty(); }));
  EXPECT_EQ(roomChanges(), tixo::Json::array({record("11")}));
  EXPECT_EQ(sentLine(), getUserNameFromInfomation(me) + QStringLiteral(" 님이 한별 님을 초대했습니다."));
  EXPECT_TRUE(chat->roomInfo()->memberCodes.contains(QStringLiteral("11")));
  ASSERT_TRUE(settle([&] { return done->done(); }));
  // The sheet closed itself and cleared its marks.
  ASSERT_TRUE(settle([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return view_.isNull();
  }));
  EXPECT_FALSE(pickerCheckModel().getCheckState(QStringLiteral("11")));
}

TEST_F(PickerInvitations, ThreePeopleInvitedInPickingOrder) {
  VekoChatInviteMembersView* view = picker();
  pick(view, QStringLiteral("12"));
  pick(view, QStringLiteral("10"));
  pick(view, QStringLiteral("11"));
  auto done = start(view->complete());
  ASSERT_TRUE(settle([&] { return !sentLine().isEmpty(); }));
  EXPECT_EQ(roomChanges(), tixo::Json::array({record("12"), record("10"), record("11")}));
  EXPECT_EQ(sentLine(), getUserNameFromInfomation(me) +
                            QStringLiteral(" 님이 친구 3명을 초대했습니다.\n\n가온 정열 한별"));
  ASSERT_TRUE(settle([&] { return done->done(); }));
}

// A code the pool cannot find joins the member codes but gets no record:
// only the users found are sent and named.
TEST_F(PickerInvitations, ACodeNobodyAnswersForIsNotSent) {
  auto done = start(state->onInvitePersons({QStringLiteral("11"), QStringLiteral("999")}));
  ASSERT_TRUE(settle([&] { return !sentLine().isEmpty(); }));
  EXPECT_EQ(roomChanges(), tixo::Json::array({record("11")}));
  EXPECT_EQ(sentLine(), getUserNameFromInfomation(me) + QStringLiteral(" 님이 한별 님을 초대했습니다."));
  EXPECT_TRUE(chat->roomInfo()->memberCodes.contains(QStringLiteral("999")));
  ASSERT_TRUE(settle([&] { return done->done(); }));
}

}  // namespace
}  // namespace chatroom_test
