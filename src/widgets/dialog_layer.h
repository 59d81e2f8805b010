#pragma once
// The program's dialogs as layers inside the window: a dimmed ground over
// the whole window and a white card on it, in the middle (a dialog) or at
// the bottom (a sheet). A layer is a child of the window it stands in,
// never a window of its own and never translucent; it follows the window's
// size and takes the taps and keys meant for the screen under it.
//
// A layer is shown and awaited through askDialog (widgets/dialog_answer.h);
// its buttons end it with done(index). Escape (and, for a sheet, a tap on
// the ground) ends it only when a cancel answer is set: a dialog that the
// user must answer has none.
//
// askMessage is the common dialog: a title (an icon before it if asked), a
// text (wrapped, or its lines kept whole), an optional widget between them
// (a card preview, say) and a row of buttons. Its title, text
// and button labels are shown in the user's language: each is looked up in
// the label table (a text the table lacks shows as given), so callers may
// pass keys or the fixed Korean texts the table holds.

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tixo::widgets {

class DialogLayer : public QDialog {
  Q_OBJECT
 public:
  enum class Placement { centre, bottom };

  // In the window of `context` (dialogWindowFor); a layer without a window
  // is never shown and askDialog answers kNoAnswer once it is destroyed.
  explicit DialogLayer(QWidget* context, Placement placement = Placement::centre);

  QWidget* card() const { return card_; }
  // The card's width at most (the window's width less the margins caps it).
  void setCardWidth(int width);
  // The card takes the window's whole height less `topGap` (a sheet holding
  // a list); by default it is as tall as its content.
  void setFullHeight(int topGap);
  // What Escape (and a tap on a sheet's ground) answers; unset, only the
  // layer's own buttons end it.
  void setCancelAnswer(std::optional<int> answer) { cancelAnswer_ = answer; }
  std::optional<int> cancelAnswer() const { return cancelAnswer_; }

  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();
  // Keeps the window's layers above everything else in it, the newest on
  // top: a screen that builds new parts under an open layer would put them
  // over it.
  void restack();

  Placement placement_;
  QPointer<QWidget> window_;
  QWidget* card_ = nullptr;
  int cardWidth_;
  int fullHeightGap_ = -1;
  std::optional<int> cancelAnswer_;
  quint64 order_ = 0;
  bool restackPosted_ = false;
};

struct MessageRequest {
  QString title;
  QString text;
  // Left to right; the answer is the pressed button's index.
  QStringList buttons;
  // The default button (Enter presses it); unset, the last one.
  std::optional<int> defaultButton;
  // A widget between the title and the text, made with the card as parent.
  std::function<QWidget*(QWidget* parent)> content;
  // An icon before the title (a warning sign), on the title's first line.
  QPixmap titleIcon;
  // Off: every line of the text stays whole; the card widens to the
  // longest (within the window), and a window narrower still lets the
  // text scroll sideways instead of cutting it.
  bool wrapText = true;
  // Escape's answer; unset, only the buttons close the dialog.
  std::optional<int> cancelAnswer;
  // The layer's object name (tests and style sheets find it by it).
  QString name;
};

// The message dialog as a layer in the window of `context`.
class MessageDialog : public DialogLayer {
  Q_OBJECT
 public:
  MessageDialog(QWidget* context, const MessageRequest& request);
};

// Shows the message dialog and waits for the pressed button's index
// (kNoAnswer when it went away unanswered).
QCoro::Task<int> askMessage(QWidget* context, MessageRequest request);
// One "확인" (the "ok" label, or `button`); completes when it closes.
QCoro::Task<> showMessage(QWidget* context, QString title, QString text, QString button = QString());

}  // namespace tixo::widgets
