/*
 * Builds the page that edits one schedule, and the time and day pickers it opens. Picked values
 * change a working copy through the edit rules, and the widgets are then filled again from that
 * copy. Saving sends a separate record made from the fields and the copy, and the schedule given
 * to the page takes the new values only after a successful answer. The page delivers its result
 * once, on closing or in its destructor. Coroutines watch the page through a guarded pointer,
 * since it may be gone when they resume.
 */
#include "schedule/schedule_edit_screen.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "schedule/calendar_utils.h"
#include "schedule/schedule_edit_rules.h"
#include "schedule/schedule_option_dialog.h"
#include "schedule/schedule_room_link.h"
#include "schedule/schedule_screens.h"
#include "schedule/schedule_sheet.h"
#include "schedule/table_events_calendar.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/dialog_answer.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_nav_bar.h"

#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace tixo::schedule::schedule_edit {

// One set for the whole program, made on first use. _pickDate and _pickTime call the function held
// here and use the built-in dialog when it is empty, so a replacement works without touching the
// page.
Pickers& pickers() {
  static Pickers p;
  return p;
}

void resetPickers() { pickers() = Pickers{}; }

// The span offered by the day picker runs from 1 January 2000 to 1 January 2100, both at local
// midnight.
tixo::DateTime firstPickableDay() { return tixo::DateTime::local(2000, 1, 1).value_or(tixo::DateTime()); }
tixo::DateTime lastPickableDay() { return tixo::DateTime::local(2100, 1, 1).value_or(tixo::DateTime()); }

}  // namespace tixo::schedule::schedule_edit

namespace {

using namespace tixo::schedule::schedule_edit_rules;

const QString kFailureText = QStringLiteral("일정을 저장하지 못했습니다. 잠시 후 다시 시도해 주세요.");

// A text field that grows with its text: multi-line, no line limit.
class GrowingTextEdit : public QPlainTextEdit {
 public:
  // The text is passed to the base class and so is in place before the size signal is connected;
  // the call of fit() at the end gives the field its first height.
  GrowingTextEdit(const QString& text, const QString& objectName, QWidget* parent)
      : QPlainTextEdit(text, parent) {
    setObjectName(objectName);
    setFont(tixo::widgets::lib_veko_ui::vekoFont(15));
    // No scroll bars: the field grows instead, and the page around it scrolls.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next field instead of putting a tab character into the text.
    setTabChangesFocus(true);
    setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: white; border: 1px solid #D8D8D8;"
                       " border-radius: 8px; padding: 4px 6px; }"
                       "QPlainTextEdit:focus { border: 1px solid #6EA9E6; }"));
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fit(); });
    fit();
  }

 protected:
  // A new width wraps the text anew and can change the number of lines. The base class goes first
  // so that the layout already knows the width.
  void resizeEvent(QResizeEvent* event) override {
    QPlainTextEdit::resizeEvent(event);
    fit();
  }

 private:
  void fit() {
    // The layout of a QPlainTextEdit gives its height in lines, not in pixels. An empty text still
    // gets the room of one line.
    const int lines = std::max(1, int(document()->documentLayout()->documentSize().height()));
    // Three lines with a spacing of 20 and a margin of 4 give 60 + 8 + 12 = 80 pixels.
    const int h = lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + 12;
    // Setting the height causes another resizeEvent, which calls fit() again; the comparison ends
    // that circle once the height is right.
    if (height() != h) setFixedHeight(h);
  }
};

// The date and time buttons of both rows. The corner radius of 17 is half the minimum height of
// 34, which makes the ends round.
QPushButton* chip(const QString& objectName, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(objectName);
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(tixo::widgets::lib_veko_ui::vekoFont(14));
  b->setMinimumHeight(34);
  b->setStyleSheet(
      QStringLiteral("QPushButton { background: #F1F4F9; border: 1px solid #DDE3EC;"
                     " border-radius: 17px; padding: 0 14px; color: #202020; }"
                     "QPushButton:hover { background: #E6EDF7; }"));
  return b;
}

