/*
 * Shows the schedules found in one chat message as cards, followed by the message itself, and lets
 * the reader select, register, add, edit and delete them. messageSchedules_ is the source list;
 * rebuild derives the unsaved and upcoming lists from it and makes the cards anew, so a change to
 * the schedules, the selection or the past switch ends in rebuild. A schedule with an id is drawn
 * by VekoScheduleItem, one without by UnsavedEntry. Selection and deletion work with positions in
 * shownSchedules(), which hold only until that list changes. Editing and deleting are coroutines
 * that may outlive the screen and check a QPointer after waiting.
 */
#include "schedule/schedule_list_screen.h"

#include "profile/profile_routes.h"
#include "schedule/schedule_extraction.h"

#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/model_user.h"
#include "models/schedule_tags.h"
#include "schedule/schedule_calendar.h"
#include "schedule/schedule_item_card.h"
#include "schedule/schedule_latch.h"
#include "schedule/schedule_notice.h"
#include "schedule/schedule_room_link.h"
#include "schedule/schedule_screens.h"
#include "schedule/schedule_swipe_row.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/profile_thumbnail.h"
#include "widgets/veko_nav_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// In pixels. rebuild puts the list between two stretches, so a 1000 wide viewport shows 760 of
// content and splits the other 240 between the sides.
constexpr int kMaxListWidth = 760;

const QString kDeleteFailed = QStringLiteral("일정을 삭제하지 못했습니다. 잠시 후 다시 시도해 주세요.");

// Used for log lines only; the list must hold no null pointers.
QString jsonOf(const QList<VekoSchedulePtr>& list) {
  tixo::Json array = tixo::Json::array();
  for (const VekoSchedulePtr& s : list) array.push_back(s->toJson());
  return QString::fromStdString(tixo::jsonText(array));
}

// True as soon as one attachment kind has an entry. The constructor turns the answer round into
// isTextOnly_, which decides whether the message card gets a copy button.
bool hasAttachments(const ChatMessage& m) {
  const ChatMessage::Extras& x = m.extras();
  return !(x.attachedImages.empty() && x.attachedVideos.empty() && x.attachedSounds.empty() &&
           x.attachedDocuments.empty() && x.attachedArchives.empty() && x.attachedExecutables.empty() &&
           x.attachedUndefined.empty());
}

