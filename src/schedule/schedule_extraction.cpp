/*
 * Turns a chat message into schedules by asking the OpenAI service, or by reopening schedules that
 * are already known. The main path picks the text, the attachment kind and the addresses to send,
 * cuts the JSON array out of the answer, builds schedule records from it, stores them with the
 * message and opens the list page. The message's isProcessing flag guards this path across its
 * waits, while hasSchedule carries the outcome. A second group decides, when a bubble starts,
 * whether a message seems to hold a schedule, using the local parser or a quick check of a cached
 * PDF. Recent PDF texts and the notices shown are kept in function-local statics for later lookup.
 */
#include "schedule/schedule_extraction.h"

#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "foundation/preferences_keys.h"
#include "foundation/settings.h"
#include "media/media_helpers_pdf.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "schedule/schedule_latch.h"
#include "schedule/schedule_pdf.h"
#include "schedule/schedule_screens.h"
#include "state/model_chat_message_pool.h"
#include "state/openai_service.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>

namespace tixo::schedule::schedule_extraction {

namespace {

using tixo::Json;

// A PDF's text is kept for the messages of the last few extractions only.
constexpr qsizetype kMaxSourceTexts = 64;

// Log of the no-schedule texts put on screen; shownNotices and clearShownNotices expose it. An
// entry is added only where a notice is really shown, so a call that finds no window leaves no
// trace here.
QStringList& notices() {
  static QStringList texts;
  return texts;
}

// Both members hold the same keys: texts answers lookups, order decides which entry goes first
// when the table is full. Change them together.
struct SourceTexts {
  QHash<QString, QString> texts;
  QStringList order;  // oldest first
};
SourceTexts& sourceTexts() {
  static SourceTexts table;
  return table;
}

// Joins both codes, so the same message code in two rooms gives two entries: room 12 and message
// 345 become "12_345". Writing and reading must both go through here.
QString sourceKey(const QString& roomcode, const QString& msgcode) {
  return roomcode + QLatin1Char('_') + msgcode;
}

// Keeps at most kMaxSourceTexts entries. With 64 stored, a new key makes order 65 long, so the
// oldest key leaves both containers before the new text goes in. Extracting a known message again
// replaces its text but keeps its old place in the order, so it doesn't become newer.
void rememberSourceText(const ChatMessage& message, const QString& text) {
  SourceTexts& table = sourceTexts();
  const QString key = sourceKey(message.roomcode, message.code);
  if (!table.texts.contains(key)) {
    table.order << key;
    if (table.order.size() > kMaxSourceTexts) table.texts.remove(table.order.takeFirst());
  }
  table.texts.insert(key, text);
}

// The open chat room, when one is shown.
VekoChatInterfaceStateApi* openRoom() {
  return VEKO_INTERFACE_INSTANCE().chatInterfaceKey.stateAs<VekoChatInterfaceStateApi>();
}

// The widget the room's notices, dialogs and pages go over: the bubble's
// window while it lives, else the navigator's top screen (the room).
QWidget* roomContext(const BubbleLink& link) {
  // Without an open room there is no context, even if the bubble still lives. Callers read null as
  // "show nothing".
  if (!openRoom()) return nullptr;
  if (link.bubble) return link.bubble->window();
  return tixo::shell::navigator().currentWidget();
}

// Rebuilds the bubble while it is mounted (true); otherwise asks the open
// room to refresh.
bool refreshCif(const BubbleLink& link) {
  if (link.bubble) {
    // The rebuild hook may be empty; a mounted bubble still counts as handled and the room isn't
    // refreshed.
    if (link.rebuild) link.rebuild();
    return true;
  }
  if (VekoChatInterfaceStateApi* room = openRoom()) room->refresh();
  return false;
}

QString linkPreviewsText(const ChatMessage& message) {
  Json list = Json::array();
  for (const Json& entry : message.extras().linkdatas) list.push_back(entry);
  return QString::fromStdString(tixo::jsonText(list));
}

QString schedulesText(const QList<VekoSchedulePtr>& list) {
  Json array = Json::array();
  for (const VekoSchedulePtr& s : list) array.push_back(s->toJson());
  return QString::fromStdString(tixo::jsonText(array));
}

// The alert of step "nothing to send": the "notification" title, the text
// and one "ok", window-modal over the room; not awaited.
void showNoScheduleDialog(QWidget* context) {
  QWidget* owner = context ? context->window() : nullptr;
  if (!owner) return;
  auto* dialog = new QDialog(owner);
  dialog->setObjectName(QStringLiteral("schedule_not_found_dialog"));
  // open() returns at once and nobody keeps the pointer, so the dialog has to delete itself when
  // it closes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  const QString title = getLocalizedLabel(QStringLiteral("notification"));
  dialog->setWindowTitle(title);
  dialog->setStyleSheet(QStringLiteral("QDialog { background: #FCFCFE; }"));
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(20, 18, 20, 12);
  auto* heading = new QLabel(title, dialog);
  heading->setFont(widgets::lib_veko_ui::vekoFont(16, QFont::Bold));
  heading->setAlignment(Qt::AlignCenter);
  layout->addWidget(heading);
  auto* text = new QLabel(QString::fromUtf16(kNoScheduleText), dialog);
  text->setObjectName(QStringLiteral("content"));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  text->setFont(widgets::lib_veko_ui::vekoFont(14));
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(getLocalizedLabel(QStringLiteral("ok")), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("ok"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  layout->addWidget(buttons);
  notices() << QString::fromUtf16(kNoScheduleText);
  dialog->open();
}

// The top snack bar: 20 from the window's sides, its bottom edge 120 from
// the window's top (the window's height - 120 from its bottom).
class TopSnackBar : public QLabel {
 public:
  // The bar is a child of the window, so it is destroyed with it. The event filter keeps its width
  // and position right while the window is resized.
  TopSnackBar(const QString& text, QWidget* window) : QLabel(text, window), window_(window) {
    setObjectName(QStringLiteral("schedule_top_snack_bar"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(widgets::lib_veko_ui::vekoFont(14));
    setStyleSheet(
        QStringLiteral("QLabel { background: #323232; color: white; border-radius: 6px;"
                       " padding: 12px 16px; }"));
    window->installEventFilter(this);
    place();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) place();
    // Returning false lets the window handle its own resize event as usual.
    return false;
  }

 private:
  // The width is fixed first, because adjustSize needs it to find the height of the wrapped text.
  // In an 800 wide window the bar is 760 wide; if it comes out 44 high, its top is at 76, so its
  // lower edge is at 120. A bar higher than 120 starts at 0 and reaches further down instead of
  // leaving the window at the top.
  void place() {
    if (!window_) return;
    constexpr int kSide = 20;
    constexpr int kBottomFromTop = 120;
    setFixedWidth(std::max(0, window_->width() - 2 * kSide));
    adjustSize();
    move(kSide, std::max(0, kBottomFromTop - height()));
    raise();
  }
  QPointer<QWidget> window_;
};

// A QPointer, so it turns null by itself once the bar is deleted by its timer or with its window.
// The next notice can then test it without touching a dead widget.
QPointer<QLabel>& currentSnackBar() {
  static QPointer<QLabel> bar;
  return bar;
}

// Completes when the widget is gone (the navigator deletes popped pages).
QCoro::Task<> waitDestroyed(QPointer<QWidget> widget) {
  if (!widget) co_return;
  // The latch is also the context object of the connection, so the lambda isn't called once the
  // latch is gone. The widget is checked before this, since a widget that is already destroyed
  // would send no further signal and the wait would not end.
  QPointer<ScheduleLatch> latch = schedule_latch::make();
  QObject::connect(widget.data(), &QObject::destroyed, latch.data(),
                   [l = latch] { schedule_latch::release(l.data()); });
  auto waiting = schedule_latch::wait(latch);
  co_await waiting;
}

// Opens the message's schedule list over the open room; with `awaitClose`
// completes when the list has closed.
QCoro::Task<> openList(ChatMessagePtr message, QList<VekoSchedulePtr> schedules, bool awaitClose) {
  schedule_screens::openScheduleListOfMessage(std::move(message), std::move(schedules));
  if (!awaitClose) co_return;
  QPointer<QWidget> page = tixo::shell::navigator().currentWidget();
  // Waits only if the page now on top is the list. If the list didn't open, waiting for whatever
  // page is there could hold the extraction until the room itself closes.
  if (!page || page->objectName() != schedule_screens::kListScreen) co_return;
  auto closing = waitDestroyed(page);
  co_await closing;
}

}  // namespace

// Built on the first call and then shared. It is handed out as const, so callers can't change it
// for each other.
std::shared_ptr<const ScheduleParser> sharedParser() {
  static const std::shared_ptr<const ScheduleParser> parser = std::make_shared<ScheduleParser>();
  return parser;
}

// Reads the message time as UTC when the text names no zone: "2024-05-01 09:00:00" first parses as
// a local time, then is parsed again with "Z" added and means 09:00 UTC. Text that can't be parsed
// gives the present time, so callers get a usable date in every case.
tixo::DateTime messageDateTime(const ChatMessage& message) {
  const QString text = message.utctime().trimmed();
  std::optional<tixo::DateTime> value = tixo::DateTime::tryParse(text);
  if (value && !value->isUtc()) value = tixo::DateTime::tryParse(QString(text + QLatin1Char('Z')));
  return value ? *value : tixo::DateTime::nowUtc();
}

// The service gets the local time of writing, so that words like "tomorrow" in the message are
// counted from the user's own day.
QString writingTime(const ChatMessage& message) {
  return messageDateTime(message).toLocal().toIso8601String();
}

// Images win over link previews, and plain text is the rest. requestAddresses tests in the same
// order; keep the two in step, or the kind sent would not match the addresses.
QString attachmentKind(const ChatMessage& message) {
  const ChatMessage::Extras& x = message.extras();
  if (!x.attachedImages.empty()) return QString::fromLatin1(OpenAIService::kKindImage);
  if (!x.linkdatas.empty()) return QString::fromLatin1(OpenAIService::kKindLink);
  return QString::fromLatin1(OpenAIService::kKindText);
}

QStringList requestAddresses(const ChatMessage& message) {
  const ChatMessage::Extras& x = message.extras();
  QStringList out;
  if (!x.attachedImages.empty()) {
    // The image item must be a picture: with images, their addresses go,
    // even when the message also has link previews.
    const QString base =
        QStringLiteral("https://") + tixo::settings().apiHost() + QStringLiteral("/images/chat/");
    for (const Json& image : x.attachedImages) out << base + tixo::valueText(image, "filename");
    return out;
  }
  for (const Json& link : x.linkdatas) out << tixo::valueText(link, "url");
  return out;
}

// Looks at the first document only: a list of a docx and then a pdf gives none. The shape is
// checked before indexing, so an entry without an "infomation" object is passed over. The
// extension is compared in lower case, so "PDF" matches too.
std::optional<Json> firstPdfDocument(const ChatMessage& message) {
  const ChatMessage::EntryList& documents = message.extras().attachedDocuments;
  if (documents.empty()) return std::nullopt;
  const Json& first = *documents.begin();
  if (!first.is_object() || !first.contains("infomation") || !first["infomation"].is_object()) {
    return std::nullopt;
  }
  const QString extension = tixo::valueText(first["infomation"], "extension").toLower();
  if (extension != QLatin1String("pdf")) return std::nullopt;
  return first;
}

// True only if no schedule lies ahead. A schedule without an end is judged by its start. With now
// at 14:00, one running from 13:00 to 15:00 makes the result false, while one ending at exactly
// 14:00 counts as past. An empty list is not past.
bool isPastSchedule(const QList<VekoSchedulePtr>& schedules) {
  if (schedules.isEmpty()) return false;
  const tixo::DateTime now = tixo::DateTime::now();
  for (const VekoSchedulePtr& s : schedules) {
    if (!s) continue;
    const tixo::DateTime last = s->end ? *s->end : s->start;
    if (last.isAfter(now)) return false;
  }
  return true;
}

// None means the answer couldn't be read, while an empty list means the service answered "[]",
// that is, no events. The caller treats the two differently, so don't merge them.
std::optional<QList<Json>> eventsOfAnswer(const QString& answer, Trigger trigger) {
  const QString text = answer.trimmed();
  // The answer may wrap the array in prose, so the part from the first "[" to the last "]" is cut
  // out. In "ok [1,2]." these are at 3 and 7, which gives 5 characters, "[1,2]". Text after the
  // array that holds another "]" makes the slice longer, and the parse then fails.
  const qsizetype first = text.indexOf(QLatin1Char('['));
  const qsizetype last = text.lastIndexOf(QLatin1Char(']'));
  if (first < 0 || last < 0 || last < first) {
    tixoDebugSCHEDULE(QStringLiteral("❌ JSON 배열 형식이 아님. 응답 내용: ") + text);
    return std::nullopt;
  }
  const QString slice = text.mid(first, last - first + 1);
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(slice.toUtf8());
  if (!doc.ok()) {
    tixoDebugSCHEDULE(
        (trigger == Trigger::menu ? QStringLiteral("do_extract_schedule_from_chatgpt.ERROR")
                                  : QStringLiteral("event_scheduleWidget.ERROR")) +
        QStringLiteral(" event_scheduleWidget code:{ parsed = jsonDecode(jsonArrayString); } ") +
        doc.error());
  }
  if (!doc.ok() || !doc.root().isList()) {
    tixoDebugSCHEDULE(QStringLiteral("❌ JSON은 배열이 아닙니다: ") + (doc.ok() ? doc.root().text() : slice));
    return std::nullopt;
  }
  QList<Json> events;
  for (const tixo::JsonView element : doc.root().items()) {
    Json copy = element.toJson();
    tixoDebugSCHEDULE(QStringLiteral("===============  ") + QString::fromStdString(tixo::jsonText(copy)));
    events << std::move(copy);
  }
  return events;
}

// All or nothing: one entry that isn't an object, or that fromJson rejects by throwing, discards
// the whole list, so no partial result reaches the message.
std::optional<QList<VekoSchedulePtr>> schedulesOfEvents(const QList<Json>& events, const ChatMessage& message,
                                                        const QString& text) {
  QList<VekoSchedulePtr> out;
  const QString me = models::model_hooks::loggedInUser()->userCode;
  bool codeIsNumber = false;
  // Codes are stored as numbers. A code that isn't a whole number, such as "a12", leaves the field
  // empty instead of storing the 0 that toLongLong returns on failure.
  const qint64 parentCode = message.code.toLongLong(&codeIsNumber);
  bool roomIsNumber = false;
  const qint64 roomCode = message.roomcode.toLongLong(&roomIsNumber);
  for (const Json& event : events) {
    if (!event.is_object()) {
      tixoDebugSCHEDULE(QStringLiteral("❌ 일정 항목이 객체가 아닙니다: ") +
                        QString::fromStdString(tixo::jsonText(event)));
      return std::nullopt;
    }
    Json map = event;
    // Set on a copy and before fromJson runs, so the record is read together with the text its
    // ranges point into. It replaces any "message" the answer itself contained.
    map["message"] = text.toStdString();
    try {
      VekoSchedulePtr s = VekoSchedule::fromJson(map);
      s->parentType = models::model_veko_schedule::kParentTypeChat;
      s->parentCode = codeIsNumber ? std::optional<qint64>(parentCode) : std::nullopt;
      s->originCode = roomIsNumber ? std::optional<qint64>(roomCode) : std::nullopt;
      s->userCode = me;
      out << s;
    } catch (const std::exception& e) {
      tixoDebugSCHEDULE(QStringLiteral("❌ 일정 읽기 실패: ") + QString::fromUtf8(e.what()));
      return std::nullopt;
    }
  }
  return out;
}

// None if the message had no PDF text stored, or if its entry has been pushed out by newer ones.
std::optional<QString> sourceTextOf(const QString& roomcode, const QString& msgcode) {
  const SourceTexts& table = sourceTexts();
  const auto it = table.texts.constFind(sourceKey(roomcode, msgcode));
  if (it == table.texts.constEnd()) return std::nullopt;
  return *it;
}

// Other than on desktop a toast is used, which needs no context widget. On desktop a null context
// means no notice and no log entry.
void pop_ne_schedule_events(QWidget* roomContext) {
  const QString text = QString::fromUtf16(kNoScheduleText);
  if (!tixo::platform::isDesktop()) {
    notices() << text;
    widgets::lib_veko_ui::toastInfo(text, widgets::lib_veko_ui::ToastGravity::top);
    return;
  }
  QWidget* window = roomContext ? roomContext->window() : nullptr;
  if (!window) return;
  notices() << text;
  // A bar still showing is removed first, so repeated extractions don't stack bars on the same
  // spot. deleteLater leaves the removal to the event loop.
  if (QLabel* old = currentSnackBar()) old->deleteLater();
  auto* bar = new TopSnackBar(text, window);
  bar->show();
  currentSnackBar() = bar;
  tixo::Timer::singleShot(kNoScheduleSnackTime, bar, [bar] { bar->deleteLater(); });
}

const QStringList& shownNotices() { return notices(); }
void clearShownNotices() { notices().clear(); }

// Runs one extraction from start to end. The parameters are taken by value because the coroutine
// outlives the caller's arguments at its first wait. Each path that sets isProcessing to true
// clears it again and refreshes before it returns, and a new early return has to do the same, or
// the message would refuse further extractions.
QCoro::Task<> extractSchedules(ChatMessagePtr message, Trigger trigger, BubbleLink link,
                               std::shared_ptr<const ScheduleParser> parser) {
  if (!message) co_return;
  if (!parser) parser = sharedParser();
  const bool fromMenu = trigger == Trigger::menu;
  // A press on the bubble during a running extraction is dropped quietly; the same from the menu
  // is logged below. Either way a second run doesn't start.
  if (message->isProcessing && !fromMenu) co_return;
  if (message->isProcessing || !link.bubble) {
    tixoDebugSCHEDULE(QStringLiteral("do_extract_schedule_from_chatgptEEEE") +
                      tixo::debug::text(message->isProcessing));
    co_return;
  }

  QList<VekoSchedulePtr> known;
  try {
    known = models::model_chat_message::getSchedulesFromPool(*message);
  } catch (const std::exception& e) {
    // A damaged record of unsaved schedules: the stored ones still count.
    tixoDebugSCHEDULE(QStringLiteral("getSchedulesFromPool: ") + QString::fromUtf8(e.what()));
    // Rebuilds the list from the gathered schedules and puts it into the message, so the code
    // below works as if the pool had answered.
    message->editExtras().vekoSchedule = schedule_screens::gatherMessageSchedules(*message);
    known = message->extras().vekoSchedule;
    if (!known.isEmpty()) message->hasSchedule = true;
  }
  // Known schedules are just shown again, without a new request. openList gets false here, so the
  // flag is cleared as soon as the page is up, not when it closes.
  if (!known.isEmpty()) {
    tixoDebugSCHEDULE(QStringLiteral("일정 등록하기 프로세스...실행"));
    message->isProcessing = true;
    if (roomContext(link)) {
      auto opening = openList(message, known, false);
      co_await opening;
    }
    message->isProcessing = false;
    refreshCif(link);
    co_return;
  }

  // Set before the first wait on this path. Control returns to the event loop at a wait, and a
  // second press arriving then must already find the flag.
  message->isProcessing = true;
  if (fromMenu) message->hasSchedule = true;
  refreshCif(link);
  tixoDebugSCHEDULE(fromMenu ? QStringLiteral("📅 #1 스케쥴 정보확인: ") + message->message +
                                   QLatin1Char(' ') + linkPreviewsText(*message)
                             : QStringLiteral("📅 #2 스케쥴 정보확인: "));

  // `text` starts the body sent: the message's own text, or for a PDF
  // message the server's text of the PDF. `source` is the text the answer's
  // ranges point into and the list shows: the PDF's text as far as it could
  // be read (the server's, else the pages'). The message itself keeps its
  // text.
  QString text = message->message;
  QString source = text;
  bool fromPdf = false;
  QString contexts;
  // For a PDF, text becomes the server's reading. If that is empty, the pages are read from the
  // file and only source gets their text, while the body takes its content from contexts. If both
  // are empty, the run ends with hasSchedule false. If the server reading itself throws, text is
  // still the message's own and contexts stays empty, so the run goes on with the message text.
  if (const std::optional<Json> pdf = firstPdfDocument(*message)) {
    fromPdf = true;
    const QString file = tixo::valueText(*pdf, "file");
    QString pdfText;
    try {
      auto serverReading = media::parser_pdf::extractPdfTextFromYora(file);
      pdfText = co_await serverReading;
      text = pdfText;
      source = pdfText;
      if (pdfText.isEmpty()) {
        auto pageReading =
            schedule_pdf::extractPDFAllPageTexts(file, tixo::valueText((*pdf)["infomation"], "filename"));
        const QStringList pages = co_await pageReading;
        pdfText = pages.join(QLatin1Char('\n')).trimmed();
        source = pdfText;
      }
      if (pdfText.isEmpty()) {
        tixoDebugSCHEDULE(QStringLiteral("📅 PDF 파일 내용 중 스케쥴 정보 확인되지 않음."));
        message->isProcessing = false;
        message->hasSchedule = false;
        refreshCif(link);
        co_return;
      }
      // Reduces the PDF text to the passages the parser picks out; they are added to the body
      // after a space.
      auto reducing = parser->extractScheduleContexts(pdfText);
      contexts = co_await reducing;
    } catch (const std::exception& e) {
      tixoDebugSCHEDULE(QStringLiteral("📅 PDF 파일 내용 파악 중 에러. ") + QString::fromUtf8(e.what()));
      contexts = pdfText;
    }
  }

  QString body = text;
  if (!contexts.isEmpty()) body += QLatin1Char(' ') + contexts;
  tixoDebugSCHEDULE(QStringLiteral("messagebody2: ") + body);
  const ChatMessage::Extras& x = message->extras();
  // An empty body alone doesn't stop the run: a message with just a picture or a link preview is
  // still sent, since its addresses carry the content.
  if (body.isEmpty() && x.linkdatas.empty() && x.attachedImages.empty()) {
    if (QWidget* context = roomContext(link)) showNoScheduleDialog(context);
    message->isProcessing = false;
    message->hasSchedule = false;
    refreshCif(link);
    co_return;
  }

  OpenAIService service;
  // The key is loaded and awaited before the question is asked through the same service object.
  auto keying = service.loadApiKey();
  co_await keying;
  auto asking = service.getChatGptResponseForVekoSchedule(
      writingTime(*message), body, attachmentKind(*message), requestAddresses(*message));
  const OpenAIService::Answer answer = co_await asking;

  // Only a real answer is read: a failure's text never counts as one.
  if (answer.failed) {
    tixoDebugSCHEDULE(QStringLiteral("❌ 일정 요청 실패: ") + answer.error);
  } else if (!answer.text) {
    tixoDebugSCHEDULE(fromMenu ? QStringLiteral("GPT 응답이 null입니다.")
                               : QStringLiteral("❌ GPT 응답이 null입니다."));
  } else if (const std::optional<QList<Json>> events = eventsOfAnswer(*answer.text, trigger)) {
    // Three outcomes: "[]" clears the message's schedules and shows the notice; valid events are
    // stored and listed; events that can't be converted leave found empty, so neither branch runs
    // and the stored schedules stay as they were.
    std::optional<QList<VekoSchedulePtr>> found;
    if (!events->isEmpty()) found = schedulesOfEvents(*events, *message, source);
    if (events->isEmpty()) {
      message->hasSchedule = false;
      message->editExtras().vekoSchedule.clear();
      pop_ne_schedule_events(roomContext(link));
      tixoDebugSCHEDULE(QStringLiteral("✅ scheduleResult: []"));
    } else if (found) {
      message->editExtras().vekoSchedule = *found;
      // The result is recorded as unsaved before the list opens, so it isn't held by the message
      // object alone while the user looks at the page.
      schedule_screens::writeUnsavedSchedules(message->roomcode, message->code, *found);
      message->hasSchedule = true;
      if (fromPdf) rememberSourceText(*message, source);
      tixoDebugSCHEDULE(QStringLiteral("✅ scheduleResult: ") + schedulesText(*found));
      if (roomContext(link)) {
        // Waits until the list closes, so isProcessing stays true as long as the page is open. The
        // room is looked up again afterwards, because it may have closed in the meantime.
        auto opening = openList(message, *found, true);
        co_await opening;
        if (VekoChatInterfaceStateApi* room = openRoom()) room->refresh();
      }
    }
  }
  // Shared end for success, failure and an unreadable answer. The bubble may have gone during the
  // waits; refreshCif then refreshes the room instead.
  message->isProcessing = false;
  refreshCif(link);
}

// --- the bubble's start ---

StartState startState(ChatMessage& message, const ScheduleParser& parser, bool hasImageFile) {
  // Works without waiting and without a request. If reading the pool throws, the list stays empty
  // and the message is treated as having no known schedules.
  StartState state;
  state.messageDateTime = messageDateTime(message);
  QList<VekoSchedulePtr> schedules;
  try {
    schedules = models::model_chat_message::getSchedulesFromPool(message);
  } catch (const std::exception& e) {
    tixoDebugSCHEDULE(QStringLiteral("getSchedulesFromPool: ") + QString::fromUtf8(e.what()));
  }
  if (!schedules.isEmpty()) {
    message.hasSchedule = true;
    state.isPastSchedule = isPastSchedule(schedules);
  }
  // The parser runs only for the user's own messages and only while nothing is known yet. A hit
  // sets hasSchedule, so a later start of the same message skips the parse.
  if (!message.hasSchedule && schedules.isEmpty() && models::model_user::isMyCode(message.usercode)) {
    // Questions are filtered only for messages with neither an image file nor a document.
    const bool filterQuestions = !hasImageFile && message.extras().attachedDocuments.empty();
    state.foundSchedules = parser.parse(message.message, state.messageDateTime, filterQuestions);
    if (!state.foundSchedules.isEmpty()) message.hasSchedule = true;
  }
  return state;
}

// Returns a local PDF worth checking, or none. The path held by the message is tried before the
// one in the preferences, and a path whose file no longer exists is skipped. The ending is
// compared in upper case, so "plan.pdf" and "plan.PDF" both pass.
std::optional<QString> pdfForPreCheck(const ChatMessage& message) {
  if (message.hasSchedule || message.extras().attachedDocuments.empty() ||
      !models::model_user::isMyCode(message.usercode)) {
    return std::nullopt;
  }
  QStringList candidates;
  if (message.extras().cachedFilePath) candidates << *message.extras().cachedFilePath;
  candidates << tixo::prefs::readText(tixo::prefs::kChatFileCache, message.roomcode, message.code);
  for (const QString& path : std::as_const(candidates)) {
    if (path.isEmpty() || !path.toUpper().endsWith(QLatin1String(".PDF"))) continue;
    if (QFileInfo(path).isFile()) return path;
  }
  return std::nullopt;
}

QCoro::Task<> runPdfPreCheck(ChatMessagePtr message, std::shared_ptr<const ScheduleParser> parser) {
  if (!message) co_return;
  const std::optional<QString> path = pdfForPreCheck(*message);
  if (!path) co_return;
  if (!parser) parser = sharedParser();
  // The copy is read on a worker as well: the caller is the list's painting.
  auto reading = QtConcurrent::run([file = *path]() -> std::optional<QByteArray> {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
  });
  std::optional<QByteArray> read = co_await reading;
  if (!read) co_return;
  QByteArray bytes = std::move(*read);
  auto checking = schedule_pdf::quickPdfScheduleChecker(std::move(bytes), messageDateTime(*message), *parser,
                                                        message->code);
  const std::optional<bool> answer = co_await checking;
  // No answer leaves the flag as it was; only a definite yes or no is written.
  if (answer) message->hasSchedule = *answer;
}

}  // namespace tixo::schedule::schedule_extraction
