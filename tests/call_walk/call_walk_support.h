#pragma once
// One client of a call walk: the shipped program in this process, wired as
// it starts, against the real localservice with its demo data (API, socket
// relay and signaling relay on loopback), in the desktop layout or, under
// the platform override, in the phone layout. What this machine lacks is
// replaced: the microphone is a test tone on the GStreamer engine (the
// received sound comes back as samples, so the walk can tell which tone it
// hears), and on the phone the permission prompts are the recording
// double; the phone's push and incoming-call screen are the layers the
// shipped program installs in the phone layout (the relay's call push, the
// incoming-call sheet). Everything else is what a user drives:
// the e-mail login from the start screen, the school's card, the class
// room's row, its header, the member's tile and the profile's call entry.

#include "foundation/json.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/incoming_call_sheet.h"
#include "platform/permissions_fake.h"
#include "platform/phone_calls.h"
#include "platform/webrtc.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <string>

class VekoProfileView;
namespace calls_media {
class ToneListener;
}
namespace tixo::calls {
class CallControl;
class PhoneScreen;
}  // namespace tixo::calls
namespace tixo::shell {
class StackNavigator;
}

namespace call_walk {

using namespace std::chrono_literals;

inline const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
inline const QString kStudentEmail = QStringLiteral("student@demo.tixo");
inline const QString kPassword = QStringLiteral("demo1234");
inline const QString kSchool = QStringLiteral("타익소 데모중학교");
inline const QString kClassRoom = QStringLiteral("2학년 3반");
// The demo student who has an account (student@demo.tixo).
inline const QString kStudentName = QStringLiteral("이서준");
// The tones of the two microphones.
inline constexpr int kTeacherTone = 440;
inline constexpr int kStudentTone = 880;
inline constexpr int kWidth = 390;
inline constexpr int kHeight = 820;

// Where the demo service listens; handed to the second process as JSON.
struct ServicePorts {
  quint16 api = 0;
  quint16 socket = 0;
  quint16 signaling = 0;
  tixo::Json toJson() const;
  static ServicePorts fromJson(const tixo::Json& json);
};

enum class Layout { desktop, phone };

class CallWalkClient {
 public:
  CallWalkClient(const ServicePorts& ports, Layout layout, int tone, const QString& deviceId);
  ~CallWalkClient();
  CallWalkClient(const CallWalkClient&) = delete;
  CallWalkClient& operator=(const CallWalkClient&) = delete;

  // The shipped wiring, the layout's first screen, and the e-mail login
  // from its start screen, up to the group list. Fails the running case
  // (use ASSERT_NO_FATAL_FAILURE).
  void startAndLogIn(const QString& email);
  // From the group list: the school's card, the class room's row, the
  // room's title (its member list) and the student's tile, up to the
  // student's profile. Fails the running case when a step does not come.
  VekoProfileView* openStudentProfile(const QString& name);

  // The phone layout's incoming-call sheets (null in the desktop layout).
  tixo::platform::SheetIncomingCalls* sheets() const;
  // The sheet of that call while it rings, else null.
  tixo::platform::IncomingCallSheet* sheetOf(const QString& callId) const;
  // The phone's group list listens to the incoming-call sheets.
  bool listensToIncomingCalls() const { return sheets() && sheets()->subscribers() > 0; }
  // The call pushes this client's socket received, in order.
  const QList<tixo::Json>& pushesReceived() const { return pushes_; }
  // Waits until the socket relay delivers to this client: a word sent to
  // this user on a connection of its own arrives on the program's socket.
  bool waitUntilTheRelayKnowsMe();
  // The call-control words ("mtfc") this client's socket received, in order.
  QList<tixo::Json> callWordsReceived(const QString& signal) const;

  // Waits until no call screen is left: layers that went with deleteLater
  // are deleted while waiting, as the application's own loop does.
  bool waitUntilTheScreenIsGone(std::chrono::milliseconds bound = 60s) const;
  // The open call screen, and its control of that object name.
  tixo::calls::PhoneScreen* screen() const;
  tixo::calls::CallControl* control(const char* name) const;
  // Taps a shown widget at its centre, as a user does (fails the running
  // case when it is not shown).
  static void tap(QWidget* widget);

  // True when the open call's remote sound is that tone over the newest
  // second (follows the remote stream the screen shows).
  bool hears(int tone);
  // The tone heard now (0 while none is clear, -1 without a remote stream).
  int heardTone();

  tixo::shell::StackNavigator& navigator() const { return *nav_; }
  QStackedWidget* window() const { return frame_.get(); }
  bool shows(const char* name) const;
  std::string stack() const;
  // The screen on top, cast.
  template <typename W>
  W* top() const {
    return qobject_cast<W*>(currentWidget());
  }

  // The phone's permission prompts (installed only in the phone layout).
  tixo::platform::RecordingPermissions permissions;

 private:
  QWidget* currentWidget() const;

  Layout layout_;
  std::unique_ptr<tixo::platform::WebRtcEngine> engine_;
  // A desktop on its wire, a phone on Wi-Fi.
  tixo::platform::FakeConnectivity connectivity_;
  tixo::platform::FakeDeviceInfo device_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  QList<tixo::Json> received_;
  QList<tixo::Json> pushes_;
  QStringList words_;
  QMetaObject::Connection receiving_;
  QMetaObject::Connection wording_;
  std::unique_ptr<calls_media::ToneListener> listener_;
  tixo::platform::MediaStreamTrackPtr heardTrack_;
};

// The member names of a JSON object, in order.
QStringList keysOf(const tixo::Json& object);
QString textOf(const tixo::Json& object, const char* key);

}  // namespace call_walk