// A missing key and a value that is not a string both give an empty string, so callers need no
// check of their own and get is asked only for a type that is there.
QString entryText(const tixo::Json& entry, const char* key) {
  const auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The schedule drawn by the screen itself: one that is not stored yet.
class UnsavedEntry : public QWidget {
 public:
  // The card reads the schedule here and keeps only the past, today and selected flags for
  // painting. A later change to the schedule or the selection therefore shows only once rebuild
  // has made a new card. The schedule must not be null.
  UnsavedEntry(const VekoSchedulePtr& schedule, bool selected, bool own, std::function<void()> onTap,
               std::function<void()> onEdit, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("schedule_unsaved_entry"));
    VekoSchedule& s = *schedule;
    // Both flags are set before the labels are made, because the label helper below picks its
    // colour by past_.
    past_ = s.checkPastSchedule();
    today_ = s._checkIsTodaySchedule();
    auto* column = new QVBoxLayout(this);
    // Each margin is the gap outside the painted box plus the padding inside it: 12 + 14 at the
    // sides, 6 + 12 above and below. resizeEvent and paintEvent use the same 12 and 6 to find the
    // box, so the three places must change together.
    column->setContentsMargins(12 + 14, 6 + 12, 12 + 14, 6 + 12);
    column->setSpacing(3);
    const auto label = [&](const QString& text, const QFont& font, const char* name) {
      auto* l = new QLabel(text, this);
      l->setObjectName(QString::fromLatin1(name));
      l->setFont(font);
      l->setWordWrap(true);
      l->setTextFormat(Qt::PlainText);
      // The painter's opacity in paintEvent reaches the box but not the child labels, so past
      // entries need a half transparent text colour of their own.
      l->setStyleSheet(past_ ? QStringLiteral("color: rgba(32,32,32,128);")
                             : QStringLiteral("color: #202020;"));
      column->addWidget(l);
      return l;
    };
    auto* title = label(s.title.isEmpty() ? getLocalizedLabel(QStringLiteral("(제목 없음)")) : s.title,
                        tixo::widgets::lib_veko_ui::vekoFont(15, QFont::DemiBold), "schedule_title");
    // Keeps the title text out of the upper right corner, where resizeEvent puts the tag.
    title->setContentsMargins(0, 0, 80, 0);
    QFont dateFont = tixo::widgets::lib_veko_ui::vekoFont(12);
    dateFont.setStrikeOut(past_);
    label(tixo::models::schedule_tags::formatScheduleSubtitle(s), dateFont, "schedule_date");
    if (!s.location.value_or(QString()).isEmpty())
      label(getLocalizedLabel(QStringLiteral("장소")) + QStringLiteral(": ") + *s.location,
            tixo::widgets::lib_veko_ui::vekoFont(12), "schedule_place");
    if (!s.description.value_or(QString()).isEmpty())
      label(getLocalizedLabel(QStringLiteral("description")) + QStringLiteral(": ") + *s.description,
            tixo::widgets::lib_veko_ui::vekoFont(12), "schedule_description");
    // Leaves a free strip at the bottom for the edit button or the check mark, which are not part
    // of the layout.
    column->addSpacing(22);
    // A selected card shows neither tag nor edit button; the check mark drawn in paintEvent takes
    // the lower right corner instead. Both pointers then stay null, which resizeEvent tests.
    if (!selected) {
      tag_ = new ScheduleTagLabel(this);
      tag_->setTag(tixo::models::schedule_tags::buildScheduleTag(s));
    }
    if (!selected && own) {
      edit_ = new QToolButton(this);
      edit_->setObjectName(QStringLiteral("schedule_edit_button"));
      edit_->setText(getLocalizedLabel(QStringLiteral("편집")));
      edit_->setCursor(Qt::PointingHandCursor);
      edit_->setFont(tixo::widgets::lib_veko_ui::vekoFont(12, QFont::DemiBold));
      edit_->setStyleSheet(
          QStringLiteral("QToolButton { background: #FCFCFE; border: 1px solid #D0D0D0;"
                         " border-radius: 13px; padding: 3px 12px; color: #505050; }"));
      connect(edit_, &QToolButton::clicked, this, [onEdit = std::move(onEdit)] {
        if (onEdit) onEdit();
      });
    }
    selected_ = selected;
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The same box that paintEvent draws, without the correction for the pen. Tag and button sit
    // outside the layout, so each resize has to place them again.
    const QRect box = rect().adjusted(12, 6, -12, -6);
    if (tag_) {
      const QSize t = tag_->sizeHint();
      tag_->setGeometry(box.right() - 2 - t.width(), box.top() + 2, t.width(), t.height());
    }
    if (edit_) {
      edit_->adjustSize();
      edit_->move(box.right() - 8 - edit_->width(), box.bottom() - 8 - edit_->height());
    }
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(past_ ? 0.5 : 1.0);
    const qreal w = today_ ? 1.5 : 1.0;
    // A pen is drawn centred on its path, so the box is pulled in by half the pen width to keep
    // the whole outline inside the 12 and 6 margins. With today's 1.5 pen the left edge lies at
    // 12.75.
    const QRectF box = QRectF(rect()).adjusted(12 + w / 2, 6 + w / 2, -12 - w / 2, -6 - w / 2);
    p.setBrush(QColor(0xF4, 0xF4, 0xF6));
    p.setPen(QPen(QColor(255, 0, 0, 191), w));
    p.drawRoundedRect(box, 14, 14);
    if (selected_) {
      // A circle 30 wide that starts 38 before the box's right and bottom edges, which leaves a
      // gap of 8, the same as for the edit button. The two lines below draw the tick in
      // coordinates relative to this circle.
      const QRectF mark(box.right() - 38, box.bottom() - 38, 30, 30);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(tixo::widgets::lib_veko_ui::kVekoMainColor));
      p.drawEllipse(mark);
      p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(QPointF(mark.left() + 8.5, mark.top() + 15.5), QPointF(mark.left() + 13, mark.top() + 20));
      p.drawLine(QPointF(mark.left() + 13, mark.top() + 20), QPointF(mark.left() + 22, mark.top() + 11));
    }
  }
  // The base handler is not called: it would ignore the event and pass it to the parent, and this
  // card would then not receive the release that completes the tap.
  void mousePressEvent(QMouseEvent* event) override { pressed_ = event->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A tap needs a left press that began on this card and a release still inside it; dragging off
    // the card before letting go cancels it.
    const bool tap =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the callback, which rebuilds the list and retires this card.
    pressed_ = false;
    if (tap && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
  ScheduleTagLabel* tag_ = nullptr;
  QToolButton* edit_ = nullptr;
  bool past_ = false;
  bool today_ = false;
  bool selected_ = false;
  bool pressed_ = false;
};

}  // namespace

// The message must not be null: it is dereferenced here and in rebuild. The schedule codes have to
// be set before buildFrame, whose canAdd call reads them, and buildFrame has to run before
// rebuild, which uses the scroll area and the register button.
VekoScheduleListScreen::VekoScheduleListScreen(ChatMessagePtr message, QList<VekoSchedulePtr> schedules,
                                               QWidget* parent)
    : QWidget(parent), message_(std::move(message)) {
  setObjectName(QStringLiteral("VekoScheduleListScreen"));
  // Null and deleted schedules are dropped here, so the later loops over messageSchedules_
  // dereference without a check.
  for (const VekoSchedulePtr& s : schedules)
    if (s && !s->isDeleted) messageSchedules_ << s;
  if (!messageSchedules_.isEmpty()) {
    // Only the start counts here, so the first entry is the earliest, and on equal starts the one
    // passed in first. Its codes decide whether the user may add schedules and are copied into
    // each added one. With an empty list they stay unset and adding is not offered.
    std::stable_sort(messageSchedules_.begin(), messageSchedules_.end(),
                     [](const VekoSchedulePtr& a, const VekoSchedulePtr& b) { return a->start < b->start; });
    const VekoSchedulePtr& first = messageSchedules_.first();
    firstUsercode_ = first->userCode;
    firstParenType_ = first->parentType;
    firstOriginCode_ = first->originCode;
    firstParentCode_ = first->parentCode;
    isAllSaved_ = std::all_of(messageSchedules_.begin(), messageSchedules_.end(),
                              [](const VekoSchedulePtr& s) { return s->id.has_value(); });
  }
  isTextOnly_ = !hasAttachments(*message_);
  tixoDebugSCHEDULE(QStringLiteral("VekoScheduleListScreen isAllSaved: ") +
                    (isAllSaved_ ? QStringLiteral("true") : QStringLiteral("false")));
  buildFrame();
  rebuild();
}

