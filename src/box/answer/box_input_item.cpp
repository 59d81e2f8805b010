/*
 * Shows one answer item of a page as a widget and takes its input: typed text goes through a
 * native line or multi-line field, an editable list on the desktop through a combo box, and the
 * rest is painted and answered by a tap. The constructor builds the native field once; refresh
 * then takes the current record from the holder and brings geometry, fields, child controls and
 * painting in line with it, again on each change the holder signals. A move or zoom comes through
 * setPlacement, which leaves the record as it is. Typed text is written straight into the record,
 * and syncing_ keeps text set by the code from coming back as an edit. Group items hold further
 * controls of this same class, placed in the group's own coordinates.
 */
#include "box/answer/box_input_item.h"

#include "box/answer/box_answer_hooks.h"
#include "box/answer/box_input_rules.h"
#include "box/answer/format_value_form.h"
#include "foundation/async.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "foundation/veko_colors.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_layer.h"
#include "widgets/lib_veko_ui.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

using tixo::box::box_input::alignmentOf;

using tixo::widgets::lib_veko_ui::vekoFont;

namespace {

// The margin a line field keeps around its text.
constexpr int kLineMarginX = 2;
constexpr int kLineMarginY = 1;
// Pixels by which syncFields moves a right-aligned line field further right.
constexpr int kRightAlignedSlack = 2;
// Used twice, and both uses must agree: as the document's margin in buildContent and as the amount
// placeTextField grows the field on each side. The two cancel out, so the text itself starts at
// the room's edge.
constexpr int kTextFieldMargin = 2;

// The kinds typed into a native field. buildContent creates line_ or text_ for exactly these, and
// paintContent leaves their text to that field.
bool isTextKind(const QString& type) {
  return type == QLatin1String("text") || type == QLatin1String("number") || type == QLatin1String("phone");
}

// The ground under painted answers: a tint of the item's colour while it takes input, plain white
// otherwise.
QColor contentFill(const MovableBoxData& item, bool isEditable) {
  return isEditable
             ? tixo::foundation::lib_veko_colors::mixColors(QColor::fromRgba(item.color), Qt::white, 0.2)
             : QColor(Qt::white);
}

// Null gives an empty string, so callers can test isEmpty() for an unanswered item.
QString valueTextOf(const MovableBoxData& item) {
  return item.value.is_null() ? QString() : tixo::valueText(item.value);
}

// A check mark drawn in a square of the given side.
void drawCheckMark(QPainter& p, const QRectF& box) {
  // The points are fractions of the box, so the mark scales with it. In a box of 24 the stroke
  // runs from about (4.3, 12.5) through (10.1, 18.2) to (20.2, 6.7), 2.88 wide; the pen stays at 1
  // or more so that the mark remains visible when zoomed far out.
  QPainterPath path;
  path.moveTo(box.left() + box.width() * 0.18, box.top() + box.height() * 0.52);
  path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.76);
  path.lineTo(box.left() + box.width() * 0.84, box.top() + box.height() * 0.28);
  QPen pen(Qt::black, std::max(1.0, box.width() * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

// A small calendar glyph in the main colour.
void drawCalendarGlyph(QPainter& p, const QRectF& box) {
  const QColor blue = QColor::fromRgba(0xFF6EA9E6);
  // The sheet of the calendar leaves room above it for the two rings. In a box of 24 it spans 4.8
  // to 21.6 downwards, the header line lies at 9.84, and the rings run from 1.92 to about 6.8,
  // crossing the sheet's upper edge.
  const QRectF body =
      box.adjusted(box.width() * 0.12, box.height() * 0.2, -box.width() * 0.12, -box.height() * 0.1);
  p.setPen(QPen(blue, std::max(1.0, box.width() * 0.08)));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(body, box.width() * 0.08, box.width() * 0.08);
  p.drawLine(QPointF(body.left(), body.top() + body.height() * 0.3),
             QPointF(body.right(), body.top() + body.height() * 0.3));
  p.drawLine(QPointF(body.left() + body.width() * 0.3, box.top() + box.height() * 0.08),
             QPointF(body.left() + body.width() * 0.3, body.top() + body.height() * 0.12));
  p.drawLine(QPointF(body.right() - body.width() * 0.3, box.top() + box.height() * 0.08),
             QPointF(body.right() - body.width() * 0.3, body.top() + body.height() * 0.12));
}

// Answers read black whether or not the field takes input; the hint takes
// the item's hint colour.
QPalette answerPalette(QPalette pal, const MovableBoxData& item) {
  pal.setColor(QPalette::PlaceholderText, tixo::box::box_input::hintColor(item));
  // Disabled must be among the groups: syncFields disables a field that takes no input, and Qt
  // would otherwise draw its answer greyed.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, QPalette::Text, Qt::black);
  return pal;
}

// The lines of a text as a field of that width breaks them (at word
// boundaries, anywhere in a word longer than the line).
QStringList brokenLines(const QString& text, const QFont& font, double width) {
  QStringList out;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Each paragraph is laid out by itself, because QTextLayout does not break a line at a newline
  // character.
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width has to be set before the line's length is read and before the next line is
      // created, since it decides where this line ends. The minimum of 1 keeps the layout
      // advancing in a room without width.
      line.setLineWidth(std::max(1.0, width));
      out << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (paragraph.isEmpty()) out << QString();
  }
  return out;
}

// A shown answer by the answers' layout rule: the lines as one block in the
// room, cut at its edges (the PDF export draws the same).
void drawAnswerText(QPainter& p, const tixo::box::model::box_answer_layout::AnswerText& layout,
                    const QString& text) {
  if (text.isEmpty() || layout.room.isEmpty()) return;
  const QFontMetricsF metrics(p.font());
  QStringList lines;
  if (layout.wraps) {
    lines = brokenLines(text, p.font(), layout.room.width());
  } else {
    // Without wrapping there is one line only, so a newline becomes a space: "a", newline, "b" is
    // drawn as "a b".
    QString one = text;
    one.replace(QLatin1Char('\n'), QLatin1Char(' '));
    lines << one;
  }
  const double line = metrics.height();
  // The whole block is aligned vertically, not each line. drawText expects a baseline, hence the
  // ascent below: with a line height of 20 and an ascent of 15, two lines have their baselines at
  // top + 15 and top + 35.
  const double top = tixo::box::model::box_answer_layout::blockTop(layout, line * double(lines.size()));
  p.save();
  // The clip would also cut whatever the caller paints next, so it is set between save and
  // restore.
  p.setClipRect(layout.room);
  for (qsizetype k = 0; k < lines.size(); ++k) {
    const QString& l = lines.at(k);
    const double x = tixo::box::model::box_answer_layout::lineLeft(layout, metrics.horizontalAdvance(l));
    p.drawText(QPointF(x, top + line * double(k) + metrics.ascent()), l);
  }
  p.restore();
}

// Centres by default, and a flag overrides its own axis only. A 20 x 20 box in a 100 x 40 area at
// the origin, with AlignRight alone, lands at x = 80, y = 10. The size is taken as given: a box
// larger than the area sticks out of it.
QRectF alignedBox(const QRectF& area, QSizeF size, Qt::Alignment alignment) {
  double x = area.left() + (area.width() - size.width()) / 2;
  double y = area.top() + (area.height() - size.height()) / 2;
  if (alignment & Qt::AlignLeft) x = area.left();
  if (alignment & Qt::AlignRight) x = area.right() - size.width();
  if (alignment & Qt::AlignTop) y = area.top();
  if (alignment & Qt::AlignBottom) y = area.bottom() - size.height();
  return QRectF(QPointF(x, y), size);
}

}  // namespace

// The item must not be null, as its font scale is read at once. buildContent has to come before
// refresh, which fills the fields it creates. Qt drops the connection to the holder when this
// control is destroyed.
BoxInputItem_static::BoxInputItem_static(Options options, MovableBoxDataPtr item, QWidget* parent)
    : QWidget(parent),
      options_(options),
      item_(std::move(item)),
      pickerDate_(tixo::DateTime::now().toQDateTime()) {
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::ClickFocus);
  fontSize_ = tixo::box::box_input::fontSize(options_.scale, item_->fontScale);
  buildContent();
  refresh();
  connect(&BOX_INTERFACE_INSTANCE(), &BOX_INTERFACE_PROVIDER::changed, this, &BoxInputItem_static::refresh);
}

