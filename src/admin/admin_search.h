#pragma once
// The admin manager's member search: a small query language over the rows
// of a sheet.
//
//   terms separated by spaces or tabs must all match (AND);
//   a term lists alternatives separated by "," or line breaks (OR);
//   an alternative holding "-" is negated (NOT);
//   "column:value" searches one column only; column names are accepted in
//   Korean, English and Japanese (getKeyByCellName).
//
// Matching is substring matching after lower-casing, against the row's
// search text: the member's search words (genSearchingTable) followed by
// the names of the member's public rooms. An OR group keeps an outcome that
// starts true: the first positive alternative that matches accepts, the
// first NOT alternative whose text is present rejects, otherwise the last
// alternative that had an effect decides.
//
// The query is parsed and compiled once per keystroke; each row's search
// text is kept with the row for the version of the row and of the room list
// it was made from, so a keystroke tests every row without rebuilding its
// text.

#include "admin/admin_sheet_data.h"
#include "models/group_type.h"
#include "models/model_group.h"
#include "models/model_room_main.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace tixo::admin::search {

// The terms of a query (each an OR group), in order.
QStringList parseTerms(const QString& query);
// The search field's new text when the query holds a line break or a tab
// (the terms joined by spaces, split at ",", empty pieces dropped, joined
// by ","); none otherwise.
std::optional<QString> rewrittenQuery(const QString& query, const QStringList& terms);

// The grid column key of a column name, or "undefined".
QString getKeyByCellName(const QString& name);
// The hint of the empty search field for the group type.
QString getSearchHint(GroupType type, const TypeLabels& labels);

// One alternative of a term, compiled.
struct Part {
  bool column = false;
  bool negated = false;
  QString value;             // V: the text searched for (lower-cased, trimmed)
  std::optional<Field> key;  // a column part's key; none for "undefined"
};
struct CompiledTerm {
  QList<Part> parts;
};
QList<CompiledTerm> compile(const QStringList& terms);

// What a row is tested against.
struct RowTexts {
  QString searchLower;  // M lower-cased
  QString roomsLower;   // R lower-cased and trimmed
};
// True when the row passes every term.
bool matches(const QList<CompiledTerm>& terms, const GridRow& row, const RowTexts& texts);

// Thrown for a row the search cannot read (a row without a room cell: the
// invite-code sheet).
class SearchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the row texts come from: the group (for the search words) and the
// first room of the screen's room list with a code.
struct SearchContext {
  GroupMainPtr group;
  std::function<const RoomMain*(const QString& roomcode)> firstRoom;
  // Changes whenever the room list (or a room's name) changes.
  quint64 roomsVersion = 0;
};
// The texts of a row, made once per row version and room-list version.
// Throws SearchError for a row without a room cell.
RowTexts rowTexts(const GridRow& row, const SearchContext& context);

}  // namespace tixo::admin::search
