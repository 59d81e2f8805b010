#pragma once
// Markdown in chat bubbles: the two colour themes (the user's own messages
// on the main colour, the others' on white), the style of each Markdown
// element built from a theme, and the view that renders a text with Qt's
// GitHub-dialect Markdown reader and those styles.
//
// Links in a rendered text come from other users: a click opens only http
// and https addresses with the system; anything else (file:, javascript:,
// custom schemes, relative paths) is logged and ignored. Pictures are never
// fetched or read from disk: each shows its alternative text in the link
// colour.

#include <QColor>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include <functional>
#include <optional>

class QTextCharFormat;
class QTextDocument;

// The style of one Markdown element; an unset member keeps what the element
// inherits.
struct MarkdownElementStyle {
  std::optional<QColor> color;
  std::optional<QColor> background;
  std::optional<int> pixelSize;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool lineThrough = false;
  QString fontFamily;
};

struct VekoMarkdownStyleSheet {
  MarkdownElementStyle p;
  MarkdownElementStyle h1, h2, h3, h4, h5, h6;
  MarkdownElementStyle code;
  MarkdownElementStyle a;
  MarkdownElementStyle strong;
  MarkdownElementStyle em;
  MarkdownElementStyle blockquote;
  MarkdownElementStyle listBullet;
  MarkdownElementStyle tableHead;
  MarkdownElementStyle tableBody;
  MarkdownElementStyle del;
  MarkdownElementStyle img;
  MarkdownElementStyle checkbox;

  // The heading style of level 1..6 (paragraph for any other level).
  const MarkdownElementStyle& heading(int level) const;
};

class VekoMarkdownTheme {
 public:
  VekoMarkdownTheme(QColor textColor, QColor linkColor, QColor codeBackground, QColor heading1Color,
                    QColor heading2Color);

  // The user's own messages, and the others'.
  static const VekoMarkdownTheme& userSide();
  static const VekoMarkdownTheme& otherSide();

  VekoMarkdownStyleSheet styleSheet() const;

  QColor textColor;
  QColor linkColor;
  QColor codeBackground;
  QColor heading1Color;
  QColor heading2Color;

  // Inline code text and the muted grey of quotes and struck-through text.
  static constexpr QRgb kCodeTextColor = 0xFF9C27B0u;
  static constexpr QRgb kMutedColor = 0xFFBABABAu;
};

namespace tixo::widgets::veko_markdown {

// Where link clicks go; the default is the system's URL handler. Tests
// install a recorder. An empty function restores the default.
using UrlOpener = std::function<bool(const QUrl& url)>;
void setUrlOpener(UrlOpener opener);

// Whether an address from a message may be opened with the system.
bool isOpenableLink(const QUrl& url);
// Opens the address when isOpenableLink allows it; false (and a log line)
// when it does not or the system refused.
bool openMarkdownLink(const QUrl& url);

// The collapsed bubble shows the first kCollapsedChars UTF-16 units, one
// fewer when the cut would split a surrogate pair.
inline constexpr qsizetype kCollapsedChars = 300;
QString collapsedText(const QString& text, qsizetype limit = kCollapsedChars);

// Reads the text as GitHub-dialect Markdown into the document and applies
// the style sheet to every element. The document's pictures are replaced by
// their alternative texts.
void renderMarkdown(QTextDocument& document, const QString& text, const VekoMarkdownStyleSheet& sheet);

}  // namespace tixo::widgets::veko_markdown

// A read-only, selectable Markdown text that sizes itself to its content.
class VekoMarkdownView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit VekoMarkdownView(QWidget* parent = nullptr);

  void setMarkdownText(const QString& text, const VekoMarkdownTheme& theme);
  const QString& markdownText() const { return text_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  // Nothing is loaded for the document: pictures show as text.
  QVariant loadResource(int type, const QUrl& name) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString text_;
};
