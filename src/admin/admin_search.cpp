/*
 * Splits a typed query into terms, compiles them once and tests grid rows against the result. Text
 * goes through parseTerms and compile, where each alternative becomes a Part with its column
 * already resolved; matches then runs those parts over a row. Plain parts read only the prepared
 * RowTexts, while column parts also read the row's own cells, so the texts passed in must come
 * from that same row. rowTexts stores its result in the row itself and reuses it while the row and
 * room-list versions stay the same.
 */
#include "admin/admin_search.h"

#include "foundation/labels.h"
#include "state/veko_interface_provider.h"

#include <array>

namespace tixo::admin::search {

namespace {

// Removes the first empty entry of the list, wherever it stands.
void dropFirstEmpty(QStringList& list) {
  // At most one entry goes. Four spaces between two words leave three empty entries; parseTerms
  // drops one from the words and one from the terms, so one empty term survives. It compiles to an
  // empty value, which every text contains, and so rejects no row.
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (list[i].isEmpty()) {
      list.removeAt(i);
      return;
    }
  }
}

// names does not own its strings. They stay valid because the table is a function static, whose
// backing arrays live as long as it does.
struct KeyNames {
  const char* key;
  std::initializer_list<const char*> names;
};

// Compared whole after the first "-" is removed and the name lower-cased.
const std::array<KeyNames, 11>& keyTable() {
  // Names must be stored in lower case, because only the wanted name is lower-cased before the
  // comparison. If a name stood in two entries, the earlier entry would win.
  static const std::array<KeyNames, 11> table = {{
      {"username", {"이름", "name", "username", "fullname", "名前", "なまえ", "namae"}},
      {"usertype",
       {"유형", "type", "usertype", "role", "category", "種類", "しゅるい", "タイプ", "shurui", "taipu"}},
      {"userdept", {"부서", "department", "dept", "dpt", "division", "branch", "部署", "ぶしょ", "busho"}},
      {"userduty",
       {"업무", "job", "work", "duty", "position", "occupation", "仕事", "しごと", "業務", "ぎょうむ",
        "shigoto", "gyoumu"}},
      {"subject", {"과목", "sub", "subject", "course", "discipline", "科目", "かもく", "kamoku"}},
      {"usergrade", {"학년", "grade", "usergrade", "year", "level", "学年", "がくねん", "gakunen"}},
      {"userclass",
       {"반", "class", "userclass", "section", "group", "クラス", "組", "くみ", "kurasu", "kumi"}},
      {"room", {"우리의방", "우리의_방", "채팅방",   "방",       "룸",      "room",     "chat",
                "our",      "ourroom",   "chatroom", "roomname", "channel", "グループ", "ルーム",
                "チャット", "部屋",      "へや",     "guruupu",  "ruumu",   "chatto",   "heya"}},
      {"usernumber",
       {"번호", "number", "num", "index", "no", "id", "identifier", "番号", "ばんごう", "bangou"}},
      {"insertdate",
       {"등록일", "insertdate", "insert", "created", "createddate", "registered", "joined", "登録日",
        "とうろくび", "tourokubi"}},
      {"modifydate",
       {"수정일", "modifydate", "modify", "modified", "modifieddate", "edit", "edited", "editeddate",
        "updated", "updatedate", "lastchanged", "修正日", "しゅうせいび", "shuuseubi"}},
  }};
  return table;
}

// Only the first minus goes, wherever it stands: "-a-b" becomes "a-b" and "a-b" becomes "ab".
QString withoutFirstMinus(const QString& text) {
  QString out = text;
  const qsizetype at = out.indexOf(u'-');
  if (at >= 0) out.remove(at, 1);
  return out;
}

// Ct: the cell lower-cased, trimmed, padded with "0" to two characters.
QString cellText(const GridRow& row, Field key) {
  // Padding lets both "3" and "03" find a cell holding "3". Longer cells are not cut, and an empty
  // cell is tested as "00".
  return row.text(key).toLower().trimmed().rightJustified(2, u'0');
}

// Dt: the cell lower-cased, every space removed, trimmed.
QString dateText(const GridRow& row, Field key) {
  // A query is split at spaces, so a search value never holds one; the cell must lose its own for
  // a whole date to match.
  QString t = row.text(key).toLower();
  t.remove(u' ');
  return t.trimmed();
}

bool isDateKey(Field key) { return key == Field::insertdate || key == Field::modifydate; }

// The outcome of one alternative.
enum class Effect { accept, reject, setTrue, setFalse, none };

// Accept and reject end the group at once; setTrue and setFalse only move its provisional result,
// which a later part may still change.
Effect testPart(const Part& part, const GridRow& row, const RowTexts& texts) {
  if (!part.column) {
    if (part.negated) return texts.searchLower.contains(part.value) ? Effect::reject : Effect::setTrue;
    return texts.searchLower.contains(part.value) ? Effect::accept : Effect::setFalse;
  }
  // An unknown column name or a cell this row lacks has no effect. A term made only of such parts
  // therefore passes, as the group starts out true.
  if (!part.key || !row.has(*part.key)) return Effect::none;
  const Field key = *part.key;
  const QString& v = part.value;
  // A negated room part looks at room names alone, whereas the positive one below also falls back
  // to the codes in the cell.
  if (part.negated) {
    if (key == Field::room) return texts.roomsLower.contains(v) ? Effect::reject : Effect::setTrue;
    if (isDateKey(key)) return dateText(row, key).contains(v) ? Effect::reject : Effect::setTrue;
    return cellText(row, key).contains(v) ? Effect::reject : Effect::setTrue;
  }
  if (key == Field::room && texts.roomsLower.contains(v)) return Effect::accept;
  if (isDateKey(key) && dateText(row, key).contains(v)) return Effect::accept;
  // The cell rule (for the room column: its codes; for a date: as shown).
  return cellText(row, key).contains(v) ? Effect::accept : Effect::setFalse;
}

// Order matters when nothing accepts or rejects. For a row holding neither word, "a,-b" goes false
// then true and passes, while "-b,a" goes true then false and fails.
bool groupPasses(const CompiledTerm& term, const GridRow& row, const RowTexts& texts) {
  bool q = true;
  for (const Part& part : term.parts) {
    switch (testPart(part, row, texts)) {
      case Effect::accept:
        return true;
      case Effect::reject:
        return false;
      case Effect::setTrue:
        q = true;
        break;
      case Effect::setFalse:
        q = false;
        break;
      case Effect::none:
        break;
    }
  }
  return q;
}

Part compilePart(const QString& text) {
  Part part;
  QStringList pieces = text.split(u':');
  dropFirstEmpty(pieces);
  // With fewer than two pieces left the whole text is searched, colon included: ":kim" and "name:"
  // are plain parts. Of "a:b:c" only "a" and "b" are used.
  if (pieces.size() < 2) {
    part.negated = text.contains(u'-');
    part.value = (part.negated ? withoutFirstMinus(text) : text).toLower().trimmed();
    return part;
  }
  part.column = true;
  // Only the column name is checked for a minus, so "name:a-b" is a positive search for "a-b" and
  // "-name:kim" is negated.
  part.negated = pieces[0].contains(u'-');
  part.value = pieces[1].toLower().trimmed();
  part.key = fieldOf(getKeyByCellName(pieces[0]));
  return part;
}

}  // namespace

