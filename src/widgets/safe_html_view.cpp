#include "widgets/safe_html_view.h"

#include "platform/system_launcher.h"
#include "widgets/profile_thumbnail_loader.h"
#include "widgets/safe_html.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace tixo::widgets {

namespace {

// The text document asks the view and nothing else: its own loader would
// read a local file that a picture or a style sheet names when the view
// gives it nothing.
class SafeTextDocument final : public QTextDocument {
 public:
  explicit SafeTextDocument(SafeHtmlView* view) : QTextDocument(view), view_(view) {}

 protected:
  QVariant loadResource(int type, const QUrl& name) override {
    return view_ ? view_->loadResource(type, name) : QVariant();
  }

 private:
  QPointer<SafeHtmlView> view_;
};

// The margin the text keeps from the view's sides.
constexpr int kPictureSideRoom = 12;

}  // namespace

SafeHtmlView::SafeHtmlView(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("safe_html_view"));
  setDocument(new SafeTextDocument(this));
  setReadOnly(true);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setUndoRedoEnabled(false);
  setFrameShape(QFrame::NoFrame);
  setTextInteractionFlags(Qt::TextBrowserInteraction);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (!isOpenableHtmlLink(url)) return;
    if (tixo::platform::systemLauncher().launchExternal(url)) Q_EMIT linkOpened(url);
  });
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          [this] { fitHeight(); });
}

void SafeHtmlView::setSafeHtml(const QString& html) {
  shown_ = sitePictures_ ? safeHtmlOf(html, *sitePictures_) : safeHtmlOf(html);
  setHtml(shown_);
  fitHeight();
}

void SafeHtmlView::setSitePictures(const QUrl& pageUrl) {
  SitePictures pictures;
  pictures.pageUrl = pageUrl;
  sitePictures_ = pictures;
}

void SafeHtmlView::setBaseTextStyle(const QColor& color, const QFont& font) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Text, color);
  palette.setColor(QPalette::WindowText, color);
  setPalette(palette);
  setFont(font);
  document()->setDefaultFont(font);
  document()->setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(color.name()));
  if (!shown_.isEmpty()) setHtml(shown_);
  fitHeight();
}

void SafeHtmlView::setGrowsWithContent(bool grows) {
  grows_ = grows;
  setVerticalScrollBarPolicy(grows ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(grows ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  setSizePolicy(QSizePolicy::Expanding, grows ? QSizePolicy::Fixed : QSizePolicy::Expanding);
  fitHeight();
}

QSize SafeHtmlView::sizeHint() const {
  if (!grows_) return QTextBrowser::sizeHint();
  const QMargins m = contentsMargins();
  return {QTextBrowser::sizeHint().width(),
          int(std::ceil(document()->size().height())) + m.top() + m.bottom()};
}

QSize SafeHtmlView::minimumSizeHint() const {
  if (!grows_) return QTextBrowser::minimumSizeHint();
  return {0, sizeHint().height()};
}

QVariant SafeHtmlView::loadResource(int type, const QUrl& name) {
  if (type != QTextDocument::ImageResource || !sitePictures_) return {};
  if (!isSitePicture(name, sitePictures_->pageUrl)) return {};
  const QString key = name.toString(QUrl::FullyEncoded);
  if (const auto it = loaded_.constFind(key); it != loaded_.constEnd()) return fitted(*it);
  requestPicture(name);
  return {};
}

void SafeHtmlView::requestPicture(const QUrl& url) {
  const QString key = url.toString(QUrl::FullyEncoded);
  if (requested_.contains(key) || requested_.size() >= sitePictures_->maxPictures) return;
  requested_ << key;
  auto* picture = new NetworkPicture(this);
  connect(picture, &NetworkPicture::stateChanged, this, [this, picture, url] {
    if (picture->state() == NetworkPicture::State::loading) return;
    if (picture->state() == NetworkPicture::State::loaded) pictureArrived(url, picture->image());
    picture->deleteLater();
  });
  // Started after the layout that asked: a picture already in memory
  // arrives at once, and the text must not be laid out again inside its
  // own layout.
  QMetaObject::invokeMethod(
      picture, [picture, key] { picture->load(key, PictureCache::general); }, Qt::QueuedConnection);
}

void SafeHtmlView::pictureArrived(const QUrl& url, const QImage& image) {
  if (image.isNull()) return;
  loaded_.insert(url.toString(QUrl::FullyEncoded), image);
  document()->addResource(QTextDocument::ImageResource, url, fitted(image));
  document()->markContentsDirty(0, document()->characterCount());
  fitHeight();
  Q_EMIT pictureShown(url);
}

QImage SafeHtmlView::fitted(const QImage& image) const {
  const int room = std::max(1, viewport()->width() - kPictureSideRoom);
  if (image.width() <= room) return image;
  return image.scaledToWidth(room, Qt::SmoothTransformation);
}

void SafeHtmlView::refitPictures() {
  if (loaded_.isEmpty() || viewport()->width() == fittedForWidth_) return;
  fittedForWidth_ = viewport()->width();
  for (auto it = loaded_.cbegin(); it != loaded_.cend(); ++it)
    document()->addResource(QTextDocument::ImageResource, QUrl(it.key()), fitted(it.value()));
  document()->markContentsDirty(0, document()->characterCount());
}

void SafeHtmlView::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  refitPictures();
  fitHeight();
}

void SafeHtmlView::fitHeight() {
  if (!grows_) return;
  document()->setTextWidth(viewport()->width());
  const int height = sizeHint().height();
  if (height != this->height()) setFixedHeight(height);
}

}  // namespace tixo::widgets
