/*
 * Fetches one legal page in a coroutine started by the constructor and swaps a busy indicator for
 * the result. The stacked layout holds the indicator at index 0 and the framed HTML view at index
 * 1; present() fills the view, switches to index 1 and emits loaded. The coroutine can outlive the
 * widget, so after each co_await it checks a QPointer before touching the page.
 */
#include "sidepages/legal_pages.h"

#include "api/http_client_with_timeout.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/settings.h"
#include "sidepages/side_page_frame.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/safe_html_view.h"
#include "widgets/veko_nav_bar.h"

#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <optional>

namespace tixo::sidepages {

LegalTextPage::LegalTextPage(LegalPage page, QWidget* parent) : QWidget(parent), page_(page) {
  setObjectName(page == LegalPage::terms ? QStringLiteral("TermsOfServicePage")
                                         : QStringLiteral("TermsOfServicePage2"));
  QVBoxLayout* column = barredColumn(this, VekoAppBarType::exit, QString());

  auto* body = new QWidget(this);
  stack_ = new QStackedLayout(body);
  stack_->addWidget(whileProcessing(true, body));
  auto* framed = new QWidget(body);
  auto* margins = new QVBoxLayout(framed);
  margins->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  view_ = new tixo::widgets::SafeHtmlView(framed);
  view_->setBaseTextStyle(QColor::fromRgba(kTextColor),
                          widgets::lib_veko_ui::vekoFont(kTextSize, QFont::Normal));
  margins->addWidget(view_);
  stack_->addWidget(framed);
  column->addWidget(body, 1);

  // Started last, because present() needs stack_ and view_ to exist.
  tixo::detach(_loadHtmlFromUrl(), QStringLiteral("legal page fetch"));
}

QCoro::Task<> LegalTextPage::_loadHtmlFromUrl() {
  QPointer<LegalTextPage> self(this);
  const LegalPage page = page_;
  tixo::api::HttpRequest request;
  request.method = "GET";
  request.url = legalPageUrl(page, tixo::settings().webBaseUrl());
  tixo::api::HttpClientWithTimeout client;
  auto sending = client.send(request);
  tixo::api::HttpStreamedResponse response = co_await sending;
  if (!self) co_return;
  std::optional<QByteArray> body;
  // For another status the body is not read and stays empty, which legalContentOf() turns into the
  // error text.
  if (response.status() == 200) {
    try {
      auto reading = response.readAtMost(kLegalMaxBytes);
      // Assigned only when the read completes, so a transfer that breaks off leaves body empty and
      // no partial text is shown.
      body = co_await reading;
    } catch (const tixo::api::HttpTransferError& error) {
      tixoDebugPrint(QStringLiteral("legal page body broke off: ") + QString::fromUtf8(error.what()));
    }
    if (!self) co_return;
    if (!body) tixoDebugPrint(QStringLiteral("legal page refused: ") + request.url.toString());
  } else {
    tixoDebugPrint(QStringLiteral("legal page answered ") + QString::number(response.status()) +
                   QStringLiteral(": ") + request.url.toString());
  }
  present(legalContentOf(page, response.status(), body,
                         tixo::api::headerValue(response.headers(), "content-type")));
}

void LegalTextPage::present(QString content) {
  // The content and the loading flag are set before the signal, so a slot on loaded() already sees
  // the final state.
  content_ = std::move(content);
  loading_ = false;
  view_->setSafeHtml(content_);
  stack_->setCurrentIndex(1);
  Q_EMIT loaded();
}

}  // namespace tixo::sidepages
