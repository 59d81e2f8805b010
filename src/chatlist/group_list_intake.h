#pragma once
// The two phone-only intakes of the group list: items shared into the
// application from other applications (handed to the share picker), and the
// events of the system's incoming-call screen (accept opens the call,
// decline and time-out tell the caller). Neither starts on desktop
// platforms: the group list starts them on phones only (start() in its
// construction, listenerEvent() on its first frame) and stops them when it
// goes (stop()). The platform's share and call sources are reached through
// the subscribe hooks; without one there is nothing to listen to.

#include "foundation/clock.h"
#include "foundation/json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tixo::chatlist::group_list_intake {

struct SharedItem {
  QString path;  // a file path, or the text or link itself
  QString thumbnail;
  int duration = 0;
  QString type;  // "image", "video", "text", "file", "url"
  QString mimeType;
  QString message;
};

// A repeated delivery of the same batch within this time is dropped.
inline constexpr tixo::Millis kRepeatWindow{2000};

// The keys of the call payload, in order.
QStringList callPayloadKeys();

enum class CallEventKind { accept, decline, timeout, other };

// Cancels a subscription.
using Unsubscribe = std::function<void()>;
using SharedBatchFn = std::function<void(QList<SharedItem> items)>;
using SharedErrorFn = std::function<void(QString error)>;
using CallEventFn = std::function<void(CallEventKind kind, std::optional<tixo::Json> body)>;

// What the intakes need of the platform and of other parts. An empty
// function keeps the default named beside it.
struct Hooks {
  // Opens the share picker over the screen with the maps for the user;
  // completes when it closes. [api_chatDrive::shareTofriend]
  std::function<QCoro::Task<>(QWidget* context, QList<tixo::Json> maps)> shareToFriend;
  // Tells the platform that the launch batch has been consumed. [nothing]
  std::function<void()> consumeInitial;
  // Stores the pending navigation text. [VekoDatabaseHelper::setNaviCode]
  std::function<QCoro::Task<>(QString text)> setNaviCode;
  // Opens an accepted call with its payload. [the socket service's
  // catchTheCall]
  std::function<QCoro::Task<>(tixo::Json payload)> catchTheCall;
  // Sends a socket message. [the socket service's sendSignal]
  std::function<QCoro::Task<bool>(tixo::Json message)> sendSignal;
  // The platform's stream of items shared while the application runs.
  // [none: no subscription]
  std::function<Unsubscribe(SharedBatchFn onBatch, SharedErrorFn onError)> subscribeSharedMedia;
  // The batch that launched the application, empty when there was none.
  // [empty]
  std::function<QCoro::Task<QList<SharedItem>>()> initialSharedMedia;
  // The incoming-call screen's events; may throw when the platform refuses.
  // [none: no subscription]
  std::function<Unsubscribe(CallEventFn onEvent)> subscribeCallEvents;
};
Hooks& hooks();
void resetHooks();

class GroupListIntake : public QObject {
  Q_OBJECT
 public:
  // context: the screen the share picker opens over.
  explicit GroupListIntake(QWidget* context = nullptr, QObject* parent = nullptr);
  ~GroupListIntake() override;

  // Subscribes to the shared items (errors are logged, the subscription
  // stays), then hands the launch batch on as initial.
  QCoro::Task<> start();
  // Subscribes to the incoming-call events once; a refused subscription is
  // logged and the list goes on without events.
  void listenerEvent();
  // Cancels both subscriptions and forgets the call one, so that a new
  // screen subscribes again.
  void stop();
  bool listensForShares() const { return bool(sharedMediaSubscription_); }
  bool listensForCalls() const { return bool(callEventSubscription_); }

  // One batch of shared items: a repeat of the last batch within
  // kRepeatWindow is dropped, as is any batch while one is being handed on;
  // items whose path is their message text are left out; the rest go to the
  // share picker; the launch batch is then reported consumed.
  QCoro::Task<> handleIncomingSharedMedia(QList<SharedItem> items, bool initial = false);
  // One event of the incoming-call screen; body may be absent.
  QCoro::Task<> handleCallEvent(CallEventKind kind, std::optional<tixo::Json> body);

  bool isSharingInProgress() const { return sharing_; }
  const QList<SharedItem>& sharedFiles() const { return sharedFiles_; }

 Q_SIGNALS:
  // The shared items changed (the screen may rebuild).
  void sharedFilesChanged();

 private:
  static QCoro::Task<> runShared(QPointer<GroupListIntake> self, QList<SharedItem> items, bool initial);

  QPointer<QWidget> context_;
  QList<SharedItem> sharedFiles_;
  std::optional<QString> lastSharedKey_;
  std::optional<qint64> lastSharedTimeMs_;
  bool sharing_ = false;
  Unsubscribe sharedMediaSubscription_;
  Unsubscribe callEventSubscription_;
};

}  // namespace tixo::chatlist::group_list_intake
