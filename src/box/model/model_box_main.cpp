/*
 * Reads boxes from JSON and writes them back, keeps the list of a box's answers, and derives its
 * status and approval state. Reading goes field by field through the box_json checks, and members
 * that arrive as JSON inside a text are decoded on the way. getResponsesFromPool refills
 * responseList from the shared pool; the status, count and lookup methods read that list as it
 * stands, so refill it first when fresh answers matter. getApprovalInfo refills it during its
 * derivation and reports positions that index that list.
 */
#include "box/model/model_box_main.h"

#include "box/model/box_json_read.h"
#include "box/model/box_vocabulary.h"
#include "box/model/model_box_hooks.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_user_hooks.h"
#include "models/record_error.h"

#include <QHash>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kRecord = "BoxMain";

// A list member that may also arrive as the JSON text of a list. Absent
// gives an absent view; null, other kinds and texts that are not a JSON
// list fail the read.
tixo::JsonView requireListOrText(tixo::JsonView map, std::string_view key) {
  const tixo::JsonView value = map[key];
  // An absent key is handed on unchanged, so the callers end up with an empty list instead of a
  // failure.
  if (value.isAbsent() || value.isList()) return value;
  if (value.isString()) {
    QString error;
    const tixo::JsonView decoded = value.decodeText(&error);
    if (decoded.isList()) return decoded;
    // Two different failures: a text such as "[1," cannot be parsed and is reported with the
    // parser's message, while "{}" parses but is not a list and is reported by its kind below.
    if (decoded.isAbsent()) {
      tixo::box::model::box_json::fail(
          kRecord, std::string("\"") + std::string(key) + "\" is not JSON: " + error.toStdString());
    }
    tixo::box::model::box_json::fail(kRecord, key, "a list", decoded);
  }
  tixo::box::model::box_json::fail(kRecord, key, "a list", value);
}

QStringList readTags(tixo::JsonView map) {
  QStringList out;
  const tixo::JsonView list = requireListOrText(map, "tags");
  out.reserve(qsizetype(list.size()));
  // Elements are taken as text with no check of their kind here, unlike the map check in
  // readObjects.
  for (tixo::JsonView item : list.items()) out << item.text();
  return out;
}

QList<tixo::Json> readObjects(tixo::JsonView list, std::string_view key) {
  QList<tixo::Json> out;
  out.reserve(qsizetype(list.size()));
  for (tixo::JsonView item : list.items()) {
    // One element of another kind fails the whole list. For "options" that fails the box; for
    // "contents" the error is caught in readContents.
    if (!item.isMap()) tixo::box::model::box_json::fail(kRecord, key, "a list of maps", item);
    out.push_back(item.toJson());
  }
  return out;
}

// "contents" never fails the read: whatever goes wrong leaves the box
// without items, with a log line.
QList<tixo::Json> readContents(tixo::JsonView map) {
  if (map["contents"].isAbsent()) return {};
  try {
    return readObjects(requireListOrText(map, "contents"), "contents");
  } catch (const tixo::RecordError& e) {
    // Everything read so far is dropped as well: nine good items and one bad one leave the box
    // with no items, not with nine.
    tixoDebugBOX(QStringLiteral("BoxMain.fromJson() contents ignored: ") + QString::fromUtf8(e.what()));
    return {};
  }
}

std::optional<BoxCanvasObject> readCanvas(tixo::JsonView map) {
  tixo::JsonView value = map["canvas"];
  if (value.isNullOrAbsent()) return std::nullopt;
  if (value.isString()) {
    // The save call sends "" for a box without background.
    if (value.stringView().empty()) return std::nullopt;
    QString error;
    const tixo::JsonView decoded = value.decodeText(&error);
    if (decoded.isAbsent())
      tixo::box::model::box_json::fail(kRecord, "\"canvas\" is not JSON: " + error.toStdString());
    // From here a canvas sent as a text and one sent as a map take the same path.
    value = decoded;
  }
  if (!value.isMap()) tixo::box::model::box_json::fail(kRecord, "canvas", "a map", value);
  return BoxCanvasObject::fromJson(value);
}

