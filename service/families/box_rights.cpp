#include "families/box_rights.h"

#include "families/accounts.h"
#include "families/rooms.h"
#include "foundation/json_write.h"
#include "wire/bounded_json.h"

namespace tixo::service::box_rights {

namespace {

const QString kUndefined = QStringLiteral("UNDEFINED");
const QString kNone = QStringLiteral("NONE");

std::string utf8(const QString& text) { return text.toStdString(); }

// A code that names somebody (not the empty text, "0" or a placeholder).
bool namesSomebody(const QString& code) {
  return !code.isEmpty() && code != QLatin1String("0") && code != kUndefined && code != kNone;
}

QString ownerOf(const Json& box) { return QString::fromStdString(box.value("usercode", "")); }

QStringList codesOf(const Json& list) {
  QStringList out;
  if (!list.is_array()) return out;
  for (const Json& v : list) {
    if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer()) out << QString::number(v.get<qint64>());
  }
  return out;
}

// The properties within the bounds they are stored in; a text past them
// reads as none (the box's receivers and approvers unknown), as one that
// is not JSON does.
Json propertiesOf(const Json& box) {
  const auto it = box.find("properties");
  if (it == box.end() || !it->is_string()) return Json::object();
  Json p = wire::parse(it->get_ref<const std::string&>(), wire::kKeptText);
  return p.is_object() ? p : Json::object();
}

// Named in the box's receiver list, or a member of one of its receiver rooms.
bool isListedReceiver(StateStore& store, const Json& box, const QString& user) {
  const Json properties = propertiesOf(box);
  const auto receivers = properties.find("receivers");
  if (receivers == properties.end() || !receivers->is_object()) return false;
  if (codesOf(receivers->value("userlist", Json::array())).contains(user)) return true;
  for (const QString& room : codesOf(receivers->value("roomlist", Json::array()))) {
    bool ok = false;
    const qint64 code = room.toLongLong(&ok);
    if (ok && rooms::isActiveMember(store, code, user)) return true;
  }
  return false;
}

// The indexes of the approval item's slots, in sequence order.
QList<qint64> slotIndexes(const Json& box) {
  QList<qint64> out;
  const Json contents = box.value("contents", Json::array());
  if (!contents.is_array()) return out;
  std::optional<qint64> parent;
  for (const Json& item : contents) {
    if (item.is_object() && item.value("type", "") == "approval" && item.contains("index") &&
        item["index"].is_number_integer()) {
      parent = item["index"].get<qint64>();
      break;
    }
  }
  if (!parent) return out;
  for (const Json& item : contents) {
    if (!item.is_object() || !item.contains("parentindex") || !item["parentindex"].is_number_integer())
      continue;
    if (item["parentindex"].get<qint64>() == *parent && item.contains("index") &&
        item["index"].is_number_integer())
      out << item["index"].get<qint64>();
  }
  return out;
}

qint64 indexOf(const Json& entry) {
  return entry.contains("index") && entry["index"].is_number_integer() ? entry["index"].get<qint64>() : -1;
}

// The value of the entry for the item index, or null.
Json entryValue(const Json& entries, qint64 index) {
  if (!entries.is_array()) return Json();
  for (const Json& e : entries)
    if (e.is_object() && indexOf(e) == index) return e.value("value", Json());
  return Json();
}

bool signedValue(const Json& v) { return v.is_string() && !v.get_ref<const std::string&>().empty(); }

// The slot indexes of the positions the approver holds.
QList<qint64> slotsOf(const Approval& a, const QList<qint64>& slotList, const QString& approver) {
  QList<qint64> out;
  for (qsizetype i = 0; i < a.sequence.size() && i < slotList.size(); ++i)
    if (a.sequence[i] == approver) out << slotList[i];
  return out;
}

// The position's approval is given: by the approver's own answer, "DONE"
// and signed for one of his slots; for a position of the owner's, by the
// owner's answer signed in that slot.
bool positionSigned(StateStore& store, const Json& box, qint64 boxCode, const Approval& a,
                    const QList<qint64>& slotList, qsizetype position) {
  const QString approver = a.sequence[position];
  if (!namesSomebody(approver) || position >= slotList.size()) return false;
  const QString owner = ownerOf(box);
  const Json answer = newestAnswer(store, boxCode, approver);
  if (answer.is_null()) return false;
  const Json entries = answer.value("response", Json::array());
  if (approver == owner) return signedValue(entryValue(entries, slotList[position]));
  if (answer.value("status", "") != "DONE" || !entries.is_array()) return false;
  const QList<qint64> own = slotsOf(a, slotList, approver);
  for (const Json& e : entries) {
    if (!e.is_object() || e.value("signature_usercode", Json()) != utf8(approver)) continue;
    if (own.contains(indexOf(e)) && signedValue(e.value("value", Json()))) return true;
  }
  return false;
}

bool isStaffOf(StateStore& store, const Json& box, const QString& user) {
  const qint64 group = QString::fromStdString(box.value("groupcode", "")).toLongLong();
  const qint64 code = user.toLongLong();
  if (group <= 0 || code <= 0 || !accounts::isActiveMember(store, group, code)) return false;
  const std::optional<Json> member = accounts::memberRecord(store, group, code);
  return member && member->value("usertype", "") == "1";
}

}  // namespace

