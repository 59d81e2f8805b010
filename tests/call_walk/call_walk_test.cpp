// Calls walked through the shipped program against `localservice --demo`
// (its API, socket relay and signaling relay), with two client processes:
// the demo teacher on the desktop and the demo student in the phone layout
// (the platform override; the permission prompts are a double, the push and
// the incoming-call screen the layers the program installs there).
//
// The teacher logs in from the start screen, opens her school, the class
// room, its member list from the room's title and the student's tile, and
// places a voice or a video call with the profile's call entry. The relay
// pushes the call to the student's connection and the student's program
// rings: its incoming-call sheet names the teacher.
//
// - Answered (voice, and video): the student taps accept; each side must
//   hear the other's test tone (440 Hz the teacher, 880 Hz the student)
//   within 20 s; the teacher hangs up with the end button, the student's
//   screen closes on the "bye" and opens their one-to-one room; both end
//   with no call on.
// - Declined: the student taps decline; the teacher reads the reject
//   alert and closes it.
// - Rung out: nobody answers for the ring's whole time (the student's clock
//   runs it at once); the teacher reads the reject alert, and the student's
//   program leaves the missed-call notice.
// - Not answered: the call screen rings in its voice layout, minimises to
//   the clock chip and back, and its end button cancels; the student's
//   sheet goes with the "cancel".
//
// The call screen's forms are saved at 390, 700 and 1000 pixels wide into
// "screens/" beside the test program, the student's sheet at 390.

#include "call_walk_support.h"

#include "calls/call_alert.h"
#include "calls/call_controls.h"
#include "calls/phone_screen.h"
#include "calls/signaling.h"
#include "foundation/async.h"
#include "media/media_helpers_sound.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "platform/push.h"
#include "profile/profile_page.h"
#include "profile/profile_rules.h"
#include "profile/profile_widgets.h"
#include "socket/veko_socketservice_provider.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/local_service_process.h"
#include "support/screen_check.h"
#include "support/second_process.h"
#include "support/wait.h"
#include "widgets/navigator.h"

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>

namespace {

using namespace call_walk;
using tixo::Json;
using tixo::calls::PhoneScreen;
namespace peer = tixo::test::peer;

// The student's client may take a while to log in beside the teacher's.
constexpr std::chrono::milliseconds kPeerStepBound = 120s;

VEKO_SOCKETSERVICE_PROVIDER& socketService() { return VEKO_SOCKETSERVICE_INSTANCE(); }

bool noCallOn() { return !socketService().isCalling && !socketService().isTalking; }

double opacityOf(QWidget* w) {
  auto* effect = w ? qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()) : nullptr;
  return effect ? effect->opacity() : 1.0;
}

// --- the student's phone (the second process) ---

const char kAnswersCase[] = "CallWalkStudent.AnswersOnThePhoneAndHearsTheTeacher";
const char kLetsItRingCase[] = "CallWalkStudent.LetsItRingUntilTheTeacherCancels";
const char kDeclinesCase[] = "CallWalkStudent.DeclinesOnThePhone";
const char kRingsOutCase[] = "CallWalkStudent.LetsItRingOut";

// Logged in, the group list listening to the incoming-call sheets, and the
// relay delivering to this user.
void startStudentPhone(CallWalkClient& phone) {
  ASSERT_NO_FATAL_FAILURE(phone.startAndLogIn(kStudentEmail));
  ASSERT_NE(phone.sheets(), nullptr) << "the phone layout installed no incoming-call sheets";
  ASSERT_TRUE(tixo::test::waitUntil([&] { return phone.listensToIncomingCalls(); })) << phone.stack();
  ASSERT_TRUE(phone.waitUntilTheRelayKnowsMe());
  peer::report(QStringLiteral("ready"),
               Json{{"usercode", VEKO_INTERFACE_INSTANCE().userinfo->userCode.toStdString()}});
}

QString sheetText(tixo::platform::IncomingCallSheet* sheet, const char* name) {
  auto* label = sheet ? sheet->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
  return label ? label->text() : QString();
}