BoxInputItem_static::~BoxInputItem_static() = default;

// Creates at most one of list_, line_ and text_. The other methods tell the cases apart by testing
// these pointers, so a kind without a native field leaves all three unset.
void BoxInputItem_static::buildContent() {
  const QString& type = item_->type;
  if (!isTextKind(type) && type != QLatin1String("list")) return;
  if (type == QLatin1String("list")) {
    // Without a combo box the list is painted by paintContent, and tap offers its names in a menu.
    if (!tixo::platform::isDesktop() || !options_.isEditable) return;
    list_ = new QComboBox(this);
    list_->setFrame(false);
    list_->setCursor(Qt::PointingHandCursor);
    list_->setStyleSheet(
        QStringLiteral("QComboBox { background: transparent; border: none; padding: 0 4px; }"
                       " QComboBox::drop-down { width: 0px; border: none; }"
                       " QComboBox::down-arrow { image: none; }"));
    list_->installEventFilter(this);  // the wheel zooms the page, never changes the choice
    // activated reports only a choice made by the user, so the setCurrentIndex in refresh does not
    // count as an answer. The index is valid for listNames_ because refresh fills the combo box
    // from that same list.
    connect(list_, &QComboBox::activated, this, [this](int i) {
      if (!options_.isEditable || i < 0 || i >= listNames_.size()) return;
      tixo::box::box_input::chooseListEntry(BOX_INTERFACE_INSTANCE(), item_, listNames_.at(i));
    });
    return;
  }
  if (tixo::box::box_input::isMultiLine(*item_)) {
    text_ = new QPlainTextEdit(this);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A margin of its own around the lines, so that a glyph reaching past
    // the room's edge is not cut by the field's.
    text_->document()->setDocumentMargin(kTextFieldMargin);
    text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    connect(text_, &QPlainTextEdit::textChanged, this, &BoxInputItem_static::onTextEdited);
  } else {
    line_ = new QLineEdit(this);
    line_->setFrame(false);
    line_->setTextMargins(0, 0, 0, 0);
    line_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    connect(line_, &QLineEdit::textChanged, this, &BoxInputItem_static::onTextEdited);
    connect(line_, &QLineEdit::editingFinished, this, &BoxInputItem_static::onTextEdited);
  }
}

