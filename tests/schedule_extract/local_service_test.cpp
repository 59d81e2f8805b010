// The local service's chat-completions stand-in, through the client's own
// request, and the whole walk against it: a sent text's marker is tapped,
// the meeting comes back as a schedule, and one save stores it.

#include "extract_fixture.h"

#include "api/http_schedule_helper.h"
#include "api/service_credential.h"
#include "schedule/schedule_edit_screen.h"
#include "schedule/schedule_list_screen.h"
#include "schedule/schedule_marker.h"
#include "state/openai_service.h"
#include "support/local_service_process.h"
#include "support/loopback_client.h"
#include "support/service_credentials.h"

#include <QDateTime>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>

namespace schedule_extract_test {
namespace {

// The stand-in judges "past" by the real clock: the client's clock is set
// to it here, and messages are written now.
qint64 realNowUs() { return QDateTime::currentMSecsSinceEpoch() * 1000; }

class StandIn : public ExtractTest {
 protected:
  void SetUp() override {
    ExtractTest::SetUp();
    service_ = std::make_unique<tixo::test::LocalServiceProcess>(data_.path());
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    tixo::api::test::pointApiAt(service_->port());
    qputenv("TIXO_CHAT_COMPLETIONS_URL",
            QStringLiteral("https://127.0.0.1:%1/v1/chat/completions").arg(service_->port()).toUtf8());
    tixo::settings().reload();
    clock_.setNowUs(realNowUs());
    // The signed-in member's calls present her credential.
    ASSERT_FALSE(tixo::test::actAs(data_.path(), kMe).isEmpty());
  }

  // The content the stand-in answers for a message written now.
  QString answerFor(const QString& text) {
    OpenAIService service;
    const OpenAIService::Answer answer = QCoro::waitFor(service.getChatGptResponseForVekoSchedule(
        tixo::DateTime::fromMicrosecondsSinceEpoch(realNowUs()).toLocal().toIso8601String(), text,
        QStringLiteral("text"), {}));
    EXPECT_FALSE(answer.failed) << answer.error.toStdString();
    return answer.text.value_or(QString());
  }

  // A public room of the service with the signed-in member; its code.
  QString roomWithMe() {
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/makechatroom2").arg(service_->port())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
    request.setRawHeader("Authorization", "Bearer " + tixo::api::serviceCredential().toLatin1());
    const auto made = tixo::test::fetch(
        request, "POST",
        "groupcode=3&roomname=room&interlocutors=%5B%7B%22usercode%22%3A%22" + kMe.toUtf8() + "%22%7D%5D");
    const Json answer = tixo::parseJson(made.body.toStdString());
    return answer.is_array() && !answer.empty() ? QString::number(answer[0].value("roomcode", qint64(0)))
                                                : QString();
  }

  QTemporaryDir data_;
  std::unique_ptr<tixo::test::LocalServiceProcess> service_;
};

TEST_F(StandIn, AnswersTheMessagesDatesAsEvents) {
  const Json one = tixo::parseJson(answerFor(QStringLiteral("3월 5일 오후 2시 회의")).toStdString());
  ASSERT_TRUE(one.is_array());
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0]["title"], "회의");
  EXPECT_TRUE(
      QString::fromStdString(one[0]["start"].get<std::string>()).endsWith(QStringLiteral("-03-05T14:00:00")));
  EXPECT_FALSE(one[0].contains("end"));  // no span in the text
  EXPECT_EQ(one[0]["textrange"]["text"], "3월 5일 오후 2시 회의");
  // Read by the client as a schedule of the message, starting next 5 March.
  const tixo::DateTime start =
      tixo::DateTime::parse(QString::fromStdString(one[0]["start"].get<std::string>()));
  EXPECT_TRUE(start.isAfter(tixo::DateTime::now()));

  const Json range = tixo::parseJson(
      answerFor(QStringLiteral("안내드립니다\n3월 5일 오후 2시~4시 학부모 상담")).toStdString());
  ASSERT_EQ(range.size(), 1u);
  EXPECT_EQ(range[0]["title"], "학부모 상담");
  EXPECT_TRUE(
      QString::fromStdString(range[0]["end"].get<std::string>()).endsWith(QStringLiteral("T16:00:00")));

