/*
 * Takes a QR code from the live camera on phones, or from a picked picture on phones and desktops,
 * and opens the page that the code asks for. Camera hits go through onDetect and a short hold in
 * handleCamera, pictures through pickImageAndScan and onManualDetect; both paths end in dispatch.
 * setFlags marks the view as busy before dispatch starts and as idle when it ends, and codes that
 * arrive in between are dropped. The coroutines can outlive the view, so they check a QPointer
 * after a wait before they use it.
 */
#include "membership/invite_qr_scan_view.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "membership/membership_dialogs.h"
#include "membership/membership_icons.h"
#include "membership/qr_scan_rules.h"
#include "platform/picture_picker.h"
#include "platform/qr_code.h"
#include "widgets/account_routes.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/membership_routes.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"
#include "widgets/veko_nav_bar.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tixo::membership {

namespace {

// How long the check mark stays in view before a camera code is acted on.
constexpr tixo::Millis kDetectedHold{300};
const QString kNotRecognised = QStringLiteral("QR 코드를 인식하지 못했습니다.");
const QString kPickFailed = QStringLiteral("파일 선택 중 오류가 발생했습니다.");

// The desktop tile: a square that reads a picked picture when tapped.
class PickTile final : public QWidget {
 public:
  PickTile(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("qr_pick_tile"));
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a unit inwards puts the one-unit outline fully inside the widget; on the bare rectangle
    // its outer half would be cut off.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 1));
    p.setBrush(QColor(0xF7, 0xF8, 0xFA));
    p.drawRoundedRect(r, 16, 16);
    const int big = int(width() * 0.4);
    p.drawPixmap(int(width() * 0.06), int(height() * 0.06),
                 tintedIcon(QStringLiteral("image_outline"), QColor(0, 0, 0, 12), big));
    const QString label = getLocalizedLabel(QStringLiteral("QR 이미지 불러오기"));
    QFont font = widgets::lib_veko_ui::vekoFont(15, QFont::DemiBold);
    p.setFont(font);
    const int textWidth = p.fontMetrics().horizontalAdvance(label);
    const int icon = 24;
    // Icon, gap and text are centred as one group: in a tile 240 wide with a text of 100 the total
    // is 132, so the icon starts at 54 and the text at 86.
    const int total = icon + 8 + textWidth;
    const int x = (width() - total) / 2;
    const int y = height() / 2;
    p.drawPixmap(x, y - icon / 2, tintedIcon(QStringLiteral("qr"), QColor(0x30, 0x30, 0x30), icon));
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(QRect(x + icon + 8, y - 14, textWidth + 4, 28), Qt::AlignVCenter | Qt::AlignLeft, label);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt sends the release to the widget that got the press, even when the pointer has left it.
    // The position test therefore lets a user drag off the tile to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// The check mark over the camera picture while a code is taken.
class CheckOverlay final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 16, 16);
    p.setClipPath(clip);
    p.fillRect(rect(), QColor(0, 0, 0, 0x88));
    // For a view of 300 x 300 the circle is 100 across and its inset 20, which leaves 60 for the
    // check icon, the same as d * 3 / 5.
    const int d = qMin(width(), height()) / 3;
    const QRect circle((width() - d) / 2, (height() - d) / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 0x40));
    p.drawEllipse(circle);
    p.drawPixmap(circle.adjusted(d / 5, d / 5, -d / 5, -d / 5),
                 tintedIcon(QStringLiteral("check"), Qt::white, d * 3 / 5));
  }
};

QStringList decodePicture(const QString& path) {
  QImageReader reader(path);
  // Applies the orientation stored in a photo, which QImageReader leaves out by default.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  // An unreadable file throws, while a readable picture without a code gives an empty list;
  // pickImageAndScan answers the two cases differently.
  if (image.isNull()) throw std::runtime_error("the picture could not be read");
  return tixo::platform::decodeQrCodes(image);
}

}  // namespace

