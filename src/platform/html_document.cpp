#include "platform/html_document.h"

#include <gumbo.h>

#include <QByteArrayView>
#include <QFuture>
#include <QHash>
#include <QVarLengthArray>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

namespace tixo::html {

namespace {

const GumboNode* asNode(const GumboInternalNode* node) { return node; }

bool isElementNode(const GumboNode* node) {
  return node && (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE);
}

const GumboVector& childrenOf(const GumboNode* node) {
  return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

// Pre-order walk below `node` (not node itself), without recursion.
template <typename Visit>
void walkBelow(const GumboNode* node, Visit&& visit) {
  std::vector<std::pair<const GumboNode*, unsigned>> stack;  // node, next child index
  stack.emplace_back(node, 0);
  while (!stack.empty()) {
    auto& [current, next] = stack.back();
    const GumboVector& kids = childrenOf(current);
    if (next >= kids.length) {
      stack.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(kids.data[next++]);
    visit(child);
    if (isElementNode(child)) stack.emplace_back(child, 0);
  }
}

QString utf8(const char* text) { return QString::fromUtf8(text); }

bool isHtmlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; }

// The attribute of that name (compared in lower case, as gumbo stores
// names), looked up without allocating for names of usual length.
const GumboAttribute* findAttribute(const GumboNode* node, QStringView name) {
  QVarLengthArray<char, 32> wanted;
  for (QChar c : name) {
    if (c.unicode() >= 0x80) {
      const QByteArray lower = name.toString().toLower().toUtf8();
      return gumbo_get_attribute(&node->v.element.attributes, lower.constData());
    }
    wanted.append(char(c.toLower().unicode()));
  }
  wanted.append('\0');
  return gumbo_get_attribute(&node->v.element.attributes, wanted.constData());
}

// --- Long text runs kept out of the parser ---
//
// The tree builder costs most per character of text (each is a token of
// its own), and a long page is mostly text. Before parsing, the middle of
// each long run of plain text (from its first to its last non-space
// character, without '&', NUL or CR, so the tree holds it byte for byte) is
// replaced by a short marker of private-use characters naming the run; the
// tree is built over the markers exactly as over the text (both are
// non-space characters), and each marker is then put back by the text it
// stands for. A page that holds those characters itself, a frameset page
// (where text is dropped, spaces kept) and one with a CDATA section are
// parsed as they stand.

constexpr char kMarkerLead[] = "\xEE\x84\x80";  // U+E100, then three digits U+E000 + 0..255
constexpr qsizetype kMarkerBytes = 12;
constexpr qsizetype kElidedFrom = 32;  // bytes of a run's middle worth a marker
constexpr qsizetype kMaxRuns = qsizetype(1) << 24;

bool isSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool holdsMarkerBytes(const QByteArray& utf8) {
  // U+E000..U+E13F: EE 80..84 xx.
  for (qsizetype at = utf8.indexOf('\xEE'); at >= 0 && at + 1 < utf8.size();
       at = utf8.indexOf('\xEE', at + 1)) {
    const auto next = static_cast<unsigned char>(utf8[at + 1]);
    if (next >= 0x80 && next <= 0x84) return true;
  }
  return false;
}

bool containsFrameset(const QByteArray& utf8) {
  for (qsizetype at = utf8.indexOf('<'); at >= 0; at = utf8.indexOf('<', at + 1)) {
    if (at + 9 <= utf8.size() && qstrnicmp(utf8.constData() + at + 1, "frameset", 8) == 0) return true;
  }
  return false;
}

// The end of the tag that starts at `at` ('<' then a letter or '/'), one past
// its '>'; -1 when the page ends inside it. Quoted attribute values may hold
// '>'.
qsizetype tagEnd(const QByteArray& s, qsizetype at) {
  const qsizetype n = s.size();
  qsizetype i = at + 1;
  if (i < n && s[i] == '/') ++i;
  while (i < n && !isSpaceByte(s[i]) && s[i] != '/' && s[i] != '>') ++i;  // the name
  while (i < n) {
    const char c = s[i];
    if (c == '>') return i + 1;
    if (isSpaceByte(c) || c == '/') {
      ++i;
      continue;
    }
    // An attribute name (its first character may be '='), then maybe a value.
    ++i;
    while (i < n && !isSpaceByte(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=') ++i;
    while (i < n && isSpaceByte(s[i])) ++i;
    if (i < n && s[i] == '=') {
      ++i;
      while (i < n && isSpaceByte(s[i])) ++i;
      if (i < n && (s[i] == '"' || s[i] == '\'')) {
        const qsizetype close = s.indexOf(s[i], i + 1);
        if (close < 0) return -1;
        i = close + 1;
      } else {
        while (i < n && !isSpaceByte(s[i]) && s[i] != '>') ++i;
      }
    }
  }
  return -1;
}

// The lower-case name of the start tag at `at`.
QByteArray startTagName(const QByteArray& s, qsizetype at) {
  qsizetype i = at + 1;
  while (i < s.size() && !isSpaceByte(s[i]) && s[i] != '/' && s[i] != '>') ++i;
  return s.mid(at + 1, i - at - 1).toLower();
}

bool isRawTextName(const QByteArray& name) {
  static const char* const kNames[] = {"script",   "style",    "xmp",      "iframe", "noembed",
                                       "noframes", "noscript", "textarea", "title",  "plaintext"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

// Where the raw text opened by that element ends: the start of its end tag,
// or the page's end.
qsizetype rawTextEnd(const QByteArray& s, qsizetype from, const QByteArray& name) {
  if (name == "plaintext") return s.size();
  const QByteArray close = "</" + name;
  for (qsizetype at = from;; ++at) {
    at = s.indexOf("</", at);
    if (at < 0) return s.size();
    if (s.mid(at, close.size()).toLower() == close) {
      const qsizetype after = at + close.size();
      if (after >= s.size() || isSpaceByte(s[after]) || s[after] == '/' || s[after] == '>') return at;
    }
  }
}

struct Elided {
  QByteArray text;                                    // what the parser reads
  std::vector<std::pair<qsizetype, qsizetype>> runs;  // offset and length in the source
};

void appendMarker(QByteArray& out, std::size_t index) {
  out.append(kMarkerLead, 3);
  for (int shift = 16; shift >= 0; shift -= 8) {
    const unsigned digit = (index >> shift) & 0xFF;  // U+E000 + digit: EE 80|(d>>6) 80|(d&63)
    out.append(char(0xEE));
    out.append(char(0x80 | (digit >> 6)));
    out.append(char(0x80 | (digit & 0x3F)));
  }
}

// The source with its long text runs replaced by markers; no runs when the
// page cannot take them.
Elided elideTextRuns(const QByteArray& s) {
  Elided out;
  // A CDATA section ends at "]]>" in svg and math but at the first ">"
  // elsewhere: such a page is read as it stands.
  if (holdsMarkerBytes(s) || containsFrameset(s) || s.contains("<![CDATA[")) return out;
  const qsizetype n = s.size();
  qsizetype copied = 0;  // s is copied to out.text up to here
  qsizetype i = 0;
  auto textUpTo = [&](qsizetype end) {
    // The run [i, end) of plain text: its middle, when long and clean.
    qsizetype first = i;
    while (first < end && isSpaceByte(s[first])) ++first;
    qsizetype last = end;
    while (last > first && isSpaceByte(s[last - 1])) --last;
    if (last - first < kElidedFrom || qsizetype(out.runs.size()) >= kMaxRuns) return;
    const QByteArrayView middle = QByteArrayView(s).sliced(first, last - first);
    if (middle.contains('&') || middle.contains('\0') || middle.contains('\r')) return;
    out.text.append(s.constData() + copied, first - copied);
    appendMarker(out.text, out.runs.size());
    out.runs.emplace_back(first, last - first);
    copied = last;
  };
  while (i < n) {
    const qsizetype lt = s.indexOf('<', i);
    const qsizetype end = lt < 0 ? n : lt;
    textUpTo(end);
    if (lt < 0 || lt + 1 >= n) break;
    const char next = s[lt + 1];
    if (isAsciiLetter(next) || (next == '/' && lt + 2 < n && isAsciiLetter(s[lt + 2]))) {
      const qsizetype after = tagEnd(s, lt);
      if (after < 0) break;
      i = after;
      if (next != '/') {
        const QByteArray name = startTagName(s, lt);
        if (isRawTextName(name)) i = rawTextEnd(s, after, name);
      }
    } else if (next == '!' || next == '?' || next == '/') {
      // Comments, doctype and bogus comments; a comment's text is put back
      // too, so an end read a little early does no harm.
      if (s.mid(lt, 4) == "<!--") {
        // As the tokenizer ends a comment: "<!-->" and "<!--->" at once,
        // else at the first "-->" or "--!>".
        const qsizetype body = lt + 4;
        if (s.mid(body, 1) == ">") {
          i = body + 1;
        } else if (s.mid(body, 2) == "->") {
          i = body + 2;
        } else {
          const qsizetype close = s.indexOf("-->", body);
          const qsizetype bang = s.indexOf("--!>", body);
          if (close < 0 && bang < 0) break;
          i = bang >= 0 && (close < 0 || bang < close) ? bang + 4 : close + 3;
        }
      } else {
        const qsizetype close = s.indexOf('>', lt + 2);
        if (close < 0) break;
        i = close + 1;
      }
    } else {
      i = lt + 1;  // a '<' that is text
    }
  }
  if (out.runs.empty()) return out;
  out.text.append(s.constData() + copied, n - copied);
  return out;
}

// Puts the runs back into every text, white-space, CDATA and comment node.
void restoreTextRuns(GumboNode* root, const QByteArray& source, const Elided& elided) {
  std::vector<GumboNode*> stack{root};
  while (!stack.empty()) {
    GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type == GUMBO_NODE_DOCUMENT || node->type == GUMBO_NODE_ELEMENT ||
        node->type == GUMBO_NODE_TEMPLATE) {
      GumboVector& kids =
          node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
      for (unsigned k = 0; k < kids.length; ++k) stack.push_back(static_cast<GumboNode*>(kids.data[k]));
      continue;
    }
    const char* text = node->v.text.text;
    if (!text || !std::strstr(text, kMarkerLead)) continue;
    const QByteArrayView held(text);
    QByteArray whole;
    qsizetype from = 0;
    for (qsizetype at = held.indexOf(QByteArrayView(kMarkerLead));
         at >= 0 && at + kMarkerBytes <= held.size(); at = held.indexOf(QByteArrayView(kMarkerLead), from)) {
      std::size_t index = 0;
      for (int d = 0; d < 3; ++d) {
        const auto b1 = static_cast<unsigned char>(held[at + 3 + 3 * d + 1]);
        const auto b2 = static_cast<unsigned char>(held[at + 3 + 3 * d + 2]);
        index = (index << 8) | (((b1 & 0x3F) << 6) | (b2 & 0x3F));
      }
      whole.append(held.sliced(from, at - from));
      if (index < elided.runs.size()) {
        whole.append(source.constData() + elided.runs[index].first, elided.runs[index].second);
      }
      from = at + kMarkerBytes;
    }
    whole.append(held.sliced(from));
    char* restored = static_cast<char*>(std::malloc(std::size_t(whole.size()) + 1));
    std::memcpy(restored, whole.constData(), std::size_t(whole.size()) + 1);
    std::free(const_cast<char*>(node->v.text.text));
    node->v.text.text = restored;
  }
}

}  // namespace

QList<QStringView> spaceSeparatedWords(QStringView value) {
  QList<QStringView> out;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= value.size(); ++i) {
    const bool space = i == value.size() || isHtmlSpace(value[i]);
    if (space && start >= 0) {
      out.append(value.sliced(start, i - start));
      start = -1;
    } else if (!space && start < 0) {
      start = i;
    }
  }
  return out;
}

// --- HtmlElement ---

QString HtmlElement::tagName() const {
  const GumboNode* node = asNode(node_);
  if (!isElementNode(node)) return {};
  const GumboElement& element = node->v.element;
  if (element.tag != GUMBO_TAG_UNKNOWN) return utf8(gumbo_normalized_tagname(element.tag));
  GumboStringPiece original = element.original_tag;
  gumbo_tag_from_original_text(&original);
  return QString::fromUtf8(original.data, qsizetype(original.length)).toLower();
}

bool HtmlElement::hasTagName(QStringView lowerName) const {
  const GumboNode* node = asNode(node_);
  if (!isElementNode(node)) return false;
  const GumboElement& element = node->v.element;
  if (element.tag != GUMBO_TAG_UNKNOWN)
    return QLatin1StringView(gumbo_normalized_tagname(element.tag)) == lowerName;
  return tagName() == lowerName;
}

std::optional<QString> HtmlElement::attribute(QStringView name) const {
  const GumboNode* node = asNode(node_);
  if (!isElementNode(node)) return std::nullopt;
  const GumboAttribute* attr = findAttribute(node, name);
  if (!attr) return std::nullopt;
  return utf8(attr->value);
}

QList<std::pair<QString, QString>> HtmlElement::attributes() const {
  QList<std::pair<QString, QString>> out;
  const GumboNode* node = asNode(node_);
  if (!isElementNode(node)) return out;
  const GumboVector& list = node->v.element.attributes;
  for (unsigned i = 0; i < list.length; ++i) {
    const auto* attr = static_cast<const GumboAttribute*>(list.data[i]);
    out.append({utf8(attr->name), utf8(attr->value)});
  }
  return out;
}

QString HtmlElement::id() const { return attribute(u"id").value_or(QString()); }

QStringList HtmlElement::classes() const {
  const QString value = attribute(u"class").value_or(QString());
  QStringList out;
  for (QStringView word : spaceSeparatedWords(value)) out.append(word.toString());
  return out;
}

bool HtmlElement::hasClass(QStringView name) const {
  const GumboNode* node = asNode(node_);
  if (!isElementNode(node)) return false;
  const GumboAttribute* attr = gumbo_get_attribute(&node->v.element.attributes, "class");
  if (!attr) return false;
  // The words of the stored UTF-8 value, compared as they stand.
  const char* at = attr->value;
  while (*at) {
    while (*at && isHtmlSpace(QLatin1Char(*at))) ++at;
    const char* start = at;
    while (*at && !isHtmlSpace(QLatin1Char(*at))) ++at;
    if (at > start && QAnyStringView::equal(QUtf8StringView(start, at - start), name)) return true;
  }
  return false;
}

QString HtmlElement::text() const {
  const GumboNode* node = asNode(node_);
  if (!isElementNode(node)) return {};
  QByteArray out;
  walkBelow(node, [&out](const GumboNode* child) {
    if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE ||
        child->type == GUMBO_NODE_CDATA) {
      out += child->v.text.text;
    }
  });
  return QString::fromUtf8(out);
}

void HtmlElement::walk(HtmlVisitor& visitor) const {
  const GumboNode* root = asNode(node_);
  if (!isElementNode(root)) return;
  // Element, index of its next child, and whether its children are walked.
  struct Open {
    const GumboNode* node;
    unsigned next;
  };
  std::vector<Open> stack{{root, 0}};
  while (!stack.empty()) {
    Open& top = stack.back();
    const GumboVector& kids = childrenOf(top.node);
    if (top.next >= kids.length) {
      const GumboNode* done = top.node;
      stack.pop_back();
      if (done != root) visitor.leaveElement(HtmlElement(done));
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(kids.data[top.next++]);
    switch (child->type) {
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE:
        if (visitor.enterElement(HtmlElement(child))) {
          stack.push_back({child, 0});
        } else {
          visitor.leaveElement(HtmlElement(child));
        }
        break;
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        visitor.text(utf8(child->v.text.text));
        break;
      case GUMBO_NODE_COMMENT:
        visitor.comment(utf8(child->v.text.text));
        break;
      case GUMBO_NODE_DOCUMENT:
        break;
    }
  }
}

HtmlElement HtmlElement::parent() const {
  const GumboNode* node = asNode(node_);
  if (!node) return {};
  const GumboNode* up = node->parent;
  return isElementNode(up) ? HtmlElement(up) : HtmlElement();
}

QList<HtmlElement> HtmlElement::children() const {
  QList<HtmlElement> out;
  const GumboNode* node = asNode(node_);
  if (!isElementNode(node)) return out;
  const GumboVector& kids = node->v.element.children;
  for (unsigned i = 0; i < kids.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(kids.data[i]);
    if (isElementNode(child)) out.append(HtmlElement(child));
  }
  return out;
}

QList<HtmlElement> HtmlElement::descendants() const {
  QList<HtmlElement> out;
  const GumboNode* node = asNode(node_);
  if (!isElementNode(node)) return out;
  walkBelow(node, [&out](const GumboNode* child) {
    if (isElementNode(child)) out.append(HtmlElement(child));
  });
  return out;
}

// --- HtmlDocument ---

HtmlDocument HtmlDocument::parse(const QString& text) {
  return parseSource(std::make_shared<QByteArray>(text.toUtf8()));
}

HtmlDocument HtmlDocument::parseSource(std::shared_ptr<QByteArray> source) {
  HtmlDocument doc;
  const qsizetype length = parseableLength(*source);
  doc.truncated_ = length < source->size();
  GumboOptions options = kGumboDefaultOptions;
  // Parse errors are not read; keeping them costs memory on broken pages.
  options.max_errors = 0;
  if (length < source->size()) source = std::make_shared<QByteArray>(source->left(length));
  Elided elided = elideTextRuns(*source);
  if (!elided.runs.empty()) {
    auto parsed = std::make_shared<QByteArray>(std::move(elided.text));
    GumboOutput* output = gumbo_parse_with_options(&options, parsed->constData(), size_t(parsed->size()));
    restoreTextRuns(output->document, *source, elided);
    doc.output_ = std::shared_ptr<GumboInternalOutput>(
        output, [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
    doc.source_ = std::move(parsed);  // tag names of unknown elements point into it
    return doc;
  }
  GumboOutput* output = gumbo_parse_with_options(&options, source->constData(), size_t(length));
  doc.output_ = std::shared_ptr<GumboInternalOutput>(
      output, [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  doc.source_ = std::move(source);
  return doc;
}

QList<HtmlDocument> HtmlDocument::parseInParts(const QString& text, const QByteArray& tagName, int parts,
                                               qsizetype minimumBytes) {
  auto whole = std::make_shared<QByteArray>(text.toUtf8());
  if (parts < 2 || whole->size() < minimumBytes) return {parseSource(std::move(whole))};
  qsizetype parseable = 0;
  const QList<CutPoint> cuts = cutPoints(*whole, tagName, &parseable);
  // The context most of the cut points share: the rows of the page's
  // main list rather than of a small table beside it.
  QHash<QByteArray, int> shared;
  for (const CutPoint& cut : cuts) ++shared[cut.context];
  QByteArray context;
  int count = 0;
  for (auto it = shared.cbegin(); it != shared.cend(); ++it) {
    if (it.value() > count) std::tie(context, count) = std::make_pair(it.key(), it.value());
  }
  if (parseable < whole->size() || count < 2 * parts) return {parseSource(std::move(whole))};
  QList<qsizetype> runs;  // the offsets where the parts after the first begin
  int seen = 0;
  for (const CutPoint& cut : cuts) {
    if (cut.context != context) continue;
    if (seen > 0 && seen * parts / count != (seen - 1) * parts / count) runs << cut.offset;
    ++seen;
  }
  QList<std::shared_ptr<QByteArray>> sources;
  sources << std::make_shared<QByteArray>(whole->left(runs.first()));
  for (qsizetype k = 0; k < runs.size(); ++k) {
    const qsizetype end = k + 1 < runs.size() ? runs[k + 1] : whole->size();
    sources << std::make_shared<QByteArray>(context + whole->mid(runs[k], end - runs[k]));
  }
  whole.reset();
  QList<QFuture<HtmlDocument>> later;
  for (qsizetype k = 1; k < sources.size(); ++k)
    later << QtConcurrent::run([source = sources[k]]() mutable { return parseSource(std::move(source)); });
  QList<HtmlDocument> out{parseSource(std::move(sources.first()))};
  for (QFuture<HtmlDocument>& part : later) out << part.result();
  return out;
}

HtmlDocument HtmlDocument::parseUtf8(const QByteArray& utf8Bytes) {
  return parse(QString::fromUtf8(utf8Bytes));
}

HtmlElement HtmlDocument::documentElement() const {
  if (!output_ || !isElementNode(output_->root)) return {};
  return HtmlElement(output_->root);
}

QList<HtmlElement> HtmlDocument::elements() const {
  const HtmlElement root = documentElement();
  if (!root) return {};
  QList<HtmlElement> out{root};
  out.append(root.descendants());
  return out;
}

QList<HtmlElement> HtmlDocument::elementsByTagName(QStringView tagName) const {
  const QString wanted = tagName.toString().toLower();
  QList<HtmlElement> out;
  for (const HtmlElement& element : elements()) {
    if (element.tagName() == wanted) out.append(element);
  }
  return out;
}

}  // namespace tixo::html