// Waits for the teacher's call to ring on the phone: her "request" on the
// socket, the relay's push after it, and the sheet the push shows.
std::optional<Json> ringOnRequest(CallWalkClient& phone) {
  if (!tixo::test::waitUntil([&] { return !phone.callWordsReceived(QStringLiteral("request")).isEmpty(); },
                             kPeerStepBound))
    return std::nullopt;
  const Json request = phone.callWordsReceived(QStringLiteral("request")).first();
  const QString callId = textOf(request, "calluuid");
  if (!tixo::test::waitUntil([&] { return phone.sheetOf(callId) != nullptr; })) return std::nullopt;
  tixo::platform::IncomingCallSheet* sheet = phone.sheetOf(callId);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->geometry(), phone.window()->rect());
  tixo::test::saveAtWidths(phone.window(),
                           QStringLiteral("call_walk_incoming_") + textOf(request, "calltype"), {390});
  const Json push = phone.pushesReceived().isEmpty() ? Json() : phone.pushesReceived().first();
  peer::report(QStringLiteral("ringing"), Json{{"request", request},
                                               {"push", push},
                                               {"name", sheetText(sheet, "incoming_call_name").toStdString()},
                                               {"kind", sheetText(sheet, "incoming_call_kind").toStdString()},
                                               {"video", sheet->look().video}});
  return request;
}

TEST(CallWalkStudent, AnswersOnThePhoneAndHearsTheTeacher) {
  TIXO_PEER_CASE();
  CallWalkClient phone(ServicePorts::fromJson(peer::arg(QStringLiteral("ports"))), Layout::phone,
                       kStudentTone, QStringLiteral("walk-call-student"));
  ASSERT_NO_FATAL_FAILURE(startStudentPhone(phone));
  const std::optional<Json> request = ringOnRequest(phone);
  ASSERT_TRUE(request) << "no call rang";
  const QString callId = textOf(*request, "calluuid");
  const QString callType = peer::argText(QStringLiteral("calltype"));

  // The student takes the call on the sheet.
  QElapsedTimer sinceAccepted;
  sinceAccepted.start();
  ASSERT_NO_FATAL_FAILURE(CallWalkClient::tap(phone.sheetOf(callId)->acceptButton()));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return phone.screen() != nullptr; })) << phone.stack();
  EXPECT_EQ(phone.sheetOf(callId), nullptr);
  EXPECT_FALSE(phone.sheets()->isRinging());
  PhoneScreen* screen = phone.screen();
  EXPECT_EQ(screen->mode(), QStringLiteral("accept"));
  EXPECT_EQ(screen->callType(), callType);
  EXPECT_EQ(screen->callId(), callId);
  ASSERT_NE(screen->user(), nullptr);
  EXPECT_EQ(screen->user()->userCode, textOf(*request, "usercode"));
  EXPECT_EQ(screen->form(),
            callType == QLatin1String("teethtalk") ? PhoneScreen::Form::voice : PhoneScreen::Form::video);
  // A voice call asks for the microphone only, a video call for the camera
  // first.
  QStringList asked;
  for (const QString& call : phone.permissions.calls)
    if (call.startsWith(QLatin1String("request"))) asked << call;
  const QStringList expected =
      callType == QLatin1String("teethtalk")
          ? QStringList{QStringLiteral("request microphone")}
          : QStringList{QStringLiteral("request camera"), QStringLiteral("request microphone")};
  EXPECT_EQ(asked, expected);

  ASSERT_TRUE(tixo::test::waitUntil([&] { return phone.hears(kTeacherTone); }))
      << "the student heard " << phone.heardTone();
  peer::report(QStringLiteral("heard"), Json{{"tone", kTeacherTone},
                                             {"ms", sinceAccepted.elapsed()},
                                             {"isCalling", socketService().isCalling},
                                             {"isTalking", socketService().isTalking}});

  // The teacher hangs up: the screen closes on her "bye" and the one-to-one
  // room with her opens.
  ASSERT_TRUE(phone.waitUntilTheScreenIsGone(kPeerStepBound));
  ASSERT_TRUE(tixo::test::waitUntil(noCallOn));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return phone.shows("VekoChatInterface"); })) << phone.stack();
  const VekoChatDataPtr room =
      phone.navigator().current().args.value(QStringLiteral("chatData")).value<VekoChatDataPtr>();
  QStringList members;
  if (room && room->storedRoomInfo()) members = room->storedRoomInfo()->memberCodes;
  Json memberList = Json::array();
  for (const QString& code : members) memberList.push_back(code.toStdString());
  peer::report(QStringLiteral("closed"),
               Json{{"isCalling", socketService().isCalling},
                    {"isTalking", socketService().isTalking},
                    {"cancels", phone.callWordsReceived(QStringLiteral("cancel")).size()},
                    {"ringing", phone.sheets()->isRinging()},
                    {"roomMembers", memberList}});
}