// The non-null elements of a sequence as texts; a value that is not a list
// gives none.
QStringList readSequence(tixo::JsonView value) {
  QStringList out;
  if (!value.isList()) return out;
  for (tixo::JsonView item : value.items()) {
    // Dropping nulls closes the gap: ["a", null, "b"] becomes a, b, which puts b at position 1.
    // getApprovalInfo uses these positions to find whose turn it is.
    if (!item.isNull()) out << item.text();
  }
  return out;
}

void readProperties(tixo::JsonView map, BoxMain& box) {
  // Defaults come first because the function returns early for a missing, null or empty
  // "properties", and because a null member is skipped; in each case these values remain.
  box.receivers = BoxReciversObject(box.groupCode, box.boxCode);
  box.hasApproval = false;
  box.approvalSequence.clear();
  box.forwardSequence.clear();

  const tixo::JsonView value = map["properties"];
  if (value.isNullOrAbsent()) return;
  if (!value.isString()) tixo::box::model::box_json::fail(kRecord, "properties", "a JSON text", value);
  if (value.stringView().empty()) return;
  QString error;
  const tixo::JsonView properties = value.decodeText(&error);
  if (properties.isAbsent())
    tixo::box::model::box_json::fail(kRecord, "\"properties\" is not JSON: " + error.toStdString());
  if (!properties.isMap())
    tixo::box::model::box_json::fail(kRecord, "properties", "a JSON object", properties);

  for (auto [key, member] : properties.members()) {
    if (member.isNull()) continue;
    // The outer keys match in any letter case, so "receivers" and "Receivers" are the same member,
    // and if both occur the later one wins. The keys inside the approval sequence are looked up
    // exactly as spelled.
    const QString word = QString::fromUtf8(key.data(), qsizetype(key.size())).toUpper();
    if (word == QLatin1StringView("RECEIVERS")) {
      if (!member.isMap()) tixo::box::model::box_json::fail(kRecord, "properties.receivers", "a map", member);
      box.receivers = BoxReciversObject::fromJson(box.boxCode, member);
    } else if (word == QLatin1StringView("APPROVALSEQUENCE")) {
      if (!member.isMap())
        tixo::box::model::box_json::fail(kRecord, "properties.approvalsequence", "a map", member);
      const tixo::JsonView has = member["hasapproval"];
      if (has.isNullOrAbsent()) {
        box.hasApproval = false;
      } else if (has.isBoolean()) {
        box.hasApproval = has.toBoolean(false);
      } else {
        // Only a JSON boolean is accepted: the text "true" or the number 1 fails the read.
        tixo::box::model::box_json::fail(kRecord, "hasapproval", "a bool", has);
      }
      box.approvalSequence = readSequence(member["approvalseq"]);
      box.forwardSequence = readSequence(member["forwardseq"]);
    }
  }
}

// toJson writes these three keys twice, once inside the "properties" text and once at the top
// level. fromJson takes them from "properties" only, so a change to the top-level copy alone has
// no effect on reading.
tixo::Json approvalSequenceJson(const BoxMain& box) {
  tixo::Json j = tixo::Json::object();
  j["hasapproval"] = box.hasApproval;
  j["approvalseq"] = tixo::box::model::box_json::json(box.approvalSequence);
  j["forwardseq"] = tixo::box::model::box_json::json(box.forwardSequence);
  return j;
}

// Entries are dereferenced unchecked, so callers must filter out null pointers first. The sort is
// stable: answers with the same modify date keep their list order.
void sortNewestFirst(QList<BoxUserResponsePtr>& list) {
  std::stable_sort(list.begin(), list.end(), [](const BoxUserResponsePtr& a, const BoxUserResponsePtr& b) {
    return a->modifyDate > b->modifyDate;
  });
}

}  // namespace

// --- reading and writing ---

