#pragma once
// The typed arguments of a named screen.
//
// Every screen the navigator opens by name has one struct for its
// arguments: the screen's name (kScreen), the fields, and the key each field
// travels under in the navigator's argument map (fields(), written once).
// A caller fills the struct and pushes it; the screen's factory is handed
// the same struct read back from the map. So a caller can only pass what
// the screen reads, and a key spelt differently on the two sides cannot
// exist:
//
//   struct MediaViewerArgs {
//     static constexpr char kScreen[] = "MediaViewer";
//     MediaItems items;
//     int start = 0;
//     static constexpr auto fields() {
//       return std::tuple{requiredArg("items", &MediaViewerArgs::items),
//                         arg("start", &MediaViewerArgs::start)};
//     }
//   };
//
//   navigator().push(MediaViewerArgs{.items = items, .start = 2});
//   registerScreen<MediaViewerArgs>([](const MediaViewerArgs& a) { return new MediaViewer(a.items, a.start);
//   });
//
// A required field must be in the map, of its type and not blank (a null
// pointer, an empty function, text or list). An optional field keeps its
// default when absent; present, it must be of its type. std::optional
// fields are written only when set. Reading reports why it failed.
//
// The structs live in each screen family's small public header
// (<family>/<family>_routes.h), which callers include instead of the
// screen's own.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

namespace tixo::shell {

// One field: its key, the member and whether the screen needs it.
template <typename Owner, typename T>
struct ArgField {
  const char* key;
  T Owner::*member;
  bool required;
};

template <typename Owner, typename T>
constexpr ArgField<Owner, T> arg(const char* key, T Owner::*member) {
  return {key, member, false};
}

template <typename Owner, typename T>
constexpr ArgField<Owner, T> requiredArg(const char* key, T Owner::*member) {
  return {key, member, true};
}

// A screen's argument struct: a name and a field list.
template <typename A>
concept ScreenArgs = requires {
  { A::kScreen[0] } -> std::convertible_to<char>;
  A::fields();
};

namespace args_detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsFunction : std::false_type {};
template <typename R, typename... P>
struct IsFunction<std::function<R(P...)>> : std::true_type {};

template <typename T>
bool isBlank(const T& value) {
  if constexpr (std::is_pointer_v<T>) {
    return value == nullptr;
  } else if constexpr (requires {
                         value.get();
                         value == nullptr;
                       }) {
    return value == nullptr;  // smart pointers
  } else if constexpr (IsFunction<T>::value) {
    return !value;
  } else if constexpr (requires { value.isEmpty(); }) {
    return value.isEmpty();  // texts and lists
  } else {
    return false;
  }
}

// Plain values whose QVariant conversions are exact (a text "2" is the
// number 2); every other type must arrive as itself.
template <typename T>
constexpr bool kConvertible = std::is_arithmetic_v<T> || std::is_same_v<T, QString> ||
                              std::is_same_v<T, QStringList> || std::is_same_v<T, QByteArray>;

template <typename T>
std::optional<T> readValue(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<T>()) return v.value<T>();
  if constexpr (kConvertible<T>) {
    QVariant copy = v;
    if (copy.isValid() && copy.convert(QMetaType::fromType<T>())) return copy.value<T>();
  }
  return std::nullopt;
}

inline QString typeName(const QVariant& v) {
  return v.isValid() ? QString::fromLatin1(v.metaType().name()) : QStringLiteral("nothing");
}

template <typename Owner, typename T>
void writeField(QVariantMap& map, const Owner& owner, const ArgField<Owner, T>& field) {
  const T& value = owner.*(field.member);
  if constexpr (IsOptional<T>::value) {
    if (value) map.insert(QString::fromLatin1(field.key), QVariant::fromValue(*value));
  } else {
    map.insert(QString::fromLatin1(field.key), QVariant::fromValue(value));
  }
}

template <typename Owner, typename T>
bool readField(const QVariantMap& map, Owner& owner, const ArgField<Owner, T>& field, QString* why) {
  const QString key = QString::fromLatin1(field.key);
  const auto it = map.constFind(key);
  const auto fail = [&](const QString& text) {
    if (why) *why = key + QStringLiteral(": ") + text;
    return false;
  };
  if (it == map.cend()) return field.required ? fail(QStringLiteral("missing")) : true;
  if constexpr (IsOptional<T>::value) {
    using V = typename T::value_type;
    std::optional<V> read = readValue<V>(*it);
    if (!read) return fail(QStringLiteral("holds ") + typeName(*it));
    if (field.required && isBlank(*read)) return fail(QStringLiteral("blank"));
    owner.*(field.member) = std::move(*read);
  } else {
    std::optional<T> read = readValue<T>(*it);
    if (!read) return fail(QStringLiteral("holds ") + typeName(*it));
    if (field.required && isBlank(*read)) return fail(QStringLiteral("blank"));
    owner.*(field.member) = std::move(*read);
  }
  return true;
}

}  // namespace args_detail

// The map a screen's arguments travel in.
template <ScreenArgs A>
QVariantMap writeArgs(const A& args) {
  QVariantMap map;
  std::apply([&](const auto&... field) { (args_detail::writeField(map, args, field), ...); }, A::fields());
  return map;
}

// The arguments read back, or nothing (with the reason in why) when a field
// does not read.
template <ScreenArgs A>
std::optional<A> readArgs(const QVariantMap& map, QString* why = nullptr) {
  A args{};
  bool ok = true;
  std::apply([&](const auto&... field) { ((ok = ok && args_detail::readField(map, args, field, why)), ...); },
             A::fields());
  if (!ok) return std::nullopt;
  return args;
}

// The name of the screen the arguments open.
template <ScreenArgs A>
QString screenName() {
  return QString::fromLatin1(A::kScreen);
}

}  // namespace tixo::shell
