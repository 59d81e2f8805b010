/*
 * Runs the e-mail sign-in from the form to the group list. The constructor builds the form, and
 * changes to a field, the eye or the busy flag lead to refresh(), which sets the look of the
 * controls from that state. login() lets one attempt run at a time and hands copies of both texts
 * to the static attempt(), which checks the address, asks the server, obtains the login credential
 * and completes the login, in that order. The screen can disappear during a wait, so attempt()
 * holds it through a QPointer and tests it afterwards.
 */
#include "accounts/email_login_page.h"
#include "accounts/login_credential.h"
#include "accounts/login_processing.h"
#include "accounts/processing_form.h"
#include "accounts/qr_login_credential.h"
#include "accounts/signup_alerts.h"
#include "accounts/signup_rules.h"
#include "api/http_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "state/model_user_pool.h"
#include "state/veko_auth_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/account_routes.h"
#include "widgets/chatlist_routes.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace tixo::accounts {

namespace {

// The picture box of the login screen: 79 % of the screen's width, 30 % of
// its height.
constexpr double kPictureWidthShare = 0.79;
constexpr double kPictureHeightShare = 0.30;
constexpr int kSideMargin = 24;
constexpr int kFieldGap = 12;
constexpr int kFieldHeight = 44;
constexpr int kEyeIconPx = 20;
// The login button's label is a little smaller while an attempt runs.
constexpr int kLoginLabelPx = 16;
constexpr int kLoginLabelBusyPx = 14;
constexpr int kLoginButtonHeight = 48;
constexpr QRgb kLinkColor = 0xFF6B7280u;
constexpr QRgb kEyeColor = 0xFF6B7280u;

// Publishes how far the attempt has got. Each early return in attempt() sets END first, and so
// does its last line; a new exit needs the same call.
void setStep(const char* tag) {
  VEKO_INTERFACE_INSTANCE().setProcessingLabel(std::nullopt, true, QString::fromLatin1(tag));
}

// An eye, crossed out while the password is hidden.
QIcon eyeIcon(bool hidden) {
  const qreal dpr = 2;
  QPixmap pixmap(int(kEyeIconPx * dpr), int(kEyeIconPx * dpr));
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor::fromRgba(kEyeColor), 1.6);
  painter.setPen(pen);
  const qreal s = kEyeIconPx;
  // Two quadratic curves between the eye's corners at x 1.6 and 18.4 form the lid. A curve rises
  // only half way to its control point: with that point at y 1.6 and the corners at y 10, the
  // upper lid peaks at y 5.8.
  QPainterPath lid;
  lid.moveTo(s * 0.08, s * 0.5);
  lid.quadTo(s * 0.5, s * 0.08, s * 0.92, s * 0.5);
  lid.quadTo(s * 0.5, s * 0.92, s * 0.08, s * 0.5);
  painter.drawPath(lid);
  painter.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.14, s * 0.14);
  if (hidden) painter.drawLine(QPointF(s * 0.15, s * 0.85), QPointF(s * 0.85, s * 0.15));
  painter.end();
  return QIcon(pixmap);
}

// A tap anywhere on the body takes the keyboard focus away.
class Body : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QWidget::mousePressEvent(event);
  }
};

QPushButton* textLink(const QString& label, QWidget* parent) {
  auto* link = new QPushButton(label, parent);
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  // The style sheet wants six hex digits. The mask drops the alpha byte, so 0xFF6B7280 becomes
  // 6b7280, and the padding restores leading zeros, which a colour such as 0x00FF00 would
  // otherwise lose.
  link->setStyleSheet(
      QStringLiteral("QPushButton { border: none; color: #%1; padding: 4px 8px; }")
          .arg(QString::number(kLinkColor & 0xFFFFFFu, 16).rightJustified(6, QLatin1Char('0'))));
  return link;
}

// The user record in a log line, without the e-mail address.
QString loggableUser(const User& user) {
  // The address is masked in a JSON copy, so the user record itself keeps it. A record without
  // that key gets none added.
  tixo::Json map = user.toJson();
  if (map.contains("email")) map["email"] = "***";
  return QString::fromStdString(tixo::jsonText(map));
}

}  // namespace

