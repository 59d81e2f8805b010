#pragma once
// Shared fixture of the box card, box list and navigation frame tests: the
// school of SchoolFixture (teacher "7" of group G1, students, a guardian, a
// public room 101 and personal rooms 201 and 202), the box state holder over
// its real pools, a loopback API server for the box writes, and doubles for
// the box pools' synchronisation, the presence signal and the notices.
// Builders put boxes and answers into the pools.

#include "box_lists_support.h"

#include "box/editor/box_writes.h"
#include "box/lists/box_list_hooks.h"
#include "box/lists/box_list_screens.h"
#include "box/model/model_box_hooks.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_recivers.h"
#include "box/model/model_box_user_response.h"
#include "box/model/movable_box_model.h"
#include "foundation/debug_channels.h"
#include "foundation/settings.h"
#include "state/box_interface_provider.h"
#include "support/fake_http_server.h"
#include "support/screens.h"
#include "widgets/navigator.h"

#include <QStringList>
#include <QVariantMap>

namespace box_views_test {

using namespace box_lists_test;
using tixo::test::FakeAnswer;

inline BOX_INTERFACE_PROVIDER& holder() { return BOX_INTERFACE_INSTANCE(); }

// Runs the task on the event loop to its end (bounded) and gives its value.
template <typename T>
T run(QCoro::Task<T> task) {
  auto out = std::make_shared<std::optional<T>>();
  [[maybe_unused]] auto running = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> {
    T value = co_await t;
    *o = std::move(value);
  }(std::move(task), out);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return out->has_value(); }));
  return out->value_or(T{});
}

// A screen opened by name, as a recording factory saw it.
struct OpenedScreen {
  QString name;
  QVariantMap args;
};

class BoxViewsFixture : public SchoolFixture {
 protected:
  void SetUp() override {
    SchoolFixture::SetUp();
    server_.setDefaultAnswer(FakeAnswer::json("[]"));
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(server_.port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    tixo::settings().reload();
    holder().install();
    holder().clearPools();
    secondPersonal = makeRoom(QStringLiteral("202"), QStringLiteral("2"), {kMe, QStringLiteral("21")},
                              QStringLiteral("진로 상담"));
    secondPersonal->memberSort();
    app().addChatDataInPersonal(chatOf(secondPersonal), false);
    tixo::box::box_list_hooks::hooks().updateBoxPool =
        [this](QString group, QString user) -> QCoro::Task<QList<BoxMainPtr>> {
      syncs << group + QLatin1Char('/') + user;
      co_return syncAnswer;
    };
    tixo::box::box_list_hooks::hooks().announceScreen = [this](QString room) { announced << room; };
    tixo::box::box_list_hooks::hooks().notice = [this](QString text) { notices << text; };
    tixo::box::box_write_hooks::setSendBoxTask([this](QStringList& receivers, const tixo::Json& data) {
      tasks << QString::fromStdString(tixo::jsonText(data));
      Q_UNUSED(receivers);
    });
    tixo::box::box_write_hooks::setRefreshBoxPools([this](QString group, QString user) -> QCoro::Task<> {
      resyncs << group + QLatin1Char('/') + user;
      co_return;
    });
  }
  void TearDown() override {
    tixo::box::box_list_hooks::resetHooks();
    tixo::box::box_write_hooks::setSendBoxTask({});
    tixo::box::box_write_hooks::setRefreshBoxPools({});
    holder().clearPools();
    tixo::shell::setNavigator(nullptr);
  }

  // A box of the group in the own-box pool. users and rooms are its
  // receivers (resolved as a read does); items gives it that many text items.
  BoxMainPtr addBox(const QString& code, const QString& type, const QString& owner, const QString& title,
                    QStringList users = {}, QStringList rooms = {}, int items = 0, int minutesAgo = 0) {
    BoxMainPtr box = BoxMain::reset(kGroup, owner);
    box->boxCode = code;
    box->type = type;
    box->title = title;
    box->desc = QStringLiteral("안내 사항을 확인하고 답해 주세요.");
    box->status = QStringLiteral("WORKING");
    box->modifyDate = tixo::DateTime::parse(QStringLiteral("2025-03-05 01:00:00.000Z"))
                          .toLocal()
                          .subtract(std::chrono::minutes(minutesAgo));
    tixo::Json userlist = tixo::Json::array();
    for (const QString& u : users) userlist.push_back(u.toStdString());
    tixo::Json roomlist = tixo::Json::array();
    for (const QString& r : rooms) roomlist.push_back(r.toStdString());
    box->receivers = BoxReciversObject::fromJson(
        code,
        tixo::Json{{"groupcode", kGroup.toStdString()}, {"userlist", userlist}, {"roomlist", roomlist}});
    for (int i = 0; i < items; ++i) {
      box->contents.append(tixo::Json{{"type", "text"},
                                      {"name", QStringLiteral("항목%1").arg(i).toStdString()},
                                      {"pageindex", 1},
                                      {"index", i},
                                      {"parentindex", -1},
                                      {"value", ""}});
    }
    holder().userBoxPool.append(box);
    return box;
  }

  // An answer of user to the box in the answer pool.
  BoxUserResponsePtr addAnswer(const QString& resCode, const BoxMainPtr& box, const QString& user,
                               const QString& status) {
    BoxUserResponsePtr r = BoxUserResponse::reset(resCode, kGroup, box->userCode, user, box->boxCode);
    r->status = status;
    r->modifyDate = box->modifyDate;
    holder().userRCVBoxPool.append(r);
    return r;
  }

  // Records what the lists open by name (instead of the placeholders).
  void recordScreens() {
    for (const char* name :
         {tixo::box::box_list_screens::kCheckView, tixo::box::box_list_screens::kFillInView,
          tixo::box::box_list_screens::kEditView, tixo::box::box_list_screens::kFormView}) {
      const QString screen = QString::fromLatin1(name);
      tixo::test::registerScreenNamed(screen, [this, screen](const QVariantMap& args) {
        opened.append({screen, args});
        auto* w = new QWidget;
        w->setObjectName(screen);
        return w;
      });
    }
  }

  tixo::test::FakeHttpServer server_;
  RoomMainPtr secondPersonal;
  QStringList syncs;
  QList<BoxMainPtr> syncAnswer;
  QStringList announced;
  QStringList notices;
  QStringList tasks;
  QStringList resyncs;
  QList<OpenedScreen> opened;
};

}  // namespace box_views_test
