#include "accounts/qr_login.h"
#include "accounts/login_credential.h"
#include "accounts/qr_login_hooks.h"
#include "api/failure_line.h"
#include "api/http_api_client.h"
#include "api/http_helper.h"
#include "api/http_sauth_helper.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "state/model_user_pool.h"
#include "state/veko_auth_provider.h"
#include "widgets/chatlist_routes.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSysInfo>
#include <QVBoxLayout>

#include <exception>

namespace tixo::accounts::qr_login {

namespace {}  // namespace

QString remainingTimeText(qint64 remainingUs) {
  // Whole seconds left: a second shows only while all of it is still left,
  // so 179.9 s read 02:59 and the count ends on 00:00.
  const qint64 totalSeconds = qMax<qint64>(0, remainingUs) / 1000000;
  const qint64 minutes = (totalSeconds / 60) % 60;
  const qint64 seconds = totalSeconds % 60;
  return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

QString getDeviceInfo() {
  return tixo::platform::platformName() + QLatin1Char(' ') + QSysInfo::prettyProductName();
}

QString desktopUserName() {
  for (const char* name : {"USERNAME", "USER"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) return value;
  }
  return QStringLiteral("unknown");
}

void moveToGroupList() { tixo::shell::navigator().resetTo(tixo::routes::GroupListArgs{}); }

}  // namespace tixo::accounts::qr_login

// --- the QR card ---------------------------------------------------------

// The white card with rounded corners and a soft shadow that holds the QR
// code at 256 units; a tap anywhere on it asks for a new code.
class SimpleLoginQRCard : public QWidget {
 public:
  static constexpr int kQrSize = 256;
  static constexpr int kPadding = 16;
  static constexpr int kShadow = 8;

  explicit SimpleLoginQRCard(QWidget* parent) : QWidget(parent) {
    const int side = kQrSize + 2 * (kPadding + kShadow);
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
  }

  void setCode(const QString& text) {
    if (text == text_) return;
    text_ = text;
    matrix_ = tixo::platform::encodeQrCode(text);
    update();
  }
  void setOpacity(qreal opacity) {
    if (qFuzzyCompare(opacity, opacity_)) return;
    opacity_ = opacity;
    update();
  }
  qreal opacity() const { return opacity_; }

  // Run on a tap.
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // The shadow: a few widening translucent outlines below the card.
    painter.setPen(Qt::NoPen);
    for (int i = kShadow; i > 0; i -= 2) {
      painter.setBrush(QColor(0, 0, 0, 6));
      painter.drawRoundedRect(card.adjusted(-i / 2.0, -i / 4.0, i / 2.0, i), 16 + i / 2.0, 16 + i / 2.0);
    }
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 16, 16);
    painter.setOpacity(opacity_);
    const QRectF qr = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    tixo::platform::paintQrCode(painter, qr, matrix_, Qt::black);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
  }

 private:
  QString text_;
  tixo::platform::QrMatrix matrix_;
  qreal opacity_ = 1.0;
};

namespace {

// The countdown redraws the line under the QR once a second.
constexpr tixo::Millis kCountdownPeriod{1000};
// The result is asked for every 3 s: often enough that the desktop follows
// the phone's tap at once, seldom enough for the server.
constexpr tixo::Millis kPollPeriod{3000};

// The smiling face beside the greeting of the guide box.
class GuideFace : public QWidget {
 public:
  explicit GuideFace(QWidget* parent) : QWidget(parent) { setFixedSize(28, 28); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(QColor(0xFF8A8A8Eu), 1.6));
    painter.setBrush(QColor(0xFFFFE7A3u));
    painter.drawEllipse(face);
    painter.setBrush(QColor(0xFF5A5A5Eu));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(face.center().x() - 4.5, face.center().y() - 3), 1.6, 1.6);
    painter.drawEllipse(QPointF(face.center().x() + 4.5, face.center().y() - 3), 1.6, 1.6);
    painter.setPen(QPen(QColor(0xFF5A5A5Eu), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(face.center().x() - 6, face.center().y() - 4, 12, 10), -20 * 16, -140 * 16);
  }
};

