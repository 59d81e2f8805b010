/*
 * Shows and edits the properties of page items as a scrolling column of cards. AttributeScreen
 * listens to the provider's changed signal, picks the items of its page and hands them to its
 * cards by position. A card stores the item's index and looks the item up again when it needs it.
 * Edits go to the card's BoxAttributeEditor; refresh() then copies the item back into the widgets
 * and rebuilds the type-dependent part when the structure key changes. Slow edits run as detached
 * coroutines holding the editor by shared pointer and the card by QPointer, so the card may be
 * deleted while one waits.
 */
#include "box/editor/view/attribute_box.h"

#include "box/editor/view/box_editor_glyphs.h"
#include "box/editor/view/box_editor_hooks.h"
#include "box/lists/box_friend_list.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/number_selector.h"
#include "widgets/veko_divider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <utility>

using namespace tixo::box::box_attribute;

namespace {

const QColor kSelectedFrame(0xFFFF0000);
// Also fills a checked, enabled RoundCheck, so changing it recolours both the check boxes and the
// frame of the focused card.
const QColor kFocusFrame(0xFF6EA9E6);
const QColor kGrey(0xFFBABABA);
const QColor kDarkGrey(0xFF505050);

// The colour square of the header; a double click asks for a new colour.
class Swatch final : public QWidget {
 public:
  Swatch(std::function<void()> onDoubleClick, QWidget* parent)
      : QWidget(parent), onDoubleClick_(std::move(onDoubleClick)) {
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    setToolTip(getLocalizedLabel(QStringLiteral("두 번 눌러 색 바꾸기")));
  }
  // Repaints when the colour or the focus differs from what is stored; fillValues calls this on
  // each pass, so equal values must cost nothing.
  void set(QRgb color, bool focus) {
    if (color_ == color && focus_ == focus) return;
    color_ = color;
    focus_ = focus;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(4, 4, 18, 18);
    QColor fill = QColor::fromRgba(color_);
    // The alpha stored in the item is dropped here, so even a transparent colour shows as a solid
    // square.
    fill.setAlpha(255);
    if (focus_) {
      // With focus the swatch grows to the full widget: the square spans 4 to 22, the adjustment
      // makes it 2 to 24, and half of the 4-wide pen reaches 0 and 26, the edges of the 26-pixel
      // widget.
      p.setPen(QPen(fill, 4));
      p.setBrush(fill);
      p.drawRoundedRect(square.adjusted(-2, -2, 2, 2), 5, 5);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawRoundedRect(square, 4, 4);
    }
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    if (onDoubleClick_) onDoubleClick_();
  }

 private:
  std::function<void()> onDoubleClick_;
  QRgb color_ = 0;
  bool focus_ = false;
};

// The rounded check box: blue with a white tick when on, a grey outline.
class RoundCheck final : public QAbstractButton {
 public:
  // setCheckable lets the base class flip the state before it emits clicked(bool), so the handlers
  // receive the new state as their argument.
  explicit RoundCheck(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(2, 2, 18, 18);
    if (isChecked()) {
      p.setPen(Qt::NoPen);
      p.setBrush(isEnabled() ? kFocusFrame : kGrey);
      p.drawRoundedRect(box, 4, 4);
      p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(6, 11), QPointF(9.5, 14.5), QPointF(16, 7.5)}));
    } else {
      p.setPen(QPen(isEnabled() ? kGrey : QColor(0xFFDDDDDD), 2));
      p.setBrush(Qt::white);
      // The rectangle is pulled in by 1 because half of the 2-wide pen lies outside it: 3 to 19
      // plus the pen covers 2 to 20, the same area as the filled box of the checked state.
      p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
    }
  }
};

// A small round icon button.
class IconButton final : public QAbstractButton {
 public:
  IconButton(tixo::box::box_editor_glyphs::Glyph glyph, QColor color, int side, QWidget* parent)
      : QAbstractButton(parent), glyph_(glyph), color_(color) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (underMouse()) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xFFEBEBEB));
      p.drawEllipse(QRectF(rect()));
    }
    // The glyph keeps 18% of the width free on each side: a 24-pixel button leaves 4.32 and draws
    // a glyph of 15.36, a 20-pixel one leaves 3.6 and draws 12.8.
    const double pad = width() * 0.18;
    tixo::box::box_editor_glyphs::paint(p, glyph_, QRectF(rect()).adjusted(pad, pad, -pad, -pad), color_);
  }
  // paintEvent reads underMouse() for the grey disc, so entering and leaving must each request a
  // repaint or the disc would lag behind the pointer.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  tixo::box::box_editor_glyphs::Glyph glyph_;
  QColor color_;
};

