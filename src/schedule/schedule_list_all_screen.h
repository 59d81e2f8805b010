#pragma once
// VekoScheduleListAllScreen ("일정 모아보기"): the schedules of one room, of the
// current group's rooms or of all rooms as one timeline around now: the
// schedules running since an earlier day (and, on request, past ones), then
// today's, then later days'. Chips switch the three sections; the header
// switches between the near-term ("major") and all schedules and shows or
// hides past ones; the focus button brings the schedule closest to now into
// view; a selected schedule can be registered in a calendar. Every row is a
// VekoScheduleItem.
//
// The screen redraws when the clock's minute changes and when the schedule
// holder changes, so sections, order, tags and the footer follow the clock.
// Right after opening it has the holder fetch what changed on the server;
// when that brought changes, the lists are taken again from the holder with
// the opener's own limit (its room, or its group's rooms).
//
// Time comparisons read the clock once per build, so one sort sees one "now".

#include "foundation/clock.h"
#include "models/model_veko_schedule.h"
#include "widgets/veko_nav_bar.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class MinuteTicker;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QCheckBox;

namespace tixo::schedule::schedule_overview {

// computeDuration: the whole minutes to the start, made non-negative; with an
// end the smaller of that and the whole minutes to the end, non-negative.
qint64 computeDuration(const VekoSchedule& s, const tixo::DateTime& now);
// Closest first; then start; then title.
bool compareSchedulesByClosestTime(const VekoSchedulePtr& a, const VekoSchedulePtr& b,
                                   const tixo::DateTime& now);
// Most recently passed first (no further tie-break).
bool compareByPassedTime(const VekoSchedulePtr& a, const VekoSchedulePtr& b, const tixo::DateTime& now);
// Effective date (the end's day, the start's time of day) first; then title.
bool compareSchedules2(const VekoSchedulePtr& a, const VekoSchedulePtr& b);

struct Sections {
  QList<VekoSchedulePtr> endingSoon;  // in section order (shown reversed)
  QList<VekoSchedulePtr> today;
  QList<VekoSchedulePtr> upcoming;
  QList<VekoSchedulePtr> past;  // over and not ended today: the footer's count
};
// The sections of a source list (removed schedules take no part).
Sections computeSections(const QList<VekoSchedulePtr>& source, bool showPast);

// The row among today's schedules closest to now (the first on ties), -1
// when there is none.
int findClosestTodayIndex(const QList<VekoSchedulePtr>& rows);
// The row closest to now, a row running since an earlier day scoring its
// days to the end x 1440 (none when it ends today); past rows never count.
int findClosestIndex(const QList<VekoSchedulePtr>& rows, bool includePast);

}  // namespace tixo::schedule::schedule_overview

class VekoScheduleListAllScreen : public QWidget {
  Q_OBJECT
 public:
  // openerCode: the room (chat_room) or group (chatList) the opener limited
  // the lists to, used again when a refresh brings changes.
  VekoScheduleListAllScreen(QList<VekoSchedulePtr> majorSchedules, QList<VekoSchedulePtr> allSchedules,
                            VekoAppBarType appBarType, QString openerCode = QString(),
                            QWidget* parent = nullptr);
  ~VekoScheduleListAllScreen() override;

  // --- state (tests) ---
  const QList<VekoSchedulePtr>& displayedSchedules() const { return displayed_; }
  const tixo::schedule::schedule_overview::Sections& sections() const { return sections_; }
  const QSet<int>& selectedIndexes() const { return selectedIndexes_; }
  std::optional<int> focusedIndex() const { return focusedIndex_; }
  std::optional<int> bounceIndex() const { return bounceIndex_; }
  bool showToday() const { return showToday_; }
  bool showUpcoming() const { return showUpcoming_; }
  bool showEndingSoon() const { return showEndingSoon_; }
  bool showPast() const { return showPast_; }
  bool showAll() const { return showAll_; }
  bool isNearTop() const { return isNearTop_; }
  int buildCount() const { return buildCount_; }
  // The chips shown, left to right, by label.
  QStringList chipLabels() const;
  // "register" (the calendar button), "focus" or "" (no button).
  QString floatingButton() const;
  QString footerText() const;
  bool headerSwitchesShown() const;
  bool emptyStateShown() const;
  QList<QWidget*> rows() const;

  // --- operations ---
  // The chips act by what they are, never by their shown text; a label
  // (as shown in the user's language) names the chip it shows.
  enum class Chip { today, endingSoon, upcoming, allOrNone };
  void toggleChip(Chip chip);
  void toggleChip(const QString& label);
  void toggleShowPastFromLabel();
  void setShowPastFromCheckbox(bool value);
  void toggleShowAll();
  void toggleFooter();
  void _toggleSelection(int index);
  QCoro::Task<> _registerSelectedSchedules();
  void jumptoFocusedSchedule();
  void focusClosest();  // the focus button
  void _scrollToBottom();
  QCoro::Task<> updateSchedulePool();
  void rebuild();

  static constexpr tixo::Millis kBounceClear{1000};
  static constexpr int kScrollMs = 500;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildFrame();
  QWidget* makeHeaderSwitches();
  void scrollToRow(int row, bool animate);
  void onScroll();
  void restoreScroll();
  void placeFloatingButtons();

  QList<VekoSchedulePtr> major_;
  QList<VekoSchedulePtr> all_;
  VekoAppBarType appBarType_;
  QString openerCode_;

  QSet<int> selectedIndexes_;
  QList<VekoSchedulePtr> displayed_;
  tixo::schedule::schedule_overview::Sections sections_;
  std::optional<int> bounceIndex_;
  std::optional<int> focusedIndex_;
  bool isNearTop_ = true;
  bool showToday_ = true;
  bool showUpcoming_ = true;
  bool showEndingSoon_ = true;
  bool showPast_ = false;
  bool showAll_ = false;
  bool opened_ = false;
  int buildCount_ = 0;
  int pendingScroll_ = -1;

  VekoNavigationBar* bar_ = nullptr;
  QPointer<QWidget> chipRow_;
  // The chips scroll sideways when their texts are wider than the window.
  QScrollArea* chipStrip_ = nullptr;
  QPointer<QWidget> switches_;
  QPointer<QCheckBox> pastCheck_;
  QScrollArea* scroll_ = nullptr;
  QPointer<QWidget> listContent_;
  QList<QPointer<QWidget>> rows_;
  QPointer<QPushButton> footer_;
  QPointer<QWidget> empty_;
  QPushButton* registerButton_ = nullptr;
  QPushButton* focusButton_ = nullptr;
  QPushButton* topButton_ = nullptr;
  MinuteTicker* ticker_ = nullptr;
  QVBoxLayout* frameLayout_ = nullptr;
};
