/*
 * Shows either the normal start form or the full-screen progress of a login, on one stacked
 * layout. Holder notifications and onProcessing() both end in rebuild(), which picks the form from
 * two flags and builds the normal one on first need. The login button group at its foot comes from
 * a replaceable factory; the group reports back through a callback, and the other buttons only
 * push routes on the navigator. A factory has to be set before the normal form is built, because
 * the finished form is kept.
 */
#include "accounts/start_screen.h"
#include "accounts/processing_form.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "state/veko_interface_provider.h"
#include "widgets/account_routes.h"
#include "widgets/navigator.h"
#include "widgets/veko_buttons.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tixo::accounts {

namespace {

// The faint light-to-dark wash behind the normal form.
constexpr QRgb kGradientTop = 0xFFFFFFFFu;
constexpr QRgb kGradientBottom = 0xFFE9ECF1u;
// Copy colours and sizes of the welcome text.
constexpr QRgb kTitleColor = 0xFF111111u;
constexpr QRgb kCopyColor = 0xFF8A8F98u;
constexpr int kTitlePx = 30;
constexpr int kCopyPx = 15;
// The wide form buttons: black with light labels.
constexpr QRgb kFormButtonColor = 0xFF000000u;
constexpr QRgb kFormButtonText = 0xFFF2F2F2u;
constexpr qreal kFormButtonTextSize = 15;
// Side margin and the gap between the form's buttons.
constexpr int kSideMargin = 32;
constexpr int kButtonGap = 12;
// Free-space shares of the column, top to bottom.
constexpr int kTopShare = 4;
constexpr int kMiddleShare = 3;
constexpr int kBottomShare = 2;

// The QR login button: the only entry of the button group on desktops.
constexpr QRgb kQrButtonColor = 0xFFFFFFFFu;
constexpr QRgb kQrButtonText = 0xFF111111u;

// The static local is created at the first call, so the setter can be used at any time, even
// before other globals of this unit exist.
LoginButtonGroupFactory& groupFactory() {
  static LoginButtonGroupFactory factory;
  return factory;
}

// On phones this returns an empty widget, not null, so the caller can put the result into its
// layout without a check. It takes no progress callback: its one button only opens a page.
QWidget* defaultButtonGroup(QWidget* parent) {
  auto* group = new QWidget(parent);
  group->setObjectName(QStringLiteral("login_button_group"));
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(0, 0, 0, 0);
  if (tixo::platform::isDesktop()) {
    CustomButtonOptions options;
    options.buttonColor = QColor::fromRgba(kQrButtonColor);
    options.textColor = QColor::fromRgba(kQrButtonText);
    // The button is white on a nearly white wash; the one pixel outline in the text colour is what
    // sets it apart.
    options.border = QPen(QColor::fromRgba(kQrButtonText), 1);
    options.function = [] { tixo::shell::navigator().push(tixo::routes::QrLoginArgs{}); };
    auto* qr = new CustomButton(getLocalizedLabel(QStringLiteral("mobile_easy_login")), options, group);
    qr->setObjectName(QStringLiteral("qr_login_button"));
    qr->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(qr);
  }
  return group;
}

class GradientBackground : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The end point is the current height, taken at each paint, so the wash always spans the whole
    // form after a resize. Equal x values make it run straight down.
    QLinearGradient wash(0, 0, 0, height());
    wash.setColorAt(0, QColor::fromRgba(kGradientTop));
    wash.setColorAt(1, QColor::fromRgba(kGradientBottom));
    painter.fillRect(rect(), wash);
  }
};

CustomButton* formButton(const QString& label, std::function<void()> action, QWidget* parent) {
  CustomButtonOptions options;
  options.buttonColor = QColor::fromRgba(kFormButtonColor);
  options.textColor = QColor::fromRgba(kFormButtonText);
  options.textSize = kFormButtonTextSize;
  options.function = std::move(action);
  auto* button = new CustomButton(label, options, parent);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

}  // namespace

// Only groups made after this call use the new factory; a group already on a screen stays as it
// is.
void setLoginButtonGroupFactory(LoginButtonGroupFactory factory) { groupFactory() = std::move(factory); }

QWidget* makeLoginButtonGroup(std::function<void(bool)> onProcessing, bool insideAccountSettings,
                              QWidget* parent) {
  // Two cases lead to the default group: no factory is set, or the factory returned null. The
  // callback has been moved away in the second case, which costs nothing since the default group
  // does not use it.
  if (groupFactory()) {
    if (QWidget* group = groupFactory()(std::move(onProcessing), insideAccountSettings, parent)) return group;
  }
  return defaultButtonGroup(parent);
}

