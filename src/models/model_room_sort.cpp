/*
 * Puts users in order by reducing each one to a key of four integers plus a pointer to the record,
 * then comparing keys. The integers decide first, and the record's texts are read only on a tie.
 * The default sort goes through the header's sortListByUser template, while the name sort compares
 * the records directly; both are stable.
 */
#include "models/model_room_sort.h"

#include <QHash>

#include <limits>

namespace tixo::models::model_room {

QString toString(UserSortType type) {
  switch (type) {
    case UserSortType::defaultType:
      return QStringLiteral("UserSortType.defaultType");
    case UserSortType::name:
      return QStringLiteral("UserSortType.name");
  }
  return QStringLiteral("UserSortType.defaultType");
}

int userTypePriority(const QString& userType) {
  // Students first, then teachers and staff, then associates; every other
  // type after them.
  static const QHash<QString, int> kRanks = {
      {QStringLiteral("2"), 1},
      {QStringLiteral("1"), 2},
      {QStringLiteral("3"), 3},
  };
  return kRanks.value(userType, 4);
}

// Reads the digits by hand: "12" runs 0, -1, -12 and is negated at the end, while "-12" is
// returned as accumulated. A lone sign or a stray character such as in "3a" gives
// kMissingNumberKey.
std::int64_t safeParse(const QString& text) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
    negative = t[i] == QLatin1Char('-');
    ++i;
  }
  if (i == t.size()) return kMissingNumberKey;
  // Accumulate as a negative number so that the most negative value fits.
  std::int64_t value = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c < u'0' || c > u'9') return kMissingNumberKey;
    const int digit = c - u'0';
    // Tested before multiplying, since signed overflow is undefined. Division truncates toward
    // zero, so the limit is exact: a last digit 8 may still reach kMin, a 9 may not.
    if (value < (kMin + digit) / 10) return kMissingNumberKey;  // beyond 64 bits
    value = value * 10 - digit;
  }
  if (!negative) {
    // kMin has no positive counterpart in 64 bits, so negating it would overflow.
    if (value == kMin) return kMissingNumberKey;
    return -value;
  }
  return value;
}

// The key borrows the user by address, so the user must outlive it.
MemberSortKey MemberSortKey::of(const User& user) {
  MemberSortKey k;
  k.typeRank = userTypePriority(user.userType);
  k.grade = safeParse(user.userGrade);
  k.classNo = safeParse(user.userClass);
  k.number = safeParse(user.userNumber);
  k.user = &user;
  return k;
}

bool memberOrderLess(const MemberSortKey& a, const MemberSortKey& b) {
  if (a.typeRank != b.typeRank) return a.typeRank < b.typeRank;
  // Compared as integers, grade 2 comes before grade 10; as texts "10" would come first.
  if (a.grade != b.grade) return a.grade < b.grade;
  if (a.classNo != b.classNo) return a.classNo < b.classNo;
  if (a.number != b.number) return a.number < b.number;
  // QString's comparison is by UTF-16 code units, with no collation.
  const User& ua = *a.user;
  const User& ub = *b.user;
  if (int c = QString::compare(ua.userDept, ub.userDept); c != 0) return c < 0;
  if (int c = QString::compare(ua.userDuty, ub.userDuty); c != 0) return c < 0;
  if (int c = QString::compare(ua.userSubject, ub.userSubject); c != 0) return c < 0;
  return QString::compare(ua.userName, ub.userName) < 0;
}

bool memberOrderLess(const User& a, const User& b) {
  return memberOrderLess(MemberSortKey::of(a), MemberSortKey::of(b));
}

QList<UserPtr> sortUsersByType(const QList<UserPtr>& users, UserSortType type) {
  if (type == UserSortType::defaultType) {
    // The explicit reference return type makes sortListByUser hold pointers into users instead of
    // copying each shared pointer.
    return sortListByUser(users, [](const UserPtr& u) -> const UserPtr& { return u; });
  }
  QList<UserPtr> out = users;
  std::stable_sort(out.begin(), out.end(), [](const UserPtr& a, const UserPtr& b) {
    return QString::compare(sort_detail::userRef(a).userName, sort_detail::userRef(b).userName) < 0;
  });
  return out;
}

}  // namespace tixo::models::model_room
