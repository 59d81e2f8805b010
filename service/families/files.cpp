#include "families/files.h"

#include "families/picture_thumbs.h"
#include "families/thumbnails.h"
#include "wire/bounded_json.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <memory>
#include <optional>
#include <vector>

namespace tixo::service {
namespace {

constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE uploaded_files (
  name TEXT PRIMARY KEY,
  stem TEXT NOT NULL,
  kind TEXT NOT NULL,
  content_type TEXT NOT NULL,
  size INTEGER NOT NULL,
  sha256 TEXT NOT NULL,
  inserted TEXT NOT NULL
);
CREATE INDEX uploaded_files_stem ON uploaded_files (stem);
)sql";

// The body is read in pieces of this size.
constexpr qint64 kReadBlock = 256 * 1024;
// Part headers and text fields are small; anything larger is a broken form.
constexpr qsizetype kMaxPartHeadBytes = 16 * 1024;
constexpr qsizetype kMaxFieldBytes = 4 * 1024 * 1024;

struct FilePart {
  QString clientName;
  QString storedName;
  QString sha256;
  qint64 size = 0;
  // The bytes until the whole request has passed its checks: only then is
  // the file put under its name (commit), so a refused upload leaves every
  // stored file as it was.
  std::shared_ptr<QTemporaryFile> pending;
};

struct ParsedForm {
  QHash<QByteArray, QByteArray> fields;
  std::vector<FilePart> files;
};

struct FormError {
  int status = 400;
  QByteArray code;
};

QByteArray boundaryOf(const QByteArray& contentType) {
  static const QRegularExpression re(QStringLiteral("boundary=\"?([^\";]+)\"?"),
                                     QRegularExpression::CaseInsensitiveOption);
  const auto match = re.match(QString::fromLatin1(contentType));
  return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

// The value of a parameter of a Content-Disposition header (name, filename).
std::optional<QByteArray> dispositionParameter(const QByteArray& header, const QByteArray& parameter) {
  const QByteArray key = parameter + "=\"";
  qsizetype at = 0;
  while ((at = header.indexOf(key, at)) >= 0) {
    // A whole parameter name: preceded by ";" or blank, not "file" before "name".
    if (at == 0 || header[at - 1] == ' ' || header[at - 1] == ';') {
      const qsizetype start = at + key.size();
      const qsizetype end = header.indexOf('"', start);
      if (end < 0) return std::nullopt;
      return QByteArray::fromPercentEncoding(header.mid(start, end - start));
    }
    at += key.size();
  }
  return std::nullopt;
}

// A name we store as given: a plain stem and a short plain extension.
bool isPlainName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,128}(\\.[A-Za-z0-9]{1,16})?$"));
  return plain.match(name).hasMatch();
}

bool looksLikeSha256(const QString& stem) {
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
  return hex.match(stem).hasMatch();
}