VekoScheduleListScreen::~VekoScheduleListScreen() = default;

// The highlighting and the copy button both take their text from here. The offsets in textRange
// are cut out of this text, so using message_->message directly would mark the wrong words when a
// source text exists.
QString VekoScheduleListScreen::shownText() const {
  // Schedules found in a PDF point into the PDF's text, which the message
  // itself never takes.
  return tixo::schedule::schedule_extraction::sourceTextOf(message_->roomcode, message_->code)
      .value_or(message_->message);
}

// Earlier start first, then the title by character code, not by the rules of a language. Two
// schedules equal in both are not less than each other either way, as sorting requires, and the
// stable sorts keep their previous order.
bool VekoScheduleListScreen::compareSchedules(const VekoSchedulePtr& a, const VekoSchedulePtr& b) {
  if (a->start != b->start) return a->start < b->start;
  return QStringView(a->title).compare(QStringView(b->title), Qt::CaseSensitive) < 0;
}

// Cuts the text into consecutive spans that cover it without gaps or overlaps, marked where a
// schedule was found. For ten characters and the ranges 2-5 and 4-7 the result is 0-2 plain, 2-5
// and 5-7 highlighted, 7-10 plain. An empty text gives no spans.
QList<VekoScheduleListScreen::Span> VekoScheduleListScreen::buildMessageSpans(
    const QString& text, const QList<VekoSchedulePtr>& schedules) {
  QList<std::pair<qsizetype, qsizetype>> ranges;
  for (const VekoSchedulePtr& s : schedules) {
    if (!s || !s->textRange) continue;
    const qint64 start = s->textRange->start;
    const qint64 end = s->textRange->end;
    // Empty, reversed or negative ranges and those reaching past the end of the text are left out
    // whole, not clipped, so the slicing below stays within the text.
    if (start >= 0 && start < end && end <= text.size()) ranges.append({qsizetype(start), qsizetype(end)});
  }
  // Pairs sort by start, then by end. The single pass below relies on that: cursor only moves
  // forward.
  std::sort(ranges.begin(), ranges.end());
  QList<Span> spans;
  qsizetype cursor = 0;
  for (const auto& [start, end] : ranges) {
    // Already covered by earlier ranges, as 3-4 is after 2-5; taking it would move cursor back.
    if (end <= cursor) continue;
    // An overlapping range keeps only its uncovered tail: with cursor at 5 the range 4-7 yields
    // 5-7.
    const qsizetype from = std::max(start, cursor);
    if (cursor < from) spans.append({cursor, from, false});
    spans.append({from, end, true});
    cursor = end;
  }
  if (cursor < text.size()) spans.append({cursor, text.size(), false});
  return spans;
}

// The list the row positions refer to: selectedIndexes_, the index given to makeEntry and the one
// given to deleteAt all count in it. Switching showPastSchedules_ makes the same number mean
// another schedule.
const QList<VekoSchedulePtr>& VekoScheduleListScreen::shownSchedules() const {
  return showPastSchedules_ ? messageSchedules_ : upcomingSchedules_;
}

// Adding is offered only when the earliest schedule belongs to the current user. buildFrame asks
// once, so the button in the bar does not follow later changes to the list.
bool VekoScheduleListScreen::canAdd() const {
  return firstUsercode_ && tixo::models::model_user::isMyCode(*firstUsercode_);
}

// isHidden tells whether the button itself was hidden, whereas isVisible would also be false as
// long as the screen has not been shown.
bool VekoScheduleListScreen::registerButtonShown() const {
  return registerButton_ && !registerButton_->isHidden();
}

QString VekoScheduleListScreen::unsavedNoteText() const {
  return unsavedNote_ && !unsavedNote_->isHidden() ? unsavedNote_->text() : QString();
}

QString VekoScheduleListScreen::pastToggleText() const {
  return pastToggle_ ? pastToggle_->text() : QString();
}

// The row holders made by makeEntry, in shown order, without the message entry at the end. Rows
// that have already been destroyed are skipped.
QList<QWidget*> VekoScheduleListScreen::entries() const {
  QList<QWidget*> out;
  for (const QPointer<QWidget>& w : entries_)
    if (w) out << w.data();
  return out;
}

