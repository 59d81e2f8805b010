/*
 * Runs the account registration form, for a new address or a changed one, from identity check to
 * login. The handlers change a few state members (identity_, busy_, codeConfirmed_) and then call
 * refresh(), which derives what is visible, enabled and coloured from them. Server calls are
 * coroutines started detached from button clicks or code edits, so the page can be destroyed while
 * one is waiting; each holds a QPointer and tests it before touching the page again. The
 * mailed-code entries and registration results live in model lists outside the page, and the code
 * field depends on the first of these.
 */
#include "accounts/signup_page.h"
#include "accounts/kyc_gateway.h"
#include "accounts/mail_code_check.h"
#include "accounts/signup_alerts.h"
#include "accounts/signup_widgets.h"
#include "api/http_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/model_registration.h"
#include "models/model_result.h"
#include "state/veko_interface_provider.h"
#include "widgets/account_routes.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tixo::accounts {

namespace {

using signup_widgets::PasswordField;

// The input area is dimmed to this until the identity check stands.
constexpr qreal kDimmedOpacity = 0.5;
constexpr int kHeaderHeight = 128;
constexpr int kCompleteHeight = 50;

// QColor::name() gives the #RRGGBB form, so the alpha part of the colour does not reach the style
// sheet.
QString colorSheet(QRgb color) { return QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()); }

}  // namespace

VekoMemberRegistrationPage::VekoMemberRegistrationPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("VekoMemberRegistrationPage"));
  // A known e-mail address is what selects change mode: a user without one gets the new-account
  // form but keeps their own userCode, while no user at all gives "0". These members are set
  // before build() because the title and the address label are chosen from changeMode_.
  const UserPtr& user = VEKO_INTERFACE_PROVIDER::instance().userinfo;
  usercode_ = user ? user->userCode : QStringLiteral("0");
  currentEmail_ = user ? user->userEmail : QString();
  changeMode_ = !currentEmail_.isEmpty();
  newAccount_ = !changeMode_;
  build();
  refresh();
}

VekoMemberRegistrationPage::~VekoMemberRegistrationPage() = default;

bool VekoMemberRegistrationPage::isPassCheck() const { return pass1_->text() == pass2_->text(); }

