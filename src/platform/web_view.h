#pragma once
// The in-app web view: a page shown inside a screen, with navigations to
// chosen URL schemes caught instead of followed (the identity-check gateway
// hands its result back through such an address).
//
// The desktop implementation is QtWebEngine (Chromium inside), in a module
// of its own loaded on first use because it is large and slow to start; when the process runs as root its
// sandbox is switched off, since Chromium refuses to start otherwise. Tests
// install a factory that makes FakeWebView, which records what it was asked
// to show and lets the test play the page's navigations.
//
// Certificate errors are never accepted: a page that fails TLS does not load.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace tixo::platform {

class WebView : public QObject {
  Q_OBJECT
 public:
  ~WebView() override = default;

  // The widget that shows the page; owned by the parent given to the factory.
  virtual QWidget* widget() const = 0;
  // Shows an HTML text; relative addresses and the page's origin are those of
  // baseUrl.
  virtual void setHtml(const QString& html, const QUrl& baseUrl) = 0;
  virtual void load(const QUrl& url) = 0;
  // Navigations to addresses of this scheme are not followed: they are
  // reported through schemeNavigation (each time one is attempted).
  virtual void interceptScheme(const QString& scheme) = 0;

 Q_SIGNALS:
  void loadFinished(bool ok);
  void schemeNavigation(const QUrl& url);

 protected:
  WebView() = default;
};

// Makes a web view whose widget is a child of parent.
using WebViewFactory = std::function<std::unique_ptr<WebView>(QWidget* parent)>;

// A web view from the installed factory, else a QtWebEngine one (from the
// module webEngineModulePath(), loaded at the first such view; a view that
// reports every load failed when the module cannot be loaded).
std::unique_ptr<WebView> createWebView(QWidget* parent);
// Where the QtWebEngine view's module lies: data/web_engine.so, beside the
// application library.
QString webEngineModulePath();
// Installs a factory (tests); an empty one restores QtWebEngine.
void setWebViewFactory(WebViewFactory factory);

// Records what it is asked to show; the test plays the rest.
class FakeWebView final : public WebView {
  Q_OBJECT
 public:
  explicit FakeWebView(QWidget* parent);
  ~FakeWebView() override;

  QWidget* widget() const override { return widget_; }
  void setHtml(const QString& html, const QUrl& baseUrl) override;
  void load(const QUrl& url) override;
  void interceptScheme(const QString& scheme) override { schemes_ << scheme.toLower(); }

  const QString& html() const { return html_; }
  const QUrl& baseUrl() const { return baseUrl_; }
  const QUrl& loadedUrl() const { return loadedUrl_; }
  const QStringList& interceptedSchemes() const { return schemes_; }

  // The page finished loading.
  void finishLoad(bool ok = true) { Q_EMIT loadFinished(ok); }
  // The page tries to go to url: caught when its scheme is intercepted
  // (true), else followed (recorded as the loaded address).
  bool navigate(const QUrl& url);

 private:
  QPointer<QWidget> widget_;
  QString html_;
  QUrl baseUrl_;
  QUrl loadedUrl_;
  QStringList schemes_;
};

}  // namespace tixo::platform
