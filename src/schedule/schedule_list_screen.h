#pragma once
// VekoScheduleListScreen: the schedules found in one chat message, with the
// message below them. The chat bubble opens it with the message and the
// schedules it gathered (stored ones from the pool, unsaved ones kept for the
// message, or fresh ones from the AI extraction); the screen loads nothing by
// itself.
//
// Stored schedules come first, then unsaved ones (no id), each group by start
// and then title. The unsaved ones are kept, as a JSON array of records, in
// the preference "chat_TempVekoSchedule_<room>_<message>", rewritten after
// every change so that it always holds exactly the unsaved schedules shown.
//
// One entry may be selected and registered in a calendar ("캘린더에 등록");
// own schedules can be edited, added ("일정 추가") and swiped away. A stored
// schedule swiped away is sent marked deleted; when the server refuses, the
// entry comes back and the screen says so, and the room is told only about a
// deletion the server took. The selection is cleared whenever the shown list
// changes (a deletion, hiding or showing past schedules, an addition), so it
// never points at another entry.

#include "models/model_chat_message.h"
#include "models/model_veko_schedule.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class VekoNavigationBar;

class VekoScheduleListScreen : public QWidget {
  Q_OBJECT
 public:
  VekoScheduleListScreen(ChatMessagePtr message, QList<VekoSchedulePtr> schedules, QWidget* parent = nullptr);
  ~VekoScheduleListScreen() override;

  // start ascending; equal starts by title in code-unit order.
  static bool compareSchedules(const VekoSchedulePtr& a, const VekoSchedulePtr& b);

  // One run of the message text: [start, end) in UTF-16 units.
  struct Span {
    qsizetype start;
    qsizetype end;
    bool highlighted;
    friend bool operator==(const Span&, const Span&) = default;
  };
  // The message text cut into plain and highlighted runs: the union of the
  // schedules' text ranges that lie inside the text.
  static QList<Span> buildMessageSpans(const QString& text, const QList<VekoSchedulePtr>& schedules);

  // --- state (tests) ---
  const QList<VekoSchedulePtr>& messageSchedules() const { return messageSchedules_; }
  const QList<VekoSchedulePtr>& upcomingSchedules() const { return upcomingSchedules_; }
  const QList<VekoSchedulePtr>& unsavedSchedules() const { return unsavedSchedules_; }
  // The list shown: all while past schedules are shown, else the upcoming.
  const QList<VekoSchedulePtr>& shownSchedules() const;
  const QSet<int>& selectedIndexes() const { return selectedIndexes_; }
  bool showPastSchedules() const { return showPastSchedules_; }
  int pastCount() const { return pastCount_; }
  bool isTextOnly() const { return isTextOnly_; }
  bool canAdd() const;
  bool registerButtonShown() const;
  // The red note under the last unsaved entry, or empty.
  QString unsavedNoteText() const;
  // The past toggle's text, or empty when there is no past schedule.
  QString pastToggleText() const;
  // The entry widgets, in shown order.
  QList<QWidget*> entries() const;
  // The text shown under the list: the text the schedules were found in (a
  // PDF's, kept by the extraction), else the message's.
  QString shownText() const;

  // --- operations ---
  void _toggleSelection(int index);
  QCoro::Task<> _registerSelectedSchedules();
  QCoro::Task<> _editSchedule(VekoSchedulePtr schedule);
  // The bar's "일정 추가".
  void addSchedule();
  // A completed swipe on the entry at that position of the shown list.
  QCoro::Task<> deleteAt(int index);
  void togglePastSchedules();
  // Re-sorts, remakes the derived lists, rewrites the preference and the
  // entries.
  void rebuild();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildFrame();
  QWidget* makeEntry(int index, const VekoSchedulePtr& schedule);
  QWidget* makeUnsavedEntry(int index, const VekoSchedulePtr& schedule);
  QWidget* makeLastEntry();
  QWidget* buildPreviewWidget(QWidget* parent);
  void placeFloatingButton();
  void restoreScroll();

  ChatMessagePtr message_;
  QList<VekoSchedulePtr> messageSchedules_;
  QList<VekoSchedulePtr> upcomingSchedules_;
  QList<VekoSchedulePtr> unsavedSchedules_;
  QSet<int> selectedIndexes_;
  int pastCount_ = 0;
  bool isAllSaved_ = true;
  std::optional<QString> firstUsercode_;
  std::optional<QString> firstParenType_;
  std::optional<qint64> firstOriginCode_;
  std::optional<qint64> firstParentCode_;
  bool isTextOnly_ = true;
  bool showPastSchedules_ = true;
  int pendingScroll_ = -1;

  VekoNavigationBar* bar_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QPointer<QWidget> listContent_;
  QVBoxLayout* listLayout_ = nullptr;
  QList<QPointer<QWidget>> entries_;
  QPointer<QLabel> unsavedNote_;
  QPointer<QPushButton> pastToggle_;
  QPushButton* registerButton_ = nullptr;
};
