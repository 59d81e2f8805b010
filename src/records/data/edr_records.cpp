/*
 * Converts records between JSON maps and typed objects. EdrRecord::read checks the map, fills the
 * common values, lets the kind fill its own through readFields and then keeps the map. toJson
 * starts from that kept map and writes the typed fields over it, so members without a field
 * survive a round trip. EdrUser takes another path: its two free functions copy field by field and
 * keep no map.
 */
#include "records/data/edr_records.h"

#include "foundation/checked_number.h"
#include "foundation/json_write.h"
#include "models/record_error.h"

namespace {

QString textOf(const tixo::Json& v) {
  if (v.is_null()) return QString();
  return tixo::valueText(v);
}

QString memberText(const tixo::Json& map, const char* key) {
  const auto it = map.find(key);
  return it == map.end() ? QString() : textOf(*it);
}

// Missing, null, empty and unreadable dates all come back as nullopt, so the caller picks the
// fallback. A date that parses is converted to local time.
std::optional<tixo::DateTime> dateOf(const tixo::Json& map, const char* key) {
  const QString text = memberText(map, key);
  if (text.isEmpty()) return std::nullopt;
  const auto parsed = tixo::DateTime::tryParse(QStringView(text));
  if (!parsed) return std::nullopt;
  return parsed->toLocal();
}

// A display order: a whole number or its digits; 0 for anything else. A
// number out of int's range (1e300, -1e300, 2^31, NaN) has no place among
// its siblings and sorts after all of them.
int orderOf(const tixo::Json& map) {
  const auto it = map.find("displayorder");
  if (it == map.end()) return 0;
  if (it->is_number()) return tixo::checkedInt(*it).value_or(EdrRecord::kUnplacedOrder);
  const QString text = textOf(*it);
  // Text that gives no int is split by cause: a whole number too large for int, such as
  // "99999999999", sorts last, while "abc" counts as 0.
  if (const std::optional<int> n = tixo::checkedInt(QStringView(text))) return *n;
  return tixo::isWholeNumberText(text) ? EdrRecord::kUnplacedOrder : 0;
}

// The order as it was read stands for the held member when it is still the
// one read: an unplaced order keeps the sender's value rather than the
// stand-in that sorts it last.
void writeOrder(tixo::Json& out, const char* key, int order, const tixo::Json& held) {
  // A held 1e300 reads as kUnplacedOrder and is written back as 1e300, not as 2147483647. Once a
  // caller sets the order to 3, the test fails and 3 is written. orderOf looks at "displayorder"
  // whatever the key, so the key passed must be that one.
  if (order == EdrRecord::kUnplacedOrder && held.is_object() && held.contains(key) &&
      orderOf(held) == order) {
    out[key] = held.at(key);
    return;
  }
  out[key] = order;
}

// A null or empty code is refused like a missing one, since memberText gives empty text for all
// three.
void requireCode(const tixo::Json& map, const char* what) {
  if (!map.is_object()) throw tixo::RecordError(std::string(what) + ": not a map");
  if (memberText(map, "no").isEmpty()) throw tixo::RecordError(std::string(what) + ": no \"no\"");
}

}  // namespace

QString EdrRecord::text(const char* key) const { return memberText(data, key); }

// requireCode runs before the first assignment, so a refused map leaves the record as it was. The
// map is moved into data last, because the reads before it still need it.
void EdrRecord::read(tixo::Json map) {
  requireCode(map, "EdrRecord");
  no = memberText(map, "no");
  const QString mark = memberText(map, "del_yn");
  del_yn = mark.isEmpty() ? QStringLiteral("N") : mark;
  modifydate = dateOf(map, "modifydate");
  readFields(map);
  data = std::move(map);
}

tixo::Json EdrRecord::toJson() const {
  // data is a public member and may have been set to something other than an object; the fields
  // then go into a fresh one.
  tixo::Json out = data.is_object() ? data : tixo::Json::object();
  out["no"] = no.toStdString();
  // The kind may replace the whole object here, as EdrActivityContent does, so an override has to
  // carry over what it was given.
  writeFields(out);
  out["del_yn"] = del_yn.toStdString();
  return out;
}

