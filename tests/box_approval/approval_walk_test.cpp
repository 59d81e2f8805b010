// The walk against the real localservice and its demonstration data: the
// demo teacher's approval form "교외체험학습 신청서" goes to the other
// teacher, who opens it from its card among the received boxes of the box
// message page (a double tap, as on the box window's page), picks the vice
// principal as the next approver, presses "승인" before signing (the alert,
// closed with its "확인", and the screen works on), signs his slot on the
// shipped pad (drawn, then its "저장") and approves; the vice principal
// opens it the same way, finds the first slot still signed, signs the last
// one and approves; the box ends "APPROVED", the check screen's badge and
// the form's card read "결재 완료", and the support user's notices stand in its one-to-one rooms
// with the next approver and with the teacher. Beside it, the service's
// approval rights.

#include "box/answer/box_answer_hooks.h"
#include "box/answer/box_input_item.h"
#include "box/answer/signature_panel.h"
#include "box/check/approval_panels.h"
#include "box/check/approval_rules.h"
#include "box/check/check_hooks.h"
#include "box/check/check_install.h"
#include "box/check/response_check_view.h"
#include "box/editor/box_writes.h"
#include "box/lists/box_card_widget.h"
#include "box/lists/box_friend_list.h"
#include "box/lists/layout_box_message_list_view.h"
#include "state/box_interface_provider.h"
#include "state/model_box_sync.h"

#include "api/http_box_helper.h"
#include "api/http_chat_helper.h"
#include "api/http_helper.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "models/model_group.h"
#include "models/model_user_hooks.h"
#include "state/admin_central_provider.h"
#include "state/veko_interface_provider.h"
#include "support/dialogs.h"
#include "support/local_service_process.h"
#include "support/pointer.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "support/sign_in.h"
#include "support/wait.h"
#include "support/work_in_flight.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <exception>

using namespace std::chrono_literals;
using tixo::Json;

namespace {

const QString kTitle = QStringLiteral("교외체험학습 신청서");
const QString kApprovalDone = QStringLiteral("결재 완료");

// The status a box's card shows on the message page (empty without a card).
QString cardStatus(LayoutBoxMessageListView& page, const QString& boxCode) {
  QApplication::processEvents();
  for (const QList<QPointer<QWidget>>& cards : {page.receivedCards(), page.sentCards()})
    for (const QPointer<QWidget>& w : cards)
      if (auto* c = qobject_cast<BoxCardWidget*>(w.data()); c && c->box() && c->box()->boxCode == boxCode)
        return c->status().text;
  return QString();
}

template <typename T>
T run(QCoro::Task<T> task) {
  auto out = std::make_shared<std::optional<T>>();
  auto failed = std::make_shared<bool>(false);
  [[maybe_unused]] auto running = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o,
                                     std::shared_ptr<bool> f) -> QCoro::Task<> {
    try {
      *o = co_await std::move(t);
    } catch (const std::exception&) {
      *f = true;
    }
  }(std::move(task), out, failed);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return out->has_value() || *failed; }, tixo::test::kWaitBound));
  EXPECT_FALSE(*failed);
  return out->has_value() ? std::move(**out) : T{};
}

QString screenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  return dir;
}

// The check screen as the box message page shows it over its list.
struct CheckScreen {
  std::unique_ptr<LayoutBoxMessageListView> page;
  LayoutBoxResponseCheckView* view = nullptr;
  explicit operator bool() const { return view != nullptr; }
  LayoutBoxResponseCheckView* operator->() const { return view; }
  LayoutBoxResponseCheckView& operator*() const { return *view; }
  LayoutBoxResponseCheckView* get() const { return view; }
};

class ApprovalWalk : public ::testing::Test {
 protected:
  // A screen that opens as the navigator's placeholder fails the walk.
  tixo::test::FailOnPlaceholder failOnPlaceholder_;

