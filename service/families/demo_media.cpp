/*
 * Puts picture and video files from a media folder into the class room as stored uploads with
 * their chat messages, and gives the student an account. Registration fills one shared pair of
 * folder paths, which the loader and the document reader use later, so it has to run before either
 * of them. The loader walks a fixed message table, copies each file it finds under a name made
 * from its hash, then writes one chat row per message. The rows belong to the transaction the
 * caller opened, but copied files stay on disk after a rollback and are reused by the next
 * attempt.
 */
#include "families/demo_media.h"

#include "families/accounts.h"
#include "families/rooms.h"
#include "foundation/json_write.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef TIXO_DEMO_MEDIA_DIR
// With neither the build's definition nor the environment variable, the media path is empty, so
// the loader posts no messages and mediaFile returns nothing.
#define TIXO_DEMO_MEDIA_DIR ""
#endif

namespace tixo::service::demo_media {

namespace {

struct Folders {
  QString uploads;
  QString media;
};
// One instance for the whole process, created on first use and written only by registration.
Folders& folders() {
  static Folders f;
  return f;
}

struct MediaFile {
  const char* name;
  const char* contentType;  // IMAGE or VIDEO
};

struct MediaMessage {
  bool fromTeacher;
  const char* text;
  // Only refers to its elements: the arrays behind it live as long as the static table, and
  // copying a message does not extend them.
  std::initializer_list<MediaFile> files;
};

const MediaMessage kMessages[] = {
    {true,
     "오늘 과학 시간에 찍은 사진이에요.",
     {{"class_photo_1.jpg", "IMAGE"}, {"class_photo_2.jpg", "IMAGE"}}},
    {false, "저도 한 장 올려요!", {{"class_photo_3.png", "IMAGE"}}},
    {true, "", {{"class_dance.gif", "IMAGE"}}},
    {true, "체험학습 영상입니다.", {{"class_video.mp4", "VIDEO"}}},
};

// Copies the file into the uploads under its hash (as an upload would name
// it) and records it; the stored name, or empty when it failed.
QString storeUpload(StateStore& store, const QString& path, const QString& contentType) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) return QString();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&in)) return QString();
  const QString sha = QString::fromLatin1(hash.result().toHex());
  // For example, class_photo_3.png is stored as 64 hex digits followed by ".png".
  const QString stored = sha + QLatin1Char('.') + QFileInfo(path).suffix().toLower();
  const QString target = QDir(folders().uploads).filePath(stored);
  // QFile::copy refuses to overwrite, so a target that is already there is kept; its name comes
  // from the content's hash.
  if (!QFileInfo::exists(target) && !QFile::copy(path, target)) return QString();
  Statement insert = store.prepare(
      "INSERT OR REPLACE INTO uploaded_files (name, stem, kind, content_type, size, sha256, inserted) "
      "VALUES (?1, ?2, 'chat', ?3, ?4, ?5, ?6)");
  insert.bind(1, stored).bind(2, sha).bind(3, contentType).bind(4, QFileInfo(path).size()).bind(5, sha);
  insert.bind(6, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  return insert.run() ? stored : QString();
}

QString memberName(StateStore& store, qint64 usercode) { return accounts::memberName(store, usercode); }

}  // namespace

bool registerDemoMediaFamily(ServiceContext& context, QString* error) {
  Q_UNUSED(error);
  // registerDemoData builds the same path for the other loaders, so the two must change together.
  folders().uploads = QDir(context.options.dataDir).filePath(QStringLiteral("files"));
  const QByteArray fromEnv = qgetenv("TIXO_DEMO_MEDIA_DIR");
  // The environment wins over the build's folder; a variable set to nothing counts as unset.
  folders().media =
      fromEnv.isEmpty() ? QString::fromUtf8(TIXO_DEMO_MEDIA_DIR) : QString::fromLocal8Bit(fromEnv);
  return true;
}

QByteArray mediaFile(const QString& name) {
  if (folders().media.isEmpty()) return {};
  QFile in(QDir(folders().media).filePath(name));
  constexpr qint64 kMaxDocumentBytes = 4 * 1024 * 1024;
  // A file of exactly 4194304 bytes still passes. Callers get the same empty result for a missing,
  // oversized or empty file.
  if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxDocumentBytes) return {};
  return in.readAll();
}

bool loadClassMedia(StateStore& store, qint64 classRoom, qint64 teacher, qint64 student, QString* error) {
  // Comes before the media check, so the student can sign in even when there are no media.
  if (!accounts::createAccount(store, QString::fromLatin1(kDemoStudentEmail),
                               QString::fromLatin1(kDemoStudentPassword), student)) {
    *error = QStringLiteral("demo: cannot create the student account");
    return false;
  }
  if (folders().media.isEmpty() || !QDir(folders().media).exists() || !QDir().mkpath(folders().uploads))
    return true;  // no media made: the demo goes without
  for (const MediaMessage& m : kMessages) {
    Json images = Json::array();
    Json files = Json::array();
    for (const MediaFile& f : m.files) {
      const QString path = QDir(folders().media).filePath(QString::fromLatin1(f.name));
      // A missing file is skipped and the message keeps its others, while a file that exists but
      // cannot be stored ends the whole load.
      if (!QFileInfo::exists(path)) continue;
      const QString kind = QString::fromLatin1(f.contentType);
      const QString stored = storeUpload(store, path, kind);
      if (stored.isEmpty()) {
        *error = QStringLiteral("demo: cannot store ") + path;
        return false;
      }
      Json info{{"content_type", f.contentType},
                {"filename", f.name},
                {"extension", QFileInfo(path).suffix().toLower().toStdString()},
                {"identifier", "sorvani"},
                {"filesize", QFileInfo(path).size()}};
      // The outer filename is the stored, hashed one; the inner record keeps the original name.
      Json entry{{"content_type", f.contentType}, {"filename", stored.toStdString()}, {"content_data", info}};
      (kind == QLatin1String("IMAGE") ? images : files).push_back(std::move(entry));
    }
    // Text alone is not posted: without class_video.mp4 the last message is dropped along with its
    // caption.
    if (images.empty() && files.empty()) continue;
    const qint64 sender = m.fromTeacher ? teacher : student;
    Statement q = store.prepare(
        "INSERT INTO chat_messages (roomcode, usercode, username, message, type, attachedimages, "
        "attachedfiles, "
        "content_type, utctime) VALUES (?1, ?2, ?3, ?4, '0', ?5, ?6, ?7, ?8)");
    q.bind(1, classRoom).bind(2, QString::number(sender)).bind(3, memberName(store, sender));
    q.bind(4, QString::fromUtf8(m.text)).bind(5, QString::fromStdString(tixo::jsonText(images)));
    q.bind(6, QString::fromStdString(tixo::jsonText(files)));
    // A single video makes the whole row VIDEO, even beside pictures; both attachment columns are
    // written, the unused one as an empty array.
    q.bind(7, files.empty() ? QStringLiteral("IMAGE") : QStringLiteral("VIDEO")).bind(8, rooms::nextStamp());
    if (!q.run()) {
      *error = QStringLiteral("demo: cannot store a media message");
      return false;
    }
  }
  return true;
}

}  // namespace tixo::service::demo_media