// Runs once, from the constructor. What it makes stays for the life of the screen; rebuild
// exchanges only the content of the scroll area.
void VekoScheduleListScreen::buildFrame() {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xFC, 0xFC, 0xFE));
  setPalette(pal);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(removedAppbar(this));
  VekoNavigationBarOptions options;
  options.visible_complete = canAdd();
  options.customCompleteTapLabel = getLocalizedLabel(QStringLiteral("일정 추가"));
  options.onTapCompleteEvent = [this] { addSchedule(); };
  options.onCloseEvent = [this] { tixo::schedule::schedule_screens::closeScreen(this); };
  bar_ = new VekoNavigationBar(VekoAppBarType::setting, getLocalizedLabel(QStringLiteral("일정 등록하기")),
                               options, this);
  layout->addWidget(bar_);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("schedule_list_scroll"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(scroll_, 1);
  // After a rebuild the new content may not have its full height yet, so the kept position can be
  // out of reach at first. Each range change gives restoreScroll another try.
  connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { restoreScroll(); });

  // A direct child of the screen outside the layout, so it floats over the list;
  // placeFloatingButton gives it its place.
  registerButton_ = new QPushButton(getLocalizedLabel(QStringLiteral("📅  캘린더에 등록")), this);
  registerButton_->setObjectName(QStringLiteral("schedule_register"));
  registerButton_->setCursor(Qt::PointingHandCursor);
  registerButton_->setFont(tixo::widgets::lib_veko_ui::vekoFont(15, QFont::Bold));
  registerButton_->setMinimumHeight(48);
  registerButton_->setStyleSheet(
      QStringLiteral("QPushButton { background: #6EA9E6; color: white; border: none;"
                     " border-radius: 24px; padding: 0 22px; }"));
  connect(registerButton_, &QPushButton::clicked, this, [this] {
    tixo::detach(_registerSelectedSchedules(),
                 QStringLiteral("VekoScheduleListScreen._registerSelectedSchedules"));
  });
  registerButton_->hide();
}

// Brings the derived lists, the stored unsaved list, the rows and the register button in line with
// messageSchedules_ and the selection. The lists and counts come first because the rows read them.
// The selection is not changed here; callers that shift positions clear it beforehand.
void VekoScheduleListScreen::rebuild() {
  messageSchedules_.removeIf([](const VekoSchedulePtr& s) { return s->isDeleted; });
  std::stable_sort(messageSchedules_.begin(), messageSchedules_.end(),
                   [](const VekoSchedulePtr& a, const VekoSchedulePtr& b) {
                     // Stored schedules come before unsaved ones, whatever their times. While past
                     // schedules are shown, a stored one at 15:00 therefore stands above an
                     // unsaved one at 10:00, and the last row is unsaved if any is.
                     if (a->id.has_value() != b->id.has_value()) return a->id.has_value();
                     return compareSchedules(a, b);
                   });
  unsavedSchedules_.clear();
  for (const VekoSchedulePtr& s : std::as_const(messageSchedules_))
    if (!s->id) unsavedSchedules_ << s;
  pastCount_ = 0;
  upcomingSchedules_.clear();
  for (const VekoSchedulePtr& s : std::as_const(messageSchedules_)) {
    if (s->checkPastSchedule()) {
      ++pastCount_;
    } else {
      upcomingSchedules_ << s;
    }
  }
  // This list goes by time alone, so the copied order with stored schedules first is undone: the
  // unsaved 10:00 entry now precedes the stored 15:00 one.
  std::stable_sort(upcomingSchedules_.begin(), upcomingSchedules_.end(), &compareSchedules);
  // Called on each rebuild, with an empty list too, so that an entry which was deleted or has
  // received an id is not handed over again.
  tixo::schedule::schedule_screens::writeUnsavedSchedules(message_->roomcode, message_->code,
                                                          unsavedSchedules_);

  // The entries, made anew.
  // A readable width on wide windows, centred.
  auto* outer = new QWidget();
  auto* centring = new QHBoxLayout(outer);
  centring->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget(outer);
  content->setObjectName(QStringLiteral("schedule_list_content"));
  content->setMaximumWidth(kMaxListWidth);
  centring->addStretch(1);
  centring->addWidget(content, 100);
  centring->addStretch(1);
  listLayout_ = new QVBoxLayout(content);
  // The 90 at the bottom lets the last entry scroll clear of the register button, which is at
  // least 48 high and stands 20 above the edge, 68 in all.
  listLayout_->setContentsMargins(0, 10, 0, 90);
  listLayout_->setSpacing(0);
  entries_.clear();
  unsavedNote_ = nullptr;
  const QList<VekoSchedulePtr>& shown = shownSchedules();
  for (int i = 0; i < shown.size(); ++i) {
    QWidget* entry = makeEntry(i, shown[i]);
    entries_ << entry;
    listLayout_->addWidget(entry);
  }
  listLayout_->addWidget(makeLastEntry());
  listLayout_->addStretch(1);
  // Read before the old content is taken out, since the scroll bar's range and value follow the
  // content.
  const int keepScroll = scroll_->verticalScrollBar()->value();
  // The previous rows go from the event loop: a rebuild may come from inside
  // one of them (a tap that selects it).
  if (QWidget* previous = scroll_->takeWidget()) {
    // takeWidget hands the ownership to the caller, so the old rows have to be disposed of here.
    previous->hide();
    tixo::schedule::schedule_latch::destroySoon(previous);
  }
  scroll_->setWidget(outer);
  listContent_ = content;
  outer->adjustSize();
  // The list stays where the reader left it (a selection rebuilds it).
  pendingScroll_ = keepScroll;
  // Succeeds at once if the new content is already tall enough; otherwise the rangeChanged
  // connection finishes the job.
  restoreScroll();

  registerButton_->setVisible(!messageSchedules_.isEmpty() && !selectedIndexes_.isEmpty());
  placeFloatingButton();
}

