/*
 * Builds the widgets the membership forms are made of: a labelled text input, a labelled
 * drop-down, a painted switch with its row, and a heading. Both field classes stack label, input
 * and error line in one column, and the error line stays hidden until setError gets a message.
 * Input leaves the fields through textChanged and valueChanged. The drop-down keeps its own list
 * of choices beside the combo box, and the two must stay in the same order, because value() uses
 * the combo's index to look into that list.
 */
#include "membership/form_fields.h"

#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tixo::membership {

namespace {

// Bare declarations without selector or braces: the users wrap them in "QLineEdit {...}" or the
// like. The closing semicolon matters, because setTextColor appends a colour declaration directly
// after it.
const QString kBoxStyle = QStringLiteral(
    "border: 1px solid #C9CED6; border-radius: 8px; background: #F5F7FA; padding: 6px 10px;"
    "font-size: 15px;");

QLabel* makeLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(getLocalizedLabel(text), parent);
  label->setFont(widgets::lib_veko_ui::vekoFont(12, QFont::DemiBold));
  label->setStyleSheet(QStringLiteral("color: #5F6368;"));
  return label;
}

QLabel* makeError(QWidget* parent) {
  auto* error = new QLabel(parent);
  error->setObjectName(QStringLiteral("field_error"));
  error->setFont(widgets::lib_veko_ui::vekoFont(12));
  error->setStyleSheet(QStringLiteral("color: #D32F2F;"));
  error->hide();
  return error;
}

}  // namespace

// Exactly one of line_ and block_ is created and the other stays null; the other methods branch on
// that. numeric has an effect on the one-line form only. A block of 3 lines is 22 * 3 + 20 = 86
// pixels high.
FormTextField::FormTextField(const QString& label, QWidget* parent, int lines, bool numeric)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  label_ = makeLabel(label, this);
  column->addWidget(label_);
  if (lines > 1) {
    block_ = new QPlainTextEdit(this);
    block_->setStyleSheet(QStringLiteral("QPlainTextEdit {") + kBoxStyle + QLatin1Char('}'));
    block_->setFixedHeight(22 * lines + 20);
    column->addWidget(block_);
    // This signal of QPlainTextEdit carries no text, so the lambda reads it and emits the field's
    // own signal with it.
    connect(block_, &QPlainTextEdit::textChanged, this,
            [this] { Q_EMIT textChanged(block_->toPlainText()); });
  } else {
    line_ = new QLineEdit(this);
    line_->setStyleSheet(QStringLiteral("QLineEdit {") + kBoxStyle + QLatin1Char('}'));
    line_->setMinimumHeight(40);
    // Steers on-screen keyboards only; it does not reject letters that arrive another way.
    if (numeric) line_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(line_);
    connect(line_, &QLineEdit::textChanged, this, &FormTextField::textChanged);
  }
  error_ = makeError(this);
  column->addWidget(error_);
}

QString FormTextField::text() const { return line_ ? line_->text() : block_->toPlainText(); }

void FormTextField::setText(const QString& text) {
  if (line_) {
    line_->setText(text);
  } else {
    block_->setPlainText(text);
  }
}

void FormTextField::setReadOnly(bool readOnly) {
  if (line_) line_->setReadOnly(readOnly);
  if (block_) block_->setReadOnly(readOnly);
}

void FormTextField::setTextColor(const QColor& color) {
  QWidget* edit = line_ ? static_cast<QWidget*>(line_) : block_;
  QPalette pal = edit->palette();
  pal.setColor(QPalette::Text, color);
  edit->setPalette(pal);
  // A colour in a style sheet wins over the palette, so the sheet is written again with it.
  // setStyleSheet replaces the whole sheet, which is why the box look has to be repeated here.
  const QString style = (line_ ? QStringLiteral("QLineEdit {") : QStringLiteral("QPlainTextEdit {")) +
                        kBoxStyle + QStringLiteral("color: %1;}").arg(color.name());
  edit->setStyleSheet(style);
}

void FormTextField::setPlaceholder(const QString& hint) {
  if (line_) line_->setPlaceholderText(hint);
  if (block_) block_->setPlaceholderText(hint);
}

// No message clears and hides the line. An empty string still counts as a message and shows an
// empty line.
void FormTextField::setError(const std::optional<QString>& message) {
  error_->setText(getLocalizedLabel(message.value_or(QString())));
  error_->setVisible(message.has_value());
}

// isHidden reports the field's own hide flag, so the answer is right even while the form is not on
// screen; isVisible would be false then.
QString FormTextField::errorText() const { return error_->isHidden() ? QString() : error_->text(); }
QString FormTextField::label() const { return label_->text(); }