// Safe order matters here: the record first, then what is derived from it, then the control's
// place, then the fields and children that depend on that place.
void BoxInputItem_static::refresh() {
  // The holder replaces records on edits; follow the current one.
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  // The index serves as the position in the holder's list, but the record found there is taken
  // only when its index, parent and type all agree. Otherwise the control keeps the record it has,
  // so that a list that has shrunk or shifted cannot hand it another item's answer.
  const std::int64_t i = item_->index;
  if (i >= 0 && i < holder.boxes.size() && holder.boxes.at(i)->index == i &&
      holder.boxes.at(i)->parentIndex == item_->parentIndex && holder.boxes.at(i)->type == item_->type)
    item_ = holder.boxes.at(i);
  if (item_->type == QLatin1String("checkbox")) {
    // Check boxes are always 36 x 36 units.
    item_->width = 36;
    item_->height = 36;
  }
  fontSize_ = tixo::box::box_input::fontSize(options_.scale, item_->fontScale);
  if (item_->type == QLatin1String("list")) {
    const tixo::box::box_input::ListChoices choices = tixo::box::box_input::listChoices(*item_);
    // A choice that is not an object still adds an empty name, so that names and choices keep the
    // same positions and the chosen index fits both.
    listNames_.clear();
    for (const tixo::Json& c : choices.choices)
      listNames_ << (c.is_object() ? tixo::valueText(c.value("name", tixo::Json(""))) : QString());
    if (list_) {
      const QSignalBlocker blocking(list_);
      list_->clear();
      list_->addItems(listNames_);
      list_->setFont(tixo::box::box_input::answerFont(fontSize_));
      if (choices.chosen) list_->setCurrentIndex(int(*choices.chosen));
    }
  }
  if (item_->type == QLatin1String("format")) tixo::box::box_input::formatDisplayText(*item_);
  if (item_->type == QLatin1String("signature")) {
    // A null value does not drop a signature this control already holds: signatureSvg_ stays and
    // is written back to the record below. An empty text clears both.
    if (!item_->value.is_null()) signatureSvg_ = valueTextOf(*item_);
    if (!signatureSvg_ || signatureSvg_->isEmpty()) {
      signatureSvg_.reset();
      item_->value = tixo::Json();
    } else {
      item_->value = signatureSvg_->toStdString();
    }
  }
  // placeSelf goes first because syncFields lays the fields out through answerLayout, which
  // subtracts the control's actual position.
  placeSelf();
  syncFields();
  rebuildChildren();
  update();
}

// Only the list's wheel events are taken over, and only when there is a parent to receive them;
// everything else goes the usual way.
bool BoxInputItem_static::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_ || event->type() != QEvent::Wheel || !parentWidget())
    return QWidget::eventFilter(watched, event);
  // A list would take the wheel as a new answer; the page under it gets it.
  const auto* wheel = static_cast<QWheelEvent*>(event);
  // A new event is needed because its position must be in the coordinates of the widget that
  // receives it. Returning true afterwards keeps the combo box from acting on the original.
  const QPointF at = list_->mapTo(parentWidget(), wheel->position().toPoint());
  QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                     wheel->modifiers(), wheel->phase(), wheel->inverted());
  QCoreApplication::sendEvent(parentWidget(), &passed);
  return true;
}