BoxMainPtr BoxMain::fromJson(tixo::JsonView map) {
  if (!map.isMap()) tixo::box::model::box_json::fail(kRecord, "the box", "a map", map);
  auto b = std::make_shared<BoxMain>();
  // The codes, "desc" and "del_yn" are read with text() and get no check of kind here, whereas a
  // bad "type" or "title" fails the read.
  b->boxCode = map.text("boxcode");
  b->groupCode = map.text("groupcode");
  b->userCode = map.text("usercode");
  b->type = tixo::box::model::box_json::requireText(map, "type", kRecord);
  b->title = tixo::box::model::box_json::requireText(map, "title", kRecord);
  b->tags = readTags(map);
  b->desc = map.text("desc");
  b->contents = readContents(map);
  b->options = readObjects(requireListOrText(map, "options"), "options");
  b->canvas = readCanvas(map);
  b->status = tixo::box::model::box_json::optionalText(map, "status", kRecord);
  b->insertDate = tixo::box::model::box_json::requireLocalDate(map, "insertdate", kRecord);
  // The key is "moditydate" here and in toJson. The two spellings must stay the same, or a written
  // box could not be read again.
  b->modifyDate = tixo::box::model::box_json::requireLocalDate(map, "moditydate", kRecord);
  b->delYn = map.text("del_yn");
  // Must come after the codes are set, because readProperties builds the receivers from them.
  readProperties(map, *b);
  // A stored approval state must be well formed, but it is derived again
  // when a screen needs it.
  const tixo::JsonView info = map["approval_info"];
  // Parsed only for the exception it may throw; the result is discarded and approvalInfo is not
  // filled from it.
  if (!info.isNullOrAbsent()) (void)ApprovalInfo::fromJson(info);
  return b;
}

BoxMainPtr BoxMain::fromJson(const tixo::Json& map) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  return fromJson(doc.root());
}

// Gives JSON as a text, not as a nested map: readProperties accepts "properties" only as a string
// and fails on an object.
std::string BoxMain::propertiesText() const {
  tixo::Json properties = tixo::Json::object();
  properties["receivers"] = receivers.toJson();
  properties["approvalsequence"] = approvalSequenceJson(*this);
  return tixo::jsonText(properties);
}

tixo::Json BoxMain::toJson() const {
  using tixo::box::model::box_json::json;
  tixo::Json j = tixo::Json::object();
  j["boxcode"] = json(boxCode);
  j["groupcode"] = json(groupCode);
  j["usercode"] = json(userCode);
  j["type"] = json(type);
  j["title"] = json(title);
  j["tags"] = json(tags);
  j["desc"] = json(desc);
  j["contents"] = json(contents);
  j["options"] = json(options);
  j["canvas"] = canvas ? canvas->toJson() : tixo::Json();
  j["status"] = json(status);
  j["insertdate"] = json(insertDate.toStoredString());
  j["moditydate"] = json(modifyDate.toStoredString());
  j["del_yn"] = json(delYn);
  j["properties"] = propertiesText();
  const tixo::Json sequence = approvalSequenceJson(*this);
  for (const auto& [key, value] : sequence.items()) j[key] = value;
  j["approval_info"] = approvalInfo ? approvalInfo->toJson() : tixo::Json();
  return j;
}

// Makes a box that has no stored code yet: kNewBoxCode stands in both the box and its receivers,
// and status is left unset. The two dates come from separate clock readings, so they need not be
// equal.
BoxMainPtr BoxMain::reset(const QString& groupCode, const QString& userCode) {
  auto b = std::make_shared<BoxMain>();
  b->boxCode = kNewBoxCode;
  b->groupCode = groupCode;
  b->userCode = userCode;
  b->type = tixo::box::model::box_vocabulary::toString(BoxType::PRIVATE);
  b->insertDate = tixo::DateTime::now();
  b->modifyDate = tixo::DateTime::now();
  b->delYn = QStringLiteral("N");
  b->receivers = BoxReciversObject(groupCode, kNewBoxCode);
  return b;
}

// Copies the content but not the identity: box, group and user code stay as they are. responseList
// and approvalInfo are not touched either, so an approval state derived earlier still describes
// the former content until getApprovalInfo runs again.
void BoxMain::setData(const BoxMain& other) {
  type = other.type;
  title = other.title;
  tags = other.tags;
  desc = other.desc;
  contents = other.contents;
  options = other.options;
  canvas = other.canvas;
  status = other.status;
  insertDate = other.insertDate;
  modifyDate = other.modifyDate;
  delYn = other.delYn;
  receivers = other.receivers;
  hasApproval = other.hasApproval;
  approvalSequence = other.approvalSequence;
  forwardSequence = other.forwardSequence;
}

// --- answers ---