void VekoMemberRegistrationPage::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(removedAppbar(this));
  outer->addWidget(
      new VekoNavigationBar(VekoAppBarType::setting, signup_rules::pageTitle(changeMode_), {}, this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll);
  QPalette background = content->palette();
  background.setColor(QPalette::Window, QColor::fromRgba(signup_rules::kPageBackground));
  content->setPalette(background);
  content->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(content);
  column->addWidget(signup_widgets::headerBand(kHeaderHeight, content));

  // The address and its code, then the passwords.
  inputArea_ = new QWidget(content);
  inputArea_->setObjectName(QStringLiteral("input_area"));
  auto* input = new QVBoxLayout(inputArea_);
  input->addWidget(new QLabel(signup_rules::emailLabel(changeMode_), inputArea_));
  auto* emailRow = new QHBoxLayout;
  email_ = new QLineEdit(inputArea_);
  email_->setObjectName(QStringLiteral("email"));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  emailRow->addWidget(email_, 1);
  sendCode_ = new QPushButton(getLocalizedLabel(QStringLiteral("send_code")), inputArea_);
  sendCode_->setObjectName(QStringLiteral("send_code"));
  sendCode_->setFlat(true);
  emailRow->addWidget(sendCode_);
  input->addLayout(emailRow);
  hintRow_ = new QWidget(inputArea_);
  auto* hintRow = new QHBoxLayout(hintRow_);
  hintRow->setContentsMargins(0, 0, 0, 0);
  hintRow->setSpacing(4);
  hintIcon_ = new QLabel(hintRow_);
  hintIcon_->setObjectName(QStringLiteral("hint_icon"));
  hintRow->addWidget(hintIcon_, 0, Qt::AlignVCenter);
  hint_ = new QLabel(hintRow_);
  hint_->setObjectName(QStringLiteral("hint_line"));
  hint_->setWordWrap(true);
  hintRow->addWidget(hint_, 1);
  input->addWidget(hintRow_);
  code_ = new QLineEdit(inputArea_);
  code_->setObjectName(QStringLiteral("code"));
  code_->setPlaceholderText(getLocalizedLabel(QStringLiteral("enter_authentication_code")));
  code_->setInputMethodHints(Qt::ImhDigitsOnly);
  QFont spaced = code_->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 4);
  code_->setFont(spaced);
  input->addWidget(code_);

  passwords_ = new QWidget(inputArea_);
  auto* pw = new QVBoxLayout(passwords_);
  pw->setContentsMargins(0, 0, 0, 0);
  auto* first = new PasswordField(getLocalizedLabel(QStringLiteral("enter_new_pw")), false, passwords_);
  pass1_ = first->edit();
  pass1_->setObjectName(QStringLiteral("pass1"));
  pw->addWidget(first);
  auto* rule = new QLabel(QStringLiteral("<b>%1</b> : <span style=\"color:#b00020\">%2</span>")
                              .arg(getLocalizedLabel(QStringLiteral("규칙")),
                                   getLocalizedLabel(QStringLiteral("길이 8~32자 (영문+숫자+특수문자)포함"))),
                          passwords_);
  pw->addWidget(rule);
  auto* second = new PasswordField(getLocalizedLabel(QStringLiteral("비밀번호 확인")), false, passwords_);
  second->setObjectName(QStringLiteral("pass2_field"));
  pass2_ = second->edit();
  pass2_->setObjectName(QStringLiteral("pass2"));
  pw->addWidget(second);
  input->addWidget(passwords_);
  mismatch_ = new QLabel(getLocalizedLabel(QStringLiteral("wrong_pw_plz_check")), inputArea_);
  mismatch_->setObjectName(QStringLiteral("mismatch_line"));
  mismatch_->setAlignment(Qt::AlignRight);
  mismatch_->setStyleSheet(colorSheet(signup_rules::kMismatchRed));
  // The line keeps its space while hidden, so the button and the age section below do not jump
  // each time the two passwords start or stop matching.
  QSizePolicy keep = mismatch_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  mismatch_->setSizePolicy(keep);
  input->addWidget(mismatch_);
  // refresh() and inputOpacity() find this effect again through graphicsEffect(); the widget owns
  // it, so no member is kept for it.
  inputArea_->setGraphicsEffect(new QGraphicsOpacityEffect(inputArea_));
  column->addWidget(inputArea_);

  complete_ = new QPushButton(getLocalizedLabel(QStringLiteral("complete")), content);
  complete_->setObjectName(QStringLiteral("complete"));
  complete_->setFixedHeight(kCompleteHeight);
  column->addWidget(complete_);

  // The answers may arrive after the page is gone. The callbacks therefore capture a QPointer
  // rather than this, and do nothing once it is null.
  QPointer<VekoMemberRegistrationPage> guard(this);
  age_ = new SignupAgeSection(
      identity_,
      [guard](const Json& answer) {
        if (guard) guard->onResultFunction(answer);
      },
      [guard](const Json& answer) {
        if (guard) guard->onGVResultFunction(answer);
      },
      content);
  column->addWidget(age_);
  column->addWidget(signup_widgets::policyLinks(content));
  column->addStretch();
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);

  // The indicator is a child of the page but is in no layout, so refresh() has to place it and
  // raise it above the form.
  busyIndicator_ = whileProcessing(true, this);
  busyIndicator_->hide();

  connect(sendCode_, &QPushButton::clicked, this,
          [this] { tixo::detach(requestCode(), QStringLiteral("sign-up code request")); });
  connect(code_, &QLineEdit::textChanged, this, &VekoMemberRegistrationPage::onCodeEdited);
  connect(first, &PasswordField::edited, this, &VekoMemberRegistrationPage::refresh);
  connect(second, &PasswordField::edited, this, &VekoMemberRegistrationPage::refresh);
  connect(complete_, &QPushButton::clicked, this,
          [this] { tixo::detach(registerAccount(), QStringLiteral("sign-up registration")); });
  connect(age_, &SignupAgeSection::choiceChanged, this, &VekoMemberRegistrationPage::refresh);
}

// Reads the value back from the effect that refresh() sets; without an effect the area is drawn
// fully opaque, hence 1.0.
qreal VekoMemberRegistrationPage::inputOpacity() const {
  const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(inputArea_->graphicsEffect());
  return effect ? effect->opacity() : 1.0;
}

