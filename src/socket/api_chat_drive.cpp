// api_chatDrive: content kinds, records, codes, addresses and hooks shared by
// the chat send and share routines.

#include "socket/api_chat_drive.h"

#include "domain/display_names.h"
#include "foundation/api_base.h"
#include "foundation/async.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/hook_table.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/text_helpers.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "state/veko_interface_provider.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <utility>

namespace tixo::socket::api_chatDrive {

namespace mcm = tixo::models::model_chat_message;

namespace {

// The placeholder index the local records carry until the server orders them.
constexpr int kLocalRecordIndex = 9'999'999;

// The screen size used when the context's cannot be read.
constexpr QSize kFallbackScreenSize{300, 300};

// The map is built once, on first use. Its keys are lower case, so a lookup has to lower its text
// first, as contentKindOfFileName does. An insert replaces an earlier entry, so an extension
// listed under two kinds would end up with the later one.
const QHash<QString, QString>& kindsByExtension() {
  static const QHash<QString, QString> kinds = [] {
    QHash<QString, QString> map;
    const auto add = [&map](const QString& kind, std::initializer_list<const char*> extensions) {
      for (const char* e : extensions) map.insert(QString::fromLatin1(e), kind);
    };
    add(mcm::kContentImage,
        {"jpg", "jpeg", "png", "tga", "gif", "tiff", "sgi", "psd", "ai", "svg", "heic", "webp"});
    add(mcm::kContentDocument, {"txt", "rtf", "md",    "pdf",     "hwp",   "hwpx", "doc",  "word", "xlsx",
                                "xls", "ppt", "pptx",  "numbers", "pages", "html", "dart", "js",   "cpp",
                                "py",  "kt",  "swift", "m",       "h",     "hh",   "csv",  "json"});
    add(mcm::kContentArchive, {"zip", "arj"});
    add(mcm::kContentVideo, {"avi", "mp4", "mov", "3gp"});
    // "acc", not "aac": the kind table the other clients use says so.
    add(mcm::kContentSound, {"wav", "mp3", "mpa", "m4a", "acc"});
    add(mcm::kContentExecutable, {"exe", "app"});
    return map;
  }();
  return kinds;
}

// One set for the whole process, made on first use and reached through the three temporary code
// functions below.
QSet<QString>& heldCodes() {
  static QSet<QString> codes;
  return codes;
}

// QString::toStdString encodes as UTF-8, so Korean names and texts reach the Json records intact.
std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

// Besides giving the order, the list decides which kinds setAttachmentAddressMembers regards as
// known: a kind taken out of it would get its file address under the undefined kind.
const QStringList& contentKindsInSendOrder() {
  static const QStringList kinds{mcm::kContentImage,    mcm::kContentVideo,   mcm::kContentSound,
                                 mcm::kContentDocument, mcm::kContentArchive, mcm::kContentExecutable,
                                 mcm::kContentUndefined};
  return kinds;
}

// "photo.old.JPG" gives "JPG", "README" gives "README", and "name." gives an empty text.
QString extensionOfFileName(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? fileName : fileName.mid(dot + 1);
}

// "A.JPG" is looked up as "jpg" and is an image. A file named just "pdf" counts as a document,
// because a name without a dot is looked up whole.
QString contentKindOfFileName(const QString& fileName) {
  return kindsByExtension().value(extensionOfFileName(fileName).toLower(), mcm::kContentUndefined);
}

QString fileNameOfPath(const QString& path) {
  // The later of the two separators wins, so "a/b\c.txt" gives "c.txt". With neither present the
  // cut is -1 and the whole path is kept; a path ending in a separator gives an empty name.
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return path.mid(cut + 1);
}

// An empty optional equals none of the kinds, so it falls through to the last label.
QString labelOfContentKind(const std::optional<QString>& kind) {
  if (kind == mcm::kContentImage) return QStringLiteral("사진");
  if (kind == mcm::kContentVideo) return getLocalizedLabel(QStringLiteral("video"));
  if (kind == mcm::kContentSound) return QStringLiteral("음원파일");
  if (kind == mcm::kContentDocument) return getLocalizedLabel(QStringLiteral("document"));
  if (kind == mcm::kContentArchive) return QStringLiteral("압축파일");
  if (kind == mcm::kContentExecutable) return QStringLiteral("실행파일");
  return QStringLiteral("정의되지 않은 파일입니다.");
}

bool isAcceptedSender(const QString& usercode) {
  return models::model_user::isMyCode(usercode) || usercode == kSupportUserCode;
}

// The check covers both codes held by pending sends and codes already in the message pool. Drawing
// a code does not hold it: the caller has to call holdTemporaryCode before another code is drawn,
// or the same one could come up twice.
QString newTemporaryCode() {
  return foundation::lib_veko_data_foundation::makeTemporaryCode([](const QString& candidate) {
    return isTemporaryCodeHeld(candidate) || findPooledMessage(candidate) != nullptr;
  });
}

// Holds are not counted: one release frees the code, however often it was held. Releasing a code
// that is not held does nothing.
void holdTemporaryCode(const QString& code) { heldCodes().insert(code); }
void releaseTemporaryCode(const QString& code) { heldCodes().remove(code); }
bool isTemporaryCodeHeld(const QString& code) { return heldCodes().contains(code); }

QString utcNowText() { return tixo::DateTime::nowUtc().toString(); }
QString localNowText() { return tixo::DateTime::now().toString(); }

QString chatImageAddress(const QString& storedName) {
  return tixo::api::apiUrl(QStringLiteral("getimage")).toString() + QStringLiteral("?type=chat&code=") +
         storedName;
}

// Width 128 and the stored name F give "?type=chat_thumb_w128&code=F" after the getimage address.
QString chatImageThumbAddress(const QString& storedName, int width) {
  return tixo::api::apiUrl(QStringLiteral("getimage")).toString() + QStringLiteral("?type=chat_thumb_w") +
         QString::number(width) + QStringLiteral("&code=") + storedName;
}

QString chatFileAddress(const QString& kind, const QString& storedName) {
  return tixo::api::apiUrl(QStringLiteral("getfile")).toString() +
         QStringLiteral("?type=attachment&content_type=") + kind + QStringLiteral("&code=") + storedName;
}

// Changes the record in place and leaves its other members alone. The "file" member, which
// localAttachmentRecord filled with the local path, is replaced by the server address.
void setAttachmentAddressMembers(tixo::Json& record, const QString& kind, const QString& storedName) {
  if (kind == mcm::kContentImage) {
    record["file"] = utf8(chatImageAddress(storedName));
    record["thumb_w128"] = utf8(chatImageThumbAddress(storedName, 128));
    record["thumb_w256"] = utf8(chatImageThumbAddress(storedName, 256));
    record["filename"] = utf8(storedName);
    return;
  }
  // A kind outside the seven is requested as undefined, so the address does not carry a kind name
  // from outside the list.
  const bool known = contentKindsInSendOrder().contains(kind);
  record["file"] = utf8(chatFileAddress(known ? kind : mcm::kContentUndefined, storedName));
  if (kind == mcm::kContentDocument) record["filename"] = utf8(storedName);
}

tixo::Json contentInformation(const PickedFile& file, const QString& kind, std::optional<QSizeF> imageSize) {
  tixo::Json info = tixo::Json::object();
  info["content_type"] = utf8(kind);
  info["tag"] = "chat";
  info["filename"] = utf8(file.name);
  info["extension"] = utf8(extensionOfFileName(file.name));
  info["identifier"] = utf8(file.identifier);
  info["filesize"] = file.size;
  // Without a known size the member is left out rather than set to null, so a reader has to test
  // for its presence.
  if (imageSize) info["imagesize"] = tixo::Json::array({imageSize->width(), imageSize->height()});
  return info;
}

// Describes a file before the server has stored it: the message code is the literal text
// "undefined" and the index is the local placeholder. The records of one send share these values,
// and fileindex tells them apart.
tixo::Json localAttachmentRecord(const QString& kind, const User& me, int fileIndex, const QString& path,
                                 const tixo::Json& information) {
  tixo::Json record = tixo::Json::object();
  record["content_type"] = utf8(kind);
  record["msgcode"] = "undefined";
  record["usercode"] = utf8(me.userCode);
  record["userinfomation"] = utf8(getUserNameFromInfomation(me));
  record["index"] = kLocalRecordIndex;
  record["fileindex"] = fileIndex;
  record["file"] = utf8(path);
  record["infomation"] = information;
  record["time"] = utf8(localNowText());
  return record;
}

// --- hooks ---

Hooks& hooks() {
  // One table for the process. The functions below read it when they run, so a hook installed or
  // reset later takes effect from the next call.
  static Hooks installed;
  return installed;
}

void resetHooks() { hooks() = Hooks{}; }

QStringList unsetHooks() {
  const Hooks& h = hooks();
  // findPooledMessage and removePooledMessages default to the interface
  // holder's message pool itself.
  static_assert(tixo::hook_table::slotCount<Hooks>() == 12, "name every hook below");
  // The ten names noted here and the two left out make up the twelve slots asserted above. A new
  // hook stops the build until that count is changed, which is the moment to add its name here
  // too.
  QStringList names;
  tixo::hook_table::noteUnset(names, h.showAlert, "showAlert");
  tixo::hook_table::noteUnset(names, h.showTextSnack, "showTextSnack");
  tixo::hook_table::noteUnset(names, h.hasOpenBoxDocument, "hasOpenBoxDocument");
  tixo::hook_table::noteUnset(names, h.playMessageSent, "playMessageSent");
  tixo::hook_table::noteUnset(names, h.extractURLs, "extractURLs");
  tixo::hook_table::noteUnset(names, h.formatURL, "formatURL");
  tixo::hook_table::noteUnset(names, h.scrapeOGTags, "scrapeOGTags");
  tixo::hook_table::noteUnset(names, h.updateLoginUserInfo, "updateLoginUserInfo");
  tixo::hook_table::noteUnset(names, h.storagePermissionStatus, "storagePermissionStatus");
  tixo::hook_table::noteUnset(names, h.requestStoragePermission, "requestStoragePermission");
  return names;
}

// With a hook this completes when the hook's own task does. Without one the text, but not the
// title, goes to the debug print and the caller continues at once.
QCoro::Task<> showAlert(QObject* context, std::optional<QString> title, QString text) {
  if (hooks().showAlert) {
    auto showing = hooks().showAlert(context, std::move(title), std::move(text));
    co_await showing;
    co_return;
  }
  tixoDebugPrint(QStringLiteral("alert (no dialog installed): ") + text);
}

void openAlert(QObject* context, std::optional<QString> title, QString text) {
  // The title and text are moved into the alert's own parameters, so the detached coroutine does
  // not depend on strings of a caller that has already gone on.
  tixo::detach(showAlert(context, std::move(title), std::move(text)), QStringLiteral("api_chatDrive alert"));
}

QCoro::Task<> showTextSnack(QObject* context, QString text, QSize size, QPoint topLeft) {
  if (hooks().showTextSnack) {
    auto showing = hooks().showTextSnack(context, std::move(text), size, topLeft);
    co_await showing;
  }
}

bool hasOpenBoxDocument() { return hooks().hasOpenBoxDocument ? hooks().hasOpenBoxDocument() : false; }

void playMessageSent() {
  if (hooks().playMessageSent) hooks().playMessageSent();
}

QStringList extractURLs(const QString& text) {
  // Without this hook no addresses are found, so linkPreviewsOf returns an empty list and never
  // reaches the other two link hooks.
  return hooks().extractURLs ? hooks().extractURLs(text) : QStringList();
}

QString formatURL(const QString& url) { return hooks().formatURL ? hooks().formatURL(url) : url; }

QCoro::Task<std::optional<tixo::Json>> scrapeOGTags(QString url) {
  // No value means that no page was read; linkPreviewsOf then adds no preview for the address.
  if (!hooks().scrapeOGTags) co_return std::nullopt;
  auto reading = hooks().scrapeOGTags(std::move(url));
  std::optional<tixo::Json> page = co_await reading;
  co_return page;
}

QCoro::Task<> updateLoginUserInfo(std::shared_ptr<GroupMain> group, UserPtr user) {
  if (!hooks().updateLoginUserInfo) co_return;
  auto updating = hooks().updateLoginUserInfo(std::move(group), std::move(user));
  co_await updating;
}

ChatMessagePtr findPooledMessage(const QString& code) {
  // An installed hook replaces the pool entirely: when it finds nothing, the interface holder's
  // list is not searched. Install it together with removePooledMessages, so that finding and
  // removing work on the same messages.
  if (hooks().findPooledMessage) return hooks().findPooledMessage(code);
  for (const ChatMessagePtr& m : VEKO_INTERFACE_INSTANCE().messagePool) {
    if (m && m->code == code) return m;
  }
  return nullptr;
}

void removePooledMessages(const QString& code) {
  if (hooks().removePooledMessages) {
    hooks().removePooledMessages(code);
    return;
  }
  // Removes every match, where the search above stops at the first. Null entries are skipped and
  // stay in the pool.
  VEKO_INTERFACE_INSTANCE().messagePool.removeIf(
      [&code](const ChatMessagePtr& m) { return m && m->code == code; });
}

QCoro::Task<QString> storagePermissionStatus() {
  // Without a hook the permission counts as given, so a caller can go ahead on platforms that have
  // nothing to ask.
  if (!hooks().storagePermissionStatus) co_return QStringLiteral("granted");
  auto asking = hooks().storagePermissionStatus();
  QString status = co_await asking;
  co_return status;
}

QCoro::Task<> requestStoragePermission() {
  if (!hooks().requestStoragePermission) co_return;
  auto asking = hooks().requestStoragePermission();
  co_await asking;
}

QSize screenSizeOf(QObject* context) {
  if (auto* widget = qobject_cast<QWidget*>(context)) {
    // The window's size is preferred to the screen's, but a window with no width or height yet is
    // passed over. A null context, or one that is not a widget, goes straight to the primary
    // screen.
    if (QWidget* window = widget->window(); window && !window->size().isEmpty()) return window->size();
  }
  if (QGuiApplication::primaryScreen()) return QGuiApplication::primaryScreen()->size();
  tixoDebugPrint(QStringLiteral("MediaQuery 접근 실패: no screen"));
  return kFallbackScreenSize;
}

// Addresses are handled one after another, each awaited before the next, so the previews keep the
// order of the addresses in the text.
QCoro::Task<ChatMessage::EntryList> linkPreviewsOf(QString text) {
  ChatMessage::EntryList previews;
  const QStringList addresses = extractURLs(text);
  for (const QString& address : addresses) {
    // The try block sits inside the loop so that a failure costs only its own address and the
    // remaining ones are still read.
    try {
      const QString url = formatURL(address);
      QList<tixo::Json>& cache = VEKO_INTERFACE_INSTANCE().linkPreviewCache;
      // Points into the shared cache list and is used only before the co_await below. While this
      // coroutine is suspended, another one may append to the list and move its entries, so the
      // pointer must not be used after that.
      const tixo::Json* cached = nullptr;
      for (const tixo::Json& entry : cache) {
        // An entry is matched by its own "url" member, so a page read earlier is reused only if
        // its map carries the normalised address there.
        if (entry.is_object() && tixo::valueText(entry, "url") == url) {
          cached = &entry;
          break;
        }
      }
      if (cached) {
        previews.push_back(*cached);
        continue;
      }
      auto reading = scrapeOGTags(url);
      std::optional<tixo::Json> page = co_await reading;
      // Only a Json object is shown and cached. Any other result leaves no trace, so the same
      // address is read again next time.
      if (page && page->is_object()) {
        previews.push_back(*page);
        VEKO_INTERFACE_INSTANCE().linkPreviewCache.append(*page);
      }
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("link preview failed for ") + address + QStringLiteral(": ") +
                     QString::fromUtf8(e.what()));
    }
  }
  co_return previews;
}

}  // namespace tixo::socket::api_chatDrive
