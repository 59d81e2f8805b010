/*
 * Turns selector text into a Selector and tests HTML elements against it. Selector::parse runs a
 * SelectorParser once over the text and gets a list of alternatives, each a chain of compounds
 * with a combinator between neighbours. Matching runs from right to left: the last compound is
 * tested on the element itself, then parent() is followed upwards for the compounds before it. The
 * query functions walk the elements of a document or below a scope and keep those that match, so
 * text is parsed once per query, not once per element.
 */
#include "platform/html_selector.h"

#include <QSet>

#include <utility>

namespace tixo::html {

namespace {

// Code units from 0x80 up, U+00A0 among them, belong to identifiers and do not count as blanks. A
// digit may come first, so "#1a" parses.
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u'_' || c.unicode() >= 0x80; }
bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// A recursive descent over one cursor, i_. Each parse method leaves the cursor just past what it
// took; after a false, cursor and output are half done and the whole parse has to be given up. s_
// is a view, so the text must outlive the parser.
class SelectorParser {
 public:
  explicit SelectorParser(QStringView text) : s_(text) {}

  bool parse(std::vector<Selector::Complex>& out) {
    skipSpace();
    while (true) {
      Selector::Complex complex;
      // Text has to follow each comma: in "a," the second round finds no compound and the whole
      // list fails.
      if (!parseComplex(complex)) return false;
      out.push_back(std::move(complex));
      if (atEnd()) return true;
      if (peek() != u',') return false;
      ++i_;
      skipSpace();
    }
  }

 private:
  bool atEnd() const { return i_ >= s_.size(); }
  // The null QChar given at the end equals none of the characters it is compared with, so callers
  // can peek without asking atEnd() first.
  QChar peek() const { return atEnd() ? QChar() : s_[i_]; }
  bool skipSpace() {
    const qsizetype from = i_;
    while (!atEnd() && isSpace(s_[i_])) ++i_;
    return i_ > from;
  }

  // An identifier with backslash escapes of single characters.
  bool parseIdent(QString& out) {
    out.clear();
    while (!atEnd()) {
      const QChar c = s_[i_];
      // The character after a backslash is taken as it is, so ".a\.b" is the one class "a.b" and
      // not two classes. A backslash that ends the text is left unread, and the callers then fail
      // on it.
      if (c == u'\\' && i_ + 1 < s_.size()) {
        out += s_[i_ + 1];
        i_ += 2;
      } else if (isIdentChar(c)) {
        out += c;
        ++i_;
      } else {
        break;
      }
    }
    return !out.isEmpty();
  }

  bool parseQuoted(QString& out) {
    const QChar quote = s_[i_++];
    out.clear();
    while (!atEnd()) {
      const QChar c = s_[i_++];
      if (c == quote) return true;
      if (c == u'\\' && !atEnd()) {
        out += s_[i_++];
        continue;
      }
      out += c;
    }
    return false;  // unterminated
  }

  bool parseAttribute(Selector::AttributeTest& test) {
    ++i_;  // '['
    skipSpace();
    if (!parseIdent(test.name)) return false;
    test.name = test.name.toLower();
    skipSpace();
    if (peek() == u']') {
      ++i_;
      test.op = Selector::AttributeTest::Op::Exists;
      return true;
    }
    using Op = Selector::AttributeTest::Op;
    const QChar c = peek();
    if (c == u'=') {
      test.op = Op::Equals;
      ++i_;
    } else {
      // Two-character operators: in "[lang^=en]" the cursor is on "^" and the "=" is one further
      // on. peek() guards only the current character, hence the bound check here.
      if (i_ + 1 >= s_.size() || s_[i_ + 1] != u'=') return false;
      if (c == u'~')
        test.op = Op::Includes;
      else if (c == u'^')
        test.op = Op::Prefix;
      else if (c == u'$')
        test.op = Op::Suffix;
      else if (c == u'*')
        test.op = Op::Contains;
      else
        return false;
      i_ += 2;
    }
    skipSpace();
    if (peek() == u'"' || peek() == u'\'') {
      if (!parseQuoted(test.value)) return false;
    } else if (!parseIdent(test.value)) {
      return false;
    }
    skipSpace();
    if (peek() != u']') return false;
    ++i_;
    return true;
  }