TEST(CallWalkStudent, LetsItRingUntilTheTeacherCancels) {
  TIXO_PEER_CASE();
  CallWalkClient phone(ServicePorts::fromJson(peer::arg(QStringLiteral("ports"))), Layout::phone,
                       kStudentTone, QStringLiteral("walk-call-student"));
  ASSERT_NO_FATAL_FAILURE(startStudentPhone(phone));
  const std::optional<Json> request = ringOnRequest(phone);
  ASSERT_TRUE(request) << "no call rang";
  const QString callId = textOf(*request, "calluuid");

  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return !phone.callWordsReceived(QStringLiteral("cancel")).isEmpty(); }, kPeerStepBound));
  peer::report(QStringLiteral("cancel"), phone.callWordsReceived(QStringLiteral("cancel")).first());
  // The phone's sheet of that call goes, and nothing is missed.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return phone.sheetOf(callId) == nullptr; }));
  peer::report(QStringLiteral("ended"), Json{{"ringing", phone.sheets()->isRinging()},
                                             {"missed", phone.sheets()->missed().size()},
                                             {"screen", phone.screen() != nullptr}});
}

TEST(CallWalkStudent, DeclinesOnThePhone) {
  TIXO_PEER_CASE();
  CallWalkClient phone(ServicePorts::fromJson(peer::arg(QStringLiteral("ports"))), Layout::phone,
                       kStudentTone, QStringLiteral("walk-call-student"));
  ASSERT_NO_FATAL_FAILURE(startStudentPhone(phone));
  const std::optional<Json> request = ringOnRequest(phone);
  ASSERT_TRUE(request) << "no call rang";
  const QString callId = textOf(*request, "calluuid");
  ASSERT_NO_FATAL_FAILURE(CallWalkClient::tap(phone.sheetOf(callId)->declineButton()));
  EXPECT_EQ(phone.sheetOf(callId), nullptr);
  // The teacher's screen goes without a word from her.
  ASSERT_TRUE(peer::waitFor(QStringLiteral("done"), kPeerStepBound));
  peer::report(QStringLiteral("declined"),
               Json{{"screen", phone.screen() != nullptr},
                    {"missed", phone.sheets()->missed().size()},
                    {"cancels", phone.callWordsReceived(QStringLiteral("cancel")).size()}});
}

TEST(CallWalkStudent, LetsItRingOut) {
  TIXO_PEER_CASE();
  CallWalkClient phone(ServicePorts::fromJson(peer::arg(QStringLiteral("ports"))), Layout::phone,
                       kStudentTone, QStringLiteral("walk-call-student"));
  ASSERT_NO_FATAL_FAILURE(startStudentPhone(phone));
  // The ring's time passes on this clock at once; what is still due when it
  // goes moves back to the real clock.
  auto clock = std::make_unique<tixo::test::FakeClock>(tixo::clock::nowUs());
  const std::optional<Json> request = ringOnRequest(phone);
  ASSERT_TRUE(request) << "no call rang";
  const QString callId = textOf(*request, "calluuid");
  clock->advance(tixo::platform::kIncomingCallRing - 1ms);
  EXPECT_NE(phone.sheetOf(callId), nullptr) << "the sheet went before its time";
  clock->advance(1ms);
  clock.reset();
  EXPECT_EQ(phone.sheetOf(callId), nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return phone.sheets()->missedNotice() != nullptr; }));
  tixo::test::saveAtWidths(phone.window(), QStringLiteral("call_walk_missed"), {390});
  ASSERT_TRUE(peer::waitFor(QStringLiteral("done"), kPeerStepBound));
  peer::report(QStringLiteral("rang out"),
               Json{{"missed", phone.sheets()->missed().size()},
                    {"notice", phone.sheets()->missedNotice()->text().toStdString()},
                    {"screen", phone.screen() != nullptr}});
}

// --- the teacher's desktop (this process) ---

class CallWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(service_.port(), 0) << service_.errors().toStdString();
    ASSERT_NE(service_.socketPort(), 0) << service_.errors().toStdString();
    ASSERT_NE(service_.signalingPort(), 0) << service_.errors().toStdString();
    ports_ = ServicePorts{service_.port(), service_.socketPort(), service_.signalingPort()};
  }

  // Starts the student's phone, logs the teacher in and opens the student's
  // profile; then waits until the student's phone is ready for a call.
  void startBoth(const char* studentCase, const char* callType = "teethtalk") {
    student_ = std::make_unique<tixo::test::SecondProcess>(QString::fromLatin1(studentCase));
    student_->arg(QStringLiteral("ports"), ports_.toJson());
    student_->arg(QStringLiteral("calltype"), callType);
    ASSERT_TRUE(student_->start());
    teacher_ = std::make_unique<CallWalkClient>(ports_, Layout::desktop, kTeacherTone,
                                                QStringLiteral("walk-call-teacher"));
    ASSERT_NO_FATAL_FAILURE(teacher_->startAndLogIn(kTeacherEmail));
    profile_ = teacher_->openStudentProfile(kStudentName);
    ASSERT_NE(profile_, nullptr) << teacher_->stack();
    ASSERT_NE(profile_->user(), nullptr);
    EXPECT_EQ(profile_->user()->userName, kStudentName);
    EXPECT_FALSE(profile_->isMe());
    const auto ready = student_->waitForResult(QStringLiteral("ready"), kPeerStepBound);
    ASSERT_TRUE(ready) << student_->output().toStdString();
    studentCode_ = textOf(*ready, "usercode");
    EXPECT_EQ(profile_->user()->userCode, studentCode_);
  }

  // The profile's voice-call (or video-call) entry, tapped: the caller's
  // screen opens.
  PhoneScreen* placeVoiceCall(bool video = false) {
    ProfileFunctionsWidget* actions = profile_->actionRow();
    EXPECT_NE(actions, nullptr);
    using tixo::profile::profile_rules::ActionEntry;
    QToolButton* entry =
        actions ? actions->button(video ? ActionEntry::videoCall : ActionEntry::voiceCall) : nullptr;
    EXPECT_NE(entry, nullptr) << "the profile has no call entry";
    if (!entry) return nullptr;
    CallWalkClient::tap(entry);
    EXPECT_TRUE(tixo::test::waitUntil([&] { return teacher_->screen() != nullptr; })) << teacher_->stack();
    return teacher_->screen();
  }

  // The student's phone rang with this call; the request it received.
  Json waitForRinging(PhoneScreen* screen) {
    const auto ringing = student_->waitForResult(QStringLiteral("ringing"), kPeerStepBound);
    EXPECT_TRUE(ringing) << student_->output().toStdString();
    if (!ringing) return Json::object();
    const bool video = screen->callType() == QLatin1String("facetalk");
    const Json request = (*ringing)["request"];
    EXPECT_EQ(textOf(request, "calluuid"), screen->callId());
    EXPECT_EQ(textOf(request, "calltype"), screen->callType());
    EXPECT_EQ(textOf(request, "reciver"), studentCode_);
    EXPECT_EQ(textOf(request, "usercode"), VEKO_INTERFACE_INSTANCE().userinfo->userCode);
    EXPECT_EQ(textOf(request, "sessionId"), studentCode_);
    // The relay's push carries the call as a phone's push does, from the
    // teacher.
    const Json data = (*ringing)["push"]["data"];
    EXPECT_EQ(textOf(data, "id"), screen->callId());
    EXPECT_EQ(textOf(data, "msgType"), screen->callType());
    EXPECT_EQ(textOf(data, "sessionId"), studentCode_);
    EXPECT_EQ(textOf(data, "senderCode"), VEKO_INTERFACE_INSTANCE().userinfo->userCode);
    EXPECT_EQ(textOf(data, "groupCode"), textOf(request, "groupcode"));
    // The phone's incoming-call sheet names the caller and the kind of call.
    EXPECT_EQ(textOf(*ringing, "name"), VEKO_INTERFACE_INSTANCE().userinfo->userName);
    EXPECT_EQ(textOf(*ringing, "kind"), video ? QStringLiteral("영상 통화 요청이 왔습니다.")
                                              : QStringLiteral("음성 통화 요청이 왔습니다."));
    EXPECT_EQ((*ringing)["video"].get<bool>(), video);
    return request;
  }

  // The student's phone answered with a reject: the teacher reads the
  // alert, and its button closes her screen.
  void readTheRejectAndClose() {
    QWidget* alert = nullptr;
    ASSERT_TRUE(tixo::test::waitUntil(
        [&] {
          for (QWidget* w :
               teacher_->window()->findChildren<QWidget*>(QString::fromLatin1(tixo::calls::kCallAlertName)))
            if (w->isVisible()) alert = w;
          return alert != nullptr;
        },
        kPeerStepBound))
        << student_->output().toStdString();
    auto* text = alert->findChild<QLabel*>(QStringLiteral("call_alert_text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), kStudentName + QStringLiteral(" 님이 전화를 받을 수 없습니다."));
    tixo::test::saveAtWidths(teacher_->window(), QStringLiteral("call_walk_reject"), {390});
    ASSERT_NO_FATAL_FAILURE(
        CallWalkClient::tap(alert->findChild<QPushButton*>(QStringLiteral("call_alert_ok"))));
    ASSERT_TRUE(teacher_->waitUntilTheScreenIsGone());
    EXPECT_TRUE(noCallOn());
    student_->tell(QStringLiteral("done"));
  }

  void answeredCall(bool video);

  void finishStudent() {
    ASSERT_TRUE(student_->waitForFinished(kPeerStepBound));
    EXPECT_TRUE(student_->passed()) << student_->output().toStdString();
  }

  QTemporaryDir data_;
  tixo::test::LocalServiceProcess service_{data_.path(), /*demo=*/true};
  ServicePorts ports_;
  std::unique_ptr<tixo::test::SecondProcess> student_;
  std::unique_ptr<CallWalkClient> teacher_;
  QPointer<VekoProfileView> profile_;
  QString studentCode_;
};

// The student answers the call of that kind; each hears the other and the
// teacher hangs up.
void CallWalk::answeredCall(bool video) {
  const char* callType = video ? "facetalk" : "teethtalk";
  ASSERT_NO_FATAL_FAILURE(startBoth(kAnswersCase, callType));
  QPointer<PhoneScreen> screen = placeVoiceCall(video);
  ASSERT_TRUE(screen);
  const QString callId = screen->callId();
  EXPECT_EQ(screen->mode(), QStringLiteral("request"));
  EXPECT_EQ(screen->callType(), QString::fromLatin1(callType));
  ASSERT_NE(screen->user(), nullptr);
  EXPECT_EQ(screen->user()->userCode, studentCode_);
  waitForRinging(screen);
  if (HasFailure()) return;

  // The student accepts right after the ringing: from here media may flow.
  QElapsedTimer sinceRinging;
  sinceRinging.start();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return teacher_->hears(kStudentTone); }))
      << "the teacher heard " << teacher_->heardTone() << "\n"
      << student_->output().toStdString();
  const qint64 teacherHeardMs = sinceRinging.elapsed();
  const auto heard = student_->waitForResult(QStringLiteral("heard"));
  ASSERT_TRUE(heard) << student_->output().toStdString();
  EXPECT_EQ((*heard)["tone"], kTeacherTone);
  EXPECT_TRUE((*heard)["isTalking"].get<bool>());
  EXPECT_TRUE((*heard)["isCalling"].get<bool>());
  std::cout << "the teacher heard the student " << teacherHeardMs << " ms after the ringing; the student "
            << "heard the teacher " << (*heard)["ms"].get<qint64>() << " ms after accepting\n";
  RecordProperty("teacher_heard_ms", int(teacherHeardMs));
  RecordProperty("student_heard_ms", int((*heard)["ms"].get<qint64>()));

  // In the call: both flags on, the clock running, the ring-back quiet.
  EXPECT_TRUE(socketService().isCalling);
  EXPECT_TRUE(socketService().isTalking);
  EXPECT_TRUE(screen->inCall());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return screen->elapsedSeconds() >= 1; }));
  EXPECT_FALSE(screen->ringbackPlayer()->isPlaying());
  if (!video) {
    auto* clock = screen->findChild<QLabel*>(QStringLiteral("call_clock"));
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->isVisible());
  }
  tixo::test::saveAtWidths(
      teacher_->window(),
      QStringLiteral("call_walk_%1_in_call").arg(video ? QStringLiteral("video") : QStringLiteral("voice")));

  // The teacher hangs up with the end button.
  ASSERT_NO_FATAL_FAILURE(CallWalkClient::tap(teacher_->control("call_end")));
  ASSERT_TRUE(teacher_->waitUntilTheScreenIsGone());
  EXPECT_TRUE(noCallOn());
  const auto closed = student_->waitForResult(QStringLiteral("closed"), kPeerStepBound);
  ASSERT_TRUE(closed) << student_->output().toStdString();
  EXPECT_FALSE((*closed)["isCalling"].get<bool>());
  EXPECT_FALSE((*closed)["isTalking"].get<bool>());
  // Media were connected: the end button sent no cancel.
  EXPECT_EQ((*closed)["cancels"], 0);
  // The student's phone rings no more, and the room opened is theirs.
  EXPECT_FALSE((*closed)["ringing"].get<bool>());
  const Json members = (*closed)["roomMembers"];
  const std::string me = VEKO_INTERFACE_INSTANCE().userinfo->userCode.toStdString();
  EXPECT_NE(std::find(members.begin(), members.end(), Json(me)), members.end()) << members.dump();
  EXPECT_NE(std::find(members.begin(), members.end(), Json(studentCode_.toStdString())), members.end())
      << members.dump();
  ASSERT_NO_FATAL_FAILURE(finishStudent());
  EXPECT_TRUE(noCallOn());
}

