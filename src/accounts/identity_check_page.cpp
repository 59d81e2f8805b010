/*
 * Shows the identity check as a page and gives its outcome to a waiting caller. runIdentityCheck()
 * opens a result slot, stores the user and the callback in runs() under its number, pushes the
 * page and waits; fromArgs() finds them again by that number. An accepted answer, the user's own
 * or the guardian's, goes through completionCertification(), which links the record, runs the
 * callback and, after a delay, lets closeWith() settle the slot and leave the page. Any other
 * closing settles it with nothing, in the destructor.
 */
#include "accounts/identity_check_page.h"

#include "accounts/kyc_gateway.h"
#include "accounts/signup_alerts.h"
#include "accounts/signup_page_result.h"
#include "accounts/signup_widgets.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QEasingCurve>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tixo::accounts {

namespace {

constexpr int kHeaderHeight = 128;

// Carries what the route arguments leave out: they name only the slot, and the page fetches its
// user and callback from here.
struct Run {
  UserPtr user;
  std::function<void(const Json&)> completion;
};

// The runs whose page is open or about to open, by result slot.
QHash<quint64, Run>& runs() {
  static QHash<quint64, Run> held;
  return held;
}

// The success animation: a blue circle growing from 24 to 64 over 1.5 s,
// holding a white check mark growing from 8 to 80 over 3 s, both elastic.
class SuccessMark final : public QWidget {
 public:
  explicit SuccessMark(QWidget* parent) : QWidget(parent) {
    setFixedSize(2 * kMaxRadius + 8, 2 * kMaxRadius + 8);
    animate(24, kMaxRadius, 1500, &radius_);
    animate(8, 80, 3000, &check_);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The colour's own red, 30, is always replaced. Up to radius 64 it becomes 0; only when the
    // elastic curve overshoots does it rise, so radius 70 gives 6.
    QColor blue = QColor::fromRgba(0xFF1E88E5u);
    // The red component follows the radius, as the design draws it.
    blue.setRed(std::clamp(int(radius_) - kMaxRadius, 0, 255));
    const QPointF c = QRectF(rect()).center();
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawEllipse(c, radius_, radius_);
    // Half the mark's size is the unit of its points: at 80 the unit is 40 and the stroke runs
    // from (-18, 0) over (-4, 14) to (20, -14) around the centre.
    const qreal s = check_ / 2;
    QPainterPath mark;
    mark.moveTo(c + QPointF(-0.45 * s, 0));
    mark.lineTo(c + QPointF(-0.1 * s, 0.35 * s));
    mark.lineTo(c + QPointF(0.5 * s, -0.35 * s));
    p.setPen(QPen(Qt::white, std::max(1.0, 0.12 * s), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
  }

 private:
  static constexpr int kMaxRadius = 64;
  // The target has to be a member of this widget: the animation is its child and writes through
  // the pointer until it stops.
  void animate(qreal from, qreal to, int ms, qreal* target) {
    *target = from;
    auto* a = new QVariantAnimation(this);
    a->setStartValue(from);
    a->setEndValue(to);
    a->setDuration(ms);
    a->setEasingCurve(QEasingCurve::OutElastic);
    connect(a, &QVariantAnimation::valueChanged, this, [this, target](const QVariant& v) {
      *target = v.toDouble();
      update();
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
  }
  qreal radius_ = 24;
  qreal check_ = 8;
};

QWidget* verifiedView(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("identity_verified"));
  auto* column = new QVBoxLayout(box);
  column->setAlignment(Qt::AlignCenter);
  column->addWidget(new SuccessMark(box), 0, Qt::AlignHCenter);
  auto* soon = new QLabel(getLocalizedLabel(QStringLiteral("잠시 후 자동으로 창이 닫힙니다")), box);
  soon->setStyleSheet(QStringLiteral("color: grey;"));
  soon->setAlignment(Qt::AlignCenter);
  column->addWidget(soon);
  return box;
}

}  // namespace

VekoIdentityCertification::VekoIdentityCertification(UserPtr pendingUser,
                                                     std::function<void(const Json&)> completion,
                                                     quint64 resultSlot, QWidget* parent)
    : QWidget(parent), user_(std::move(pendingUser)), completion_(std::move(completion)), slot_(resultSlot) {
  setObjectName(QString::fromLatin1(kIdentityCheckPageName));
  // Later steps read user_->userCode without a null test, so a missing user is replaced by an
  // empty one.
  if (!user_) user_ = std::make_shared<User>();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(removedAppbar(this));
  outer->addWidget(new VekoNavigationBar(VekoAppBarType::setting,
                                         getLocalizedLabel(QStringLiteral("본인 인증")), {}, this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll);
  auto* column = new QVBoxLayout(content);
  column->addWidget(signup_widgets::headerBand(kHeaderHeight, content));
  QPointer<VekoIdentityCertification> guard(this);
  age_ = new SignupAgeSection(
      identity_,
      [guard](const Json& answer) {
        if (guard) guard->onResultFunction(answer);
      },
      [guard](const Json& answer) {
        if (guard) guard->onGVResultFunction(answer);
      },
      content);
  age_->setVerifiedView(verifiedView(age_));
  column->addWidget(age_);
  column->addWidget(signup_widgets::policyLinks(content));
  column->addStretch();
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);
}

VekoIdentityCertification::~VekoIdentityCertification() {
  // Closed any other way than by an accepted check: nothing is returned.
  page_result::settle(slot_, std::nullopt);
  runs().remove(slot_);
}

QWidget* VekoIdentityCertification::fromArgs(const routes::IdentityCheckArgs& args) {
  const quint64 slot = args.resultSlot;
  // An unknown slot yields an empty Run, not an error: the constructor then supplies a user, and
  // the absent callback is skipped.
  const Run run = runs().value(slot);
  return new VekoIdentityCertification(run.user, run.completion, slot);
}

void VekoIdentityCertification::onResultFunction(const Json& answer) {
  tixoDebugPrint(QStringLiteral("onResultFunction: ") + debug::text(answer));
  const bool accepted = identity_.applySelfAnswer(answer);
  age_->refresh();
  if (accepted) tixo::detach(completionCertification(answer), QStringLiteral("identity check completion"));
}

void VekoIdentityCertification::onGVResultFunction(const Json& answer) {
  // Reset first, so the notice below appears only if this very answer asks for it.
  identity_.guardianNoticeDue = false;
  tixoDebugPrint(QStringLiteral("onGVResultFunction: ") + debug::text(answer));
  const bool accepted = identity_.applyGuardianAnswer(answer);
  age_->refresh();
  if (identity_.guardianNoticeDue) {
    showAlert(this, signup_rules::guardianNoticeText(), {}, signup_rules::guardianNoticeTitle());
  }
  // An accepted guardian check ends like the self check, so that the page
  // does not stay open with nothing left to do.
  if (accepted) tixo::detach(completionCertification(answer), QStringLiteral("guardian check completion"));
}

QCoro::Task<bool> VekoIdentityCertification::set_ServiceUserCode_to_PUTable() {
  QPointer<VekoIdentityCertification> self(this);
  // This copy keeps the user alive through the wait even if the page closes; no member is read
  // afterwards.
  const UserPtr user = user_;
  auto link = kyc_gateway::setServiceUserCode(identity_.identityRecordKey, user->userCode);
  const bool linked = co_await link;
  if (linked) user->del_yn = QStringLiteral("N");
  co_return linked;
}

QCoro::Task<> VekoIdentityCertification::completionCertification(Json answer) {
  // Never reset, so a page completes once and a second accepted answer is dropped.
  if (completing_) co_return;
  completing_ = true;
  QPointer<VekoIdentityCertification> self(this);
  const UserPtr user = user_;
  auto link = set_ServiceUserCode_to_PUTable();
  const bool linked = co_await link;
  if (!self) co_return;
  // A failed link does not stop the completion: the callback and the closing still follow, only
  // without the code being added here.
  if (linked) answer["userCode"] = user->userCode.toStdString();
  if (completion_) completion_(answer);
  Timer::singleShot(kIdentityPageCloseDelay, this, [this, answer] { closeWith(answer); });
}

void VekoIdentityCertification::closeWith(const Json& answer) {
  // Settled before the pop, because the page's destructor would otherwise settle the slot with
  // nothing.
  page_result::settle(slot_, answer);
  shell::Navigator& nav = shell::navigator();
  const shell::ScreenEntry top = nav.current();
  if (top.name != shell::screenName<routes::IdentityCheckArgs>()) return;
  const std::optional<routes::IdentityCheckArgs> shown = shell::readArgs<routes::IdentityCheckArgs>(top.args);
  // Pops only its own page. If slot 7 closes while a check with slot 8 is on top, that one stays,
  // and the caller of 7 still has its answer.
  if (shown && shown->resultSlot == slot_) nav.pop();
}

namespace identity_check {

QCoro::Task<std::optional<Json>> runIdentityCheck(UserPtr pendingUser,
                                                  std::function<void(const Json&)> completion) {
  const quint64 slot = page_result::open();
  // Stored before the push, since building the page reads the entry.
  runs().insert(slot, Run{std::move(pendingUser), std::move(completion)});
  shell::navigator().push(routes::IdentityCheckArgs{.resultSlot = slot});
  auto wait = page_result::wait(slot);
  std::optional<Json> returned = co_await wait;
  runs().remove(slot);
  co_return returned;
}

}  // namespace identity_check

}  // namespace tixo::accounts