// The name box of a target row: a tap opens the picker, a secondary click
// clears the row.
class NameBox final : public QLabel {
 public:
  NameBox(std::function<void()> onTap, std::function<void()> onSecondary, QWidget* parent)
      : QLabel(parent), onTap_(std::move(onTap)), onSecondary_(std::move(onSecondary)) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(28);
    setFont(tixo::widgets::lib_veko_ui::vekoFont(13));
  }

 protected:
  // Acts on the press, not the release. The event is accepted for other buttons too, so a press on
  // the name does not travel on to the card behind it.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::RightButton) {
      if (onSecondary_) onSecondary_();
    } else if (event->button() == Qt::LeftButton) {
      if (onTap_) onTap_();
    }
    event->accept();
  }

 private:
  std::function<void()> onTap_;
  std::function<void()> onSecondary_;
};

QLabel* smallLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(tixo::widgets::lib_veko_ui::vekoFont(10));
  label->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

// k is the zero-based row; the label shows k + 1, so row 0 reads "1".
QLabel* ordinalLabel(qsizetype k, QWidget* parent) {
  auto* label = new QLabel(QString::number(k + 1), parent);
  label->setFont(tixo::widgets::lib_veko_ui::vekoFont(12, QFont::Medium));
  label->setFixedWidth(18);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: #505050;"));
  return label;
}

QLineEdit* fieldOf(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setFont(tixo::widgets::lib_veko_ui::vekoFont(13));
  field->setStyleSheet(QStringLiteral(
      "QLineEdit { border: 1px solid #DDDDDD; border-radius: 6px; padding: 3px 6px; background: white; }"
      "QLineEdit:focus { border-color: #6EA9E6; }"
      "QLineEdit:read-only { background: #F5F5F5; color: #505050; }"));
  return field;
}

// Writes text into a field unless the user is in it, so a refresh during typing does not replace
// the input or move the cursor. A null field is skipped, and setText does not emit textEdited, so
// nothing is sent back to the editor.
void setIfIdle(QLineEdit* field, const QString& text) {
  if (field && !field->hasFocus() && field->text() != text) field->setText(text);
}

// Looks the code up in the group of the logged-in user; with nobody logged in, the lookup runs
// with an empty group code.
QString userName(const QString& code) {
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  return getUserNameFromInfomation(
      tixo::models::model_hooks::pickUserFromPool(me ? me->groupCode : QString(), code));
}

// A free coroutine with its parameters taken by value: they are copied into the coroutine frame
// and stay valid across the wait. The shared pointer keeps the editor alive until the change ends,
// and the QPointer turns null if the card is deleted meanwhile, in which case the refresh is left
// out.
QCoro::Task<> runTypeChange(std::shared_ptr<BoxAttributeEditor> editor, QPointer<AttributeBox> card,
                            std::int64_t index, QString type) {
  auto changing = editor->changeType(index, std::move(type));
  co_await changing;
  if (card) card->refresh();
}

// Holds its editor and card in the same way as runTypeChange; the card is refreshed after the
// editor has finished with the limit.
QCoro::Task<> runLimitSubmit(std::shared_ptr<BoxAttributeEditor> editor, QPointer<AttributeBox> card,
                             std::int64_t index) {
  auto submitting = editor->submitLimit(index);
  co_await submitting;
  if (card) card->refresh();
}

// Passes the picker's result to the approver list or the forward list of the item. wasUnset
// matters to forwards alone and is the state from when the picker opened. The result comes in by
// value because the picker's callback has it just by reference, which would not last across the
// wait.
QCoro::Task<> runPick(std::shared_ptr<BoxAttributeEditor> editor, QPointer<AttributeBox> card,
                      std::int64_t index, qsizetype row, bool approvers, bool wasUnset, tixo::Json result) {
  if (approvers) {
    auto applying = editor->approverPicked(index, row, std::move(result));
    co_await applying;
  } else {
    auto applying = editor->forwardPicked(index, row, std::move(result), wasUnset);
    co_await applying;
  }
  if (card) card->refresh();
}

}  // namespace

// --- AttributeBox ---

