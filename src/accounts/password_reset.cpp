/*
 * Draws the password reset page and runs its steps: send a code to an address, check the typed
 * code, then set the new password. The shared registration list holds the server's answer to the
 * last send, and together with codeConfirmed_ and the field texts it decides what refresh() shows,
 * so handlers change that state first and call refresh() afterwards. The password fields appear
 * after a confirmed code, the confirm button once the whole form is valid. Server calls run as
 * detached coroutines that can outlive the page, so they check a guarded pointer after the wait
 * before they touch a widget.
 */
#include "accounts/password_reset.h"

#include "accounts/mail_code_check.h"
#include "accounts/signup_alerts.h"
#include "accounts/signup_widgets.h"
#include "api/http_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/model_result.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tixo::accounts {

namespace {

using signup_widgets::PasswordField;

constexpr int kBannerHeight = 79;
constexpr qreal kBannerOpacity = 0.1;
constexpr int kTipHeight = 110;
constexpr int kConfirmHeight = 50;
// Shares of the window: the input block, the tip box and the confirm
// button, and the gaps around the tip box.
constexpr qreal kInputShare = 0.84;
constexpr qreal kBoxShare = 0.85;
constexpr qreal kGapShare = 0.04;
constexpr int kTipTitleSize = 14;
constexpr int kTipTextSize = 13;
constexpr int kTipLines = 5;
constexpr char kBannerAsset[] = "assets/images/member_reg01.jpg";
// The drawn stand-in of the banner picture: the application's blue.
constexpr QRgb kBannerBack = 0xFF6EA9E6u;
constexpr QRgb kBannerFront = 0xFF1E5FA8u;

// name() leaves out the alpha byte: 0xFF6EA9E6 becomes "color: #6ea9e6;".
QString colorSheet(QRgb color) { return QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()); }

// Looks under data/ beside the program first, then directly beside it; an empty string means
// neither has the file.
QString shippedFile(const QString& assetPath) {
  const QDir dir(QCoreApplication::applicationDirPath());
  for (const QString& candidate :
       {dir.filePath(QStringLiteral("data/") + assetPath), dir.filePath(assetPath)}) {
    if (QFileInfo::exists(candidate)) return candidate;
  }
  return QString();
}

// The banner across the page: the shipped picture cropped to the band, or a
// drawing of ours where it is not shipped, faded to 10 %.
class FadedBanner : public QWidget {
 public:
  explicit FadedBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reset_banner"));
    setFixedHeight(kBannerHeight);
    // Ignored horizontally, so the band takes the width the page gives it and never asks for one
    // of its own.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const QString file = shippedFile(QString::fromLatin1(kBannerAsset));
    if (!file.isEmpty()) image_.load(file);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(kBannerOpacity);
    if (!image_.isNull()) {
      // Cover: the picture fills the band, its centre kept.
      const QSizeF scaled = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
      // The offsets are zero or negative, which cuts the overhang equally on both sides. A picture
      // of 800 x 400 in a band of 400 x 79 scales to 400 x 200 and is drawn from y = -60.5.
      p.drawImage(QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled),
                  image_);
      return;
    }
    p.fillRect(rect(), QColor::fromRgba(kBannerBack));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kBannerFront));
    // Radii and heights follow the band height and the positions follow its width, so the circles
    // stay round at any page width.
    const qreal h = height();
    p.drawEllipse(QPointF(width() * 0.18, h * 0.9), h * 0.75, h * 0.75);
    p.drawEllipse(QPointF(width() * 0.82, h * 0.15), h * 0.6, h * 0.6);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(width() * 0.38, h * 0.28, width() * 0.24, h * 0.44), h * 0.18, h * 0.18);
  }

 private:
  QImage image_;
};

}  // namespace