// The round "x" that takes the end away.
class RemoveButton : public QToolButton {
 public:
  RemoveButton(const QString& objectName, QWidget* parent) : QToolButton(parent) {
    setObjectName(objectName);
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    // The button is painted and has no text, so the tooltip and the accessible name are what tells
    // its purpose, also to a screen reader.
    setToolTip(getLocalizedLabel(QStringLiteral("종료 시각 지우기")));
    setAccessibleName(getLocalizedLabel(QStringLiteral("종료 시각 지우기")));
  }

 protected:
  // Replaces the base painting altogether, so no frame or text appears. In the 30 by 30 button the
  // insets leave a disc of 24 pixels and a cross of 8. The disc turns reddish under the pointer.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(underMouse() ? QColor(0xF3, 0xD6, 0xD6) : QColor(0xEE, 0xEE, 0xEE));
    p.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(rect()).adjusted(11, 11, -11, -11);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
  }
};

QLabel* heading(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setFont(tixo::widgets::lib_veko_ui::vekoFont(13, QFont::DemiBold));
  l->setStyleSheet(QStringLiteral("color: #606060;"));
  return l;
}

}  // namespace

// The schedule must not be null, since it is copied at once. The copy is made from the member,
// because the parameter has been moved from by then; this relies on schedule_ being declared
// before copied_ in the class.
VekooScheduleEditScreen::VekooScheduleEditScreen(VekoSchedulePtr schedule, quint64 resultSlot,
                                                 QWidget* parent)
    : QWidget(parent), schedule_(std::move(schedule)), copied_(schedule_->copy()), resultSlot_(resultSlot) {
  setObjectName(QStringLiteral("VekooScheduleEditScreen"));
  // The widgets have to exist before showValues() fills them.
  build();
  showValues();
}

// finish() sets finished_ before it closes the page, so a result already delivered is not settled
// a second time. A slot of 0 means that there is none to settle.
VekooScheduleEditScreen::~VekooScheduleEditScreen() {
  // Closed any other way (the system back, the window): no result.
  if (!finished_ && resultSlot_)
    tixo::schedule::schedule_screens::result_slot::settle(resultSlot_, std::nullopt);
}

