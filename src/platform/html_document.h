#pragma once
// An HTML document parsed by gumbo (the HTML5 parsing algorithm, the same tree
// a browser builds), read through small value handles.
//
// A document owns its tree; element handles point into it and stay valid only
// as long as the document lives. Handles are cheap to copy. Nothing here walks
// the tree recursively, so deeply nested pages cannot exhaust the stack.
//
// gumbo's tree construction slows down quadratically with the nesting depth
// (200,000 nested <div> take minutes), so the parser reads a page only up to
// its first element nested deeper than kMaxNestingDepth levels; what comes
// before is kept. Browsers stop nesting at the same depth.
//
// Parsing is pure computation: it may run on a worker thread, and a document
// may be read from any one thread at a time.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <utility>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace tixo::html {

class HtmlElement;

// What a walk over the nodes below an element meets, in document order.
class HtmlVisitor {
 public:
  virtual ~HtmlVisitor() = default;
  // An element starts. Answering false passes over everything below it;
  // its end is still reported.
  virtual bool enterElement(const HtmlElement& element) = 0;
  virtual void leaveElement(const HtmlElement& element) = 0;
  // Character data (text, white space, CDATA sections) as the tree holds it.
  virtual void text(const QString& text) = 0;
  virtual void comment(const QString&) {}
};

// The deepest element nesting read (Chromium's parser limit as well).
inline constexpr int kMaxNestingDepth = 512;

class HtmlElement {
 public:
  HtmlElement() = default;

  bool isNull() const { return node_ == nullptr; }
  explicit operator bool() const { return node_ != nullptr; }

  // The tag name in lower case ("div", "meta"; unknown tags as written, lower-cased).
  QString tagName() const;
  // Whether the tag name is `lowerName` (given in lower case), without
  // building the name.
  bool hasTagName(QStringView lowerName) const;
  // The attribute's value (empty for an attribute without one); nothing when
  // the element has no attribute of that name. Names compare in lower case.
  std::optional<QString> attribute(QStringView name) const;
  bool hasAttribute(QStringView name) const { return attribute(name).has_value(); }
  // Every attribute as name and value, in the order the page gives them.
  QList<std::pair<QString, QString>> attributes() const;
  // The value of "id", empty when absent.
  QString id() const;
  // The white-space separated words of "class".
  QStringList classes() const;
  // Whether `name` is one of those words (class names compare exactly).
  bool hasClass(QStringView name) const;
  // The text of every text node below the element, in document order, joined
  // as it stands (what the DOM's textContent gives).
  QString text() const;

  // The parent element; null for the root element.
  HtmlElement parent() const;
  // The element children, in order.
  QList<HtmlElement> children() const;
  // Every element below this one, in document order (pre-order), not this one.
  QList<HtmlElement> descendants() const;
  // Walks the nodes below the element (not the element itself), without
  // recursion.
  void walk(HtmlVisitor& visitor) const;
  // The markup of what the element holds, serialised as a browser's
  // innerHTML gives it: text escaped, void elements without an end tag,
  // the text of script, style and the like as it stands.
  QString innerHtml() const;
  // The same with the element's own start and end tags around it.
  QString outerHtml() const;

  bool operator==(const HtmlElement& other) const { return node_ == other.node_; }
  // Equal for handles of the same element (for sets and memo tables).
  quintptr identity() const { return quintptr(node_); }

 private:
  friend class HtmlDocument;
  explicit HtmlElement(const GumboInternalNode* node) : node_(node) {}
  const GumboInternalNode* node_ = nullptr;
};

class HtmlDocument {
 public:
  // Parses the text. Never fails: any text gives some tree (at least html,
  // head and body), as in a browser.
  static HtmlDocument parse(const QString& text);
  // The same for UTF-8 bytes; malformed sequences are read as U+FFFD.
  static HtmlDocument parseUtf8(const QByteArray& utf8);
  // A long page cut before the start tags of that name that share one
  // context (the rows of a list's table, the items of one list) into at
  // most `parts` runs, parsed side by side on the global thread pool, in
  // page order. The first part holds the page up to its end, each later one
  // its context and its run, the last the rest of the page, so a selector
  // whose subject has that tag name finds each element in exactly one part,
  // under the ancestors it has in the whole page. One document (as parse()
  // gives it) for a text under minimumBytes, for fewer than two cut points
  // per part, or for a page the parser reads only in part.
  static QList<HtmlDocument> parseInParts(const QString& text, const QByteArray& tagName, int parts,
                                          qsizetype minimumBytes = 256 * 1024);

  // The html element.
  HtmlElement documentElement() const;
  // Every element of the document in document order, the html element first.
  QList<HtmlElement> elements() const;
  // The elements of that tag name (any case), in document order.
  QList<HtmlElement> elementsByTagName(QStringView tagName) const;
  // True when the page was cut at an element nested too deeply.
  bool truncated() const { return truncated_; }

 private:
  HtmlDocument() = default;
  static HtmlDocument parseSource(std::shared_ptr<QByteArray> source);
  std::shared_ptr<GumboInternalOutput> output_;
  std::shared_ptr<const QByteArray> source_;  // gumbo's tree points into it
  bool truncated_ = false;
};

// The words of an attribute value separated by HTML white space (space,
// tab, line feed, form feed, carriage return), in order, none empty.
QList<QStringView> spaceSeparatedWords(QStringView value);

// How much of the UTF-8 text the parser reads: the whole length, or the
// offset of the first start tag that would open an element deeper than
// kMaxNestingDepth. An estimate from a light scan (comments, raw-text
// elements, void elements and elements whose end tag may be left out are
// taken into account), never above the depth the parser builds.
qsizetype parseableLength(const QByteArray& utf8);

// A place where a page can be cut so that its parts parse apart: the offset
// of a start tag, and the start tags (as written) of the html and body
// elements and of the elements open around it, outermost first. A part that
// begins there, after that context, parses into the same ancestors.
struct CutPoint {
  qsizetype offset = 0;
  QByteArray context;
};

// The cut points before the start tags of that name that open in plain HTML
// (not in svg or math) with no formatting element open and none of the same
// name around them, in document order; *parseable takes parseableLength.
QList<CutPoint> cutPoints(const QByteArray& utf8, const QByteArray& tagName, qsizetype* parseable = nullptr);

}  // namespace tixo::html
