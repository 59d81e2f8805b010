// ChatMessage: construction, the reader and the small helpers. The writer is
// in model_chat_message_write.cpp.

#include "models/model_chat_message.h"

#include "foundation/api_base.h"
#include "foundation/json_write.h"
#include "foundation/string_intern.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/record_error.h"

#include <QSet>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace mcm = tixo::models::model_chat_message;

namespace {

[[noreturn]] void fail(std::string_view key, std::string_view what, tixo::JsonView value) {
  throw tixo::RecordError("ChatMessage: \"" + std::string(key) + "\" " + std::string(what) + ", got " +
                          value.textUtf8());
}

// The link entry of one "linkdatas" element, keys in their fixed order.
tixo::Json linkEntry(tixo::JsonView element) {
  if (!element.isMap()) fail("linkdatas", "elements must be maps", element);
  tixo::Json e = tixo::Json::object();
  e["title"] = element["title"].textUtf8();
  e["description"] = element["description"].textUtf8();
  const tixo::JsonView mimetype = element["mimetype"];
  e["mimetype"] = mimetype.isNullOrAbsent() ? tixo::Json::array() : mimetype.toJson();
  e["url"] = element["url"].textUtf8();
  e["homepage"] = element["homepage"].textUtf8();
  e["thumbimage"] = element["thumbimage"].textUtf8();
  const tixo::JsonView image = element["image"];
  e["image"] = image.isAbsent() ? tixo::Json(nullptr) : image.toJson();
  return e;
}

// The search words each attachment read from "attachedfiles" adds after its
// file name.
QString kindWords(const QString& kind) {
  if (kind == mcm::kContentImage) return QStringLiteral(" 이미지 사진 그림 ");
  if (kind == mcm::kContentVideo) return QStringLiteral(" 동영상파일 ");
  if (kind == mcm::kContentSound) return QStringLiteral(" 음악 음원 사운드파일 ");
  if (kind == mcm::kContentDocument) return QStringLiteral(" 문서파일 ");
  if (kind == mcm::kContentArchive) return QStringLiteral(" 압축파일 ");
  if (kind == mcm::kContentExecutable) return QStringLiteral(" 실행파일 ");
  return QStringLiteral(" 파일 ");
}

// What every attachment entry of one message shares; made only for messages
// that have attachments (most have none, and the start-up load reads many).
struct EntryContext {
  EntryContext(tixo::JsonView map, const ChatMessage::ReadContext& rc)
      : me(rc.resolved ? rc.me : tixo::models::model_hooks::loggedInUser()->userCode),
        getimageBase(rc.resolved ? rc.getimageBase
                                 : tixo::api::apiUrl(QStringLiteral("getimage")).toString()),
        getfileBase(rc.resolved ? rc.getfileBase : tixo::api::apiUrl(QStringLiteral("getfile")).toString()),
        msgcode(map.text("code").toStdString()),
        usercode(map.text("usercode").toStdString()),
        userinfomation(map.text("username").toStdString()),
        utctime(map["utctime"].isAbsent() ? tixo::Json(nullptr) : map["utctime"].toJson()) {}

