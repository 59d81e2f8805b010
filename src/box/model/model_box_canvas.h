#pragma once
// BoxCanvasObject: the background file of a box, a PDF that the editor
// uploads as an attachment of content kind "DOCUMENT" and that the server
// then knows by its hash code. For a PDF it carries the address of the
// first-page thumbnail that the chat bubble of a box message shows; that
// address is computed on reading and never written.
//
// A value held by its box (std::optional<BoxCanvasObject>: none is a box
// without background).

#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class BoxCanvasObject {
 public:
  BoxCanvasObject() = default;

  // Reads the stored object. Throws tixo::RecordError when "content_type"
  // is missing or not a text, when "hashcode", "filename", "extension" or
  // "identifier" hold something other than a text or null, when "filesize"
  // is not an integer or null, or when "tags" (absent or null: empty) is not
  // a list of texts.
  static BoxCanvasObject fromJson(tixo::JsonView object);
  static BoxCanvasObject fromJson(const tixo::Json& object);

  // "content_type", "hashcode", "filename", "extension", "identifier",
  // "filesize", "tags", in that order; a field without a value as null.
  tixo::Json toJson() const;

  // The thumbnail address of a file with this extension and hash code: the
  // API server's "/getimage?type=pdf_thumb&code=<hash>" when the extension,
  // upper-cased, is ".PDF" and there is a hash code; none otherwise.
  static std::optional<QString> thumbnailFor(const QString& extensionText,
                                             const std::optional<QString>& hash);

  // --- fields, in declaration order ---
  QString content_type = QStringLiteral("DOCUMENT");
  std::optional<QString> hashcode{};
  std::optional<QString> filename{};
  std::optional<QString> thumbnail{};  // not stored
  std::optional<QString> extension{};  // with its point, ".pdf"
  std::optional<QString> identifier{};
  std::optional<std::int64_t> filesize{};
  QStringList tags;
};