AttributeBox::AttributeBox(BOX_INTERFACE_PROVIDER& holder, QWidget* parent)
    : QWidget(parent), holder_(holder) {
  // The question callback gets a QPointer and not this, because a running edit can keep the editor
  // alive after the card is gone; the question is then asked with a null parent.
  QPointer<AttributeBox> guard(this);
  editor_ = std::make_shared<BoxAttributeEditor>(
      holder_, [guard](QString title, QString text, QStringList buttons) -> QCoro::Task<int> {
        auto asking = tixo::box::box_editor_hooks::ask(
            guard.data(), tixo::box::box_editor_hooks::AskRequest{.title = std::move(title),
                                                                  .text = std::move(text),
                                                                  .buttons = std::move(buttons),
                                                                  .content = {}});
        co_return co_await asking;
      });
  // Tracking delivers mouse moves without a pressed button, which mouseMoveEvent needs to take the
  // focus back while the pointer rests on the card.
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  swatch_ = new Swatch(
      [this] {
        editor_->newColor(index_);
        refresh();
      },
      this);
  header->addWidget(swatch_);
  name_ = fieldOf(this);
  name_->setPlaceholderText(getLocalizedLabel(QStringLiteral("title")));
  name_->installEventFilter(this);
  // The name reaches the editor in three ways: each keystroke with false as the last argument,
  // Return with true, and the loss of focus through commitName in eventFilter.
  connect(name_, &QLineEdit::textEdited, this,
          [this](const QString& text) { editor_->setName(index_, text, false); });
  connect(name_, &QLineEdit::returnPressed, this, [this] { editor_->setName(index_, name_->text(), true); });
  header->addWidget(name_, 1);
  type_ = new QComboBox(this);
  type_->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
  type_->addItems(typeWords());
  type_->setFixedWidth(84);
  // activated fires on a choice by the user and not on setCurrentIndex, so filling in the type
  // from the item does not start a type change.
  connect(type_, qOverload<int>(&QComboBox::activated), this, [this](int at) {
    if (at < 0 || at >= typeWords().size()) return;
    tixo::detach(runTypeChange(editor_, QPointer<AttributeBox>(this), index_, typeWords().at(at)),
                 QStringLiteral("AttributeBox type change"));
  });
  header->addWidget(type_);
  column->addLayout(header);
  column->addWidget(VekoDivider::divider_h1wgrey25());
  // An empty placeholder, so that the first buildTypeEditor has a widget to delete and refresh()
  // needs no special case for a new card.
  typeEditor_ = new QWidget(this);
  column->addWidget(typeEditor_);
}

AttributeBox::~AttributeBox() = default;

// Resolves the index anew on each call. The result can be null, for instance with the index -1
// that setItem stores for no item, so callers check it first.
MovableBoxDataPtr AttributeBox::item() const { return editor_->current(index_); }

void AttributeBox::setItem(const MovableBoxDataPtr& item) {
  index_ = item ? item->index : -1;
  refresh();
}

// Lists what decides which widgets the type editor has. Two entries, one approver, no forwards,
// the flag off and index 5 give the type followed by "|2|1|0|0|5"; adding an approver turns the 1
// into 2 and forces a rebuild. Changed texts leave the key alone and are handled by fillValues, so
// a field keeps its focus while its content changes. The index is included because a card can be
// handed another item.
QString AttributeBox::structureKey(const MovableBoxData& item) const {
  return QStringLiteral("%1|%2|%3|%4|%5|%6")
      .arg(item.type)
      .arg(editor_->entries(item.index).size())
      .arg(item.targetUserCodes.size())
      .arg(item.forwardsUserCodes.size())
      .arg(item.isAlterFlag)
      .arg(item.index);
}

// Brings the card in line with its item in stages: hide without an item, return when the hash of
// the shown values is unchanged, rebuild the type editor when the structure key differs, then fill
// in the values and repaint the frame if its state changed. It is called after edits as well as by
// setItem, so an unchanged item has to stay cheap.
void AttributeBox::refresh() {
  const MovableBoxDataPtr current = item();
  if (!current) {
    hide();
    return;
  }
  // What the card shows of the item; a drag on the page changes none of it.
  size_t shown =
      qHashMulti(0, current->index, current->name, current->type, current->align, current->fontScale,
                 current->limitCount, current->bNecessity, current->isAlterFlag, current->formatCode,
                 current->color, current->focus, current->isSelected);
  // Entries and user codes are hashed one by one, in order. A further item value shown by
  // fillValues must join this hash; otherwise a change to that value alone would end at the early
  // return and stay invisible.
  for (const tixo::Json& entry : editor_->entries(index_))
    shown = qHashMulti(shown, QByteArray::fromStdString(tixo::jsonText(entry)));
  for (const QString& code : current->targetUserCodes) shown = qHashMulti(shown, code);
  for (const QString& code : current->forwardsUserCodes) shown = qHashMulti(shown, code);
  // A hidden card goes on even with an equal hash: it may have been hidden for want of an item and
  // has to be shown again.
  if (shown == shownKey_ && !isHidden()) return;
  shownKey_ = shown;
  if (isHidden()) show();
  editor_->refreshAutomaticCode(index_);
  const QString key = structureKey(*current);
  if (key != key_) {
    key_ = key;
    buildTypeEditor(*current);
  }
  fillValues(*current);
  // Selection wins over focus, in the same order as in paintEvent. The number exists to detect a
  // change, so the card is not repainted for each edited value.
  const int frame = current->isSelected ? 2 : current->focus ? 1 : 0;
  if (frame != shownFrame_) {
    shownFrame_ = frame;
    update();
  }
}