  bool parseCompound(Selector::Compound& compound) {
    // Stays false when nothing was read, which is how an empty text, a doubled comma or a trailing
    // ">" becomes a parse failure.
    bool any = false;
    if (peek() == u'*') {
      ++i_;
      any = true;
    } else if (!atEnd() && isIdentChar(peek())) {
      if (!parseIdent(compound.tag)) return false;
      compound.tag = compound.tag.toLower();
      any = true;
    }
    while (!atEnd()) {
      const QChar c = peek();
      QString name;
      if (c == u'#') {
        ++i_;
        if (!parseIdent(name)) return false;
        compound.ids.append(name);
      } else if (c == u'.') {
        ++i_;
        if (!parseIdent(name)) return false;
        compound.classes.append(name);
      } else if (c == u'[') {
        Selector::AttributeTest test;
        if (!parseAttribute(test)) return false;
        compound.attributes.push_back(std::move(test));
      } else {
        break;
      }
      any = true;
    }
    return any;
  }

  bool parseComplex(Selector::Complex& complex) {
    while (true) {
      Selector::Compound compound;
      if (!parseCompound(compound)) return false;
      complex.compounds.push_back(std::move(compound));
      // Whether blanks were skipped must be remembered, since a blank is a combinator only when
      // neither the end, a comma nor ">" follows. "a > b" gives Child, "a b" gives Descendant, and
      // "a ~ b" takes the blank as Descendant but then fails because "~" starts no compound.
      const bool spaced = skipSpace();
      if (atEnd() || peek() == u',') return true;
      if (peek() == u'>') {
        ++i_;
        skipSpace();
        complex.combinators.push_back(Selector::Combinator::Child);
      } else if (spaced) {
        complex.combinators.push_back(Selector::Combinator::Descendant);
      } else {
        return false;  // a pseudo-class, a sibling combinator or stray text
      }
    }
  }

  QStringView s_;
  qsizetype i_ = 0;
};

bool attributeMatches(const Selector::AttributeTest& test, const HtmlElement& element) {
  using Op = Selector::AttributeTest::Op;
  const std::optional<QString> value = element.attribute(test.name);
  if (!value) return false;
  switch (test.op) {
    case Op::Exists:
      return true;
    case Op::Equals:
      return *value == test.value;
    case Op::Includes:
      // An empty value would be a prefix, suffix and part of every string, so here and in the next
      // three cases it matches nothing, as CSS has it.
      return !test.value.isEmpty() && spaceSeparatedWords(*value).contains(QStringView(test.value));
    case Op::Prefix:
      return !test.value.isEmpty() && value->startsWith(test.value);
    case Op::Suffix:
      return !test.value.isEmpty() && value->endsWith(test.value);
    case Op::Contains:
      return !test.value.isEmpty() && value->contains(test.value);
  }
  return false;
}

// Matches compounds[0..index] with compounds[index] at `element`. Pairs that
// failed once are remembered, so descendant combinators over deep trees
// cost no more than depth x compounds.
bool matchFrom(const Selector::Complex& complex, const HtmlElement& element, size_t index,
               QSet<std::pair<quintptr, size_t>>& failed) {
  if (failed.contains({element.identity(), index})) return false;
  bool ok = false;
  if (complex.compounds[index].matches(element)) {
    if (index == 0) {
      ok = true;
    } else if (complex.combinators[index - 1] == Selector::Combinator::Child) {
      const HtmlElement up = element.parent();
      ok = up && matchFrom(complex, up, index - 1, failed);
    } else {
      // The nearest fitting ancestor may be a dead end, so the climb goes on until the rest of the
      // chain fits too. For "div > p span", a p whose parent is not a div fails at index 1, and a
      // p further up is tried next.
      for (HtmlElement up = element.parent(); up && !ok; up = up.parent()) {
        ok = matchFrom(complex, up, index - 1, failed);
      }
    }
  }
  if (!ok) failed.insert({element.identity(), index});
  return ok;
}

}  // namespace

