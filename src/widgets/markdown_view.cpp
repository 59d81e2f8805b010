#include "widgets/markdown_view.h"

#include "foundation/debug_channels.h"
#include "widgets/lib_veko_ui.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// ---- themes ------------------------------------------------------------------

const MarkdownElementStyle& VekoMarkdownStyleSheet::heading(int level) const {
  switch (level) {
    case 1:
      return h1;
    case 2:
      return h2;
    case 3:
      return h3;
    case 4:
      return h4;
    case 5:
      return h5;
    case 6:
      return h6;
    default:
      return p;
  }
}

VekoMarkdownTheme::VekoMarkdownTheme(QColor text, QColor link, QColor codeBg, QColor heading1,
                                     QColor heading2)
    : textColor(text),
      linkColor(link),
      codeBackground(codeBg),
      heading1Color(heading1),
      heading2Color(heading2) {}

const VekoMarkdownTheme& VekoMarkdownTheme::userSide() {
  static const VekoMarkdownTheme theme(QColor::fromRgba(0xFFFCFCFEu), QColor::fromRgba(0xFFFCFCFEu),
                                       QColor::fromRgba(0xFFE0E0E0u), QColor::fromRgba(0xFFFFEB3Bu),
                                       QColor::fromRgba(0xFFFFFF00u));
  return theme;
}

const VekoMarkdownTheme& VekoMarkdownTheme::otherSide() {
  static const VekoMarkdownTheme theme(QColor::fromRgba(0xFF000000u), QColor::fromRgba(0xFF1E88E5u),
                                       QColor::fromRgba(0xFFEEEEEEu), QColor::fromRgba(0xFFF44336u),
                                       QColor::fromRgba(0xFF4CAF50u));
  return theme;
}

VekoMarkdownStyleSheet VekoMarkdownTheme::styleSheet() const {
  const QColor muted = QColor::fromRgba(kMutedColor);
  auto textOf = [&](int size, bool bold) {
    MarkdownElementStyle s;
    s.color = textColor;
    s.pixelSize = size;
    s.bold = bold;
    return s;
  };
  VekoMarkdownStyleSheet sheet;
  sheet.p = textOf(14, false);
  sheet.h1 = textOf(24, true);
  sheet.h1.color = heading1Color;
  sheet.h2 = textOf(20, true);
  sheet.h2.color = heading2Color;
  sheet.h3 = textOf(18, true);
  sheet.h4 = textOf(16, true);
  sheet.h5 = textOf(14, true);
  sheet.h6 = textOf(12, true);
  sheet.code.color = QColor::fromRgba(kCodeTextColor);
  sheet.code.background = codeBackground;
  sheet.code.pixelSize = 12;
  sheet.code.fontFamily = QStringLiteral("monospace");
  sheet.a.color = linkColor;
  sheet.a.underline = true;
  sheet.strong.color = textColor;
  sheet.strong.bold = true;
  sheet.em.color = textColor;
  sheet.em.italic = true;
  sheet.blockquote.color = muted;
  sheet.blockquote.italic = true;
  sheet.listBullet.color = textColor;
  sheet.tableHead = textOf(12, true);
  sheet.tableBody = textOf(12, false);
  sheet.del.color = muted;
  sheet.del.lineThrough = true;
  sheet.img.color = linkColor;
  sheet.checkbox.color = textColor;
  return sheet;
}

// ---- links ---------------------------------------------------------------------