void EdrOutlineRecord::readFields(const tixo::Json& map) {
  title = memberText(map, "title");
  displayorder = orderOf(map);
  parentcode = memberText(map, parentKey_);
}

void EdrOutlineRecord::writeFields(tixo::Json& out) const {
  out["title"] = title.toStdString();
  writeOrder(out, "displayorder", displayorder, data);
  out[parentKey_] = parentcode.toStdString();
}

void EdrActivityContent::readFields(const tixo::Json& map) {
  activitycode = memberText(map, "activitycode");
  studentusercode = memberText(map, "studentusercode");
  writerusercode = memberText(map, "writerusercode");
  content = memberText(map, "content");
  displayorder = orderOf(map);
  insertdate = dateOf(map, "insertdate");
}

void EdrActivityContent::writeFields(tixo::Json& out) const {
  // The nine fields lead, in their order; other members the server sent
  // follow as they came.
  tixo::Json ordered = tixo::Json::object();
  ordered["no"] = no.toStdString();
  ordered["activitycode"] = activitycode.toStdString();
  ordered["studentusercode"] = studentusercode.toStdString();
  ordered["writerusercode"] = writerusercode.toStdString();
  ordered["content"] = content.toStdString();
  writeOrder(ordered, "displayorder", displayorder, data);
  // A missing date is written as empty text, which dateOf reads back as nullopt.
  ordered["insertdate"] = insertdate ? insertdate->toIso8601String().toStdString() : std::string();
  ordered["modifydate"] = modifydate ? modifydate->toIso8601String().toStdString() : std::string();
  ordered["del_yn"] = del_yn.toStdString();
  // Keys already written are skipped, so an old value in the held map can't replace a field
  // changed since.
  for (auto it = out.begin(); it != out.end(); ++it) {
    if (!ordered.contains(it.key())) ordered[it.key()] = it.value();
  }
  out = std::move(ordered);
}

namespace tixo::records::model_edr_user {

tixo::Json toJson(const EdrUser& u) {
  tixo::Json m = tixo::Json::object();
  m["no"] = u.no.toStdString();
  m["edrcode"] = u.edrcode.toStdString();
  m["groupcode"] = u.groupcode.toStdString();
  m["usercode"] = u.usercode.toStdString();
  m["usertype"] = u.usertype.toStdString();
  m["username"] = u.username.toStdString();
  m["userdesc"] = u.userdesc.toStdString();
  m["usergrade"] = u.usergrade.toStdString();
  m["userclass"] = u.userclass.toStdString();
  m["usernumber"] = u.usernumber.toStdString();
  m["userimage"] = u.userimage.toStdString();
  m["userimagebg"] = u.userimagebg.toStdString();
  m["insertdate"] = u.insertdate.toStoredString().toStdString();
  m["modifydate"] = u.modifydate.toStoredString().toStdString();
  m["del_yn"] = u.del_yn.toStdString();
  return m;
}

EdrUserPtr fromJson(const tixo::Json& map) {
  requireCode(map, "EdrUser");
  auto u = std::make_shared<EdrUser>();
  u->no = memberText(map, "no");
  u->edrcode = memberText(map, "edrcode");
  u->groupcode = memberText(map, "groupcode");
  u->usercode = memberText(map, "usercode");
  u->usertype = memberText(map, "usertype");
  u->username = memberText(map, "username");
  u->userdesc = memberText(map, "userdesc");
  u->usergrade = memberText(map, "usergrade");
  u->userclass = memberText(map, "userclass");
  u->usernumber = memberText(map, "usernumber");
  u->userimage = memberText(map, "userimage");
  u->userimagebg = memberText(map, "userimagebg");
  u->insertdate = dateOf(map, "insertdate").value_or(tixo::DateTime::now());
  // insertdate must be read first, as it stands in for a missing modifydate. With both missing,
  // the two hold the same moment.
  u->modifydate = dateOf(map, "modifydate").value_or(u->insertdate);
  const QString mark = memberText(map, "del_yn");
  u->del_yn = mark.isEmpty() ? QStringLiteral("N") : mark;
  return u;
}

}  // namespace tixo::records::model_edr_user
