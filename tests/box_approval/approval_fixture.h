#pragma once
// The approval workflow against a loopback fake API server: a teacher ("7")
// sent an approval form box whose sequence is approver "8" (signed in) and
// a position not chosen yet; the box holder has the owner's answer open on
// the check screen's state. The server answers the answer and field writes,
// the support user's rooms and stores; the socket notices, the dialogs and
// the pool syncs are recorded.

#include "box/check/approval_rules.h"
#include "box/check/check_hooks.h"
#include "box/check/response_check_state.h"
#include "box/editor/box_writes.h"
#include "box_pool/box_pool_fixture.h"
#include "models/model_group.h"
#include "state/admin_central_provider.h"
#include "state/veko_interface_provider.h"
#include "support/dialogs.h"

#include <QRegularExpression>

namespace box_approval_test {

using namespace box_pool_test;

inline const QString kOwner = QStringLiteral("7");
inline const QString kApprover = QStringLiteral("8");
inline const QString kNext = QStringLiteral("9");
inline const QString kBoxCode = QStringLiteral("601");
inline const QString kTitle = QStringLiteral("교외체험학습 신청서");
inline const std::string kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";

inline UserPtr person(const QString& code, const QString& name, const QString& type) {
  return std::make_shared<User>(
      User::Init{.groupCode = kGroup, .userCode = code, .userName = name, .userType = type});
}

inline Json itemMap(const char* type, const char* name, int index, int parent, double px, double py) {
  MovableBoxData d;
  d.type = QString::fromUtf8(type);
  d.name = QString::fromUtf8(name);
  d.index = index;
  d.parentIndex = parent;
  d.px = px;
  d.py = py;
  d.width = 200;
  d.height = 100;
  return d.toJson();
}

// The owner's answer entries: the name filled, the slots as given.
inline QList<Json> ownerEntries(const QList<Json>& slotValues) {
  QList<Json> out{
      Json{{"pageindex", 1}, {"index", 0}, {"parentindex", -1}, {"name", "이름"}, {"value", "김하늘"}},
      Json{{"pageindex", 1}, {"index", 1}, {"parentindex", -1}, {"name", "결재"}, {"value", nullptr}}};
  for (qsizetype i = 0; i < slotValues.size(); ++i)
    out << Json{{"pageindex", 1},
                {"index", 2 + i},
                {"parentindex", 1},
                {"name", "결재" + std::to_string(i + 1)},
                {"value", slotValues[i]}};
  return out;
}

struct SentSignal {
  Json message;
  int requestsBefore = 0;  // what the server had received when it went out
};

class ApprovalTest : public BoxPoolTest {
 protected:
  void SetUp() override {
    BoxPoolTest::SetUp();
    VEKO_INTERFACE_PROVIDER& v = VEKO_INTERFACE_INSTANCE();
    v.install();
    for (const UserPtr& u : {person(kOwner, QStringLiteral("김하늘"), QStringLiteral("1")),
                             person(kApprover, QStringLiteral("박지훈"), QStringLiteral("1")),
                             person(kNext, QStringLiteral("오세진"), QStringLiteral("1")),
                             person(QStringLiteral("5"), QStringLiteral("정교감"), QStringLiteral("1")),
                             person(QStringLiteral("6"), QStringLiteral("이서준"), QStringLiteral("2")),
                             person(QStringLiteral("1"), QStringLiteral("벤지기"), QStringLiteral("1"))})
      v.userPool.append(u);
    v.userGroups = {std::make_shared<GroupMain>(kGroup, QStringLiteral("데모중학교"), QString(), QString(),
                                                false, false,
                                                GroupMain::Options{.type = GroupType::SCH_MIDDLE})};
    signInAs(kApprover);
    tixo::models::model_hooks::setPickUserFromPool([](const QString& g, const QString& u, bool withRetired) {
      return VEKO_INTERFACE_INSTANCE().PickUserFromPool(g, u, withRetired);
    });

    tixo::box::box_write_hooks::setSendBoxTask([this](QStringList& receivers, const Json& data) {
      tasks << QString::fromStdString(tixo::jsonText(data));
      Q_UNUSED(receivers);
    });
    tixo::box::box_write_hooks::setRefreshBoxPools([](QString, QString) -> QCoro::Task<> { co_return; });
    tixo::box::box_check_hooks::setSyncBoxPools([this](QString, QString) -> QCoro::Task<bool> {
      ++syncs;
      co_return false;
    });
    // The screen's alerts stand in this window and are answered through
    // their button.
    window.resize(1000, 800);
    window.show();
    tixo::box::box_check_hooks::setMarkResponseStatus(
        [](BoxUserResponsePtr, QString) -> QCoro::Task<bool> { co_return true; });
    tixo::box::box_check_hooks::setFetchResponses([](BoxMainPtr) -> QCoro::Task<> { co_return; });
    tixo::box::box_check_hooks::setSendSignal([this](Json message) -> QCoro::Task<bool> {
      signals_ << SentSignal{std::move(message), server_.requestCount()};
      co_return true;
    });
    answerWrites();
  }