// Builds one row: the card, a swipe row around it for the user's own schedules, and under it the
// note on unsaved schedules where that applies. The index is captured by the callbacks and stays
// right because rows are made anew whenever the shown list changes.
QWidget* VekoScheduleListScreen::makeEntry(int index, const VekoSchedulePtr& schedule) {
  auto* holder = new QWidget();
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QWidget* entry = nullptr;
  if (schedule->id) {
    VekoScheduleItem::Options o;
    o.parentContext = this;
    o.appBarType = VekoAppBarType::chat_room;
    o.isSelected = selectedIndexes_.contains(index);
    o.onSelected = [this, index](bool selected) {
      if (selected) _toggleSelection(index);
    };
    o.closeHost = [this] { tixo::schedule::schedule_screens::closeScreen(this); };
    // An edit can change the start or the title, and with them the order and whether the schedule
    // counts as past, so redrawing the single card would not be enough.
    o.onEdited = [this] { rebuild(); };
    entry = new VekoScheduleItem(schedule, o);
  } else {
    entry = makeUnsavedEntry(index, schedule);
  }
  // Only the user's own schedules can be swiped away; others get the bare card.
  const bool own = tixo::models::model_user::isMyCode(schedule->userCode);
  if (own) {
    QPointer<VekoScheduleListScreen> self(this);
    entry = new ScheduleSwipeRow(entry, [self, index] {
      if (self) tixo::detach(self->deleteAt(index), QStringLiteral("VekoScheduleListScreen.delete"));
    });
  }
  column->addWidget(entry);
  // The count in the note covers all unsaved schedules, not just this row, so rebuild has to fill
  // unsavedSchedules_ before it makes the rows.
  if (!schedule->id && index == messageSchedules_.size() - 1) {
    auto* note = new QLabel(
        getCountedLabel(QStringLiteral("unsaved_schedules_note"), unsavedSchedules_.size()), holder);
    note->setObjectName(QStringLiteral("schedule_unsaved_note"));
    note->setFont(tixo::widgets::lib_veko_ui::vekoFont(12, QFont::DemiBold));
    note->setStyleSheet(QStringLiteral("color: #E53935;"));
    note->setContentsMargins(24, 0, 24, 4);
    note->setWordWrap(true);
    column->addWidget(note);
    unsavedNote_ = note;
  }
  return holder;
}

// Tapping goes by position, as the selection does, while editing captures the schedule itself and
// so reaches the same one even if the order changes meanwhile.
QWidget* VekoScheduleListScreen::makeUnsavedEntry(int index, const VekoSchedulePtr& schedule) {
  QPointer<VekoScheduleListScreen> self(this);
  return new UnsavedEntry(
      schedule, selectedIndexes_.contains(index), tixo::models::model_user::isMyCode(schedule->userCode),
      [self, index] {
        if (self) self->_toggleSelection(index);
      },
      [self, schedule] {
        if (self)
          tixo::detach(self->_editSchedule(schedule), QStringLiteral("VekoScheduleListScreen._editSchedule"));
      },
      nullptr);
}