TEST_F(CallWalk, TheStudentAnswersAVoiceCallOnThePhoneEachHearsTheOtherAndTheTeacherHangsUp) {
  answeredCall(false);
}

TEST_F(CallWalk, TheStudentAnswersAVideoCallOnThePhoneEachHearsTheOtherAndTheTeacherHangsUp) {
  answeredCall(true);
}

TEST_F(CallWalk, TheStudentDeclinesOnThePhoneAndTheTeacherReadsTheReject) {
  ASSERT_NO_FATAL_FAILURE(startBoth(kDeclinesCase));
  QPointer<PhoneScreen> screen = placeVoiceCall();
  ASSERT_TRUE(screen);
  waitForRinging(screen);
  if (HasFailure()) return;
  ASSERT_NO_FATAL_FAILURE(readTheRejectAndClose());
  const auto declined = student_->waitForResult(QStringLiteral("declined"), kPeerStepBound);
  ASSERT_TRUE(declined) << student_->output().toStdString();
  EXPECT_FALSE((*declined)["screen"].get<bool>());
  EXPECT_EQ((*declined)["missed"], 0);
  // A rejected call is not cancelled.
  EXPECT_EQ((*declined)["cancels"], 0);
  ASSERT_NO_FATAL_FAILURE(finishStudent());
}