  void SetUp() override {
    service_ = std::make_unique<tixo::test::LocalServiceProcess>(data_.path(), true);
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(service_->port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    tixo::settings().reload();
    BOX_INTERFACE_PROVIDER::instance().install();
    VEKO_INTERFACE_INSTANCE().install();
    tixo::box::box_check::installBoxCheckScreens();
    // The socket notices are recorded; their messages go to the server.
    tixo::box::box_check_hooks::setSendSignal([this](Json message) -> QCoro::Task<bool> {
      notices_ << message;
      co_return true;
    });
    tixo::box::box_write_hooks::setSendBoxTask([](QStringList&, const Json&) {});
    // The slots are signed on the shipped pad.
    tixo::box::signature_panel::install();
  }
  void TearDown() override {
    tixo::box::box_check_hooks::setSendSignal({});
    tixo::box::box_write_hooks::setSendBoxTask({});
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::models::model_hooks::setPickUserFromPool({});
  }

  // Logs in as the demo member, with the school's members (and the support
  // user) in the pool and the box pools of that member.
  UserPtr signIn(const QString& email) {
    // The previous member's client is done before the next one signs in on
    // this process: nothing of hers goes out with the next credential.
    EXPECT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
    tixo::api::HttpHelper helper;
    const QList<UserPtr> login = tixo::test::signInByEmail(email, QStringLiteral("demo1234"));
    EXPECT_FALSE(login.isEmpty()) << email.toStdString();
    if (login.isEmpty()) return {};
    const UserPtr account = login.first();
    tixo::models::model_hooks::setLoggedInUser([account] { return account; });
    const QList<GroupMainPtr> groups = run(helper.getGroup(login.first()->userCode));
    EXPECT_FALSE(groups.isEmpty());
    if (groups.isEmpty()) return {};
    school_ = groups.first()->groupCode;
    VEKO_INTERFACE_PROVIDER& v = VEKO_INTERFACE_INSTANCE();
    v.userPool.clear();
    for (const UserPtr& m : run(helper.getGroupUsers(school_, QStringLiteral("walk"), QString())))
      v.userPool.append(m);
    v.userPool.append(VEKO_INTERFACE_PROVIDER::supportUser(school_));
    v.userGroups = groups;
    v.setCurrentGroupInfo(groups.first());
    UserPtr me = v.PickUserFromPool(school_, login.first()->userCode);
    v.userinfo = me;
    tixo::models::model_hooks::setLoggedInUser([me] { return me; });
    tixo::models::model_hooks::setPickUserFromPool([](const QString& g, const QString& u, bool retired) {
      return VEKO_INTERFACE_INSTANCE().PickUserFromPool(g, u, retired);
    });
    BOX_INTERFACE_PROVIDER::instance().clearPools();
    run(tixo::box::model::model_box_main::updateBoxPool(school_, me->userCode));
    return me;
  }

  // The approval form in the pool, once its owner's answer is there too.
  BoxMainPtr approvalBox() {
    BoxMainPtr found;
    tixo::test::waitUntil(
        [&] {
          for (const BoxMainPtr& b : BOX_INTERFACE_PROVIDER::instance().userBoxPool.list()) {
            if (!b || b->title != kTitle) continue;
            b->getResponsesFromPool();
            if (!b->getResponsesByUserCode(b->userCode).isEmpty()) found = b;
          }
          return found != nullptr;
        },
        tixo::test::kWaitBound);
    return found;
  }

  UserPtr member(const QString& name) {
    for (const UserPtr& u : VEKO_INTERFACE_INSTANCE().userPool.list())
      if (u && u->userName == name) return u;
    return {};
  }

  // The box message page at that width, as the box window's rail opens it;
  // the approval form's card under the received boxes, once the page lists
  // it, opens the check screen with a double tap, as the approver opens it;
  // then waits for the approver's turn over the loaded page.
  CheckScreen openCheckScreen(const QString& boxCode, int width) {
    CheckScreen out;
    out.page = std::make_unique<LayoutBoxMessageListView>(BoxPageType::boxMessage);
    out.page->resize(width, 820);
    out.page->show();
    BoxCardWidget* card = nullptr;
    EXPECT_TRUE(tixo::test::waitUntil([&] {
      card = nullptr;
      for (const QPointer<QWidget>& w : out.page->receivedCards())
        if (auto* c = qobject_cast<BoxCardWidget*>(w.data()); c && c->box() && c->box()->boxCode == boxCode)
          card = c;
      return card != nullptr && card->isVisible();
    })) << "the approval form's card is not among the received boxes";
    if (!card) return out;
    QTest::mouseDClick(card, Qt::LeftButton);
    out.view = qobject_cast<LayoutBoxResponseCheckView*>(out.page->coverView());
    EXPECT_TRUE(out.view) << "the card's double tap opened no check screen";
    if (!out.view) return out;
    EXPECT_TRUE(tixo::test::waitUntil(
        [&] { return out.view->state()->isMyApprovalTurn && approvalControl(*out.view) != nullptr; },
        tixo::test::kWaitBound));
    return out;
  }

  static BoxInputItem_static* approvalControl(LayoutBoxResponseCheckView& view) {
    QApplication::processEvents();
    if (!view.pageView()) return nullptr;
    for (BoxInputItem_static* c : view.pageView()->items())
      if (c->item()->type == QLatin1String("approval") && c->children().size() == 2) return c;
    return nullptr;
  }

  static void save(QWidget* w, const QString& name) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    w->grab().save(screenDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
  }

  // Signs the slot at the position in the pad and presses "승인".
  void signAndApprove(LayoutBoxResponseCheckView& view, int position) {
    ResponseCheckState* s = view.state();
    BoxInputItem_static* approval = approvalControl(view);
    ASSERT_TRUE(approval);
    ASSERT_EQ(s->approvalSlotOnTurn(), position);
    QPointer<BoxInputItem_static> slot = approval->children().at(position);
    EXPECT_TRUE(slot->options().isEditable);
    EXPECT_FALSE(approval->children().at(1 - position)->options().isEditable);
    const qsizetype index = slot->item()->index;
    // The pointer is over the page (its workspace on) when it taps the slot.
    QWidget* page = view.pageView();
    QEnterEvent entering(QPointF(10, 10), QPointF(10, 10), page->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(page, &entering);
    ASSERT_TRUE(BOX_INTERFACE_PROVIDER::instance().workSpaceOn());
    QTest::mouseClick(slot, Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([] {
      QDialog* front = tixo::test::frontDialog();
      return front && front->objectName() == QLatin1String("signature_dialog");
    }));
    // The pad's layer covers the page: the pointer leaves it, the workspace
    // goes off and the screen lays itself out again while the pad is open.
    QEvent leaving(QEvent::Leave);
    QApplication::sendEvent(page, &leaving);
    EXPECT_FALSE(BOX_INTERFACE_PROVIDER::instance().workSpaceOn());
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_TRUE(slot) << "the slot being signed outlived the layout";
    auto* pad = tixo::test::frontDialog()->findChild<SignaturePad*>();
    ASSERT_NE(pad, nullptr);
    tixo::test::drawStroke(pad, {QPoint(30, 80), QPoint(140, 20), QPoint(260, 120), QPoint(420, 50)});
    save(&view, QStringLiteral("approval_walk_signing_%1").arg(position));
    ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("저장")));
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      return tixo::box::box_approval::isSigned(*BOX_INTERFACE_PROVIDER::instance().boxes.at(index));
    }));
    EXPECT_TRUE(slot) << "the slot that was signed is still on the page";
    pressApprove(view);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !s->isMyApprovalTurn && !s->isProcessing; },
                                      tixo::test::kWaitBound));
  }

  static void pressApprove(LayoutBoxResponseCheckView& view) {
    auto* approve = view.findChild<QAbstractButton*>(QStringLiteral("approveButton"));
    ASSERT_TRUE(approve);
    QTest::mouseClick(approve, Qt::LeftButton);
  }

  // The support user's messages the member finds in his rooms.
  QStringList guardMessages(const QString& usercode) {
    tixo::api::HttpChatHelper chat;
    QStringList out;
    for (const ChatMessagePtr& m :
         run(chat.getChat(QStringLiteral("0"), usercode, false, false, false, false)))
      if (m && m->usercode == QLatin1String("1")) out << m->message;
    return out;
  }

  QTemporaryDir data_;
  std::unique_ptr<tixo::test::LocalServiceProcess> service_;
  QString school_;
  QList<Json> notices_;
};