QList<BoxUserResponsePtr> BoxMain::getResponsesByUserCode(const QString& user) const {
  QList<BoxUserResponsePtr> out;
  for (const BoxUserResponsePtr& r : responseList) {
    if (r && r->userCode == user) out << r;
  }
  sortNewestFirst(out);
  return out;
}

// No code gives a null pointer, as does a code without an answer. If several answers share the
// code, the one modified last wins, and among equal dates the first in the list.
BoxUserResponsePtr BoxMain::getResponseByresCode(const std::optional<QString>& resCode) const {
  if (!resCode) return nullptr;
  QList<BoxUserResponsePtr> matching;
  for (const BoxUserResponsePtr& r : responseList) {
    if (r && r->resCode == *resCode) matching << r;
  }
  sortNewestFirst(matching);
  return matching.isEmpty() ? nullptr : matching.front();
}

// With approval, the box's own status word decides alone and the answers are not looked at.
// Without approval, the answers decide: DONE and REJECT together give DONE, DONE and READ give
// WORKING, and an empty list gives DONE.
QString BoxMain::getStatus() const {
  const QString working = tixo::box::model::box_vocabulary::toString(BoxStatus::WORKING);
  const QString done = tixo::box::model::box_vocabulary::toString(BoxStatus::DONE);
  if (hasApproval) {
    if (status && (*status == QLatin1StringView("APPROVED") || *status == done ||
                   *status == QLatin1StringView("REJECTED"))) {
      return done;
    }
    return working;
  }
  for (const BoxUserResponsePtr& r : responseList) {
    if (r && r->status != done && r->status != QLatin1StringView("REJECT")) return working;
  }
  return done;
}

// In a box message the owner's own answer is left out. The total also counts statuses that have no
// counter of their own: an owner and three receivers with DONE, UNREAD and READ give total 3, done
// 1, working 0, unread 1.
BoxMain::AnswerCounts BoxMain::answerCounts() const {
  AnswerCounts c;
  const bool message = type.contains(QLatin1String("BOXMESSAGE"));
  for (const BoxUserResponsePtr& r : responseList) {
    if (!r || (message && r->userCode == userCode)) continue;
    ++c.total;
    if (r->status == QLatin1String("DONE")) ++c.done;
    if (r->status == QLatin1String("WORKING")) ++c.working;
    if (r->status == QLatin1String("UNREAD")) ++c.unread;
  }
  return c;
}

// Takes the user's first answer in list order, not the newest as getResponsesByUserCode would put
// first. A user without an answer counts as UNREAD.
QString BoxMain::getStatusByUser(const QString& user) const {
  for (const BoxUserResponsePtr& r : responseList) {
    if (r && r->userCode == user) return r->status;
  }
  return tixo::box::model::box_vocabulary::toString(BoxStatus::UNREAD);
}

QList<BoxUserResponsePtr> BoxMain::getResponsesFromPool() {
  // For other types the function returns before responseList is assigned, so the list keeps what
  // it held.
  if (!tixo::box::model::box_vocabulary::isMessageType(type)) return {};
  const QList<BoxUserResponsePtr> pool = tixo::models::model_hooks::userRCVBoxPool();
  // One answer per answer code across the whole pool (the last entry of a
  // code, at the place the code first occurs), then those of this box. A
  // code whose last entry is this box's has an entry of this box, so only
  // those codes need tracking: the box lists call this for every box.
  QHash<QString, qsizetype> placeOf;  // answer code -> place in the result
  for (const BoxUserResponsePtr& r : pool) {
    // -1 means that the code belongs to this box but has no place in the result yet; the next loop
    // replaces it with the index.
    if (r && r->boxCode == boxCode) placeOf.insert(r->resCode, -1);
  }
  QList<BoxUserResponsePtr> distinct;
  distinct.reserve(placeOf.size());
  for (const BoxUserResponsePtr& r : pool) {
    if (!r) continue;
    const auto it = placeOf.find(r->resCode);
    if (it == placeOf.end()) continue;
    if (*it < 0) {
      *it = distinct.size();
      distinct << r;
    } else {
      // A later entry takes over the place of the earlier one. With pool entries x1, y1, x2, where
      // x1 and x2 share a code, distinct ends as x2, y1.
      distinct[*it] = r;
    }
  }
  QList<BoxUserResponsePtr> mine;
  mine.reserve(distinct.size());
  for (const BoxUserResponsePtr& r : std::as_const(distinct)) {
    // Needed because the last entry of a code may belong to another box. If x2 in the case above
    // did, only y1 would remain.
    if (r->boxCode == boxCode) mine << r;
  }
  // The list is replaced as a whole but holds the pooled records themselves, so a change to an
  // answer shows in the pool too. Positions taken from the former list no longer apply.
  responseList = mine;
  return mine;
}

