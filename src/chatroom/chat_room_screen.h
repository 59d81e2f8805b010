#pragma once
// What the chat room's state asks of the screen that shows it, and of the
// month calendar of the date search. The state (chat_room_state.h) owns no
// widget: the screen implements ChatRoomScreen and hands it to the state;
// without one the state runs headless (scrolls and focus do nothing, alerts
// are logged, preview sheets answer "cancel"), which is how the tests and
// the two-client runs drive it.
//
// The month calendar is TableEventsCalendar of the schedule screens. The
// state reaches it through TableEventsCalendarSheet, installed by whoever
// builds it (setTableEventsCalendarSheet); tests install a double.

#include "platform/file_picker.h"

#include "foundation/clock.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::chatroom {

class ChatRoomScreen {
 public:
  virtual ~ChatRoomScreen() = default;

  // The widget that alerts and sheets go over and that becomes the current
  // screen context; null when there is none.
  virtual QObject* context() { return nullptr; }

  // --- the message list: index 0 is the newest message, drawn at the
  // bottom of the reversed list. An alignment is the fraction of the visible
  // height from the bottom at which the item's leading edge is placed (0.01
  // just above the bottom, 0.5 the middle). ---
  // Scrolls over duration with an ease-out exponential curve; completes
  // when the scroll has ended.
  virtual QCoro::Task<> scrollToIndex(int index, double alignment, tixo::Millis duration);
  // Jumps there at once.
  virtual void jumpToIndex(int index, double alignment) {
    Q_UNUSED(index);
    Q_UNUSED(alignment);
  }

  // --- the message input ---
  virtual void focusInput() {}
  virtual void unfocusInput() {}

  // A light haptic tap (phones only; the state asks only there).
  virtual void hapticTap() {}

  // --- dialogs and sheets ---
  // An alert with one text and the localized "ok"; completes when closed.
  virtual QCoro::Task<> showAlert(QString text);
  // The network error alert ("네트워크 연결 오류!"); closed() runs when its
  // "ok" closes it.
  virtual void showNetworkAlert(std::function<void()> closed);
  // The preview sheet of picked files with "send" and "cancel"; true when
  // the user chose "send".
  virtual QCoro::Task<bool> confirmFileSend(QString title, QList<tixo::platform::PickedFile> files);
  // The preview sheet of one pasted picture; true on "send".
  virtual QCoro::Task<bool> confirmImageSend(QByteArray bytes);
};

// The screen of a state that has none.
ChatRoomScreen& headlessScreen();

// One event of a calendar day: its title is a message code.
struct CalendarEvent {
  QString title;
  bool operator==(const CalendarEvent& other) const { return title == other.title; }
};
// Events by local calendar day (the date at midnight).
using EventsByDay = QMap<QDate, QList<CalendarEvent>>;

// TableEventsCalendar shown as the room's bottom sheet: a month calendar
// used as a date picker that marks the days with events and calls
// onDaySelected with the day tapped. Completes when the sheet has closed.
class TableEventsCalendarSheet {
 public:
  virtual ~TableEventsCalendarSheet() = default;
  virtual QCoro::Task<> show(QObject* context, QDate initialDay, EventsByDay events,
                             std::function<void(QDate day)> onDaySelected) = 0;
};

// The installed sheet; null until the schedule screens install theirs.
TableEventsCalendarSheet* tableEventsCalendarSheet();
// Installs the sheet; nullptr removes it. The caller keeps ownership.
void setTableEventsCalendarSheet(TableEventsCalendarSheet* sheet);

}  // namespace tixo::chatroom
