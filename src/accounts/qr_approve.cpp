#include "accounts/qr_approve.h"

#include "accounts/qr_login_hooks.h"
#include "api/failure_line.h"
#include "api/http_api_client.h"
#include "api/http_sauth_helper.h"
#include "api/service_credential.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/model_user_hooks.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_nav_bar.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace tixo::accounts::qr_approve {

namespace {

const QString kLoading = QStringLiteral("로딩 중...");
const QString kQuestion = QStringLiteral("로그인 요청을 승인하시겠습니까?");
const QString kApproveLabel = QStringLiteral("로그인 승인");
const QString kApprovingLabel = QStringLiteral("승인 중...");
const QString kSnackPrefix = QStringLiteral("승인 실패: ");
const QString kUnknownError = QStringLiteral("알 수 없는 오류가 발생했습니다.");

QString infoText(const std::optional<tixo::Json>& info, const char* key) {
  if (!info || !info->is_object() || !info->contains(key)) return getLocalizedLabel(kLoading);
  const tixo::Json& value = (*info)[key];
  if (value.is_null()) return getLocalizedLabel(kLoading);
  return tixo::valueText(value);
}

}  // namespace

QString errorCodeOf(const QByteArray& body) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(body);
  if (!doc.ok()) return QStringLiteral("INVALID_RESPONSE");
  const tixo::JsonView root = doc.root();
  if (root.isMap() && root.contains("error")) return root["error"].text();
  if (body.startsWith('{')) return QStringLiteral("UNKNOWN_JSON_ERROR");
  return QString::fromUtf8(body);
}

QString getErrorMessage(const QString& code) {
  static const QHash<QString, QString> messages{
      {QStringLiteral("INVALID_ID"), QStringLiteral("유효하지 않은 요청입니다.")},
      {QStringLiteral("ALREADY_APPROVED"), QStringLiteral("이 요청은 이미 승인되었습니다.")},
      {QStringLiteral("ALREADY_CANCELLED"), QStringLiteral("이 요청은 이미 취소되었습니다.")},
      {QStringLiteral("ALREADY_PROCESSED"), QStringLiteral("이미 처리된 요청입니다.")},
      {QStringLiteral("EXPIRED"), QStringLiteral("요청이 만료되었습니다.")},
  };
  return getLocalizedLabel(messages.value(code, kUnknownError));
}

QString stateMessage(const QString& stateWord) {
  static const QHash<QString, QString> messages{
      {QStringLiteral("WAITING"), kQuestion},
      {QStringLiteral("APPROVED"), QStringLiteral("이 요청은 이미 승인되었습니다.")},
      {QStringLiteral("CANCELLED"), QStringLiteral("이 요청은 취소되었습니다.")},
      {QStringLiteral("EXPIRED"), QStringLiteral("요청이 만료되었습니다.")},
  };
  return getLocalizedLabel(messages.value(stateWord, kQuestion));
}

Information buildInformation(const std::optional<tixo::Json>& desktopInfo,
                             const std::optional<QString>& errorCode,
                             const std::optional<QString>& stateWord) {
  Information out;
  if (errorCode) {
    out.headline = getErrorMessage(*errorCode);
  } else {
    out.headline = stateWord ? stateMessage(*stateWord) : getLocalizedLabel(kQuestion);
  }
  out.details = getLocalizedLabel(QStringLiteral("approve_device_details"))
                    .replace(QStringLiteral("{device}"), infoText(desktopInfo, "device"))
                    .replace(QStringLiteral("{user}"), infoText(desktopInfo, "username"));
  return out;
}

QString requestIdFromScan(const QString& scannedText) {
  const QUrl url(scannedText.trimmed());
  QString path = url.isValid() ? url.path() : scannedText.trimmed();
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path.section(QLatin1Char('/'), -1);
}

}  // namespace tixo::accounts::qr_approve

// --- the completion mark -----------------------------------------------------

// A blue disc that grows to its size in 1.5 s on an elastic curve, with a
// white check mark drawn over 3 s.
class LoginApproveCheck : public QWidget {
 public:
  static constexpr int kSize = 120;
  static constexpr qint64 kDiscMs = 1500;
  static constexpr qint64 kCheckMs = 3000;
  // About sixty frames a second while the mark grows.
  static constexpr tixo::Millis kFrame{16};