InviteQrScanView::InviteQrScanView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("InviteQrScanView"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(
      new VekoNavigationBar(VekoAppBarType::setting, getLocalizedLabel(QStringLiteral("QR 스캔")), {}, this));
  area_ = new QWidget(this);
  column->addWidget(area_, 1);

  // This choice decides which child widgets exist. The pointers of the other branch stay null, and
  // place() and setFlags() test them instead of asking for the platform again.
  if (tixo::platform::isMobile()) {
    camera_ = tixo::platform::createQrCamera(this);
    cameraView_ = camera_->createView(area_);
    cameraView_->setObjectName(cameraView_->objectName().isEmpty() ? QStringLiteral("qr_camera_view")
                                                                   : cameraView_->objectName());
    connect(camera_, &tixo::platform::QrCamera::detected, this, &InviteQrScanView::onDetect);
    // The camera's own failures show nothing here.
    checkOverlay_ = new CheckOverlay(area_);
    checkOverlay_->hide();
    gallery_ = new QWidget(area_);
    auto* row = new QHBoxLayout(gallery_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* button = new QToolButton(gallery_);
    button->setObjectName(QStringLiteral("qr_gallery"));
    button->setFixedSize(48, 48);
    button->setIcon(iconOf(QStringLiteral("photo"), Qt::white, 24));
    button->setIconSize(QSize(24, 24));
    button->setStyleSheet(QStringLiteral("QToolButton { background: black; border-radius: 24px; }"));
    connect(button, &QToolButton::clicked, this,
            [this] { tixo::detach(pickImageAndScan(), QStringLiteral("InviteQrScanView.gallery")); });
    row->addWidget(button);
    auto* hint = new QLabel(getLocalizedLabel(QStringLiteral("QR 코드를 화면 중앙에 맞춰주세요")), gallery_);
    hint->setStyleSheet(QStringLiteral(
        "QLabel { background: #CC202124; color: white; border-radius: 14px; padding: 6px 14px; }"));
    row->addWidget(hint);
    camera_->start();
  } else {
    tile_ = new PickTile(
        [this] { tixo::detach(pickImageAndScan(), QStringLiteral("InviteQrScanView.pick")); }, area_);
  }
  auto* spin = new QProgressBar(area_);
  // An empty range makes the bar a moving busy indicator with no percentage.
  spin->setRange(0, 0);
  spin->setTextVisible(false);
  spin->setFixedSize(96, 6);
  spinner_ = spin;
  spinner_->hide();
  // Has to follow the creation of the spinner, which place() uses without a null check.
  place();
}

InviteQrScanView::~InviteQrScanView() {
  if (camera_) camera_->stop();
}

void InviteQrScanView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void InviteQrScanView::place() {
  // Three quarters of the width, but never taller than the space below the bar.
  const int side = qMax(120, qMin(int(width() * 0.75), area_->height() - 48 - (gallery_ ? 96 : 0)));
  // The square sits 24 above the middle but at least 16 from the top: a side of 300 in an area 700
  // high starts at 176, one of 552 in 600 at 16.
  const QRect square((area_->width() - side) / 2, qMax(16, (area_->height() - side) / 2 - 24), side, side);
  if (tile_) tile_->setGeometry(square);
  if (cameraView_) {
    cameraView_->setGeometry(square);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, side, side), 16, 16);
    // The camera view paints itself, so its corners are rounded by a mask, which must be rebuilt
    // whenever the side changes.
    cameraView_->setMask(QRegion(path.toFillPolygon().toPolygon()));
  }
  if (checkOverlay_) checkOverlay_->setGeometry(square);
  if (gallery_) {
    // The row is in no layout of area_, so it has to take its own size before its width can be
    // used for centring.
    gallery_->adjustSize();
    gallery_->move((area_->width() - gallery_->width()) / 2, area_->height() - gallery_->height() - 24);
  }
  spinner_->move((area_->width() - spinner_->width()) / 2, square.center().y());
}

// The flags are changed here alone, so that the widgets follow them. Busy and detected shows the
// check mark, busy without detected the spinner, and idle neither. changed() is emitted even if
// the values stay the same.
void InviteQrScanView::setFlags(bool processing, bool detected) {
  processing_ = processing;
  detected_ = detected;
  if (checkOverlay_) {
    checkOverlay_->setVisible(detected_);
    checkOverlay_->raise();
  }
  spinner_->setVisible(processing_ && !detected_);
  spinner_->raise();
  Q_EMIT changed();
}

QCoro::Task<> InviteQrScanView::pickImageAndScan() {
  tixoDebugPrint(QStringLiteral("_pickImageAndScan() "));
  QPointer<InviteQrScanView> self(this);
  const bool desktop = tixo::platform::isDesktop();
  std::optional<QString> text;
  // The message is only noted inside the try and shown after it, because C++ does not allow
  // co_await in a catch block.
  std::optional<QString> error;
  try {
    auto picking = tixo::platform::picturePicker().pickPictureFiles();
    const QStringList paths = co_await picking;
    // An empty list means that nothing was picked; the view stays as it was, without a message.
    if (paths.isEmpty()) co_return;
    const QStringList codes = decodePicture(paths.first());
    // Just the first picture and its first code count, even if more were picked or found.
    if (codes.isEmpty() || codes.first().isEmpty()) {
      error = kNotRecognised;
    } else {
      text = codes.first();
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("QR 이미지 읽기 실패: ") + QString::fromUtf8(e.what()));
    // Phones show nothing for a failed picker or decoder.
    if (desktop) error = kPickFailed;
  }
  // The picker may have been open for long; from here on members are used, so the view must still
  // exist.
  if (!self) co_return;
  if (text) {
    onManualDetect(*text);
  } else if (error) {
    auto showing = showError(*error);
    co_await showing;
  }
}