// The end of the list: the switch for past schedules, the warning and the card with the sender,
// the time and the message.
QWidget* VekoScheduleListScreen::makeLastEntry() {
  auto* box = new QWidget();
  box->setObjectName(QStringLiteral("schedule_message_entry"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 10, 16, 10);
  column->setSpacing(10);
  // The old switch goes with the previous rows. Without the reset, pastToggleText could still
  // report its text when no past schedule is left.
  pastToggle_ = nullptr;
  // While folded the label carries the number of past schedules; while they are shown it offers to
  // hide them.
  if (pastCount_ > 0) {
    auto* toggle = new QPushButton(showPastSchedules_
                                       ? getLocalizedLabel(QStringLiteral("지난 일정 가리기"))
                                       : getCountedLabel(QStringLiteral("past_schedules_folded"), pastCount_),
                                   box);
    toggle->setObjectName(QStringLiteral("schedule_past_toggle"));
    toggle->setFlat(true);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setFont(tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
    toggle->setStyleSheet(showPastSchedules_ ? QStringLiteral("color: #6EA9E6; border: none;")
                                             : QStringLiteral("color: #1E88E5; border: none;"));
    connect(toggle, &QPushButton::clicked, this, [this] { togglePastSchedules(); });
    column->addWidget(toggle, 0, Qt::AlignHCenter);
    pastToggle_ = toggle;
  }
  auto* warning = new QLabel(getLocalizedLabel(QStringLiteral(
                                 "\u26A0\uFE0F 일정 정보가 메시지 내용과 다를 수 있어요. 꼭! 확인하세요.")),
                             box);
  warning->setObjectName(QStringLiteral("schedule_warning"));
  warning->setWordWrap(true);
  warning->setFont(tixo::widgets::lib_veko_ui::vekoFont(13));
  warning->setStyleSheet(QStringLiteral("color: #8A6D00;"));
  column->addWidget(warning);

  // The message card.
  auto* card = new QWidget(box);
  card->setObjectName(QStringLiteral("schedule_message_card"));
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(
      QStringLiteral("#schedule_message_card { background: white; border: 1px solid #E4E4E4;"
                     " border-radius: 13px; }"));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(12, 12, 12, 12);
  cardColumn->setSpacing(8);
  auto* head = new QHBoxLayout();
  head->setSpacing(10);
  auto& holder = VEKO_INTERFACE_INSTANCE();
  const QString myGroup = holder.userinfo ? holder.userinfo->groupCode : QStringLiteral("0");
  // The sender may be unknown, so the result is tested before its picture is read; the thumbnail
  // then gets an empty path.
  const UserPtr sender = holder.PickUserFromPool(myGroup, message_->usercode);
  head->addWidget(tixo::widgets::lib_veko_ui::commonProfileThumbImageWidget(
      sender ? sender->userImageThumb : QString(), 1, std::nullopt, {}, 1, 34, card));
  auto* who = new QVBoxLayout();
  who->setSpacing(0);
  auto* name = new QLabel(getUserNameFromInfomation(sender), card);
  name->setObjectName(QStringLiteral("schedule_sender"));
  name->setFont(tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
  auto* time = new QLabel(getLocalTimeFormatString(message_->utctime()), card);
  time->setObjectName(QStringLiteral("schedule_message_time"));
  time->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
  time->setStyleSheet(QStringLiteral("color: #808080;"));
  who->addWidget(name);
  who->addWidget(time);
  head->addLayout(who, 1);
  if (isTextOnly_) {
    auto* copy = new QToolButton(card);
    copy->setObjectName(QStringLiteral("schedule_copy_message"));
    copy->setText(getLocalizedLabel(QStringLiteral("복사")));
    copy->setToolTip(getLocalizedLabel(QStringLiteral("메시지 내용 복사")));
    copy->setCursor(Qt::PointingHandCursor);
    copy->setFont(tixo::widgets::lib_veko_ui::vekoFont(12, QFont::DemiBold));
    copy->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid #D0D0D0; border-radius: 12px;"
                       " padding: 3px 10px; color: #505050; background: #FCFCFE; }"));
    connect(copy, &QToolButton::clicked, this, [this] {
      if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(shownText());
      if (tixo::platform::isDesktop()) {
        tixo::schedule::schedule_notice::show(this, QStringLiteral("메시지 내용을 복사했습니다."));
      } else {
        tixo::widgets::lib_veko_ui::selectionHaptic();
        tixo::schedule::schedule_notice::show(this, QStringLiteral("메시지를 내용을 복사했습니다."));
      }
    });
    head->addWidget(copy, 0, Qt::AlignTop);
  }
  cardColumn->addLayout(head);
  cardColumn->addWidget(buildPreviewWidget(card));
  column->addWidget(card);
  return box;
}

// A message with pictures or videos is shown as one picture, the first video if there is one,
// otherwise the first image. Any other message is shown as text with the schedule passages
// highlighted.
QWidget* VekoScheduleListScreen::buildPreviewWidget(QWidget* parent) {
  const ChatMessage::Extras& x = message_->extras();
  if (!x.attachedImages.empty() || !x.attachedVideos.empty()) {
    const bool video = !x.attachedVideos.empty();
    const tixo::Json& item = video ? *x.attachedVideos.begin() : *x.attachedImages.begin();
    const QString file = entryText(item, "file");
    auto* picture = tixo::widgets::lib_veko_ui::veko_buildImageContainer(file, entryText(item, "thumb_w256"),
                                                                         320, 220, 12, Qt::white, parent);
    picture->setObjectName(QStringLiteral("schedule_message_picture"));
    picture->setCursor(Qt::PointingHandCursor);
    const int count = int(video ? x.attachedVideos.size() : x.attachedImages.size());
    // The media viewer over the one item; it is opened by name.
    auto* tap = new QPushButton(picture);
    tap->setFlat(true);
    tap->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    tap->setGeometry(0, 0, 320, 220);
    // item is a reference into the message, but capturing it by value copies the entry, so the
    // click does not depend on the reference.
    connect(tap, &QPushButton::clicked, this, [this, item, video, count, file] {
      if (file.isEmpty()) return;
      auto& holder = VEKO_INTERFACE_INSTANCE();
      const QString myGroup = holder.userinfo ? holder.userinfo->groupCode : QStringLiteral("0");
      tixo::Json entry = tixo::Json::object();
      entry["content_type"] = video ? "VIDEO" : "IMAGE";
      entry["msgcode"] = message_->code.toStdString();
      entry["usercode"] = message_->usercode.toStdString();
      entry["userinfomation"] =
          getUserNameFromInfomation(holder.PickUserFromPool(myGroup, message_->usercode, true)).toStdString();
      entry["index"] = count;
      entry["file"] = file.toStdString();
      entry["thumb_w128"] = entryText(item, "thumb_w128").toStdString();
      entry["thumb_w256"] = entryText(item, "thumb_w256").toStdString();
      entry["cachedfile"] = message_->extras().cachedFilePath.value_or(QString()).toStdString();
      entry["time"] = message_->utctime().toStdString();
      openMediaViewer(this, std::make_shared<QList<tixo::Json>>(QList<tixo::Json>{entry}), 0, message_->code);
    });
    return picture;
  }
  QString html;
  const QString text = shownText();
  // Uses the full list, so passages of past schedules stay highlighted while their rows are folded
  // away.
  for (const Span& span : buildMessageSpans(text, messageSchedules_)) {
    // The text is cut first and escaped afterwards because the offsets count raw characters: "a<b"
    // has three, its escaped form six. Line breaks are replaced last, otherwise the inserted tag
    // would be escaped too.
    const QString part = text.mid(span.start, span.end - span.start)
                             .toHtmlEscaped()
                             .replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    html += span.highlighted
                ? QStringLiteral("<span style=\"color:#1E88E5; font-weight:700;\">") + part +
                      QStringLiteral("</span>")
                : QStringLiteral("<span style=\"color:#505050;\">") + part + QStringLiteral("</span>");
  }
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("schedule_message_text"));
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setFont(tixo::widgets::lib_veko_ui::vekoFont(13));
  label->setText(html);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop |
                      (x.attachedDocuments.empty() ? Qt::AlignLeft : Qt::AlignJustify));
  if (x.attachedDocuments.empty()) label->setContentsMargins(8, 8, 8, 8);
  return label;
}