// Replaces the whole type-dependent part. Deleting the old widget also deletes its children and
// takes it out of the card's layout, so the pointers and lists that refer to those children must
// be reset before anything reads them. The new widgets are created without the item's values;
// fillValues has to follow, as it does in refresh().
void AttributeBox::buildTypeEditor(const MovableBoxData& item) {
  // Read before the delete, since a focused field disappears with the old editor. The card then
  // takes the focus itself, so it does not leave the card.
  const bool hadFocus = typeEditor_->isAncestorOf(QApplication::focusWidget());
  delete typeEditor_;
  align_ = nullptr;
  font_ = nullptr;
  fontHolder_ = nullptr;
  // The new holder starts empty; -1 makes the next fillValues see a differing font scale and
  // create the number selector.
  fontShown_ = -1;
  limit_ = nullptr;
  required_ = nullptr;
  alter_ = nullptr;
  formatCode_ = nullptr;
  entries_.clear();
  addButtons_.clear();
  removeButtons_.clear();
  approverNames_.clear();
  forwardNames_.clear();

  typeEditor_ = new QWidget(this);
  auto* column = new QVBoxLayout(typeEditor_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  const TypeEditor e = typeEditorOf(item.type);
  switch (e.rows) {
    case TypeEditor::Rows::approval:
      buildTargetRows(column, item, true);
      column->addWidget(VekoDivider::divider_h1wgrey25());
      buildTargetRows(column, item, false);
      break;
    case TypeEditor::Rows::format:
    case TypeEditor::Rows::list:
    case TypeEditor::Rows::radio:
      buildEntryRows(column, item);
      break;
    case TypeEditor::Rows::none:
      break;
  }
  if (e.rows == TypeEditor::Rows::format) {
    formatCode_ = new QPlainTextEdit(typeEditor_);
    formatCode_->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
    formatCode_->setPlaceholderText(QStringLiteral("format"));
    formatCode_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: black; background: white; border: 1px solid #DDDDDD; "
                       "border-radius: 6px; }"));
    const int line = QFontMetrics(formatCode_->font()).lineSpacing();
    // Room for five lines plus 12 pixels for frame and margins: a line spacing of 15 gives 15 * 5
    // + 12 = 87.
    formatCode_->setFixedHeight(line * 5 + 12);
    formatCode_->installEventFilter(this);
    // textChanged also fires for text set by code, unlike the textEdited of a line edit. The focus
    // and read-only tests let typing through and keep filled-in text from returning to the editor
    // as input.
    connect(formatCode_, &QPlainTextEdit::textChanged, this, [this] {
      if (formatCode_ && formatCode_->hasFocus() && !formatCode_->isReadOnly())
        editor_->typeFormatCode(index_, formatCode_->toPlainText());
    });
    column->addWidget(formatCode_);
  }
  column->addWidget(buildBottomRow(item));
  // The cast relies on the constructor having installed a QVBoxLayout on the card.
  static_cast<QVBoxLayout*>(layout())->addWidget(typeEditor_);
  typeEditor_->show();
  if (hadFocus) setFocus();
}

// Builds one numbered row per entry, and one empty row for an empty list so that there is a field
// to type the first entry into. The handlers capture the row number; it stays right because adding
// or removing an entry changes the count in the structure key, and the following refresh() builds
// new rows. Removing row 1 of three thus leaves fresh rows 0 and 1.
void AttributeBox::buildEntryRows(QVBoxLayout* column, const MovableBoxData& item) {
  const QList<tixo::Json> list = editor_->entries(item.index);
  const qsizetype n = list.size();
  const qsizetype rows = std::max<qsizetype>(1, n);
  for (qsizetype k = 0; k < rows; ++k) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(ordinalLabel(k, typeEditor_));
    QLineEdit* field = fieldOf(typeEditor_);
    field->setPlaceholderText(entryHint(item.type, k));
    field->installEventFilter(this);
    // Typing passes the text on without a refresh; Return submits it and refreshes, which may add
    // or drop rows.
    connect(field, &QLineEdit::textEdited, this,
            [this, k](const QString& text) { editor_->typeEntry(index_, k, text); });
    connect(field, &QLineEdit::returnPressed, this, [this, k, field] {
      editor_->submitEntry(index_, k, field->text());
      refresh();
    });
    row->addWidget(field, 1);
    entries_ << field;
    const RowButtons buttons = rowButtons(k, n);
    QWidget* remove = nullptr;
    QWidget* add = nullptr;
    if (buttons.remove) {
      auto* b = new IconButton(tixo::box::box_editor_glyphs::Glyph::remove, kDarkGrey, 24, typeEditor_);
      connect(b, &QAbstractButton::clicked, this, [this, k] {
        editor_->removeEntry(index_, k);
        refresh();
      });
      row->addWidget(b);
      remove = b;
    }
    if (buttons.add) {
      auto* b = new IconButton(tixo::box::box_editor_glyphs::Glyph::add, kDarkGrey, 24, typeEditor_);
      connect(b, &QAbstractButton::clicked, this, [this] {
        editor_->addEntry(index_);
        refresh();
      });
      row->addWidget(b);
      add = b;
    }
    // Null is stored for a missing button, so that the position in both lists equals the row
    // number that addButton and removeButton are asked for.
    addButtons_ << add;
    removeButtons_ << remove;
    column->addLayout(row);
  }
}

