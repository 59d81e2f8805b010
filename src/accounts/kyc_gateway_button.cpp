/*
 * Draws an identity check from the button to the closing message and supplies the two screens the
 * check needs on the way. A tap starts the flow object, whose change signal makes the button
 * redraw itself from the flow's state. The flow asks for consents through the dialog here, then
 * pushes the certification page and waits on a result slot. The page settles that slot when the
 * web view reports the return address, or when the page is destroyed. So the widgets hold no
 * verification logic: they show state and pass answers back.
 */
#include "accounts/kyc_gateway_button.h"
#include "accounts/kyc_gateway.h"
#include "accounts/signup_page_result.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/labels.h"
#include "platform/web_view.h"
#include "widgets/dialog_answer.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace tixo::accounts {

namespace {

// The completion view's mark grows over this long on an elastic curve.
constexpr int kCheckGrowMs = 3000;
constexpr QRgb kCheckBlue = 0xFF1E88E5u;

// A blue disc with a white check mark that grows from nothing to full size.
class GrowingCheck final : public QWidget {
 public:
  // The animation writes scale_ and asks for a repaint at each step. It deletes itself when it
  // ends, and as a child of this widget it goes earlier if the widget does.
  explicit GrowingCheck(QWidget* parent) : QWidget(parent) {
    setFixedSize(96, 96);
    auto* grow = new QVariantAnimation(this);
    grow->setStartValue(0.0);
    grow->setEndValue(1.0);
    grow->setDuration(kCheckGrowMs);
    // This curve swings past 1 before it settles, so the disc is briefly larger than its final
    // size.
    grow->setEasingCurve(QEasingCurve::OutElastic);
    connect(grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      scale_ = v.toDouble();
      update();
    });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius is 40 at scale 1; a scale of 1.1 during the swing gives 44. Negative values are
    // cut to 0.
    const qreal r = std::max(0.0, 40 * scale_);
    const QPointF c = QRectF(rect()).center();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kCheckBlue));
    p.drawEllipse(c, r, r);
    QPainterPath check;
    // The points are fractions of the radius, so the mark grows with the disc. At radius 40 it
    // runs from (-18, 0) through (-4, 14) to (20, -14), measured from the centre, with a pen 5.6
    // wide.
    check.moveTo(c + QPointF(-0.45 * r, 0));
    check.lineTo(c + QPointF(-0.1 * r, 0.35 * r));
    check.lineTo(c + QPointF(0.5 * r, -0.35 * r));
    p.setPen(QPen(Qt::white, std::max(1.0, 0.14 * r), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(check);
  }

 private:
  qreal scale_ = 0;
};

// The view belongs to the given parent, but the caller has to put it into a layout. It only
// announces the closing; the flow's timer does it.
QWidget* completionView(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("kyc_completion"));
  auto* column = new QVBoxLayout(box);
  column->setAlignment(Qt::AlignCenter);
  column->addWidget(new GrowingCheck(box), 0, Qt::AlignHCenter);
  auto* done = new QLabel(getLocalizedLabel(QStringLiteral("인증 완료!")), box);
  done->setFont(widgets::lib_veko_ui::vekoFont(20, QFont::Bold));
  done->setAlignment(Qt::AlignCenter);
  column->addWidget(done);
  auto* soon = new QLabel(getLocalizedLabel(QStringLiteral("잠시 후 자동으로 창이 닫힙니다")), box);
  soon->setFont(widgets::lib_veko_ui::vekoFont(14));
  soon->setStyleSheet(QStringLiteral("color: grey;"));
  soon->setAlignment(Qt::AlignCenter);
  column->addWidget(soon);
  return box;
}

}  // namespace

// ---- KycButton ---------------------------------------------------------------

