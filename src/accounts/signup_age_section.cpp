/*
 * Shows the age choice, the guardian consent, the identity-check button and the status line of a
 * sign-up form, drawn from one IdentityCheckState. A click writes to that state, then refresh()
 * redraws from it and choiceChanged tells the listeners. Within refresh(), syncButtons() first
 * settles which identity-check button exists, and the rest sets visibility, ticks and status.
 * Nothing here watches the state, so a change made to it elsewhere has to be followed by
 * refresh().
 */
#include "accounts/signup_age_section.h"

#include "widgets/lib_veko_ui.h"
#include "widgets/veko_icons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tixo::accounts {

namespace {

constexpr int kStatusIconSize = 16;

// The status line's icon, from our own drawings.
QString iconName(StatusLine::Icon icon) {
  // The value none leaves the switch and yields an empty name, which refresh() takes as "no icon".
  switch (icon) {
    case StatusLine::Icon::verified:
      return QStringLiteral("check_circle");
    case StatusLine::Icon::info:
      return QStringLiteral("info");
    case StatusLine::Icon::warning:
      return QStringLiteral("warning");
    case StatusLine::Icon::none:
      break;
  }
  return QString();
}

// name() gives #rrggbb without the alpha, so 0xffcc0000 becomes "color: #cc0000;".
QString colorSheet(QRgb color) { return QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()); }

}  // namespace

