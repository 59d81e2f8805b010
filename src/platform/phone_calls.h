#pragma once
// The phone layout's push messaging and incoming-call user interface on a
// machine that has neither: small layers of our own in their place, so that
// every step of a call to the phone layout runs here.
//
// RelayPushMessaging stands in for the phone's push service: the program
// hands it the pushes that arrive on its socket (the relay's call push) and
// it tells its listeners, as a push service tells a foreground program.
//
// SheetIncomingCalls stands in for the phone's system call screen: a call
// it is asked to show rings (the ring through the presentation's hooks) as
// a full-window IncomingCallSheet; a tap on accept or decline, or the end
// of the ring's time (the request's "duration", else kIncomingCallRing),
// takes the sheet away and tells the subscribers, and a call that rang out
// leaves the missed-call notice when the request asks for one. endCall(id)
// takes the sheet of that call away without telling anybody.

#include "foundation/clock.h"
#include "platform/incoming_call_sheet.h"
#include "platform/push.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>

namespace tixo::platform {

class RelayPushMessaging final : public PushMessaging {
 public:
  using PushListener = std::function<void(const tixo::Json& message)>;
  bool isAvailable() const override { return true; }
  // Nothing to start: the pushes come over the program's own connection.
  QCoro::Task<> initializeInBackground() override { co_return; }
  // A push arrived; every listener is told, in subscription order.
  void deliver(const tixo::Json& message);
  // The answer cancels the subscription.
  std::function<void()> subscribe(PushListener listener);
  int delivered() const { return delivered_; }

 private:
  std::map<int, PushListener> listeners_;
  int nextKey_ = 0;
  int delivered_ = 0;
};

// What the sheets need of the program: the window they cover, the caller's
// name and picture, and the ring. An empty hook keeps the default beside it.
struct IncomingCallPresentation {
  // [the active top-level window]
  std::function<QWidget*()> window;
  // [the request's "nameCaller"]
  std::function<QString(const tixo::Json& request)> callerName;
  // A new widget showing the caller's picture, for the sheet to take over.
  // [the caller's initial on a round plate]
  std::function<QWidget*(const tixo::Json& request)> callerPicture;
  // The ring starts with the first ringing call and stops with the last.
  // [silence]
  std::function<void()> startRing;
  std::function<void()> stopRing;
};

class SheetIncomingCalls final : public QObject, public IncomingCallFacility {
  Q_OBJECT
 public:
  explicit SheetIncomingCalls(IncomingCallPresentation presentation = {}, QObject* parent = nullptr);
  ~SheetIncomingCalls() override;

  bool isAvailable() const override { return true; }
  // Shows the call's sheet; a call of an id already ringing, or of no id,
  // shows nothing more.
  QCoro::Task<> showCallkitIncoming(tixo::Json request) override;
  QCoro::Task<> showMissedCallNotification(tixo::Json request) override;
  QCoro::Task<> endCall(QString id) override;
  QCoro::Task<> endAllCalls() override;
  std::function<void()> subscribe(IncomingCallListener listener) override;

  // What is shown now.
  QStringList ringingIds() const;
  IncomingCallSheet* sheetOf(const QString& id) const;
  bool isRinging() const { return !calls_.isEmpty(); }
  // The missed calls noted so far (their requests), and the notice shown.
  const QList<tixo::Json>& missed() const { return missed_; }
  MissedCallNotice* missedNotice() const { return notice_.data(); }
  int subscribers() const { return int(listeners_.size()); }

 private:
  struct Ringing {
    tixo::Json request;
    QPointer<IncomingCallSheet> sheet;
    tixo::Timer* timer = nullptr;
  };

  // Takes the call's sheet away, then tells the subscribers (unless other).
  void finish(const QString& id, IncomingCallEventKind kind);
  void stopRingIfQuiet();

  IncomingCallPresentation presentation_;
  QHash<QString, Ringing> calls_;
  QList<tixo::Json> missed_;
  QPointer<MissedCallNotice> notice_;
  std::map<int, IncomingCallListener> listeners_;
  int nextKey_ = 0;
  bool ringing_ = false;
};

}  // namespace tixo::platform