// Runs once, from the constructor. It creates the widgets and connects them; the texts that depend
// on start and end are left to showValues().
void VekooScheduleEditScreen::build() {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xFC, 0xFC, 0xFE));
  setPalette(pal);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(removedAppbar(this));

  QString key = QStringLiteral("일정 편집하기");
  if (tixo::debug::channelFlag(tixo::debug::Channel::Schedule))
    key +=
        QStringLiteral(" id: ") + (schedule_->id ? QString::number(*schedule_->id) : QStringLiteral("null"));
  VekoNavigationBarOptions options;
  // The bar's close button gives up the edits but still delivers a result, unlike the destructor.
  options.onCloseEvent = [this] { closeUnchanged(); };
  bar_ = new VekoNavigationBar(VekoAppBarType::setting, getLocalizedLabel(key), options, this);
  layout->addWidget(bar_);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // A form of readable width on wide windows, centred.
  auto* outer = new QWidget(scroll);
  auto* centring = new QHBoxLayout(outer);
  centring->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget(outer);
  content->setObjectName(QStringLiteral("schedule_edit_content"));
  content->setMaximumWidth(680);
  // The stretches of 1, 100 and 1 let the form take nearly the whole width until it reaches 680.
  // Beyond that the sides share the rest: a width of 1000 leaves 160 on each.
  centring->addStretch(1);
  centring->addWidget(content, 100);
  centring->addStretch(1);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(8);

  // Filled from the working copy. Location and description are optional in the record and appear
  // as empty fields when absent.
  title_ = new GrowingTextEdit(copied_->title, QStringLiteral("schedule_title_field"), content);
  location_ = new GrowingTextEdit(copied_->location.value_or(QString()),
                                  QStringLiteral("schedule_location_field"), content);
  description_ = new GrowingTextEdit(copied_->description.value_or(QString()),
                                     QStringLiteral("schedule_description_field"), content);
  // Typing in the title changes the working copy without a rebuild.
  connect(title_, &QPlainTextEdit::textChanged, this, [this] { copied_->title = title_->toPlainText(); });
  column->addWidget(heading(getLocalizedLabel(QStringLiteral("title")), content));
  column->addWidget(title_);
  column->addSpacing(4);
  column->addWidget(heading(getLocalizedLabel(QStringLiteral("장소")), content));
  column->addWidget(location_);
  column->addSpacing(4);
  column->addWidget(heading(getLocalizedLabel(QStringLiteral("description")), content));
  column->addWidget(description_);
  column->addSpacing(14);

  auto* startRow = new QHBoxLayout();
  startRow->setSpacing(8);
  startLabel_ = new QLabel(content);
  startLabel_->setObjectName(QStringLiteral("schedule_start_label"));
  startLabel_->setFont(tixo::widgets::lib_veko_ui::vekoFont(15, QFont::DemiBold));
  startLabel_->setMinimumWidth(48);
  startDate_ = chip(QStringLiteral("schedule_start_date"), content);
  startTime_ = chip(QStringLiteral("schedule_start_time"), content);
  startRemove_ = new RemoveButton(QStringLiteral("schedule_start_remove"), content);
  startRow->addWidget(startLabel_);
  startRow->addWidget(startDate_);
  startRow->addWidget(startTime_);
  startRow->addStretch(1);
  startRow->addWidget(startRemove_);
  column->addLayout(startRow);

  auto* endRow = new QHBoxLayout();
  endRow->setSpacing(8);
  auto* endLabel = new QLabel(getLocalizedLabel(QStringLiteral("종료: ")), content);
  endLabel->setFont(tixo::widgets::lib_veko_ui::vekoFont(15, QFont::DemiBold));
  endLabel->setMinimumWidth(48);
  endDate_ = chip(QStringLiteral("schedule_end_date"), content);
  endTime_ = chip(QStringLiteral("schedule_end_time"), content);
  endRemove_ = new RemoveButton(QStringLiteral("schedule_end_remove"), content);
  endRow->addWidget(endLabel);
  endRow->addWidget(endDate_);
  endRow->addWidget(endTime_);
  endRow->addStretch(1);
  endRow->addWidget(endRemove_);
  column->addLayout(endRow);

  failure_ = new QLabel(content);
  failure_->setObjectName(QStringLiteral("schedule_save_failure"));
  failure_->setWordWrap(true);
  failure_->setFont(tixo::widgets::lib_veko_ui::vekoFont(13));
  failure_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
  // Hidden until a save fails. The layout gives a hidden label no room, so the form moves when it
  // appears.
  failure_->hide();
  column->addSpacing(8);
  column->addWidget(failure_);
  // Takes up the spare height, so the rows stay together at the top of a tall window.
  column->addStretch(1);
  scroll->setWidget(outer);
  layout->addWidget(scroll, 1);

  // Stands outside the scroll area, so the save button stays in view however long the texts grow.
  auto* bottom = new QHBoxLayout();
  bottom->setContentsMargins(20, 8, 20, 20);
  bottom->addStretch(1);
  save_ = new QPushButton(this);
  save_->setObjectName(QStringLiteral("schedule_save"));
  save_->setCursor(Qt::PointingHandCursor);
  save_->setFont(tixo::widgets::lib_veko_ui::vekoFont(15, QFont::Bold));
  save_->setMinimumHeight(48);
  save_->setStyleSheet(
      QStringLiteral("QPushButton { background: #6EA9E6; color: white; border: none;"
                     " border-radius: 24px; padding: 0 22px; }"
                     "QPushButton:disabled { background: #B9D2EE; }"));
  bottom->addWidget(save_);
  layout->addLayout(bottom);

  // A click cannot wait for a coroutine, so each handler starts its own and detaches it under a
  // name. The coroutine checks for itself whether the page still exists.
  connect(startDate_, &QPushButton::clicked, this,
          [this] { tixo::detach(_pickDate(true), QStringLiteral("VekooScheduleEditScreen._pickDate")); });
  connect(startTime_, &QPushButton::clicked, this,
          [this] { tixo::detach(_pickTime(true), QStringLiteral("VekooScheduleEditScreen._pickTime")); });
  connect(endDate_, &QPushButton::clicked, this,
          [this] { tixo::detach(_pickDate(false), QStringLiteral("VekooScheduleEditScreen._pickDate")); });
  connect(endTime_, &QPushButton::clicked, this,
          [this] { tixo::detach(_pickTime(false), QStringLiteral("VekooScheduleEditScreen._pickTime")); });
  connect(startRemove_, &QToolButton::clicked, this, [this] { removeFromStartRow(); });
  connect(endRemove_, &QToolButton::clicked, this, [this] { removeFromEndRow(); });
  connect(save_, &QPushButton::clicked, this,
          [this] { tixo::detach(_submit(), QStringLiteral("VekooScheduleEditScreen._submit")); });
}

