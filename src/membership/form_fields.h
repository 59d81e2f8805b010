#pragma once
// The field look of the membership forms: an outlined, rounded (radius 8),
// lightly filled box with its label above it and, after a failed check, the
// message in red below it. Text fields are one line unless told otherwise;
// numeric ones take digits from the number keyboard on phones. The choice
// field has the same decoration and no selection until one is made. Labels,
// headings and captions are shown in the user's language (looked up in the
// label table; a text it lacks shows as given).

#include "membership/member_form_rules.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tixo::membership {

class FormTextField : public QWidget {
  Q_OBJECT
 public:
  FormTextField(const QString& label, QWidget* parent = nullptr, int lines = 1, bool numeric = false);

  QString text() const;
  void setText(const QString& text);
  void setReadOnly(bool readOnly);
  void setTextColor(const QColor& color);
  void setPlaceholder(const QString& hint);
  // Shows the message below the field, or hides it.
  void setError(const std::optional<QString>& message);
  QString errorText() const;
  QString label() const;
  QLineEdit* lineEdit() const { return line_; }
  QPlainTextEdit* textEdit() const { return block_; }

 Q_SIGNALS:
  void textChanged(const QString& text);

 private:
  QLabel* label_ = nullptr;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* block_ = nullptr;
  QLabel* error_ = nullptr;
};

class FormChoiceField : public QWidget {
  Q_OBJECT
 public:
  FormChoiceField(const QString& label, const QList<member_form::Choice>& items, QWidget* parent = nullptr);

  std::optional<QString> value() const;
  // Selects the entry with that value; none (or an unknown value) clears it.
  void setValue(const std::optional<QString>& value);
  void setItems(const QList<member_form::Choice>& items);
  void setChoiceEnabled(bool enabled);
  void setError(const std::optional<QString>& message);
  QString errorText() const;
  QStringList itemLabels() const;
  QComboBox* combo() const { return combo_; }

 Q_SIGNALS:
  void valueChanged(const std::optional<QString>& value);

 private:
  QLabel* label_ = nullptr;
  QComboBox* combo_ = nullptr;
  QLabel* error_ = nullptr;
  QList<member_form::Choice> items_;
};

// A switch: a rounded track with a knob, blue while on.
class ToggleSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ToggleSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(46, 26); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A row with the label at the left and the switch at its right; the
// optional caption goes under the label in small grey type.
QWidget* switchRow(const QString& label, ToggleSwitch* toggle, QWidget* parent, const QString& caption = {});

// The bold section heading of the forms.
QLabel* formHeading(const QString& text, QWidget* parent, int pixelSize = 16);

}  // namespace tixo::membership