QCoro::Task<QList<BoxUserResponsePtr>> BoxMain::getResponses(bool replaceAll, bool useOnlyPool) {
  if (!tixo::box::model::box_vocabulary::isMessageType(type)) co_return QList<BoxUserResponsePtr>();
  if (!useOnlyPool) {
    // Keeps the box alive while the fetch is out.
    BoxMainPtr self = weak_from_this().lock();
    // Without an owning shared_ptr nothing could keep the box alive across the await, so only the
    // answers already held are used.
    if (!self) {
      tixoDebugBOX(QStringLiteral("BoxMain.getResponses() fetch skipped: the box is not shared"));
      co_return getResponsesFromPool();
    }
    QCoro::Task<void> fetching = tixo::models::model_hooks::fetchBoxResponses(self, replaceAll);
    co_await fetching;
    // Read from the pool whether or not the fetch succeeded: fetchBoxResponses logs a standard
    // exception instead of passing it on, and the held answers are then returned.
    co_return self->getResponsesFromPool();
  }
  co_return getResponsesFromPool();
}

// --- approval state ---

namespace {

bool isApprovalItem(const tixo::Json& item) {
  const auto t = item.find("type");
  // The order of the tests matters: get_ref on a value that is not a string would throw, so an
  // item with a missing or odd "type" just counts as no approval item.
  return t != item.end() && t->is_string() && t->get_ref<const std::string&>() == "approval";
}

// What the derivation finds in the items and the answers.
struct ApprovalProgress {
  // These starting values are what getApprovalInfo reports when the derivation stops early: nobody
  // has approved, no answer was found, and the status is unknown.
  std::int64_t order = 0;
  qsizetype requester = -1;
  qsizetype mine = -1;
  QString myStatus = tixo::box::model::box_vocabulary::toString(BoxStatus::UNDEFINED);
};

// How many approval approvalSlots, from the first on, carry a value in the
// requester's answer: a slot without an entry is passed over, a null value
// stops the count.
std::int64_t countApproved(const QList<const tixo::Json*>& approvalSlots, const QList<tixo::Json>& entries) {
  // Slots 11, 12 and 13 with the values "a", "b" and null give 2. If 13 had a value and 12 were
  // null, the count would stop at 1.
  std::int64_t order = 0;
  for (const tixo::Json* slot : approvalSlots) {
    const auto slotIndex = slot->find("index");
    if (slotIndex == slot->end()) continue;
    const auto entry = std::find_if(entries.cbegin(), entries.cend(), [&](const tixo::Json& e) {
      const auto i = e.find("index");
      // This compares JSON values, so the number 12 does not match the text "12".
      return i != e.end() && *i == *slotIndex;
    });
    if (entry == entries.cend()) continue;
    const auto value = entry->find("value");
    // An entry without a "value" key ends the count just as a null does.
    if (value == entry->end() || value->is_null()) break;
    ++order;
  }
  return order;
}

}  // namespace

