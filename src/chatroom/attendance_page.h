#pragma once
// BleScreen: the attendance check page. It scans for Bluetooth LE devices
// nearby (platform/ble_scanner.h) and shows the state of the scan: "장치
// 검색 중" with a progress indicator while a scan runs, else "검색된 장치가
// 없습니다.". What a scan finds is collected but neither listed nor
// registered anywhere: the page has no device list.
//
// A scan runs when the page opens and on every pull to refresh (a drag
// down, or the wheel turned up, at the top of the list). With the adapter
// on it lasts 5 s; with the adapter off or missing the page tries again 1 s
// later, at most 3 times over its whole life, so a page opened without an
// adapter makes four attempts and then one per refresh.
//
// Closing the page forgets the results and asks the platform to stop
// scanning; a stop or a retry still due afterwards runs without touching
// the page. Registered with the navigator as "BleScreen" (no arguments).
//
// Everything runs on the UI thread; time goes through the project clock.

#include "foundation/clock.h"
#include "platform/ble_scanner.h"
#include "widgets/room_routes.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class VekoNavigationBar;

namespace tixo::chatroom {

inline const QString kAttendanceScreen = tixo::shell::screenName<tixo::routes::AttendanceArgs>();

// Registers the page with the navigator. The start-up calls it once.
void installAttendanceScreen();

// The page's title for a group type name: "출석 인증" for school and
// academy types (the name holds "SCH" or "EDU"), else "근퇴기록 인증".
QString attendanceTitleFor(const QString& groupTypeName);

}  // namespace tixo::chatroom

class BleScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr tixo::Millis kScanTime{5000};
  static constexpr tixo::Millis kRetryDelay{1000};
  static constexpr int kMaxRetries = 3;

  explicit BleScreen(QWidget* parent = nullptr);
  ~BleScreen() override;

  // --- state (tests) ---
  bool isScanning() const;
  const QList<tixo::platform::BleScanResult>& scanResults() const;
  int scanRetryCount() const;
  // Scans that read the adapter's state (first tries and retries).
  int scanAttempts() const;
  QString titleText() const;
  // The empty-state panel's text.
  QString stateText() const;
  bool showsIndicator() const;

  // Starts a scan unless one runs (the pull to refresh).
  void refresh();

  // The scan's own state, shared with the scans still running after the
  // page closed.
  struct Session;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void setPull(qreal distance);
  void endPull(bool trigger);

  std::shared_ptr<Session> session_;
  VekoNavigationBar* bar_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  QPointer<QWidget> panel_;
  QWidget* pullIndicator_ = nullptr;
  // The pull gesture: where the drag began, how far it is pulled, and the
  // wheel turned up at the top.
  std::optional<qreal> pullStartY_;
  qreal pullDistance_ = 0;
  int wheelAtTop_ = 0;
};
