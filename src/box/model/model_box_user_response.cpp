/*
 * Turns answer records into JSON and back, makes new and copied ones, and links an answer to its
 * box. Both readers end in the JsonView one, which throws on a malformed member, so no half-read
 * answer gets out. The link is weak and is replaced when a look-up succeeds: getParent points it
 * at the pooled box, getCopiedParent at a fresh copy. Both take the first box in the pool with the
 * answer's boxCode.
 */
#include "box/model/model_box_user_response.h"

#include "box/model/box_json_read.h"
#include "box/model/model_box_hooks.h"
#include "box/model/model_box_main.h"
#include "foundation/json_write.h"

#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kRecord = "BoxUserResponse";

// "response", "sketch": a list of maps, or a text holding one as JSON;
// missing, null and the empty text give none.
QList<tixo::Json> readMapList(tixo::JsonView map, std::string_view key) {
  QList<tixo::Json> out;
  tixo::JsonView value = map[key];
  if (value.isNullOrAbsent()) return out;
  if (value.isString()) {
    if (value.stringView().empty()) return out;
    QString error;
    const tixo::JsonView decoded = value.decodeText(&error);
    if (decoded.isAbsent()) {
      tixo::box::model::box_json::fail(
          kRecord, std::string("\"") + std::string(key) + "\" is not JSON: " + error.toStdString());
    }
    // From here a decoded text meets the same checks as a plain list: the text "[{}]" gives one
    // map, while "{}" is JSON but fails as no list.
    value = decoded;
  }
  if (!value.isList()) tixo::box::model::box_json::fail(kRecord, key, "a list of maps", value);
  out.reserve(qsizetype(value.size()));
  for (tixo::JsonView item : value.items()) {
    if (!item.isMap()) tixo::box::model::box_json::fail(kRecord, key, "a list of maps", item);
    out.push_back(item.toJson());
  }
  return out;
}

tixo::Json memberOrNull(const tixo::Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? tixo::Json() : *it;
}

}  // namespace

BoxUserResponsePtr BoxUserResponse::fromJson(tixo::JsonView map) {
  if (!map.isMap()) tixo::box::model::box_json::fail(kRecord, "the answer", "a map", map);
  auto r = std::make_shared<BoxUserResponse>();
  r->resCode = map.text("rescode");
  r->groupCode = map.text("groupcode");
  r->senderCode = map.text("sendercode");
  r->boxCode = map.text("boxcode");
  r->userCode = map.text("usercode");
  r->response = readMapList(map, "response");
  r->tComment = map.textOr("tcomment", QString());
  r->sketch = readMapList(map, "sketch");
  r->status = tixo::box::model::box_json::requireText(map, "status", kRecord);
  r->insertDate = tixo::box::model::box_json::requireLocalDate(map, "insertdate", kRecord);
  // The key's spelling belongs to the stored form and must match the one toJson writes; under
  // another spelling the date would count as missing and fail the read.
  r->modifyDate = tixo::box::model::box_json::requireLocalDate(map, "moditydate", kRecord);
  r->delYn = map.text("del_yn");
  return r;
}

BoxUserResponsePtr BoxUserResponse::fromJson(const tixo::Json& map) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  return fromJson(doc.root());
}

tixo::Json BoxUserResponse::toJson() const {
  using tixo::box::model::box_json::json;
  tixo::Json j = tixo::Json::object();
  j["rescode"] = json(resCode);
  j["groupcode"] = json(groupCode);
  j["sendercode"] = json(senderCode);
  j["boxcode"] = json(boxCode);
  j["usercode"] = json(userCode);
  j["response"] = json(response);
  j["tcomment"] = json(tComment);
  j["sketch"] = json(sketch);
  j["status"] = json(status);
  j["insertdate"] = json(insertDate.toStoredString());
  j["moditydate"] = json(modifyDate.toStoredString());
  j["del_yn"] = json(delYn);
  return j;
}

BoxUserResponsePtr BoxUserResponse::reset(const QString& resCode, const QString& groupCode,
                                          const QString& senderCode, const QString& userCode,
                                          const QString& boxCode) {
  auto r = std::make_shared<BoxUserResponse>();
  r->resCode = resCode;
  r->groupCode = groupCode;
  r->senderCode = senderCode;
  r->userCode = userCode;
  r->boxCode = boxCode;
  // The dates come from two clock readings and can differ slightly, so their being equal is no
  // test for an untouched answer.
  r->insertDate = tixo::DateTime::now();
  r->modifyDate = tixo::DateTime::now();
  r->delYn = QStringLiteral("N");
  return r;
}

// Leaves boxCode and resCode alone because together they are the answer's key in the pool's index,
// which an in-place update does not rebuild. The new modifyDate does not move the answer within a
// sorted pool; that takes a new sort.
void BoxUserResponse::setData(const BoxUserResponse& other) {
  userCode = other.userCode;
  response = other.response;
  tComment = other.tComment;
  sketch = other.sketch;
  status = other.status;
  insertDate = other.insertDate;
  modifyDate = other.modifyDate;
  delYn = other.delYn;
}

BoxUserResponsePtr BoxUserResponse::copyWith(const QString& newTComment) const {
  // Copying the whole record takes the private link along too. The lists are values of the copy,
  // so changing them there leaves this record as it was.
  auto r = std::make_shared<BoxUserResponse>(*this);
  r->tComment = newTComment;
  return r;
}

QList<tixo::Json> BoxUserResponse::getSketchData(int pageNumber) const {
  QList<tixo::Json> out;
  const std::string page = std::to_string(pageNumber);
  for (const tixo::Json& entry : sketch) {
    if (!entry.is_object()) continue;
    const auto images = entry.find("content_data");
    // Reading only checked that sketch entries are maps, not what they hold, so odd entries are
    // skipped here instead of failing.
    if (images == entry.end() || !images->is_array() || images->empty()) continue;
    for (const tixo::Json& image : *images) {
      if (!image.is_object()) continue;
      if (tixo::valueTextUtf8(memberOrNull(image, "pageindex")) != page) continue;
      tixo::Json found = tixo::Json::object();
      found["usercode"] = memberOrNull(entry, "usercode");
      found["sketch_information"] = image;
      out.push_back(std::move(found));
      // Ends only the inner loop: with images of pages 1, 2, 2 and page 2 asked for, the entry
      // gives its first page 2 image and the search moves to the next entry.
      break;
    }
  }
  return out;
}

BoxMainPtr BoxUserResponse::getParent() {
  for (const BoxMainPtr& box : tixo::models::model_hooks::userBoxPool()) {
    if (box && box->boxCode == boxCode) {
      parentBox_ = box;
      return box;
    }
  }
  // Reached when the pool lacks the box; gives an earlier linked box if something still holds it,
  // otherwise null.
  return parentBox_.lock();
}

BoxMainPtr BoxUserResponse::getCopiedParent() {
  BoxMainPtr pooled;
  for (const BoxMainPtr& box : tixo::models::model_hooks::userBoxPool()) {
    if (box && box->boxCode == boxCode) {
      pooled = box;
      break;
    }
  }
  if (!pooled) return nullptr;
  BoxMainPtr copy = BoxMain::fromJson(pooled->toJson());
  // The link does not own the copy. The caller must keep the returned pointer, or the copy is
  // destroyed and parentBox() gives null.
  parentBox_ = copy;
  // The stored form carries no answers, so the copy's responseList has to be filled here. Its
  // entries are the pooled answers themselves: a change to one of them, unlike a change to the
  // copied box, is seen by everyone holding it.
  copy->getResponsesFromPool();
  return copy;
}
