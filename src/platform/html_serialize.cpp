// The markup of an element's content, written back as the HTML
// serialisation algorithm does (what a browser's innerHTML gives).

#include "platform/html_document.h"

#include <QSet>

#include <vector>

namespace tixo::html {

namespace {

// Elements with neither content nor an end tag. The lookup is exact, so the tag has to come in
// lower case.
bool isVoid(const QString& tag) {
  static const QSet<QString> tags = {
      QStringLiteral("area"),  QStringLiteral("base"), QStringLiteral("basefont"), QStringLiteral("bgsound"),
      QStringLiteral("br"),    QStringLiteral("col"),  QStringLiteral("embed"),    QStringLiteral("frame"),
      QStringLiteral("hr"),    QStringLiteral("img"),  QStringLiteral("input"),    QStringLiteral("keygen"),
      QStringLiteral("link"),  QStringLiteral("meta"), QStringLiteral("param"),    QStringLiteral("source"),
      QStringLiteral("track"), QStringLiteral("wbr")};
  return tags.contains(tag);
}

// Elements whose text is written as it stands.
bool keepsRawText(const QString& tag) {
  static const QSet<QString> tags = {QStringLiteral("style"),    QStringLiteral("script"),
                                     QStringLiteral("xmp"),      QStringLiteral("iframe"),
                                     QStringLiteral("noembed"),  QStringLiteral("noframes"),
                                     QStringLiteral("plaintext")};
  return tags.contains(tag);
}

// "&" and U+00A0 are escaped in both modes, the rest only where it would end the construct. The
// text a<b "c" becomes a&lt;b "c" as content and a<b &quot;c&quot; as an attribute value.
void escapeInto(QString& out, const QString& text, bool attributeMode) {
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&':
        out += QLatin1String("&amp;");
        break;
      case 0x00A0:
        out += QLatin1String("&nbsp;");
        break;
      case u'"':
        if (attributeMode) {
          out += QLatin1String("&quot;");
        } else {
          out += c;
        }
        break;
      case u'<':
        if (attributeMode) {
          out += c;
        } else {
          out += QLatin1String("&lt;");
        }
        break;
      case u'>':
        if (attributeMode) {
          out += c;
        } else {
          out += QLatin1String("&gt;");
        }
        break;
      default:
        out += c;
    }
  }
}

void startTag(QString& out, const HtmlElement& element, const QString& tag) {
  out += u'<';
  out += tag;
  for (const auto& [name, value] : element.attributes()) {
    out += u' ';
    out += name;
    out += QLatin1String("=\"");
    escapeInto(out, value, true);
    out += u'"';
  }
  out += u'>';
}

// Collects markup in out while walk() reports the nodes. open_ holds the tags entered and not yet
// left, its back being the parent of the text that comes next.
class Serializer final : public HtmlVisitor {
 public:
  bool enterElement(const HtmlElement& element) override {
    const QString tag = element.tagName();
    startTag(out, element, tag);
    // Void tags are pushed as well, so leaveElement has to be called for them too, although the
    // false returned here keeps the walk out of their content. It pops before it looks at the tag,
    // which keeps the stack in step.
    open_.push_back(tag);
    return !isVoid(tag);
  }
  void leaveElement(const HtmlElement&) override {
    const QString tag = open_.back();
    open_.pop_back();
    if (isVoid(tag)) return;
    out += QLatin1String("</");
    out += tag;
    out += u'>';
  }
  void text(const QString& text) override {
    // With open_ empty the text lies directly under the root, which is never entered itself, so
    // rootTag decides: a<b stays as it is in a script's innerHtml and becomes a&lt;b in a
    // paragraph's.
    if (!open_.empty() ? keepsRawText(open_.back()) : keepsRawText(rootTag)) {
      out += text;
    } else {
      escapeInto(out, text, false);
    }
  }
  void comment(const QString& text) override {
    out += QLatin1String("<!--");
    out += text;
    out += QLatin1String("-->");
  }

  QString rootTag;
  QString out;

 private:
  std::vector<QString> open_;
};

}  // namespace

QString HtmlElement::innerHtml() const {
  if (isNull()) return {};
  Serializer serializer;
  serializer.rootTag = tagName();
  if (isVoid(serializer.rootTag)) return {};
  walk(serializer);
  return serializer.out;
}

// Writes the element's own tags around innerHtml(), which covers only the content. A void element
// ends after its start tag.
QString HtmlElement::outerHtml() const {
  if (isNull()) return {};
  const QString tag = tagName();
  QString out;
  startTag(out, *this, tag);
  if (isVoid(tag)) return out;
  out += innerHtml();
  out += QLatin1String("</");
  out += tag;
  out += u'>';
  return out;
}

}  // namespace tixo::html