// isHidden() reflects the indicator's own setting, so this is right even while the page itself is
// not on screen; isVisible() would be false then.
bool VekoMemberRegistrationPage::showsBusyIndicator() const { return !busyIndicator_->isHidden(); }

// Call this after every change of page state, since widgets are not updated elsewhere. It only
// reads state, apart from the widgets it sets, and it ends by redrawing the age section, so the
// section follows the same identity_ values.
void VekoMemberRegistrationPage::refresh() {
  const bool verified = identity_.identityVerified;
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(inputArea_->graphicsEffect())) {
    effect->setOpacity(verified ? 1.0 : kDimmedOpacity);
  }
  email_->setEnabled(verified);
  sendCode_->setEnabled(verified);
  const StatusLine hint = identity_.signupHintLine();
  hintRow_->setVisible(!codeConfirmed_);
  hint_->setVisible(!codeConfirmed_);
  hint_->setText(hint.text);
  hint_->setStyleSheet(colorSheet(hint.color));
  // The warning mark is drawn from our own icon, not a font glyph.
  const bool warning = hint.icon == StatusLine::Icon::warning;
  hintIcon_->setVisible(warning);
  if (warning)
    hintIcon_->setPixmap(
        VekoIcons::tinted(QStringLiteral("warning"), QColor::fromRgba(hint.color), QSize(14, 14)));
  // The list is filled by requestCode(), so the field appears once the server has answered with at
  // least one entry. It disappears again if the identity check is withdrawn, for example by a new
  // age choice.
  code_->setVisible(!models::model_registration::regList().isEmpty() && verified);
  passwords_->setVisible(codeConfirmed_);
  const bool equal = isPassCheck();
  // Only the inner line edit of the second password is kept as a member, so its wrapper is looked
  // up by the object name given in build(). Renaming it in one place would silently stop the match
  // colour from changing.
  if (auto* second = findChild<PasswordField*>(QStringLiteral("pass2_field"))) {
    second->setMatchColour(equal ? signup_rules::kMatchGreen : signup_rules::kMismatchRed);
  }
  mismatch_->setVisible(!equal);
  // Visibility and enabling answer different questions: matching passwords and a confirmed code
  // show the button, the identity check enables it. If the check is lost after the code was
  // confirmed, the button stays in view, greyed and disabled.
  complete_->setVisible(isValidation());
  complete_->setEnabled(verified);
  complete_->setStyleSheet(verified ? QStringLiteral("background: black; color: white;")
                                    : QStringLiteral("background: rgba(0,0,0,60); color: white;"));
  busyIndicator_->setVisible(busy_);
  if (busy_) {
    busyIndicator_->raise();
    // Centred by hand from the current sizes: a page 400 wide with an indicator 40 wide puts it at
    // x = (400 - 40) / 2 = 180. The position is worked out only here, during a refresh while busy.
    busyIndicator_->move((width() - busyIndicator_->width()) / 2, (height() - busyIndicator_->height()) / 2);
  }
  age_->refresh();
}

void VekoMemberRegistrationPage::onResultFunction(const Json& answer) {
  tixoDebugPrint(QStringLiteral("onResultFunction: ") + debug::text(answer));
  identity_.applySelfAnswer(answer);
  refresh();
}

// applyGuardianAnswer() decides whether the notice is due. The page is redrawn before the notice
// opens, so the verified state is already drawn behind the dialog.
void VekoMemberRegistrationPage::onGVResultFunction(const Json& answer) {
  identity_.guardianNoticeDue = false;
  tixoDebugPrint(QStringLiteral("onGVResultFunction: ") + debug::text(answer));
  identity_.applyGuardianAnswer(answer);
  refresh();
  if (identity_.guardianNoticeDue) showGuardianProofDialog();
}

void VekoMemberRegistrationPage::showGuardianProofDialog() {
  showAlert(this, signup_rules::guardianNoticeText(), {}, signup_rules::guardianNoticeTitle());
}

