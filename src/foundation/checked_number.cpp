/*
 * Turns JSON numbers and decimal texts into int, with none for whatever does not fit.
 */
#include "foundation/checked_number.h"

#include <QString>

namespace tixo {

std::optional<int> checkedInt(const Json& value) noexcept {
  // Unsigned comes first because is_number_integer is true for unsigned values too: read as int64,
  // 2^64 - 1 would turn into -1 and pass the range check.
  if (value.is_number_unsigned()) return checkedInteger<int>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return checkedInteger<int>(value.get<std::int64_t>());
  if (value.is_number_float()) return checkedInteger<int>(value.get<double>());
  return std::nullopt;
}

bool isWholeNumberText(QStringView text) noexcept {
  text = text.trimmed();
  if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) text = text.mid(1);
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

std::optional<int> checkedInt(QStringView text) noexcept {
  if (!isWholeNumberText(text)) return std::nullopt;
  bool ok = false;
  // "2147483648" is whole number text, yet toInt fails on it.
  const int n = text.trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return n;
}

}  // namespace tixo