Approval approvalOf(const Json& box) {
  Approval a;
  a.properties = propertiesOf(box);
  const auto seq = a.properties.find("approvalsequence");
  if (seq == a.properties.end() || !seq->is_object()) return a;
  a.has = seq->value("hasapproval", false) == true;
  a.sequence = codesOf(seq->value("approvalseq", Json::array()));
  a.forwards = codesOf(seq->value("forwardseq", Json::array()));
  return a;
}

Json newestAnswer(StateStore& store, qint64 boxCode, const QString& user) {
  Statement q = store.prepare("SELECT " TIXO_BOX_RECORD_COLUMN
                              " FROM box_responses WHERE boxcode = ?1 AND usercode = ?2 ORDER BY modify_ms "
                              "DESC, rescode DESC");
  q.bind(1, boxCode).bind(2, user);
  if (!q.next()) return Json();
  Json data = wire::parse(q.text(0), kRecordBounds);
  return data.is_object() ? data : Json::object();
}

bool hasAnswer(StateStore& store, qint64 boxCode, const QString& user) {
  Statement q = store.prepare("SELECT 1 FROM box_responses WHERE boxcode = ?1 AND usercode = ?2");
  q.bind(1, boxCode).bind(2, user);
  return q.next();
}

bool mayReadBox(StateStore& store, const Json& box, qint64 boxCode, const QString& user) {
  if (!namesSomebody(user)) return false;
  if (user == ownerOf(box) || hasAnswer(store, boxCode, user) || isListedReceiver(store, box, user))
    return true;
  const Approval a = approvalOf(box);
  if (a.sequence.contains(user) || a.forwards.contains(user)) return true;
  if (QString::fromStdString(box.value("type", "")).contains(QLatin1String("PUBLIC"))) {
    const qint64 group = QString::fromStdString(box.value("groupcode", "")).toLongLong();
    return group > 0 && accounts::isActiveMember(store, group, user.toLongLong());
  }
  return false;
}

bool mayStartAnswer(StateStore& store, const Json& box, qint64 boxCode, const QString& user,
                    const Json& entries, const QString& status) {
  if (!namesSomebody(user)) return false;
  if (user == ownerOf(box) || hasAnswer(store, boxCode, user) || isListedReceiver(store, box, user))
    return true;
  const Approval a = approvalOf(box);
  if (a.sequence.contains(user)) return true;
  // The hand-over to an approver not written into the sequence yet.
  const bool empty = !entries.is_array() || entries.empty();
  return a.has && a.sequence.contains(kUndefined) && empty && status.isEmpty() && isStaffOf(store, box, user);
}

