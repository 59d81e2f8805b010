/*
 * Builds the QR login page and registers the factories that open it and the approval page. The
 * page listens to VEKO_INTERFACE_PROVIDER and runs syncProcessing() on each change, which lays a
 * processing screen over the page while isLoginProcess is set. That overlay is created on first
 * need, then hidden and shown again; it sits outside the layout, so resizeEvent() has to keep it
 * at the page's size.
 */
#include "accounts/qr_login_page.h"

#include "accounts/qr_approve.h"
#include "accounts/qr_login.h"
#include "foundation/labels.h"
#include "state/veko_interface_provider.h"
#include "widgets/account_routes.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

SimpleLoginQRPage::SimpleLoginQRPage(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The bar's leading button closes the page (its default close action).
  column->addWidget(new VekoNavigationBar(VekoAppBarType::setting,
                                          getLocalizedLabel(QStringLiteral("mobile_easy_login")), {}, this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  qr_ = new SimpleLoginQRWidget(scroll);
  scroll->setWidget(qr_);
  column->addWidget(scroll, 1);

  connect(&VEKO_INTERFACE_PROVIDER::instance(), &VEKO_INTERFACE_PROVIDER::changed, this,
          &SimpleLoginQRPage::syncProcessing);
  // Covers a login already in progress when the page opens, before a further change signal
  // arrives.
  syncProcessing();
}

// isVisible() also needs the page itself to be shown, so a page not yet on screen reports false.
bool SimpleLoginQRPage::showsProcessing() const { return processing_ && processing_->isVisible(); }

void SimpleLoginQRPage::syncProcessing() {
  const bool processing = VEKO_INTERFACE_PROVIDER::instance().isLoginProcess;
  if (processing && !processing_) {
    // The start screen in its processing form covers every screen that can
    // start a login while that login is being completed.
    processing_ = tixo::shell::makeScreen(tixo::routes::WelcomeUserArgs{.processing = true});
    processing_->setParent(this);
    processing_->setGeometry(rect());
  }
  if (processing_) {
    // setParent() leaves a widget hidden, so a new overlay appears only through this call.
    processing_->setVisible(processing);
    if (processing) processing_->raise();
  }
}

void SimpleLoginQRPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (processing_) processing_->setGeometry(rect());
}

void installQrLoginScreens() {
  using namespace tixo::routes;
  tixo::shell::registerScreen<QrLoginArgs>(
      [](const QrLoginArgs&) -> QWidget* { return new SimpleLoginQRPage(); });
  tixo::shell::registerScreen<LoginApproveArgs>(
      [](const LoginApproveArgs& args) -> QWidget* { return new LoginApprovePage(args.requestId); });
}