// Applies a new page position and zoom without asking the holder for anything. The list's font is
// set here as well, since otherwise only refresh sets it.
void BoxInputItem_static::setPlacement(QPointF pageOffset, QPointF pageSize, double scale) {
  options_.pageOffset = pageOffset;
  options_.pageSize = pageSize;
  options_.scale = scale;
  fontSize_ = tixo::box::box_input::fontSize(scale, item_->fontScale);
  if (list_) list_->setFont(tixo::box::box_input::answerFont(fontSize_));
  placeSelf();
  syncFields();
  // A child is a widget inside this one, so its offset is zero and its page is this item: a group
  // of 200 x 100 units at scale 0.5 gives its children a page of 100 x 50 pixels.
  for (BoxInputItem_static* child : std::as_const(children_))
    child->setPlacement(QPointF(), QPointF(item_->width * scale, item_->height * scale), scale);
  update();
}

// Turns the record's units into pixels. toAlignedRect rounds outwards, so nothing of the item is
// lost: with no offset, px 21 and width 30 at scale 0.5 span 10.5 to 25.5, and the control takes
// 10 to 26. answerLayout makes up for this shift.
void BoxInputItem_static::placeSelf() {
  const double s = options_.scale;
  const QRectF r(item_->px * s + options_.pageOffset.x(), item_->py * s + options_.pageOffset.y(),
                 item_->width * s, item_->height * s);
  setGeometry(r.toAlignedRect());
}

// Brings the native fields in line with the record, fonts and modes. It can run at any time, also
// while the user is typing.
void BoxInputItem_static::syncFields() {
  const QString value =
      item_->value.is_string() ? QString::fromStdString(item_->value.get<std::string>()) : QString();
  const tixo::box::box_input::Alignment align = alignmentOf(item_->align);
  const QFont font = tixo::box::box_input::answerFont(fontSize_);
  const QString hint =
      tixo::box::box_input::hintText(*item_, options_.isEditable, options_.isResponseEditMode);
  // In review mode an unanswered field is hidden altogether, so that its hint is not taken for an
  // answer.
  const bool hidden = options_.isReviewMode && value.isEmpty();
  // setText and setPlainText emit textChanged, which leads to onTextEdited; while this is set,
  // that method returns without touching the record.
  syncing_ = true;
  if (line_) {
    line_->setFont(font);
    line_->setAlignment(align.text | Qt::AlignVCenter);
    // A text that already matches is not set again, because doing so would move the cursor while
    // someone is typing. The same holds for the multi-line field below.
    if (line_->text().isEmpty() || line_->text() != value) line_->setText(value);
    line_->setPlaceholderText(hint);
    line_->setPalette(answerPalette(line_->palette(), *item_));
    line_->setEnabled(options_.isEditable);
    line_->setVisible(!hidden);
    // The field keeps a margin of its own (2 pixels at the sides, 1 above
    // and below): it is laid that much around the text's line, so that the
    // text stands where the layout rule puts it.
    const tixo::box::model::box_answer_layout::AnswerText layout = answerLayout();
    // Rounded up so that the field is high enough for the whole line.
    const double lineHeight = std::ceil(QFontMetricsF(font).height());
    const double top = tixo::box::model::box_answer_layout::blockTop(layout, lineHeight);
    // A right-aligned field ends its text short of its line by the cursor's
    // room; it is laid that much further right.
    const int slack = (align.text & Qt::AlignRight) ? kRightAlignedSlack : 0;
    // For a room starting at 10.4 and 100 wide, a top of 5 and a line height of 17, the field gets
    // x = 8, y = 4, width 104 and height 19; right-aligned, x becomes 10.
    line_->setGeometry(
        int(std::lround(layout.room.left())) - kLineMarginX + slack, int(std::lround(top)) - kLineMarginY,
        int(std::lround(layout.room.width())) + 2 * kLineMarginX, int(lineHeight) + 2 * kLineMarginY);
  }
  if (text_) {
    text_->setFont(font);
    if (text_->toPlainText().isEmpty() || text_->toPlainText() != value) text_->setPlainText(value);
    text_->setPlaceholderText(hint);
    text_->setPalette(answerPalette(text_->palette(), *item_));
    // QPlainTextEdit has no alignment of its own to set, so it goes through the document's default
    // text option.
    QTextOption option = text_->document()->defaultTextOption();
    option.setAlignment(align.text);
    text_->document()->setDefaultTextOption(option);
    text_->setReadOnly(!options_.isEditable);
    text_->setEnabled(options_.isEditable);
    text_->setVisible(!hidden);
    // Comes after the text has been set, because the field's height follows from its number of
    // lines.
    placeTextField();
  }
  if (list_) list_->setGeometry(answerLayout().room.toAlignedRect());
  syncing_ = false;
}