namespace password_reset_rules {

// The order of the cases is the priority: a confirmed code hides whatever the send answered. An
// address that is not valid at the moment, or no answer yet, gives an empty line.
StatusLine statusLine(bool codeConfirmed, const QString& email, const QList<Registration>& answer) {
  if (codeConfirmed) return {getLocalizedLabel(QStringLiteral("checked_reset_code")), kStatusGrey};
  if (signup_rules::isValidEmail(email) && !answer.isEmpty()) {
    // An authkey of "0" is the server's mark for an address it has no account for; any other value
    // counts as a code sent.
    if (answer.first().authkey == QStringLiteral("0")) {
      return {getLocalizedLabel(QStringLiteral("unregistered_email_entered"))
                  .replace(QStringLiteral("{mail}"), email),
              kStatusRed};
    }
    return {getLocalizedLabel(QStringLiteral("sent_reset_code")), kStatusGrey};
  }
  return {QString(), kStatusGrey};
}

// The length must match exactly, so a partly typed code causes no server call. The empty test has
// to come first because first() needs an element.
bool mayCheckCode(const QList<Registration>& answer, const QString& code) {
  return !answer.isEmpty() && answer.first().authkey != QStringLiteral("0") &&
         code.size() == signup_rules::kMailCodeLength;
}

bool isValidation(const QString& email, const QString& code, const QString& pass1, const QString& pass2,
                  bool codeConfirmed) {
  // Two empty passwords are equal, so the comparison alone would let them pass; the separate empty
  // tests rule that out.
  return !email.isEmpty() && !code.isEmpty() && !pass1.isEmpty() && !pass2.isEmpty() && pass1 == pass2 &&
         codeConfirmed;
}

}  // namespace password_reset_rules

PasswordReset::PasswordReset(std::optional<QString> prefillEmail, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(kPasswordResetPageName));
  // The list is shared and outlives a page, so an answer left from an earlier visit would
  // otherwise show in the status line and allow a code check for it.
  models::model_registration::regList().clear();
  build();
  // Needs the finished build(): setting the text fires onEmailChanged(), which refreshes all the
  // widgets.
  if (prefillEmail) email_->setText(*prefillEmail);
  // Without a prefilled address no signal has fired yet, so this call sets the first visible
  // state.
  refresh();
}

PasswordReset::~PasswordReset() = default;

QWidget* PasswordReset::fromArgs(const routes::PasswordResetArgs& args) {
  // A missing address and an empty one are treated alike: neither prefills the field.
  const QString email = args.email.value_or(QString());
  return new PasswordReset(email.isEmpty() ? std::nullopt : std::optional<QString>(email));
}

// Also true while both fields are empty, so an untouched form shows no mismatch.
bool PasswordReset::isPassCheck() const { return pass1_->text() == pass2_->text(); }

bool PasswordReset::isValidation() const {
  return password_reset_rules::isValidation(email_->text(), code_->text(), pass1_->text(), pass2_->text(),
                                            codeConfirmed_);
}

// The field requestCode() last moved the focus to, not the live focus: a later click elsewhere
// does not change it.
QWidget* PasswordReset::focusedField() const { return lastFocus_.data(); }