// Spaces split first, then line breaks become commas and tabs split again: "a", line break, "b",
// tab, "c d" gives the terms "a,b", "c" and "d". An empty query gives no terms.
QStringList parseTerms(const QString& query) {
  QStringList words = query.split(u' ');
  dropFirstEmpty(words);
  QStringList terms;
  for (const QString& word : std::as_const(words)) {
    QStringList lines = word.split(u'\n');
    dropFirstEmpty(lines);
    const QString joined = lines.join(u',');
    QStringList pieces;
    for (const QString& piece : joined.split(u'\t')) {
      const QString trimmed = piece.trimmed();
      if (!trimmed.isEmpty()) pieces << trimmed;
    }
    if (pieces.isEmpty()) {
      terms << QString();
    } else {
      terms << pieces;
    }
  }
  dropFirstEmpty(terms);
  return terms;
}

// Without a line break or tab the field keeps what was typed. Empty alternatives vanish here: the
// term "a,,b" is written back as "a,b".
std::optional<QString> rewrittenQuery(const QString& query, const QStringList& terms) {
  if (!query.contains(u'\n') && !query.contains(u'\t')) return std::nullopt;
  return terms.join(u' ').split(u',', Qt::SkipEmptyParts).join(u',');
}

QString getKeyByCellName(const QString& name) {
  const QString wanted = withoutFirstMinus(name).toLower();
  for (const KeyNames& row : keyTable()) {
    for (const char* n : row.names)
      if (wanted == QString::fromUtf8(n)) return QString::fromLatin1(row.key);
  }
  // This text is no field key, so fieldOf turns it into an empty key and testPart ignores the
  // part.
  return QStringLiteral("undefined");
}