namespace tixo::widgets::veko_markdown {
namespace {

UrlOpener& opener() {
  static UrlOpener fn;
  return fn;
}

// Applies the set members of a style on top of a character format.
void apply(QTextCharFormat& f, const MarkdownElementStyle& s) {
  if (s.color) f.setForeground(*s.color);
  if (s.background) f.setBackground(*s.background);
  if (s.pixelSize) {
    // A pixel size replaces the reader's relative heading sizes.
    f.clearProperty(QTextFormat::FontSizeAdjustment);
    f.clearProperty(QTextFormat::FontPointSize);
    f.setProperty(QTextFormat::FontPixelSize, *s.pixelSize);
  }
  if (s.bold) f.setFontWeight(QFont::Bold);
  if (s.italic) f.setFontItalic(true);
  if (s.underline) f.setFontUnderline(true);
  if (s.lineThrough) f.setFontStrikeOut(true);
  if (!s.fontFamily.isEmpty()) {
    f.setFontFamilies(QStringList{s.fontFamily});
    f.setFontFixedPitch(true);
  }
}

struct Span {
  int position;
  int length;
  QTextCharFormat format;
};

struct Picture {
  int position;
  QString altText;
};

// The style a block's text starts from.
const MarkdownElementStyle& blockStyle(const QTextBlock& block, const VekoMarkdownStyleSheet& sheet,
                                       bool& inQuote) {
  const QTextBlockFormat bf = block.blockFormat();
  inQuote = bf.intProperty(QTextFormat::BlockQuoteLevel) > 0;
  if (bf.headingLevel() > 0) return sheet.heading(bf.headingLevel());
  if (QTextTable* table = QTextCursor(block).currentTable()) {
    const QTextTableCell cell = table->cellAt(block.position());
    return cell.isValid() && cell.row() == 0 ? sheet.tableHead : sheet.tableBody;
  }
  return sheet.p;
}

}  // namespace

void setUrlOpener(UrlOpener fn) { opener() = std::move(fn); }

bool isOpenableLink(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool openMarkdownLink(const QUrl& url) {
  if (!isOpenableLink(url)) {
    tixoDebugPrint(url.toString(), QStringLiteral("markdown link not opened:"));
    return false;
  }
  const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
  if (!opened) tixoDebugPrint(url.toString(), QStringLiteral("markdown link refused:"));
  return opened;
}

QString collapsedText(const QString& text, qsizetype limit) {
  if (text.size() <= limit) return text;
  qsizetype cut = limit;
  if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut);
}

void renderMarkdown(QTextDocument& document, const QString& text, const VekoMarkdownStyleSheet& sheet) {
  document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
  QFont base = lib_veko_ui::vekoFont(14);
  document.setDefaultFont(base);

  std::vector<Span> spans;
  std::vector<Picture> pictures;
  QTextCursor cursor(&document);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    bool inQuote = false;
    const MarkdownElementStyle& start = blockStyle(block, sheet, inQuote);
    const QTextBlockFormat bf = block.blockFormat();
    const bool codeBlock = bf.hasProperty(QTextFormat::BlockCodeFence) ||
                           bf.hasProperty(QTextFormat::BlockCodeLanguage) || bf.nonBreakableLines();

    // List bullets, numbers and check boxes are drawn with the block's own
    // character format.
    QTextCharFormat marker = block.charFormat();
    apply(marker, start);
    apply(marker, bf.marker() != QTextBlockFormat::MarkerType::NoMarker ? sheet.checkbox : sheet.listBullet);
    cursor.setPosition(block.position());
    cursor.setBlockCharFormat(marker);

    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QTextCharFormat f = fragment.charFormat();
      if (f.isImageFormat()) {
        const QString alt = f.stringProperty(QTextFormat::ImageAltText);
        for (int i = 0; i < fragment.length(); ++i) pictures.push_back({fragment.position() + i, alt});
        continue;
      }
      // Headings and table heads are bold by their own style, which keeps
      // its colour; only emphasis the writer added counts as strong.
      const bool strong = f.fontWeight() >= QFont::DemiBold && !start.bold;
      const bool em = f.fontItalic();
      const bool code = f.fontFixedPitch() || codeBlock;
      const bool struck = f.fontStrikeOut();
      apply(f, start);
      if (strong) apply(f, sheet.strong);
      if (em) apply(f, sheet.em);
      if (inQuote) apply(f, sheet.blockquote);
      if (struck) apply(f, sheet.del);
      if (code) apply(f, sheet.code);
      if (f.isAnchor()) apply(f, sheet.a);
      spans.push_back({fragment.position(), fragment.length(), f});
    }
  }
  for (const Span& s : spans) {
    cursor.setPosition(s.position);
    cursor.setPosition(s.position + s.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(s.format);
  }
  // From the end, so earlier positions stay valid.
  std::sort(pictures.begin(), pictures.end(),
            [](const Picture& a, const Picture& b) { return a.position > b.position; });
  for (const Picture& pic : pictures) {
    cursor.setPosition(pic.position);
    cursor.setPosition(pic.position + 1, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    apply(f, sheet.p);
    apply(f, sheet.img);
    cursor.insertText(pic.altText, f);
  }
}

}  // namespace tixo::widgets::veko_markdown

// ---- view -------------------------------------------------------------------------

VekoMarkdownView::VekoMarkdownView(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextBrowserInteraction);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("background: transparent;"));
  document()->setDocumentMargin(0);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connect(this, &QTextBrowser::anchorClicked, this,
          [](const QUrl& url) { tixo::widgets::veko_markdown::openMarkdownLink(url); });
}

void VekoMarkdownView::setMarkdownText(const QString& text, const VekoMarkdownTheme& theme) {
  text_ = text;
  tixo::widgets::veko_markdown::renderMarkdown(*document(), text, theme.styleSheet());
  document()->setDocumentMargin(0);
  updateGeometry();
}

QVariant VekoMarkdownView::loadResource(int, const QUrl&) { return {}; }

int VekoMarkdownView::heightForWidth(int width) const {
  std::unique_ptr<QTextDocument> copy(document()->clone());
  copy->setTextWidth(width);
  return int(std::ceil(copy->size().height()));
}

QSize VekoMarkdownView::sizeHint() const {
  const int width = std::max(1, int(std::ceil(document()->idealWidth())));
  return {width, heightForWidth(width)};
}

void VekoMarkdownView::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  updateGeometry();
}