void InviteQrScanView::onDetect(const QList<tixo::platform::ScannedCode>& codes) {
  // The camera can report the same code again and again; while one is being handled, further
  // reports end here.
  if (processing_ || codes.isEmpty() || !codes.first().text) return;
  const QString text = *codes.first().text;
  if (qr_scan::wordKind(text) == qr_scan::CodeKind::none) return;
  // The flags are set before the task starts, so the next report from the camera already finds the
  // view busy.
  setFlags(true, true);
  tixo::detach(handleCamera(text), QStringLiteral("InviteQrScanView.camera"));
}

// The text is taken by value because the coroutine goes on after onDetect, and with it the
// original string, has ended.
QCoro::Task<> InviteQrScanView::handleCamera(QString text) {
  QPointer<InviteQrScanView> self(this);
  auto holding = tixo::sleepFor(kDetectedHold);
  co_await holding;
  if (!self) co_return;
  auto dispatching = dispatch(text);
  co_await dispatching;
}

void InviteQrScanView::onManualDetect(const QString& text) {
  if (processing_) return;
  if (qr_scan::wordKind(text) == qr_scan::CodeKind::none) return;
  // Stricter than the camera path: a picture's text must also be fully readable before the view
  // turns busy. Text that fails is dropped without a message.
  if (!qr_scan::readCode(text)) return;
  setFlags(true, false);
  tixo::detach(dispatch(text), QStringLiteral("InviteQrScanView.dispatch"));
}

QCoro::Task<> InviteQrScanView::dispatch(QString text) {
  QPointer<InviteQrScanView> self(this);
  // Camera text has passed only wordKind, so target can be empty here; then no page opens and the
  // last line makes the view ready again.
  const std::optional<qr_scan::ScanTarget> target = qr_scan::readCode(text);
  try {
    if (target && target->kind == qr_scan::CodeKind::invitation) {
      auto opening = openPageAndWait(
          tixo::shell::screen(tixo::routes::InvitationAcceptArgs{.requestId = target->requestId}));
      co_await opening;
    } else if (target && target->kind == qr_scan::CodeKind::login) {
      // A scanned login code signs somebody in on another device: only
      // after the user says so.
      ChoiceRequest ask;
      ask.title = QStringLiteral("로그인 승인");
      ask.text = QStringLiteral("다른 기기에서 이 계정으로 로그인하려고 합니다. 승인 화면을 여시겠습니까?");
      ask.buttons = {getLocalizedLabel(QStringLiteral("cancel")), getLocalizedLabel(QStringLiteral("ok"))};
      ask.defaultIndex = 1;
      ask.name = QStringLiteral("login_scan_confirmation");
      auto asking = askChoice(self, ask);
      const int choice = co_await asking;
      // The answer is the button's index: 0 is cancel and 1 is ok. Any other result than 1 opens
      // nothing, and agreeing merely opens the approval page.
      if (self && choice == 1) {
        auto opening = openPageAndWait(
            tixo::shell::screen(tixo::routes::LoginApproveArgs{.requestId = target->requestId}));
        co_await opening;
      }
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("QR 처리 실패: ") + QString::fromUtf8(e.what()));
  }
  // Runs after a caught exception too; if the flags stayed set, the view would ignore all further
  // codes.
  if (self) self->setFlags(false, false);
}

QCoro::Task<> InviteQrScanView::showError(QString message) {
  QPointer<InviteQrScanView> self(this);
  auto notice = showNotice(this, QStringLiteral("알림"), message);
  co_await notice;
  // Ends the busy state but keeps detected_ as it was, so a message about a picture does not alter
  // the check mark.
  if (self) self->setFlags(false, self->detected_);
}

// The route's arguments go unused, since the view needs no input to start scanning.
void installQrScanScreen() {
  tixo::shell::registerScreen<tixo::routes::InviteQrScanArgs>(
      [](const tixo::routes::InviteQrScanArgs&) -> QWidget* { return new InviteQrScanView(); });
}

}  // namespace tixo::membership