TEST_F(CallWalk, NobodyAnswersTheRingRunsOutAndThePhoneKeepsTheMissedCall) {
  ASSERT_NO_FATAL_FAILURE(startBoth(kRingsOutCase));
  QPointer<PhoneScreen> screen = placeVoiceCall();
  ASSERT_TRUE(screen);
  waitForRinging(screen);
  if (HasFailure()) return;
  ASSERT_NO_FATAL_FAILURE(readTheRejectAndClose());
  const auto rangOut = student_->waitForResult(QStringLiteral("rang out"), kPeerStepBound);
  ASSERT_TRUE(rangOut) << student_->output().toStdString();
  EXPECT_EQ((*rangOut)["missed"], 1);
  EXPECT_EQ(textOf(*rangOut, "notice"),
            QStringLiteral("부재중 전화 · ") + VEKO_INTERFACE_INSTANCE().userinfo->userName);
  EXPECT_FALSE((*rangOut)["screen"].get<bool>());
  ASSERT_NO_FATAL_FAILURE(finishStudent());
}

TEST_F(CallWalk, TheCallRingsInItsVoiceLayoutMinimisesToTheChipAndBackAndTheEndButtonCancels) {
  ASSERT_NO_FATAL_FAILURE(startBoth(kLetsItRingCase));
  QPointer<PhoneScreen> screen = placeVoiceCall();
  ASSERT_TRUE(screen);
  const QString callId = screen->callId();

  // Ringing, in the voice layout: the peer's card, the progress bar, no
  // clock yet, the ring-back playing at 0.7.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return screen && screen->entrance() >= 1.0; }));
  EXPECT_EQ(screen->form(), PhoneScreen::Form::voice);
  EXPECT_TRUE(screen->ringbackPlayer()->isPlaying());
  EXPECT_DOUBLE_EQ(screen->ringbackPlayer()->volume(), 0.7);
  EXPECT_EQ(screen->ringbackPlayer()->asset(),
            QString::fromLatin1(tixo::media::lib_veko_sound::kRingbackAsset));
  EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("call_peer_card"))->isVisible());
  EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("call_progress"))->isVisible());
  EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("call_clock"))->isVisible());
  EXPECT_TRUE(socketService().isCalling);
  EXPECT_FALSE(socketService().isTalking);
  waitForRinging(screen);
  tixo::test::saveAtWidths(teacher_->window(), QStringLiteral("call_walk_voice_ringing"));

  // "화면 내림" leaves only the clock chip over the window.
  ASSERT_NO_FATAL_FAILURE(CallWalkClient::tap(teacher_->control("call_panel_minimise")));
  EXPECT_EQ(screen->form(), PhoneScreen::Form::minimized);
  QWidget* chip = screen->findChild<QWidget*>(QStringLiteral("call_chip"));
  ASSERT_NE(chip, nullptr);
  EXPECT_TRUE(chip->isVisible());
  EXPECT_EQ(chip->accessibleName(), QStringLiteral("00:00"));
  EXPECT_EQ(screen->geometry().topLeft(), QPoint(24, 64));
  EXPECT_LE(screen->height(), 40);
  // The profile under it is the screen on top again, its call entries dim
  // while the call is on.
  EXPECT_TRUE(teacher_->shows("VekoProfileView")) << teacher_->stack();
  QPointer<QToolButton> voice =
      profile_->actionRow()->button(tixo::profile::profile_rules::ActionEntry::voiceCall);
  ASSERT_TRUE(voice);
  EXPECT_DOUBLE_EQ(opacityOf(voice), kCallingOpacity);
  tixo::test::saveAtWidths(teacher_->window(), QStringLiteral("call_walk_chip"));

  // A tap on the chip brings the call screen back.
  ASSERT_NO_FATAL_FAILURE(CallWalkClient::tap(chip));
  EXPECT_EQ(screen->form(), PhoneScreen::Form::voice);
  EXPECT_EQ(screen->geometry(), teacher_->window()->rect());

  // The end button: the callee never answered, so the cancel goes out.
  ASSERT_NO_FATAL_FAILURE(CallWalkClient::tap(teacher_->control("call_end")));
  ASSERT_TRUE(teacher_->waitUntilTheScreenIsGone());
  EXPECT_TRUE(noCallOn());
  if (voice) {
    EXPECT_DOUBLE_EQ(opacityOf(voice), 1.0);
  }
  const auto cancel = student_->waitForResult(QStringLiteral("cancel"), kPeerStepBound);
  ASSERT_TRUE(cancel) << student_->output().toStdString();
  EXPECT_EQ(textOf(*cancel, "callsignal"), QStringLiteral("cancel"));
  EXPECT_EQ(textOf(*cancel, "calluuid"), callId);
  EXPECT_EQ(textOf(*cancel, "calltype"), QStringLiteral("teethtalk"));
  EXPECT_EQ(textOf(*cancel, "reciver"), studentCode_);
  EXPECT_EQ(textOf(*cancel, "usercode"), VEKO_INTERFACE_INSTANCE().userinfo->userCode);
  EXPECT_GT(tixo::state::socket_hooks::buildNumber(), 0);
  EXPECT_EQ(textOf(*cancel, "buildnumber"), QString::number(tixo::state::socket_hooks::buildNumber()));
  const auto ended = student_->waitForResult(QStringLiteral("ended"), kPeerStepBound);
  ASSERT_TRUE(ended) << student_->output().toStdString();
  EXPECT_FALSE((*ended)["screen"].get<bool>()) << "a call that was never answered opened a screen";
  EXPECT_FALSE((*ended)["ringing"].get<bool>());
  EXPECT_EQ((*ended)["missed"], 0);
  ASSERT_NO_FATAL_FAILURE(finishStudent());
}

}  // namespace
