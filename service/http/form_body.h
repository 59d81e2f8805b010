#pragma once
// The fields of an application/x-www-form-urlencoded body, read one way for
// every route and for the checks that run before it.
//
// The body splits at "&" into fields and each field at its first "=" into a
// name and a value; "+" stands for a blank; percent escapes are decoded after
// the split, so an escaped "=" or "&" belongs to the text it is in. A field
// without "=" is a name with the empty value; a field with an empty name is
// dropped. Texts are UTF-8 (a malformed sequence reads as U+FFFD).

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace tixo::server {

class FormBody {
 public:
  using Field = std::pair<QString, QString>;

  FormBody() = default;
  static FormBody parse(QByteArrayView body);

  // Every field in the order of the body, repeated names included.
  const QList<Field>& fields() const { return fields_; }
  bool isEmpty() const { return fields_.isEmpty(); }

  bool contains(QStringView name) const;
  // How often the body names the field.
  int count(QStringView name) const;
  // The value of the last field of that name; a null text when absent.
  QString value(QStringView name) const;
  QString value(QStringView name, const QString& fallback) const;
  // Name to value, the last of equal names winning.
  QHash<QString, QString> toHash() const;

 private:
  QList<Field> fields_;
};

}  // namespace tixo::server
