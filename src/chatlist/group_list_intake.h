#pragma once
// The two phone-only intakes of the group list: items shared into the
// application from other applications (handed to the share picker), and the
// events of the system's incoming-call screen (accept opens the call,
// decline and time-out tell the caller). Neither starts on desktop
// platforms; the platform's share and call sources feed these handlers.

#include "foundation/clock.h"
#include "foundation/json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace group_list_intake {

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

struct Hooks {
  // Opens the share picker with the maps; completes when it closes.
  std::function<QCoro::Task<>(QList<tixo::Json> maps)> shareToFriend;
  // Tells the platform that the launch batch has been consumed.
  std::function<void()> consumeInitial;
  // Stores the pending navigation text.
  std::function<QCoro::Task<>(QString text)> setNaviCode;
  // Opens an accepted call with its payload.
  std::function<void(tixo::Json payload)> catchTheCall;
  // Sends a socket message.
  std::function<QCoro::Task<bool>(tixo::Json message)> sendSignal;
};
Hooks& hooks();
void resetHooks();

enum class CallEventKind { accept, decline, timeout, other };

class GroupListIntake {
 public:
  // One batch of shared items (see the class comment of the file).
  QCoro::Task<> handleIncomingSharedMedia(QList<SharedItem> items, bool initial = false);
  // One event of the incoming-call screen; body may be absent.
  QCoro::Task<> handleCallEvent(CallEventKind kind, std::optional<tixo::Json> body);

  bool isSharingInProgress() const { return sharing_; }
  const QList<SharedItem>& sharedFiles() const { return sharedFiles_; }

 private:
  QList<SharedItem> sharedFiles_;
  std::optional<QString> lastSharedKey_;
  std::optional<qint64> lastSharedTimeMs_;
  bool sharing_ = false;
};

}  // namespace group_list_intake
