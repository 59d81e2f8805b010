/*
 * Builds the cache's table list once and answers the lookups that turn a caller's text into the
 * list's own names. findTable() and findColumn() return pointers into that list, and
 * createTableSql() and canonicalOrderBy() write only spellings taken from it into the SQL text.
 * isIntegerText() stands apart: it decides whether a key's text can go into an integer key column.
 * Nothing here opens or changes a database.
 */
#include "store/store_schema.h"

#include <QStringList>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tixo::store {
namespace {

// Comparing the sizes first also keeps std::equal from reading past the end of b. The casts are
// needed because std::tolower is undefined for a negative char, which a byte of UTF-8 text can be.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// These tables have text keys, so integerKey stays null and their rows are not filtered for
// integer keys before a batch write.
TableDef recordPool(const char* name, const char* key) {
  return TableDef{name, {{key, "TEXT PRIMARY KEY"}, {"data", "TEXT NOT NULL"}}, nullptr};
}

// The third value of an entry must name the column declared INTEGER PRIMARY KEY, or be null if
// there is none. Batch writes filter keys by it and reads in parts split the table by it, so it
// has to change together with the declaration.
std::vector<TableDef> buildTables() {
  std::vector<TableDef> t;
  t.push_back({table::navigation, {{"id", "INTEGER PRIMARY KEY"}, {"roomcode", "TEXT NOT NULL"}}, "id"});
  t.push_back({table::badge, {{"id", "INTEGER PRIMARY KEY"}, {"count", "INTEGER NOT NULL"}}, "id"});
  t.push_back({table::room,
               {{"roomcode", "INTEGER PRIMARY KEY"},
                {"type", "TEXT NOT NULL"},
                {"lastread", "TEXT NOT NULL"},
                {"data", "TEXT NOT NULL"},
                {"state", "TEXT NOT NULL"}},
               "roomcode"});
  // No column is declared a key here, so the table itself does not keep usercode unique.
  t.push_back({table::user, {{"usercode", "TEXT NOT NULL"}, {"data", "TEXT NOT NULL"}}, nullptr});
  t.push_back({table::messagepool,
               {{"msgcode", "INTEGER PRIMARY KEY"},
                {"roomcode", "TEXT NOT NULL"},
                {"type", "TEXT NOT NULL"},
                {"data", "TEXT NOT NULL"}},
               "msgcode"});
  t.push_back({table::boxpool,
               {{"boxcode", "INTEGER PRIMARY KEY"},
                {"groupcode", "TEXT NOT NULL"},
                {"usercode", "TEXT NOT NULL"},
                {"type", "TEXT NOT NULL"},
                {"data", "TEXT NOT NULL"}},
               "boxcode"});
  t.push_back({table::boxresponsepool,
               {{"responsecode", "INTEGER PRIMARY KEY"},
                {"boxcode", "INTEGER NOT NULL"},
                {"groupcode", "TEXT NOT NULL"},
                {"usercode", "TEXT NOT NULL"},
                {"data", "TEXT NOT NULL"}},
               "responsecode"});
  t.push_back({table::userpool,
               {{"usercode", "TEXT NOT NULL"},
                {"data", "TEXT NOT NULL"},
                {"insertDate", "DATETIME DEFAULT CURRENT_TIMESTAMP"},
                {"modifyDate", "DATETIME DEFAULT CURRENT_TIMESTAMP"}},
               nullptr});
  for (const char* name : {table::schedulepool, table::emotionpool}) {
    t.push_back({name,
                 {{"code", "INTEGER PRIMARY KEY"},
                  {"data", "TEXT NOT NULL"},
                  {"modifydate", "DATETIME DEFAULT CURRENT_TIMESTAMP"}},
                 "code"});
  }
  t.push_back(recordPool(table::edrmainpool, "edrcode"));
  t.push_back(recordPool(table::edrtabpool, "edrtabcode"));
  t.push_back(recordPool(table::edrsectionpool, "edrsectioncode"));
  t.push_back(recordPool(table::edractivitypool, "edractivitycode"));
  t.push_back(recordPool(table::edractivitycontentpool, "edractivitycontentcode"));
  t.push_back(recordPool(table::edrpermissionpool, "edrpermissioncode"));
  t.push_back(recordPool(table::edruserpool, "edrusercode"));
  t.push_back(recordPool(table::edrfinalpool, "edrfinalcode"));
  return t;
}

}  // namespace