  QString me;  // logged-in user's code, for the image addresses
  QString getimageBase;
  QString getfileBase;
  std::string msgcode;
  std::string usercode;
  std::string userinfomation;
  tixo::Json utctime;
};

// The "content_data" of an element: null when absent; a map when present.
tixo::Json contentData(tixo::JsonView element, std::string_view listKey) {
  const tixo::JsonView cd = element["content_data"];
  if (cd.isAbsent()) return nullptr;
  if (!cd.isMap()) fail(listKey, "\"content_data\" must be a map", cd);
  return cd.toJson();
}

// Appends the content data's file name, when there is one, to the search text.
void appendContentFileName(QString& search, tixo::JsonView element) {
  const tixo::JsonView name = element["content_data"]["filename"];
  if (!name.isNullOrAbsent()) search += name.text();
}

tixo::Json attachmentEntry(const EntryContext& ctx, tixo::Json kind, tixo::Json infomation,
                           qsizetype fileindex, bool isImage, tixo::JsonView filename) {
  const QString name = filename.text();
  std::string file;
  std::string thumb128;
  std::string thumb256;
  if (isImage) {
    const QString start = ctx.getimageBase + QLatin1StringView("?usercode=") + ctx.me;
    file = (start + QLatin1StringView("&type=chat&code=") + name).toStdString();
    thumb128 = (start + QLatin1StringView("&type=chat_thumb_w128&code=") + name).toStdString();
    thumb256 = (start + QLatin1StringView("&type=chat_thumb_w256&code=") + name).toStdString();
  } else {
    file = (ctx.getfileBase + QLatin1StringView("?type=attachment&content_type=") + tixo::valueText(kind) +
            QLatin1StringView("&code=") + name)
               .toStdString();
  }
  tixo::Json e = tixo::Json::object();
  e["content_type"] = std::move(kind);
  e["infomation"] = std::move(infomation);
  e["msgcode"] = ctx.msgcode;
  e["usercode"] = ctx.usercode;
  e["userinfomation"] = ctx.userinfomation;
  e["index"] = 0;
  e["fileindex"] = fileindex;
  e["file"] = std::move(file);
  e["thumb_w128"] = std::move(thumb128);
  e["thumb_w256"] = std::move(thumb256);
  e["filename"] = filename.isAbsent() ? tixo::Json(nullptr) : filename.toJson();
  e["utctime"] = ctx.utctime;
  return e;
}

}  // namespace

// --- helpers ---

namespace tixo::models::model_chat_message {

QString kindDigit(const QString& kindWord) {
  if (kindWord == kKindBoxMessage) return QStringLiteral("1");
  if (kindWord == kKindCallMsg) return QStringLiteral("2");
  if (kindWord == kKindEmoticon) return QStringLiteral("3");
  return QStringLiteral("0");
}

QString kindWord(const QString& digit) {
  if (digit == QLatin1StringView("1")) return kKindBoxMessage;
  if (digit == QLatin1StringView("2")) return kKindCallMsg;
  if (digit == QLatin1StringView("3")) return kKindEmoticon;
  return kKindInstant;
}

QString imageAttachmentAddress(const QString& me, const QString& name) {
  return tixo::api::apiUrl(QStringLiteral("getimage")).toString() + QLatin1StringView("?usercode=") + me +
         QLatin1StringView("&type=chat&code=") + name;
}

QString imageThumbAddress(const QString& me, const QString& name, int width) {
  return tixo::api::apiUrl(QStringLiteral("getimage")).toString() + QLatin1StringView("?usercode=") + me +
         QLatin1StringView("&type=chat_thumb_w") + QString::number(width) + QLatin1StringView("&code=") +
         name;
}

QString fileAttachmentAddress(const QString& kind, const QString& name) {
  return tixo::api::apiUrl(QStringLiteral("getfile")).toString() +
         QLatin1StringView("?type=attachment&content_type=") + kind + QLatin1StringView("&code=") + name;
}

qint64 numericCode(const QString& code) {
  bool ok = false;
  const qint64 n = code.toLongLong(&ok);
  return ok ? n : 0;
}

}  // namespace tixo::models::model_chat_message

// --- construction ---

const ChatMessage::Extras ChatMessage::kNoExtras{};

bool ChatMessage::Extras::empty() const {
  return parent.isEmpty() && !boxcode && linkdatas.empty() && attachedImages.empty() &&
         attachedVideos.empty() && attachedSounds.empty() && attachedDocuments.empty() &&
         attachedArchives.empty() && attachedExecutables.empty() && attachedUndefined.empty() &&
         !cachedFilePath && unreads.isEmpty() && searching_table.isEmpty() && vekoSchedule.isEmpty() &&
         utctimeText.isEmpty() && typeText.isEmpty();
}

ChatMessage::Extras& ChatMessage::editExtras() {
  if (!extras_) extras_.reset(std::make_unique<Extras>());
  return *extras_;
}