TixoLoginScreen::TixoLoginScreen(QString email, QWidget* parent)
    : QWidget(parent), openedWith_(std::move(email)) {
  setObjectName(QStringLiteral("TixoLoginScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The bar's leading button closes the screen (its default close action).
  column->addWidget(
      new VekoNavigationBar(VekoAppBarType::setting, getLocalizedLabel(QStringLiteral("login")), {}, this));

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new Body(scroll);
  auto* content = new QVBoxLayout(body);
  content->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kSideMargin);
  content->setSpacing(kFieldGap);

  auto* picture = new LoginPicture(body);
  picture->setObjectName(QStringLiteral("login_picture"));
  content->addWidget(picture, 0, Qt::AlignHCenter);

  email_ = new QLineEdit(body);
  email_->setObjectName(QStringLiteral("email_field"));
  email_->setPlaceholderText(getLocalizedLabel(QStringLiteral("email_input")));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  email_->setClearButtonEnabled(true);
  email_->setMinimumHeight(kFieldHeight);
  email_->setText(openedWith_);
  content->addWidget(email_);
  // Finishing the address only moves the focus away.
  connect(email_, &QLineEdit::returnPressed, email_, [this] { email_->clearFocus(); });

  auto* passwordRow = new QHBoxLayout();
  passwordRow->setSpacing(4);
  password_ = new QLineEdit(body);
  password_->setObjectName(QStringLiteral("password_field"));
  password_->setPlaceholderText(getLocalizedLabel(QStringLiteral("password_input")));
  password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  password_->setClearButtonEnabled(true);
  password_->setMinimumHeight(kFieldHeight);
  // Enter in this field is handled in eventFilter(), which can tell the main key from the
  // keypad's; returnPressed would fire for both.
  password_->installEventFilter(this);
  passwordRow->addWidget(password_, 1);
  eye_ = new QToolButton(body);
  eye_->setObjectName(QStringLiteral("password_eye"));
  eye_->setAutoRaise(true);
  eye_->setIconSize(QSize(kEyeIconPx, kEyeIconPx));
  eye_->setFocusPolicy(Qt::NoFocus);
  connect(eye_, &QToolButton::clicked, this, [this] { setPasswordHidden(!passwordHidden_); });
  passwordRow->addWidget(eye_);
  content->addLayout(passwordRow);

  loginButton_ = new QPushButton(getLocalizedLabel(QStringLiteral("login")), body);
  loginButton_->setObjectName(QStringLiteral("login_submit"));
  loginButton_->setMinimumHeight(kLoginButtonHeight);
  loginButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  loginButton_->setCursor(Qt::PointingHandCursor);
  connect(loginButton_, &QPushButton::clicked, this,
          [this] { tixo::detach(login(), QStringLiteral("e-mail login")); });
  content->addWidget(loginButton_);

  auto* links = new QHBoxLayout();
  links->addStretch(1);
  auto* reset = textLink(getLocalizedLabel(QStringLiteral("password_change")), body);
  reset->setObjectName(QStringLiteral("password_reset_link"));
  // Hands over the address the screen was opened with, not the text now in the field; an empty one
  // goes as no value.
  connect(reset, &QPushButton::clicked, this, [this] {
    tixo::shell::navigator().push(tixo::routes::PasswordResetArgs{
        .email = openedWith_.isEmpty() ? std::nullopt : std::optional<QString>(openedWith_)});
  });
  resetLink_ = reset;
  links->addWidget(reset);
  // On a desktop the link is not created and signUpLink_ stays null, so users of signUpLink() have
  // to expect that.
  if (!tixo::platform::isDesktop()) {
    auto* signUp = textLink(getLocalizedLabel(QStringLiteral("sign_up")), body);
    signUp->setObjectName(QStringLiteral("sign_up_link"));
    connect(signUp, &QPushButton::clicked, this,
            [] { tixo::shell::navigator().push(tixo::routes::SignUpArgs{}); });
    signUpLink_ = signUp;
    links->addWidget(signUp);
  }
  links->addStretch(1);
  content->addLayout(links);
  content->addStretch(1);

  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  // Connected only now, after the address was pre-filled: setText() with an address emits
  // textChanged, and refresh() uses the password field, the eye and the login button without null
  // checks. None of the three existed at that point.
  connect(email_, &QLineEdit::textChanged, this, &TixoLoginScreen::refresh);
  connect(password_, &QLineEdit::textChanged, this, &TixoLoginScreen::refresh);

  // The picture follows the screen's size (resizeEvent).
  pictureBox_ = picture;

  overlay_ = new ProcessingOverlay(this, [this] { return busy_; });
  refresh();
}

TixoLoginScreen::~TixoLoginScreen() = default;

bool TixoLoginScreen::isLoginButton() const {
  return !email_->text().isEmpty() && !password_->text().isEmpty();
}

bool TixoLoginScreen::showsProcessingForm() const { return overlay_ && overlay_->isShown(); }

void TixoLoginScreen::setPasswordHidden(bool hidden) {
  passwordHidden_ = hidden;
  refresh();
}

// The flag changes first because the label size and the overlay both depend on it. Repeating a
// value is harmless, which the failure paths need: busy can be cleared by attempt() and again by
// the alert's action.
void TixoLoginScreen::setBusy(bool busy) {
  busy_ = busy;
  refresh();
  if (overlay_) overlay_->sync();
}

void TixoLoginScreen::refresh() {
  password_->setEchoMode(passwordHidden_ ? QLineEdit::Password : QLineEdit::Normal);
  eye_->setIcon(eyeIcon(passwordHidden_));
  loginButton_->setVisible(isLoginButton());
  loginButton_->setStyleSheet(
      QStringLiteral("QPushButton { background: #000000; color: #FFFFFF; font-weight: bold; font-size: %1px;"
                     " border: none; border-radius: 8px; }")
          .arg(busy_ ? kLoginLabelBusyPx : kLoginLabelPx));
}

void TixoLoginScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Follows each new size: a screen of 400 x 800 gives a picture of 316 x 240. The lower bound of
  // 1 keeps a tiny window from producing an empty box, and the null test covers a resize before
  // the constructor has stored the picture.
  if (pictureBox_) {
    pictureBox_->setFixedSize(qMax(1, int(width() * kPictureWidthShare)),
                              qMax(1, int(height() * kPictureHeightShare)));
  }
}

