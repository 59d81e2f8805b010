// The call screen's opening, its switches and its end; the call flow is in
// phone_screen_flow.cpp, the layout in phone_screen_layout.cpp.

#include "calls/phone_screen.h"

#include "calls/call_alert.h"
#include "calls/call_rules.h"
#include "calls/call_video.h"
#include "calls/signaling.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/platform_kind.h"
#include "media/media_helpers_sound.h"
#include "models/model_user_hooks.h"
#include "platform/call_sensors.h"
#include "platform/incoming_call_sheet.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>

namespace tixo::calls {

namespace {

constexpr tixo::Millis kEntranceFrame{16};

QPointer<PhoneScreen>& current() {
  static QPointer<PhoneScreen> screen;
  return screen;
}

VEKO_SOCKETSERVICE_PROVIDER& socketService() { return VEKO_SOCKETSERVICE_INSTANCE(); }

// Closes the signaling connection and lets go of the object once it has.
QCoro::Task<> closeAndRelease(QPointer<Signaling> signaling) {
  if (!signaling) co_return;
  try {
    auto closing = signaling->close();
    co_await closing;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("PhoneScreen signaling close failed: ") + QString::fromUtf8(e.what()));
  }
  if (signaling) signaling->deleteLater();
}

}  // namespace

PhoneScreen* currentPhoneScreen() { return current().data(); }

PhoneScreen::PhoneScreen(QWidget* window, tixo::routes::PhoneScreenArgs args, std::function<void()> onClose)
    : QWidget(window), args_(std::move(args)), onClose_(std::move(onClose)), window_(window) {
  setObjectName(QString::fromLatin1(kObjectName));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  if (args_.sessionId.isEmpty()) args_.sessionId = QStringLiteral("undefined");
  current() = this;
  tixoDebugPrint(QStringLiteral("PhoneScreen mode:") + args_.mode + QStringLiteral(" callType:") +
                 args_.callType + QStringLiteral(" callId:") + args_.callId + QStringLiteral(" sessionId:") +
                 args_.sessionId);

  // 1. The display stays awake until the screen closes.
  platform::keepAwake().setEnabled(true);
  // 2. A voice call listens to the proximity sensor.
  if (isVoiceCall()) {
    QPointer<PhoneScreen> self(this);
    proximitySubscription_ = platform::proximitySensor().subscribe([self](int value) {
      if (!self) return;
      self->proximityNear_ = value >= 1;
      self->rebuild();
    });
  }
  // 3. The logged-in user's group becomes the current group.
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  if (const UserPtr me = models::model_hooks::loggedInUser()) {
    const QList<GroupMainPtr> groups = holder.getUserGroup(me->groupCode);
    if (!groups.isEmpty() && groups.first()) holder.setCurrentGroupInfo(groups.first());
  }
  // 4. A call is on (no notification).
  VEKO_SOCKETSERVICE_PROVIDER& socket = socketService();
  socket.setisCalling();
  // The caller's call is the one whose call-control words count; the
  // callee's was made current when it was accepted.
  if (isCaller())
    socket.setCurrentCall({args_.sessionId, args_.callId, args_.peer ? args_.peer->userCode : QString()});
  // 5. The socket service's notifications, the entrance and the lifecycle.
  socketConnection_ =
      connect(&socket, &VEKO_SOCKETSERVICE_PROVIDER::changed, this, [this] { processingCallSignal(); });
  ringback_ = new media::lib_veko_sound::LoopingSound(this);
  localRenderer_ = new VideoRenderer(this);
  remoteRenderer_ = new VideoRenderer(this);
  callTimer_.setInterval(tixo::Millis(1000));
  connect(&callTimer_, &tixo::Timer::timeout, this, [this] { tick(); });
  entranceTimer_.setInterval(kEntranceFrame);
  connect(&entranceTimer_, &tixo::Timer::timeout, this, [this] { entranceTick(); });
  entranceStartMs_ = tixo::clock::monotonicMs();
  entranceTimer_.start();
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    lifecycleConnection_ =
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
          if (state == Qt::ApplicationHidden) didChangeAppLifecycleState(AppLifecycleState::hidden);
        });
  }
  if (window_) window_->installEventFilter(this);
  buildControls();
  fitToWindow();
  rebuild();
  // 6. After the first frame: permissions, then the side's start.
  QPointer<PhoneScreen> self(this);
  tixo::Timer::singleShot(tixo::Millis(0), this, [self] {
    if (self) tixo::detach(self->afterFirstFrame(), QStringLiteral("PhoneScreen first frame"));
  });
}

PhoneScreen::~PhoneScreen() { dispose(); }

bool PhoneScreen::isCaller() const { return args_.mode == QLatin1String(kModeRequest); }

bool PhoneScreen::isVoiceCall() const { return args_.callType == QLatin1String(kVoiceCall); }

bool PhoneScreen::isCallTimerRunning() const { return callTimer_.isActive(); }

PhoneScreen::Form PhoneScreen::form() const {
  if (isMinimized_) return Form::minimized;
  return isVoiceCall() ? Form::voice : Form::video;
}