ChatMessage::ChatMessage(Init init)
    : code(std::move(init.code)),
      roomcode(std::move(init.roomcode)),
      usercode(std::move(init.usercode)),
      username(std::move(init.username)),
      userimage(std::move(init.userimage)),
      message(std::move(init.message)),
      insertDate(init.insertDate ? *init.insertDate : tixo::DateTime::now()),
      isNoti(init.isNoti),
      isBlocked(init.isBlocked),
      isFailed(init.isFailed),
      isMine(init.isMine) {
  Extras extras{.parent = std::move(init.parent),
                .boxcode = std::move(init.boxcode),
                .linkdatas = std::move(init.linkdatas),
                .attachedImages = std::move(init.attachedImages),
                .attachedVideos = std::move(init.attachedVideos),
                .attachedSounds = std::move(init.attachedSounds),
                .attachedDocuments = std::move(init.attachedDocuments),
                .attachedArchives = std::move(init.attachedArchives),
                .attachedExecutables = std::move(init.attachedExecutables),
                .attachedUndefined = std::move(init.attachedUndefined),
                .cachedFilePath = std::move(init.cachedFilePath),
                .unreads = std::move(init.unreads),
                .searching_table = std::move(init.searching_table),
                .vekoSchedule = std::move(init.vekoSchedule),
                .utctimeText = {},
                .typeText = {}};
  if (!extras.empty()) extras_.reset(std::make_unique<Extras>(std::move(extras)));
  setUtctime(init.utctime);
  setType(init.type);
}

const QString& ChatMessage::type() const {
  switch (kind_) {
    case Kind::Instant:
      return mcm::kKindInstant;
    case Kind::BoxMessage:
      return mcm::kKindBoxMessage;
    case Kind::CallMsg:
      return mcm::kKindCallMsg;
    case Kind::Emoticon:
      return mcm::kKindEmoticon;
    case Kind::Other:
      break;
  }
  return extras().typeText;
}

void ChatMessage::setType(const QString& word) {
  if (extras_) (*extras_).typeText.clear();
  if (word == mcm::kKindInstant) {
    kind_ = Kind::Instant;
  } else if (word == mcm::kKindBoxMessage) {
    kind_ = Kind::BoxMessage;
  } else if (word == mcm::kKindCallMsg) {
    kind_ = Kind::CallMsg;
  } else if (word == mcm::kKindEmoticon) {
    kind_ = Kind::Emoticon;
  } else {
    kind_ = Kind::Other;
    editExtras().typeText = word;
  }
}

namespace {

// The instant a time text names when the text is the one DateTime writes
// for it in UTC, so that writing the instant gives the text back.
template <typename Text>
std::optional<qint64> utcInstantOf(const Text& text) {
  const auto instant = tixo::DateTime::tryParse(text);
  if (!instant || !instant->isUtc()) return std::nullopt;
  if constexpr (std::is_same_v<Text, std::string_view>) {
    if (!instant->hasText(text)) return std::nullopt;
  } else {
    if (instant->toString() != text) return std::nullopt;
  }
  return instant->microsecondsSinceEpoch();
}

}  // namespace

QString ChatMessage::utctime() const {
  switch (utcForm_) {
    case TimeForm::Instant:
      return tixo::DateTime::fromMicrosecondsSinceEpoch(utcMicros_, true).toString();
    case TimeForm::Text:
      return extras().utctimeText;
    case TimeForm::None:
      break;
  }
  return QString();
}

void ChatMessage::setUtctime(const QString& text) {
  if (extras_) (*extras_).utctimeText.clear();
  utcForm_ = TimeForm::None;
  if (text.isEmpty()) return;
  if (const std::optional<qint64> instant = utcInstantOf(QStringView(text))) {
    utcMicros_ = *instant;
    utcForm_ = TimeForm::Instant;
  } else {
    editExtras().utctimeText = text;
    utcForm_ = TimeForm::Text;
  }
}

namespace {

// The list of an attachment kind in a set of extras, const or not.
template <typename Extras>
auto& listOfKind(Extras& x, const QString& kind) {
  if (kind == mcm::kContentImage) return x.attachedImages;
  if (kind == mcm::kContentVideo) return x.attachedVideos;
  if (kind == mcm::kContentSound) return x.attachedSounds;
  if (kind == mcm::kContentDocument) return x.attachedDocuments;
  if (kind == mcm::kContentArchive) return x.attachedArchives;
  if (kind == mcm::kContentExecutable) return x.attachedExecutables;
  return x.attachedUndefined;
}

}  // namespace

