#pragma once
// EdrDataScope: the kinds of school-record data. Their names are the
// `updatescope` words of the record task the socket carries. The enumeration
// itself is declared with the socket senders, which were built first; this
// header is the record layer's name for it and adds the word conversions.

#include "socket/socket_signal_senders.h"

#include <QString>

#include <array>
#include <optional>

namespace edr_data_scope {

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

}  // namespace edr_data_scope