std::optional<ApprovalInfo> BoxMain::getApprovalInfo() {
  if (!hasApproval) {
    // This call only raises the flag when the items contain an approval, and still returns none;
    // the derivation starts with the next call.
    if (std::any_of(contents.cbegin(), contents.cend(), isApprovalItem)) hasApproval = true;
    return std::nullopt;
  }

  ApprovalProgress p;
  const QString me = tixo::models::model_hooks::loggedInUser()->userCode;
  // A lambda, so that each early return ends only the search: the information below is still built
  // from whatever p holds by then.
  const auto derive = [&] {
    const auto approvalItem = std::find_if(contents.cbegin(), contents.cend(), isApprovalItem);
    if (approvalItem == contents.cend()) return;
    const auto index = approvalItem->find("index");
    // Unlike the quiet returns around it, this case throws, because without an integer index the
    // slots cannot be matched to their parent.
    if (index == approvalItem->end() || !index->is_number_integer()) {
      tixo::box::model::box_json::fail(kRecord, "the approval item has no integer \"index\"");
    }
    // The pointers lead into contents, which must not change until countApproved has finished.
    QList<const tixo::Json*> approvalSlots;
    for (const tixo::Json& item : contents) {
      const auto parent = item.find("parentindex");
      if (parent != item.end() && *parent == *index) approvalSlots << &item;
    }
    if (approvalSlots.isEmpty()) return;
    getResponsesFromPool();
    if (responseList.isEmpty()) return;
    for (qsizetype i = 0; i < responseList.size(); ++i) {
      // A later match overwrites an earlier one, so each position is that of the person's last
      // answer in the list. When the owner is the logged-in user, both positions are the same.
      if (responseList[i]->userCode == userCode) p.requester = i;
      if (responseList[i]->userCode == me) p.mine = i;
    }
    // A position already found stays in p even if the other is missing; the order then remains 0
    // and the status UNDEFINED.
    if (p.requester < 0 || p.mine < 0) return;
    p.myStatus = responseList[p.mine]->status;
    p.order = countApproved(approvalSlots, responseList[p.requester]->response);
  };
  derive();

  ApprovalInfo info;
  info.approval = approvalSequence;
  info.forward = forwardSequence;
  info.approval_count = approvalSequence.size();
  info.approval_order = p.order;
  // With approvers a, b, c and an order of 1, the state is WORKING and it is b's turn; at 3 it is
  // DONE and nobody's turn. An empty sequence gives 0 < 0, hence DONE.
  const bool remaining = p.order < info.approval_count;
  // A rejection takes precedence over the count, even if approvers remain.
  if (status && *status == QLatin1StringView("REJECTED")) {
    info.approval_status = *status;
  } else {
    info.approval_status =
        tixo::box::model::box_vocabulary::toString(remaining ? BoxStatus::WORKING : BoxStatus::DONE);
  }
  // The test also keeps at() within the list, since the order may equal the number of approvers.
  if (remaining) info.approval_order_usercode = approvalSequence.at(qsizetype(p.order));
  info.requset_user_response = p.requester;
  info.this_user_response = p.mine;
  info.this_user_response_status = p.myStatus;
  info.isapprovaltarget = approvalSequence.contains(me);
  info.isforwardtarget = forwardSequence.contains(me);
  // Kept on the box as well, where toJson picks it up for "approval_info".
  approvalInfo = info;
  return info;
}

// --- debug ---

tixo::Json BoxMain::summery() const {
  using tixo::box::model::box_json::json;
  tixo::Json m = tixo::Json::object();
  m["class"] = "BoxMain";
  m["boxcode"] = json(boxCode);
  m["groupcode"] = json(groupCode);
  m["usercode"] = json(userCode);
  m["type"] = json(type);
  m["title"] = json(title);
  m["tags"] = json(tags);
  m["description"] = json(desc);
  // Items and options appear only as counts. Some keys also differ from those of toJson, such as
  // "modifydate", so this form cannot be read back by fromJson.
  m["contents.length"] = contents.size();
  m["options.length"] = options.size();
  m["canvas"] = canvas ? canvas->toJson() : tixo::Json();
  m["status"] = json(status);
  m["insertdate"] = json(insertDate.toString());
  m["modifydate"] = json(modifyDate.toString());
  m["del_yn"] = json(delYn);
  m["receivers"] = receivers.toJson();
  m["hasapproval"] = hasApproval;
  m["approvalseq"] = json(approvalSequence);
  m["forwardseq"] = json(forwardSequence);
  tixo::Json list = tixo::Json::array();
  // The result is a list with this one map as its only element.
  list.push_back(std::move(m));
  return list;
}

namespace tixo::box::model::model_box_main {

// Tests the prefix only, case-sensitively, so the bare prefix counts as temporary too.
bool isTemporaryBoxCode(const QString& code) { return code.startsWith(kTemporaryBoxCodePrefix); }

}  // namespace tixo::box::model::model_box_main
