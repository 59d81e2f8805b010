// Calls walked through the shipped program against `localservice --demo`
// (its API, socket relay and signaling relay), with two client processes:
// the demo teacher on the desktop and the demo student on a phone (the
// platform override, with the phone's incoming-call screen and permission
// prompts as doubles, since this machine has neither).
//
// The teacher logs in from the start screen, opens her school, the class
// room, its member list from the room's title and the student's tile, and
// places a voice call with the profile's call entry. The student's client
// receives the caller's "request" on its socket; the walk hands it to the
// phone's push handler as the push service would, and the incoming-call
// double plays the student's answer.
//
// - Answered: the student takes the call; each side must hear the other's
//   test tone (440 Hz the teacher, 880 Hz the student) within 20 s; the
//   teacher hangs up with the end button, the student's screen closes on
//   the "bye" and opens their one-to-one room; both end with no call on.
// - Not answered: the call screen rings in its voice layout, minimises to
//   the clock chip and back, and its end button cancels; the student's
//   client receives the "cancel" and its phone lets go of the ringing call.
//
// The call screen's forms are saved at 390, 700 and 1000 pixels wide into
// "screens/" beside the test program.

#include "call_walk_support.h"

#include "calls/call_controls.h"
#include "calls/phone_screen.h"
#include "calls/signaling.h"
#include "foundation/async.h"
#include "media/media_helpers_sound.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "profile/profile_page.h"
#include "profile/profile_rules.h"
#include "profile/profile_widgets.h"
#include "shell/tixo_for_mobile.h"
#include "socket/veko_socketservice_provider.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"
#include "support/local_service_process.h"
#include "support/screen_check.h"
#include "support/second_process.h"
#include "support/wait.h"
#include "widgets/navigator.h"

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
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

// Logged in, the group list listening to the incoming-call screen, and the
// relay delivering to this user.
void startStudentPhone(CallWalkClient& phone) {
  ASSERT_NO_FATAL_FAILURE(phone.startAndLogIn(kStudentEmail));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return phone.listensToIncomingCalls(); })) << phone.stack();
  ASSERT_TRUE(phone.waitUntilTheRelayKnowsMe());
  peer::report(QStringLiteral("ready"),
               Json{{"usercode", VEKO_INTERFACE_INSTANCE().userinfo->userCode.toStdString()}});
}