KycButton::KycButton(bool isGuardian, QString buttonTitle, std::function<void(const Json&)> onResult,
                     QWidget* parent)
    : QWidget(parent), flow_(new KycFlow(isGuardian, this)), title_(std::move(buttonTitle)) {
  flow_->setOnResult(std::move(onResult));
  // The flow opens the consents dialog over the window of this widget.
  flow_->setContext(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setAlignment(Qt::AlignCenter);
  CustomButtonOptions options;
  // The guarded pointer covers a tap handler that runs after the flow is gone. The flow's
  // coroutine is detached because a tap cannot wait for it; start() itself ignores a second tap
  // while a check is running.
  options.function = [flow = QPointer<KycFlow>(flow_)] {
    if (flow) tixo::detach(flow->start(), QStringLiteral("KycButton tap"));
  };
  button_ = widgets::custom_button::buildCustomButton(title_, options, this);
  button_->setObjectName(QStringLiteral("kyc_button"));
  button_->setFixedSize(kWidth, kHeight);
  column->addWidget(button_, 0, Qt::AlignHCenter);
  connect(flow_, &KycFlow::changed, this, &KycButton::refresh);
  // The signal only reports later changes, so the first state has to be applied by hand.
  refresh();
}

KycButton::~KycButton() = default;

void KycButton::setButtonTitle(const QString& title) {
  title_ = title;
  button_->setText(title);
}

bool KycButton::showsButton() const { return !flow_->isVerified() && !flow_->isBusy(); }

bool KycButton::showsCompletion() const { return flow_->isVerified(); }

void KycButton::refresh() {
  button_->setVisible(showsButton());
  // This runs at every change of the flow, so the null check keeps a second completion view from
  // being added.
  if (flow_->isVerified() && !completion_) {
    completion_ = completionView(this);
    layout()->addWidget(completion_);
  }
}

// ---- consents ----------------------------------------------------------------

KycConsentsDialog::KycConsentsDialog(const KycConsents& current, QWidget* parent) : QDialog(parent) {
  setModal(true);
  setObjectName(QStringLiteral("kyc_consents"));
  setWindowTitle(getLocalizedLabel(QStringLiteral("기본 이용 동의")));
  auto* outer = new QVBoxLayout(this);
  auto* title = new QLabel(getLocalizedLabel(QStringLiteral("기본 이용 동의")), this);
  title->setFont(widgets::lib_veko_ui::vekoFont(17, QFont::Bold));
  outer->addWidget(title);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll);
  auto* column = new QVBoxLayout(content);
  // One index order runs through this class: the values, the texts, boxes_, consents() and
  // showTerms() all use it. Entries 0 and 1 are the required consents, 2 to 4 the optional ones,
  // and the line drawn before entry 2 separates them. A new consent has to be added in every one
  // of these places.
  const bool values[5] = {current.agreeService, current.agreePrivacy, current.agreeLocation,
                          current.agreeMarketing, current.agreePush};
  const QString texts[5] = {getLocalizedLabel(QStringLiteral("[필수] 서비스 이용약관 동의")),
                            getLocalizedLabel(QStringLiteral("[필수] 개인정보 처리방침 동의")),
                            getLocalizedLabel(QStringLiteral("[선택] 위치정보 이용 동의")),
                            getLocalizedLabel(QStringLiteral("[선택] 마케팅 정보 수신 동의")),
                            getLocalizedLabel(QStringLiteral("[선택] 푸시/광고성 알림 수신 동의"))};
  for (int i = 0; i < 5; ++i) {
    if (i == 2) {
      auto* line = new QFrame(content);
      line->setFrameShape(QFrame::HLine);
      column->addWidget(line);
    }
    auto* row = new QHBoxLayout;
    boxes_[i] = new QCheckBox(texts[i], content);
    // The tick is set before the signal is connected. The other way round, a consent that is
    // already given would call refresh() while proceed_ is still null.
    boxes_[i]->setChecked(values[i]);
    connect(boxes_[i], &QCheckBox::toggled, this, &KycConsentsDialog::refresh);
    row->addWidget(boxes_[i], 1);
    if (i < 2) {
      auto* view = new QPushButton(getLocalizedLabel(QStringLiteral("보기")), content);
      view->setObjectName(QStringLiteral("consent_view_%1").arg(i));
      view->setFlat(true);
      connect(view, &QPushButton::clicked, this, [this, i] { showTerms(i); });
      row->addWidget(view);
    }
    column->addLayout(row);
  }
  scroll->setWidget(content);
  outer->addWidget(scroll);
  auto* actions = new QHBoxLayout;
  actions->addStretch();
  cancel_ = new QPushButton(getLocalizedLabel(QStringLiteral("취소")), this);
  proceed_ = new QPushButton(getLocalizedLabel(QStringLiteral("동의하고 진행")), this);
  proceed_->setObjectName(QStringLiteral("consent_proceed"));
  actions->addWidget(cancel_);
  actions->addWidget(proceed_);
  outer->addLayout(actions);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(proceed_, &QPushButton::clicked, this, &QDialog::accept);
  // Sets the first state of the proceed button, now that the boxes and the button exist.
  refresh();
}