// Cleans the typed text, puts the cleaned form back into the field and stores it. Only line_ and
// text_ are connected to this method, so when line_ is unset, text_ is there.
void BoxInputItem_static::onTextEdited() {
  if (syncing_ || !options_.isEditable) return;
  QString text = line_ ? line_->text() : text_->toPlainText();
  const QString before = text;
  // Filtering comes before the limit, so characters the filter removes do not use up the allowed
  // count. Trimming to the height comes last, on the text that would really be stored.
  if (item_->type == QLatin1String("number")) text = tixo::box::box_input::filterNumberInput(text);
  if (item_->type == QLatin1String("phone")) text = tixo::box::box_input::filterPhoneInput(text);
  text = tixo::box::box_input::applyLimit(text, item_->limitCount);
  if (text_ && item_->type == QLatin1String("text")) {
    const double shownHeight = item_->height * options_.scale;
    // The lines break at the text's room, as the field and the export break them.
    text = tixo::box::box_input::trimToFit(text, tixo::box::box_input::answerFont(fontSize_),
                                           answerLayout().room.width(),
                                           tixo::box::box_input::allowedTextHeight(shownHeight));
  }
  // The field is written only when the text was changed here, since this sends the cursor to the
  // end; doing it on every key would make typing in the middle impossible. syncing_ stops the
  // write from entering this method again.
  if (text != before) {
    syncing_ = true;
    if (line_) {
      line_->setText(text);
      line_->setCursorPosition(int(text.size()));
    } else {
      text_->setPlainText(text);
      QTextCursor cursor = text_->textCursor();
      cursor.movePosition(QTextCursor::End);
      text_->setTextCursor(cursor);
    }
    syncing_ = false;
  }
  // Every change is the answer at once; nobody is notified.
  item_->value = text.isEmpty() ? tixo::Json() : tixo::Json(text.toStdString());
  if (text_) placeTextField();
  update();
}

// Creates the controls of a group's items. When the holder still names the same indexes in the
// same order, the existing ones are kept: each listens to the holder itself and picks up new
// values on its own.
void BoxInputItem_static::rebuildChildren() {
  const bool group = tixo::box::box_input::isGroupType(item_->type);
  const bool hide = item_->type == QLatin1String("approval") && options_.isResponseEditMode;
  QList<MovableBoxDataPtr> wanted;
  // For an approval item in response edit mode the list stays empty, which removes any children
  // already there.
  if (group && !hide) wanted = BOX_INTERFACE_INSTANCE().getChildrens(item_->index);
  bool same = wanted.size() == children_.size();
  for (qsizetype k = 0; same && k < wanted.size(); ++k)
    same = children_.at(k)->item()->index == wanted.at(k)->index;
  if (!same) {
    qDeleteAll(children_);
    children_.clear();
    for (qsizetype j = 0; j < wanted.size(); ++j) {
      Options child;
      // In an approval item the slot's position j is judged against the approval order, so slots
      // of one group can differ in whether they take input; other groups pass their own setting
      // on.
      child.isEditable =
          item_->type == QLatin1String("approval")
              ? tixo::box::box_input::approvalChildEditable(j, options_.approvalOrder, options_.isEditable)
              : options_.isEditable;
      child.scale = options_.scale;
      child.pageSize = QPointF(item_->width * options_.scale, item_->height * options_.scale);
      auto* made = new BoxInputItem_static(child, wanted.at(j), this);
      // A child added to a widget that is already visible stays hidden until it is shown
      // explicitly.
      made->show();
      children_ << made;
    }
  }
}

QStringList BoxInputItem_static::listChoiceNames() const { return listNames_; }

// The text standing for the item in its present state, which for an unanswered date or signature
// is its name as a hint. Check boxes and the group kinds have none.
QString BoxInputItem_static::shownText() const {
  const QString& type = item_->type;
  if (type == QLatin1String("format")) {
    if (options_.isReviewMode && valueTextOf(*item_).isEmpty()) return QString();
    return tixo::box::box_input::formatDisplayText(*item_);
  }
  if (type == QLatin1String("date")) {
    if (const std::optional<QString> shown = tixo::box::box_input::dateDisplayText(item_->value))
      return *shown;
    if (options_.isReviewMode) return QString();
    // The star marks a required item: the name "Date" is shown as "*Date" when bNecessity is set.
    // A date that can be neither filled in nor edited as a response shows no hint.
    return options_.isEditable || options_.isResponseEditMode
               ? (item_->bNecessity ? QStringLiteral("*") : QString()) + item_->name
               : QString();
  }
  if (type == QLatin1String("list")) return valueTextOf(*item_);
  if (type == QLatin1String("signature")) return signatureSvg_ ? QString() : item_->name;
  if (isTextKind(type)) return valueTextOf(*item_);
  return QString();
}

