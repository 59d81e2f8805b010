/*
 * Decodes a form body once into an ordered list of name and value pairs; the lookups then scan
 * that list, so repeated names stay countable while the single-value readers take the last one.
 */
#include "http/form_body.h"

namespace tixo::server {

namespace {

QString decodePart(QByteArrayView part) {
  QByteArray bytes = part.toByteArray();
  // Must come before the percent decoding, so that an escaped plus survives: "a%2Bb+c" reads as
  // "a+b c".
  bytes.replace('+', ' ');
  return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

}  // namespace

FormBody FormBody::parse(QByteArrayView body) {
  FormBody form;
  qsizetype start = 0;
  // When start equals the size, the last pass sees an empty field and adds nothing, as for an
  // empty body or a trailing "&".
  while (start <= body.size()) {
    qsizetype end = body.indexOf('&', start);
    if (end < 0) end = body.size();
    const QByteArrayView field = body.sliced(start, end - start);
    start = end + 1;
    if (field.isEmpty()) continue;
    const qsizetype eq = field.indexOf('=');
    const QString name = decodePart(eq < 0 ? field : field.first(eq));
    if (name.isEmpty()) continue;
    // The literal is empty but not null, which keeps a bare name distinct from an absent one in
    // value().
    form.fields_.append({name, eq < 0 ? QStringLiteral("") : decodePart(field.sliced(eq + 1))});
  }
  return form;
}

bool FormBody::contains(QStringView name) const { return count(name) > 0; }

int FormBody::count(QStringView name) const {
  int n = 0;
  for (const Field& field : fields_) n += field.first == name ? 1 : 0;
  return n;
}

QString FormBody::value(QStringView name) const {
  for (auto it = fields_.crbegin(); it != fields_.crend(); ++it)
    if (it->first == name) return it->second;
  return QString();
}

QString FormBody::value(QStringView name, const QString& fallback) const {
  for (auto it = fields_.crbegin(); it != fields_.crend(); ++it)
    if (it->first == name) return it->second;
  return fallback;
}

QHash<QString, QString> FormBody::toHash() const {
  QHash<QString, QString> out;
  out.reserve(fields_.size());
  for (const Field& field : fields_) out.insert(field.first, field.second);
  return out;
}

}  // namespace tixo::server