ChatMessage::EntryList& ChatMessage::attachmentsOfKind(const QString& kind) {
  return listOfKind(editExtras(), kind);
}

const ChatMessage::EntryList& ChatMessage::attachmentsOfKind(const QString& kind) const {
  return listOfKind(extras(), kind);
}

std::vector<const ChatMessage::EntryList*> ChatMessage::fileAttachmentLists() const {
  const Extras& x = extras();
  return {&x.attachedVideos,   &x.attachedSounds,      &x.attachedDocuments,
          &x.attachedArchives, &x.attachedExecutables, &x.attachedUndefined};
}

// --- reading ---

QString ChatMessage::getMsgType(tixo::JsonView map) {
  const tixo::JsonView v = map["type"];
  if (v.isAbsent()) return mcm::kKindInstant;
  if (!v.isInteger() && !v.isString()) fail("type", "must be a whole number or a text", v);
  return mcm::kindWord(v.text());
}

namespace {

// The members the reader looks at, found in one walk over the map (a lookup
// by key walks the whole map, and a message has some twenty of them).
struct MessageFields {
  tixo::JsonView boxcode, type, userimage, usercode, linkdatas, attachedimages, attachedfiles, username, code,
      unreads, insertdate, parent, isblocked, roomcode, message, utctime, cachedfile, isnoti, schedule;

  explicit MessageFields(tixo::JsonView map) {
    for (const auto& [key, value] : map.members()) {
      if (tixo::JsonView* slot = slotOf(key)) *slot = value;
    }
  }

 private:
  // Keys of one length are told apart by their bytes (a compare of a known
  // size, kept inline).
  template <std::size_t N>
  static bool is(std::string_view key, const char (&word)[N]) {
    return std::memcmp(key.data(), word, N - 1) == 0;
  }

