// The light scan that finds how much of a page the HTML parser may read
// before an element would be nested deeper than kMaxNestingDepth.
//
// It keeps a stack of open tag names and follows the tree builder's rules
// for the cases that decide the depth: implied end tags (p, li, dd/dt,
// option, table cells and rows), end tags that are ignored because a special
// element stands in the way, and formatting end tags that do not close past
// a block. Where a rule is not modelled the scan keeps the element open, so
// its depth errs on the high side and the parser never builds deeper than it.

#include "platform/html_document.h"

#include <QByteArrayView>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <initializer_list>

namespace tixo::html {

namespace {

using Names = QSet<QByteArray>;

Names names(std::initializer_list<const char*> list) {
  Names out;
  for (const char* n : list) out.insert(QByteArray(n));
  return out;
}

// Elements without content: never pushed.
const Names& voidElements() {
  static const Names set =
      names({"area", "base", "br", "col", "embed", "hr", "img", "input", "keygen", "link", "meta", "param",
             "source", "track", "wbr", "basefont", "bgsound", "frame", "image"});
  return set;
}

// Elements whose content is text up to their own end tag.
const Names& rawTextElements() {
  static const Names set =
      names({"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
  return set;
}

// The "special" category of the tree builder.
const Names& specialElements() {
  static const Names set = names({"address",
                                  "applet",
                                  "area",
                                  "article",
                                  "aside",
                                  "base",
                                  "basefont",
                                  "bgsound",
                                  "blockquote",
                                  "body",
                                  "br",
                                  "button",
                                  "caption",
                                  "center",
                                  "col",
                                  "colgroup",
                                  "dd",
                                  "details",
                                  "dir",
                                  "div",
                                  "dl",
                                  "dt",
                                  "embed",
                                  "fieldset",
                                  "figcaption",
                                  "figure",
                                  "footer",
                                  "form",
                                  "frame",
                                  "frameset",
                                  "h1",
                                  "h2",
                                  "h3",
                                  "h4",
                                  "h5",
                                  "h6",
                                  "head",
                                  "header",
                                  "hgroup",
                                  "hr",
                                  "html",
                                  "iframe",
                                  "img",
                                  "input",
                                  "keygen",
                                  "li",
                                  "link",
                                  "listing",
                                  "main",
                                  "marquee",
                                  "menu",
                                  "meta",
                                  "nav",
                                  "noembed",
                                  "noframes",
                                  "noscript",
                                  "object",
                                  "ol",
                                  "p",
                                  "param",
                                  "plaintext",
                                  "pre",
                                  "script",
                                  "search",
                                  "section",
                                  "select",
                                  "source",
                                  "style",
                                  "summary",
                                  "table",
                                  "tbody",
                                  "td",
                                  "template",
                                  "textarea",
                                  "tfoot",
                                  "th",
                                  "thead",
                                  "title",
                                  "tr",
                                  "track",
                                  "ul",
                                  "wbr",
                                  "xmp",
                                  "mi",
                                  "mo",
                                  "mn",
                                  "ms",
                                  "mtext",
                                  "annotation-xml",
                                  "foreignobject",
                                  "desc"});
  return set;
}

// The boundaries of "has an element in scope".
const Names& scopeBoundaries() {
  static const Names set =
      names({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "mi", "mo",
             "mn", "ms", "mtext", "annotation-xml", "foreignobject", "desc"});
  return set;
}

// Start tags that close an open p element in button scope first.
const Names& closesParagraph() {
  static const Names set =
      names({"address", "article", "aside",    "blockquote", "center", "details",  "dialog",  "dir",
             "div",     "dl",      "fieldset", "figcaption", "figure", "footer",   "header",  "hgroup",
             "main",    "menu",    "nav",      "ol",         "p",      "section",  "summary", "ul",
             "h1",      "h2",      "h3",       "h4",         "h5",     "h6",       "pre",     "listing",
             "form",    "table",   "hr",       "xmp",        "search", "plaintext"});
  return set;
}

bool isHeading(const QByteArray& n) { return n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6'; }

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

class DepthScan {
 public:
  explicit DepthScan(const QByteArray& text) : s_(text) {}

  qsizetype run() {
    const qsizetype n = s_.size();
    qsizetype i = 0;
    while (i < n) {
      const qsizetype lt = s_.indexOf('<', i);
      if (lt < 0) break;
      i = lt + 1;
      if (i >= n) break;
      const char c = s_[i];
      if (c == '!') {
        i = skipMarkupDeclaration(i);
      } else if (c == '?') {
        i = skipTo('>', i);
      } else if (c == '/' && i + 1 < n && isAsciiAlpha(s_[i + 1])) {
        QByteArray name;
        i = readName(i + 1, &name);
        i = skipTagRest(i, nullptr);
        endTag(name);
      } else if (isAsciiAlpha(c)) {
        QByteArray name;
        bool selfClosing = false;
        i = readName(i, &name);
        i = skipTagRest(i, &selfClosing);
        if (!startTag(name, selfClosing)) return lt;
        if (name == "plaintext") return n;  // the rest is text
        if (rawTextElements().contains(name)) i = skipRawText(i, name);
      }
    }
    return n;
  }

 private:
  qsizetype skipTo(char c, qsizetype from) const {
    const qsizetype at = s_.indexOf(c, from);
    return at < 0 ? s_.size() : at + 1;
  }

  qsizetype skipMarkupDeclaration(qsizetype bang) const {
    if (s_.mid(bang, 3) == "!--") {
      const qsizetype end = s_.indexOf("-->", bang + 3);
      return end < 0 ? s_.size() : end + 3;
    }
    return skipTo('>', bang);
  }

  qsizetype readName(qsizetype from, QByteArray* name) const {
    qsizetype i = from;
    while (i < s_.size() && !isSpace(s_[i]) && s_[i] != '/' && s_[i] != '>') ++i;
    *name = s_.mid(from, i - from).toLower();
    return i;
  }

  // Past the attributes and the closing ">" (quoted values may hold ">").
  qsizetype skipTagRest(qsizetype from, bool* selfClosing) const {
    qsizetype i = from;
    char last = 0;
    while (i < s_.size()) {
      const char c = s_[i];
      if (c == '>') {
        if (selfClosing) *selfClosing = last == '/';
        return i + 1;
      }
      if (c == '=') {
        ++i;
        while (i < s_.size() && isSpace(s_[i])) ++i;
        if (i < s_.size() && (s_[i] == '"' || s_[i] == '\'')) {
          const qsizetype close = s_.indexOf(s_[i], i + 1);
          if (close < 0) return s_.size();
          i = close + 1;
          last = 0;
          continue;
        }
        continue;
      }
      if (!isSpace(c)) last = c;
      ++i;
    }
    return s_.size();
  }

  qsizetype skipRawText(qsizetype from, const QByteArray& name) const {
    const QByteArray close = "</" + name;
    qsizetype i = from;
    while (true) {
      const qsizetype at = s_.indexOf("</", i);
      if (at < 0) return s_.size();
      if (s_.mid(at, close.size()).compare(close, Qt::CaseInsensitive) == 0) return at;
      i = at + 2;
    }
  }

  // Index of the topmost open element named like one of `targets`, walking
  // down until an element of `stops`; -1 when none.
  qsizetype findOpen(const Names& targets, const Names& stops) const {
    for (qsizetype k = open_.size() - 1; k >= 0; --k) {
      if (targets.contains(open_[k])) return k;
      if (stops.contains(open_[k])) return -1;
    }
    return -1;
  }
  qsizetype findOpen(const QByteArray& target, const Names& stops) const {
    for (qsizetype k = open_.size() - 1; k >= 0; --k) {
      if (open_[k] == target) return k;
      if (stops.contains(open_[k])) return -1;
    }
    return -1;
  }
  void popThrough(qsizetype index) {
    if (index >= 0) open_.resize(index);
  }
  bool inForeignContent() const {
    return std::any_of(open_.begin(), open_.end(),
                       [](const QByteArray& n) { return n == "svg" || n == "math"; });
  }

  // False when the element would open deeper than allowed.
  bool startTag(const QByteArray& name, bool selfClosing) {
    if (name == "html" || name == "head" || name == "body") return true;
    if (voidElements().contains(name)) return true;
    if (selfClosing && (inForeignContent() || name == "svg" || name == "math")) return true;

    static const Names buttonScope = [] {
      Names s = scopeBoundaries();
      s.insert("button");
      return s;
    }();
    static const Names specialButListBlocks = [] {
      Names s = specialElements();
      s.remove("address");
      s.remove("div");
      s.remove("p");
      return s;
    }();
    static const Names tableScope = names({"html", "table", "template"});
    static const Names definitionItems = names({"dd", "dt"});
    static const Names cells = names({"td", "th"});
    static const Names sections = names({"tbody", "thead", "tfoot"});
    static const Names formattingMarkers =
        names({"html", "td", "th", "caption", "applet", "object", "marquee", "template"});

    // Table parts outside a table are ignored by the tree builder.
    static const Names tableParts =
        names({"td", "th", "tr", "tbody", "thead", "tfoot", "caption", "colgroup", "col"});
    static const Names templateOnly = names({"template"});
    if (tableParts.contains(name) && findOpen(QByteArray("table"), templateOnly) < 0) return true;

    if (closesParagraph().contains(name)) popThrough(findOpen(QByteArray("p"), buttonScope));
    if (isHeading(name) && !open_.isEmpty() && isHeading(open_.last())) open_.removeLast();

    if (name == "li") {
      popThrough(findOpen(QByteArray("li"), specialButListBlocks));
    } else if (name == "dd" || name == "dt") {
      popThrough(findOpen(definitionItems, specialButListBlocks));
    } else if (name == "option" || name == "optgroup") {
      if (!open_.isEmpty() && open_.last() == "option") open_.removeLast();
      if (name == "optgroup" && !open_.isEmpty() && open_.last() == "optgroup") open_.removeLast();
    } else if (name == "td" || name == "th") {
      popThrough(findOpen(cells, tableScope));
    } else if (name == "tr") {
      popThrough(findOpen(QByteArray("tr"), tableScope));
    } else if (name == "tbody" || name == "thead" || name == "tfoot") {
      popThrough(findOpen(sections, tableScope));
    } else if (name == "a" || name == "nobr" || name == "button") {
      // Closed again only when nothing special stands between (otherwise the
      // tree builder moves nodes and the depth stays about the same).
      const Names& stops = name == "button" ? buttonScope : formattingMarkers;
      for (qsizetype k = open_.size() - 1; k >= 0; --k) {
        if (open_[k] == name) {
          popThrough(k);
          break;
        }
        if (stops.contains(open_[k]) || specialElements().contains(open_[k])) break;
      }
    }

    open_.append(name);
    return open_.size() <= kMaxNestingDepth;
  }

  void endTag(const QByteArray& name) {
    static const Names buttonScope = [] {
      Names s = scopeBoundaries();
      s.insert("button");
      return s;
    }();
    static const Names listItemScope = [] {
      Names s = scopeBoundaries();
      s.insert("ol");
      s.insert("ul");
      return s;
    }();
    static const Names tableScope = names({"html", "table", "template"});
    static const Names tableParts = names({"table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption"});

    if (name == "html" || name == "body" || name == "head" || name == "br") return;
    const QByteArray& target = name;
    if (name == "p") {
      popThrough(findOpen(target, buttonScope));
    } else if (name == "li") {
      popThrough(findOpen(target, listItemScope));
    } else if (tableParts.contains(name)) {
      popThrough(findOpen(target, tableScope));
    } else if (specialElements().contains(name)) {
      popThrough(findOpen(target, scopeBoundaries()));
    } else {
      // Formatting and ordinary elements: closed when found before any
      // special element; otherwise the end tag changes no depth.
      popThrough(findOpen(target, specialElements()));
    }
  }

  const QByteArray& s_;
  QVector<QByteArray> open_;
};

}  // namespace

qsizetype parseableLength(const QByteArray& utf8) { return DepthScan(utf8).run(); }

}  // namespace tixo::html