void PasswordReset::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(removedAppbar(this));
  outer->addWidget(new VekoNavigationBar(VekoAppBarType::setting,
                                         getLocalizedLabel(QStringLiteral("password_change")), {}, this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  auto* page = new QVBoxLayout(content);
  page->setContentsMargins(0, 0, 0, 16);
  page->setSpacing(0);
  page->addWidget(new FadedBanner(content));

  // The input block, 84 % of the window wide.
  inputBlock_ = new QWidget(content);
  inputBlock_->setObjectName(QStringLiteral("reset_input_block"));
  page->addWidget(inputBlock_, 0, Qt::AlignHCenter);
  auto* column = new QVBoxLayout(inputBlock_);
  column->setContentsMargins(0, 12, 0, 0);
  // From here on content means the input block, so the widgets below become its children; the
  // page's own content widget is fetched again further down through parentWidget().
  content = inputBlock_;
  column->addWidget(new QLabel(getLocalizedLabel(QStringLiteral("email")), content));
  auto* emailRow = new QHBoxLayout;
  email_ = new QLineEdit(content);
  email_->setObjectName(QStringLiteral("email"));
  email_->setPlaceholderText(getLocalizedLabel(QStringLiteral("enter_registered_email")));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  emailRow->addWidget(email_, 1);
  clearEmail_ = signup_widgets::clearButton(content);
  clearEmail_->setObjectName(QStringLiteral("clear_email"));
  emailRow->addWidget(clearEmail_);
  sendCode_ = new QPushButton(getLocalizedLabel(QStringLiteral("send_code")), content);
  sendCode_->setObjectName(QStringLiteral("send_code"));
  sendCode_->setFlat(true);
  emailRow->addWidget(sendCode_);
  column->addLayout(emailRow);
  status_ = new QLabel(content);
  status_->setObjectName(QStringLiteral("status_line"));
  status_->setAlignment(Qt::AlignRight);
  status_->setFont(widgets::lib_veko_ui::vekoFont(12));
  column->addWidget(status_);
  column->addWidget(new QLabel(getLocalizedLabel(QStringLiteral("enter_reset_code")), content));
  code_ = new QLineEdit(content);
  code_->setObjectName(QStringLiteral("code"));
  code_->setPlaceholderText(getLocalizedLabel(QStringLiteral("enter_reset_code_hint")));
  code_->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(code_);

  // One container for both password fields, the rules and the mismatch line, so that refresh()
  // shows or hides them with a single call.
  passwords_ = new QWidget(content);
  auto* pw = new QVBoxLayout(passwords_);
  pw->setContentsMargins(0, 0, 0, 0);
  auto* first = new PasswordField(getLocalizedLabel(QStringLiteral("enter_new_pw")), true, passwords_);
  pass1_ = first->edit();
  pass1_->setObjectName(QStringLiteral("pass1"));
  pw->addWidget(first);
  pw->addWidget(new QLabel(
      QStringLiteral("<b>%1</b> : <span style=\"color:#b00020\">%2</span>")
          .arg(getLocalizedLabel(QStringLiteral("rules")), getLocalizedLabel(QStringLiteral("rules_desc"))),
      passwords_));
  auto* second = new PasswordField(getLocalizedLabel(QStringLiteral("enter_new_pw_check")), true, passwords_);
  // refresh() finds this field again by its object name; with another name here the match colour
  // would never be set.
  second->setObjectName(QStringLiteral("pass2_field"));
  pass2_ = second->edit();
  pass2_->setObjectName(QStringLiteral("pass2"));
  pw->addWidget(second);
  mismatch_ = new QLabel(getLocalizedLabel(QStringLiteral("wrong_pw_plz_check")), passwords_);
  mismatch_->setObjectName(QStringLiteral("mismatch_line"));
  mismatch_->setAlignment(Qt::AlignRight);
  mismatch_->setStyleSheet(colorSheet(signup_rules::kMismatchRed));
  // The hidden line keeps its space, so the layout does not jump each time the two passwords start
  // or stop matching.
  QSizePolicy keep = mismatch_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  mismatch_->setSizePolicy(keep);
  pw->addWidget(mismatch_);
  column->addWidget(passwords_);

  // The tip box and the confirm button, each 85 % of the window wide, with
  // gaps of 4 % of its height around the box.
  QWidget* pageContent = inputBlock_->parentWidget();
  gapAbove_ = new QWidget(pageContent);
  page->addWidget(gapAbove_);
  tipBox_ = new QFrame(pageContent);
  tipBox_->setObjectName(QStringLiteral("reset_tip_box"));
  tipBox_->setFixedHeight(kTipHeight);
  tipBox_->setStyleSheet(
      QStringLiteral("#reset_tip_box { background: #F4F6F9; border: 1px solid #E3E7EC; "
                     "border-radius: 12px; }"));
  auto* tipColumn = new QVBoxLayout(tipBox_);
  tipColumn->setContentsMargins(16, 12, 16, 12);
  tipColumn->setSpacing(6);
  auto* tipTitle = new QLabel(getLocalizedLabel(QStringLiteral("help_privacy_tips")), tipBox_);
  tipTitle->setObjectName(QStringLiteral("reset_tip_title"));
  tipTitle->setFont(widgets::lib_veko_ui::vekoFont(kTipTitleSize, QFont::Bold));
  tipColumn->addWidget(tipTitle);
  auto* tipText = new QLabel(getLocalizedLabel(QStringLiteral("help_privacy_tips_desc")), tipBox_);
  tipText->setObjectName(QStringLiteral("reset_tip_text"));
  tipText->setFont(widgets::lib_veko_ui::vekoFont(kTipTextSize));
  tipText->setWordWrap(true);
  tipText->setStyleSheet(QStringLiteral("color: #555B66;"));
  // Caps the text at five lines of its font, since the box has a fixed height; a line spacing of
  // 17 gives at most 85 pixels.
  tipText->setMaximumHeight(QFontMetrics(tipText->font()).lineSpacing() * kTipLines);
  tipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  tipColumn->addWidget(tipText, 1);
  page->addWidget(tipBox_, 0, Qt::AlignHCenter);
  gapBelow_ = new QWidget(pageContent);
  page->addWidget(gapBelow_);
  confirm_ = new QPushButton(getLocalizedLabel(QStringLiteral("ok")), pageContent);
  confirm_->setObjectName(QStringLiteral("confirm"));
  confirm_->setFixedHeight(kConfirmHeight);
  confirm_->setFont(widgets::lib_veko_ui::vekoFont(16, QFont::Bold));
  confirm_->setStyleSheet(
      QStringLiteral("QPushButton { background: black; color: white; border: none; "
                     "border-radius: 8px; }"));
  page->addWidget(confirm_, 0, Qt::AlignHCenter);
  page->addStretch();
  scroll->setWidget(pageContent);
  // Run once now so the blocks have widths before the first resize event arrives.
  layoutShares();
  outer->addWidget(scroll, 1);

  // Not part of any layout: it floats above the page, and refresh() raises and centres it by hand.
  busyIndicator_ = whileProcessing(true, this);
  busyIndicator_->hide();

  // Connected last, when every widget that refresh() touches exists.
  connect(email_, &QLineEdit::textChanged, this, &PasswordReset::onEmailChanged);
  connect(clearEmail_, &QToolButton::clicked, this, &PasswordReset::clearEmail);
  connect(sendCode_, &QPushButton::clicked, this,
          [this] { tixo::detach(requestCode(), QStringLiteral("reset code request")); });
  // Goes through onCodeChanged() and not straight to refresh(), because each edit of the code must
  // also withdraw the earlier confirmation.
  connect(code_, &QLineEdit::textChanged, this, &PasswordReset::onCodeChanged);
  connect(first, &PasswordField::edited, this, &PasswordReset::refresh);
  connect(second, &PasswordField::edited, this, &PasswordReset::refresh);
  connect(confirm_, &QPushButton::clicked, this,
          [this] { tixo::detach(resetPassword(), QStringLiteral("password reset")); });
}

// The shares are taken from the page's own size and cut to whole pixels: at 410 x 810 the input
// block is 344 wide, the tip box and button 348, and each gap 32 high.
void PasswordReset::layoutShares() {
  const int w = width();
  const int h = height();
  inputBlock_->setFixedWidth(int(w * kInputShare));
  tipBox_->setFixedWidth(int(w * kBoxShare));
  confirm_->setFixedWidth(int(w * kBoxShare));
  gapAbove_->setFixedHeight(int(h * kGapShare));
  gapBelow_->setFixedHeight(int(h * kGapShare));
}

void PasswordReset::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutShares();
  // The busy indicator has a computed position, so it must be centred again for the new size; when
  // idle there is nothing to move.
  if (busy_) refresh();
}

