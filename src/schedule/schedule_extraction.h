#pragma once
// Schedules found in a chat message by the chat-completions service.
//
// The bubble's schedule menu entry and a tap on its schedule marker run
// extractSchedules(): a message that already has schedules opens their list
// at once; otherwise the message text (for a message whose first document
// is a PDF: the PDF's text, from the server or read page by page here) goes
// with its writing time and its link or image addresses to OpenAIService,
// the JSON array of events in the answer becomes the message's schedules
// (kept on this device in "chat_TempVekoSchedule_<room>_<msg>" until the
// list screen saves them) and the schedule list opens. While it runs the
// message's processing flag is set, so a second tap, the resend button and
// the box opening do nothing.
//
// The message's own text is never changed: a PDF's text is kept apart (in
// memory, per message) and handed to the answer reader, whose text ranges
// point into it, and to the list screen, which shows it.
//
// The bubble is reached through a BubbleLink (rebuilt while it is alive);
// the open chat room through the interface holder's chatInterfaceKey (its
// refresh when the bubble is gone, its window for the notice, the dialog
// and the list screen). Without an open room the screens, dialogs and
// snack bars are skipped; the message's flags still change.
//
// Everything runs on the UI thread.

#include "foundation/clock.h"
#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/schedule_parser.h"
#include "models/model_chat_message.h"
#include "models/model_veko_schedule.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tixo::schedule::schedule_extraction {

// What started the extraction: the bubble's menu entry or the marker's tap.
enum class Trigger { menu, marker };

// The bubble that started an extraction: alive means mounted.
struct BubbleLink {
  QPointer<QWidget> bubble;
  // Rebuilds the bubble; called only while it is alive.
  std::function<void()> rebuild;
};

// The text the user is told when no schedule was found.
inline constexpr char16_t kNoScheduleText[] = u"메시지에서 스케쥴정보를 찾지 못했습니다.";
// How long the desktop's snack bar with that text stays.
inline constexpr tixo::Millis kNoScheduleSnackTime{1000};

// The whole extraction of one message; see the top of this file.
QCoro::Task<> extractSchedules(ChatMessagePtr message, Trigger trigger, BubbleLink link,
                               std::shared_ptr<const ScheduleParser> parser = {});

// One parser for every bubble: it holds only its fixed patterns.
std::shared_ptr<const ScheduleParser> sharedParser();

// --- the pieces, for the bubble and for tests ---

// The message's sending time: its "utctime" as a date-time; a text without
// a zone mark is read as UTC (the server writes UTC). The current time when
// the text is no date.
tixo::DateTime messageDateTime(const ChatMessage& message);
// The writing time of the request: the sending time in local time as ISO
// 8601 ("2025-03-01T10:00:00.000").
QString writingTime(const ChatMessage& message);
// "image_url" with images, else "text_link" with link previews, else "text".
QString attachmentKind(const ChatMessage& message);
// The image addresses (https://<API host without port>/images/chat/<file>)
// for a message with images, else the link previews' addresses, else none.
QStringList requestAddresses(const ChatMessage& message);
// The message's first document when it is a PDF ("infomation"."extension",
// in lower case, is "pdf").
std::optional<tixo::Json> firstPdfDocument(const ChatMessage& message);

// True when every schedule has its end (its start when it has none) at or
// before now; false for none.
bool isPastSchedule(const QList<VekoSchedulePtr>& schedules);

// The event maps of an answer: the text from its first "[" to its last "]"
// decoded as a JSON list (a {"events":[...]} wrapper is read the same way).
// None when the answer holds no such list.
std::optional<QList<tixo::Json>> eventsOfAnswer(const QString& answer, Trigger trigger = Trigger::menu);

// The schedules of the events, read against the message's text: each map
// gets "message" = text, is read with VekoSchedule::fromJson and is marked
// as the message's (parent type "CHAT", the message and room codes as
// parent and origin when they are integers, the logged-in member). None when an
// element is not a map or is refused.
std::optional<QList<VekoSchedulePtr>> schedulesOfEvents(const QList<tixo::Json>& events,
                                                        const ChatMessage& message, const QString& text);

// The text a message's schedules were found in when it is not the message's
// own (a PDF's text), as long as this process has it.
std::optional<QString> sourceTextOf(const QString& roomcode, const QString& msgcode);

// Tells the user that no schedule was found: a 1 s snack bar at the top of
// the open chat room's window on the desktop (nothing without one), a short
// toast at the top elsewhere.
void pop_ne_schedule_events(QWidget* roomContext);
// The notices shown since the last clear, oldest first (tests).
const QStringList& shownNotices();
void clearShownNotices();

// --- the bubble's start ---

struct StartState {
  tixo::DateTime messageDateTime;
  // What the parser found in an own message's text when the bubble started.
  QList<Schedule> foundSchedules;
  bool isPastSchedule = false;
};
// Reloads the message's schedules (the hint becomes true when there are
// any) and, for an own message whose hint is unset and which has none,
// parses its text (questions count only when it carries a picture or a
// document); a schedule found sets the hint.
StartState startState(ChatMessage& message, const ScheduleParser& parser, bool hasImageFile);
// The local copy of an own message's PDF that the pre-check reads: the
// cached file, else the saved one of "chat_FileCache", when it exists and
// ends in ".PDF" (any case); only while the hint is unset and the message
// has a document.
std::optional<QString> pdfForPreCheck(const ChatMessage& message);
// Runs the PDF pre-check on that copy and stores its answer as the hint.
QCoro::Task<> runPdfPreCheck(ChatMessagePtr message, std::shared_ptr<const ScheduleParser> parser);

}  // namespace tixo::schedule::schedule_extraction