TEST_F(ApprovalWalk, TheFormGoesFromTheTeacherThroughTwoApproversToApproved) {
  // The other teacher, the first approver.
  const UserPtr first = signIn(QStringLiteral("teacher2@demo.tixo"));
  ASSERT_TRUE(first);
  const UserPtr vice = member(QStringLiteral("오세진"));
  const UserPtr teacher = member(QStringLiteral("김하늘"));
  ASSERT_TRUE(vice && teacher);
  BoxMainPtr box = approvalBox();
  ASSERT_TRUE(box) << "no approval form with its owner's answer in the approver's pool";
  const QString boxCode = box->boxCode;
  EXPECT_EQ(box->approvalSequence, (QStringList{first->userCode, QStringLiteral("UNDEFINED")}));
  {
    auto view = openCheckScreen(boxCode, 1000);
    ASSERT_TRUE(view);
    ResponseCheckState* s = view->state();
    EXPECT_EQ(s->nextApproverCode, QStringLiteral("UNDEFINED"));
    ASSERT_TRUE(s->showsNextApproverHandle());
    // The handle opens the picker of the next approver.
    auto* handle = view->findChild<QWidget*>(QStringLiteral("nextApproverHandle"));
    ASSERT_TRUE(handle);
    QTest::mouseClick(handle, Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil(
        [&] {
          auto* panel = view->findChild<tixo::box::box_check::ApprovalTargetPanel*>();
          return panel && panel->isVisible() && panel->picker()->isStarted();
        },
        tixo::test::kWaitBound));
    BoxShareToFriendView* picker = view->findChild<tixo::box::box_check::ApprovalTargetPanel*>()->picker();
    // Staff only, without himself and the owner.
    QStringList offered;
    for (const UserPtr& u : picker->wholeData()) offered << u->userCode;
    EXPECT_TRUE(offered.contains(vice->userCode));
    EXPECT_FALSE(offered.contains(first->userCode));
    EXPECT_FALSE(offered.contains(teacher->userCode));
    for (const UserPtr& u : picker->wholeData()) EXPECT_EQ(u->userType, QStringLiteral("1"));
    picker->pick(vice);
    EXPECT_EQ(ADMIN_CENTRAL_PROVIDER::instance().getCurrentBoxReciversObject(school_).userCodeList,
              (QStringList{vice->userCode}));
    save(view.get(), QStringLiteral("approval_walk_picker_1000"));

    // "승인" before signing: the alert, and once it is closed the screen
    // works on.
    pressApprove(*view);
    const std::optional<tixo::test::SeenDialog> refused = tixo::test::waitForDialog();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, QStringLiteral("서명을 입력이 확인되지 않았습니다."));
    save(view.get(), QStringLiteral("approval_walk_unsigned_1000"));
    ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !view->state()->isProcessing; }));
    EXPECT_TRUE(view->state()->isMyApprovalTurn);
    EXPECT_TRUE(tixo::test::waitForNoDialog());

    signAndApprove(*view, 0);
    save(view.get(), QStringLiteral("approval_walk_passed_1000"));
    view->state()->exitEditEnvironment();
  }
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !notices_.isEmpty(); }, tixo::test::kWaitBound));
  EXPECT_EQ(notices_[0]["receivers"], Json::array({"1", vice->userCode.toStdString()}));

  // The vice principal, the last approver.
  ASSERT_TRUE(signIn(QStringLiteral("vice@demo.tixo")));
  box = approvalBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->approvalSequence, (QStringList{first->userCode, vice->userCode}));
  {
    for (int width : {390, 700}) {
      auto narrow = openCheckScreen(boxCode, width);
      ASSERT_TRUE(narrow);
      save(narrow.get(), QStringLiteral("approval_walk_turn_%1").arg(width));
      narrow->state()->exitEditEnvironment();
    }
    auto view = openCheckScreen(boxCode, 1000);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->state()->nextApproverCode, QStringLiteral("NONE"));
    EXPECT_FALSE(view->state()->showsNextApproverHandle());
    // The first approver's slot keeps his signature now that the box has
    // gone on to the vice principal: it shows the drawing, not its name.
    BoxInputItem_static* approval = approvalControl(*view);
    ASSERT_TRUE(approval);
    EXPECT_TRUE(tixo::box::box_approval::isSigned(*approval->children().at(0)->item()));
    EXPECT_TRUE(approval->children().at(0)->shownText().isEmpty());
    EXPECT_FALSE(tixo::box::box_approval::isSigned(*approval->children().at(1)->item()));
    save(view.get(), QStringLiteral("approval_walk_turn_1000"));
    signAndApprove(*view, 1);
    const BoxMainPtr& approved = view->state()->boxMain();
    ASSERT_TRUE(approved && approved->approvalInfo);
    EXPECT_EQ(approved->approvalInfo->approval_status, QStringLiteral("DONE"));
    // The window reads it: the badge over the page says the approval is
    // done, and both slots show their signatures.
    EXPECT_TRUE(tixo::test::waitUntil(
        [&] { return view->pageView() && tixo::test::showsText(view->pageView(), kApprovalDone); },
        tixo::test::kWaitBound))
        << tixo::test::shownTexts(view->pageView()).join(u',').toStdString();
    approval = approvalControl(*view);
    ASSERT_TRUE(approval);
    for (BoxInputItem_static* slot : approval->children()) {
      EXPECT_TRUE(tixo::box::box_approval::isSigned(*slot->item()));
      EXPECT_TRUE(slot->shownText().isEmpty());
    }
    save(view.get(), QStringLiteral("approval_walk_approved_1000"));
    view->state()->exitEditEnvironment();
    // Back on the list, the form's card reads the same.
    EXPECT_TRUE(tixo::test::waitUntil([&] { return cardStatus(*view.page, boxCode) == kApprovalDone; },
                                      tixo::test::kWaitBound))
        << cardStatus(*view.page, boxCode).toStdString();
    save(view.page.get(), QStringLiteral("approval_walk_approved_list_1000"));
  }
  ASSERT_TRUE(tixo::test::waitUntil([&] { return notices_.size() >= 2; }, tixo::test::kWaitBound));
  EXPECT_EQ(notices_[1]["receivers"], Json::array({"1", teacher->userCode.toStdString()}));

  // What the server holds: the box approved, both slots of the owner's
  // answer signed, both approvers done.
  tixo::api::HttpBoxHelper boxes;
  const QList<BoxMainPtr> held = run(boxes.getBoxByCode(boxCode, QString(), teacher->userCode));
  ASSERT_EQ(held.size(), 1);
  EXPECT_EQ(held[0]->status.value_or(QString()), QStringLiteral("APPROVED"));
  run(held[0]->getResponses(true, false));
  for (const QString& code : {first->userCode, vice->userCode}) {
    const QList<BoxUserResponsePtr> answers = held[0]->getResponsesByUserCode(code);
    ASSERT_FALSE(answers.isEmpty()) << code.toStdString();
    EXPECT_EQ(answers.first()->status, QStringLiteral("DONE"));
  }
  const QList<BoxUserResponsePtr> owner = held[0]->getResponsesByUserCode(teacher->userCode);
  ASSERT_FALSE(owner.isEmpty());
  int signedSlots = 0;
  for (const Json& e : owner.first()->response)
    if (e.value("parentindex", -1) == 1 && e.value("value", Json()).is_string()) ++signedSlots;
  EXPECT_EQ(signedSlots, 2);

  // The notices stand in the support user's rooms.
  EXPECT_EQ(guardMessages(vice->userCode),
            (QStringList{QStringLiteral("결재요청이 도착했습니다.\n") + kTitle}));
  EXPECT_TRUE(
      guardMessages(teacher->userCode).contains(kTitle + QStringLiteral("의 결재가 완료되었습니다.")));
}