// Brings labels, chips and buttons in line with the working copy and saving_. It has to be called
// after each change to either; the text fields are left out, so the cursor and unsaved typing are
// not disturbed.
void VekooScheduleEditScreen::showValues() {
  const VekoSchedule& c = *copied_;
  // With an end the row is called the start; a schedule with a single moment shows it as its date.
  startLabel_->setText(c.end ? getLocalizedLabel(QStringLiteral("시작: "))
                             : getLocalizedLabel(QStringLiteral("날짜: ")));
  startDate_->setText(formatDate(c.start));
  startTime_->setText(_formatTime(c.start));
  if (c.end) {
    endDate_->setText(formatDate(*c.end));
    endTime_->setText(_formatTime(*c.end));
  } else {
    endDate_->setText(getLocalizedLabel(QStringLiteral("📅 날짜")));
    endTime_->setText(getLocalizedLabel(QStringLiteral("🕒 시간")));
  }
  // Both buttons need an end: one removes it, the other moves it into the start. Without an end
  // there is nothing to do for either.
  startRemove_->setVisible(c.end.has_value());
  endRemove_->setVisible(c.end.has_value());
  save_->setText(QStringLiteral("✓  ") + saveLabel());
  // Off while a save is under way, which shows the user what the test at the top of _submit
  // enforces.
  save_->setEnabled(!saving_);
}

QString VekooScheduleEditScreen::titleText() const { return bar_->title(); }
QString VekooScheduleEditScreen::startLabel() const { return startLabel_->text(); }
QString VekooScheduleEditScreen::startDateText() const { return startDate_->text(); }
QString VekooScheduleEditScreen::startTimeText() const { return startTime_->text(); }
// Without an end the chip shows an invitation with an icon; this answers the plain word instead.
// endTimeText does the same.
QString VekooScheduleEditScreen::endDateText() const {
  return copied_->end ? endDate_->text() : getLocalizedLabel(QStringLiteral("날짜"));
}
QString VekooScheduleEditScreen::endTimeText() const {
  return copied_->end ? endTime_->text() : getLocalizedLabel(QStringLiteral("시간"));
}
// The presence of an id separates a stored schedule from a new one, here as in _submit.
QString VekooScheduleEditScreen::saveLabel() const {
  return copied_->id ? getLocalizedLabel(QStringLiteral("저장하기"))
                     : getLocalizedLabel(QStringLiteral("저장 및 공유"));
}
bool VekooScheduleEditScreen::saveEnabled() const { return save_->isEnabled(); }
// isHidden() tells whether the label itself was hidden. isVisible() would also be false whenever
// the page is not on screen.
QString VekooScheduleEditScreen::failureText() const {
  return failure_->isHidden() ? QString() : failure_->text();
}
bool VekooScheduleEditScreen::removeButtonsShown() const { return !startRemove_->isHidden(); }