const QColor kBackground = QColor::fromRgba(0xFFFCFCFEu);
const QColor kGuideText = QColor::fromRgba(0xFF8A8A8Eu);

const QString kScanText = QStringLiteral("QR을 모바일에서 스캔하세요.");
const QString kGuideNotice = QStringLiteral(
    "모바일 벤 앱의 최신 버전이 필요합니다.\n사용 중인 앱의 버전을 확인해주세요.\n\n - QR 모바일 로그인 "
    "기능은 버전 "
    "1.0.44 이상부터 지원됩니다.");

// The guide box (helper_LoginGuide_widget).
QFrame* helper_LoginGuide_widget(QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("qr_login_guide"));
  box->setStyleSheet(
      QStringLiteral("#qr_login_guide { background: rgba(0, 0, 0, 10); border-radius: 12px; }"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 14, 16, 16);
  column->setSpacing(8);
  auto* row = new QHBoxLayout;
  auto* hello = new QLabel(getLocalizedLabel(QStringLiteral("hello")), box);
  hello->setFont(tixo::widgets::lib_veko_ui::vekoFont(15, QFont::Bold));
  QPalette grey = hello->palette();
  grey.setColor(QPalette::WindowText, kGuideText);
  hello->setPalette(grey);
  row->addWidget(hello);
  row->addStretch(1);
  row->addWidget(new GuideFace(box));
  column->addLayout(row);
  auto* notice = new QLabel(getLocalizedLabel(kGuideNotice), box);
  notice->setObjectName(QStringLiteral("qr_login_notice"));
  notice->setWordWrap(true);
  notice->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
  notice->setPalette(grey);
  column->addWidget(notice);
  return box;
}

}  // namespace

// --- the view --------------------------------------------------------------

SimpleLoginQRWidget::SimpleLoginQRWidget(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kBackground);
  setPalette(pal);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 24, 20, 24);
  content_ = new QWidget(this);
  outer->addWidget(content_, 0, Qt::AlignHCenter | Qt::AlignTop);
  outer->addStretch(1);

  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* scan = new QLabel(getLocalizedLabel(kScanText), content_);
  scan->setFont(tixo::widgets::lib_veko_ui::vekoFont(16, QFont::Medium));
  scan->setAlignment(Qt::AlignCenter);
  column->addWidget(scan, 0, Qt::AlignHCenter);
  card_ = new SimpleLoginQRCard(content_);
  column->addWidget(card_, 0, Qt::AlignHCenter);
  remainingLabel_ = new QLabel(remainingText_, content_);
  remainingLabel_->setObjectName(QStringLiteral("qr_login_remaining"));
  remainingLabel_->setFont(tixo::widgets::lib_veko_ui::vekoFont(15));
  remainingLabel_->setAlignment(Qt::AlignCenter);
  column->addWidget(remainingLabel_, 0, Qt::AlignHCenter);
  guide_ = helper_LoginGuide_widget(content_);
  column->addWidget(guide_, 0, Qt::AlignHCenter);
  content_->setVisible(false);  // nothing shows until a QR address is held

  countdown_ = new tixo::Timer(this);
  countdown_->setInterval(kCountdownPeriod);
  connect(countdown_, &tixo::Timer::timeout, this, &SimpleLoginQRWidget::_updateRemainingTime);
  polling_ = new tixo::Timer(this);
  polling_->setInterval(kPollPeriod);
  connect(polling_, &tixo::Timer::timeout, this, &SimpleLoginQRWidget::pollTick);
  card_->onTap = [this] { tixo::detach(onQrTapped(), QStringLiteral("QR tap")); };

  tixo::detach(requestLogin(), QStringLiteral("QR requestLogin"));
  _startTimer();
}