  void TearDown() override {
    state.reset();
    tixo::box::box_write_hooks::setSendBoxTask({});
    tixo::box::box_write_hooks::setRefreshBoxPools({});
    tixo::box::box_check_hooks::setSyncBoxPools({});
    tixo::box::box_check_hooks::setMarkResponseStatus({});
    tixo::box::box_check_hooks::setFetchResponses({});
    tixo::box::box_check_hooks::setSendSignal({});
    tixo::models::model_hooks::setPickUserFromPool({});
    ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes.clear();
    VEKO_INTERFACE_INSTANCE().userPool.clear();
    VEKO_INTERFACE_INSTANCE().userGroups.clear();
    BoxPoolTest::TearDown();
  }

  void signInAs(const QString& code) {
    me_ = VEKO_INTERFACE_INSTANCE().PickUserFromPool(kGroup, code);
    VEKO_INTERFACE_INSTANCE().userinfo = me_;
    tixo::models::model_hooks::setLoggedInUser([me = me_] { return me; });
  }

  // Answers the writes as the server does: the answer store with its code
  // (a new one for a temporary code), field updates accepted, the support
  // user's rooms made anew per recipient, stores with growing codes.
  void answerWrites() {
    auto next = std::make_shared<int>(701);
    server_.setResponder("/setboxresponse", [next](const RecordedRequest& r) {
      const QString code = fieldValue(fieldsOf(r), QStringLiteral("rescode"));
      const QString stored = code.startsWith(QStringLiteral("temporary")) ? QString::number((*next)++) : code;
      return FakeAnswer::json(
          QStringLiteral(R"([{"code":"%1","tempcode":"%2"}])").arg(stored, code).toUtf8());
    });
    server_.setResponder("/updatebox", [](const RecordedRequest&) {
      return FakeAnswer::json(R"([{"boxcode":"601","result":"updated"}])");
    });
    server_.setAnswer("/getprivateroom", FakeAnswer::json(R"([{"roomcode":"0"}])"));
    server_.setResponder("/makechatroom", [](const RecordedRequest& r) {
      const Json info = Json::parse(
          fieldValue(fieldsOf(r), QStringLiteral("private_information")).toStdString(), nullptr, false);
      return FakeAnswer::json(QByteArray("90") + QByteArray::fromStdString(info.value("usercode2", "")));
    });
    auto stored = std::make_shared<int>(5001);
    server_.setResponder("/setchatonly", [stored](const RecordedRequest& r) {
      const QByteArray temp = fieldValue(fieldsOf(r), QStringLiteral("tempcode")).toUtf8();
      return FakeAnswer::json("[{\"tempcode\":\"" + temp + "\",\"code\":" + QByteArray::number((*stored)++) +
                              ",\"utctime\":\"2024-05-01 09:00:00.000Z\"}]");
    });
  }