// Opens the day picker for one of the rows and applies the answer to the working copy. The given
// schedule is not touched.
QCoro::Task<> VekooScheduleEditScreen::_pickDate(bool isStart) {
  QPointer<VekooScheduleEditScreen> self(this);
  // Without an end the picker opens at the start, the nearest sensible day for an end.
  const tixo::DateTime initial = isStart ? copied_->start : copied_->end.value_or(copied_->start);
  auto& pick = tixo::schedule::schedule_edit::pickers().pickDate;
  auto picking = pick ? pick(this, initial, tixo::schedule::schedule_edit::firstPickableDay(),
                             tixo::schedule::schedule_edit::lastPickableDay())
                      : showDayPicker(this, initial, tixo::schedule::schedule_edit::firstPickableDay(),
                                      tixo::schedule::schedule_edit::lastPickableDay());
  const std::optional<tixo::DateTime> day = co_await picking;
  // The page may have been closed while the picker was open, so no member may be used before this
  // test. An empty answer means that no day was picked and changes nothing.
  if (!self || !day) co_return;
  if (isStart) {
    applyStartDate(*copied_, *day);
  } else {
    applyEndDate(*copied_, *day);
  }
  showValues();
}

QCoro::Task<> VekooScheduleEditScreen::_pickTime(bool isStart) {
  QPointer<VekooScheduleEditScreen> self(this);
  // The picker takes a plain hour and minute, so they are read in local time, the zone in which
  // the edit rules put them back.
  const tixo::DateTime initial = (isStart ? copied_->start : copied_->end.value_or(copied_->start)).toLocal();
  auto& pick = tixo::schedule::schedule_edit::pickers().pickTime;
  auto picking = pick ? pick(this, initial.hour(), initial.minute())
                      : showTimePicker(this, initial.hour(), initial.minute());
  const std::optional<std::pair<int, int>> time = co_await picking;
  // As in _pickDate, the page is tested before its members are used. The answer is an hour from 0
  // to 23 and a minute when the built-in picker gave it.
  if (!self || !time) co_return;
  if (isStart) {
    applyStartTime(*copied_, time->first, time->second);
  } else {
    applyEndTime(*copied_, time->first, time->second);
  }
  showValues();
}

void VekooScheduleEditScreen::removeFromStartRow() {
  if (!copied_->end) return;
  // Written with its namespace because the member function of the same name hides the rule inside
  // this class.
  tixo::schedule::schedule_edit_rules::removeFromStartRow(*copied_);
  showValues();
}

void VekooScheduleEditScreen::removeFromEndRow() {
  if (!copied_->end) return;
  tixo::schedule::schedule_edit_rules::removeFromEndRow(*copied_);
  showValues();
}

