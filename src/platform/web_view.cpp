#include "platform/web_view.h"

#include "foundation/debug_channels.h"

#include <QFileInfo>
#include <QLibrary>
#include <QMetaObject>

#include <dlfcn.h>

namespace tixo::platform {

namespace {

WebViewFactory& installedFactory() {
  static WebViewFactory factory;
  return factory;
}

// The QtWebEngine view lives in a module of its own (data/web_engine.so,
// plugins/web_engine): Chromium's libraries add some twenty megabytes to a
// process's memory as soon as they are loaded, and only the identity-check
// page shows a web page. The module is loaded at the first view and stays.
using MakeEngineWebView = WebView* (*)(QWidget* parent);

MakeEngineWebView engineFactory() {
  static const MakeEngineWebView make = [] {
    static QLibrary module(webEngineModulePath());
    auto found = reinterpret_cast<MakeEngineWebView>(module.resolve("tixoMakeEngineWebView"));
    if (!found) tixoDebugPrint(QStringLiteral("web view: ") + module.errorString());
    return found;
  }();
  return make;
}

// Where the module cannot be loaded: no page, and every load reported failed.
class MissingWebView final : public WebView {
 public:
  explicit MissingWebView(QWidget* parent) : widget_(new QWidget(parent)) {}
  QWidget* widget() const override { return widget_; }
  void setHtml(const QString&, const QUrl&) override { failLater(); }
  void load(const QUrl&) override { failLater(); }
  void interceptScheme(const QString&) override {}

 private:
  void failLater() {
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT loadFinished(false); }, Qt::QueuedConnection);
  }
  QPointer<QWidget> widget_;
};

}  // namespace

std::unique_ptr<WebView> createWebView(QWidget* parent) {
  if (const WebViewFactory& factory = installedFactory()) return factory(parent);
  if (const MakeEngineWebView make = engineFactory()) {
    if (WebView* view = make(parent)) return std::unique_ptr<WebView>(view);
  }
  return std::make_unique<MissingWebView>(parent);
}

QString webEngineModulePath() {
  // The application library is the file that holds this function.
  Dl_info info{};
  if (::dladdr(reinterpret_cast<const void*>(&webEngineModulePath), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/web_engine.so");
}

void setWebViewFactory(WebViewFactory factory) { installedFactory() = std::move(factory); }

FakeWebView::FakeWebView(QWidget* parent) : widget_(new QWidget(parent)) {
  widget_->setObjectName(QStringLiteral("fake_web_view"));
}

FakeWebView::~FakeWebView() = default;

void FakeWebView::setHtml(const QString& html, const QUrl& baseUrl) {
  html_ = html;
  baseUrl_ = baseUrl;
}

void FakeWebView::load(const QUrl& url) { loadedUrl_ = url; }

bool FakeWebView::navigate(const QUrl& url) {
  if (schemes_.contains(url.scheme().toLower())) {
    Q_EMIT schemeNavigation(url);
    return true;
  }
  loadedUrl_ = url;
  return false;
}

}  // namespace tixo::platform