QString stemOf(const QString& name) {
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

QString plainExtensionOf(const QString& name) {
  static const QRegularExpression ext(QStringLiteral("(\\.[A-Za-z0-9]{1,16})$"));
  const auto match = ext.match(name);
  return match.hasMatch() ? match.captured(1) : QString();
}

// Reads a multipart body from the device: text fields into memory, file parts
// into the files folder. Never holds more than a few blocks of a file.
class FormReader {
 public:
  FormReader(QIODevice& body, QByteArray boundary, QString filesDir)
      : body_(body), delimiter_("\r\n--" + boundary), filesDir_(std::move(filesDir)) {
    // The first boundary has no line break before it: pretend it had one.
    buffer_ = "\r\n";
  }

  std::optional<FormError> read(ParsedForm& form) {
    // Preamble up to the first boundary.
    if (!skipToDelimiter()) return FormError{400, "bad_multipart"};
    for (;;) {
      if (!fill(2)) return FormError{400, "bad_multipart"};
      if (buffer_.startsWith("--")) return std::nullopt;  // closing boundary
      if (!buffer_.startsWith("\r\n")) return FormError{400, "bad_multipart"};
      buffer_.remove(0, 2);
      QByteArray head;
      if (!readHead(head)) return FormError{400, "bad_multipart"};
      QByteArray disposition;
      for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.toLower().startsWith("content-disposition:")) disposition = l.mid(20).trimmed();
      }
      const std::optional<QByteArray> name = dispositionParameter(disposition, "name");
      const std::optional<QByteArray> fileName = dispositionParameter(disposition, "filename");
      if (!name) return FormError{400, "bad_multipart"};
      if (fileName) {
        FilePart part;
        part.clientName = QString::fromUtf8(*fileName);
        if (auto e = readFilePart(part)) return e;
        form.files.push_back(std::move(part));
      } else {
        QByteArray value;
        if (!readFieldPart(value)) return FormError{413, "field_too_large"};
        form.fields.insert(*name, value);
      }
    }
  }

 private:
  // Makes at least n bytes available; false at the end of the body.
  bool fill(qsizetype n) {
    while (buffer_.size() < n) {
      const QByteArray more = body_.read(kReadBlock);
      if (more.isEmpty()) return false;
      buffer_ += more;
    }
    return true;
  }

  bool skipToDelimiter() {
    for (;;) {
      const qsizetype at = buffer_.indexOf(delimiter_);
      if (at >= 0) {
        buffer_.remove(0, at + delimiter_.size());
        return true;
      }
      if (buffer_.size() > delimiter_.size()) buffer_.remove(0, buffer_.size() - delimiter_.size());
      if (!fill(buffer_.size() + 1)) return false;
    }
  }

  bool readHead(QByteArray& head) {
    for (;;) {
      const qsizetype end = buffer_.indexOf("\r\n\r\n");
      if (end >= 0) {
        head = buffer_.left(end);
        buffer_.remove(0, end + 4);
        return true;
      }
      if (buffer_.size() > kMaxPartHeadBytes) return false;
      if (!fill(buffer_.size() + 1)) return false;
    }
  }

  // Hands the part's content to sink up to the next delimiter; false when the
  // body ends first or the sink refuses.
  template <typename Sink>
  bool readContent(Sink&& sink) {
    for (;;) {
      const qsizetype at = buffer_.indexOf(delimiter_);
      if (at >= 0) {
        if (!sink(QByteArrayView(buffer_.constData(), at))) return false;
        buffer_.remove(0, at + delimiter_.size());
        return true;
      }
      // Everything but a tail that could begin the delimiter is content.
      const qsizetype safe = buffer_.size() - (delimiter_.size() - 1);
      if (safe > 0) {
        if (!sink(QByteArrayView(buffer_.constData(), safe))) return false;
        buffer_.remove(0, safe);
      }
      if (!fill(buffer_.size() + 1)) return false;
    }
  }

  bool readFieldPart(QByteArray& value) {
    return readContent([&value](QByteArrayView piece) {
      if (value.size() + piece.size() > kMaxFieldBytes) return false;
      value += piece;
      return true;
    });
  }

  std::optional<FormError> readFilePart(FilePart& part) {
    auto file = std::make_unique<QTemporaryFile>(filesDir_ + QStringLiteral("/.upload-XXXXXX"));
    if (!file->open()) return FormError{500, "storage_failed"};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool written = true;
    const bool complete = readContent([&](QByteArrayView piece) {
      hash.addData(piece);
      part.size += piece.size();
      if (file->write(piece.constData(), piece.size()) != piece.size()) written = false;
      return written;
    });
    if (!written) return FormError{500, "storage_failed"};
    if (!complete) return FormError{400, "bad_multipart"};
    if (!file->flush()) return FormError{500, "storage_failed"};
    part.sha256 = QString::fromLatin1(hash.result().toHex());

    // A name that claims a content hash must carry this content's.
    const QString stem = stemOf(part.clientName);
    if (isPlainName(part.clientName) && looksLikeSha256(stem) && stem != part.sha256)
      return FormError{400, "hash_mismatch"};
    // Stored under the content's own hash: one client cannot replace another
    // user's file by naming its upload the same.
    part.storedName = part.sha256 + plainExtensionOf(part.clientName);
    part.pending = std::move(file);
    return std::nullopt;
  }

  QIODevice& body_;
  QByteArray delimiter_;
  QString filesDir_;
  QByteArray buffer_;
};

class FilesFamily {
 public:
  FilesFamily(StateStore& store, QString filesDir) : store_(store), filesDir_(std::move(filesDir)) {}