// Asks the server to mail a code to the entered address. codeRequestStep() filters the click
// first; from there busy_ spans the request, so a second click on another address is ignored until
// the answer is in.
QCoro::Task<> VekoMemberRegistrationPage::requestCode() {
  QPointer<VekoMemberRegistrationPage> self(this);
  const QString address = email_->text();
  switch (signup_rules::codeRequestStep(changeMode_, address, currentEmail_, busy_)) {
    case signup_rules::CodeRequestStep::sameAddressDialog:
      showAlert(this, signup_rules::sameAddressDialogText());
      co_return;
    case signup_rules::CodeRequestStep::ignored:
      co_return;
    case signup_rules::CodeRequestStep::invalidAddressDialog:
      showAlert(this, signup_rules::invalidAddressDialogText());
      co_return;
    case signup_rules::CodeRequestStep::send:
      break;
  }
  busy_ = true;
  // Emptying the list before the refresh hides the code field, so no code can be typed against an
  // earlier request while the new one is under way.
  models::model_registration::regList().clear();
  refresh();
  QList<Registration> answer;
  try {
    api::HttpHelper helper;
    auto task = helper.sendMail(address);
    answer = co_await task;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("sendMail failed: ") + QString::fromUtf8(e.what()));
  }
  // The list does not belong to the page, so it is stored before the check that the page still
  // exists; everything after that check uses members.
  models::model_registration::regList() = answer;
  if (!self) co_return;
  busy_ = false;
  refresh();
  if (answer.isEmpty()) co_return;
  // The address is personal data: the line names only the outcome.
  tixoDebugPrint(QStringLiteral("sendMail result: ") + debug::text(answer.first().result) +
                 QStringLiteral(" mail: ***"));
  bool sent = false;
  const std::optional<QString> text = signup_rules::codeRequestDialogText(answer, &sent);
  if (text) showAlert(this, *text);
  if (sent) code_->setFocus();
}

// Runs on each change of the code text. The confirmation is dropped first, so editing a confirmed
// code hides the passwords and the complete button until the new text has been checked. The server
// is asked only when the text has the full length and a code request has been answered; shorter
// text just resets.
void VekoMemberRegistrationPage::onCodeEdited() {
  codeConfirmed_ = false;
  refresh();
  const QString code = code_->text();
  if (code.size() != signup_rules::kMailCodeLength || models::model_registration::regList().isEmpty()) return;
  tixo::detach(checkCode(this, email_->text(), code), QStringLiteral("sign-up code check"));
}

// Static, with the page as a QPointer and the strings by value, because the coroutine can outlive
// both the page and the edit that started it.
QCoro::Task<> VekoMemberRegistrationPage::checkCode(QPointer<VekoMemberRegistrationPage> page,
                                                    QString receiver, QString code) {
  auto checking = mailCodeConfirmed(receiver, code);
  const bool confirmed = co_await checking;
  // An answer for a code or address that has changed since is stale.
  if (!page || page->code_->text() != code || page->email_->text() != receiver) co_return;
  page->codeConfirmed_ = confirmed;
  page->refresh();
}

// Sends the registration and leads on to the login. The fields are copied before the wait, so
// edits made meanwhile affect neither the request nor the address passed to the login page.
QCoro::Task<> VekoMemberRegistrationPage::registerAccount() {
  QPointer<VekoMemberRegistrationPage> self(this);
  const QString address = email_->text();
  const QString password = pass1_->text();
  const QString typedCode = code_->text();
  const QString usercode = usercode_;
  models::model_result::resultList().clear();
  QList<Result> answer;
  try {
    api::HttpHelper helper;
    auto task = helper.regUser(address, password, usercode, typedCode);
    answer = co_await task;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("regUser failed: ") + QString::fromUtf8(e.what()));
  }
  models::model_result::resultList() = answer;
  if (!self) co_return;
  bool succeeded = false;
  const std::optional<QString> text = signup_rules::registrationDialogText(answer, newAccount_, &succeeded);
  // No text means an empty answer, which is also what a thrown request leaves behind; the form
  // then stays as it was, without a dialog.
  if (!text) co_return;
  if (!succeeded) {
    showAlert(this, *text);
    co_return;
  }
  // Detached, so the success dialog does not wait for the link. The key is the "pk" taken from the
  // self-check answer, and it is read here while the page is known to exist.
  tixo::detach(kyc_gateway::setServiceUserCode(identity_.identityRecordKey, usercode),
               QStringLiteral("identity record link"));
  // The callback captures the address and not the page, so it needs nothing from the form when the
  // button is pressed.
  showAlert(this, *text, [address] { shell::navigator().push(routes::EmailLoginArgs{.email = address}); });
}

}  // namespace tixo::accounts
