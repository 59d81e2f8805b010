#pragma once
// NumberSelector: edits a decimal number between 0.1 and 100 with plus and
// minus buttons (steps of 0.05) and a small text field, and reports every
// accepted value to its owner.
//
// The arithmetic is plain double precision, as the owner stores the value it
// receives: starting from 1.0, seventeen steps down reach
// 0.1499999999999997 (shown 0.15) and the eighteenth is refused, because it
// would give 0.09999999999999969. A value is never reported outside
// 0.1..100; refused input only writes a log line.
//
// The selector keeps nothing of its own across rebuilds: each one starts
// from the value the owner passes.

#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tixo::widgets::number_selector {

inline constexpr double kMin = 0.1;
inline constexpr double kMax = 100;
inline constexpr double kStep = 0.05;
inline constexpr int kDecimals = 2;
inline constexpr QRgb kButtonColor = 0xFFBABABAu;
inline constexpr QRgb kFieldColor = 0xFFEBEBEBu;

// The value after one step, or nothing when the step would leave the range.
std::optional<double> stepUp(double value);
std::optional<double> stepDown(double value);

enum class InputVerdict { accepted, invalid, outOfRange };
struct TypedInput {
  InputVerdict verdict;
  double value = 0;  // the parsed number when accepted
};
// Reads a typed text: a number in range is accepted; text that is no number
// is invalid ("1..2", ""), a number outside the range is out of range.
TypedInput readTyped(const QString& text);

// The value as the field shows it (two decimals).
QString display(double value);

}  // namespace tixo::widgets::number_selector

class NumberSelector : public QWidget {
  Q_OBJECT
 public:
  using ChangeAction = std::function<void(double)>;

  NumberSelector(ChangeAction onChanged, double initialValue, QWidget* parent = nullptr);

  double value() const { return value_; }
  QLineEdit* field() const { return field_; }
  QPushButton* plusButton() const { return plus_; }
  QPushButton* minusButton() const { return minus_; }

  // One step up / down (nothing when refused).
  void _incrementCounter();
  void _decrementCounter();
  // Applies a submitted text; refused text stays in the field as typed.
  void _onUserInput(const QString& text);

 Q_SIGNALS:
  void valueChanged(double value);

 private:
  void setValue(double value);

  ChangeAction onChanged_;
  double value_;
  QLineEdit* field_;
  QPushButton* plus_;
  QPushButton* minus_;
};
