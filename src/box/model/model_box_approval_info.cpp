/*
 * Converts the approval state between its stored JSON map and the record, reading strictly. The
 * overload for an owned JSON value serialises and reparses it, so both entrances share the checks
 * of the view overload. The record is filled in a local and returned only after the last key has
 * passed, so a bad map throws and yields no half-read record.
 */
#include "box/model/model_box_approval_info.h"

#include "box/model/box_json_read.h"
#include "foundation/json_write.h"

#include <string_view>

namespace {

constexpr std::string_view kRecord = "ApprovalInfo";

// An absent key and a null both end in the failure below, because neither is a list; the elements
// are left to requireTextList. An empty list passes this test, so a box without approvers can
// still be read.
QStringList requireCodes(tixo::JsonView object, std::string_view key) {
  const tixo::JsonView list = object[key];
  if (!list.isList()) tixo::box::model::box_json::fail(kRecord, key, "a list of texts", list);
  return tixo::box::model::box_json::requireTextList(list, key, kRecord);
}

}  // namespace

ApprovalInfo ApprovalInfo::fromJson(tixo::JsonView object) {
  if (!object.isMap()) tixo::box::model::box_json::fail(kRecord, "the approval information", "a map", object);
  ApprovalInfo a;
  a.approval = requireCodes(object, "approval");
  a.forward = requireCodes(object, "forward");
  a.approval_count = tixo::box::model::box_json::requireInteger(object, "approval_count", kRecord);
  a.approval_order = tixo::box::model::box_json::requireInteger(object, "approval_order", kRecord);
  a.approval_status = tixo::box::model::box_json::requireText(object, "approval_status", kRecord);
  // The one key read as optional: when no approver is left to act there is no code to store.
  a.approval_order_usercode =
      tixo::box::model::box_json::optionalText(object, "approval_order_usercode", kRecord);
  a.requset_user_response =
      tixo::box::model::box_json::requireInteger(object, "requset_user_response", kRecord);
  a.this_user_response = tixo::box::model::box_json::requireInteger(object, "this_user_response", kRecord);
  a.this_user_response_status =
      tixo::box::model::box_json::requireText(object, "this_user_response_status", kRecord);
  a.isapprovaltarget = tixo::box::model::box_json::requireBoolean(object, "isapprovaltarget", kRecord);
  a.isforwardtarget = tixo::box::model::box_json::requireBoolean(object, "isforwardtarget", kRecord);
  return a;
}

ApprovalInfo ApprovalInfo::fromJson(const tixo::Json& object) {
  // The document stays in a named local because the view from root() is read until the inner call
  // returns.
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(object));
  return fromJson(doc.root());
}

tixo::Json ApprovalInfo::toJson() const {
  using tixo::box::model::box_json::json;
  tixo::Json j = tixo::Json::object();
  j["approval"] = json(approval);
  j["forward"] = json(forward);
  j["approval_count"] = approval_count;
  j["approval_order"] = approval_order;
  j["approval_status"] = json(approval_status);
  j["approval_order_usercode"] = json(approval_order_usercode);
  j["requset_user_response"] = requset_user_response;
  j["this_user_response"] = this_user_response;
  j["this_user_response_status"] = json(this_user_response_status);
  j["isapprovaltarget"] = isapprovaltarget;
  j["isforwardtarget"] = isforwardtarget;
  return j;
}