// Builds the rows of one user list, approvers or forwards, with the same one-row minimum as the
// entries. The lambdas capture the row and the kind of list but read index_ when they run.
void AttributeBox::buildTargetRows(QVBoxLayout* column, const MovableBoxData& item, bool approvers) {
  const QStringList& codes = approvers ? item.targetUserCodes : item.forwardsUserCodes;
  const qsizetype n = codes.size();
  const qsizetype rows = std::max<qsizetype>(1, n);
  for (qsizetype k = 0; k < rows; ++k) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(ordinalLabel(k, typeEditor_));
    auto* name = new NameBox(
        [this, k, approvers] {
          if (approvers) {
            pickApprover(k);
          } else {
            pickForward(k);
          }
        },
        [this, k, approvers] {
          // Cleared without a redraw: the row shows it at the next one.
          if (approvers) {
            editor_->clearApprover(index_, k);
          } else {
            editor_->clearForward(index_, k);
          }
        },
        typeEditor_);
    name->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid #DDDDDD; border-radius: 6px; padding: 2px 8px; }"));
    row->addWidget(name, 1);
    (approvers ? approverNames_ : forwardNames_) << name;
    // With an empty list the loop still runs for row 0, where codes.at(0) would be out of range;
    // testing n first prevents that read. A slot holding kUndefined has nobody to clear and gets
    // no cancel button.
    if (n > 0 && codes.at(k) != kUndefined) {
      auto* cancel = new IconButton(tixo::box::box_editor_glyphs::Glyph::close, kDarkGrey, 20, typeEditor_);
      connect(cancel, &QAbstractButton::clicked, this, [this, k, approvers] {
        if (approvers) {
          editor_->clearApprover(index_, k);
        } else {
          editor_->clearForward(index_, k);
        }
        // Clearing a slot can leave the number of codes as it was, so the structure key might not
        // change. Emptying the stored key forces the rebuild that removes this cancel button.
        key_.clear();
        refresh();
      });
      row->addWidget(cancel);
    }
    const RowButtons buttons = rowButtons(k, n);
    if (buttons.remove) {
      auto* b = new IconButton(tixo::box::box_editor_glyphs::Glyph::remove, kDarkGrey, 24, typeEditor_);
      connect(b, &QAbstractButton::clicked, this, [this, k, approvers] {
        if (approvers) {
          editor_->removeApprover(index_, k);
        } else {
          editor_->removeForward(index_, k);
        }
        refresh();
      });
      row->addWidget(b);
    }
    if (buttons.add) {
      auto* b = new IconButton(tixo::box::box_editor_glyphs::Glyph::add, kDarkGrey, 24, typeEditor_);
      connect(b, &QAbstractButton::clicked, this, [this, approvers] {
        if (approvers) {
          editor_->addApprover(index_);
        } else {
          editor_->addForward(index_);
        }
        refresh();
      });
      row->addWidget(b);
    }
    column->addLayout(row);
  }
}

// Builds the controls beneath the rows. Alignment, font size, limit and the alter flag appear as
// the type asks for them, and the members of those left out stay null, which fillValues tests. The
// required check is created for every type and merely disabled where it does not apply.
QWidget* AttributeBox::buildBottomRow(const MovableBoxData& item) {
  const TypeEditor e = typeEditorOf(item.type);
  auto* bottom = new QWidget(typeEditor_);
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(0, 2, 0, 0);
  row->setSpacing(3);
  if (e.alignment) {
    align_ = new QComboBox(bottom);
    QFont small = tixo::widgets::lib_veko_ui::vekoFont(11);
    align_->setFont(small);
    align_->addItems(alignWords());
    // The whole row fits the 331-wide column.
    align_->setFixedWidth(82);
    connect(align_, qOverload<int>(&QComboBox::activated), this, [this](int at) {
      if (at < 0 || at >= alignWords().size()) return;
      editor_->setAlign(index_, alignWords().at(at));
    });
    row->addWidget(align_);
  }
  if (e.fontSize) {
    // Just a holder; fillValues puts the number selector in, because the selector receives its
    // value at construction.
    fontHolder_ = new QWidget(bottom);
    auto* holderRow = new QHBoxLayout(fontHolder_);
    holderRow->setContentsMargins(0, 0, 0, 0);
    holderRow->setSpacing(2);
    row->addWidget(fontHolder_);
    row->addWidget(smallLabel(getLocalizedLabel(QStringLiteral("폰트\n크기")), bottom));
  }
  if (e.limit) {
    limit_ = fieldOf(bottom);
    limit_->setFixedWidth(36);
    limit_->setAlignment(Qt::AlignCenter);
    limit_->installEventFilter(this);
    connect(limit_, &QLineEdit::textEdited, this, [this](const QString& text) {
      const QString kept = limitFieldFilter(text);
      // The field shows the filtered text and the editor receives the same. setText emits no
      // textEdited, so this handler is not entered again.
      if (kept != text) limit_->setText(kept);
      editor_->typeLimit(index_, kept);
    });
    connect(limit_, &QLineEdit::returnPressed, this, [this] {
      tixo::detach(runLimitSubmit(editor_, QPointer<AttributeBox>(this), index_),
                   QStringLiteral("AttributeBox limit"));
    });
    row->addWidget(limit_);
    row->addWidget(smallLabel(getLocalizedLabel(QStringLiteral("입력\n제한")), bottom));
  }
  row->addStretch(1);
  if (e.alterFlag) {
    alter_ = new RoundCheck(bottom);
    connect(alter_, &QAbstractButton::clicked, this, [this](bool on) {
      // The flag is part of the structure key, so this refresh builds a new type editor when the
      // flag has changed.
      editor_->setAlterFlag(index_, on);
      refresh();
    });
    row->addWidget(alter_);
    row->addWidget(smallLabel(e.alterLabel, bottom));
  }
  required_ = new RoundCheck(bottom);
  required_->setEnabled(e.requiredEnabled);
  connect(required_, &QAbstractButton::clicked, this, [this](bool on) {
    editor_->setRequired(index_, on);
    refresh();
  });
  row->addWidget(required_);
  row->addWidget(smallLabel(getLocalizedLabel(QStringLiteral("필수\n입력")), bottom));
  return bottom;
}

