#pragma once
// VekooScheduleEditScreen: creates or edits one schedule. Pushed as a full
// page by the list of a message and by the schedule card, always with one
// schedule object, and it returns that same object when it closes (through
// its result slot, see schedule_screens.h).
//
// Editing happens on a working copy. Saving sends the edited record:
// "setschedule" insert for a new schedule (no id), "updateschedule" for a
// stored one. Only when the server stored it are the edits and the stored
// record written into the given object, the room told ("SCHEDULE" task) and
// the page closed. A failed save keeps the page and the typed values, says so
// on the page and announces nothing; the save button is disabled while a save
// is out, so one press saves once. The close button returns the given object
// unchanged.

#include "models/model_veko_schedule.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class VekoNavigationBar;

namespace tixo::schedule::schedule_edit {

// The pickers the editor opens; tests install their own.
struct Pickers {
  // A day between first and last (local midnights), or none when dismissed.
  std::function<QCoro::Task<std::optional<tixo::DateTime>>(QWidget* context, tixo::DateTime initial,
                                                           tixo::DateTime first, tixo::DateTime last)>
      pickDate;
  // A time of day (hour 0-23, minute) in the 12-hour presentation, or none.
  std::function<QCoro::Task<std::optional<std::pair<int, int>>>(QWidget* context, int hour, int minute)>
      pickTime;
};
Pickers& pickers();
void resetPickers();

// The date picker's span.
tixo::DateTime firstPickableDay();  // 1 January 2000
tixo::DateTime lastPickableDay();   // 1 January 2100

}  // namespace tixo::schedule::schedule_edit

class VekooScheduleEditScreen : public QWidget {
  Q_OBJECT
 public:
  // resultSlot: the slot settled when the page closes (0 for none).
  VekooScheduleEditScreen(VekoSchedulePtr schedule, quint64 resultSlot = 0, QWidget* parent = nullptr);
  ~VekooScheduleEditScreen() override;

  const VekoSchedulePtr& schedule() const { return schedule_; }
  const VekoSchedulePtr& copiedSchedule() const { return copied_; }
  bool isSaving() const { return saving_; }

  // The rows as shown (tests).
  QString titleText() const;
  QString startLabel() const;
  QString startDateText() const;
  QString startTimeText() const;
  QString endDateText() const;  // "날짜" while there is no end
  QString endTimeText() const;  // "시간" while there is no end
  QString saveLabel() const;
  bool saveEnabled() const;
  QString failureText() const;
  bool removeButtonsShown() const;

  // The fields (tests type into them).
  QPlainTextEdit* titleField() const { return title_; }
  QPlainTextEdit* locationField() const { return location_; }
  QPlainTextEdit* descriptionField() const { return description_; }

  QCoro::Task<> _pickDate(bool isStart = true);
  QCoro::Task<> _pickTime(bool isStart = true);
  void removeFromStartRow();
  void removeFromEndRow();
  QCoro::Task<> _submit();
  // The close button: returns the given schedule unchanged.
  void closeUnchanged();

 private:
  void build();
  void showValues();
  void finish(std::optional<VekoSchedulePtr> result);

  VekoSchedulePtr schedule_;
  VekoSchedulePtr copied_;
  quint64 resultSlot_ = 0;
  bool saving_ = false;
  bool finished_ = false;

  VekoNavigationBar* bar_ = nullptr;
  QPlainTextEdit* title_ = nullptr;
  QPlainTextEdit* location_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLabel* startLabel_ = nullptr;
  QPushButton* startDate_ = nullptr;
  QPushButton* startTime_ = nullptr;
  QToolButton* startRemove_ = nullptr;
  QPushButton* endDate_ = nullptr;
  QPushButton* endTime_ = nullptr;
  QToolButton* endRemove_ = nullptr;
  QLabel* failure_ = nullptr;
  QPushButton* save_ = nullptr;
};

// The 12-hour time picker: 오전/오후, hour 1-12 and minute; answers hour 0-23.
QCoro::Task<std::optional<std::pair<int, int>>> showTimePicker(QWidget* context, int hour, int minute);
// The day picker with a span of the caller's (the month calendar in a sheet).
QCoro::Task<std::optional<tixo::DateTime>> showDayPicker(QWidget* context, tixo::DateTime initial,
                                                         tixo::DateTime first, tixo::DateTime last);