  void uploadMultiple(server::HttpExchange& exchange) {
    ParsedForm form;
    if (!readForm(exchange, form)) return;
    if (!commit(form)) {
      respondJson(exchange, Json{{"error", "storage_failed"}}, 500);
      return;
    }
    const QString kind = QString::fromUtf8(form.fields.value("type"));
    const QString contentType = QString::fromUtf8(form.fields.value("content_type"));
    const QByteArray contentData = form.fields.value("content_data");
    const Json info = wire::parse(std::string_view(contentData.constData(), size_t(contentData.size())));
    Json answer = Json::array();
    for (size_t i = 0; i < form.files.size(); ++i) {
      const FilePart& part = form.files[i];
      if (!record(part, kind, contentType)) {
        respondJson(exchange, Json{{"error", "storage_failed"}}, 500);
        return;
      }
      Json entry;
      entry["content_type"] = contentType.toStdString();
      entry["filename"] = part.storedName.toStdString();
      entry["content_data"] = info.is_array() && i < info.size() ? info[i] : Json::object();
      answer.push_back(std::move(entry));
    }
    respondJson(exchange, answer);
  }

  void uploadSingle(server::HttpExchange& exchange) {
    ParsedForm form;
    if (!readForm(exchange, form)) return;
    if (form.files.size() != 1) {
      discard(form);
      respondJson(exchange, Json{{"error", "one_file_expected"}}, 400);
      return;
    }
    const FilePart& part = form.files.front();
    const QByteArray claimed = form.fields.value("hash");
    if (!claimed.isEmpty() && QString::fromLatin1(claimed) != part.sha256) {
      discard(form);
      respondJson(exchange, Json{{"error", "hash_mismatch"}}, 400);
      return;
    }
    if (!commit(form)) {
      respondJson(exchange, Json{{"error", "storage_failed"}}, 500);
      return;
    }
    if (!record(part, QString::fromUtf8(form.fields.value("type")), QString())) {
      respondJson(exchange, Json{{"error", "storage_failed"}}, 500);
      return;
    }
    respondJson(exchange, Json{{"filename", part.storedName.toStdString()}});
  }

