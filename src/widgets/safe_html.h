#pragma once
// Server-supplied HTML shown safely: the markup is read by the HTML parser
// (platform/html_document.h) and written back as a small set of text
// elements the text view lays out, and the view (SafeHtmlView) runs no
// script and loads nothing: no picture, style sheet or frame, remote or
// local.
//
// What is kept: paragraphs, line breaks, headings, lists, quotes,
// preformatted text, tables, rules and the inline styles (bold, italic,
// underline, strike, code, sub- and superscript); links with an http, https
// or mailto address. What goes with everything inside it: script, style,
// head, frames, objects, forms and their fields, media, SVG and MathML. A
// picture leaves its alt text. Any other element is unwrapped (its content
// kept). Attributes are dropped but for a link's address, a cell's spans, a
// list's start and a block's alignment. Asked to (SitePictures), the
// pictures of the page's own web site are kept as well, and nothing else.
// Nesting past kSafeHtmlMaxDepth kept elements is flattened, and only the first kSafeHtmlMaxChars characters
// of a text are read.

#include <QString>
#include <QUrl>

namespace tixo::widgets {

inline constexpr qsizetype kSafeHtmlMaxChars = 4 * 1024 * 1024;
inline constexpr int kSafeHtmlMaxDepth = 64;

// The markup reduced to the kept elements and attributes, text escaped.
// Whole documents and fragments alike: what the body holds is kept.
QString safeHtmlOf(const QString& html);

// Whether a link of the shown text may be opened: http, https and mailto.
bool isOpenableHtmlLink(const QUrl& url);

// The pictures a page may show besides its text: only those of its own
// site, an http or https address with the page's scheme, host and port
// (written relative to the page or in full), at most maxPictures of them.
// Every other picture still leaves its alt text.
struct SitePictures {
  QUrl pageUrl;
  int maxPictures = 32;
};

// A picture address that belongs to the page's own site.
bool isSitePicture(const QUrl& picture, const QUrl& pageUrl);

// safeHtmlOf that keeps the site's own pictures as <img src="..."> with the
// address resolved against the page (no other attribute).
QString safeHtmlOf(const QString& html, const SitePictures& pictures);

}  // namespace tixo::widgets
