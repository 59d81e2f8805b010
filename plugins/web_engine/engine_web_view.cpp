// The QtWebEngine web view, in a module of its own that the application
// library loads at the first web view (platform/web_view.cpp): Chromium's
// libraries are not loaded before a page is shown.

#include "platform/web_view.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

#include <unistd.h>

namespace tixo::platform {

namespace {

// Chromium refuses to start as root with its sandbox on (CI runs as root);
// ordinary users keep the sandbox.
void prepareWebEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
}

class InterceptingPage final : public QWebEnginePage {
 public:
  InterceptingPage(std::function<bool(const QUrl&)> intercept, QObject* parent)
      : QWebEnginePage(parent), intercept_(std::move(intercept)) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return !intercept_(url); }

 private:
  std::function<bool(const QUrl&)> intercept_;
};

class EngineWebView final : public WebView {
 public:
  explicit EngineWebView(QWidget* parent) {
    prepareWebEngine();
    view_ = new QWebEngineView(parent);
    auto* page = new InterceptingPage(
        [this](const QUrl& url) {
          if (!schemes_.contains(url.scheme().toLower())) return false;
          Q_EMIT schemeNavigation(url);
          return true;
        },
        view_);
    // A certificate the engine does not trust is refused (the default); the
    // page then reports a failed load.
    view_->setPage(page);
    connect(view_, &QWebEngineView::loadFinished, this, &WebView::loadFinished);
  }

  QWidget* widget() const override { return view_; }
  void setHtml(const QString& html, const QUrl& baseUrl) override {
    if (view_) view_->setHtml(html, baseUrl);
  }
  void load(const QUrl& url) override {
    if (view_) view_->load(url);
  }
  void interceptScheme(const QString& scheme) override { schemes_ << scheme.toLower(); }

 private:
  QPointer<QWebEngineView> view_;
  QStringList schemes_;
};

}  // namespace

}  // namespace tixo::platform

// The module's one entry: a view whose widget is a child of parent.
extern "C" Q_DECL_EXPORT tixo::platform::WebView* tixoMakeEngineWebView(QWidget* parent) {
  return new tixo::platform::EngineWebView(parent);
}
