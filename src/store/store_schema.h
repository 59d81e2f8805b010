#pragma once
// The fixed list of the cache's tables and columns.
//
// Every table, column and ORDER BY text that reaches an SQL statement comes
// from this list: callers name them, the store looks them up here and writes
// the list's own spelling into the statement. Values are always bound.

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tixo::store {

// The file and its schema version (kept in PRAGMA user_version).
inline constexpr const char* kDatabaseFileName = "kestil.db";
inline constexpr int kSchemaVersion = 261002;

struct ColumnDef {
  const char* name;  // spelling used in statements and in rows read back
  const char* declaration;
};

struct TableDef {
  const char* name;
  std::vector<ColumnDef> columns;
  // The INTEGER PRIMARY KEY column, if any: keys written to it must be integers.
  const char* integerKey = nullptr;
};

namespace table {
inline constexpr const char* navigation = "veko_navigation";
inline constexpr const char* badge = "veko_badge";
inline constexpr const char* room = "veko_room";
inline constexpr const char* user = "veko_user";
inline constexpr const char* messagepool = "veko_messagepool";
inline constexpr const char* boxpool = "veko_boxpool";
inline constexpr const char* boxresponsepool = "veko_boxresponsepool";
inline constexpr const char* userpool = "veko_userpool";
inline constexpr const char* schedulepool = "veko_schedulepool";
inline constexpr const char* emotionpool = "veko_emotionpool";
inline constexpr const char* edrmainpool = "veko_edrmainpool";
inline constexpr const char* edrtabpool = "veko_edrtabpool";
inline constexpr const char* edrsectionpool = "veko_edrsectionpool";
inline constexpr const char* edractivitypool = "veko_edractivitypool";
inline constexpr const char* edractivitycontentpool = "veko_edractivitycontentpool";
inline constexpr const char* edrpermissionpool = "veko_edrpermissionpool";
inline constexpr const char* edruserpool = "veko_edruserpool";
inline constexpr const char* edrfinalpool = "veko_edrfinalpool";
}  // namespace table

// All eighteen tables.
const std::vector<TableDef>& allTables();

// Looks a table up by name (ASCII case-insensitive, as SQLite names are).
const TableDef* findTable(std::string_view name);
inline const TableDef* findTable(const QString& name) {
  return findTable(std::string_view(name.toStdString()));
}

// Looks a column of the table up by name (ASCII case-insensitive).
const ColumnDef* findColumn(const TableDef& table, std::string_view name);

// "CREATE TABLE [IF NOT EXISTS] name (col decl, ...)".
std::string createTableSql(const TableDef& table, bool ifNotExists);

// The trigger that keeps veko_userpool.modifyDate current.
std::string userPoolTriggerSql(bool ifNotExists);

// Rebuilds an ORDER BY text from the list: comma-separated terms, each a
// column of the table optionally followed by ASC or DESC. Anything else (an
// unknown column, a second word, punctuation) gives nothing: the read is
// refused rather than executed.
std::optional<std::string> canonicalOrderBy(const TableDef& table, const QString& orderBy);

// A key that an INTEGER PRIMARY KEY column accepts as it stands: an integer
// value, or a text of an optional sign and decimal digits within 64 bits.
// Other texts ("temporary_code_…", "", "null") would fail a whole
// multi-row statement with a datatype mismatch.
bool isIntegerText(std::string_view text, long long* value = nullptr);

}  // namespace tixo::store
