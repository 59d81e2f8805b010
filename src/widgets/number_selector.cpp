/*
 * Keeps one decimal number and lets the user change it by step or by typing. The free functions do
 * the arithmetic and the text checks without touching a widget. Button clicks and the Return key
 * both end in setValue() once the candidate has passed its check, and that one method stores the
 * number, rewrites the field and tells the owner. A refused candidate stops before it, so the
 * stored number stays as it was.
 */
#include "widgets/number_selector.h"

#include "foundation/debug_channels.h"
#include "widgets/lib_veko_ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace tixo::widgets::number_selector {

// Tests the sum before handing it out, so a step is taken whole or not at all: from 99.97 the sum
// is about 100.02 and the result is empty, not 100.
std::optional<double> stepUp(double value) {
  const double next = value + kStep;
  if (next <= kMax) return next;
  return std::nullopt;
}

// Compares the raw double with no tolerance, so rounding left over from earlier steps can decide
// whether the last step down is allowed.
std::optional<double> stepDown(double value) {
  const double next = value - kStep;
  if (next >= kMin) return next;
  return std::nullopt;
}

TypedInput readTyped(const QString& text) {
  bool ok = false;
  const double number = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(number)) return {InputVerdict::invalid};
  if (number >= kMin && number <= kMax) return {InputVerdict::accepted, number};
  return {InputVerdict::outOfRange, number};
}

// Rounds for the eye: 0.1499999999999997 becomes "0.15". Pressing Return on an unedited field
// therefore reads 0.15 back and stores that shorter number.
QString display(double value) { return QString::number(value, 'f', kDecimals); }

}  // namespace tixo::widgets::number_selector

namespace {

// Sizes of the control.
constexpr int kOuterMargin = 4;
constexpr int kFieldWidth = 40;
constexpr int kFieldRadius = 5;
constexpr int kGap = 5;
constexpr int kButtonGap = 2;  // 2.5 in the design, rounded to whole pixels
constexpr int kIconSize = 10;
constexpr int kButtonPadding = 2;
constexpr int kButtonRadius = 10;

// A 10-pixel plus or minus on a rounded shape of the button colour.
class StepButton : public QPushButton {
 public:
  StepButton(bool plus, QWidget* parent) : QPushButton(parent), plus_(plus) {
    setFixedSize(kIconSize + 2 * kButtonPadding, kIconSize + 2 * kButtonPadding);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(plus ? QStringLiteral("plus") : QStringLiteral("minus"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(tixo::widgets::number_selector::kButtonColor));
    // The button is 14 pixels wide, so the radius of 10 exceeds half the side and the shape comes
    // out as a circle.
    p.drawRoundedRect(rect(), kButtonRadius, kButtonRadius);
    QPen pen(isDown() ? QColor(Qt::black) : QColor(Qt::white), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF icon(kButtonPadding, kButtonPadding, kIconSize, kIconSize);
    const QPointF c = icon.center();
    p.drawLine(QPointF(icon.left() + 1.5, c.y()), QPointF(icon.right() - 1.5, c.y()));
    if (plus_) p.drawLine(QPointF(c.x(), icon.top() + 1.5), QPointF(c.x(), icon.bottom() - 1.5));
  }

 private:
  bool plus_;
};

}  // namespace

NumberSelector::NumberSelector(ChangeAction onChanged, double initialValue, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), value_(initialValue) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
  row->setSpacing(kGap);

  field_ = new QLineEdit(this);
  field_->setFixedWidth(kFieldWidth);
  field_->setAlignment(Qt::AlignCenter);
  field_->setFrame(false);
  field_->setFont(tixo::widgets::lib_veko_ui::vekoFont(14));
  field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // Only digits and points can be typed.
  field_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field_));
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: #EBEBEB; color: black; border: none; "
                                       "border-radius: %1px; }")
                            .arg(kFieldRadius));
  // Filled directly and not through setValue(), so building the selector reports nothing to the
  // owner.
  field_->setText(tixo::widgets::number_selector::display(value_));
  connect(field_, &QLineEdit::returnPressed, this, [this] { _onUserInput(field_->text()); });
  row->addWidget(field_);

  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kButtonGap);
  plus_ = new StepButton(true, this);
  minus_ = new StepButton(false, this);
  connect(plus_, &QPushButton::clicked, this, [this] { _incrementCounter(); });
  connect(minus_, &QPushButton::clicked, this, [this] { _decrementCounter(); });
  column->addWidget(plus_);
  column->addWidget(minus_);
  row->addLayout(column);
}

// Expects a value already checked against the range. value_ is set first so that a listener
// calling value() sees the new number. setText() does not raise returnPressed, so this cannot loop
// back into _onUserInput().
void NumberSelector::setValue(double value) {
  value_ = value;
  field_->setText(tixo::widgets::number_selector::display(value_));
  Q_EMIT valueChanged(value_);
  if (onChanged_) onChanged_(value_);
}

void NumberSelector::_incrementCounter() {
  if (const auto next = tixo::widgets::number_selector::stepUp(value_)) setValue(*next);
}

void NumberSelector::_decrementCounter() {
  if (const auto next = tixo::widgets::number_selector::stepDown(value_)) setValue(*next);
}

void NumberSelector::_onUserInput(const QString& text) {
  const tixo::widgets::number_selector::TypedInput typed = tixo::widgets::number_selector::readTyped(text);
  switch (typed.verdict) {
    case tixo::widgets::number_selector::InputVerdict::invalid:
      tixoDebugPrint(QStringLiteral("Invalid input"));
      return;
    case tixo::widgets::number_selector::InputVerdict::outOfRange:
      tixoDebugPrint(QStringLiteral("Value is out of range"));
      return;
    case tixo::widgets::number_selector::InputVerdict::accepted:
      setValue(typed.value);
      return;
  }
}
