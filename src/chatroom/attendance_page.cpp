/*
 * Shows the attendance page, which runs a timed Bluetooth scan when it opens and again on a pull
 * or an upward wheel turn at the top. The page and the scan coroutine share a Session, which holds
 * the scan state and a guarded pointer back to the page. Each change of state goes through
 * Session::rebuild, which replaces the state panel while the page exists. Because the coroutine
 * owns a share of the session, it can finish after the page is gone.
 */
#include "chatroom/attendance_page.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/group_type.h"
#include "models/model_group.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_panels.h"
#include "widgets/list_card_text.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace tixo::chatroom {

void installAttendanceScreen() {
  tixo::shell::registerScreen<tixo::routes::AttendanceArgs>(
      [](const tixo::routes::AttendanceArgs&) -> QWidget* { return new BleScreen(); });
}

// The match is case-sensitive and looks anywhere in the name, so "HIGH_SCH" gives the school
// title; an empty name, used when there is no current group, gives the work title.
QString attendanceTitleFor(const QString& groupTypeName) {
  const bool school =
      groupTypeName.contains(QLatin1String("SCH")) || groupTypeName.contains(QLatin1String("EDU"));
  // Neither key has a table entry: the Korean text shows in every language.
  return getLocalizedLabel(school ? QStringLiteral("출석 인증") : QStringLiteral("근퇴기록 인증"));
}

}  // namespace tixo::chatroom

namespace {

using tixo::platform::BleAdapterState;
using tixo::platform::BleScanResult;

const QString kScanningText = QStringLiteral("장치 검색 중");
const QString kIdleText = QStringLiteral("검색된 장치가 없습니다.");

// A drag this far down from the top starts a scan when let go.
constexpr qreal kPullTrigger = 72;
// The pull distance stops growing here, so a longer drag moves the indicator no further.
constexpr qreal kPullMax = 110;
// The wheel turned up this much at the top counts as a pull.
constexpr int kWheelTrigger = 360;
constexpr int kIndicatorSize = 36;
constexpr QRgb kIndicatorColor = 0xFF505050u;

// The pull's round indicator: a white disc with an arc that grows with the
// pull.
class PullIndicator : public QWidget {
 public:
  explicit PullIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("attendance_pull_indicator"));
    setFixedSize(kIndicatorSize, kIndicatorSize);
    // The disc lies over the list and must not take the mouse events that drive the pull.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }
  void setProgress(qreal progress) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 30), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    QPen arc(QColor::fromRgba(kIndicatorColor), 2.5);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    p.setBrush(Qt::NoBrush);
    const QRectF box = QRectF(rect()).adjusted(10, 10, -10, -10);
    // Qt counts angles in sixteenths of a degree, and a negative span runs clockwise. The arc
    // starts at twelve o'clock; half progress spans 150 degrees and full progress 300, so the ring
    // stays open.
    p.drawArc(box, 90 * 16, -int(progress_ * 300 * 16));
  }

 private:
  qreal progress_ = 0;
};

}  // namespace

// Being a QObject lets it serve as the context of the scanner connection, which Qt drops if the
// session is destroyed.
struct BleScreen::Session : QObject {
  bool isScanning = false;
  QList<BleScanResult> scanResults;
  // Counts over the session's whole life and is not reset by a new pull, so the retry limit
  // applies to the page and not to a single scan.
  int scanRetryCount = 0;
  int attempts = 0;
  // The page while it is shown; rebuilds happen only then.
  QPointer<BleScreen> page;

  void rebuild() {
    if (page) page->rebuild();
  }
};

