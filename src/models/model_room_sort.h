#pragma once
// The school order of member lists, used by every list that shows members:
// students ("2") first, then teachers and staff ("1"), then associates
// ("3"), then everyone else; within a kind by grade, class and number as
// integers (missing or non-numeric values last), then department, duty,
// subject and name as texts (UTF-16 code units, no collation, no case
// folding).
//
// sortListByUser sorts any element kind through a function that yields the
// element's User (room members, tree entries); sortUsersByType sorts User
// records by a chosen kind. Both return a new list and leave the given one
// as it was.

#include "models/model_user.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

// The kinds of member sort.
enum class UserSortType { defaultType, name };

namespace tixo::models::model_room {

// "UserSortType." followed by the value name.
QString toString(UserSortType type);

// Rank of a user type: "2" -> 1, "1" -> 2, "3" -> 3, anything else -> 4.
int userTypePriority(const QString& userType);

// Members without a grade, class or number sort after those with one.
inline constexpr std::int64_t kMissingNumberKey = 9999;
// A decimal integer (optional sign, surrounding white space allowed) gives
// its value; the empty text and any other text give kMissingNumberKey.
std::int64_t safeParse(const QString& text);

// The precomputed keys of one member, so that a sort reads each member once.
struct MemberSortKey {
  int typeRank = 4;
  std::int64_t grade = kMissingNumberKey;
  std::int64_t classNo = kMissingNumberKey;
  std::int64_t number = kMissingNumberKey;
  const User* user = nullptr;  // texts are compared in place

  static MemberSortKey of(const User& user);
};
// The member order: true when a comes before b.
bool memberOrderLess(const MemberSortKey& a, const MemberSortKey& b);
bool memberOrderLess(const User& a, const User& b);

namespace sort_detail {
inline const User& emptyUser() {
  static const User kEmpty;
  return kEmpty;
}
inline const User& userRef(const User& u) { return u; }
inline const User& userRef(const User* u) { return u ? *u : emptyUser(); }
inline const User& userRef(const UserPtr& u) { return u ? *u : emptyUser(); }
inline const User& userRef(const UserPtr* u) { return u ? userRef(*u) : emptyUser(); }
}  // namespace sort_detail

// A new list of the same elements in the member order. getUser maps an
// element to its User (a User, a UserPtr or a User*, by value or by
// reference); it is called once per element. Elements with equal keys keep
// their relative order.
template <typename T, typename GetUser>
QList<T> sortListByUser(const QList<T>& list, GetUser&& getUser) {
  using Result = std::invoke_result_t<GetUser&, const T&>;
  // References are held as pointers; values are kept alive until the end,
  // since the keys point into them.
  constexpr bool kByRef = std::is_lvalue_reference_v<Result>;
  using Held =
      std::conditional_t<kByRef, const std::remove_reference_t<Result>*, std::remove_cvref_t<Result>>;
  struct Entry {
    MemberSortKey key;
    qsizetype index;
  };
  std::vector<Held> held;
  held.reserve(std::size_t(list.size()));
  for (const T& element : list) {
    if constexpr (kByRef) {
      held.push_back(&getUser(element));
    } else {
      held.push_back(getUser(element));
    }
  }
  std::vector<Entry> entries;
  entries.reserve(held.size());
  for (std::size_t i = 0; i < held.size(); ++i) {
    entries.push_back({MemberSortKey::of(sort_detail::userRef(held[i])), qsizetype(i)});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return memberOrderLess(a.key, b.key); });
  QList<T> out;
  out.reserve(list.size());
  for (const Entry& e : entries) out.push_back(list[e.index]);
  return out;
}

// A new list of the same records, sorted by kind: the member order, or the
// name alone.
QList<UserPtr> sortUsersByType(const QList<UserPtr>& users, UserSortType type = UserSortType::defaultType);

}  // namespace tixo::models::model_room