WelcomeUserScreen::WelcomeUserScreen(bool processing, QWidget* parent)
    : QWidget(parent), processing_(processing) {
  setObjectName(QStringLiteral("WelcomeUserScreen"));
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  processingForm_ = new LoginProcessingForm(this);
  stack_->addWidget(processingForm_);
  // With this screen as the receiver, Qt drops the connection when the screen is destroyed, so a
  // later notification cannot reach it.
  connect(&VEKO_INTERFACE_INSTANCE(), &VEKO_INTERFACE_PROVIDER::changed, this, &WelcomeUserScreen::rebuild);
  rebuild();
}

void WelcomeUserScreen::onProcessing(bool value) {
  // Passing false does not by itself bring the normal form back: while the holder's isLoginProcess
  // is true, rebuild() keeps the processing form.
  processing_ = value;
  rebuild();
}

bool WelcomeUserScreen::showsProcessingForm() const { return stack_->currentWidget() == processingForm_; }

void WelcomeUserScreen::rebuild() {
  // Either flag is enough. With processing_ false and isLoginProcess true the progress shows; once
  // the holder notifies with false, the normal form returns.
  const bool processing = processing_ || VEKO_INTERFACE_INSTANCE().isLoginProcess;
  if (processing) {
    stack_->setCurrentWidget(processingForm_);
    return;
  }
  // The normal form is built on first need: a screen made only to cover
  // another during a login never builds it.
  if (!normal_) {
    // Built once and then reused, so the labels and the platform check are read at this moment
    // only; later rebuilds just switch the stack.
    normal_ = buildNormalForm();
    stack_->addWidget(normal_);
  }
  stack_->setCurrentWidget(normal_);
}

// Also fills the pointers behind the accessors. On desktops signUp_ and socialLine_ are never
// assigned here and stay null, so callers have to test them.
QWidget* WelcomeUserScreen::buildNormalForm() {
  auto* form = new GradientBackground(this);
  form->setObjectName(QStringLiteral("welcome_normal_form"));
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  column->setSpacing(0);
  // Stretches share only the height the content leaves free. With 450 px free, the shares 4, 3 and
  // 2 give 200, 150 and 100 px.
  column->addStretch(kTopShare);

  auto* title = new QLabel(getLocalizedLabel(QStringLiteral("veko_copy_welcome")), form);
  title->setObjectName(QStringLiteral("welcome_title"));
  QFont titleFont(QStringLiteral("Noto Sans CJK KR"));
  titleFont.setPixelSize(kTitlePx);
  titleFont.setBold(true);
  title->setFont(titleFont);
  QPalette titlePal = title->palette();
  titlePal.setColor(QPalette::WindowText, QColor::fromRgba(kTitleColor));
  title->setPalette(titlePal);
  column->addWidget(title);

  auto* copy = new QLabel(getLocalizedLabel(QStringLiteral("veko_copy")), form);
  copy->setObjectName(QStringLiteral("welcome_copy"));
  QFont copyFont(QStringLiteral("Noto Sans CJK KR"));
  copyFont.setPixelSize(kCopyPx);
  copy->setFont(copyFont);
  QPalette copyPal = copy->palette();
  copyPal.setColor(QPalette::WindowText, QColor::fromRgba(kCopyColor));
  copy->setPalette(copyPal);
  copy->setWordWrap(true);
  column->addWidget(copy);
  column->addStretch(kMiddleShare);

  const bool desktop = tixo::platform::isDesktop();
  if (!desktop) {
    signUp_ = formButton(
        getLocalizedLabel(QStringLiteral("sign_up")),
        [] { tixo::shell::navigator().push(tixo::routes::SignUpArgs{}); }, form);
    signUp_->setObjectName(QStringLiteral("sign_up_button"));
    column->addWidget(signUp_);
    column->addSpacing(kButtonGap);
  }
  login_ = formButton(
      getLocalizedLabel(QStringLiteral("login")),
      [] { tixo::shell::navigator().push(tixo::routes::EmailLoginArgs{}); }, form);
  login_->setObjectName(QStringLiteral("login_button"));
  column->addWidget(login_);
  column->addSpacing(kButtonGap);
  if (!desktop) {
    auto* line = new QLabel(getLocalizedLabel(QStringLiteral("continue_with_social")), form);
    line->setObjectName(QStringLiteral("continue_with_social"));
    line->setAlignment(Qt::AlignCenter);
    QPalette linePal = line->palette();
    linePal.setColor(QPalette::WindowText, QColor::fromRgba(kCopyColor));
    line->setPalette(linePal);
    socialLine_ = line;
    column->addWidget(line);
    column->addSpacing(kButtonGap);
  }
  // The group may keep the callback longer than the screen lives, for instance while a sign-in is
  // still running. The guarded pointer turns such a late call into nothing.
  QPointer<WelcomeUserScreen> self(this);
  buttonGroup_ = makeLoginButtonGroup(
      [self](bool value) {
        if (self) self->onProcessing(value);
      },
      false, form);
  column->addWidget(buttonGroup_);
  column->addStretch(kBottomShare);
  return form;
}

}  // namespace tixo::accounts