SimpleLoginQRWidget::~SimpleLoginQRWidget() {
  countdown_->stop();
  polling_->stop();
  tixo::detach(_cancelPendingRequestIfNeeded(), QStringLiteral("QR cancel on close"));
}

bool SimpleLoginQRWidget::isCountdownRunning() const { return countdown_->isActive(); }
bool SimpleLoginQRWidget::isPollingRunning() const { return polling_->isActive(); }
QWidget* SimpleLoginQRWidget::qrCard() const { return card_; }

void SimpleLoginQRWidget::refresh() {
  content_->setVisible(qrUrl_.has_value());
  card_->setCode(qrUrl_.value_or(QString()));
  card_->setOpacity(qrOpacity());
  remainingLabel_->setText(remainingText_);
  layoutGuide();
  update();
  Q_EMIT changed();
}

void SimpleLoginQRWidget::layoutGuide() {
  // 85 % of the window's width less 40 units, and never wider than the view.
  const int windowWidth = window() ? window()->width() : width();
  const int wanted = int(windowWidth * 0.85) - 40;
  guide_->setFixedWidth(
      qBound(SimpleLoginQRCard::kQrSize, wanted, qMax(SimpleLoginQRCard::kQrSize, width() - 40)));
}

void SimpleLoginQRWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutGuide();
}

QCoro::Task<> SimpleLoginQRWidget::requestLogin() {
  QPointer<SimpleLoginQRWidget> self(this);
  refresh();
  try {
    tixo::api::HttpSauthHelper helper;
    auto task = helper.requestLogin(tixo::accounts::qr_login::getDeviceInfo(),
                                    tixo::accounts::qr_login::desktopUserName());
    const tixo::api::HttpResult result = co_await task;
    if (!self) co_return;
    if (result.ok()) {
      const tixo::JsonDocument doc = tixo::api::HttpApiClient::readAnswer(result);
      const tixo::JsonView root = doc.root();
      if (!root.isMap() || root["request_id"].isNullOrAbsent() || root["qr_url"].isNullOrAbsent()) {
        throw tixo::api::HttpAnswerError(QStringLiteral("the request answer holds no request"));
      }
      // One state change.
      requestId_ = root.text("request_id");
      qrUrl_ = root.text("qr_url");
      pollSecret_ = root.text("poll_secret");
      createdAtUs_ = tixo::clock::nowUs();
      isApproved_ = false;
      _startTimer();
      _startResultPolling();
      _updateRemainingTime();  // 03:00 at once, not a second later
      co_return;
    }
    refresh();
    tixoDebugPrint(QStringLiteral("요청 실패: ") + tixo::api::redactSecrets(result.text()));
  } catch (const std::exception& e) {
    if (self) self->refresh();
    tixoDebugPrint(QStringLiteral("요청 실패: ") + QString::fromUtf8(e.what()));
  }
}

void SimpleLoginQRWidget::_startTimer() { countdown_->start(); }

void SimpleLoginQRWidget::_updateRemainingTime() {
  if (!createdAtUs_) return;
  const qint64 remainingUs =
      tixo::accounts::qr_login::kRequestLifetimeMs * 1000 - (tixo::clock::nowUs() - *createdAtUs_);
  if (remainingUs < 0) {
    // The cancel takes the id before it is cleared below.
    tixo::detach(_cancelPendingRequestIfNeeded(), QStringLiteral("QR cancel on expiry"));
    remainingText_ = getLocalizedLabel(tixo::accounts::qr_login::kExpiredText);
    requestId_.reset();
    isApproved_ = false;
  } else {
    remainingText_ = tixo::accounts::qr_login::remainingTimeText(remainingUs);
  }
  refresh();
}

QCoro::Task<> SimpleLoginQRWidget::_cancelPendingRequestIfNeeded() {
  if (!requestId_) return []() -> QCoro::Task<> { co_return; }();
  return cancelRequest(*requestId_, pollSecret_);
}