  // Questions and texts without dates: the empty form the prompt asks for.
  EXPECT_EQ(answerFor(QStringLiteral("3월 5일 오후 2시에 회의할까요?")), QStringLiteral("{\"events\":[]}"));
  EXPECT_EQ(answerFor(QStringLiteral("안녕하세요")), QStringLiteral("{\"events\":[]}"));
}

TEST_F(StandIn, TakesAnyKeyAndRefusesWhatIsNoRequest) {
  OpenAIService service;
  service.setApiKey(QStringLiteral("any-key"));
  const OpenAIService::Answer answer = QCoro::waitFor(service.getChatGptResponseForVekoSchedule(
      QStringLiteral("2025-03-01T10:00:00.000"), QStringLiteral("안녕"), QStringLiteral("text"), {}));
  EXPECT_FALSE(answer.failed);

  QNetworkRequest request(
      QUrl(QStringLiteral("https://127.0.0.1:%1/v1/chat/completions").arg(service_->port())));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
  const auto refused = tixo::test::fetch(request, "POST", R"({"messages": []})");
  EXPECT_EQ(refused.status, 400);
  EXPECT_TRUE(tixo::parseJson(refused.body.toStdString())["error"].contains("message"));
}

TEST_F(StandIn, TheWalkFromASentTextToASavedSchedule) {
  // The newcomer's message, sent on 1 February (of next year, so that the
  // stand-in's real clock sees it ahead too), as the room holds it.
  const int year = tixo::DateTime::fromMicrosecondsSinceEpoch(realNowUs()).year() + 1;
  const tixo::DateTime sent = local(year, 2, 1, 10);
  clock_.setNowUs(sent.microsecondsSinceEpoch());
  ChatMessagePtr m = message(QStringLiteral("3월 5일 오후 2시 회의"));
  m->setUtctime(sent.toStoredString());
  // The room is one of the service's, with the member in it: a room's
  // schedules come from its members.
  m->roomcode = roomWithMe();
  ASSERT_FALSE(m->roomcode.isEmpty());
  // The bubble's start finds the date in the own text and shows the hint.
  tixo::schedule::schedule_extraction::startState(*m, *tixo::schedule::schedule_extraction::sharedParser(),
                                                  false);
  ASSERT_EQ(m->hasSchedule, std::optional<bool>(true));
  ASSERT_TRUE(tixo::schedule::schedule_marker::placementOf(*m, true, false).hintMarker);
  auto* marker = new ScheduleMarker(bubble);
  marker->bind(m, bubble);
  marker->show();
  EXPECT_EQ(marker->face().kind, tixo::schedule::schedule_marker::FaceKind::none);
  QTest::mouseClick(marker, Qt::LeftButton, {}, marker->rect().center());
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return topNames().last() == tixo::schedule::schedule_screens::kListScreen; }));

  auto* list = qobject_cast<VekoScheduleListScreen*>(nav->currentWidget());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->unsavedSchedules().size(), 1);
  const VekoSchedulePtr meeting = list->unsavedSchedules().first();
  EXPECT_EQ(meeting->title, QStringLiteral("회의"));
  EXPECT_EQ(meeting->start, local(year, 3, 5, 14));

  // Saved with the editor's one save.
  tixo::detach(list->_editSchedule(meeting), QStringLiteral("edit"));
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return qobject_cast<VekooScheduleEditScreen*>(nav->currentWidget()); }));
  tixo::detach(qobject_cast<VekooScheduleEditScreen*>(nav->currentWidget())->_submit(),
               QStringLiteral("save"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return meeting->id.has_value(); }));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return nav->currentWidget() == list; }));
  EXPECT_TRUE(tixo::test::waitUntil([&] { return list->unsavedSchedules().isEmpty(); }));
  EXPECT_EQ(list->messageSchedules().size(), 1);

  // The server holds it for the member.
  tixo::api::HttpScheduleHelper helper;
  const QList<VekoSchedulePtr> stored = QCoro::waitFor(helper.getChatSchedules2(std::nullopt, kMe));
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0]->title, QStringLiteral("회의"));
  EXPECT_EQ(stored[0]->parentCode, 101);
  EXPECT_EQ(stored[0]->originCode, m->roomcode.toLongLong());
  closeTop();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !m->isProcessing; }));
  EXPECT_EQ(marker->face().kind, tixo::schedule::schedule_marker::FaceKind::count);
}

}  // namespace
}  // namespace schedule_extract_test
