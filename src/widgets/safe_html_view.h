#pragma once
// SafeHtmlView: a read-only text view of server-supplied HTML. The markup
// goes through safeHtmlOf (widgets/safe_html.h) before it is laid out, the
// view and its document answer every resource request (pictures, style
// sheets, remote or local files) with nothing, and a tapped link opens in the system's browser only when it
// is an http, https or mailto address; nothing else leaves the view.
//
// It scrolls by itself, or, with setGrowsWithContent(true), takes the
// height of its text and leaves the scrolling to the page around it.
//
// A page of a web site may show that site's own pictures
// (setSitePictures): the markup keeps them (safeHtmlOf with SitePictures),
// and the view fetches each through the picture cache (decoded on a worker,
// size-capped) when the text first asks for it, scaled to the view's width.
// Any other resource, and any picture of another site, is still answered
// with nothing and never fetched.

#include "widgets/safe_html.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace tixo::widgets {

class SafeHtmlView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit SafeHtmlView(QWidget* parent = nullptr);

  // Shows the markup's safe form.
  void setSafeHtml(const QString& html);
  // From the next setSafeHtml on, the pictures of the page's own site are
  // shown too.
  void setSitePictures(const QUrl& pageUrl);
  // The site pictures asked for so far, in order (each fetched once).
  const QStringList& requestedPictures() const { return requested_; }
  // The site pictures that arrived.
  int loadedPictures() const { return int(loaded_.size()); }
  // The markup as it was kept.
  const QString& shownHtml() const { return shown_; }

  // The text's colour and font where the markup names none.
  void setBaseTextStyle(const QColor& color, const QFont& font);

  // Without scroll bars, as tall as the laid-out text at the view's width.
  void setGrowsWithContent(bool grows);
  bool growsWithContent() const { return grows_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // Nothing is loaded but the site's own pictures (when allowed).
  QVariant loadResource(int type, const QUrl& name) override;

 Q_SIGNALS:
  // A link the user tapped and the view handed to the system.
  void linkOpened(const QUrl& url);
  // A site picture arrived and the text was laid out again.
  void pictureShown(const QUrl& url);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitHeight();
  void requestPicture(const QUrl& url);
  void pictureArrived(const QUrl& url, const QImage& image);
  QImage fitted(const QImage& image) const;
  void refitPictures();

  QString shown_;
  bool grows_ = false;
  std::optional<SitePictures> sitePictures_;
  QStringList requested_;
  QHash<QString, QImage> loaded_;  // the pictures as they came, by address
  int fittedForWidth_ = -1;
};

}  // namespace tixo::widgets
