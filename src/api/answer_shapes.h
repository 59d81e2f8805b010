#pragma once
// Shape checks of 200 answers shared by the endpoint families: an answer of the
// wrong shape fails the operation with HttpAnswerError toward its caller. The
// families throw only what these build, so the texts keep one form.

#include "api/http_types.h"
#include "foundation/json_view.h"

#include <QList>
#include <QString>

namespace tixo::api::answer_shapes {

// The failure of the named operation: "<name>(): <what>".
inline HttpAnswerError wrongShape(const QString& name, const char* what) {
  return HttpAnswerError(name + QStringLiteral("(): ") + QString::fromLatin1(what));
}

// A failure whose text stands as it is (the reads that name no operation).
inline HttpAnswerError wrongShape(const QString& what) { return HttpAnswerError(what); }

// A body, or a member that must hold a JSON text, that is not JSON at all.
inline HttpAnswerError notJson(const QString& error) {
  return HttpAnswerError(QStringLiteral("FormatException: ") + error);
}

// The list a 200 answer must be; throws when it is anything else.
inline JsonView requireList(const JsonDocument& doc, const QString& name) {
  const JsonView root = doc.root();
  if (!root.isList()) throw wrongShape(name, "the answer is not a JSON list");
  return root;
}

// Each element of a list answer, a map, read by the record's reader.
template <typename Record, typename Reader>
QList<Record> recordsOf(JsonView list, const QString& name, Reader read,
                        const char* what = "an element of the answer is not a JSON object") {
  QList<Record> out;
  out.reserve(qsizetype(list.size()));
  for (JsonView item : list.items()) {
    if (!item.isMap()) throw wrongShape(name, what);
    out.append(read(item));
  }
  return out;
}

}  // namespace tixo::api::answer_shapes
