#include "platform/html_document.h"

#include <gumbo.h>

#include <QFuture>
#include <QHash>
#include <QVarLengthArray>
#include <QtConcurrent/QtConcurrentRun>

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