std::optional<Selector> Selector::parse(QStringView text) {
  Selector selector;
  SelectorParser parser(text);
  // On failure the alternatives read so far are dropped with the local selector. On success each
  // one holds at least one compound, which subjectTag() relies on when it calls back().
  if (!parser.parse(selector.alternatives_) || selector.alternatives_.empty()) return std::nullopt;
  return selector;
}

bool Selector::Compound::matches(const HtmlElement& element) const {
  if (element.isNull()) return false;
  if (!tag.isEmpty() && !element.hasTagName(tag)) return false;
  if (!ids.isEmpty()) {
    const QString id = element.id();
    // An element has one id, so "#a#b" can match nothing while "#a#a" works like "#a".
    for (const QString& wanted : ids) {
      if (id != wanted) return false;
    }
  }
  for (const QString& wanted : classes) {
    if (!element.hasClass(wanted)) return false;
  }
  for (const AttributeTest& test : attributes) {
    if (!attributeMatches(test, element)) return false;
  }
  return true;
}

bool Selector::Complex::matches(const HtmlElement& element) const {
  // Most elements fail at the last compound: they need no memo table.
  if (compounds.empty() || !compounds.back().matches(element)) return false;
  if (compounds.size() == 1) return true;
  QSet<std::pair<quintptr, size_t>> failed;
  return matchFrom(*this, element, compounds.size() - 1, failed);
}

QString Selector::subjectTag() const {
  QString tag;
  for (const Complex& complex : alternatives_) {
    const QString& last = complex.compounds.back().tag;
    // An alternative without a tag could match any element, so it ends the search for a common
    // one. "div p, li > p" gives "p"; "p, li" and "p, .x" give an empty string.
    if (last.isEmpty() || (!tag.isEmpty() && last != tag)) return {};
    tag = last;
  }
  return tag;
}

bool Selector::matches(const HtmlElement& element) const {
  for (const Complex& complex : alternatives_) {
    if (complex.matches(element)) return true;
  }
  return false;
}

// The scope limits only the results: compounds before the last may match the scope itself or
// ancestors above it. An element that fits several alternatives is listed once.
QList<HtmlElement> querySelectorAll(const HtmlElement& scope, const Selector& selector) {
  QList<HtmlElement> out;
  for (const HtmlElement& element : scope.descendants()) {
    if (selector.matches(element)) out.append(element);
  }
  return out;
}

QList<HtmlElement> querySelectorAll(const HtmlDocument& document, const Selector& selector) {
  QList<HtmlElement> out;
  for (const HtmlElement& element : document.elements()) {
    if (selector.matches(element)) out.append(element);
  }
  return out;
}

// Text that does not parse and text that matches nothing both give an empty list; a caller that
// must tell them apart calls Selector::parse itself.
QList<HtmlElement> querySelectorAll(const HtmlDocument& document, QStringView selector) {
  const std::optional<Selector> parsed = Selector::parse(selector);
  return parsed ? querySelectorAll(document, *parsed) : QList<HtmlElement>{};
}

QList<HtmlElement> querySelectorAll(const HtmlElement& scope, QStringView selector) {
  const std::optional<Selector> parsed = Selector::parse(selector);
  return parsed ? querySelectorAll(scope, *parsed) : QList<HtmlElement>{};
}

// Gathers all matches before taking the first, so it costs as much as querySelectorAll.
HtmlElement querySelector(const HtmlDocument& document, QStringView selector) {
  const QList<HtmlElement> all = querySelectorAll(document, selector);
  return all.isEmpty() ? HtmlElement() : all.first();
}

HtmlElement querySelector(const HtmlElement& scope, QStringView selector) {
  const QList<HtmlElement> all = querySelectorAll(scope, selector);
  return all.isEmpty() ? HtmlElement() : all.first();
}

}  // namespace tixo::html