// The layout rule's result in this control's own coordinates, for painting and for placing the
// fields. It depends on pos(), so placeSelf must have run for the current scale. A room starting
// at 10.5 on the page, in a control placed at 10, starts at 0.5 here.
tixo::box::model::box_answer_layout::AnswerText BoxInputItem_static::answerLayout() const {
  tixo::box::model::box_answer_layout::AnswerText layout =
      tixo::box::model::box_answer_layout::answerText(*item_, options_.scale);
  // From the page's corner to the control's own (placed on whole pixels).
  layout.room.translate(options_.pageOffset - QPointF(pos()));
  return layout;
}

QRectF BoxInputItem_static::answerTextRoom() const { return answerLayout().room; }

void BoxInputItem_static::placeTextField() {
  if (!text_) return;
  // The field is as high as its lines (the room's height at most) and stands
  // in the room by the item's vertical alignment.
  const tixo::box::model::box_answer_layout::AnswerText layout = answerLayout();
  const QFont font = tixo::box::box_input::answerFont(fontSize_);
  const QString shown = text_->toPlainText();
  // An empty field counts as one line, so that the cursor and the hint have somewhere to stand.
  const qsizetype lines = shown.isEmpty() ? 1 : brokenLines(shown, font, layout.room.width()).size();
  const double block = std::ceil(QFontMetricsF(font).height()) * double(std::max<qsizetype>(1, lines));
  // Three lines of 17 make a block of 51; in a room 40 high the field is cut to 40 and does not
  // reach beyond the item.
  const double height = std::min(block, layout.room.height());
  const double top = tixo::box::model::box_answer_layout::blockTop(layout, block);
  const QRectF shownLines(layout.room.left(), top, layout.room.width(), std::max(1.0, height));
  const double m = kTextFieldMargin;
  text_->setGeometry(shownLines.adjusted(-m, -m, m, m).toAlignedRect());
}

