#pragma once
// SafeHtmlView: a read-only text view of server-supplied HTML. The markup
// goes through safeHtmlOf (widgets/safe_html.h) before it is laid out, the
// view and its document answer every resource request (pictures, style
// sheets, remote or local files) with nothing, and a tapped link opens in the system's browser only when it
// is an http, https or mailto address; nothing else leaves the view.
//
// It scrolls by itself, or, with setGrowsWithContent(true), takes the
// height of its text and leaves the scrolling to the page around it.

#include <QColor>
#include <QFont>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

namespace tixo::widgets {

class SafeHtmlView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit SafeHtmlView(QWidget* parent = nullptr);

  // Shows the markup's safe form.
  void setSafeHtml(const QString& html);
  // The markup as it was kept.
  const QString& shownHtml() const { return shown_; }

  // The text's colour and font where the markup names none.
  void setBaseTextStyle(const QColor& color, const QFont& font);

  // Without scroll bars, as tall as the laid-out text at the view's width.
  void setGrowsWithContent(bool grows);
  bool growsWithContent() const { return grows_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // Nothing is ever loaded.
  QVariant loadResource(int type, const QUrl& name) override;

 Q_SIGNALS:
  // A link the user tapped and the view handed to the system.
  void linkOpened(const QUrl& url);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitHeight();

  QString shown_;
  bool grows_ = false;
};

}  // namespace tixo::widgets