FormChoiceField::FormChoiceField(const QString& label, const QList<member_form::Choice>& items,
                                 QWidget* parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  label_ = makeLabel(label, this);
  column->addWidget(label_);
  combo_ = new QComboBox(this);
  combo_->setMinimumHeight(40);
  combo_->setStyleSheet(
      QStringLiteral("QComboBox {") + kBoxStyle +
      QStringLiteral("} QComboBox::drop-down { border: none; width: 28px; }"
                     "QComboBox::down-arrow { image: url(:/membership_icons/expand_more.svg);"
                     " width: 18px; height: 18px; }"));
  combo_->setPlaceholderText(getLocalizedLabel(QStringLiteral("선택하세요")));
  column->addWidget(combo_);
  error_ = makeError(this);
  column->addWidget(error_);
  // Filled before the signal is connected, so building the field emits no valueChanged.
  setItems(items);
  connect(combo_, &QComboBox::currentIndexChanged, this, [this] { Q_EMIT valueChanged(value()); });
}

// Swaps the choices and keeps the selection if the new list still has its value: with "B" held at
// index 1 and a new list B, C, the combo ends at index 0. If the value is gone nothing is
// selected, and no valueChanged tells of it.
void FormChoiceField::setItems(const QList<member_form::Choice>& items) {
  // Must be read before items_ is replaced, since value() looks the index up in items_.
  const std::optional<QString> held = combo_->count() ? value() : std::nullopt;
  const QSignalBlocker block(combo_);
  items_ = items;
  combo_->clear();
  for (const member_form::Choice& c : items_) combo_->addItem(getLocalizedLabel(c.label), c.value);
  // Drops whatever index the combo took while it was being filled, so that a choice is never made
  // on the user's behalf.
  combo_->setCurrentIndex(-1);
  if (held) setValue(held);
}

std::optional<QString> FormChoiceField::value() const {
  const int i = combo_->currentIndex();
  if (i < 0 || i >= items_.size()) return std::nullopt;
  return items_[i].value;
}

void FormChoiceField::setValue(const std::optional<QString>& value) {
  int index = -1;
  if (value) {
    // The scan runs to the end, so of several entries with the same value the last one is
    // selected.
    for (int i = 0; i < items_.size(); ++i)
      if (items_[i].value == *value) index = i;
  }
  combo_->setCurrentIndex(index);
}

void FormChoiceField::setChoiceEnabled(bool enabled) { combo_->setEnabled(enabled); }

void FormChoiceField::setError(const std::optional<QString>& message) {
  error_->setText(getLocalizedLabel(message.value_or(QString())));
  error_->setVisible(message.has_value());
}

QString FormChoiceField::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

// Gives the labels as passed in, not the translated texts that the combo shows.
QStringList FormChoiceField::itemLabels() const {
  QStringList out;
  for (const member_form::Choice& c : items_) out << c.label;
  return out;
}

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // At 46 by 26 the track is 44 by 20 with corner radius 10. The knob is 22 across and sits at x =
  // 2 when off and at 46 - 22 - 2 = 22 when on.
  const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
  p.setPen(Qt::NoPen);
  p.setBrush(isChecked() ? QColor::fromRgba(widgets::lib_veko_ui::kVekoMainColor) : QColor(0xC8, 0xCC, 0xD2));
  // Set before the first shape is drawn, so it fades both track and knob.
  if (!isEnabled()) p.setOpacity(0.5);
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  const qreal d = height() - 4;
  const qreal x = isChecked() ? width() - d - 2 : 2;
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(x, 2, d, d));
}

QWidget* switchRow(const QString& label, ToggleSwitch* toggle, QWidget* parent, const QString& caption) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 2, 0, 2);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new QLabel(getLocalizedLabel(label), row);
  name->setFont(widgets::lib_veko_ui::vekoFont(14));
  texts->addWidget(name);
  if (!caption.isEmpty()) {
    auto* small = new QLabel(getLocalizedLabel(caption), row);
    small->setWordWrap(true);
    small->setFont(widgets::lib_veko_ui::vekoFont(11));
    small->setStyleSheet(QStringLiteral("color: #808080;"));
    texts->addWidget(small);
  }
  h->addLayout(texts, 1);
  // The row takes over the switch: whatever parent it was made with, it is now deleted together
  // with the row.
  toggle->setParent(row);
  h->addWidget(toggle, 0, Qt::AlignVCenter);
  return row;
}

QLabel* formHeading(const QString& text, QWidget* parent, int pixelSize) {
  auto* label = new QLabel(getLocalizedLabel(text), parent);
  label->setFont(widgets::lib_veko_ui::vekoFont(pixelSize, QFont::Bold));
  label->setWordWrap(true);
  return label;
}

}  // namespace tixo::membership