// Keeps painted content off the frame by one unit, but by a whole pixel at least: 2 pixels at
// scale 2, 1 pixel at scale 0.5.
QRectF BoxInputItem_static::contentRect() const {
  const double margin = std::max(1.0, options_.scale);
  return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

void BoxInputItem_static::paintFrame(QPainter& p) const {
  const tixo::box::box_input::FrameStyle style =
      tixo::box::box_input::frameStyle(*item_, options_.isEditable, item_->parentIndex >= 0, options_.scale);
  // A pen is drawn centred on its outline, so the box is drawn in by half the border; otherwise
  // the outer half would fall outside the widget and be cut off.
  const double half = style.borderWidth / 2;
  const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
  p.setPen(style.border.alpha() ? QPen(style.border, style.borderWidth) : Qt::NoPen);
  p.setBrush(style.fill);
  p.drawRoundedRect(box, style.radius, style.radius);
}

// Each kind is handled in its own branch and returns. Text kinds reach the end, where at most the
// counter is drawn, because their text is shown by the native field.
void BoxInputItem_static::paintContent(QPainter& p) {
  const QString& type = item_->type;
  const tixo::box::box_input::Alignment align = alignmentOf(item_->align);
  const QRectF area = contentRect();
  const tixo::box::model::box_answer_layout::AnswerText layout = answerLayout();
  p.setFont(tixo::box::box_input::answerFont(fontSize_));
  p.setPen(Qt::black);
  if (type == QLatin1String("format") || type == QLatin1String("date") ||
      (type == QLatin1String("list") && !list_)) {
    p.setPen(Qt::NoPen);
    p.setBrush(contentFill(*item_, options_.isEditable));
    p.drawRect(area);
    // The ground was drawn without a pen; drawAnswerText uses the painter's current pen, so it has
    // to be set again.
    p.setPen(Qt::black);
  }
  if (type == QLatin1String("format") || (type == QLatin1String("list") && !list_)) {
    drawAnswerText(p, layout, shownText());
    return;
  }
  if (type == QLatin1String("date")) {
    const std::optional<QString> shown = tixo::box::box_input::dateDisplayText(item_->value);
    if (shown) {
      drawAnswerText(p, layout, *shown);
      return;
    }
    if (options_.isReviewMode) return;
    const double icon = 24 * options_.scale;
    const QString name = shownText();
    const QFontMetricsF metrics(p.font());
    const double textWidth = name.isEmpty() ? 0 : metrics.horizontalAdvance(name) + 4;
    // Icon and name are aligned as one row: at scale 1 an editable item with a name 40 wide gets
    // 24 + 40 + 4 = 68 pixels, limited to the width of the area. Without input there is no icon
    // and the name starts at the row's left edge.
    const double rowWidth = (options_.isEditable ? icon : 0) + textWidth;
    const QRectF row = alignedBox(
        area, QSizeF(std::min(rowWidth, area.width()), std::max(icon, metrics.height())), align.frame);
    if (options_.isEditable)
      drawCalendarGlyph(p, QRectF(row.left(), row.center().y() - icon / 2, icon, icon));
    if (!name.isEmpty()) {
      p.setPen(tixo::box::box_input::hintColor(*item_));
      p.drawText(QRectF(row.left() + (options_.isEditable ? icon : 0), row.top(), textWidth, row.height()),
                 Qt::AlignVCenter | Qt::AlignLeft, name);
    }
    return;
  }
  if (type == QLatin1String("checkbox")) {
    // Only the boolean true is drawn as checked; null, false or a value of another type leaves the
    // box empty.
    if (!(item_->value.is_boolean() && item_->value.get<bool>())) return;
    const double side = 24 * options_.scale;
    drawCheckMark(p, alignedBox(area, QSizeF(side, side), align.frame));
    return;
  }
  if (type == QLatin1String("signature")) {
    if (!signatureSvg_) {
      drawAnswerText(p, layout, item_->name);
      return;
    }
    if (signatureImageSource_ != *signatureSvg_ || signatureImage_.size() != area.size().toSize()) {
      QByteArray bytes = signatureSvg_->toUtf8();
      QBuffer buffer(&bytes);
      QImageReader reader(&buffer, "svg");
      const QSize natural = reader.size().isValid() ? reader.size() : area.size().toSize();
      // The drawing is scaled to fit with its proportions kept: 300 x 100 in an area of 120 x 60
      // becomes 120 x 40 and is then centred. A text the reader cannot turn into an image gives a
      // null image, and nothing is drawn over the frame.
      reader.setScaledSize(natural.scaled(area.size().toSize(), Qt::KeepAspectRatio));
      signatureImage_ = reader.read();
      signatureImageSource_ = *signatureSvg_;
    }
    if (!signatureImage_.isNull()) {
      p.drawImage(alignedBox(area, signatureImage_.size(), Qt::AlignCenter), signatureImage_);
    }
    return;
  }
  if (isTextKind(type) && item_->hasLimit()) {
    p.setFont(vekoFont(12 * options_.scale));
    p.setPen(QColor(Qt::gray));
    p.drawText(area, Qt::AlignRight | Qt::AlignBottom,
               tixo::box::box_input::limitCounterText(valueTextOf(*item_), item_->limitCount));
  }
}

void BoxInputItem_static::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The frame also fills the control's ground, so it has to be painted before the content.
  paintFrame(p);
  paintContent(p);
}

void BoxInputItem_static::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QWidget::mousePressEvent(event);
}

// A tap is a left press and release that both fall on this control; dragging off it before letting
// go cancels.
void BoxInputItem_static::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared before tap(), which can run a menu with an event loop of its own before it returns.
  pressed_ = false;
  if (tapped) tap();
  QWidget::mouseReleaseEvent(event);
}

// The native fields come first and only pass the focus on, so that a click on the item beside its
// text line also starts typing. The remaining branches serve the kinds that have no field.
void BoxInputItem_static::tap() {
  if (!options_.isEditable) return;
  const QString& type = item_->type;
  if (line_ && line_->isVisible()) {
    line_->setFocus(Qt::MouseFocusReason);
  } else if (text_ && text_->isVisible()) {
    text_->setFocus(Qt::MouseFocusReason);
  } else if (type == QLatin1String("checkbox")) {
    tixo::box::box_input::tapCheckbox(BOX_INTERFACE_INSTANCE(), item_);
    refresh();
  } else if (type == QLatin1String("format")) {
    if (!dialog_) dialog_ = DynamicForm_For_FromatInputItems::open(this, *item_);
  } else if (type == QLatin1String("list") && !list_) {
    QMenu sheet(this);
    for (const QString& name : std::as_const(listNames_)) sheet.addAction(name);
    sheet.addSeparator();
    sheet.addAction(getLocalizedLabel(QStringLiteral("cancel")));
    // exec blocks until the menu closes and gives null when it is dismissed. The cancel entry is
    // told apart from a choice by its text not being among the names.
    const QAction* chosen = sheet.exec(mapToGlobal(rect().bottomLeft()));
    if (chosen && listNames_.contains(chosen->text()))
      tixo::box::box_input::chooseListEntry(BOX_INTERFACE_INSTANCE(), item_, chosen->text());
  } else if (type == QLatin1String("date")) {
    openDateSheet();
  } else if (type == QLatin1String("signature")) {
    openSignature();
  }
}

