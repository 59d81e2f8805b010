// The light scan that finds how much of a page the HTML parser may read
// before an element would be nested deeper than kMaxNestingDepth.
//
// It keeps a stack of open tag names and follows the tree builder's rules
// for the cases that decide the depth: implied end tags (p, li, dd/dt,
// option, table cells and rows), table parts outside a table, and end tags
// that are ignored because a special element stands in the way. Formatting
// elements (b, font, em, ...) are counted apart, as the tree builder's list
// of active formatting elements: an implied end tag closes them only for the
// moment, since the builder opens them again at the next text, so only their
// own end tag or the end of the table cell around them takes them off.
// Where a rule is not modelled the scan keeps the element open, so its depth
// errs on the high side and the parser never builds much deeper than it.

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

const Names& formattingElements() {
  static const Names set = names(
      {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
  return set;
}

// Elements that put a marker on the list of active formatting elements:
// closing them drops the formatting elements opened inside.
const Names& formattingMarkerElements() {
  static const Names set = names({"td", "th", "caption", "applet", "object", "marquee", "template"});
  return set;
}

const Names& buttonScopeBoundaries() {
  static const Names set = [] {
    Names s = scopeBoundaries();
    s.insert("button");
    return s;
  }();
  return set;
}

// Start tags that leave svg or math content for HTML (font only with some
// attributes, so it is not listed: kept open, it can only count too deep).
const Names& foreignBreakouts() {
  static const Names set = names(
      {"b",     "big",   "blockquote", "body",   "br",   "center", "code",  "dd", "div",  "dl",   "dt",
       "em",    "embed", "h1",         "h2",     "h3",   "h4",     "h5",    "h6", "head", "hr",   "i",
       "img",   "li",    "listing",    "menu",   "meta", "nobr",   "ol",    "p",  "pre",  "ruby", "s",
       "small", "span",  "strong",     "strike", "sub",  "sup",    "table", "tt", "u",    "ul",   "var"});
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

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

class DepthScan {
  // The open elements other than formatting ones, outermost first.
  struct Open {
    QByteArray name;
    bool marker = false;  // puts a marker on the list of formatting elements
    char ns = 'h';        // the namespace: 'h' HTML, 's' svg, 'm' math
    QByteArray startTag;  // as written (kept for the cut points only)
  };
  // A formatting element on the builder's list, on its stack, or both.
  struct Formatting {
    QByteArray name;
    QByteArray attrs;     // as written; equal entries count together
    qsizetype openDepth;  // open_.size() when it was opened
    bool inList = true;   // reopened by the builder after an implied end tag
    bool inStack = true;
  };

 public:
  explicit DepthScan(const QByteArray& text) : s_(text) {}
  // Also notes, at every start tag of that name in plain HTML with no
  // formatting element open, where it stands and what is open around it.
  DepthScan(const QByteArray& text, const QByteArray& cutTag, QList<CutPoint>* cuts)
      : s_(text), cutTag_(cutTag), cuts_(cuts) {}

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
        const qsizetype attrsFrom = i;
        i = skipTagRest(i, &selfClosing);
        const QByteArray attrs = s_.mid(attrsFrom, i - 1 - attrsFrom).trimmed();
        // Text-only content is skipped only where the tree builder surely
        // takes the element (inside svg or math, a select, a frameset or a
        // template it may not, and then the content is markup).
        const bool plainBody =
            !(inForeignContent() && !foreignBreakouts().contains(name)) && !inSpecialMode();
        if (cuts_ && (name == "html" || name == "body")) documentTags_ += s_.mid(lt, i - lt);
        const qsizetype openBefore = open_.size();
        if (!startTag(name, attrs, selfClosing)) return lt;
        if (cuts_ && open_.size() > openBefore && open_.last().name == name)
          open_.last().startTag = s_.mid(lt, i - lt);
        if (cuts_ && name == cutTag_ && plainBody) noteCut(lt);
        if (!plainBody) continue;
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
      if (targets.contains(open_[k].name)) return k;
      if (stops.contains(open_[k].name)) return -1;
    }
    return -1;
  }
  qsizetype findOpen(const QByteArray& target, const Names& stops) const {
    for (qsizetype k = open_.size() - 1; k >= 0; --k) {
      if (open_[k].name == target) return k;
      if (stops.contains(open_[k].name)) return -1;
    }
    return -1;
  }
  void popThrough(qsizetype index) {
    if (index < 0 || index >= open_.size()) return;
    qsizetype lowestMarker = -1;
    for (qsizetype k = index; k < open_.size(); ++k) {
      if (open_[k].marker) {
        lowestMarker = k;
        break;
      }
    }
    for (Formatting& f : formatting_) {
      // Opened above the popped element: off the stack; opened after a
      // closed marker element: off the list as well.
      if (f.openDepth > index) f.inStack = false;
      if (lowestMarker >= 0 && f.openDepth > lowestMarker) f.inList = false;
    }
    formatting_.removeIf([](const Formatting& f) { return !f.inList && !f.inStack; });
    open_.resize(index);
  }
  static bool isIntegrationPoint(const Open& o) {
    static const Names svgPoints = names({"foreignobject", "desc", "title"});
    static const Names mathPoints = names({"mi", "mo", "mn", "ms", "mtext"});
    return (o.ns == 's' && svgPoints.contains(o.name)) || (o.ns == 'm' && mathPoints.contains(o.name));
  }
  // True when the current node is an svg or math element whose content is
  // not HTML (integration points such as foreignObject hold HTML).
  bool inForeignContent() const {
    return !open_.isEmpty() && open_.last().ns != 'h' && !isIntegrationPoint(open_.last());
  }
  bool hasOpenHtml(const char* name) const {
    return std::any_of(open_.begin(), open_.end(),
                       [name](const Open& o) { return o.ns == 'h' && o.name == name; });
  }
  // Modes in which the tree builder ignores or redirects most tags.
  bool inSpecialMode() const {
    return hasOpenHtml("select") || hasOpenHtml("frameset") || hasOpenHtml("template");
  }
  // The end tag of a formatting element (or a second a or nobr): the latest
  // one on the list goes from list and stack; one that is only on the stack
  // goes when nothing was opened above it.
  void dropFormatting(const QByteArray& name) {
    for (qsizetype k = formatting_.size() - 1; k >= 0; --k) {
      if (formatting_[k].name == name && formatting_[k].inList) {
        formatting_.remove(k);
        return;
      }
    }
    for (qsizetype k = formatting_.size() - 1; k >= 0; --k) {
      if (formatting_[k].name == name && formatting_[k].inStack && formatting_[k].openDepth == open_.size()) {
        formatting_.remove(k);
        return;
      }
    }
  }

  void pushFormatting(const QByteArray& name, const QByteArray& attrs) {
    // At most three equal entries after the last marker stay on the list
    // (the earliest leaves the list, not the stack).
    qsizetype lastMarker = -1;
    for (qsizetype k = open_.size() - 1; k >= 0; --k) {
      if (open_[k].marker) {
        lastMarker = k;
        break;
      }
    }
    int equal = 0;
    qsizetype earliest = -1;
    for (qsizetype k = 0; k < formatting_.size(); ++k) {
      const Formatting& f = formatting_[k];
      if (f.inList && f.openDepth > lastMarker && f.name == name && f.attrs == attrs) {
        if (earliest < 0) earliest = k;
        ++equal;
      }
    }
    if (equal >= 3) {
      formatting_[earliest].inList = false;
      if (!formatting_[earliest].inStack) formatting_.remove(earliest);
    }
    formatting_.append(Formatting{name, attrs, open_.size(), true, true});
  }

  qsizetype depth() const { return open_.size() + formatting_.size(); }

  // False when the element would open deeper than allowed.
  bool startTag(const QByteArray& name, const QByteArray& attrs, bool selfClosing) {
    if (name == "html" || name == "head" || name == "body") return true;
    if (inForeignContent()) {
      // Inside svg or math every element nests (void HTML names included),
      // with no implied end tags, until one that returns to HTML closes the
      // foreign elements.
      if (!foreignBreakouts().contains(name)) {
        if (!selfClosing) open_.append(Open{name, false, open_.last().ns, {}});
        return depth() <= kMaxNestingDepth;
      }
      while (inForeignContent()) open_.removeLast();
    }
    if (hasOpenHtml("frameset")) {
      // Only framesets nest in a frameset; everything else is ignored.
      if (name == "frameset") open_.append(Open{name, false, 'h', {}});
      return depth() <= kMaxNestingDepth;
    }
    if (name == "isindex") {
      // Expanded by the builder into a whole form (closing an open p first);
      // nothing of it stays open.
      popThrough(findOpen(QByteArray("p"), buttonScopeBoundaries()));
      return true;
    }
    if (voidElements().contains(name)) return true;
    if (name == "svg" || name == "math") {
      if (!selfClosing) open_.append(Open{name, false, name == "svg" ? 's' : 'm', {}});
      return depth() <= kMaxNestingDepth;
    }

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

    // Table parts outside a table are ignored by the tree builder.
    static const Names tableParts =
        names({"td", "th", "tr", "tbody", "thead", "tfoot", "caption", "colgroup", "col"});
    static const Names templateOnly = names({"template"});
    if (tableParts.contains(name) && findOpen(QByteArray("table"), templateOnly) < 0) return true;

    if (closesParagraph().contains(name)) popThrough(findOpen(QByteArray("p"), buttonScope));

    if (name == "li") {
      popThrough(findOpen(QByteArray("li"), specialButListBlocks));
    } else if (name == "dd" || name == "dt") {
      popThrough(findOpen(definitionItems, specialButListBlocks));
    } else if ((name == "option" || name == "optgroup") && findOpen(QByteArray("select"), Names()) >= 0) {
      // Rules about the current node hold only inside a select, where no
      // formatting element can be reopened on top of it.
      if (!open_.isEmpty() && open_.last().name == "option") open_.removeLast();
      if (name == "optgroup" && !open_.isEmpty() && open_.last().name == "optgroup") open_.removeLast();
    } else if (name == "td" || name == "th") {
      popThrough(findOpen(cells, tableScope));
    } else if (name == "tr") {
      popThrough(findOpen(QByteArray("tr"), tableScope));
    } else if (name == "tbody" || name == "thead" || name == "tfoot") {
      popThrough(findOpen(sections, tableScope));
    }

    if (formattingElements().contains(name)) {
      // A second a or nobr closes the first (through the adoption agency).
      if (name == "a" || name == "nobr") dropFormatting(name);
      pushFormatting(name, attrs);
      return depth() <= kMaxNestingDepth;
    }
    open_.append(Open{name, formattingMarkerElements().contains(name), 'h', {}});
    return depth() <= kMaxNestingDepth;
  }

  // The start tag at `lt` was just taken: when it stands on top of plain
  // HTML elements only, the place and their start tags are noted.
  void noteCut(qsizetype lt) {
    if (open_.isEmpty() || open_.last().name != cutTag_) return;
    for (const Formatting& f : formatting_) {
      if (f.inStack || f.inList) return;
    }
    CutPoint cut{lt, documentTags_};
    for (qsizetype k = 0; k + 1 < open_.size(); ++k) {
      const Open& o = open_[k];
      if (o.ns != 'h' || o.name == cutTag_) return;
      // Elements opened without their start tag in the text (none are
      // pushed that way) would be missing from the context.
      if (o.startTag.isEmpty()) return;
      cut.context += o.startTag;
    }
    cuts_->append(std::move(cut));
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
    if (hasOpenHtml("frameset")) {
      if (name == "frameset") popThrough(findOpen(target, Names()));
      return;
    }
    if (inForeignContent()) {
      for (qsizetype k = open_.size() - 1; k >= 0 && open_[k].ns != 'h'; --k) {
        if (open_[k].name == target) {
          popThrough(k);
          return;
        }
      }
    }
    if (name == "form") {
      // The form element alone leaves the stack; what it holds stays open.
      const qsizetype at = findOpen(target, scopeBoundaries());
      if (at >= 0) open_.remove(at);
    } else if (name == "p") {
      popThrough(findOpen(target, buttonScope));
    } else if (name == "li") {
      popThrough(findOpen(target, listItemScope));
    } else if (tableParts.contains(name)) {
      popThrough(findOpen(target, tableScope));
    } else if (specialElements().contains(name)) {
      popThrough(findOpen(target, scopeBoundaries()));
    } else if (formattingElements().contains(name)) {
      dropFormatting(name);
    } else {
      // Ordinary elements: closed when found before any special element;
      // otherwise the end tag is ignored.
      popThrough(findOpen(target, specialElements()));
    }
  }

  const QByteArray& s_;
  QVector<Open> open_;
  QVector<Formatting> formatting_;  // oldest first
  QByteArray cutTag_;
  QList<CutPoint>* cuts_ = nullptr;
  QByteArray documentTags_;  // the html and body start tags met so far
};

}  // namespace

qsizetype parseableLength(const QByteArray& utf8) { return DepthScan(utf8).run(); }

QList<CutPoint> cutPoints(const QByteArray& utf8, const QByteArray& tagName, qsizetype* parseable) {
  QList<CutPoint> cuts;
  const qsizetype length = DepthScan(utf8, tagName.toLower(), &cuts).run();
  if (parseable) *parseable = length;
  return cuts;
}

}  // namespace tixo::html
