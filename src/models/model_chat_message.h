#pragma once
// ChatMessage: one chat message. The same record is what the server's chat
// answers are read into, what the local message table keeps as one JSON text
// per row, what a room's chat data holds and what the send path fills in.
//
// Records are shared: the interface holder's message pool, a room's chat data
// and the screens hold the same instance (ChatMessagePtr) and change it in
// place (the send path gives a stored message its server code and time; the
// chat room sets the failure and processing flags). Two messages are the same
// message when their codes are equal texts.
//
// Attachments are held as maps (tixo::Json objects), one list per content
// kind. An entry read from the wire carries the keys of kAttachmentKeys; the
// send path may put entries of its own, of which toJson() reads only
// "content_type", "filename", "file" and "infomation". The wire and stored
// form of an attachment is {"content_type", "filename", "content_data"}.

#include "foundation/compact_list.h"
#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"
#include "models/model_veko_schedule.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tixo {
class StringIntern;
}

class ChatMessage;
using ChatMessagePtr = std::shared_ptr<ChatMessage>;
using ChatMessageList = QList<ChatMessagePtr>;

class ChatMessage {
 public:
  // A link entry or an attachment entry: a JSON object.
  using Entry = tixo::Json;
  // One pointer per list: a message rarely has any of its kinds.
  using EntryList = tixo::CompactList<Entry>;

  // Every field the send path and the tests set; the optional ones carry the
  // record's defaults.
  struct Init {
    QString code{};
    QString parent{};
    std::optional<QString> boxcode{};
    QString roomcode{};
    QString usercode{};
    QString username{};
    QString userimage{};
    QString message{};
    QString utctime{};
    QString type = QStringLiteral("instant");
    EntryList linkdatas{};
    EntryList attachedImages{};
    EntryList attachedVideos{};
    EntryList attachedSounds{};
    EntryList attachedDocuments{};
    EntryList attachedArchives{};
    EntryList attachedExecutables{};
    EntryList attachedUndefined{};
    std::optional<QString> cachedFilePath{};
    bool isNoti = false;
    bool isBlocked = false;
    bool isFailed = false;
    bool isMine = false;
    QStringList unreads{};
    QString searching_table{};
    QList<VekoSchedulePtr> vekoSchedule{};
    std::optional<tixo::DateTime> insertDate{};  // the current time when not given
  };

  explicit ChatMessage(Init init);

  // Reads a message map (server answer or stored row). Throws
  // tixo::RecordError, making no record, when a value has a shape the reader
  // does not accept: a "type" that is neither a whole number nor a text; a
  // "username", "message", "utctime" or "insertdate" that is not a text
  // (a null "insertdate" included); an "isblocked" or "isnoti" that is not a
  // boolean; a "schedule" that is not a list of schedule maps; an attachment
  // or link element that is not a map; an "attachedfiles" kind that is not a
  // text; a "content_data" that is present but not a map; a list-valued key
  // whose text is not JSON.
  static ChatMessagePtr fromJson(tixo::JsonView map);
  static ChatMessagePtr fromJson(const tixo::Json& map);

  // What the reader otherwise asks the app for on each message: taken once,
  // on the UI thread, by a reader of many messages (also on other threads).
  struct ReadContext {
    bool resolved = false;  // false: ask the app per message (the fields below are unused)
    QString me;             // the logged-in user's code
    QString getimageBase;   // attachment addresses on the API server
    QString getfileBase;
    std::optional<tixo::DateTime> now;  // a missing or unreadable "insertdate"
    // Shares the texts that repeat across messages (codes, names, pictures);
    // none: every message gets copies of its own.
    tixo::StringIntern* intern = nullptr;
    // From the app's current state; UI thread only.
    static ReadContext current();
  };
  // The same reading with a context; thread-safe with a resolved context and
  // an intern table of the calling thread's own.
  static ChatMessagePtr fromJson(tixo::JsonView map, const ReadContext& context);

  // The stored and sent form, keys in their fixed order. Never throws: an
  // attachment entry that cannot be written is left out (and logged, except
  // an image entry without "infomation", which is left out silently).
  tixo::Json toJson() const;

  // The kind word of a message map: "instant" without "type"; a whole number
  // taken as its digits; "0".."3" give the four kinds, any other text
  // "instant". Throws tixo::RecordError when "type" is neither.
  static QString getMsgType(tixo::JsonView map);

  // The attachment list of the extras that holds entries of a content kind
  // ("IMAGE" -> attachedImages, ..., any other text -> attachedUndefined);
  // the list to change makes the extras.
  EntryList& attachmentsOfKind(const QString& kind);
  const EntryList& attachmentsOfKind(const QString& kind) const;
  // The six lists written under "attachedfiles", in their written order.
  std::vector<const EntryList*> fileAttachmentLists() const;