SignupAgeSection::SignupAgeSection(IdentityCheckState& state, std::function<void(const Json&)> onSelfAnswer,
                                   std::function<void(const Json&)> onGuardianAnswer, QWidget* parent)
    : QWidget(parent),
      state_(state),
      onSelfAnswer_(std::move(onSelfAnswer)),
      onGuardianAnswer_(std::move(onGuardianAnswer)) {
  setObjectName(QStringLiteral("age_section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);

  choices_ = new QWidget(this);
  auto* inner = new QVBoxLayout(choices_);
  auto* divider = new QFrame(choices_);
  divider->setFrameShape(QFrame::HLine);
  inner->addWidget(divider);
  auto* heading = new QLabel(getLocalizedLabel(QStringLiteral("연령 확인 및 본인인증")), choices_);
  heading->setFont(widgets::lib_veko_ui::vekoFont(16, QFont::Bold));
  inner->addWidget(heading);
  auto* explain = new QLabel(
      getLocalizedLabel(QStringLiteral("만 14세 이상 여부를 선택한 뒤, 본인인증을 진행해 주세요. (만 "
                                       "14세 미만은 법정대리인 동의가 필요합니다.)")),
      choices_);
  explain->setWordWrap(true);
  inner->addWidget(explain);
  over14_ = new QRadioButton(getLocalizedLabel(QStringLiteral("만 14세 이상")), choices_);
  under14_ =
      new QRadioButton(getLocalizedLabel(QStringLiteral("만 14세 미만 (법정대리인 동의 필요)")), choices_);
  over14_->setObjectName(QStringLiteral("age_over14"));
  under14_->setObjectName(QStringLiteral("age_under14"));
  auto* group = new QButtonGroup(choices_);
  group->addButton(over14_);
  group->addButton(under14_);
  inner->addWidget(over14_);
  inner->addWidget(under14_);
  consent_ = new QCheckBox(
      getLocalizedLabel(QStringLiteral("보호자(법정대리인)의 동의에 따라 가입을 진행합니다.")), choices_);
  consent_->setObjectName(QStringLiteral("guardian_consent"));
  inner->addWidget(consent_);
  buttonSlot_ = new QWidget(choices_);
  auto* slotLayout = new QVBoxLayout(buttonSlot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(buttonSlot_);
  column->addWidget(choices_);

  statusRow_ = new QWidget(this);
  auto* row = new QHBoxLayout(statusRow_);
  row->setAlignment(Qt::AlignCenter);
  statusIcon_ = new QLabel(statusRow_);
  status_ = new QLabel(statusRow_);
  status_->setObjectName(QStringLiteral("status_line"));
  row->addWidget(statusIcon_);
  row->addWidget(status_);
  column->addWidget(statusRow_);

  // setChecked() does not emit clicked, so refresh() can set the buttons without running these
  // handlers again. Refreshing before the signal lets listeners find the section already up to
  // date.
  connect(over14_, &QRadioButton::clicked, this, [this] {
    state_.chooseAge(AgeGroup::over14);
    refresh();
    Q_EMIT choiceChanged();
  });
  connect(under14_, &QRadioButton::clicked, this, [this] {
    state_.chooseAge(AgeGroup::under14);
    refresh();
    Q_EMIT choiceChanged();
  });
  connect(consent_, &QCheckBox::clicked, this, [this](bool ticked) {
    state_.setGuardianConsent(ticked);
    refresh();
    Q_EMIT choiceChanged();
  });
  // Brings the new widgets in line with a state that may already hold an age, a consent or a
  // finished check.
  refresh();
}

void SignupAgeSection::setVerifiedView(QWidget* view) {
  verifiedView_ = view;
  view->setParent(this);
  // Index 1 lies between the choices (0) and the status row, so the view appears where the hidden
  // choices were. The cast holds because the constructor installs a QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, view);
  refresh();
}

QRadioButton* SignupAgeSection::radio(AgeGroup group) const {
  return group == AgeGroup::over14 ? over14_ : under14_;
}

// Reads the widget's own hidden flag, so the answer is usable before the window is shown, when
// isVisible() would still be false.
bool SignupAgeSection::showsChoices() const { return !choices_->isHidden(); }

// At most one button is wanted, as the two conditions need different ages: over14 gives the self
// button, under14 gives the guardian button once consent is ticked, and a verified identity gives
// neither. A button that is still wanted is left alone, so repeated refreshes do not replace it.
void SignupAgeSection::syncButtons() {
  const bool wantSelf = !state_.identityVerified && state_.ageGroup == AgeGroup::over14;
  const bool wantGuardian =
      !state_.identityVerified && state_.ageGroup == AgeGroup::under14 && state_.guardianConsent;
  // A button that goes away takes its pending close with it; deleted later
  // because this may run inside the button's own answer callback.
  if (!wantSelf && self_) {
    self_->hide();
    self_->deleteLater();
    // Cleared now because the deletion waits for the event loop; otherwise switching the age away
    // and back before then would find the old hidden button and create no new one.
    self_.clear();
  }
  if (!wantGuardian && guardian_) {
    guardian_->hide();
    guardian_->deleteLater();
    guardian_.clear();
  }
  if (wantSelf && !self_) {
    self_ = new KycButton(false, selfButtonTitle(), onSelfAnswer_, buttonSlot_);
    buttonSlot_->layout()->addWidget(self_);
  }
  if (wantGuardian && !guardian_) {
    guardian_ = new KycButton(true, guardianButtonTitle(), onGuardianAnswer_, buttonSlot_);
    buttonSlot_->layout()->addWidget(guardian_);
  }
}

void SignupAgeSection::refresh() {
  syncButtons();
  choices_->setVisible(!state_.identityVerified);
  over14_->setChecked(state_.ageGroup == AgeGroup::over14);
  under14_->setChecked(state_.ageGroup == AgeGroup::under14);
  consent_->setVisible(state_.ageGroup == AgeGroup::under14);
  consent_->setChecked(state_.guardianConsent);
  if (verifiedView_) verifiedView_->setVisible(state_.identityVerified);
  const StatusLine line = state_.statusLine();
  // An empty text hides the whole row, its icon included.
  statusRow_->setVisible(!line.text.isEmpty());
  status_->setText(line.text);
  status_->setStyleSheet(colorSheet(line.color));
  const QString icon = iconName(line.icon);
  statusIcon_->setVisible(!icon.isEmpty());
  statusIcon_->setPixmap(icon.isEmpty() ? QPixmap()
                                        : VekoIcons::tinted(icon, QColor::fromRgba(line.color),
                                                            QSize(kStatusIconSize, kStatusIconSize)));
}

}  // namespace tixo::accounts
