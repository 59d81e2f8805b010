/*
 * Turns HTML into a reduced form by parsing it and writing new markup from the tree, so no piece
 * of the source text is copied through unescaped. safeHtmlOf cuts the input to length, parses it,
 * finds the body and walks it with a SafeWriter. For each element the writer asks treatmentOf what
 * becomes of it and keptAttributes which attributes survive, and it appends the result to its out
 * string. The writer's stack of written names pairs every opening tag with its closing one.
 * isOpenableHtmlLink is the one rule for link addresses, applied here when an href is written and
 * by the view when a link is tapped.
 */
#include "widgets/safe_html.h"

#include "platform/html_document.h"

#include <QHash>
#include <QSet>

#include <utility>
#include <vector>

namespace tixo::widgets {

namespace {

using tixo::html::HtmlDocument;
using tixo::html::HtmlElement;

// Keep writes the element under its own name, Block writes it as div, Drop leaves out the element
// with its content, Picture leaves only the alt text, and Unwrap leaves out the tags but still
// visits the content.
enum class Treatment { Keep, Block, Drop, Picture, Unwrap };

// Elements written back under their own name.
const QSet<QString>& keptTags() {
  static const QSet<QString> tags = {
      QStringLiteral("a"),       QStringLiteral("abbr"),       QStringLiteral("b"),
      QStringLiteral("big"),     QStringLiteral("blockquote"), QStringLiteral("br"),
      QStringLiteral("caption"), QStringLiteral("center"),     QStringLiteral("cite"),
      QStringLiteral("code"),    QStringLiteral("dd"),         QStringLiteral("del"),
      QStringLiteral("div"),     QStringLiteral("dl"),         QStringLiteral("dt"),
      QStringLiteral("em"),      QStringLiteral("h1"),         QStringLiteral("h2"),
      QStringLiteral("h3"),      QStringLiteral("h4"),         QStringLiteral("h5"),
      QStringLiteral("h6"),      QStringLiteral("hr"),         QStringLiteral("i"),
      QStringLiteral("ins"),     QStringLiteral("kbd"),        QStringLiteral("li"),
      QStringLiteral("mark"),    QStringLiteral("ol"),         QStringLiteral("p"),
      QStringLiteral("pre"),     QStringLiteral("q"),          QStringLiteral("s"),
      QStringLiteral("samp"),    QStringLiteral("small"),      QStringLiteral("span"),
      QStringLiteral("strike"),  QStringLiteral("strong"),     QStringLiteral("sub"),
      QStringLiteral("sup"),     QStringLiteral("table"),      QStringLiteral("tbody"),
      QStringLiteral("td"),      QStringLiteral("tfoot"),      QStringLiteral("th"),
      QStringLiteral("thead"),   QStringLiteral("tr"),         QStringLiteral("tt"),
      QStringLiteral("u"),       QStringLiteral("ul"),         QStringLiteral("var")};
  return tags;
}

// Sectioning and grouping elements, written back as div.
const QSet<QString>& blockTags() {
  // A form counts as a plain block, so the text inside it stays, while fields such as input,
  // select and textarea are in droppedTags and go.
  static const QSet<QString> tags = {
      QStringLiteral("address"), QStringLiteral("article"),  QStringLiteral("aside"),
      QStringLiteral("details"), QStringLiteral("fieldset"), QStringLiteral("figcaption"),
      QStringLiteral("figure"),  QStringLiteral("footer"),   QStringLiteral("header"),
      QStringLiteral("hgroup"),  QStringLiteral("legend"),   QStringLiteral("main"),
      QStringLiteral("nav"),     QStringLiteral("section"),  QStringLiteral("summary"),
      QStringLiteral("form"),    QStringLiteral("body"),     QStringLiteral("html")};
  return tags;
}

// Elements that go with all they hold.
const QSet<QString>& droppedTags() {
  static const QSet<QString> tags = {
      QStringLiteral("applet"),   QStringLiteral("area"),      QStringLiteral("audio"),
      QStringLiteral("base"),     QStringLiteral("button"),    QStringLiteral("canvas"),
      QStringLiteral("datalist"), QStringLiteral("dialog"),    QStringLiteral("embed"),
      QStringLiteral("frame"),    QStringLiteral("frameset"),  QStringLiteral("head"),
      QStringLiteral("iframe"),   QStringLiteral("input"),     QStringLiteral("link"),
      QStringLiteral("map"),      QStringLiteral("math"),      QStringLiteral("meta"),
      QStringLiteral("noembed"),  QStringLiteral("noframes"),  QStringLiteral("noscript"),
      QStringLiteral("object"),   QStringLiteral("option"),    QStringLiteral("param"),
      QStringLiteral("picture"),  QStringLiteral("plaintext"), QStringLiteral("script"),
      QStringLiteral("select"),   QStringLiteral("source"),    QStringLiteral("style"),
      QStringLiteral("svg"),      QStringLiteral("template"),  QStringLiteral("textarea"),
      QStringLiteral("title"),    QStringLiteral("track"),     QStringLiteral("video"),
      QStringLiteral("xmp")};
  return tags;
}

// Names are compared exactly, against lower-case lists. A name found in no list falls through to
// Unwrap, so an unknown element loses its tags and attributes but its text remains readable.
Treatment treatmentOf(const QString& tag) {
  if (keptTags().contains(tag)) return Treatment::Keep;
  if (droppedTags().contains(tag)) return Treatment::Drop;
  if (tag == QLatin1String("img") || tag == QLatin1String("image")) return Treatment::Picture;
  if (blockTags().contains(tag)) return Treatment::Block;
  return Treatment::Unwrap;
}

// These two have no content and no closing tag, so the writer must not put them on its stack as
// open elements.
bool isVoidTag(const QString& tag) { return tag == QLatin1String("br") || tag == QLatin1String("hr"); }

// Serves both text and attribute values. The double quote is escaped because keptAttributes puts
// values between double quotes, where a bare one would end the value early. Single quotes need no
// escape for that reason.
void escapeInto(QString& out, QStringView text) {
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&':
        out += QLatin1String("&amp;");
        break;
      case u'<':
        out += QLatin1String("&lt;");
        break;
      case u'>':
        out += QLatin1String("&gt;");
        break;
      case u'"':
        out += QLatin1String("&quot;");
        break;
      default:
        out += c;
    }
  }
}