  // What few messages carry: a reply parent, a box, links and attachments, a
  // cached file, unread marks, search words, schedules. The pool holds a
  // hundred thousand messages, so these live behind one pointer that stays
  // empty until the first of them is set.
  struct Extras {
    QString parent;
    std::optional<QString> boxcode;
    EntryList linkdatas;
    EntryList attachedImages;
    EntryList attachedVideos;
    EntryList attachedSounds;
    EntryList attachedDocuments;
    EntryList attachedArchives;
    EntryList attachedExecutables;
    EntryList attachedUndefined;
    std::optional<QString> cachedFilePath;
    QStringList unreads;
    QString searching_table;
    QList<VekoSchedulePtr> vekoSchedule;
    // Kept by setUtctime() and setType(), never set directly: a time text
    // not held as its instant, a kind word other than the four.
    QString utctimeText;
    QString typeText;

    bool empty() const;
  };
  // The message's extras; an empty set shared by all when it has none.
  const Extras& extras() const { return extras_ ? *extras_ : kNoExtras; }
  // The extras to change, made on first use.
  Extras& editExtras();

  // The server's time text. A text in the form tixo::DateTime writes for a
  // UTC time (the form of the server's and the send path's times) is held as
  // the instant it names and written out again when asked for; any other
  // text is kept as it came.
  QString utctime() const;
  void setUtctime(const QString& text);

  // The kind word: one of the four kKind words of model_chat_message, held as
  // a small number, or a word of the caller's own, kept as it came.
  const QString& type() const;
  void setType(const QString& word);

 private:
  // Copies with the message; null while the message has no extras.
  class ExtrasBox {
   public:
    ExtrasBox() = default;
    ExtrasBox(const ExtrasBox& other) : p_(other.p_ ? std::make_unique<Extras>(*other.p_) : nullptr) {}
    ExtrasBox(ExtrasBox&&) noexcept = default;
    ExtrasBox& operator=(const ExtrasBox& other) {
      if (this != &other) p_ = other.p_ ? std::make_unique<Extras>(*other.p_) : nullptr;
      return *this;
    }
    ExtrasBox& operator=(ExtrasBox&&) noexcept = default;
    ~ExtrasBox() = default;
    explicit operator bool() const { return bool(p_); }
    Extras& operator*() const { return *p_; }
    void reset(std::unique_ptr<Extras> p) { p_ = std::move(p); }

   private:
    std::unique_ptr<Extras> p_;
  };
  enum class TimeForm : unsigned char { None, Instant, Text };
  enum class Kind : unsigned char { Instant, BoxMessage, CallMsg, Emoticon, Other };
  static const Extras kNoExtras;

 public:
  // --- fields ---
  QString code;
  QString roomcode;
  QString usercode;
  QString username;
  QString userimage;  // the sender's image code
  QString message;
  tixo::DateTime insertDate;  // local

 private:
  ExtrasBox extras_;
  qint64 utcMicros_ = 0;  // the instant of utctime() while utcForm_ is Instant

 public:
  std::optional<bool> hasSchedule;  // unset until schedules have been looked for
  bool isNoti = false;
  bool isBlocked = false;
  bool isFailed = false;
  bool isMine = false;
  bool isProcessing = false;

 private:
  // One byte for both, beside the flags above: a hundred thousand records
  // then fit in a smaller heap block each.
  TimeForm utcForm_ : 2 = TimeForm::None;
  Kind kind_ : 3 = Kind::Instant;
  struct NoDefaults {};

 public:
  // For the reader only (NoDefaults is private): lets it allocate record and
  // count in one block.
  explicit ChatMessage(NoDefaults) {}
};

namespace tixo::models::model_chat_message {

// Kind words and their digits on the wire.
inline const QString kKindInstant = QStringLiteral("instant");
inline const QString kKindBoxMessage = QStringLiteral("boxmessage");
inline const QString kKindCallMsg = QStringLiteral("callmsg");
inline const QString kKindEmoticon = QStringLiteral("emoticon");

// Content kinds of attachments ("EXECUTEABLE" is the wire's spelling; the
// send path uses "UNDEFINED" for everything else).
inline const QString kContentImage = QStringLiteral("IMAGE");
inline const QString kContentVideo = QStringLiteral("VIDEO");
inline const QString kContentSound = QStringLiteral("SOUND");
inline const QString kContentDocument = QStringLiteral("DOCUMENT");
inline const QString kContentArchive = QStringLiteral("ARCHIVE");
inline const QString kContentExecutable = QStringLiteral("EXECUTEABLE");
inline const QString kContentUndefined = QStringLiteral("UNDEFINED");

// The name an empty sender name of message code "0" reads as.
inline const QString kUnknownSender = QStringLiteral("알 수 없는 사용자");

// "0" for "instant", "1" "boxmessage", "2" "callmsg", "3" "emoticon", "0"
// for any other word.
QString kindDigit(const QString& kindWord);
// The kind word of a "type" text: "0".."3", any other text "instant".
QString kindWord(const QString& digit);

// Attachment addresses on the API server. me is the logged-in user's code,
// name the stored file name.
QString imageAttachmentAddress(const QString& me, const QString& name);        // type=chat
QString imageThumbAddress(const QString& me, const QString& name, int width);  // 128 or 256
QString fileAttachmentAddress(const QString& kind, const QString& name);

// The whole number a code stands for; a code that is not one counts as 0.
qint64 numericCode(const QString& code);

}  // namespace tixo::models::model_chat_message
