#pragma once
// Small pieces the account pages share: the header band, the password field
// with its show/hide button, the terms and privacy links, and the label and
// border colours of a confirmation field.

#include <QLineEdit>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace tixo::accounts::signup_widgets {

// The header band across the page (height in units).
QWidget* headerBand(int height, QWidget* parent);

// The small icon buttons at the end of an entry, drawn from our own icons
// (never from font glyphs, which may be missing): the icon of that name in
// that colour, 20 units.
void setFieldIcon(QToolButton* button, const QString& name, QRgb color);
// The clear button of an entry: a grey cancel icon.
QToolButton* clearButton(QWidget* parent);

// A password entry shown as "•" until its eye button is pressed; with
// withClear, a clear button while it holds text.
class PasswordField : public QWidget {
  Q_OBJECT
 public:
  PasswordField(const QString& label, bool withClear, QWidget* parent = nullptr);
  QLineEdit* edit() const { return edit_; }
  QString text() const { return edit_->text(); }
  bool entryHidden() const { return edit_->echoMode() == QLineEdit::Password; }
  QToolButton* eyeButton() const { return eye_; }
  // Colours the label and the 2-unit border (green or red), or plain.
  void setMatchColour(std::optional<QRgb> colour);
  QString labelText() const;

 Q_SIGNALS:
  void edited();

 private:
  QLineEdit* edit_;
  QToolButton* eye_;
  QLabel* label_;
};

// "서비스 이용약관" · "개인정보 처리방침": they open TermsOfServicePage and
// TermsOfServicePage2.
QWidget* policyLinks(QWidget* parent);

// The screens the links open.

}  // namespace tixo::accounts::signup_widgets
