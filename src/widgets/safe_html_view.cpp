/*
 * Shows reduced HTML in a QTextBrowser that neither navigates nor loads resources by itself.
 * setSafeHtml keeps the reduced markup in shown_, so a later style change can lay it out again
 * without another pass through safeHtmlOf. When the view grows with its content, each change of
 * text, style, width or document size ends in fitHeight, which sets the widget's height from the
 * laid-out text.
 */
#include "widgets/safe_html_view.h"

#include "platform/system_launcher.h"
#include "widgets/safe_html.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocument>

#include <cmath>

namespace tixo::widgets {

namespace {

// The text document loads nothing either: its own loader would read a
// local file that a picture or a style sheet names when the view gives it
// nothing.
class SafeTextDocument final : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

SafeHtmlView::SafeHtmlView(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("safe_html_view"));
  setDocument(new SafeTextDocument(this));
  setReadOnly(true);
  // With both link settings off, QTextBrowser only emits anchorClicked, and the handler below
  // decides what happens.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setUndoRedoEnabled(false);
  setFrameShape(QFrame::NoFrame);
  setTextInteractionFlags(Qt::TextBrowserInteraction);
  // The address is checked again at the tap, and linkOpened is emitted only when the launcher
  // reports success.
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (!isOpenableHtmlLink(url)) return;
    if (tixo::platform::systemLauncher().launchExternal(url)) Q_EMIT linkOpened(url);
  });
  // Connects to the layout of the document set above, so setDocument must come first; replacing
  // the document later would lose this connection.
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          [this] { fitHeight(); });
}

void SafeHtmlView::setSafeHtml(const QString& html) {
  shown_ = safeHtmlOf(html);
  setHtml(shown_);
  fitHeight();
}

void SafeHtmlView::setBaseTextStyle(const QColor& color, const QFont& font) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Text, color);
  palette.setColor(QPalette::WindowText, color);
  setPalette(palette);
  setFont(font);
  document()->setDefaultFont(font);
  document()->setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(color.name()));
  // A default style sheet affects only HTML set after it, so the text is set again.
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
  // The height is rounded up so the last line is not clipped: 120.4 with margins of 2 and 2 gives
  // 125.
  return {QTextBrowser::sizeHint().width(),
          int(std::ceil(document()->size().height())) + m.top() + m.bottom()};
}

QSize SafeHtmlView::minimumSizeHint() const {
  if (!grows_) return QTextBrowser::minimumSizeHint();
  // Width 0 lets a layout narrow the view freely.
  return {0, sizeHint().height()};
}

QVariant SafeHtmlView::loadResource(int, const QUrl&) { return {}; }

void SafeHtmlView::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  fitHeight();
}

void SafeHtmlView::fitHeight() {
  if (!grows_) return;
  // Wrapping at the current width must come first, since sizeHint reads the resulting document
  // height.
  document()->setTextWidth(viewport()->width());
  const int height = sizeHint().height();
  // setFixedHeight leads back here through resizeEvent; the comparison ends that loop once the
  // height fits.
  if (height != this->height()) setFixedHeight(height);
}

}  // namespace tixo::widgets