// Copies the item's values into the existing widgets. Focused line edits and a focused format
// field keep their text, and signals are blocked where a widget is set by code, so filling in is
// not taken for an edit.
void AttributeBox::fillValues(const MovableBoxData& item) {
  static_cast<Swatch*>(swatch_)->set(item.color, item.focus);
  setIfIdle(name_, item.name);
  // A name equal to the localized "title" is drawn at 12 like a hint, other names at 14.
  const bool hintLike = item.name == getLocalizedLabel(QStringLiteral("title"));
  const qreal nameSize = hintLike ? 12 : 14;
  if (name_->font().pixelSize() != int(nameSize))
    name_->setFont(tixo::widgets::lib_veko_ui::vekoFont(nameSize));
  {
    const QSignalBlocker block(type_);
    // A type missing from the word list gives -1, which leaves the combo box without a selection.
    type_->setCurrentIndex(int(typeWords().indexOf(item.type)));
  }
  if (align_) {
    const QSignalBlocker block(align_);
    align_->setCurrentIndex(int(alignWords().indexOf(item.align)));
  }
  // A changed scale is shown by replacing the selector. An equal scale keeps the present one, so
  // other edits do not disturb it.
  if (fontHolder_ && fontShown_ != item.fontScale) {
    delete font_;
    font_ = new NumberSelector(
        [this](double value) {
          holder_.setWorkSpaceOn(false);
          editor_->setFontScale(index_, value);
          refresh();
        },
        item.fontScale, fontHolder_);
    font_->installEventFilter(this);
    fontHolder_->layout()->addWidget(font_);
    fontShown_ = item.fontScale;
  }
  // A negative count is not written into the field: a newly built field stays empty, and an
  // existing one keeps its text.
  if (limit_ && item.limitCount >= 0) setIfIdle(limit_, QString::number(item.limitCount));
  if (required_) {
    const QSignalBlocker block(required_);
    required_->setChecked(item.bNecessity);
  }
  if (alter_) {
    const QSignalBlocker block(alter_);
    alter_->setChecked(item.isAlterFlag);
  }
  // An item with the alter flag set has a read-only, greyed format field. Comparing first avoids
  // setting the style sheet again on each pass.
  if (formatCode_ && formatCode_->isReadOnly() != item.isAlterFlag) {
    formatCode_->setReadOnly(item.isAlterFlag);
    formatCode_->setStyleSheet(item.isAlterFlag
                                   ? QStringLiteral("QPlainTextEdit { color: #505050; background: #F5F5F5; "
                                                    "border: 1px solid #DDDDDD; border-radius: 6px; }")
                                   : QStringLiteral("QPlainTextEdit { color: black; background: white; "
                                                    "border: 1px solid #DDDDDD; border-radius: 6px; }"));
  }
  if (formatCode_) {
    if (!formatCode_->hasFocus() && formatCode_->toPlainText() != item.formatCode) {
      const QSignalBlocker block(formatCode_);
      formatCode_->setPlainText(item.formatCode);
    }
  }
  const QList<tixo::Json> list = editor_->entries(item.index);
  for (qsizetype k = 0; k < entries_.size(); ++k) {
    QString name;
    // An entry that is no object, or has no string under "name", shows as empty text; so does the
    // single row of an empty list.
    if (k < list.size() && list.at(k).is_object()) {
      const auto it = list.at(k).find("name");
      if (it != list.at(k).end() && it->is_string()) name = QString::fromStdString(it->get<std::string>());
    }
    setIfIdle(entries_.at(k), name);
  }
  const auto fillNames = [](const QList<QLabel*>& boxes, const QStringList& codes,
                            const QString& placeholder) {
    for (qsizetype k = 0; k < boxes.size(); ++k) {
      // A row counts as unset when the list has no code for it, as with the one row of an empty
      // list, or when its code is kUndefined. It then shows the grey placeholder.
      const bool unset = codes.isEmpty() || k >= codes.size() || codes.at(k) == kUndefined;
      const QString text = unset ? placeholder : userName(codes.at(k));
      // The unset state is compared along with the text, because a user name could equal the
      // placeholder and would otherwise keep the grey style.
      if (boxes.at(k)->text() == text && boxes.at(k)->property("unset").toBool() == unset) continue;
      boxes.at(k)->setText(text);
      boxes.at(k)->setProperty("unset", unset);
      boxes.at(k)->setStyleSheet(unset ? QStringLiteral("QLabel { color: #BABABA; border: 1px solid #DDDDDD; "
                                                        "border-radius: 6px; padding: 2px 8px; }")
                                       : QStringLiteral("QLabel { color: black; border: 1px solid #DDDDDD; "
                                                        "border-radius: 6px; padding: 2px 8px; }"));
    }
  };
  fillNames(approverNames_, item.targetUserCodes, getLocalizedLabel(QStringLiteral("결재대상 등록")));
  fillNames(forwardNames_, item.forwardsUserCodes, getLocalizedLabel(QStringLiteral("참조")));
}