namespace {

// Runs one scan, or retries later when the adapter is not on. The shared pointer is taken by value
// so that the session lives until the coroutine ends.
QCoro::Task<> scanDevices(std::shared_ptr<BleScreen::Session> session) {
  if (session->isScanning) co_return;
  // Set before the first await; otherwise a second call could pass the check above while the
  // adapter state is still being read.
  session->isScanning = true;
  session->rebuild();
  tixo::platform::BleScanner& scanner = tixo::platform::bleScanner();
  ++session->attempts;
  auto reading = scanner.adapterState();
  const BleAdapterState state = co_await reading;
  if (state == BleAdapterState::on) {
    tixoDebugPrint(QStringLiteral("BLE가 활성화됨. 스캔 시작!"));
    auto starting = scanner.startScan();
    co_await starting;
    // A raw pointer is enough for the slot, since this coroutine holds the session until after the
    // disconnect below.
    BleScreen::Session* raw = session.get();
    const QMetaObject::Connection listening = QObject::connect(
        &scanner, &tixo::platform::BleScanner::scanResults, raw, [raw](const QList<BleScanResult>& results) {
          // An empty report does not wipe the devices found earlier.
          if (results.isEmpty()) return;
          raw->scanResults = results;
          raw->rebuild();
        });
    auto scanning = tixo::sleepFor(BleScreen::kScanTime);
    co_await scanning;
    auto stopping = tixo::platform::bleScanner().stopScan();
    co_await stopping;
    QObject::disconnect(listening);
    session->isScanning = false;
    session->rebuild();
    co_return;
  }
  tixoDebugPrint(QStringLiteral("BLE가 비활성화됨. 스캔을 실행할 수 없음. (") +
                 tixo::platform::bleAdapterStateName(state) + QLatin1Char(')'));
  // Cleared before the delay so that the retry gets past the check at the top. A pull during the
  // delay can then start a scan of its own, and if that is still running the retry returns at
  // once.
  session->isScanning = false;
  session->rebuild();
  if (session->scanRetryCount < BleScreen::kMaxRetries) {
    ++session->scanRetryCount;
    auto waiting = tixo::sleepFor(BleScreen::kRetryDelay);
    co_await waiting;
    auto retrying = scanDevices(session);
    co_await retrying;
  }
}

}  // namespace

BleScreen::BleScreen(QWidget* parent) : QWidget(parent), session_(std::make_shared<Session>()) {
  setObjectName(tixo::chatroom::kAttendanceScreen);
  session_->page = this;
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(removedAppbar(this));
  bar_ = new VekoNavigationBar(VekoAppBarType::setting, titleText(), {}, this);
  layout->addWidget(bar_);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("attendance_list"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll_);
  content->setAutoFillBackground(true);
  content->setPalette(pal);
  listLayout_ = new QVBoxLayout(content);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(0);
  scroll_->setWidget(content);
  scroll_->viewport()->installEventFilter(this);
  layout->addWidget(scroll_, 1);

  // A child of the page outside the layout, so it can float over the list at any position.
  pullIndicator_ = new PullIndicator(this);

  rebuild();
  // Started last: the coroutine runs up to its first suspension right here and rebuilds the page,
  // which needs the scroll area and its layout.
  tixo::detach(scanDevices(session_), QStringLiteral("BleScreen.scanDevices"));
}

BleScreen::~BleScreen() {
  // Cleared by hand because the QPointer would reset itself only later in the destruction, and a
  // rebuild must not reach a page that is half gone.
  session_->page = nullptr;
  session_->scanResults.clear();
  tixo::detach(tixo::platform::bleScanner().stopScan(), QStringLiteral("BleScreen.stopScan"));
}

bool BleScreen::isScanning() const { return session_->isScanning; }
const QList<BleScanResult>& BleScreen::scanResults() const { return session_->scanResults; }
int BleScreen::scanRetryCount() const { return session_->scanRetryCount; }
int BleScreen::scanAttempts() const { return session_->attempts; }

QString BleScreen::titleText() const {
  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  return tixo::chatroom::attendanceTitleFor(group ? tixo::models::group_type::nameText(group->type)
                                                  : QString());
}

QString BleScreen::stateText() const { return session_->isScanning ? kScanningText : kIdleText; }

