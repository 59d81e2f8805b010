#pragma once
// The dialogs, sheets and snack bars of the membership screens.
//
// A choice dialog shows a title, a text and its buttons and answers the index
// of the pressed button, or -1 when it was closed another way; it is a layer
// in the window (widgets/dialog_layer.h). A notice is a choice with one
// button. Screen tests may install a presenter that records the requests and
// answers for the user; walks press the shipped dialog's buttons.
//
// A bottom sheet covers its window with a dim layer and holds one content
// widget in a white panel at the bottom, up to a share of the window's height;
// a tap on the dim layer closes it without a value.
//
// Snack bars are short texts over the bottom of the screen; every text shown
// is also kept in snackTexts() for tests.

#include "foundation/clock.h"
#include "foundation/json.h"
#include "membership/one_shot.h"
#include "widgets/navigator.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tixo::membership {

struct ChoiceRequest {
  QString title;  // empty: no title line
  QString text;
  QStringList buttons;
  int defaultIndex = -1;    // the highlighted button
  bool dismissible = true;  // Escape closes it (-1)
  QString name;             // object name of the dialog (for screenshots)
};

using ChoicePresenter =
    std::function<void(QWidget* context, const ChoiceRequest& request, std::function<void(int)> answer)>;
// An empty presenter restores the dialog.
void setChoicePresenter(ChoicePresenter presenter);

// The title, text and buttons are looked up in the label table (a key or a
// fixed Korean text), so the presenter and the dialog get them in the user's
// language.
QCoro::Task<int> askChoice(QWidget* context, ChoiceRequest request);
// One "확인" button; completes when it is closed.
QCoro::Task<> showNotice(QWidget* context, QString title, QString text);

// Takes a replaced part out of its screen at once (so that look-ups of its
// children find the new part) and deletes it from the event loop; the part
// may be the sender of the event being handled.
void retireWidget(QWidget* widget);

// Opens the named screen on the navigator and completes when it is gone (at
// once for navigators that show no widgets).
QCoro::Task<> openPageAndWait(tixo::shell::ScreenRequest screen);

// The snack bar: the text for `duration` over the bottom of the screen.
void showSnackBar(QWidget* context, const QString& text, tixo::Millis duration = tixo::Millis(4000));
QStringList& snackTexts();

class BottomSheet : public QWidget {
  Q_OBJECT
 public:
  // Opens over context's window with `content` (the sheet takes it) at most
  // heightShare of the window's height. A content that deletes itself
  // dismisses the sheet.
  static BottomSheet* open(QWidget* context, QWidget* content, qreal heightShare = 0.95);
  ~BottomSheet() override;

  // Closes with a value (the content's submit) or without (dismissed).
  void finish(std::optional<tixo::Json> value);
  QCoro::Task<std::optional<tixo::Json>> result() const { return result_.wait(); }
  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  BottomSheet(QWidget* window, QWidget* content, qreal heightShare);
  void place();

  QWidget* panel_ = nullptr;
  QPointer<QWidget> content_;
  qreal share_;
  OneShot<std::optional<tixo::Json>> result_;
};

}  // namespace tixo::membership