// value() gives null for a row outside the list, the same answer as for a row without that button.
QWidget* AttributeBox::addButton(qsizetype row) const { return addButtons_.value(row); }
QWidget* AttributeBox::removeButton(qsizetype row) const { return removeButtons_.value(row); }

QStringList AttributeBox::approverTexts() const {
  QStringList out;
  for (QLabel* l : approverNames_) out << l->text();
  return out;
}

QStringList AttributeBox::forwardTexts() const {
  QStringList out;
  for (QLabel* l : forwardNames_) out << l->text();
  return out;
}

void AttributeBox::pickApprover(qsizetype row) {
  tixo::detach(openPicker(row, true), QStringLiteral("approver picker"));
}
void AttributeBox::pickForward(qsizetype row) {
  tixo::detach(openPicker(row, false), QStringLiteral("forward picker"));
}

// Shows the user picker for one row and waits until its sheet closes. The flag stops a second
// picker of the same card while one is open. The card may be deleted during the wait, so
// afterwards it is touched through the guard and not through this.
QCoro::Task<> AttributeBox::openPicker(qsizetype row, bool approvers) {
  if (pickerOpen_) co_return;
  const MovableBoxDataPtr current = item();
  if (!current) co_return;
  pickerOpen_ = true;
  QPointer<AttributeBox> guard(this);
  // Taken before the picker opens, so the result is applied according to the state the user
  // started from.
  const bool wasUnset = editor_->forwardsUnset(index_);
  const QStringList excluded = approvers ? current->targetUserCodes : current->forwardsUserCodes;
  // Approvers are picked one at a time. Forwards allow several users while none is set yet; once
  // the list has any, a pick is for a single user.
  const bool single = approvers || !wasUnset;
  const QString title = approvers ? getLocalizedLabel(QStringLiteral("결재대상 선택"))
                                  : getLocalizedLabel(QStringLiteral("참조대상 선택"));
  const std::shared_ptr<BoxAttributeEditor> editor = editor_;
  // The index is copied, so the result goes to the item the picker was opened for even if the card
  // has been given another one since.
  const std::int64_t index = index_;
  auto* picker = new BoxShareToFriendView(
      false, excluded,
      [editor, guard, index, row, approvers, wasUnset](const tixo::Json& result) {
        tixo::detach(runPick(editor, guard, index, row, approvers, wasUnset, result),
                     QStringLiteral("target pick"));
      },
      title, true, single);
  auto showing = tixo::box::box_editor_hooks::showSheet(this, picker);
  co_await showing;
  if (guard) guard->pickerOpen_ = false;
}

// Gives the item under the pointer the provider's focus. The early return for an already focused
// item keeps the stream of mouse moves from setting it again and again.
void AttributeBox::hovered() {
  const MovableBoxDataPtr current = item();
  if (!current || current->focus) return;
  holder_.setWorkSpaceOn(false);
  holder_.setFocus(index_);
}

void AttributeBox::enterEvent(QEnterEvent*) { hovered(); }
// Moves count as hovering too: if the focus went elsewhere while the pointer stayed on the card,
// no enter event would come to restore it.
void AttributeBox::mouseMoveEvent(QMouseEvent*) { hovered(); }

void AttributeBox::leaveEvent(QEvent*) {
  const MovableBoxDataPtr current = item();
  // -1 stands for no item. It is set just when this card's item still has the focus, so a focus
  // given to another item in the meantime is not cleared.
  if (current && current->focus) holder_.setFocus(-1);
}