  // The box with the given sequence and the owner's and the approvers'
  // answers, pooled; slot values of the owner's answer as given.
  // Approvers hold an answer unless answering names who does.
  void makeBox(QStringList sequence, QList<Json> slotValues, QStringList forward = {},
               std::optional<QStringList> answering = std::nullopt) {
    box = BoxMain::reset(kGroup, kOwner);
    box->boxCode = kBoxCode;
    box->type = QStringLiteral("FORM_BOXMESSAGE");
    box->title = kTitle;
    box->status = QStringLiteral("WORKING");
    box->hasApproval = true;
    box->approvalSequence = sequence;
    box->forwardSequence = forward;
    box->contents = {itemMap("text", "이름", 0, -1, 100, 100), itemMap("approval", "결재", 1, -1, 600, 100)};
    for (qsizetype i = 0; i < slotValues.size(); ++i)
      box->contents << itemMap("signature", "결재", int(2 + i), 1, 20 + 100 * double(i), 20);
    box->receivers.groupCode = kGroup;
    box->receivers.boxCode = kBoxCode;
    QList<BoxUserResponsePtr> answers;
    auto owner = BoxUserResponse::reset(QStringLiteral("101"), kGroup, kOwner, kOwner, kBoxCode);
    owner->status = QStringLiteral("DONE");
    owner->response = ownerEntries(slotValues);
    answers << owner;
    int code = 102;
    for (const QString& a : sequence) {
      if (a == QLatin1String("UNDEFINED") || a == kOwner || (answering && !answering->contains(a))) continue;
      bool held = false;
      for (const BoxUserResponsePtr& r : answers) held = held || r->userCode == a;
      if (held) continue;
      auto r = BoxUserResponse::reset(QString::number(code++), kGroup, kOwner, a, kBoxCode);
      r->status = QStringLiteral("READ");
      answers << r;
    }
    holder().setUserBoxPool({box});
    holder().addAllUserRCVBoxPool(answers);
    box->getResponsesFromPool();
    server_.setAnswer("/getboxbycode", FakeAnswer::json(listOf({box->toJson()})));
  }

  // The check screen of the signed-in member with the owner's answer open.
  void openScreen() {
    state = std::make_unique<ResponseCheckState>(ResponseCheckState::Params{{}, box, {}, false});
    state->setDialogContext(&window);
    state->initState();
    run(state->openBoxUserResponse(box->getResponsesByUserCode(kOwner)));
  }

  // The slots of the open document, in order.
  QList<MovableBoxDataPtr> slotItems() const {
    const MovableBoxDataPtr node = holder().getApprovalNode();
    return node ? holder().getChildrens(node->index) : QList<MovableBoxDataPtr>{};
  }
  void sign(qsizetype position) { slotItems().at(position)->value = kSvg; }
  void pick(const QString& code) {
    state->onApprovalTargetSelected(Json{{"usercodes", Json::array({(kGroup + "_" + code).toStdString()})}});
  }

  // The writes in order of arrival: path and, for answers, the user, for
  // field updates the changed field and its value.
  QStringList writes() const {
    QStringList out;
    for (const RecordedRequest& r : server_.requests()) {
      if (r.path == "/setboxresponse") {
        const auto f = fieldsOf(r);
        out << QStringLiteral("answer %1 %2").arg(fieldValue(f, "usercode"), fieldValue(f, "status"));
      } else if (r.path == "/updatebox") {
        const Json body = jsonOf(r);
        const Json& res = body.at(0).at("res");
        for (const char* key : {"status", "properties"})
          if (res.contains(key)) out << QStringLiteral("box %1").arg(QString::fromUtf8(key));
      } else if (r.path == "/setchatonly") {
        out << QStringLiteral("store %1").arg(fieldValue(fieldsOf(r), "roomcode"));
      }
    }
    return out;
  }
  Json answerSent(const QString& user) const {
    for (const RecordedRequest& r : server_.requests())
      if (r.path == "/setboxresponse" && fieldValue(fieldsOf(r), "usercode") == user)
        return Json::parse(fieldValue(fieldsOf(r), "response").toStdString(), nullptr, false);
    return Json();
  }
  QStringList storedTexts() const {
    QStringList out;
    for (const RecordedRequest& r : server_.requestsTo("/setchatonly"))
      out << fieldValue(fieldsOf(r), "message");
    return out;
  }
  QList<Json> mcm() const {
    QList<Json> out;
    for (const SentSignal& s : signals_) out << s.message;
    return out;
  }
  bool waitForSignals(int n) {
    return tixo::test::waitUntil([&] { return signals_.size() >= n; }, tixo::test::kWaitBound);
  }
  // Lets what the step started without waiting run out.
  void drain() {
    tixo::test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
  }

  BoxMainPtr box;
  std::unique_ptr<ResponseCheckState> state;
  QStringList tasks;
  QWidget window;
  tixo::test::DialogAnswerer dialogs;
  // The texts of the alerts shown so far.
  QStringList alerts() const { return dialogs.texts(); }
  QList<SentSignal> signals_;
  int syncs = 0;
};

}  // namespace box_approval_test