// Waits for the teacher's "request" on the socket and shows it as the
// phone's push handler does when the push of that call arrives.
std::optional<Json> ringOnRequest(CallWalkClient& phone) {
  if (!tixo::test::waitUntil([&] { return !phone.callWordsReceived(QStringLiteral("request")).isEmpty(); },
                             kPeerStepBound))
    return std::nullopt;
  const Json request = phone.callWordsReceived(QStringLiteral("request")).first();
  tixo::detach(tixo::shell::showCallkitIncoming(pushForRequest(request)), QStringLiteral("walk push"));
  if (!tixo::test::waitUntil([&] { return !phone.incoming.incoming.isEmpty(); })) return std::nullopt;
  peer::report(QStringLiteral("ringing"),
               Json{{"request", request}, {"shown", phone.incoming.incoming.first()}});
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

  // The student takes the call in the phone's incoming-call screen.
  QElapsedTimer sinceAccepted;
  sinceAccepted.start();
  ASSERT_TRUE(phone.incoming.accept(callId));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return phone.screen() != nullptr; })) << phone.stack();
  PhoneScreen* screen = phone.screen();
  EXPECT_EQ(screen->mode(), QStringLiteral("accept"));
  EXPECT_EQ(screen->callType(), QStringLiteral("teethtalk"));
  EXPECT_EQ(screen->callId(), callId);
  ASSERT_NE(screen->user(), nullptr);
  EXPECT_EQ(screen->user()->userCode, textOf(*request, "usercode"));
  EXPECT_EQ(screen->form(), PhoneScreen::Form::voice);
  // A voice call asks for the microphone only.
  QStringList asked;
  for (const QString& call : phone.permissions.calls)
    if (call.startsWith(QLatin1String("request"))) asked << call;
  EXPECT_EQ(asked, QStringList{QStringLiteral("request microphone")});

  ASSERT_TRUE(tixo::test::waitUntil([&] { return phone.hears(kTeacherTone); }, kHearingBound))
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
  Json ended = Json::array();
  for (const QString& id : phone.incoming.ended) ended.push_back(id.toStdString());
  peer::report(QStringLiteral("closed"),
               Json{{"isCalling", socketService().isCalling},
                    {"isTalking", socketService().isTalking},
                    {"cancels", phone.callWordsReceived(QStringLiteral("cancel")).size()},
                    {"ended", ended},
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
  // The phone lets go of the ringing call of that id.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return phone.incoming.ended.contains(callId); }));
  Json ended = Json::array();
  for (const QString& id : phone.incoming.ended) ended.push_back(id.toStdString());
  peer::report(QStringLiteral("ended"), Json{{"ended", ended}, {"screen", phone.screen() != nullptr}});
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
  void startBoth(const char* studentCase) {
    student_ = std::make_unique<tixo::test::SecondProcess>(QString::fromLatin1(studentCase));
    student_->arg(QStringLiteral("ports"), ports_.toJson());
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

  // The profile's voice-call entry, tapped: the caller's screen opens.
  PhoneScreen* placeVoiceCall() {
    ProfileFunctionsWidget* actions = profile_->actionRow();
    EXPECT_NE(actions, nullptr);
    QToolButton* voice =
        actions ? actions->button(tixo::profile::profile_rules::ActionEntry::voiceCall) : nullptr;
    EXPECT_NE(voice, nullptr) << "the profile has no voice-call entry";
    if (!voice) return nullptr;
    CallWalkClient::tap(voice);
    EXPECT_TRUE(tixo::test::waitUntil([&] { return teacher_->screen() != nullptr; })) << teacher_->stack();
    return teacher_->screen();
  }

  // The student's phone rang with this call; the request it received.
  Json waitForRinging(PhoneScreen* screen) {
    const auto ringing = student_->waitForResult(QStringLiteral("ringing"), kPeerStepBound);
    EXPECT_TRUE(ringing) << student_->output().toStdString();
    if (!ringing) return Json::object();
    const Json request = (*ringing)["request"];
    EXPECT_EQ(textOf(request, "calluuid"), screen->callId());
    EXPECT_EQ(textOf(request, "calltype"), QStringLiteral("teethtalk"));
    EXPECT_EQ(textOf(request, "reciver"), studentCode_);
    EXPECT_EQ(textOf(request, "usercode"), VEKO_INTERFACE_INSTANCE().userinfo->userCode);
    EXPECT_EQ(textOf(request, "sessionId"), studentCode_);
    // The phone's incoming-call screen names the caller.
    EXPECT_EQ(textOf((*ringing)["shown"], "id"), screen->callId());
    EXPECT_EQ(textOf((*ringing)["shown"], "nameCaller"), VEKO_INTERFACE_INSTANCE().userinfo->userName);
    return request;
  }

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

TEST_F(CallWalk, TheStudentAnswersOnThePhoneEachHearsTheOtherAndTheTeacherHangsUp) {
  ASSERT_NO_FATAL_FAILURE(startBoth(kAnswersCase));
  QPointer<PhoneScreen> screen = placeVoiceCall();
  ASSERT_TRUE(screen);
  const QString callId = screen->callId();
  EXPECT_EQ(screen->mode(), QStringLiteral("request"));
  EXPECT_EQ(screen->callType(), QStringLiteral("teethtalk"));
  ASSERT_NE(screen->user(), nullptr);
  EXPECT_EQ(screen->user()->userCode, studentCode_);
  waitForRinging(screen);
  if (HasFailure()) return;

  // The student accepts right after the ringing: from here media may flow.
  QElapsedTimer sinceRinging;
  sinceRinging.start();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return teacher_->hears(kStudentTone); }, kHearingBound))
      << "the teacher heard " << teacher_->heardTone() << "\n"
      << student_->output().toStdString();
  const qint64 teacherHeardMs = sinceRinging.elapsed();
  const auto heard = student_->waitForResult(QStringLiteral("heard"), kHearingBound + 10s);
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
  auto* clock = screen->findChild<QLabel*>(QStringLiteral("call_clock"));
  ASSERT_NE(clock, nullptr);
  EXPECT_TRUE(clock->isVisible());
  tixo::test::saveAtWidths(teacher_->window(), QStringLiteral("call_walk_voice_in_call"));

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
  // The student's phone let go of the call, and the room opened is theirs.
  const Json ended = (*closed)["ended"];
  EXPECT_NE(std::find(ended.begin(), ended.end(), Json(callId.toStdString())), ended.end()) << ended.dump();
  const Json members = (*closed)["roomMembers"];
  const std::string me = VEKO_INTERFACE_INSTANCE().userinfo->userCode.toStdString();
  EXPECT_NE(std::find(members.begin(), members.end(), Json(me)), members.end()) << members.dump();
  EXPECT_NE(std::find(members.begin(), members.end(), Json(studentCode_.toStdString())), members.end())
      << members.dump();
  ASSERT_NO_FATAL_FAILURE(finishStudent());
  EXPECT_TRUE(noCallOn());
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
  ASSERT_NO_FATAL_FAILURE(finishStudent());
}

}  // namespace