// Pushed on the navigator the terms would open beneath this modal dialog,
// out of reach: they open over it instead, in a dialog of their own that
// their top bar closes, and the ticks stay as they were.
QDialog* KycConsentsDialog::showTerms(int index) {
  auto* viewer = new QDialog(this);
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->setObjectName(QStringLiteral("consent_terms"));
  viewer->setModal(true);
  viewer->setWindowTitle(boxes_[index]->text());
  auto* column = new QVBoxLayout(viewer);
  column->setContentsMargins(0, 0, 0, 0);
  // Index 0 opens the terms of service; every other index opens the second page, so only the two
  // required rows have a button for it.
  QWidget* page = index == 0 ? shell::makeScreen(routes::TermsOfServiceArgs{})
                             : shell::makeScreen(routes::TermsOfService2Args{});
  page->setParent(viewer);
  column->addWidget(page);
  // As large as the window the sign-up shows in, within its margins.
  const QWidget* host = parentWidget() ? parentWidget()->window() : this;
  // A host 800 wide and 900 high gives a viewer of 768 by 868. At a width of 380 the margins would
  // leave 348, so the minimum of 360 applies.
  viewer->resize(std::max(kTermsMinWidth, host->width() - 2 * kTermsMargin),
                 std::max(kTermsMinHeight, host->height() - 2 * kTermsMargin));
  // open() returns at once, so the caller gets the viewer while it is showing. The pointer is good
  // only until the viewer closes, since closing deletes it.
  viewer->open();
  return viewer;
}

// The values are filled in by position, so the order of the boxes must match the order of the
// members of KycConsents.
KycConsents KycConsentsDialog::consents() const {
  return {boxes_[0]->isChecked(), boxes_[1]->isChecked(), boxes_[2]->isChecked(), boxes_[3]->isChecked(),
          boxes_[4]->isChecked()};
}

void KycConsentsDialog::refresh() { proceed_->setEnabled(consents().basicGiven()); }

QCoro::Task<std::optional<KycConsents>> askConsentsWithDialog(QWidget* context, KycConsents current) {
  // Without a context the dialog belongs to whichever window is active.
  QWidget* parent = context ? context->window() : QApplication::activeWindow();
  // The parent window can be destroyed during the wait and take the dialog with it. The guarded
  // pointer turns null then, and the question counts as not answered.
  QPointer<KycConsentsDialog> dialog = new KycConsentsDialog(current, parent);
  auto asking = widgets::askDialog(dialog, context);
  const int answer = co_await asking;
  if (!dialog || answer != QDialog::Accepted) co_return std::nullopt;
  co_return dialog->consents();
}

// ---- certification page ------------------------------------------------------

KycCertificationPage::KycCertificationPage(const routes::CertificationArgs& args, QWidget* parent)
    : QWidget(parent), slot_(args.resultSlot) {
  setObjectName(QStringLiteral("KycCertificationPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new VekoNavigationBar(VekoAppBarType::setting,
                                          getLocalizedLabel(QStringLiteral("본인 인증")), {}, this));
  loading_ = new QLabel(getLocalizedLabel(QString::fromUtf8(kyc_gateway::kLoadingText)), this);
  loading_->setAlignment(Qt::AlignCenter);
  column->addWidget(loading_, 1);
  view_ = platform::createWebView(this);
  // The scheme is registered and the signals are connected before setHtml() starts the page, so
  // neither an early return navigation nor the end of loading is missed.
  view_->interceptScheme(QString::fromLatin1(kyc_gateway::kReturnScheme));
  column->addWidget(view_->widget(), 1);
  view_->widget()->hide();
  connect(view_.get(), &platform::WebView::schemeNavigation, this, &KycCertificationPage::onNavigation);
  connect(view_.get(), &platform::WebView::loadFinished, this, [this](bool ok) {
    // After a failed load the loading text stays and the view remains hidden.
    if (!ok) return;
    loading_->hide();
    view_->widget()->show();
  });
  const Json request = parseJson(args.request.toStdString());
  // The gateway's base address serves twice: the SDK is loaded from it, and it is the base address
  // of the HTML text itself.
  view_->setHtml(kyc_gateway::certificationHtml(request, args.merchantCode, kyc_gateway::gatewayBase()),
                 kyc_gateway::gatewayBase());
}

// The flow is suspended on this slot, so closing the page with the back button has to settle it;
// otherwise the flow would stay busy and the button hidden. delivered_ is not consulted, so this
// call is made after a delivered result too.
KycCertificationPage::~KycCertificationPage() { page_result::settle(slot_, std::nullopt); }

// isHidden() tells whether the label itself was hidden, so the answer is also right before the
// page is on screen, when isVisible() would be false.
bool KycCertificationPage::showsLoadingText() const { return !loading_->isHidden(); }

void KycCertificationPage::onNavigation(const QUrl& url) {
  if (delivered_) return;  // the gateway answers once
  std::optional<Json> result = kyc_gateway::resultFromReturnUrl(url);
  // An address with the right scheme but another host is ignored without setting delivered_, so a
  // real result can still follow.
  if (!result) return;
  // Set before the slot is settled, so a navigation that arrives during that call is already
  // turned away.
  delivered_ = true;
  page_result::settle(slot_, std::move(result));
}

}  // namespace tixo::accounts