// At most one row is selected. With row 2 selected, tapping 2 leaves nothing selected and tapping
// 0 moves the selection to 0. The rebuild redraws the check mark and shows or hides the register
// button.
void VekoScheduleListScreen::_toggleSelection(int index) {
  const bool wasSelected = selectedIndexes_.contains(index);
  selectedIndexes_.clear();
  if (!wasSelected) selectedIndexes_.insert(index);
  rebuild();
}

void VekoScheduleListScreen::togglePastSchedules() {
  showPastSchedules_ = !showPastSchedules_;
  // The positions now name other entries.
  selectedIndexes_.clear();
  rebuild();
}

QCoro::Task<> VekoScheduleListScreen::_registerSelectedSchedules() {
  QList<VekoSchedulePtr> selected;
  const QList<VekoSchedulePtr>& shown = shownSchedules();
  // Collects shared pointers before anything is awaited, so a rebuild during the wait cannot
  // change what is registered. Positions outside the shown list are skipped.
  for (int i : std::as_const(selectedIndexes_))
    if (i >= 0 && i < shown.size()) selected << shown[i];
  if (tixo::platform::isDesktop()) {
    tixoDebugSCHEDULE(QStringLiteral("DESKTOP: 스케쥴 등록 프로세스 실행"));
    tixoDebugSCHEDULE(QStringLiteral(" 입력 스케쥴: ") + jsonOf(selected));
    // The calendar file is made from the first entry, which does not exist in an empty list. As
    // the selection holds at most one row, the first entry is all of it.
    if (selected.isEmpty()) co_return;
    auto saving = saveAndOpenICS(generateICSContent(*selected.first()));
    co_await saving;
    co_return;
  }
  auto registering = VekoScheduleCalendarService::registerSchedules(this, selected);
  co_await registering;
}

// Creates a schedule without an id, which makes it an unsaved entry. It belongs to the current
// user but takes the parent and origin codes of the message's earliest schedule, and it starts now
// with no title.
void VekoScheduleListScreen::addSchedule() {
  auto s = std::make_shared<VekoSchedule>();
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  s->userCode = me ? me->userCode : QStringLiteral("0");
  s->parentType = firstParenType_;
  s->parentCode = firstParentCode_;
  s->originCode = firstOriginCode_;
  s->title = QString();
  s->start = tixo::DateTime::now();
  tixoDebugSCHEDULE(QStringLiteral("onTapCompleteEvent()  ") +
                    (isAllSaved_ ? QStringLiteral("true ") : QStringLiteral("false ")) +
                    jsonOf(messageSchedules_));
  // Joins the list before the editor returns, so the entry remains as an untitled unsaved one if
  // the editor gives no result.
  messageSchedules_ << s;
  tixoDebugSCHEDULE(QStringLiteral("onTapCompleteEvent()  ") +
                    (isAllSaved_ ? QStringLiteral("true ") : QStringLiteral("false ")) +
                    jsonOf(messageSchedules_));
  // The new entry is sorted in by the rebuild and can shift the rows after it, so the old position
  // may name another schedule.
  selectedIndexes_.clear();
  tixo::detach(_editSchedule(s), QStringLiteral("VekoScheduleListScreen._editSchedule"));
  rebuild();
}