QCoro::Task<> SimpleLoginQRWidget::cancelRequest(QString requestId, QString pollSecret) {
  try {
    tixo::api::HttpSauthHelper helper;
    auto task = helper.cancelRequest(requestId, pollSecret);
    const tixo::api::HttpResult result = co_await task;
    if (result.synthetic) {
      tixoDebugPrint(QStringLiteral("❌ QR 요청 취소 실패: ") + result.text());
    } else {
      tixoDebugPrint(QStringLiteral("✅ QR 요청 취소 완료"));
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("❌ QR 요청 취소 실패: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> SimpleLoginQRWidget::onQrTapped() {
  QPointer<SimpleLoginQRWidget> self(this);
  auto cancelling = _cancelPendingRequestIfNeeded();
  co_await cancelling;
  if (!self) co_return;
  auto requesting = requestLogin();
  co_await requesting;
}

void SimpleLoginQRWidget::_startResultPolling() {
  polling_->stop();
  polling_->start();
}

void SimpleLoginQRWidget::pollTick() {
  if (!requestId_ || isApproved_) {
    polling_->stop();
    return;
  }
  tixo::detach(pollOnce(QPointer<SimpleLoginQRWidget>(this), *requestId_, pollSecret_),
               QStringLiteral("QR result poll"));
}

QCoro::Task<> SimpleLoginQRWidget::pollOnce(QPointer<SimpleLoginQRWidget> self, QString requestId,
                                            QString pollSecret) {
  try {
    tixo::api::HttpSauthHelper helper;
    auto task = helper.fetchResult(requestId, pollSecret);
    const tixo::api::HttpResult result = co_await task;
    if (!self) co_return;
    if (!result.ok()) co_return;  // refused or unreachable: the next tick asks again
    const tixo::JsonDocument doc = tixo::api::HttpApiClient::readAnswer(result);
    const tixo::JsonView root = doc.root();
    const QString status = root["status"].text();
    if (status == QLatin1String("APPROVED")) {
      // Overlapping polls: only the first approval runs a login, and the flag
      // is set before anything else is awaited.
      if (self->isApproved_) co_return;
      self->polling_->stop();
      self->isApproved_ = true;
      if (root["user_id"].isNullOrAbsent()) co_return;
      auto completing = completeLogin(self, root["user_id"].text().trimmed(), root["credential"].string());
      co_await completing;
    } else if (status == QLatin1String("WAITING")) {
      tixoDebugPrint(QStringLiteral("data 확인: ") + requestId + QLatin1Char(' ') + result.text());
    } else {
      self->polling_->stop();  // cancelled, expired or unknown: the QR stays until the countdown ends
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("❌ 로그인 결과 확인 실패: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> SimpleLoginQRWidget::completeLogin(QPointer<SimpleLoginQRWidget> self, QString userId,
                                                 QString credential) {
  // The login rests on the credential issued with the approval, not on the
  // user id: without one nobody is signed in. It is held before the user is
  // fetched, since that call already presents it.
  if (credential.isEmpty()) {
    tixoDebugPrint(QStringLiteral("QR 로그인: 승인 답에 로그인 자격 증명이 없어 로그인하지 않습니다."));
    co_return;
  }
  auto keeping = tixo::accounts::login_credential::keep(userId, credential);
  co_await keeping;
  tixo::models::model_user::userListSelect().clear();
  tixo::api::HttpHelper helper;
  auto fetching = helper.getUser(userId);
  const QList<UserPtr> users = co_await fetching;
  if (users.isEmpty()) co_return;
  if (!self) throw std::runtime_error("the QR view was closed before the login");
  auto login = tixo::accounts::qr_login_hooks::loginProcessing(users.first());
  co_await login;
  VEKO_LOGIN_INTERFACE().setIsSignedIn(true);
  if (VEKO_LOGIN_INTERFACE().isSignedIn()) tixo::accounts::qr_login::moveToGroupList();
}