  tixo::JsonView* slotOf(std::string_view key) {
    switch (key.size()) {
      case 4:
        if (is(key, "type")) return &type;
        if (is(key, "code")) return &code;
        break;
      case 6:
        if (is(key, "parent")) return &parent;
        if (is(key, "isnoti")) return &isnoti;
        break;
      case 7:
        if (is(key, "boxcode")) return &boxcode;
        if (is(key, "unreads")) return &unreads;
        if (is(key, "message")) return &message;
        if (is(key, "utctime")) return &utctime;
        break;
      case 8:
        if (is(key, "usercode")) return &usercode;
        if (is(key, "username")) return &username;
        if (is(key, "roomcode")) return &roomcode;
        if (is(key, "schedule")) return &schedule;
        break;
      case 9:
        if (is(key, "userimage")) return &userimage;
        if (is(key, "linkdatas")) return &linkdatas;
        if (is(key, "isblocked")) return &isblocked;
        break;
      case 10:
        if (is(key, "insertdate")) return &insertdate;
        if (is(key, "cachedfile")) return &cachedfile;
        break;
      case 13:
        if (is(key, "attachedfiles")) return &attachedfiles;
        break;
      case 14:
        if (is(key, "attachedimages")) return &attachedimages;
        break;
      default:
        break;
    }
    return nullptr;
  }
};

// The text of a member, shared through the intern table when there is one.
QString sharedText(tixo::JsonView v, tixo::StringIntern* intern) {
  if (!intern) return v.text();
  if (v.isString()) return intern->fromUtf8(v.stringView());
  return intern->intern(v.text());
}

QString sharedTextForm(tixo::JsonView v, const QString& fallback, tixo::StringIntern* intern) {
  return v.isNullOrAbsent() ? fallback : sharedText(v, intern);
}

QString textValue(tixo::JsonView v, std::string_view key) {
  if (v.isNullOrAbsent()) return QString();
  if (!v.isString()) fail(key, "must be a text", v);
  return v.string();
}

bool booleanValue(tixo::JsonView v, std::string_view key) {
  if (v.isNullOrAbsent()) return false;
  if (!v.isBoolean()) fail(key, "must be a boolean", v);
  return v.toBoolean();
}

// listOrJsonText over a member already found.
tixo::JsonView listOrJsonTextValue(tixo::JsonView v, std::string_view key) {
  if (v.isNullOrAbsent()) return {};
  if (v.isList()) return v;
  if (!v.isString()) return {};
  if (v.stringView().empty()) return {};
  QString decodeError;
  const tixo::JsonView decoded = v.decodeText(&decodeError);
  if (decoded.isList()) return decoded;
  if (decoded.isAbsent() && !decodeError.isEmpty())
    throw tixo::RecordError("ChatMessage: \"" + std::string(key) +
                            "\" is not JSON: " + decodeError.toStdString());
  return {};
}

QString userImageCodeOf(tixo::JsonView v, tixo::JsonView usercode, tixo::StringIntern* intern) {
  if (v.isNullOrAbsent()) return QString();
  // Most picture codes hold no dot: the code is the text itself.
  if (v.isString() && v.stringView().find('.') == std::string_view::npos && !v.stringView().empty())
    return sharedText(v, intern);
  QStringList pieces = v.text().split(QLatin1Char('.'));
  const qsizetype firstEmpty = pieces.indexOf(QString());
  if (firstEmpty >= 0) pieces.removeAt(firstEmpty);
  if (pieces.isEmpty()) return sharedText(usercode, intern);
  return intern ? intern->intern(pieces.front()) : pieces.front();
}

QString usernameOf(tixo::JsonView v, tixo::JsonView code, tixo::StringIntern* intern) {
  if (v.isAbsent()) return QString();
  if (v.isNull() || (v.isString() && v.stringView().empty()))
    return code.text() == QLatin1StringView("0") ? mcm::kUnknownSender : QString();
  if (!v.isString()) fail("username", "must be a text", v);
  return intern ? intern->fromUtf8(v.stringView()) : v.string();
}

QStringList unreadsOf(tixo::JsonView v, tixo::StringIntern* intern) {
  QStringList out;
  if (!v.isList()) return out;
  QSet<QString> seen;
  for (tixo::JsonView item : v.items()) {
    QString code = sharedText(item, intern);
    if (seen.contains(code)) continue;
    seen.insert(code);
    out.push_back(std::move(code));
  }
  return out;
}

tixo::DateTime insertDateOf(tixo::JsonView v, const std::optional<tixo::DateTime>& now) {
  if (v.isAbsent()) return now ? *now : tixo::DateTime::now();
  if (!v.isString()) fail("insertdate", "must be a text", v);
  if (const auto parsed = tixo::DateTime::tryParse(v.stringView())) return parsed->toLocal();
  return now ? *now : tixo::DateTime::now();
}

QList<VekoSchedulePtr> schedulesOf(tixo::JsonView v) {
  QList<VekoSchedulePtr> out;
  if (v.isNullOrAbsent()) return out;
  if (!v.isList()) fail("schedule", "must be a list", v);
  for (tixo::JsonView item : v.items()) {
    if (!item.isMap()) fail("schedule", "elements must be maps", item);
    out.push_back(VekoSchedule::fromJson(item));
  }
  return out;
}

}  // namespace

ChatMessage::ReadContext ChatMessage::ReadContext::current() {
  ReadContext ctx;
  ctx.resolved = true;
  ctx.me = tixo::models::model_hooks::loggedInUser()->userCode;
  ctx.getimageBase = tixo::api::apiUrl(QStringLiteral("getimage")).toString();
  ctx.getfileBase = tixo::api::apiUrl(QStringLiteral("getfile")).toString();
  ctx.now = tixo::DateTime::now();
  return ctx;
}

ChatMessagePtr ChatMessage::fromJson(tixo::JsonView map) { return fromJson(map, ReadContext{}); }