bool mayStoreApprovalAnswer(StateStore& store, const Json& box, qint64 boxCode, const QString& user,
                            const Json& entries) {
  const Approval a = approvalOf(box);
  if (!a.has) return true;
  const QList<qint64> slotList = slotIndexes(box);
  for (const Json& e : entries) {
    if (!e.is_object() || !e.contains("signature_usercode")) continue;
    if (e.value("signature_usercode", Json()) != utf8(user)) return false;
    const qsizetype position = slotList.indexOf(indexOf(e));
    if (position < 0 || position >= a.sequence.size() || a.sequence[position] != user) return false;
  }
  const QString owner = ownerOf(box);
  if (user != owner) return true;
  const Json held = newestAnswer(store, boxCode, owner);
  if (held.is_null()) return true;
  const Json before = held.value("response", Json::array());
  for (const qint64 index : slotList) {
    const Json was = entryValue(before, index);
    if (signedValue(was) && entryValue(entries, index) != was) return false;
  }
  return true;
}

BoxEditor editorOf(const Json& box, const QString& editor) {
  if (!namesSomebody(editor)) return BoxEditor::none;
  if (editor == ownerOf(box)) return BoxEditor::owner;
  const Approval a = approvalOf(box);
  return a.has && a.sequence.contains(editor) ? BoxEditor::approver : BoxEditor::none;
}

bool mayChangeApprovalStatus(StateStore& store, const Json& box, qint64 boxCode, const QString& editor,
                             const std::string& status) {
  const Approval a = approvalOf(box);
  if (!a.has) return editorOf(box, editor) == BoxEditor::owner;
  if (editorOf(box, editor) == BoxEditor::none) return false;
  if (status != "APPROVED") return true;
  const QList<qint64> slotList = slotIndexes(box);
  if (a.sequence.isEmpty()) return false;
  for (qsizetype position = 0; position < a.sequence.size(); ++position)
    if (!positionSigned(store, box, boxCode, a, slotList, position)) return false;
  return true;
}

std::optional<std::string> approvalProperties(const Json& box, const QString& editor,
                                              const std::string& sent) {
  const BoxEditor who = editorOf(box, editor);
  if (who == BoxEditor::owner) return sent;
  if (who == BoxEditor::none) return std::nullopt;
  const Approval a = approvalOf(box);
  const Json incoming = wire::parse(sent, wire::kKeptText);
  if (!incoming.is_object() || !incoming.contains("approvalsequence") ||
      !incoming["approvalsequence"].is_object())
    return std::nullopt;
  const QStringList next = codesOf(incoming["approvalsequence"].value("approvalseq", Json::array()));
  if (next.size() < a.sequence.size()) return std::nullopt;
  Json merged = Json::array();
  for (qsizetype i = 0; i < next.size(); ++i) {
    const bool open = i >= a.sequence.size() || a.sequence[i] == kUndefined;
    if (!open && next[i] != a.sequence[i]) return std::nullopt;
    merged.push_back(next[i].toStdString());
  }
  Json properties = a.properties;
  properties["approvalsequence"]["approvalseq"] = merged;
  return tixo::jsonText(properties);
}

bool mayComment(const Json& box, const QString& editor) { return editorOf(box, editor) != BoxEditor::none; }

Json withApproverSlots(const Json& box, const QString& approver, const Json& held, const Json& sent) {
  const QList<qint64> own = slotsOf(approvalOf(box), slotIndexes(box), approver);
  Json out = held.is_array() ? held : Json::array();
  if (!sent.is_array()) return out;
  for (const Json& entry : sent) {
    if (!entry.is_object() || !own.contains(indexOf(entry))) continue;
    bool placed = false;
    for (Json& was : out) {
      if (was.is_object() && indexOf(was) == indexOf(entry)) {
        was = entry;
        placed = true;
      }
    }
    if (!placed) out.push_back(entry);
  }
  return out;
}

bool mayChangeAnswer(const Json& answer, const Json& box, const QString& editor) {
  if (!namesSomebody(editor)) return false;
  if (editor == QString::fromStdString(answer.value("usercode", ""))) return true;
  return editorOf(box, editor) != BoxEditor::none;
}

}  // namespace tixo::service::box_rights