// Sends the edited schedule and waits for the stored result. The order matters: the given object
// is updated and announced before the page is tested, so a save that succeeds after the page was
// closed still takes effect everywhere else.
QCoro::Task<> VekooScheduleEditScreen::_submit() {
  // Both this test and the flag come before the first wait, so a second click cannot start another
  // save.
  if (saving_) co_return;
  saving_ = true;
  failure_->hide();
  showValues();
  QPointer<VekooScheduleEditScreen> self(this);
  // A shared pointer held by the coroutine: the schedule stays alive and can be updated even when
  // the page is gone.
  const VekoSchedulePtr given = schedule_;
  // The record sent: the given one with the page's values. The given object
  // itself changes only once the server has stored them.
  const VekoSchedulePtr outgoing = given->copy();
  // The texts come straight from the fields, with blanks and line breaks at both ends removed. A
  // field left empty is sent as an empty text, not as an absent value.
  outgoing->title = title_->toPlainText().trimmed();
  outgoing->location = location_->toPlainText().trimmed();
  outgoing->description = description_->toPlainText().trimmed();
  // The chips show only formatted text, so the times themselves come from the working copy.
  outgoing->start = copied_->start;
  outgoing->end = copied_->end;

  auto& holder = SCHEDULE_INTERFACE_INSTANCE();
  // Decided before the wait and from the given schedule. Storing may change whether it has an id,
  // and the log line below still has to name the right case.
  const bool isNew = !given->id;
  QList<VekoSchedulePtr> stored;
  if (isNew) {
    // Without a signed-in user's record the code "0" is sent in its place.
    const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
    auto inserting = holder.setSchedules(outgoing->originCode, outgoing->parentCode.value_or(0), {outgoing},
                                         me ? me->userCode : QStringLiteral("0"));
    stored = co_await inserting;
  } else {
    auto updating = holder.updateSchedule(*given->id, outgoing);
    stored = co_await updating;
  }
  tixo::Json list = tixo::Json::array();
  for (const VekoSchedulePtr& s : std::as_const(stored)) list.push_back(s->toJson());
  tixoDebugSCHEDULE((isNew ? QStringLiteral("일정 추가 결과 ") : QStringLiteral("일정 편집 결과 ")) +
                    QString::fromStdString(tixo::jsonText(list)));

  // An empty list is the sign of failure for both inserting and updating.
  if (stored.isEmpty()) {
    // Not stored: nothing changes, nobody is told, the page stays for
    // another try.
    if (!self) co_return;
    // Cleared before showValues(), which reads it to enable the save button again. The typed texts
    // and picked times are still there.
    saving_ = false;
    failure_->setText(kFailureText);
    failure_->show();
    showValues();
    co_return;
  }
  // The sent values are set first and the stored record is laid over them, so whatever it brings
  // wins.
  given->title = outgoing->title;
  given->location = outgoing->location;
  given->description = outgoing->description;
  given->start = outgoing->start;
  given->end = outgoing->end;
  // The holder may answer with the very object that was given; it is then not copied onto itself.
  if (stored.first().get() != given.get()) given->setData(*stored.first());
  // The holder told its lists of the change before the given object took the
  // new values: they rebuild once more, now showing them.
  Q_EMIT holder.changed();
  // Detached, so closing the page does not wait for the announcement.
  tixo::detach(tixo::schedule::schedule_room::announceScheduleChange(given),
               QStringLiteral("announceScheduleChange"));
  if (!self) co_return;
  saving_ = false;
  // Does nothing if the page was closed during the save and has delivered its result already.
  finish(given);
}

// Answers with the given schedule and not the working copy, so the edits are dropped with the
// page.
void VekooScheduleEditScreen::closeUnchanged() { finish(schedule_); }

// Delivers the result and closes the page, once however often it is called. The flag is set first
// because closing leads to the destructor, which would otherwise settle the slot again.
// closeScreen() comes last, so no member is used after it.
void VekooScheduleEditScreen::finish(std::optional<VekoSchedulePtr> result) {
  if (finished_) return;
  finished_ = true;
  if (resultSlot_) tixo::schedule::schedule_screens::result_slot::settle(resultSlot_, std::move(result));
  tixo::schedule::schedule_screens::closeScreen(this);
}

// --- pickers ---

namespace {

// Takes the fields without converting to local time. At UTC-5, 00:00 UTC on 5 March is 19:00 on
// the 4th, and a conversion would store the wrong day. Both parameters are by value, so the
// coroutine owns its share of the result.
QCoro::Task<> keepPickedDay(std::shared_ptr<std::optional<tixo::DateTime>> picked, tixo::DateTime day) {
  // The picker reports 00:00 UTC of the chosen calendar day.
  const auto f = day.fields();
  *picked = tixo::DateTime::local(f.year, f.month, f.day);
  co_return;
}

}  // namespace