void PasswordReset::refresh() {
  const StatusLine line =
      password_reset_rules::statusLine(codeConfirmed_, email_->text(), models::model_registration::regList());
  status_->setText(line.text);
  status_->setStyleSheet(colorSheet(line.color));
  clearEmail_->setVisible(!email_->text().isEmpty());
  QFont codeFont = code_->font();
  // The hint is drawn in the field's own font, so an empty field uses size 14 without extra
  // spacing, and typed digits use size 20 set 4 pixels apart.
  codeFont.setLetterSpacing(QFont::AbsoluteSpacing, code_->text().isEmpty() ? 0 : 4);
  codeFont.setPixelSize(code_->text().isEmpty() ? 14 : 20);
  code_->setFont(codeFont);
  code_->setStyleSheet(codeConfirmed_ ? colorSheet(password_reset_rules::kCodeConfirmedBlue)
                                      : QStringLiteral("color: black;"));
  passwords_->setVisible(codeConfirmed_);
  // Comes after the container's visibility: while the code is unconfirmed the mismatch line stays
  // out of sight with its parent, whatever is set here.
  const bool equal = isPassCheck();
  if (auto* second = findChild<PasswordField*>(QStringLiteral("pass2_field"))) {
    second->setMatchColour(equal ? signup_rules::kMatchGreen : signup_rules::kMismatchRed);
  }
  mismatch_->setVisible(!equal);
  confirm_->setVisible(isValidation());
  busyIndicator_->setVisible(busy_);
  if (busy_) {
    busyIndicator_->raise();
    busyIndicator_->move((width() - busyIndicator_->width()) / 2, (height() - busyIndicator_->height()) / 2);
  }
}

void PasswordReset::onEmailChanged() {
  // Emptying the address withdraws the last answer, so the status line stays blank when typing
  // starts again. Once the code is confirmed, the answer is kept.
  if (email_->text().isEmpty() && !codeConfirmed_) models::model_registration::regList().clear();
  refresh();
}

