/*
 * Reads a numbered template from the embedded resources on first request and hands out the same
 * list afterwards. A missing or unreadable resource is logged and gives an empty list.
 */
#include "box/editor/box_templates.h"

#include "foundation/debug_channels.h"
#include "foundation/json_view.h"

#include <QFile>

#include <array>
#include <exception>
#include <optional>

namespace tixo::box::saved_data {

namespace {

QList<tixo::Json> readTemplate(int n) {
  QFile file(QStringLiteral(":/box_templates/stored_data%1.json").arg(n));
  QList<tixo::Json> items;
  if (!file.open(QIODevice::ReadOnly)) {
    tixoDebugPrint(QStringLiteral("stored_data%1: the resource is missing").arg(n));
    return items;
  }
  try {
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(file.readAll().toStdString());
    for (tixo::JsonView item : doc.root().items()) items.append(item.toJson());
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("stored_data%1: ").arg(n) + QString::fromUtf8(e.what()));
    // Drops items read before the failure, so a template is complete or empty.
    items.clear();
  }
  return items;
}

}  // namespace

const QList<tixo::Json>& storedData(int n) {
  static std::array<std::optional<QList<tixo::Json>>, kTemplateCount> templates;
  // Static because the function returns a reference.
  static const QList<tixo::Json> none;
  if (n < 1 || n > kTemplateCount) return none;
  std::optional<QList<tixo::Json>>& slot = templates[std::size_t(n - 1)];
  // The optional tells "not read yet" from "read but empty", so a failed read is not tried again.
  if (!slot) slot = readTemplate(n);
  return *slot;
}

}  // namespace tixo::box::saved_data
