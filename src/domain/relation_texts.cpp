/*
 * Builds the relation lines by looking up a localized label and putting the name where the label
 * has {name}. The counted forms name one person and count the rest.
 */
#include "domain/relation_texts.h"

#include "foundation/labels.h"

namespace tixo::domain::relation_texts {

namespace {

QString named(const char* key, const QString& name) {
  QString text = getLocalizedLabel(QString::fromLatin1(key));
  text.replace(QStringLiteral("{name}"), name);
  return text;
}

QString countedNamed(const char* key, const QString& name, qsizetype n) {
  QString text = getCountedLabel(QString::fromLatin1(key), n);
  text.replace(QStringLiteral("{name}"), name);
  return text;
}

}  // namespace

QString guardianOf(const QString& names) { return named("guardian_of", names); }

QString familyOf(const QString& names) { return named("family_of", names); }

QString guardianOfStudents(const QString& first, qsizetype count) {
  // A count of zero or less also takes the plain form, so the counted label never gets a number
  // below 1.
  if (count <= 1) return guardianOf(first);
  return countedNamed("guardian_of_others", first, count - 1);
}

QString linkedUserOf(const QString& first, qsizetype count) {
  if (count <= 1) return named("linked_user_of", first);
  return countedNamed("linked_user_of_others", first, count - 1);
}

QString guardianTitleSuffix() {
  return QStringLiteral(" - ") + getLocalizedLabel(QStringLiteral("guardian"));
}

}  // namespace tixo::domain::relation_texts