  explicit LoginApproveCheck(QWidget* parent) : QWidget(parent), frames_(new tixo::Timer(this)) {
    setFixedSize(kSize, kSize);
    frames_->setInterval(kFrame);
    connect(frames_, &tixo::Timer::timeout, this, [this] {
      update();
      if (elapsed() >= kCheckMs) frames_->stop();
    });
  }
  void start() {
    startedMs_ = tixo::clock::monotonicMs();
    frames_->start();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (startedMs_ < 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qint64 t = elapsed();
    const qreal disc = QEasingCurve(QEasingCurve::OutElastic).valueForProgress(qMin(1.0, t / qreal(kDiscMs)));
    const qreal radius = kSize / 2.0 * disc;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(tixo::widgets::lib_veko_ui::kVekoMainColor));
    painter.drawEllipse(QPointF(kSize / 2.0, kSize / 2.0), radius, radius);
    const qreal check = qMin(1.0, t / qreal(kCheckMs));
    QPainterPath mark;
    mark.moveTo(kSize * 0.28, kSize * 0.52);
    mark.lineTo(kSize * 0.44, kSize * 0.67);
    mark.lineTo(kSize * 0.73, kSize * 0.36);
    painter.setPen(QPen(Qt::white, kSize * 0.07 * check, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.translate(kSize / 2.0, kSize / 2.0);
    painter.scale(check, check);
    painter.translate(-kSize / 2.0, -kSize / 2.0);
    painter.drawPath(mark);
  }

 private:
  qint64 elapsed() const { return startedMs_ < 0 ? 0 : tixo::clock::monotonicMs() - startedMs_; }

  tixo::Timer* frames_;
  qint64 startedMs_ = -1;
};

// --- the page --------------------------------------------------------------

LoginApprovePage::LoginApprovePage(QString requestId, QWidget* parent)
    : QWidget(parent), requestId_(std::move(requestId)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_);
  buildForm();
  buildCompletion();
  refresh();
  tixo::detach(loadRequestInfo(), QStringLiteral("LoginApprovePage.loadRequestInfo"));
}

LoginApprovePage::~LoginApprovePage() = default;

void LoginApprovePage::buildForm() {
  auto* form = new QWidget(pages_);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(removedAppbar(form));
  // The bar's leading button pops the page (its default close action).
  column->addWidget(new VekoNavigationBar(VekoAppBarType::setting,
                                          getLocalizedLabel(QStringLiteral("mobile_easy_login")), {}, form));

  auto* scroll = new QScrollArea(form);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* inner = new QVBoxLayout(body);
  inner->setContentsMargins(24, 32, 24, 32);
  inner->setSpacing(12);
  inner->addStretch(1);
  headline_ = new QLabel(body);
  headline_->setObjectName(QStringLiteral("approve_headline"));
  headline_->setFont(tixo::widgets::lib_veko_ui::vekoFont(18, QFont::Bold));
  headline_->setAlignment(Qt::AlignCenter);
  headline_->setWordWrap(true);
  inner->addWidget(headline_);
  details_ = new QLabel(body);
  details_->setObjectName(QStringLiteral("approve_details"));
  details_->setFont(tixo::widgets::lib_veko_ui::vekoFont(14));
  details_->setWordWrap(true);
  inner->addWidget(details_, 0, Qt::AlignHCenter);
  CustomButtonOptions options;
  options.function = [this] {
    tixo::detach(approveLogin(), QStringLiteral("LoginApprovePage.approveLogin"));
  };
  button_ = tixo::widgets::custom_button::buildCustomButton(getLocalizedLabel(QStringLiteral("로그인 승인")),
                                                            options, body);
  button_->setFixedSize(256, 48);
  inner->addWidget(button_, 0, Qt::AlignHCenter);
  inner->addStretch(1);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);
  pages_->addWidget(form);
}

