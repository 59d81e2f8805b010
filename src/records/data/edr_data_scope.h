#pragma once
// EdrDataScope: the kinds of school-record data. Their names are the
// `updatescope` words of the record task the socket carries.

#include <QString>

#include <array>
#include <optional>

// The school-record data kinds; their names are the `updatescope` words.
enum class EdrDataScope {
  EDR_MAIN,
  EDR_TAB,
  EDR_SECTION,
  EDR_ACTIVITY,
  EDR_ACTIVITY_CONTENT,
  EDR_FINAL,
  EDR_PERMISSION,
  EDR_USER,
};

namespace tixo::records::edr_data_scope {

// Every kind, in declaration order.
inline constexpr std::array<EdrDataScope, 8> kAll = {
    EdrDataScope::EDR_MAIN,
    EdrDataScope::EDR_TAB,
    EdrDataScope::EDR_SECTION,
    EdrDataScope::EDR_ACTIVITY,
    EdrDataScope::EDR_ACTIVITY_CONTENT,
    EdrDataScope::EDR_FINAL,
    EdrDataScope::EDR_PERMISSION,
    EdrDataScope::EDR_USER,
};

// "EDR_MAIN", "EDR_TAB", ...
QString name(EdrDataScope scope);
// The kind of an `updatescope` word; none for any other text.
std::optional<EdrDataScope> fromName(const QString& word);

}  // namespace tixo::records::edr_data_scope