bool TixoLoginScreen::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the key, so the field emits no returnPressed for it. A key held down
  // sends repeats, which login() drops while busy.
  if (watched == password_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The main Enter key only; the keypad's Enter and Shift+Enter are left
    // to the field.
    if (key->key() == Qt::Key_Return && !(key->modifiers() & Qt::ShiftModifier)) {
      tixo::detach(login(), QStringLiteral("e-mail login"));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QString TixoLoginScreen::invalidAddressText() {
  return getLocalizedLabel(
      QStringLiteral("계정 입력정보를 다시 확인해주세요.\n이메일 형식에 맞지 않습니다."));
}
QString TixoLoginScreen::unknownAccountText() {
  return getLocalizedLabel(QStringLiteral("not_registered_account"));
}
QString TixoLoginScreen::credentialFailedText() {
  return getLocalizedLabel(QStringLiteral("login_credential_failed"));
}
QString TixoLoginScreen::wrongPasswordText() {
  return getLocalizedLabel(QStringLiteral("비밀번호가 일치하지 않습니다. 다시 확인해주세요."));
}

// The alert's action may run after the screen was closed, so it captures a QPointer instead of
// this.
void TixoLoginScreen::alert(const QString& text) {
  QPointer<TixoLoginScreen> self(this);
  showAlert(this, text, [self] {
    if (self) self->setBusy(false);
  });
}

QCoro::Task<> TixoLoginScreen::login() {
  if (!isLoginButton() || busy_) co_return;
  // Busy is set before the first wait, so repeated taps and key repeats
  // start one attempt only.
  busy_ = true;
  setStep("START");
  setBusy(true);
  // Both texts are copied here, so typing during the attempt does not alter it. No member is used
  // after the wait, since the screen may be gone by then.
  auto run = attempt(QPointer<TixoLoginScreen>(this), email_->text(), password_->text());
  co_await run;
}

QCoro::Task<> TixoLoginScreen::attempt(QPointer<TixoLoginScreen> screen, QString email, QString password) {
  if (!signup_rules::isValidEmail(email)) {
    screen->alert(invalidAddressText());
    screen->setBusy(false);
    setStep("END");
    co_return;
  }
  setStep("LOGIN");

  models::model_user::userList().clear();
  QList<UserPtr> answer;
  try {
    // The helper lives until the end of the try block and the request is awaited inside it, so the
    // helper is still there while the request runs.
    tixo::api::HttpHelper helper;
    auto request = helper.loginUser(email, password);
    answer = co_await request;
  } catch (const std::exception&) {
    // An answer that is not the user list: the same as no answer. The
    // reason is left out of the line, which could quote the request.
    tixoDebugPrint(QStringLiteral("ERROR: loginUser answer could not be read"));
    answer.clear();
  }
  models::model_user::userList().append(answer);

  // Only the first entry counts. An empty answer gives a null user and an empty code, which
  // matches neither 1 nor 2 and ends in the quiet exit below.
  const UserPtr user = answer.isEmpty() ? nullptr : answer.first();
  const QString code = user ? user->resultCode : QString();
  if (code == QLatin1String("1") || code == QLatin1String("2")) {
    password.clear();
    if (screen) screen->alert(code == QLatin1String("1") ? unknownAccountText() : wrongPasswordText());
    models::model_user::userList().clear();
    setStep("END");
    if (screen) screen->setBusy(false);
    co_return;
  }
  if (code != QLatin1String("0") || !user) {
    password.clear();
    setStep("END");
    if (screen) screen->setBusy(false);
    co_return;
  }

  // The calls after the sign-in present the account's login credential: it
  // is asked for with the same address and password before anything else.
  // Without one the sign-in has failed, and nobody is signed in.
  auto obtaining = qr_login::obtainLoginCredential(email, password, user->userCode);
  // Has to follow the call above, which needs the password; the other way round it would be handed
  // an empty one. Only this coroutine's copy is emptied, the field keeps its text.
  password.clear();
  const bool credentialHeld = co_await obtaining;
  if (!credentialHeld) {
    models::model_user::userList().clear();
    setStep("END");
    if (screen) {
      screen->alert(credentialFailedText());
      screen->setBusy(false);
    }
    co_return;
  }

  setStep("LOGIN_OK");
  tixoDebugPrint(QStringLiteral("로그인 성공 ") + loggableUser(*user));
  // A catch block cannot contain co_await, and taking the credential back needs one. The exception
  // is therefore stored and dealt with after the handler. Catching everything sends exceptions not
  // derived from std::exception down the same path.
  std::exception_ptr failure;
  try {
    auto completion = loginProcessing(user);
    co_await completion;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The completion already cleared the login-process flag; the form is
    // ready for another try.
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("ERROR: login completion failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
      tixoDebugPrint(QStringLiteral("ERROR: login completion failed"));
    }
    // Nobody is signed in: the credential goes too, so a later start does
    // not present it for a login that never completed.
    auto forgetting = login_credential::forget(user->userCode);
    // Awaited while the form is still busy, so a new attempt from it cannot obtain a credential
    // that this call then removes.
    co_await forgetting;
    setStep("END");
    if (screen) screen->setBusy(false);
    co_return;
  }
  // The flag is set before the group list opens, so that screen starts out signed in. Busy is
  // cleared before resetTo(), because this screen goes with it.
  VEKO_LOGIN_INTERFACE().setIsSignedIn(true);
  if (screen) screen->setBusy(false);
  // Every other screen goes; the group list is the only one left.
  tixo::shell::navigator().resetTo(tixo::routes::GroupListArgs{});
  setStep("END");
}

}  // namespace tixo::accounts
