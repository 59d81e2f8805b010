// ChatMessage: the writer, and the stored form of attachment entries.

#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_chat_message.h"

#include <optional>
#include <string>
#include <utility>

namespace mcm = tixo::models::model_chat_message;

namespace {

// The member when it is present and not null.
const tixo::Json* valueOf(const tixo::Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  // Points into `object` itself, so the result holds only while that object lives and is not
  // changed.
  return &*it;
}

// The member, null when absent.
tixo::Json memberOrNull(const tixo::Json& object, const char* key) {
  // The function returns by value, so this nullptr becomes a JSON null, not a null pointer as in
  // valueOf().
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? tixo::Json(nullptr) : *it;
}

// The text after the last `sep`, or the whole text when there is none.
std::string afterLast(const std::string& text, char sep) {
  // With '.', "a.tar.gz" gives "gz" and "a." gives an empty text; "README" has no dot and comes
  // back whole, so it becomes its own extension.
  const auto at = text.rfind(sep);
  return at == std::string::npos ? text : text.substr(at + 1);
}

// The first of the values that is present and not null, else fallback.
tixo::Json firstOf(const tixo::Json* a, const tixo::Json* b, tixo::Json fallback) {
  // Only a null pointer passes the choice on: an empty text or a 0 found by valueOf() still wins
  // over the later values.
  if (a) return *a;
  if (b) return *b;
  return fallback;
}

// The outer kind and name are passed apart from those inside content_data because the two can
// differ, as they may in storedImage().
tixo::Json stored(tixo::Json kind, tixo::Json filename, tixo::Json contentData) {
  tixo::Json out = tixo::Json::object();
  out["content_type"] = std::move(kind);
  out["filename"] = std::move(filename);
  out["content_data"] = std::move(contentData);
  return out;
}

tixo::Json contentData(tixo::Json kind, tixo::Json filename, tixo::Json extension, tixo::Json identifier,
                       tixo::Json filesize) {
  tixo::Json cd = tixo::Json::object();
  cd["content_type"] = std::move(kind);
  cd["filename"] = std::move(filename);
  cd["extension"] = std::move(extension);
  cd["identifier"] = std::move(identifier);
  cd["filesize"] = std::move(filesize);
  return cd;
}

// An attachment without content data: the data made from its kind and file
// name, no identifier, size 0.
tixo::Json storedWithoutInformation(const tixo::Json& entry, tixo::Json outerKind) {
  const tixo::Json filename = memberOrNull(entry, "filename");
  // The inner kind is the entry's own even where the caller defaulted the outer one: an image
  // entry without "content_type" gets "IMAGE" outside and null inside.
  return stored(std::move(outerKind), filename,
                contentData(memberOrNull(entry, "content_type"), filename,
                            afterLast(tixo::valueTextUtf8(filename), '.'), nullptr, 0));
}

// Why an entry cannot be written; empty when it can.
struct Written {
  // Unset together with an empty failure means the entry is dropped without a log line;
  // storedImage() can return that, storedFile() always gives a reason.
  std::optional<tixo::Json> value;
  QString failure;
};

// An entry of attachedImages. No value and no failure: left out silently.
Written storedImage(const tixo::Json& entry) {
  // An entry that is not a map takes this silent way out too.
  if (!entry.is_object() || !entry.contains("infomation")) return {};
  const tixo::Json* kind = valueOf(entry, "content_type");
  tixo::Json outerKind = kind ? *kind : tixo::Json(mcm::kContentImage.toStdString());
  const tixo::Json& info = entry["infomation"];
  // A null "infomation" differs from an absent one: the entry is still written, with data made
  // from its kind and file name.
  if (info.is_null()) return {storedWithoutInformation(entry, std::move(outerKind)), {}};
  if (!info.is_object()) return {std::nullopt, QStringLiteral("\"infomation\" is not a map")};
  const tixo::Json* file = valueOf(entry, "file");
  const bool hasFile = entry.contains("file");
  // The stored name is what follows the last '=' of "file": "type=chat&name=a.png" gives "a.png",
  // and a text without '=' is taken whole. A missing "file" gives an empty name, a null one the
  // text "null".
  const std::string name =
      hasFile ? afterLast(file ? tixo::valueTextUtf8(*file) : "null", '=') : std::string();
  // The outer name always comes from "file", while inside content_data the values of "infomation"
  // go first. With the name "a.png" and no "extension" there, the extension becomes "png".
  return {
      stored(std::move(outerKind), name,
             contentData(firstOf(valueOf(info, "content_type"), kind, ""),
                         firstOf(valueOf(info, "filename"), nullptr, name),
                         firstOf(valueOf(info, "extension"), nullptr, afterLast(name, '.')),
                         memberOrNull(info, "identifier"), firstOf(valueOf(info, "filesize"), nullptr, 0))),
      {}};
}

// An entry of the six file lists.
Written storedFile(const tixo::Json& entry) {
  // Unlike an image entry, a file entry that is refused always carries a reason, which toJson()
  // logs.
  if (!entry.is_object()) return {std::nullopt, QStringLiteral("the entry is not a map")};
  if (!entry.contains("infomation")) return {std::nullopt, QStringLiteral("the entry has no \"infomation\"")};
  const tixo::Json& info = entry["infomation"];
  // Written like an image without content data rather than lost: the
  // receivers still get the file by its name.
  if (info.is_null()) return {storedWithoutInformation(entry, memberOrNull(entry, "content_type")), {}};
  if (!info.is_object()) return {std::nullopt, QStringLiteral("\"infomation\" is not a map")};
  const tixo::Json* kind = valueOf(entry, "content_type");
  const tixo::Json* filename = valueOf(entry, "filename");
  // The extension is taken from "infomation" first, then from the end of the entry's own
  // "filename" ("a.tar.gz" gives "gz"). A "filename" inside "infomation" is not looked at for
  // this, so an entry with neither source is refused.
  tixo::Json extension;
  if (const tixo::Json* ext = valueOf(info, "extension")) {
    extension = *ext;
  } else if (filename) {
    extension = afterLast(tixo::valueTextUtf8(*filename), '.');
  } else {
    return {std::nullopt, QStringLiteral("no file name to take the extension from")};
  }
  // The outer kind and name are copied as they are, null when absent, whereas the inner ones fall
  // back to an empty text: an entry with no kind anywhere gets null outside and "" inside.
  return {
      stored(memberOrNull(entry, "content_type"), memberOrNull(entry, "filename"),
             contentData(firstOf(valueOf(info, "content_type"), kind, ""),
                         firstOf(valueOf(info, "filename"), filename, ""), std::move(extension),
                         memberOrNull(info, "identifier"), firstOf(valueOf(info, "filesize"), nullptr, 0))),
      {}};
}

// Unset becomes null, which keeps it distinct from a text that is set but empty.
tixo::Json optionalText(const std::optional<QString>& v) {
  return v ? tixo::Json(v->toStdString()) : tixo::Json(nullptr);
}

tixo::Json textList(const QStringList& list) {
  tixo::Json out = tixo::Json::array();
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

// Entries are copied unchanged, without the conversion attachments go through; an empty list gives
// an empty array, not null.
tixo::Json entryList(const ChatMessage::EntryList& list) {
  tixo::Json out = tixo::Json::array();
  for (const tixo::Json& e : list) out.push_back(e);
  return out;
}

}  // namespace

// Converts the images, files and schedules into arrays first, then fills the object. A message
// without extras reads the shared empty set, so it still writes every key. One refused attachment
// costs only itself: the loops go on with the next entry.
tixo::Json ChatMessage::toJson() const {
  const Extras& x = extras();
  tixo::Json images = tixo::Json::array();
  for (const tixo::Json& entry : x.attachedImages) {
    Written w = storedImage(entry);
    if (w.value) {
      images.push_back(std::move(*w.value));
    } else if (!w.failure.isEmpty()) {
      tixoDebugCHATMSG(QStringLiteral("ERROR ChatMessage toJson() _attachedimages_converted_raw: ") +
                       w.failure);
    }
  }
  tixo::Json files = tixo::Json::array();
  // Images are not among these lists; they were converted above by their own rules and go under a
  // separate key.
  for (const EntryList* list : fileAttachmentLists()) {
    for (const tixo::Json& entry : *list) {
      Written w = storedFile(entry);
      if (w.value) {
        files.push_back(std::move(*w.value));
      } else {
        tixoDebugCHATMSG(QStringLiteral("ERROR ChatMessage toJson() _attachedfiles_converted_raw: ") +
                         w.failure);
      }
    }
  }
  tixo::Json schedules = tixo::Json::array();
  // Null pointers in the list are skipped, so the array can be shorter than the list.
  for (const VekoSchedulePtr& s : x.vekoSchedule)
    if (s) schedules.push_back(s->toJson());

  // isFailed, isMine, isProcessing, hasSchedule and searching_table are not written, so this form
  // cannot give them back.
  tixo::Json j = tixo::Json::object();
  j["parent"] = x.parent.toStdString();
  j["code"] = code.toStdString();
  j["boxcode"] = optionalText(x.boxcode);
  j["isblocked"] = isBlocked;
  j["roomcode"] = roomcode.toStdString();
  j["usercode"] = usercode.toStdString();
  j["message"] = message.toStdString();
  j["utctime"] = utctime().toStdString();
  j["username"] = username.toStdString();
  j["userimage"] = userimage.toStdString();
  j["linkdatas"] = entryList(x.linkdatas);
  j["attachedimages"] = std::move(images);
  j["cachedfile"] = optionalText(x.cachedFilePath);
  j["attachedfiles"] = std::move(files);
  j["isnoti"] = isNoti;
  j["unreads"] = textList(x.unreads);
  // Written as a digit: "boxmessage" becomes "1". A word outside the four kinds becomes "0" and so
  // reads back as "instant", while the row's own type column, filled by messageRow(), keeps the
  // word.
  j["type"] = mcm::kindDigit(type()).toStdString();
  j["schedule"] = std::move(schedules);
  j["insertdate"] = insertDate.toStoredString().toStdString();
  return j;
}
