/*
 * Fills a class room and a personal room with past chat messages, among them attachments and
 * replies. Each loader first stores a file on disk and in uploaded_files, then inserts its lines
 * oldest first, gathering the row ids so that a later line can name an earlier one as its parent.
 * It ends by updating the room's members with the last id and a joining time before the first
 * line. The room_members rows must exist by then, since they are updated and not created. On the
 * first failure a loader sets the error text and returns false, without undoing rows already
 * added.
 */
#include "families/demo_chat_history.h"

#include "foundation/json_write.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <array>
#include <optional>

namespace tixo::service::demo_history {

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kDayMs = 24LL * 3600 * 1000;
// A fixed offset is enough because Korea keeps no daylight saving time.
constexpr qint64 kKoreaOffsetMs = 9LL * 3600 * 1000;
// The class room talks for five school days, sixty lines a day, one every
// nine minutes from half past eight in the morning (Korean time).
constexpr int kClassDays = 5;
constexpr int kClassPerDay = 60;
constexpr qint64 kDayStartMs = 8LL * 3600 * 1000 + 30LL * 60 * 1000;
// With sixty lines the last one falls 59 x 9 = 531 minutes after 08:30, at 17:21, so a day's talk
// stays within its own date.
constexpr qint64 kStepMs = 9LL * 60 * 1000;
// Every so many lines one answers an earlier one, and one shows a picture.
constexpr int kReplyEvery = 13;
constexpr int kPictureEvery = 37;

// A small blue picture (64 x 48 PNG): what the demo's photo lines show.
constexpr char kPicture[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x40\x00\x00\x00\x30\x08\x02"
    "\x00"
    "\x00\x00\x2e\x29\xeb\x48\x00\x00\x00\x43\x49\x44\x41\x54\x78\xda\xed\xcf\x41\x09\x00\x00\x08\x04\xb0\xcb"
    "\x67"
    "\x3a\x33\x9a\xc4\x0a\x7e\x85\xc1\x0a\x2c\xd5\xf3\x5a\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04"
    "\x04"
    "\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\x04\xae\x16\x95\xae\xd1"
    "\x2d"
    "\xe2\x9e\xa0\x03\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

constexpr std::array<const char*, 24> kClassLines = {
    "좋은 아침입니다. 오늘도 힘내요!",
    "선생님, 오늘 체육복 가져와야 하나요?",
    "네, 3교시가 체육이에요.",
    "수학 익힘책 32쪽까지 풀어 오세요.",
    "알겠습니다!",
    "내일 급식 메뉴가 뭐예요?",
    "학급 게시판에 올려 두었어요.",
    "과학 실험 보고서는 금요일까지 제출입니다.",
    "보고서 양식은 어디서 받나요?",
    "교실 뒤 사물함 위에 있어요.",
    "오늘 미술 시간에 만든 작품 정말 멋졌어요.",
    "감사합니다 선생님 ㅎㅎ",
    "도서관 책 반납일이 다음 주 월요일이에요.",
    "우산 챙기세요, 오후에 비 온대요.",
    "청소 당번은 2모둠입니다.",
    "회의 자료는 학급 회장이 준비해 주세요.",
    "네 준비하겠습니다.",
    "오늘 알림장 확인 부탁드립니다.",
    "확인했습니다. 감사합니다.",
    "영어 단어 시험 범위는 5과입니다.",
    "방과 후 수업 신청은 내일까지예요.",
    "운동장 공사로 정문으로만 다닐 수 있어요.",
    "모두 수고 많았어요. 푹 쉬세요!",
    "내일 봬요!",
};
// Keys into the members passed by the caller. Nine senders against 24 texts means that the same
// pairing of sender and text comes back after 72 lines, not after 24.
constexpr std::array<const char*, 9> kClassSenders = {"teacher",  "student1", "student2",
                                                      "teacher",  "student3", "guardian1",
                                                      "student1", "teacher2", "guardian2"};

constexpr std::array<const char*, 8> kPersonalLines = {
    "선생님, 상담 시간 잡을 수 있을까요?",
    "네, 목요일 방과 후 어때요?",
    "좋아요!",
    "그럼 목요일 4시에 교실에서 봐요.",
    "지난번 과제 다시 봐 주세요.",
    "첨부한 파일 확인해 볼게요.",
    "잘 했어요. 조금만 다듬으면 되겠어요.",
    "감사합니다!",
};

struct StoredFile {
  QString name;  // the stored name (content hash + extension)
  qint64 size = 0;
};

// Writes the bytes where the files family keeps uploads and records them.
std::optional<StoredFile> storeFile(StateStore& store, const QString& filesDir, const QByteArray& bytes,
                                    const QString& extension, const QString& kind,
                                    const QString& contentType) {
  // Naming the file by its content hash gives equal bytes the same name, so storing them again
  // rewrites the same file and does not add another.
  const QString sha =
      QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  const QString name = sha + QLatin1Char('.') + extension;
  if (!QDir().mkpath(filesDir)) return std::nullopt;
  QFile file(QDir(filesDir).filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return std::nullopt;
  file.close();
  Statement q = store.prepare(
      "INSERT OR REPLACE INTO uploaded_files (name, stem, kind, content_type, size, sha256, inserted) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  q.bind(1, name).bind(2, sha).bind(3, kind).bind(4, contentType).bind(5, qint64(bytes.size())).bind(6, sha);
  q.bind(7, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  if (!q.run()) return std::nullopt;
  // The name goes into the message's attachment, so a line can be built only after its file has
  // been stored.
  return StoredFile{name, bytes.size()};
}

// The attachment as a stored message carries it.
Json attachment(const QString& kind, const StoredFile& file, const QString& shownName,
                const QString& extension, bool picture) {
  // This inner object carries the name shown to the reader, while the outer one carries the stored
  // name by which the file is kept.
  Json info{{"content_type", kind.toStdString()},
            {"tag", "chat"},
            {"filename", shownName.toStdString()},
            {"extension", extension.toStdString()},
            {"identifier", "sorvani"},
            {"filesize", file.size}};
  // The size matches the 64 x 48 of kPicture and is not read from the bytes; another picture needs
  // other numbers here.
  if (picture) info["imagesize"] = Json::array({64.0, 48.0});
  return Json::array({Json{
      {"content_type", kind.toStdString()}, {"filename", file.name.toStdString()}, {"content_data", info}}});
}

// The defaults describe a plain text line: the attachment fields hold JSON text, so having none is
// an empty list and not an empty string.
struct Line {
  Member sender;
  QString text;
  QString parent;
  std::string images = "[]";
  std::string files = "[]";
  QString contentType;
  qint64 utctime = 0;
};

std::optional<qint64> addLine(StateStore& store, qint64 roomcode, const Line& line) {
  Statement q = store.prepare(
      "INSERT INTO chat_messages (roomcode, usercode, username, message, type, parent, attachedimages, "
      "attachedfiles, content_type, utctime) VALUES (?1, ?2, ?3, ?4, '0', ?5, ?6, ?7, ?8, ?9)");
  q.bind(1, roomcode).bind(2, QString::number(line.sender.code)).bind(3, line.sender.name);
  q.bind(4, line.text).bind(5, line.parent).bind(6, QString::fromStdString(line.images));
  q.bind(7, QString::fromStdString(line.files)).bind(8, line.contentType).bind(9, line.utctime);
  if (!q.run()) return std::nullopt;
  // SQLite reports the latest insert on the connection, so this must be read before anything else
  // is inserted. The id is what replies store as parent and what members get as lastread.
  Statement last = store.prepare("SELECT last_insert_rowid()");
  if (!last.next()) return std::nullopt;
  return last.integer(0);
}

// Half past eight in the morning, Korean time, `daysAgo` days before today.
qint64 morningOf(int daysAgo) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // Shifting to Korean time before rounding down picks the Korean date. At 02:00 in Korea it is
  // still 17:00 UTC of the day before, and rounding the UTC value would give the wrong day. The
  // offset is then taken off again, so the result is UTC milliseconds.
  const qint64 localMidnight = (now + kKoreaOffsetMs) / kDayMs * kDayMs - kKoreaOffsetMs;
  return localMidnight - daysAgo * kDayMs + kDayStartMs;
}

// Everyone has read the history, and joined the room before it began (a
// client shows nothing from before its user joined).
bool settleMembers(StateStore& store, qint64 roomcode, qint64 lastread, qint64 joined) {
  // The two-argument min moves a joining date back but never forward, so a member who joined
  // earlier keeps the older date. The update covers every member of the room.
  Statement q = store.prepare(
      "UPDATE room_members SET lastread = ?2, joiningdate = min(joiningdate, ?3) WHERE roomcode = ?1");
  q.bind(1, roomcode).bind(2, lastread).bind(3, joined);
  return q.run();
}
constexpr qint64 kJoinedBeforeMs = 3600LL * 1000;

}  // namespace

bool loadClassRoom(StateStore& store, const QString& filesDir, qint64 roomcode, const Members& members,
                   QString* error) {
  // The picture is stored once, and all the picture lines share its name. The explicit length is
  // needed because the bytes contain zeros, at which a plain C string would end.
  const std::optional<StoredFile> picture =
      storeFile(store, filesDir, QByteArray(kPicture, sizeof(kPicture) - 1), QStringLiteral("png"),
                QStringLiteral("chat"), QStringLiteral("IMAGE"));
  if (!picture) {
    *error = QStringLiteral("demo: cannot store the class picture");
    return false;
  }
  QList<qint64> codes;
  for (int day = 0; day < kClassDays; ++day) {
    // Each morning the teacher sends the day's home letter.
    const QString letterName = QStringLiteral("가정통신문_%1일차.txt").arg(day + 1);
    // The day number in the text makes each letter's bytes differ, so the five letters get five
    // hashes and five files.
    const QByteArray letter =
        QStringLiteral("%1일차 가정통신문\n준비물: 실내화, 물병\n하교 시간: 오후 2시 40분\n")
            .arg(day + 1)
            .toUtf8();
    const std::optional<StoredFile> stored =
        storeFile(store, filesDir, letter, QStringLiteral("txt"), QStringLiteral("attachment"),
                  QStringLiteral("DOCUMENT"));
    if (!stored) {
      *error = QStringLiteral("demo: cannot store a home letter");
      return false;
    }
    for (int i = 0; i < kClassPerDay; ++i) {
      // The index runs on across the days, so a new day does not start the texts and senders over:
      // day 1 begins at 60, and its second line takes text 61 % 24 = 13 and sender 61 % 9 = 7.
      const int n = day * kClassPerDay + i;
      Line line;
      // Day 0 lies five days back and day 4 is yesterday, so no line is dated in the future
      // whatever the hour of loading.
      line.utctime = morningOf(kClassDays - day) + i * kStepMs;
      if (i == 0) {
        line.sender = members.value(QStringLiteral("teacher"));
        line.text = QStringLiteral("문서");
        line.files = tixo::jsonText(
            attachment(QStringLiteral("DOCUMENT"), *stored, letterName, QStringLiteral("txt"), false));
        line.contentType = QStringLiteral("DOCUMENT");
      } else {
        line.sender =
            members.value(QString::fromLatin1(kClassSenders[std::size_t(n) % kClassSenders.size()]));
        line.text = QString::fromUtf8(kClassLines[std::size_t(n) % kClassLines.size()]);
        if (n % kPictureEvery == 0) {
          line.text = QStringLiteral("사진");
          line.images = tixo::jsonText(attachment(QStringLiteral("IMAGE"), *picture,
                                                  QStringLiteral("교실.png"), QStringLiteral("png"), true));
          line.contentType = QStringLiteral("IMAGE");
        } else if (n % kReplyEvery == 0 && codes.size() >= 3) {
          // Answers the line three places back: at n = 13 there are 13 codes, and the parent is
          // codes[10].
          line.parent = QString::number(codes[codes.size() - 3]);
        }
      }
      const std::optional<qint64> code = addLine(store, roomcode, line);
      if (!code) {
        *error = QStringLiteral("demo: cannot store a class room line");
        return false;
      }
      codes.append(*code);
    }
  }
  // last() needs a non-empty list, which holds while both class constants are above zero. The
  // joining time comes to 07:30 on the first day, an hour before the first letter.
  if (!settleMembers(store, roomcode, codes.last(), morningOf(kClassDays) - kJoinedBeforeMs)) {
    *error = QStringLiteral("demo: cannot set the class room's read marks");
    return false;
  }
  return true;
}

bool loadPersonalRoom(StateStore& store, const QString& filesDir, qint64 roomcode, const Members& members,
                      QString* error) {
  const Member teacher = members.value(QStringLiteral("teacher"));
  const Member student = members.value(QStringLiteral("student1"));
  const QByteArray homework =
      QStringLiteral("독서 감상문\n\n이 책을 읽고 친구의 소중함을 알게 되었다.\n").toUtf8();
  const std::optional<StoredFile> stored =
      storeFile(store, filesDir, homework, QStringLiteral("txt"), QStringLiteral("attachment"),
                QStringLiteral("DOCUMENT"));
  if (!stored) {
    *error = QStringLiteral("demo: cannot store the homework file");
    return false;
  }
  QList<qint64> codes;
  for (int i = 0; i < int(kPersonalLines.size()); ++i) {
    Line line;
    line.sender = i % 2 == 0 ? student : teacher;
    line.text = QString::fromUtf8(kPersonalLines[std::size_t(i)]);
    // Three lines a day, nine minutes apart: 0 to 2 fall three days ago, 3 to 5 two days ago, 6
    // and 7 yesterday. A tenth line would land on today, possibly later than now.
    line.utctime = morningOf(3 - i / 3) + (i % 3) * kStepMs;
    // Index 4 is even and so the student's, which makes the homework come from the student; adding
    // or removing lines before it shifts this and the reply below.
    if (i == 4) {
      line.files = tixo::jsonText(attachment(QStringLiteral("DOCUMENT"), *stored,
                                             QStringLiteral("독서감상문.txt"), QStringLiteral("txt"), false));
      line.contentType = QStringLiteral("DOCUMENT");
    }
    if (i == 6 && codes.size() >= 3) line.parent = QString::number(codes[2]);
    const std::optional<qint64> code = addLine(store, roomcode, line);
    if (!code) {
      *error = QStringLiteral("demo: cannot store a personal line");
      return false;
    }
    codes.append(*code);
  }
  if (!settleMembers(store, roomcode, codes.last(), morningOf(3) - kJoinedBeforeMs)) {
    *error = QStringLiteral("demo: cannot set the personal room's read marks");
    return false;
  }
  return true;
}

}  // namespace tixo::service::demo_history
