/*
 * Reads and writes the background file of a box and computes the thumbnail address of a PDF.
 * Reading is strict about kinds but accepts null for everything except the content type. The
 * address is derived last, from the extension and hash code just read, and toJson leaves it out,
 * so a record that is written and read again gets it computed anew.
 */
#include "box/model/model_box_canvas.h"

#include "box/model/box_json_read.h"
#include "foundation/api_base.h"
#include "foundation/json_write.h"

#include <string_view>

namespace {

constexpr std::string_view kRecord = "BoxCanvasObject";

}  // namespace

std::optional<QString> BoxCanvasObject::thumbnailFor(const QString& extensionText,
                                                     const std::optional<QString>& hash) {
  // The extension must include its point: ".pdf" and ".Pdf" both become ".PDF" and match, while
  // "pdf" gives no address.
  if (!hash || extensionText.toUpper() != QLatin1StringView(".PDF")) return std::nullopt;
  return tixo::api::apiUrl(QStringLiteral("getimage")).toString() +
         QLatin1StringView("?type=pdf_thumb&code=") + *hash;
}

BoxCanvasObject BoxCanvasObject::fromJson(tixo::JsonView object) {
  if (!object.isMap()) tixo::box::model::box_json::fail(kRecord, "the canvas", "a map", object);
  BoxCanvasObject c;
  c.content_type = tixo::box::model::box_json::requireText(object, "content_type", kRecord);
  c.hashcode = tixo::box::model::box_json::optionalText(object, "hashcode", kRecord);
  c.filename = tixo::box::model::box_json::optionalText(object, "filename", kRecord);
  c.extension = tixo::box::model::box_json::optionalText(object, "extension", kRecord);
  c.identifier = tixo::box::model::box_json::optionalText(object, "identifier", kRecord);
  const tixo::JsonView size = object["filesize"];
  // Null and absent are sorted out first, so requireInteger sees only a value that is present;
  // without a size the field stays empty, which is distinct from a size of 0.
  if (!size.isNullOrAbsent())
    c.filesize = tixo::box::model::box_json::requireInteger(object, "filesize", kRecord);
  const tixo::JsonView tags = object["tags"];
  if (!tags.isNullOrAbsent()) {
    if (!tags.isList()) tixo::box::model::box_json::fail(kRecord, "tags", "a list of texts", tags);
    c.tags = tixo::box::model::box_json::requireTextList(tags, "tags", kRecord);
  }
  // A missing extension reads as the text "null", which is no PDF.
  c.thumbnail = thumbnailFor(object.text("extension"), c.hashcode);
  return c;
}

BoxCanvasObject BoxCanvasObject::fromJson(const tixo::Json& object) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(object));
  return fromJson(doc.root());
}

tixo::Json BoxCanvasObject::toJson() const {
  using tixo::box::model::box_json::json;
  tixo::Json j = tixo::Json::object();
  j["content_type"] = json(content_type);
  j["hashcode"] = json(hashcode);
  j["filename"] = json(filename);
  j["extension"] = json(extension);
  j["identifier"] = json(identifier);
  // An unknown size is written as null, which fromJson reads back as no value.
  j["filesize"] = filesize ? tixo::Json(*filesize) : tixo::Json();
  j["tags"] = json(tags);
  return j;
}
