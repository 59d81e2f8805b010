#pragma once
// VekoScheduleItem: the card of one schedule in the schedule lists (the list
// of a message and the overview). It shows where the schedule comes from
// (group and room, on the overviews of the group list and the chat list), the
// title, the date or period, place and description, the status tag (which
// follows the clock minute by minute for a schedule of today) and, for the
// user's own schedules, an edit button.
//
// Gestures: a double tap, a long press or (desktop) a right click opens the
// action sheet (register in a calendar, copy the place, show it on a map,
// share, go to the message); a tap on the place opens the map-app picker; on
// phones a tap selects the card (the host toggles its selection when the
// card reports true). The card shows the host's own record: an edit is
// written into it, so the host's lists see it.
//
// Looks by state: over (half opacity, struck through, pink tint), of today
// (blue tint, a 2-pixel border, blue when focused), coming (indigo tint) or
// running since an earlier day (purple tint), the tint strongest a day or two
// before the start or end; an unsaved schedule (no id) has a red border.

#include "foundation/clock.h"
#include "models/model_veko_schedule.h"
#include "models/schedule_tags.h"
#include "widgets/veko_nav_bar.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class MinuteTicker;
class QVariantAnimation;

// The tag pill (buildTagTextWidget): bold 12-point text in the tag's colour on
// a translucent light ground with fully rounded ends.
class ScheduleTagLabel : public QWidget {
  Q_OBJECT
 public:
  explicit ScheduleTagLabel(QWidget* parent = nullptr);
  void setTag(std::optional<tixo::models::schedule_tags::ScheduleTag> tag);
  const std::optional<tixo::models::schedule_tags::ScheduleTag>& tag() const { return tag_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<tixo::models::schedule_tags::ScheduleTag> tag_;
};

class VekoScheduleItem : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    // The host screen: the card opens the editor, pickers and sheets over it.
    QPointer<QWidget> parentContext;
    VekoAppBarType appBarType = VekoAppBarType::chat_room;
    std::function<void(bool)> onSelected;
    bool bounceIn = false;
    bool isFocused = false;
    bool isSelected = false;
    // Closes the host screen ("메시지 보기" in the schedule's own open room
    // leaves the list over the room).
    std::function<void()> closeHost;
    // The host's own rebuild after an edit changed the record (optional).
    std::function<void()> onEdited;
  };

  VekoScheduleItem(VekoSchedulePtr schedule, Options options, QWidget* parent = nullptr);
  ~VekoScheduleItem() override;

  const VekoSchedulePtr& schedule() const { return schedule_; }
  bool isSelected() const { return options_.isSelected; }
  bool isFocused() const { return options_.isFocused; }
  // The shown texts (tests).
  QString originText() const;
  QString titleText() const;
  QString dateText() const;
  QString placeText() const;
  QString descriptionText() const;
  std::optional<tixo::models::schedule_tags::ScheduleTag> shownTag() const;
  bool hasEditButton() const;
  bool showsCheckMark() const;
  bool isTicking() const;
  // The look of the state (tests and painting).
  QColor tintColor() const;
  QColor borderColor() const;
  int borderWidth() const;
  qreal contentOpacity() const;
  // The card's vertical slide offset of the bounce (0 at rest).
  qreal bounceOffset() const { return bounceOffset_; }

  // The gestures' actions.
  QCoro::Task<> showLocationActionSheet();
  QCoro::Task<> showCalendarAppSelector();  // the map-application picker
  QCoro::Task<> _registerSelectedSchedules();
  QCoro::Task<> _editSchedule();
  QCoro::Task<> goToMessage();

  // The sheet's entries for this schedule, in order; each is chosen by what
  // it does, never by its shown text.
  enum class SheetAction { registerSchedule, copyPlace, openMap, shareContent, openMessage };
  QList<SheetAction> actionSheetActions() const;
  // The label keys of those entries (the sheet shows them in the user's
  // language).
  QStringList actionSheetLabels() const;
  static QString actionLabelKey(SheetAction action);

  // Recomputes the texts, the tag and the look.
  void refresh();
  // Forgets the press in progress (it became a swipe of the row).
  void cancelGesture();

  // The bounce: 600 ms from 35 % of the card's height above its place.
  static constexpr int kBounceMs = 600;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 private:
  void build();
  void placeOverlays();
  void computeTag();
  void openActionSheet();
  QRect cardRect() const;

  VekoSchedulePtr schedule_;
  Options options_;
  std::optional<tixo::models::schedule_tags::ScheduleTag> tag_;
  bool past_ = false;
  bool today_ = false;

  QPointer<QWidget> body_;
  QLabel* origin_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* debug_ = nullptr;
  QLabel* date_ = nullptr;
  QLabel* place_ = nullptr;
  QLabel* description_ = nullptr;
  ScheduleTagLabel* tagLabel_ = nullptr;
  QToolButton* editButton_ = nullptr;
  QWidget* checkMark_ = nullptr;
  QWidget* groupThumb_ = nullptr;
  MinuteTicker* ticker_ = nullptr;
  QVariantAnimation* bounce_ = nullptr;
  qreal bounceOffset_ = 0;
  bool bouncePlayed_ = false;
  bool pressed_ = false;
  bool longPressed_ = false;
  tixo::Timer* longPressTimer_ = nullptr;
};
