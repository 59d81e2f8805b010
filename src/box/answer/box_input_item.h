#pragma once
// BoxInputItem_static: the fill-in control of one input item on a box page.
// The page layer makes one per top-level item of the shown page while the
// box holder is in preview mode (the response view, the check view, the
// editors' preview) and on the check view's approval layer; a radio or
// approval item makes one more per child inside itself.
//
// The control sits at the item's place on the shown page (px x scale plus
// the page offset) at its scaled size, draws the item's frame, and lets the
// user give the answer when it is editable: text, number and phone fields
// (filtered and formatted as typed), a check mark, a list choice, a day from
// the month calendar, the format value form, the signature pad. Answers go
// into the item records of BOX_INTERFACE_PROVIDER; the hosting screens read
// them from there. The control follows the holder: on each notification it
// takes the current record of its index and redraws.

#include "box/model/box_answer_layout.h"
#include "box/model/movable_box_model.h"
#include "state/box_interface_provider.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class BoxInputItem_static : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    bool isEditable = false;
    bool isResponseEditMode = false;
    bool isReviewMode = false;
    int approvalOrder = -1;  // the slot the current approver may sign
    QPointF pageOffset;      // top-left corner of the shown page
    QPointF pageSize;        // shown page width and height (carried)
    double scale = 1.0;      // shown page width / 1280
  };

  BoxInputItem_static(Options options, MovableBoxDataPtr item, QWidget* parent = nullptr);
  ~BoxInputItem_static() override;

  const MovableBoxDataPtr& item() const { return item_; }
  const Options& options() const { return options_; }
  double fontSize() const { return fontSize_; }
  // The controls inside, for hosts and tests (null when the kind has none).
  const QList<BoxInputItem_static*>& children() const { return children_; }
  QLineEdit* lineField() const { return line_; }
  QPlainTextEdit* textField() const { return text_; }
  QComboBox* listField() const { return list_; }
  // The choices the list offers now.
  QStringList listChoiceNames() const;
  // The text the control shows for a format, list, date or signature item.
  QString shownText() const;
  // Where the answer's text stands in the control (its own coordinates):
  // the answers' layout rule at the control's scale (box_answer_layout).
  QRectF answerTextRoom() const;
  // The sheet or dialog a tap opened and that is still shown.
  QDialog* openDialog() const { return dialog_; }

  // Takes the current record of the item's index, recomputes its kind's
  // flags and side effects and redraws (the page layer's rebuild).
  void refresh();
  // Moves and scales the control and its children to another page offset
  // and scale (the page zoomed or panned), keeping its fields, their text
  // and their focus.
  void setPlacement(QPointF pageOffset, QPointF pageSize, double scale);
  // A tap on the control, as the pointer gives it.
  void tap();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void placeSelf();
  void buildContent();
  void rebuildChildren();
  void syncFields();
  void onTextEdited();
  void openDateSheet();
  void openSignature();
  QRectF contentRect() const;
  tixo::box::model::box_answer_layout::AnswerText answerLayout() const;
  void placeTextField();
  void paintFrame(QPainter& p) const;
  void paintContent(QPainter& p);

  Options options_;
  MovableBoxDataPtr item_;
  double fontSize_ = 12;
  QDateTime pickerDate_;  // the calendar opens at the day the control was made
  std::optional<QString> signatureSvg_;
  QImage signatureImage_;
  QString signatureImageSource_;
  QList<BoxInputItem_static*> children_;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QComboBox* list_ = nullptr;
  QStringList listNames_;
  QPointer<QDialog> dialog_;
  bool pressed_ = false;
  bool syncing_ = false;
};
