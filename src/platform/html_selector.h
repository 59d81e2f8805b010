#pragma once
// A small CSS selector matcher over HtmlDocument.
//
// Understood: type selectors and "*", #id, .class, attribute selectors
// [attr], [attr=value], [attr~=value], [attr^=value], [attr$=value] and
// [attr*=value] (values bare or in single or double quotes), the descendant
// (blank) and child (">") combinators, and selector lists joined by ",".
// Tag and attribute names compare without regard to case, values and class
// names exactly. Anything else (pseudo-classes, sibling combinators) makes
// the selector invalid rather than silently matching something else.

#include "platform/html_document.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tixo::html {

class Selector {
 public:
  // Nothing when the text is empty or uses something not understood.
  static std::optional<Selector> parse(QStringView text);

  bool matches(const HtmlElement& element) const;
  // The tag name (lower case) every element the selector matches has: that
  // of the last compound of each alternative when they agree; empty when a
  // matched element may have any name.
  QString subjectTag() const;

  struct AttributeTest {
    enum class Op { Exists, Equals, Includes, Prefix, Suffix, Contains };
    QString name;  // lower case
    Op op = Op::Exists;
    QString value;
  };
  struct Compound {
    QString tag;  // lower case; empty for any
    QStringList ids;
    QStringList classes;
    std::vector<AttributeTest> attributes;
    bool matches(const HtmlElement& element) const;
  };
  enum class Combinator { Descendant, Child };
  // One complex selector: compounds left to right, combinators[i] joining
  // compounds[i] and compounds[i + 1].
  struct Complex {
    std::vector<Compound> compounds;
    std::vector<Combinator> combinators;
    bool matches(const HtmlElement& element) const;
  };

 private:
  std::vector<Complex> alternatives_;
};

// The elements below `scope` (not scope itself) that match, in document order.
QList<HtmlElement> querySelectorAll(const HtmlElement& scope, const Selector& selector);
// Every element of the document that matches, in document order.
QList<HtmlElement> querySelectorAll(const HtmlDocument& document, const Selector& selector);
// The same from selector text; empty for a selector that does not parse.
QList<HtmlElement> querySelectorAll(const HtmlDocument& document, QStringView selector);
QList<HtmlElement> querySelectorAll(const HtmlElement& scope, QStringView selector);
// The first match in document order, or a null element.
HtmlElement querySelector(const HtmlDocument& document, QStringView selector);
HtmlElement querySelector(const HtmlElement& scope, QStringView selector);

}  // namespace tixo::html
