#pragma once
// StringIntern: one shared QString per distinct text.
//
// Records read in bulk (the message cache at start-up) repeat the same few
// texts over and over: room and user codes, sender names, picture codes.
// QString is implicitly shared, so handing out the same instance for equal
// texts keeps one copy of each in memory instead of one per record.
//
// A table is used from one thread at a time; a bulk reader on several
// threads gives each its own.

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tixo {

class StringIntern {
 public:
  // The shared QString of a UTF-8 text; decoded only the first time.
  QString fromUtf8(std::string_view utf8);
  // The shared instance equal to text (text itself the first time).
  QString intern(const QString& text);

  std::size_t size() const { return map_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, QString, Hash, std::equal_to<>> map_;
};

}  // namespace tixo