// Takes the pointer by value, which keeps the schedule alive in the coroutine even if the screen
// closes or the list drops it during the wait.
QCoro::Task<> VekoScheduleListScreen::_editSchedule(VekoSchedulePtr schedule) {
  QPointer<VekoScheduleListScreen> self(this);
  auto editing = tixo::schedule::schedule_screens::editSchedule(schedule);
  const std::optional<VekoSchedulePtr> result = co_await editing;
  tixoDebugSCHEDULE(QStringLiteral("RETURN: _editSchedule(): ") +
                    (result && *result ? QString::fromStdString(tixo::jsonText((*result)->toJson()))
                                       : QStringLiteral("null")));
  if (result && *result) {
    tixoDebugSCHEDULE(QStringLiteral("updatedupdatedupdatedupdated: ") +
                      QString::fromStdString(tixo::jsonText((*result)->toJson())));
    // The new data is copied into the existing object instead of replacing the pointer, because
    // the lists and the row callbacks share that object. If the editor returned the same object
    // there is nothing to copy.
    if (result->get() != schedule.get()) schedule->setData(**result);
  }
  if (!self) {
    // Closed meanwhile: the kept unsaved list still follows the edit.
    co_return;
  }
  rebuild();
}

// Takes the schedule off the screen at once and asks the server afterwards; an empty answer brings
// it back. An unsaved schedule is only removed here, without a request.
QCoro::Task<> VekoScheduleListScreen::deleteAt(int index) {
  QPointer<VekoScheduleListScreen> self(this);
  QList<VekoSchedulePtr>& shown = showPastSchedules_ ? messageSchedules_ : upcomingSchedules_;
  if (index < 0 || index >= shown.size()) co_return;
  // A copy of the pointer, not a reference: removeAt below destroys the list's own element, and
  // the schedule is still needed after the wait.
  const VekoSchedulePtr schedule = shown[index];
  schedule->isDeleted = true;
  shown.removeAt(index);
  // When past schedules are folded, shown is the derived list, and the schedule has to leave the
  // source list as well. When shown is the source list itself, removeAt has already done it.
  if (&shown != &messageSchedules_) messageSchedules_.removeOne(schedule);
  selectedIndexes_.clear();
  if (!schedule->id) {
    Q_EMIT SCHEDULE_INTERFACE_INSTANCE().changed();
    rebuild();
    co_return;
  }
  // Redraws before the request is sent, so the row disappears without waiting for the answer.
  rebuild();
  auto deleting = SCHEDULE_INTERFACE_INSTANCE().updateSchedule(*schedule->id, schedule);
  const QList<VekoSchedulePtr> answer = co_await deleting;
  tixoDebugSCHEDULE(QStringLiteral("일정 삭제 결과 ") + jsonOf(answer));
  if (answer.isEmpty()) {
    // The server kept it: so does the screen.
    schedule->isDeleted = false;
    // The deleted mark is taken back before this check because others may share the schedule; only
    // the list and the notice need the screen.
    if (!self) co_return;
    // Appending is enough, as the rebuild sorts the schedule back into its place.
    messageSchedules_ << schedule;
    rebuild();
    tixo::schedule::schedule_notice::show(this, kDeleteFailed);
    co_return;
  }
  // Reached only for a stored schedule whose deletion was answered. Nothing here touches the
  // screen, so the change is announced even if it was closed meanwhile.
  tixo::detach(tixo::schedule::schedule_room::announceScheduleChange(schedule),
               QStringLiteral("announceScheduleChange"));
}

// Applies the kept position once the list is tall enough. With 400 pending and a maximum of 0
// nothing happens; when the range grows to 650 the bar moves to 400. A negative value means that
// nothing is pending.
void VekoScheduleListScreen::restoreScroll() {
  QScrollBar* bar = scroll_->verticalScrollBar();
  if (pendingScroll_ < 0 || bar->maximum() < pendingScroll_) return;
  bar->setValue(pendingScroll_);
  // Done once only, otherwise later range changes, such as those from resizing the window, would
  // pull the reader back to the old position.
  pendingScroll_ = -1;
}

void VekoScheduleListScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFloatingButton();
}

// Keeps the button 20 from the right and bottom edges: in a 400 wide window a 150 wide button
// starts at 230. adjustSize comes first because the position depends on the button's size, and
// raise keeps it above the scroll area.
void VekoScheduleListScreen::placeFloatingButton() {
  if (!registerButton_) return;
  registerButton_->adjustSize();
  registerButton_->move(width() - registerButton_->width() - 20, height() - registerButton_->height() - 20);
  registerButton_->raise();
}