TEST_F(ApprovalWalk, TheServiceLetsOnlyTheRightPeopleSignAndDecide) {
  const UserPtr first = signIn(QStringLiteral("teacher2@demo.tixo"));
  ASSERT_TRUE(first);
  const UserPtr vice = member(QStringLiteral("오세진"));
  ASSERT_TRUE(vice);
  BoxMainPtr box = approvalBox();
  ASSERT_TRUE(box);
  tixo::api::HttpBoxHelper boxes;
  const auto result = [](const std::optional<Json>& answer) {
    return answer && answer->is_array() && !answer->empty() ? answer->at(0).value("result", "")
                                                            : std::string("none");
  };

  // Nobody completes a box whose slots are not all signed.
  EXPECT_EQ(result(run(boxes.updateBox({box}, QStringLiteral("status"), QStringLiteral("APPROVED")))),
            "forbidden");
  // An approver fills the open position, never another's.
  BoxMainPtr changed = BoxMain::fromJson(box->toJson());
  changed->approvalSequence = {vice->userCode, QStringLiteral("UNDEFINED")};
  EXPECT_EQ(result(run(boxes.updateBox({changed}, QStringLiteral("properties"),
                                       QString::fromStdString(changed->propertiesText())))),
            "forbidden");

  // His signature goes into his own slot only.
  BoxUserResponsePtr mine = box->getResponsesByUserCode(first->userCode).first();
  mine->response = {Json{{"signature_usercode", first->userCode.toStdString()},
                         {"pageindex", 1},
                         {"index", 3},
                         {"parentindex", 1},
                         {"name", "결재2"},
                         {"value", "<svg/>"}}};
  EXPECT_FALSE(run(boxes.saveBoxResponse(mine)));
  mine->response[0]["index"] = 2;
  EXPECT_TRUE(run(boxes.saveBoxResponse(mine)));
  // A stored answer stays its author's.
  mine->userCode = vice->userCode;
  EXPECT_FALSE(run(boxes.saveBoxResponse(mine)));

  // Someone outside the sequence decides nothing.
  ASSERT_TRUE(signIn(QStringLiteral("vice@demo.tixo")));
  EXPECT_EQ(result(run(boxes.updateBox({box}, QStringLiteral("status"), QStringLiteral("REJECTED")))),
            "forbidden");
}

}  // namespace