// Both clear() calls fire their change handlers at once, but an empty code starts no check. The
// state is reset explicitly afterwards because a field that was already empty sends no signal.
void PasswordReset::clearEmail() {
  email_->clear();
  code_->clear();
  codeConfirmed_ = false;
  models::model_registration::regList().clear();
  refresh();
}

void PasswordReset::onCodeChanged() {
  // Reset before the length test, so changing even one digit of a confirmed code hides the
  // password fields until the server confirms again.
  codeConfirmed_ = false;
  refresh();
  const QString code = code_->text();
  if (!password_reset_rules::mayCheckCode(models::model_registration::regList(), code)) return;
  tixo::detach(checkCode(this, email_->text(), code), QStringLiteral("reset code check"));
}

// Takes a guarded pointer and its own copies of the texts, because the page may be gone, or its
// fields edited, by the time the answer arrives.
QCoro::Task<> PasswordReset::checkCode(QPointer<PasswordReset> page, QString receiver, QString code) {
  auto checking = mailCodeConfirmed(receiver, code);
  const bool confirmed = co_await checking;
  // An answer for a code or address changed since is stale.
  if (!page || page->code_->text() != code || page->email_->text() != receiver) co_return;
  // A failed check arrives as false, so the password fields simply stay hidden.
  page->codeConfirmed_ = confirmed;
  page->refresh();
}

QCoro::Task<> PasswordReset::requestCode() {
  // One send at a time: further clicks are dropped until the running request has ended.
  if (busy_) co_return;
  QPointer<PasswordReset> self(this);
  const QString address = email_->text();
  if (!signup_rules::isValidEmail(address)) {
    showAlert(this, getLocalizedLabel(QStringLiteral("invalid_email_message")));
    co_return;
  }
  // Set only after the address test, so the early return above has no flag to take back. The old
  // answer and confirmation go too, which hides the password fields during the request.
  busy_ = true;
  models::model_registration::regList().clear();
  codeConfirmed_ = false;
  refresh();
  QList<Registration> answer;
  try {
    api::HttpHelper helper;
    auto task = helper.sendMailCheck(address);
    answer = co_await task;
  } catch (const std::exception& e) {
    // Logged and not passed on, so the code below still runs and ends the busy state. The answer
    // stays empty: no status text, and no code check is possible.
    tixoDebugPrint(QStringLiteral("sendMailCheck failed: ") + QString::fromUtf8(e.what()));
  }
  // Stored before the page test because the list is shared and does not belong to the page; the
  // members below may be used only after that test.
  models::model_registration::regList() = answer;
  if (!self) co_return;
  busy_ = false;
  if (!answer.isEmpty()) {
    // An unknown address sends the user back to the address field, a sent code on to the code
    // field. An empty answer leaves the focus where it was.
    QLineEdit* target = answer.first().authkey == QStringLiteral("0") ? email_ : code_;
    target->setFocus();
    lastFocus_ = target;
  }
  refresh();
}

QCoro::Task<> PasswordReset::resetPassword() {
  QPointer<PasswordReset> self(this);
  models::model_result::resultList().clear();
  QList<Result> answer;
  try {
    api::HttpHelper helper;
    // The fields are read before the wait, so later edits do not change what is sent.
    auto task = helper.passReset(email_->text(), pass1_->text(), code_->text());
    answer = co_await task;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("passReset failed: ") + QString::fromUtf8(e.what()));
  }
  models::model_result::resultList() = answer;
  if (!self) co_return;
  // Here "0" means success, unlike the authkey of "0" in a registration answer.
  if (!answer.isEmpty() && answer.first().resultcode == QStringLiteral("0")) {
    showAlert(this, getLocalizedLabel(QStringLiteral("complete_reset_pw")), [self] {
      // The page can be gone when this callback runs. The name test keeps pop() from closing some
      // other screen that is on top by then.
      if (!self) return;
      shell::Navigator& nav = shell::navigator();
      if (nav.current().name == QString::fromLatin1(kPasswordResetPageName)) nav.pop();
    });
    co_return;
  }
  // Reached by an exception, an empty answer and any other result code alike; the page stays open
  // with its fields as they were, so the user can try again.
  showAlert(this, getLocalizedLabel(QStringLiteral("reset_pw_failed")));
}

}  // namespace tixo::accounts