  // "/getimage": the thumbnail kinds get a smaller picture made from the
  // stored file; every other kind gets the file itself.
  void serveImage(server::HttpExchange& exchange) {
    const QUrlQuery query = exchange.request().queryItems();
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString type = query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded);
    // Member pictures have their scaled copies of their own.
    if (picture_thumbs::maxSideFor(type) > 0) return serve(exchange);
    const std::optional<QString> name = lookup(code);
    if (!name) {
      respondJson(exchange, Json{{"error", "not_found"}}, 404);
      return;
    }
    thumbnails::respond(exchange, type, filesDir_ + QLatin1Char('/') + *name,
                        filesDir_ + QStringLiteral("/thumbs"), mediaTypeOf(*name));
  }

  void serve(server::HttpExchange& exchange) {
    const QUrlQuery query = exchange.request().queryItems();
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const std::optional<QString> name = lookup(code);
    if (!name) {
      respondJson(exchange, Json{{"error", "not_found"}}, 404);
      return;
    }
    // Member pictures also come as smaller copies (thumbnail, background),
    // made on the thumbnails' pool.
    const QString type = query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded);
    const QString original = filesDir_ + QLatin1Char('/') + *name;
    const picture_thumbs::Copy copy = picture_thumbs::copyFor(filesDir_, *name, type);
    switch (copy.state) {
      case picture_thumbs::Copy::State::original:
        exchange.respond(server::HttpResponse::file(original, mediaTypeOf(*name)));
        return;
      case picture_thumbs::Copy::State::kept:
        exchange.respond(server::HttpResponse::file(copy.path, mediaTypeOf(copy.path)));
        return;
      case picture_thumbs::Copy::State::toMake:
        break;
    }
    const QString filesDir = filesDir_;
    const QString stored = *name;
    const QString target = copy.path;
    thumbnails::onPool(
        exchange, target,
        [filesDir, stored, type, target] {
          return picture_thumbs::makeCopy(filesDir, stored, type, target) ? target.toUtf8() : QByteArray();
        },
        [original, stored](server::HttpExchange& waiter, const QByteArray& made) {
          // A picture that would not scale is served as it is.
          const QString path = made.isEmpty() ? original : QString::fromUtf8(made);
          waiter.respond(server::HttpResponse::file(path, mediaTypeOf(made.isEmpty() ? stored : path)));
        });
  }

 private:
  bool readForm(server::HttpExchange& exchange, ParsedForm& form) {
    const server::HttpRequest& request = exchange.request();
    const QByteArray boundary = boundaryOf(request.header("Content-Type"));
    std::unique_ptr<QIODevice> body = request.openBody();
    if (boundary.isEmpty() || !body) {
      respondJson(exchange, Json{{"error", "multipart_expected"}}, 400);
      return false;
    }
    FormReader reader(*body, boundary, filesDir_);
    if (const std::optional<FormError> e = reader.read(form)) {
      discard(form);
      respondJson(exchange, Json{{"error", e->code.toStdString()}}, e->status);
      return false;
    }
    return true;
  }

  // A refused form leaves nothing behind: its parts were never put under
  // their names, and their temporary files go with them.
  static void discard(ParsedForm& form) {
    for (FilePart& part : form.files) part.pending.reset();
  }

  // Puts every part of an accepted form under its name. A file already
  // stored under that name has the same content hash, so it stays as it is.
  bool commit(ParsedForm& form) {
    for (FilePart& part : form.files) {
      if (!part.pending) continue;
      const QString target = filesDir_ + QLatin1Char('/') + part.storedName;
      if (!QFile::exists(target)) {
        if (!part.pending->rename(target)) return false;
        part.pending->setAutoRemove(false);
      }
      part.pending.reset();
    }
    return true;
  }

  bool record(const FilePart& part, const QString& kind, const QString& contentType) {
    Statement insert = store_.prepare(
        "INSERT INTO uploaded_files (name, stem, kind, content_type, size, sha256, inserted) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(name) DO UPDATE SET kind = excluded.kind, "
        "content_type = excluded.content_type, size = excluded.size, sha256 = excluded.sha256, "
        "inserted = excluded.inserted");
    insert.bind(1, part.storedName)
        .bind(2, stemOf(part.storedName))
        .bind(3, kind)
        .bind(4, contentType)
        .bind(5, part.size)
        .bind(6, part.sha256)
        .bind(7, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return insert.run();
  }

  std::optional<QString> lookup(const QString& code) {
    if (code.isEmpty()) return std::nullopt;
    Statement q = store_.prepare(
        "SELECT name FROM uploaded_files WHERE name = ?1 OR stem = ?1 ORDER BY (name = ?1) DESC, inserted "
        "DESC "
        "LIMIT 1");
    q.bind(1, code);
    if (!q.next()) return std::nullopt;
    const QString name = q.text(0);
    if (!isPlainName(name) && !looksLikeSha256(stemOf(name))) return std::nullopt;
    return name;
  }

  static QByteArray mediaTypeOf(const QString& name) {
    const QString ext = plainExtensionOf(name).toLower();
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg")) return "image/jpeg";
    if (ext == QLatin1String(".png")) return "image/png";
    if (ext == QLatin1String(".gif")) return "image/gif";
    if (ext == QLatin1String(".webp")) return "image/webp";
    if (ext == QLatin1String(".pdf")) return "application/pdf";
    if (ext == QLatin1String(".mp4")) return "video/mp4";
    return "application/octet-stream";
  }

  StateStore& store_;
  QString filesDir_;
};

}  // namespace

bool registerFilesFamily(ServiceContext& context, QString* error) {
  if (!context.store.migrate("files", {kSchemaV1}, error)) return false;
  const QString filesDir = QDir(context.options.dataDir).filePath(QStringLiteral("files"));
  if (!QDir().mkpath(filesDir)) {
    *error = QStringLiteral("cannot create ") + filesDir;
    return false;
  }
  // Lives as long as the service: the router's handlers refer to it.
  auto family = std::make_shared<FilesFamily>(context.store, filesDir);
  context.router.addStreaming("POST", "/upload_multiple_content",
                              [family](server::HttpExchange& exchange) { family->uploadMultiple(exchange); });
  context.router.addStreaming("POST", "/upload_content",
                              [family](server::HttpExchange& exchange) { family->uploadSingle(exchange); });
  context.router.add("GET", "/getimage",
                     [family](server::HttpExchange& exchange) { family->serveImage(exchange); });
  context.router.add("GET", "/getfile",
                     [family](server::HttpExchange& exchange) { family->serve(exchange); });
  return true;
}

}  // namespace tixo::service