// Accepts whole numbers from 1 to max, with blanks around them allowed. With max 100, " 3 "
// passes, while "0", "101", "2px" and an empty text fail.
bool isSmallNumber(const QString& value, int max) {
  bool ok = false;
  const int n = value.trimmed().toInt(&ok);
  return ok && n >= 1 && n <= max;
}

// The attributes kept on one written element, as markup (leading blank).
QString keptAttributes(const HtmlElement& element, const QString& tag) {
  QString out;
  const auto add = [&out](const char* name, const QString& value) {
    out += u' ';
    out += QLatin1String(name);
    out += QLatin1String("=\"");
    escapeInto(out, value);
    out += u'"';
  };
  if (tag == QLatin1String("a")) {
    // A missing href and an empty one are handled alike: the link is written as a bare a element,
    // so its text stays but leads nowhere.
    const QString href = element.attribute(u"href").value_or(QString()).trimmed();
    const QUrl url(href);
    if (!href.isEmpty() && isOpenableHtmlLink(url)) add("href", url.toString(QUrl::FullyEncoded));
    return out;
  }
  if (tag == QLatin1String("td") || tag == QLatin1String("th")) {
    for (const char* name : {"colspan", "rowspan"}) {
      const QString value = element.attribute(QString::fromLatin1(name)).value_or(QString());
      // The number is printed again from its parsed value, so "+02" comes out as "2". A span over
      // 100 is left out rather than lowered to 100.
      if (isSmallNumber(value, 100)) add(name, QString::number(value.trimmed().toInt()));
    }
  }
  if (tag == QLatin1String("table")) {
    // The grid a table is drawn with.
    for (const auto& [name, max] :
         {std::pair{"border", 4}, std::pair{"cellpadding", 20}, std::pair{"cellspacing", 20}}) {
      // Zero is allowed here, unlike in isSmallNumber, because border="0" is a meaningful setting.
      // The bounds drop a value instead of clamping it: border="4" is kept, border="5" is not
      // written.
      const QString value = element.attribute(QString::fromLatin1(name)).value_or(QString()).trimmed();
      bool ok = false;
      const int n = value.toInt(&ok);
      if (ok && n >= 0 && n <= max) add(name, QString::number(n));
    }
  }
  if (tag == QLatin1String("ol")) {
    const QString value = element.attribute(u"start").value_or(QString());
    if (isSmallNumber(value, 1000000)) add("start", QString::number(value.trimmed().toInt()));
  }
  static const QSet<QString> aligned = {QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("td"),
                                        QStringLiteral("th"), QStringLiteral("h1"),  QStringLiteral("h2"),
                                        QStringLiteral("h3"), QStringLiteral("h4"),  QStringLiteral("h5"),
                                        QStringLiteral("h6")};
  // The tag tested is the source element's own name, so a section written back as div does not
  // keep its align attribute.
  if (aligned.contains(tag)) {
    const QString value = element.attribute(u"align").value_or(QString()).trimmed().toLower();
    static const QSet<QString> values = {QStringLiteral("left"), QStringLiteral("right"),
                                         QStringLiteral("center"), QStringLiteral("justify")};
    if (values.contains(value)) add("align", value);
  }
  return out;
}