bool BleScreen::showsIndicator() const {
  auto* panel = qobject_cast<VekoEmptyInformation*>(panel_.data());
  // isHidden tells whether the indicator itself was hidden, so the answer does not depend on the
  // page being on screen.
  return panel && panel->indicator() && !panel->indicator()->isHidden();
}

void BleScreen::refresh() {
  // The pull completes at once; the scan goes on by itself.
  if (session_->isScanning) return;
  tixo::detach(scanDevices(session_), QStringLiteral("BleScreen.scanDevices"));
}

// Swaps the panel for one built from the current scan state. The old one leaves the layout and is
// hidden at once, but is deleted from the event loop, so the two do not show together.
void BleScreen::rebuild() {
  if (panel_) {
    listLayout_->removeWidget(panel_);
    panel_->hide();
    panel_->deleteLater();
  }
  auto* panel = tixo::widgets::lib_veko_ui::vekoEmptyInformationWidget(
      stateText(), std::nullopt, session_->isScanning, std::nullopt, std::nullopt, scroll_->widget());
  panel->setObjectName(QStringLiteral("attendance_state"));
  const int height = int((window() ? window()->height() : this->height()) * 0.8);
  // Four fifths of the window, but at least 240: a window 900 high gives 720, while one 280 high
  // would give 224 and gets 240.
  panel->setFixedHeight(std::max(height, 240));
  listLayout_->addWidget(panel, 0, Qt::AlignHCenter);
  panel_ = panel;
}

void BleScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (panel_) panel_->setFixedHeight(std::max(int((window() ? window()->height() : height()) * 0.8), 240));
}

// Places the disc at 0.6 of the pull, measured to its centre. A pull of 36 gives progress 0.5 and
// puts the disc's top edge 21 - 18 = 3 pixels below the top of the list; zero or an upward drag
// hides it.
void BleScreen::setPull(qreal distance) {
  pullDistance_ = std::clamp(distance, 0.0, kPullMax);
  if (pullDistance_ <= 0) {
    pullIndicator_->hide();
    return;
  }
  const QPoint top = scroll_->mapTo(this, QPoint(0, 0));
  pullIndicator_->move((width() - kIndicatorSize) / 2,
                       top.y() + int(pullDistance_ * 0.6) - kIndicatorSize / 2);
  static_cast<PullIndicator*>(pullIndicator_)->setProgress(pullDistance_ / kPullTrigger);
  pullIndicator_->show();
  pullIndicator_->raise();
}

void BleScreen::endPull(bool trigger) {
  pullStartY_.reset();
  setPull(0);
  if (trigger) refresh();
}

bool BleScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched != scroll_->viewport()) return QWidget::eventFilter(watched, event);
  // Content that fits without scrolling has equal minimum and maximum, so it counts as being at
  // the top.
  const bool atTop = scroll_->verticalScrollBar()->value() == scroll_->verticalScrollBar()->minimum();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Only a press at the top arms the pull; moves and releases without a start position are
      // left alone.
      if (e->button() == Qt::LeftButton && atTop) pullStartY_ = e->position().y();
      break;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (pullStartY_ && (e->buttons() & Qt::LeftButton)) setPull(e->position().y() - *pullStartY_);
      break;
    }
    case QEvent::MouseButtonRelease:
      // The comparison is made before endPull resets the distance to zero.
      if (pullStartY_) endPull(pullDistance_ >= kPullTrigger);
      break;
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      // Turning down, or turning while scrolled away from the top, discards what was collected, so
      // the turns must follow one another at the top.
      if (!atTop || e->angleDelta().y() <= 0) {
        wheelAtTop_ = 0;
        break;
      }
      // A common wheel notch reports 120, so three notches up reach 360 and start a scan.
      wheelAtTop_ += e->angleDelta().y();
      if (wheelAtTop_ >= kWheelTrigger) {
        wheelAtTop_ = 0;
        refresh();
      }
      break;
    }
    default:
      break;
  }
  // The handled events are passed on as well, so the scroll area keeps its normal behaviour.
  return QWidget::eventFilter(watched, event);
}
