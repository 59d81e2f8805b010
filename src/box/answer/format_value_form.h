#pragma once
// DynamicForm_For_FromatInputItems: the small form a "format" item opens
// while a box is filled in: one field per format entry (labelled with the
// entry's name) and a live preview of the item's format code with the
// placeholders "${value1}", "${value2}", ... filled in. Every typed
// character already goes into the entry's value in the box holder; saving
// writes the filled-in code as the item's value (none when every field is
// empty). Cancelling keeps the typed entry values but no formatted value.

#include "box/model/movable_box_model.h"
#include "foundation/json.h"
#include "state/box_interface_provider.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tixo::box::box_format {

struct FormattedText {
  QString preview;  // the code with field i's text in place of "${value<i+1>}"
  QString joined;   // every field's text joined without separator
};
// Each placeholder is replaced in turn on the result of the one before, so a
// field may itself hold a later placeholder.
FormattedText formatWithTexts(const QString& code, const QStringList& texts);

}  // namespace tixo::box::box_format

class DynamicForm_For_FromatInputItems : public QWidget {
  Q_OBJECT
 public:
  // map: the item's stored form; a map that does not read as an item gives
  // a form with no fields, whose save writes nothing.
  explicit DynamicForm_For_FromatInputItems(tixo::Json map, QWidget* parent = nullptr);
  ~DynamicForm_For_FromatInputItems() override;

  // Shows the form for the item over the context's window as a modal dialog
  // that only its buttons close; returns the dialog (deleted on closing).
  static QDialog* open(QWidget* context, const MovableBoxData& item);

  const QList<QLineEdit*>& fields() const { return fields_; }
  QString previewText() const;
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }
  // Computes the preview; with isResult also writes the item's value.
  void generateFormattedString(bool isResult = false);

 Q_SIGNALS:
  void closeRequested();

 private:
  void buildFormFields();
  void onFieldEdited(qsizetype i, const QString& text);

  tixo::Json map_;
  MovableBoxDataPtr item_;  // none when the map did not read
  QList<QLineEdit*> fields_;
  QString preview_;
  QString joined_;
  QLabel* previewLabel_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* save_ = nullptr;
};
