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
// list's start and a block's alignment. Nesting past kSafeHtmlMaxDepth kept
// elements is flattened, and only the first kSafeHtmlMaxChars characters of
// a text are read.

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

}  // namespace tixo::widgets