// The pointers that findTable() and findColumn() take from this vector stay valid for the life of
// the process. That is what allows them to be captured in worker jobs and compared by address.
const std::vector<TableDef>& allTables() {
  // Never destroyed: the store's worker may still open a database while the
  // program's statics go at exit (the store helper waits for it in its own
  // destructor, which runs after this table's would).
  static const auto* tables = new std::vector<TableDef>(buildTables());
  return *tables;
}

const TableDef* findTable(std::string_view name) {
  for (const auto& t : allTables())
    if (equalsIgnoreCase(t.name, name)) return &t;
  return nullptr;
}

// The result points into the table passed in, so it lasts only as long as that table does.
const ColumnDef* findColumn(const TableDef& table, std::string_view name) {
  for (const auto& c : table.columns)
    if (equalsIgnoreCase(c.name, name)) return &c;
  return nullptr;
}

// For the badge table without ifNotExists this gives "CREATE TABLE veko_badge (id INTEGER PRIMARY
// KEY, count INTEGER NOT NULL)".
std::string createTableSql(const TableDef& table, bool ifNotExists) {
  std::string sql = ifNotExists ? "CREATE TABLE IF NOT EXISTS " : "CREATE TABLE ";
  sql += table.name;
  sql += " (";
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (i) sql += ", ";
    sql += table.columns[i].name;
    sql += ' ';
    sql += table.columns[i].declaration;
  }
  sql += ')';
  return sql;
}

// The table name is written out here, so it must change along with table::userpool. SQLite matches
// column names without regard to case, so userCode finds the column declared as usercode.
std::string userPoolTriggerSql(bool ifNotExists) {
  // CURRENT_TIMESTAMP is UTC text. The trigger's own UPDATE does not fire it
  // again because recursive triggers stay off.
  return std::string(ifNotExists ? "CREATE TRIGGER IF NOT EXISTS " : "CREATE TRIGGER ") +
         "update_modifyDate AFTER UPDATE ON veko_userpool FOR EACH ROW BEGIN "
         "UPDATE veko_userpool SET modifyDate = CURRENT_TIMESTAMP WHERE userCode = OLD.userCode; END";
}

// On the room table "RoomCode desc, type" becomes "roomcode DESC, type ASC": the names take the
// list's spelling and a missing direction becomes ASC.
std::optional<std::string> canonicalOrderBy(const TableDef& table, const QString& orderBy) {
  std::string out;
  const QStringList terms = orderBy.split(u',');
  for (const QString& rawTerm : terms) {
    const QStringList words = rawTerm.simplified().split(u' ', Qt::SkipEmptyParts);
    // An empty term, as in "type,,data" or after a trailing comma, refuses the whole text. An
    // empty orderBy splits into one empty term and is refused too, so callers that allow no
    // ordering test for it first.
    if (words.isEmpty() || words.size() > 2) return std::nullopt;
    const ColumnDef* column = findColumn(table, words[0].toStdString());
    if (!column) return std::nullopt;
    const char* direction = "ASC";
    if (words.size() == 2) {
      if (words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0) {
        direction = "ASC";
      } else if (words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
        direction = "DESC";
      } else {
        return std::nullopt;
      }
    }
    if (!out.empty()) out += ", ";
    out += column->name;
    out += ' ';
    out += direction;
  }
  return out;
}

// "-7" and "+42" are accepted; "12a", " 5" and a number beyond 64 bits are not. On failure *value
// is left as it was.
bool isIntegerText(std::string_view text, long long* value) {
  if (text.empty()) return false;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (*begin == '+') {  // from_chars takes '-' but not '+'
    ++begin;
    // Without the digit test "+-5" would pass, since from_chars would read the "-5" after the plus
    // sign.
    if (begin == end || !std::isdigit(static_cast<unsigned char>(*begin))) return false;
  }
  long long parsed = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, parsed);
  // An overflow shows in ec, while trailing characters show only in ptr: "12a" parses as 12 and
  // stops before the end.
  if (ec != std::errc() || ptr != end) return false;
  if (value) *value = parsed;
  return true;
}

}  // namespace tixo::store