// Builds the output during the walk. Each enterElement pushes exactly one entry on written_ and
// each leaveElement pops one, so the walk has to call leaveElement even for an element whose
// enterElement returned false.
class SafeWriter final : public tixo::html::HtmlVisitor {
 public:
  bool enterElement(const HtmlElement& element) override {
    const QString tag = element.tagName();
    const Treatment treatment = treatmentOf(tag);
    if (treatment == Treatment::Drop) {
      // The empty entry tells leaveElement that no opening tag was written, so it writes no
      // closing tag and leaves depth_ alone.
      written_.push_back({});
      return false;
    }
    if (treatment == Treatment::Picture) {
      // simplified() folds line breaks and runs of blanks into single blanks, so the alt text
      // reads as part of the surrounding line.
      const QString alt = element.attribute(u"alt").value_or(QString()).simplified();
      if (!alt.isEmpty()) escapeInto(out, alt);
      written_.push_back({});
      return false;
    }
    // depth_ counts only elements written and still open, so unwrapped ones do not use up the
    // limit. With 64 open, a further b or br loses its tag while its text is still visited, which
    // bounds the nesting the text view has to lay out.
    if (treatment == Treatment::Unwrap || depth_ >= kSafeHtmlMaxDepth) {
      written_.push_back({});
      return true;
    }
    const QString name = treatment == Treatment::Block ? QStringLiteral("div") : tag;
    out += u'<';
    out += name;
    // Passes the source tag, not the written name, since the attribute rules go by what the
    // element was.
    out += keptAttributes(element, tag);
    out += u'>';
    if (isVoidTag(name)) {
      written_.push_back({});
      return false;
    }
    written_.push_back(name);
    ++depth_;
    return true;
  }
  void leaveElement(const HtmlElement&) override {
    const QString name = written_.back();
    written_.pop_back();
    // An empty name marks an element that wrote no opening tag or was a br or hr; neither raised
    // depth_.
    if (name.isEmpty()) return;
    --depth_;
    out += QLatin1String("</");
    out += name;
    out += u'>';
  }
  void text(const QString& text) override { escapeInto(out, text); }

  QString out;

 private:
  std::vector<QString> written_;  // the name written for each open element, empty when none
  int depth_ = 0;
};

}  // namespace

// Relative addresses have no scheme and are refused. So are "mailto:" without a recipient and an
// http or https address without a host.
bool isOpenableHtmlLink(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString safeHtmlOf(const QString& html) {
  // The cut comes before parsing, so it bounds the parser's work as well as the output. It counts
  // UTF-16 units: 4 * 1024 * 1024 is 4194304.
  const HtmlDocument document = HtmlDocument::parse(html.left(kSafeHtmlMaxChars));
  const HtmlElement root = document.documentElement();
  // Without a root element or a body the result is an empty string, the same as for markup that
  // holds nothing to show.
  if (!root) return {};
  HtmlElement body;
  for (const HtmlElement& child : root.children()) {
    if (child.tagName() == QLatin1String("body")) body = child;
  }
  if (!body) return {};
  SafeWriter writer;
  body.walk(writer);
  return writer.out;
}

}  // namespace tixo::widgets
