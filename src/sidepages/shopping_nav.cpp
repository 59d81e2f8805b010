#include "sidepages/shopping_nav.h"

#include "shell/navigator.h"

namespace tixo::sidepages::shopping {

ShoppingBase currentBase() {
  const QStringList names = tixo::shell::navigator().stackNames();
  if (names.isEmpty()) return {};
  return {names.last(), int(names.size())};
}

ShoppingBase baseOf(const QVariantMap& args) {
  return {args.value(QString::fromLatin1(kBaseNameKey)).toString(),
          args.value(QString::fromLatin1(kBaseDepthKey)).toInt()};
}

QVariantMap withBase(QVariantMap args, const ShoppingBase& base) {
  if (base.isKnown()) {
    args.insert(QString::fromLatin1(kBaseNameKey), base.name);
    args.insert(QString::fromLatin1(kBaseDepthKey), base.depth);
  }
  return args;
}

void open(const QString& page, const ShoppingBase& base, QVariantMap args) {
  tixo::shell::navigator().push(page, withBase(std::move(args), base));
}

void replace(const QString& page, const ShoppingBase& base, QVariantMap args) {
  tixo::shell::navigator().replace(page, withBase(std::move(args), base));
}

void openAlone(const QString& page, const ShoppingBase& base, QVariantMap args) {
  tixo::shell::Navigator& nav = tixo::shell::navigator();
  const QStringList names = nav.stackNames();
  const bool baseHolds = base.isKnown() && names.size() >= base.depth && names[base.depth - 1] == base.name;
  if (baseHolds) {
    while (nav.stackNames().size() > base.depth) {
      const qsizetype before = nav.stackNames().size();
      nav.pop();
      if (nav.stackNames().size() == before) break;
    }
  }
  nav.push(page, withBase(std::move(args), base));
}

void closePage() { tixo::shell::navigator().pop(); }

}  // namespace tixo::sidepages::shopping