// Asks for a time in the 12-hour form and answers in the 24-hour form, or with nothing when
// cancelled. The hour is expected from 0 to 23 and the minute from 0 to 59.
QCoro::Task<std::optional<std::pair<int, int>>> showTimePicker(QWidget* context, int hour, int minute) {
  QWidget* owner = context ? context->window() : nullptr;
  // Guarded, because the dialog can be destroyed together with its owner window while the question
  // is open.
  QPointer<QDialog> dialog = new QDialog(owner);
  dialog->setObjectName(QStringLiteral("schedule_time_picker"));
  dialog->setWindowTitle(getLocalizedLabel(QStringLiteral("시간 선택")));
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(20, 18, 20, 14);
  auto* title = new QLabel(getLocalizedLabel(QStringLiteral("시간 선택")), dialog);
  title->setFont(tixo::widgets::lib_veko_ui::vekoFont(16, QFont::Bold));
  column->addWidget(title);
  auto* row = new QHBoxLayout();
  auto* am = new QPushButton(getLocalizedLabel(QStringLiteral("am")), dialog);
  auto* pm = new QPushButton(getLocalizedLabel(QStringLiteral("pm")), dialog);
  for (QPushButton* b : {am, pm}) {
    b->setCheckable(true);
    // Buttons with the same parent exclude each other, so exactly one of the two stays checked.
    b->setAutoExclusive(true);
    b->setMinimumHeight(40);
    b->setFont(tixo::widgets::lib_veko_ui::vekoFont(15));
    b->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid #D0D0D0; border-radius: 8px; padding: 0 12px; }"
                       "QPushButton:checked { background: #6EA9E6; color: white; border-color: #6EA9E6; }"));
  }
  (hour >= 12 ? pm : am)->setChecked(true);
  auto* hours = new QSpinBox(dialog);
  hours->setRange(1, 12);
  hours->setWrapping(true);
  // 0 and 12 both show as 12, told apart by the am and pm buttons; 15 shows as 3 with pm checked.
  hours->setValue(hour % 12 == 0 ? 12 : hour % 12);
  hours->setSuffix(getLocalizedLabel(QStringLiteral("hour_suffix")));
  auto* minutes = new QSpinBox(dialog);
  minutes->setRange(0, 59);
  minutes->setWrapping(true);
  minutes->setValue(minute);
  minutes->setSuffix(getLocalizedLabel(QStringLiteral("minute_suffix")));
  for (QSpinBox* s : {hours, minutes}) {
    s->setFont(tixo::widgets::lib_veko_ui::vekoFont(16));
    s->setMinimumHeight(40);
  }
  row->addWidget(am);
  row->addWidget(pm);
  row->addSpacing(8);
  row->addWidget(hours);
  row->addWidget(minutes);
  column->addLayout(row);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton(getLocalizedLabel(QStringLiteral("cancel")), dialog);
  auto* ok = new QPushButton(getLocalizedLabel(QStringLiteral("ok")), dialog);
  ok->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  dialog->setWindowModality(Qt::WindowModal);
  auto asking = tixo::widgets::askDialog(dialog, context);
  const int answer = co_await asking;
  // The fields read below are children of the dialog, so its existence is tested first.
  if (!dialog || answer != QDialog::Accepted) co_return std::nullopt;
  // The reverse of the conversion above: 12 becomes 0 before the afternoon adds 12. So 12 am gives
  // 0, 12 pm gives 12 and 3 pm gives 15.
  int h = hours->value() % 12;
  if (pm->isChecked()) h += 12;
  co_return std::pair<int, int>{h, minutes->value()};
}

// Shows the calendar in a sheet and answers the last day picked, or nothing when the sheet is
// closed without one.
QCoro::Task<std::optional<tixo::DateTime>> showDayPicker(QWidget* context, tixo::DateTime initial,
                                                         tixo::DateTime first, tixo::DateTime last) {
  // Shared between this coroutine and the calendar's callback, so it exists for as long as either
  // needs it. It stays empty until a day is picked.
  auto picked = std::make_shared<std::optional<tixo::DateTime>>();
  auto* picker = new TableEventsCalendar(initial, nullptr,
                                         [picked](tixo::DateTime day) { return keepPickedDay(picked, day); });
  picker->setSpan(first, last);
  // The sheet passes its closing function to the calendar, which can then close the sheet from
  // inside.
  auto showing = tixo::schedule::schedule_sheet::showSheet(
      context, picker, TableEventsCalendar::kSheetHeight,
      [picker](std::function<void()> close) { picker->setOnClose(close); });
  co_await showing;
  co_return *picked;
}