QString getSearchHint(GroupType type, const TypeLabels& labels) {
  const QString syntax = getLocalizedLabel(QStringLiteral("admin_search_syntax"));
  const auto examples = [&labels](const char* key) {
    QString text = getLocalizedLabel(QString::fromLatin1(key));
    text.replace(QStringLiteral("{primary}"), labels.primary);
    text.replace(QStringLiteral("{member}"), labels.member);
    text.replace(QStringLiteral("{associate}"), labels.associate);
    return text + QLatin1Char('\n');
  };
  // Relies on the order of GroupType: values below CORP get the first set of examples, and values
  // above it get the syntax text alone.
  if (int(type) < int(GroupType::CORP)) return examples("admin_search_examples_school") + syntax;
  if (type == GroupType::CORP) return examples("admin_search_examples_company") + syntax;
  return syntax;
}

QList<CompiledTerm> compile(const QStringList& terms) {
  QList<CompiledTerm> out;
  out.reserve(terms.size());
  for (const QString& term : terms) {
    CompiledTerm compiled;
    // Parts keep their typed order, which groupPasses depends on.
    for (const QString& piece : term.split(u',')) {
      const QString trimmed = piece.trimmed();
      if (!trimmed.isEmpty()) compiled.parts << compilePart(trimmed);
    }
    // A term of commas and blanks only is one plain part of the whole term.
    if (compiled.parts.isEmpty()) compiled.parts << compilePart(term);
    out << compiled;
  }
  return out;
}

bool matches(const QList<CompiledTerm>& terms, const GridRow& row, const RowTexts& texts) {
  for (const CompiledTerm& term : terms)
    if (!groupPasses(term, row, texts)) return false;
  // An empty term list reaches this point directly, so an empty query shows every row.
  return true;
}

RowTexts rowTexts(const GridRow& row, const SearchContext& context) {
  if (!row.has(Field::room)) throw SearchError("the row has no room cell");
  // Both stamps must agree. A new row starts with stamps of all ones and version 0, so its first
  // call builds the texts.
  if (row.searchRowVersion == row.version() && row.searchRoomsVersion == context.roomsVersion)
    return RowTexts{row.searchLower, row.roomsLower};
  // R: the names of the rooms the cell lists, in code order.
  QStringList codes = row.text(Field::room).split(u',');
  codes.removeOne(QStringLiteral(" "));
  dropFirstEmpty(codes);
  QStringList names;
  if (context.firstRoom) {
    // Codes without a room in the list are skipped, so they add nothing to the text.
    for (const QString& code : std::as_const(codes))
      if (const RoomMain* room = context.firstRoom(code)) names << room->roomName;
  }
  const QString rooms = names.join(u' ');
  QString text;
  if (context.group && row.member()) {
    // The call works on a copy, so fields it sets there do not alter the row's record behind the
    // version counter.
    User copy = *row.member();
    text = VEKO_INTERFACE_PROVIDER::genSearchingTable(*context.group, copy);
  }
  if (!codes.isEmpty()) text += rooms;
  row.searchLower = text.toLower();
  row.roomsLower = rooms.toLower().trimmed();
  // The stamps are written after the texts, so an exception while building them leaves the row
  // marked as out of date.
  row.searchRowVersion = row.version();
  row.searchRoomsVersion = context.roomsVersion;
  return RowTexts{row.searchLower, row.roomsLower};
}

}  // namespace tixo::admin::search