void LoginApprovePage::buildCompletion() {
  auto* done = new QWidget(pages_);
  done->setAutoFillBackground(true);
  QPalette pal = done->palette();
  pal.setColor(QPalette::Window, QColor::fromRgba(0xFFFCFCFEu));
  done->setPalette(pal);
  auto* column = new QVBoxLayout(done);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* title = new QLabel(getLocalizedLabel(QStringLiteral("mobile_easy_login")), done);
  title->setObjectName(QStringLiteral("approve_done_title"));
  title->setFont(tixo::widgets::lib_veko_ui::vekoFont(18, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  title->setFixedHeight(56);
  column->addWidget(title);
  column->addStretch(1);
  check_ = new LoginApproveCheck(done);
  column->addWidget(check_, 0, Qt::AlignHCenter);
  auto* finished = new QLabel(getLocalizedLabel(QStringLiteral("로그인 승인 완료!")), done);
  finished->setObjectName(QStringLiteral("approve_done_text"));
  finished->setFont(tixo::widgets::lib_veko_ui::vekoFont(20, QFont::Bold));
  column->addWidget(finished, 0, Qt::AlignHCenter);
  auto* closing = new QLabel(getLocalizedLabel(QStringLiteral("잠시 후 자동으로 창이 닫힙니다")), done);
  closing->setFont(tixo::widgets::lib_veko_ui::vekoFont(14));
  QPalette grey = closing->palette();
  grey.setColor(QPalette::WindowText, QColor::fromRgba(0xFF8A8A8Eu));
  closing->setPalette(grey);
  column->addWidget(closing, 0, Qt::AlignHCenter);
  column->addStretch(2);
  pages_->addWidget(done);
}

void LoginApprovePage::refresh() {
  const tixo::accounts::qr_approve::Information info =
      tixo::accounts::qr_approve::buildInformation(desktopInfo_, errorCode_, stateWord_);
  headline_->setText(info.headline);
  details_->setText(info.details);
  button_->setText(getLocalizedLabel(isApproving_ ? tixo::accounts::qr_approve::kApprovingLabel
                                                  : tixo::accounts::qr_approve::kApproveLabel));
  button_->setEnabled(!isApproving_);
  button_->updateGeometry();
  button_->update();
  pages_->setCurrentIndex(isApproved_ ? 1 : 0);
  Q_EMIT changed();
}

QString LoginApprovePage::headlineText() const { return headline_->text(); }
QString LoginApprovePage::detailsText() const { return details_->text(); }
QString LoginApprovePage::buttonText() const { return button_->text(); }
bool LoginApprovePage::isButtonEnabled() const { return button_->isEnabled(); }
bool LoginApprovePage::showsCompletion() const { return pages_->currentIndex() == 1; }

void LoginApprovePage::showSnack(const QString& text) {
  lastSnack_ = text;
  tixo::widgets::lib_veko_ui::toastInfo(text, tixo::widgets::lib_veko_ui::ToastGravity::bottom);
}

QCoro::Task<> LoginApprovePage::loadRequestInfo() {
  QPointer<LoginApprovePage> self(this);
  const QString requestId = requestId_;
  try {
    tixo::api::HttpSauthHelper helper;
    auto task = helper.fetchStatus(requestId);
    const tixo::api::HttpResult result = co_await task;
    if (!self || !result.ok()) co_return;
    const tixo::JsonDocument doc = tixo::api::HttpApiClient::readAnswer(result);
    const tixo::JsonView root = doc.root();
    const tixo::JsonView info = root["desktop_info"];
    desktopInfo_ = info.isMap() ? std::optional<tixo::Json>(info.toJson()) : std::nullopt;
    // The request's state word, when the server tells it, stands in for the
    // question until an approval answers.
    if (root["status"].isString()) stateWord_ = root["status"].string();
    refresh();
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("Failed to load desktop info: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> LoginApprovePage::approveLogin() {
  if (isApproving_) co_return;  // one approval in flight at most
  QPointer<LoginApprovePage> self(this);
  isApproving_ = true;
  refresh();
  const QString requestId = requestId_;
  UserPtr account = VEKO_INTERFACE_PROVIDER::instance().accountUser;
  if (!account) account = tixo::models::model_hooks::loggedInUser();
  const QString usercode = account->userCode;
  const QString provider = account->accountProvider;
  try {
    // The credential this run signed in with (the request presents it as
    // well); the keychain's copy when the run holds none.
    QString credential = tixo::api::serviceCredential();
    if (credential.isEmpty()) {
      auto reading = tixo::accounts::qr_login_hooks::readLoginCredential(usercode);
      credential = co_await reading;
      if (!self) co_return;
      if (!credential.isEmpty() && !tixo::api::hasServiceCredential())
        tixo::api::setServiceCredential(credential);
    }
    tixo::api::HttpSauthHelper helper;
    auto task = helper.approveLogin(requestId, usercode, provider, credential);
    const tixo::api::HttpResult result = co_await task;
    if (!self) co_return;
    if (result.ok()) {
      isApproved_ = true;
      isApproving_ = false;
      refresh();
      check_->start();
      tixo::Timer::singleShot(tixo::accounts::qr_approve::kCloseDelay, this,
                              [] { tixo::shell::navigator().pop(); });
      co_return;
    }
    errorCode_ = tixo::accounts::qr_approve::errorCodeOf(result.body);
    isApproving_ = false;
    refresh();
    showSnack(getLocalizedLabel(tixo::accounts::qr_approve::kSnackPrefix) + result.text());
  } catch (const std::exception& e) {
    // The answer broke off: report it like a refusal so the button works again.
    tixoDebugPrint(QStringLiteral("❌ QR 로그인 승인 실패: ") + QString::fromUtf8(e.what()));
    if (!self) co_return;
    errorCode_ = QStringLiteral("INVALID_RESPONSE");
    isApproving_ = false;
    refresh();
    showSnack(getLocalizedLabel(tixo::accounts::qr_approve::kSnackPrefix) + QString::fromUtf8(e.what()));
  }
}