// --- switches ---

void PhoneScreen::switchMicState() {
  if (signaling_) signaling_->switchMicState();
  rebuild();
}

void PhoneScreen::toggleVideoTransmission() {
  if (signaling_) signaling_->toggleVideoTransmission();
  rebuild();
}

void PhoneScreen::switchSpeaker() {
  if (signaling_) signaling_->switchSpeaker();
  rebuild();
}

void PhoneScreen::switchCamera() {
  if (signaling_) signaling_->switchCamera();
  rebuild();
}

void PhoneScreen::switchViews() {
  viewsSwapped_ = !viewsSwapped_;
  rebuild();
}

void PhoneScreen::toggleMinimized() {
  // Only a voice call has the minimised form.
  if (!isVoiceCall() && !isMinimized_) return;
  isMinimized_ = !isMinimized_;
  fitToWindow();
  rebuild();
}

void PhoneScreen::toggleControls() {
  controlsHidden_ = !controlsHidden_;
  rebuild();
}

void PhoneScreen::didChangeAppLifecycleState(AppLifecycleState state) {
  // A phone in a video call stops sending its camera when hidden.
  if (state == AppLifecycleState::hidden && !isVoiceCall() && !platform::isDesktop() && signaling_)
    signaling_->cameraOff();
}

// --- the clock ---

void PhoneScreen::startTimer() {
  if (timerStarted_) return;
  timerStarted_ = true;
  callTimer_.start();
}

void PhoneScreen::tick() {
  ++elapsedSeconds_;
  if (!closed_) rebuild();
}

// --- the window ---

bool PhoneScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
    if (event->type() == QEvent::Resize) fitToWindow();
    // Stays above whatever the window gains later, under its own alerts.
    if (event->type() == QEvent::ChildAdded) {
      raise();
      // A second call's ringing sheet stays above the call that is on.
      for (QObject* child : window_->children()) {
        auto* alert = qobject_cast<QWidget*>(child);
        if (alert && (alert->objectName() == QLatin1String(kCallAlertName) ||
                      alert->objectName() == QLatin1String(platform::kIncomingCallSheetName)))
          alert->raise();
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PhoneScreen::mousePressEvent(QMouseEvent* event) {
  // The ground keeps the taps meant for the application under it.
  event->accept();
}

// --- ending ---

void PhoneScreen::setCallFlags(bool talking, bool calling) {
  VEKO_SOCKETSERVICE_PROVIDER& socket = socketService();
  socket.setIsTalking(talking);
  socket.setIsCalling(calling);
}

void PhoneScreen::closeScreen() {
  if (closed_) return;
  closed_ = true;
  // However the screen goes before an answer, the callee stops ringing.
  cancelUnansweredRequest();
  tixoDebugPrint(QStringLiteral("PhoneScreen closes: ") + args_.callId);
  // Every way out ends the call for the rest of the application, whether
  // or not the opener deletes the layer at once.
  callTimer_.stop();
  if (current() == this) {
    VEKO_SOCKETSERVICE_PROVIDER& socket = socketService();
    socket.setIsTalking(false);
    socket.setIsCalling(false);
  }
  if (onClose_) {
    auto close = std::move(onClose_);
    close();
  }
}

void PhoneScreen::releaseRenderers() {
  if (renderersReleased_) return;
  renderersReleased_ = true;
  localRenderer_->release();
  remoteRenderer_->release();
}

void PhoneScreen::dispose() {
  if (disposed_) return;
  disposed_ = true;
  cancelUnansweredRequest();
  proximityNear_ = false;
  if (proximitySubscription_) std::exchange(proximitySubscription_, nullptr)();
  platform::keepAwake().setEnabled(false);
  if (ringback_) tixo::detach(ringback_->stop(), QStringLiteral("PhoneScreen ring-back"));
  callTimer_.stop();
  entranceTimer_.stop();
  QObject::disconnect(socketConnection_);
  QObject::disconnect(lifecycleConnection_);
  if (window_) window_->removeEventFilter(this);
  if (Signaling* s = signaling_.data()) {
    // The object outlives the screen until its connection is closed.
    signaling_.clear();
    s->onSignalingState = nullptr;
    s->onCallState = nullptr;
    s->onPeers = nullptr;
    s->onLocalStream = nullptr;
    s->onAddRemoteStream = nullptr;
    s->onRemoveRemoteStream = nullptr;
    s->setParent(nullptr);
    tixo::detach(closeAndRelease(s), QStringLiteral("PhoneScreen signaling close"));
  }
  releaseRenderers();
  VEKO_SOCKETSERVICE_PROVIDER& socket = socketService();
  socket.callSignals.clear();
  // However the screen went, no call is on any more (unless another screen
  // has opened meanwhile).
  if (current() == this || current().isNull()) {
    socket.setIsTalking(false);
    socket.setIsCalling(false);
    if (const auto& call = socket.currentCall(); call && call->callId == args_.callId)
      socket.clearCurrentCall();
  }
}

}  // namespace tixo::calls
