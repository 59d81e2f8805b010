#include "models/group_type.h"

#include "models/record_error.h"

namespace {

struct TypeRow {
  GroupType type;
  std::string_view name;
  std::string_view extraCode;  // a second server code, empty when none
};

// Table order decides the first match of fromServerCode.
constexpr std::array<TypeRow, 12> kRows = {{
    {GroupType::SCH_ELEMENTARY, "SCH_ELEMENTARY", {}},
    {GroupType::SCH_MIDDLE, "SCH_MIDDLE", {}},
    {GroupType::SCH_HIGH, "SCH_HIGH", {}},
    {GroupType::SCH_ALTERNATIVE, "SCH_ALTERNATIVE", {}},
    {GroupType::SCH_UNIVERSITY, "SCH_UNIVERSITY", {}},
    {GroupType::SCH_INTERNATIONAL, "SCH_INTERNATIONAL", {}},
    // Older servers still send the academy kind under its school-style code.
    {GroupType::EDU_ACADEMY, "EDU_ACADEMY", "SCH_ACADEMY"},
    {GroupType::CORP, "CORP", {}},
    {GroupType::CHURCH, "CHURCH", {}},
    {GroupType::COMMUNITY, "COMMUNITY", {}},
    {GroupType::FAMILY, "FAMILY", {}},
    // "default" is what a group without a chosen kind carries.
    {GroupType::UNDEFINED, "UNDEFINED", "default"},
}};

const TypeRow& rowOf(GroupType type) {
  const auto index = static_cast<std::size_t>(type);
  if (index < kRows.size()) return kRows[index];
  return kRows.back();
}

}  // namespace

namespace tixo::models::group_type {

std::string_view name(GroupType type) { return rowOf(type).name; }

QString nameText(GroupType type) {
  const std::string_view n = name(type);
  return QString::fromLatin1(n.data(), qsizetype(n.size()));
}

QString toString(GroupType type) { return QStringLiteral("GroupType.") + nameText(type); }

bool isSchoolOrAcademy(GroupType type) {
  switch (type) {
    case GroupType::SCH_ELEMENTARY:
    case GroupType::SCH_MIDDLE:
    case GroupType::SCH_HIGH:
    case GroupType::SCH_ALTERNATIVE:
    case GroupType::SCH_UNIVERSITY:
    case GroupType::SCH_INTERNATIONAL:
    case GroupType::EDU_ACADEMY:
      return true;
    case GroupType::CORP:
    case GroupType::CHURCH:
    case GroupType::COMMUNITY:
    case GroupType::FAMILY:
    case GroupType::UNDEFINED:
      return false;
  }
  return false;
}

}  // namespace tixo::models::group_type

std::array<std::string_view, 2> GroupTypeConverter::serverCodes(GroupType type) {
  const TypeRow& row = rowOf(type);
  if (row.type == GroupType::EDU_ACADEMY) return {row.extraCode, row.name};  // as the server table lists them
  return {row.name, row.extraCode};
}

GroupType GroupTypeConverter::fromServerCode(const QString& code) {
  const QByteArray trimmed = code.trimmed().toUtf8();
  const std::string_view c(trimmed.constData(), std::size_t(trimmed.size()));
  for (const TypeRow& row : kRows) {
    for (const std::string_view candidate : serverCodes(row.type)) {
      if (!candidate.empty() && candidate == c) return row.type;
    }
  }
  throw tixo::RecordError("Invalid group type code: " + code.toStdString());
}
