/*
 * Derives names and table contents from the box records without touching files or widgets. File
 * names are put into composed form and stripped of slashes before they are reduced to a base name.
 * The table is built in two passes: the first picks the columns and remembers where each one sits
 * in the box's item list, the second reads each finished answer at those same positions and turns
 * the values into text through sheetCell().
 */
#include "box/export/box_export_rules.h"

#include "api/download_names.h"
#include "api/upload_paths.h"
#include "box/answer/box_input_rules.h"
#include "foundation/checked_number.h"
#include "foundation/date_time.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"

#include <QSet>

namespace tixo::box::box_export {

namespace {

QString textOf(const tixo::Json& value) {
  // A JSON string is taken by its characters, so no quotes end up in a name or a cell.
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : tixo::valueText(value);
}

QString field(const tixo::Json& map, const char* key) {
  // A missing key, a null and a map that is no object all give an empty text.
  if (!map.is_object() || !map.contains(key)) return {};
  const tixo::Json& v = map.at(key);
  return v.is_null() ? QString() : textOf(v);
}

// The item's page: 1 when it names none or names it in a text that is no
// number; none when the number lies beyond int (such an item is on no page
// the export can name).
std::optional<int> pageOf(const tixo::Json& map) {
  if (!map.is_object() || !map.contains("pageindex")) return 1;
  const tixo::Json& v = map.at("pageindex");
  if (v.is_number()) return tixo::checkedInt(v);
  const QString text = textOf(v);
  if (const std::optional<int> n = tixo::checkedInt(QStringView(text))) return n;
  // Reached when the text did not fit an int: a whole number here is too large and gives none,
  // while a text such as "abc" falls through to page 1.
  if (tixo::isWholeNumberText(text)) return std::nullopt;
  return 1;
}

// A title is one name: its slashes do not make folders of it.
QString safeName(const QString& name) {
  QString flat = api::dio_helper::normalizeNFD2NFC(name);
  flat.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  return api::dio_helper::safeBaseName(flat);
}

}  // namespace

QString pdfBaseName(const QString& title, const std::optional<QString>& authorName) {
  const QString t = api::dio_helper::normalizeNFD2NFC(title);
  QString name = t;
  if (authorName) {
    const QString bracketed =
        QStringLiteral("[") + api::dio_helper::normalizeNFD2NFC(*authorName) + QStringLiteral("]");
    // Both sides are composed by now, so an author typed in decomposed form is still found in the
    // title. Title "Trip" with author "A" gives "[A]Trip"; "[A] Trip" stays as it is.
    if (!t.contains(bracketed)) name = bracketed + t;
  }
  return safeName(name);
}

QStringList uniqueNames(const QStringList& names) {
  QStringList out;
  QSet<QString> taken;
  out.reserve(names.size());
  for (const QString& name : names) {
    QString candidate = name;
    // Numbers are tried on the original name, and generated names count as taken: "a.pdf", "a
    // (2).pdf", "a.pdf" ends with "a (3).pdf". The result keeps the input's length and order, so
    // callers may pair the two by index.
    for (int n = 2; taken.contains(candidate.toCaseFolded()); ++n)
      candidate = api::dio_helper::numberedName(name, n);
    taken.insert(candidate.toCaseFolded());
    out << candidate;
  }
  return out;
}

QString zipName(const QString& title, QDate today) {
  const QString name = api::dio_helper::normalizeNFD2NFC(title) + QLatin1Char('_') +
                       today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zip");
  return safeName(name);
}

QString sheetName(const QString& title) { return safeName(title + QStringLiteral(".xlsx")); }

QString selectedUserCode(const QString& entry) {
  const qsizetype first = entry.indexOf(QLatin1Char('_'));
  if (first < 0) return {};
  const qsizetype second = entry.indexOf(QLatin1Char('_'), first + 1);
  // For "g1_u7_b3" the underscores are at 2 and 5, so two characters from index 3 give "u7";
  // "g1_u7" gives "u7" as well.
  return second < 0 ? entry.mid(first + 1) : entry.mid(first + 1, second - first - 1);
}

BoxUserResponsePtr lastResponseOf(const BoxMain& box, const QString& userCode) {
  // Searched from the end, so the latest entry in the list wins when a user has several; null
  // entries are passed over.
  for (qsizetype i = box.responseList.size() - 1; i >= 0; --i) {
    const BoxUserResponsePtr& r = box.responseList.at(i);
    if (r && r->userCode == userCode) return r;
  }
  return nullptr;
}

QString sheetCell(const QString& itemType, const tixo::Json& value) {
  if (value.is_null()) return {};
  const QString text = textOf(value);
  // Only a JSON true gives the mark; the text "true" leaves the cell empty.
  if (itemType == QLatin1String("checkbox"))
    return value.is_boolean() && value.get<bool>() ? QStringLiteral("V") : QString();
  if (text == QLatin1String("null")) return {};
  if (itemType == QLatin1String("date")) {
    const std::optional<tixo::DateTime> time = tixo::DateTime::tryParse(QStringView(text));
    if (!time) return {};
    return box_input::localDayText(*time);
  }
  if (itemType == QLatin1String("signature"))
    return text.isEmpty() ? QString() : getLocalizedLabel(QStringLiteral("complete"));
  if (itemType == QLatin1String("list") && text == box_input::kListPlaceholder) return {};
  return text;
}

SheetTable sheetTable(const BoxMain& box) {
  SheetTable table;
  QList<qsizetype> positions;
  QStringList types;
  for (qsizetype i = 0; i < box.contents.size(); ++i) {
    const tixo::Json& map = box.contents.at(i);
    const QString type = field(map, "type");
    if (type == QLatin1String("approval") || type == QLatin1String("radio")) continue;
    const std::optional<int> at = pageOf(map);
    if (!at) continue;
    const int page = *at;
    QString name = field(map, "name");
    if (page > 1) name += QStringLiteral(".p") + QString::number(page);
    table.header << name;
    // With items text, radio, date the positions are 0 and 2, so the second column reads entry 2
    // of an answer. positions, types and the header grow together and share one index.
    positions << i;
    types << type;
  }
  for (const BoxUserResponsePtr& r : box.responseList) {
    if (!r || r->response.isEmpty() || r->status.toUpper() != QLatin1String("DONE")) continue;
    QStringList row;
    row.reserve(positions.size());
    for (qsizetype c = 0; c < positions.size(); ++c) {
      const qsizetype at = positions.at(c);
      if (at >= r->response.size()) {
        row << QString();  // the answer list ends before this item
        continue;
      }
      const tixo::Json& entry = r->response.at(at);
      // An entry without a "value" becomes a JSON null, which sheetCell() shows as an empty cell.
      const tixo::Json value =
          entry.is_object() && entry.contains("value") ? entry.at("value") : tixo::Json();
      row << sheetCell(types.at(c), value);
    }
    table.rows << row;
  }
  return table;
}

}  // namespace tixo::box::box_export