void BoxInputItem_static::openDateSheet() {
  // Keeps a second tap from stacking another dialog on one that is still open.
  if (dialog_) return;
  // A sheet at the bottom of the window; a tap above it or Escape closes it.
  auto* sheet = new tixo::widgets::DialogLayer(this, tixo::widgets::DialogLayer::Placement::bottom);
  sheet->setObjectName(QStringLiteral("dateSheet"));
  sheet->setCancelAnswer(QDialog::Rejected);
  sheet->setCardWidth(QWIDGETSIZE_MAX);
  sheet->card()->setStyleSheet(
      QStringLiteral("#dialog_card { background: #FCFCFE; border-top-left-radius: 24px;"
                     " border-top-right-radius: 13px; }"));
  sheet->card()->setMinimumHeight(480);
  auto* column = new QVBoxLayout(sheet->card());
  column->setContentsMargins(16, 5, 5, 16);
  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  // The clear button is offered only when there is something to clear.
  if (!item_->value.is_null()) {
    auto* clear = new QPushButton(getLocalizedLabel(QStringLiteral("지우기")), sheet->card());
    clear->setObjectName(QStringLiteral("dateClear"));
    clear->setFixedWidth(128);
    clear->setCursor(Qt::PointingHandCursor);
    connect(clear, &QPushButton::clicked, this, [this, sheet] {
      // Cleared without a notification; the control redraws itself.
      item_->value = tixo::Json();
      sheet->accept();
      update();
    });
    bar->addWidget(clear);
  }
  column->addLayout(bar);
  // The picker calls back later, when this control may be gone, for instance after its group has
  // rebuilt its children; the QPointer then reads as null and the day is dropped.
  QPointer<BoxInputItem_static> self(this);
  QWidget* picker = tixo::box::box_answer_hooks::makeDatePicker(
      pickerDate_.date(),
      [self, sheet](QDate day) {
        if (!self) return;
        tixo::box::box_input::chooseDate(BOX_INTERFACE_INSTANCE(), self->item_, day);
        sheet->accept();
      },
      sheet->card());
  column->addWidget(picker, 1);
  dialog_ = sheet;
  // The dialog is awaited in a detached task, so this method returns while the sheet is still
  // open.
  tixo::detach(tixo::widgets::askDialog(sheet, this), QStringLiteral("date sheet"));
}

void BoxInputItem_static::openSignature() {
  // Carries the signature both ways: the present one goes into the panel, and whatever the holder
  // contains once the panel has closed is taken as the answer. It is shared because it must
  // outlive this method.
  auto holders = std::make_shared<tixo::box::box_answer_hooks::SignatureHolders>();
  holders->svg = signatureSvg_;
  // The item's shape as width over height, so 200 x 50 gives 4; an item without height falls back
  // to a square instead of dividing by zero.
  const double ratio = item_->height > 0 ? item_->width / item_->height : 1.0;
  QPointer<BoxInputItem_static> guard(this);
  // Everything is passed as a parameter and nothing captured: a coroutine copies its parameters
  // into its own frame, while captures live in the lambda object, which is gone when this method
  // returns and the panel is still open.
  auto signing = [](QPointer<BoxInputItem_static> self,
                    tixo::box::box_answer_hooks::SignatureHoldersPtr filled, double aspect) -> QCoro::Task<> {
    auto opening = tixo::box::box_answer_hooks::openSignaturePanel(self, filled, aspect);
    co_await opening;
    // The control may have been deleted while the panel was open, so nothing of it may be touched
    // before this test.
    if (!self) co_return;
    self->signatureSvg_ = filled->svg;
    if (filled->svg && !filled->svg->isEmpty()) {
      self->item_->value = filled->svg->toStdString();
      // A slot of an approval item also writes the holder's own record.
      BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
      const std::int64_t i = self->item_->index;
      if (self->item_->parentIndex >= 0 && i >= 0 && i < holder.boxes.size())
        holder.boxes.at(i)->value = self->item_->value;
    } else {
      // No signature, or an empty one, clears the answer, and the item's name is painted again as
      // the hint.
      self->signatureSvg_.reset();
      self->item_->value = tixo::Json();
    }
    self->update();
  };
  tixo::detach(signing(guard, std::move(holders), ratio), QStringLiteral("openSignaturePanel"));
}