// Watches the name, entry, limit and format fields and the number selector. Gaining or losing
// focus there switches the workspace off, and losing it commits the name, format code or limit.
// Entries have no commit here, as their text was passed on while typing. The base class returns
// false, so the widgets still receive their events.
bool AttributeBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    holder_.setWorkSpaceOn(false);
    if (event->type() == QEvent::FocusOut) {
      if (watched == name_) {
        editor_->commitName(index_, name_->text());
      } else if (watched == formatCode_ && formatCode_) {
        editor_->commitFormatCode(index_, formatCode_->toPlainText());
      } else if (watched == limit_ && limit_) {
        // A true result from commitLimit empties the field; clear() emits no textEdited, so
        // typeLimit is not called for it.
        if (editor_->commitLimit(index_, limit_->text())) limit_->clear();
      }
    }
  } else if (event->type() == QEvent::MouseButtonPress && watched == font_) {
    holder_.setWorkSpaceOn(false);
  } else if (event->type() == QEvent::KeyPress && watched == formatCode_) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The filter runs before the field handles the key, so the code is submitted without the line
    // break this key press is about to insert.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) editor_->submitFormatCode(index_);
  }
  return QWidget::eventFilter(watched, event);
}

void AttributeBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const MovableBoxDataPtr current = item();
  // Inset by 1 because half of the 2-wide pen falls outside the rectangle and would be cut off at
  // the widget's edge.
  const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setBrush(Qt::white);
  if (current && current->isSelected) {
    p.setPen(QPen(kSelectedFrame, 2));
  } else if (current && current->focus) {
    p.setPen(QPen(kFocusFrame, 2));
  } else {
    p.setPen(QPen(QColor(0xFFEAEAEA), 1));
  }
  p.drawRoundedRect(card, 8, 8);
}

// --- AttributeScreen ---

AttributeScreen::AttributeScreen(BOX_INTERFACE_PROVIDER& holder, QWidget* parent)
    : QWidget(parent), holder_(holder) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  list_ = new QWidget(scroll_);
  list_->setAttribute(Qt::WA_TranslucentBackground);
  // Only the list itself: a bare rule would reach every card's selectors,
  // which then draw no background at all.
  list_->setObjectName(QStringLiteral("attributeList"));
  list_->setStyleSheet(QStringLiteral("QWidget#attributeList { background: transparent; }"));
  column_ = new QVBoxLayout(list_);
  column_->setContentsMargins(8, 8, 8, 8);
  column_->setSpacing(8);
  // The stretch stays the last item of the column and pushes the cards to the top; rebuild()
  // inserts new cards before it.
  column_->addStretch(1);
  scroll_->setWidget(list_);
  scroll_->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll_);
  // Goes through schedule() and not straight to rebuild(), so a burst of changes leads to one
  // rebuild.
  connect(&holder_, &BOX_INTERFACE_PROVIDER::changed, this, &AttributeScreen::schedule);
}

void AttributeScreen::setPage(int page) {
  if (page_ == page) return;
  page_ = page;
  rebuild();
}

// Lists the items of the page in the provider's order, leaving out those with a parent. With the
// selection view on, an item must also be selected or focused, so hovering alone can keep an item
// in the list.
QList<MovableBoxDataPtr> AttributeScreen::listedItems() const {
  QList<MovableBoxDataPtr> out;
  const bool onlySelection = holder_.isVisible_AttributeSelection();
  for (const MovableBoxDataPtr& item : holder_.boxes) {
    if (item->pageIndex != page_ || item->parentIndex >= 0) continue;
    if (onlySelection && !item->isSelected && !item->focus) continue;
    out << item;
  }
  return out;
}

// Queues one rebuild for the next turn of the event loop and ignores further calls until it runs.
// On this path cards are therefore not deleted or reassigned inside the handler that caused the
// change. Qt drops the queued call if the screen is destroyed first.
void AttributeScreen::schedule() {
  if (queued_) return;
  queued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Reset before rebuilding, so that a change signalled during the rebuild queues another
        // one instead of being lost.
        queued_ = false;
        rebuild();
      },
      Qt::QueuedConnection);
}

// Matches the number of cards to the items and assigns them by position, reusing the existing
// cards. Going from three items to two deletes the last card and gives the first two the remaining
// items; a card whose values stay equal returns early in refresh().
void AttributeScreen::rebuild() {
  const QList<MovableBoxDataPtr> items = listedItems();
  while (cards_.size() < items.size()) {
    auto* card = new AttributeBox(holder_, list_);
    // count() includes the trailing stretch: with two cards it is 3, so the new card goes in at 2,
    // after the cards and before the stretch.
    column_->insertWidget(column_->count() - 1, card);
    cards_ << card;
  }
  while (cards_.size() > items.size()) delete cards_.takeLast();
  for (qsizetype i = 0; i < items.size(); ++i) cards_.at(i)->setItem(items.at(i));
}