ChatMessagePtr ChatMessage::fromJson(tixo::JsonView map, const ReadContext& rc) {
  auto m = std::make_shared<ChatMessage>(NoDefaults{});
  tixo::StringIntern* const intern = rc.intern;
  const MessageFields f(map);
  Extras x;

  if (!f.boxcode.isNullOrAbsent()) x.boxcode = sharedText(f.boxcode, intern);
  if (f.type.isAbsent()) {
    m->kind_ = Kind::Instant;
  } else {
    if (!f.type.isInteger() && !f.type.isString()) fail("type", "must be a whole number or a text", f.type);
    m->setType(mcm::kindWord(f.type.text()));
  }
  m->userimage = userImageCodeOf(f.userimage, f.usercode, intern);

  if (const tixo::JsonView links = listOrJsonTextValue(f.linkdatas, "linkdatas"); links.isList()) {
    x.linkdatas.reserve(links.size());
    for (tixo::JsonView element : links.items()) x.linkdatas.push_back(linkEntry(element));
  }

  const tixo::JsonView images = listOrJsonTextValue(f.attachedimages, "attachedimages");
  const tixo::JsonView files = listOrJsonTextValue(f.attachedfiles, "attachedfiles");
  std::optional<EntryContext> ctx;
  if (!images.empty() || !files.empty()) ctx.emplace(map, rc);

  QString search;
  if (images.isList()) {
    qsizetype i = 0;
    for (tixo::JsonView element : images.items()) {
      if (!element.isMap()) fail("attachedimages", "elements must be maps", element);
      const tixo::JsonView kind = element["content_type"];
      tixo::Json info = contentData(element, "attachedimages");
      x.attachedImages.push_back(attachmentEntry(
          *ctx, kind.isAbsent() ? tixo::Json(mcm::kContentImage.toStdString()) : kind.toJson(),
          std::move(info), i, true, element["filename"]));
      search += QStringLiteral("첨부파일 IMAGE 이미지 사진 그림 ");
      appendContentFileName(search, element);
      ++i;
    }
  }
  if (files.isList() && !files.empty()) {
    qsizetype i = 0;
    for (tixo::JsonView element : files.items()) {
      if (!element.isMap()) fail("attachedfiles", "elements must be maps", element);
      const tixo::JsonView kindValue = element["content_type"];
      if (!kindValue.isAbsent() && !kindValue.isString())
        fail("attachedfiles", "\"content_type\" must be a text", kindValue);
      const QString kind = kindValue.isAbsent() ? mcm::kContentImage : kindValue.string();
      tixo::Json info = contentData(element, "attachedfiles");
      search += QStringLiteral("첨부파일 ") + kind + QLatin1Char(' ');
      appendContentFileName(search, element);
      search += kindWords(kind);
      listOfKind(x, kind).push_back(attachmentEntry(*ctx, tixo::Json(kind.toStdString()), std::move(info), i,
                                                    kind == mcm::kContentImage, element["filename"]));
      ++i;
    }
  }
  x.searching_table = std::move(search);

  m->username = usernameOf(f.username, f.code, intern);
  x.unreads = unreadsOf(f.unreads, intern);
  m->insertDate = insertDateOf(f.insertdate, rc.now);
  x.parent = sharedTextForm(f.parent, QString(), intern);
  m->code = f.code.isNullOrAbsent() ? QStringLiteral("unknown") : f.code.text();
  m->isBlocked = booleanValue(f.isblocked, "isblocked");
  m->roomcode = sharedTextForm(f.roomcode, QString(), intern);
  m->usercode = sharedTextForm(f.usercode, QString(), intern);
  m->message = textValue(f.message, "message");
  if (!f.utctime.isNullOrAbsent()) {
    if (!f.utctime.isString()) fail("utctime", "must be a text", f.utctime);
    const std::string_view text = f.utctime.stringView();
    if (const std::optional<qint64> instant = utcInstantOf(text)) {
      m->utcMicros_ = *instant;
      m->utcForm_ = TimeForm::Instant;
    } else if (!text.empty()) {
      x.utctimeText = tixo::utf8Text(text);
      m->utcForm_ = TimeForm::Text;
    }
  }
  if (!f.cachedfile.isNullOrAbsent()) x.cachedFilePath = f.cachedfile.text();
  m->isMine = rc.resolved ? m->usercode == rc.me : tixo::models::model_user::isMyCode(m->usercode);
  m->isNoti = booleanValue(f.isnoti, "isnoti");
  x.vekoSchedule = schedulesOf(f.schedule);
  m->isFailed = false;
  m->isProcessing = false;
  m->hasSchedule.reset();
  if (!x.empty()) m->extras_.reset(std::make_unique<Extras>(std::move(x)));
  return m;
}

ChatMessagePtr ChatMessage::fromJson(const tixo::Json& map) {
  const std::string text = tixo::jsonText(map);
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(std::string_view(text));
  return fromJson(doc.root());
}
