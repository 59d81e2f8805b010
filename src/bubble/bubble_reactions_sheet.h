#pragma once
// The reaction sheet: a tap on a bubble's reactions pill opens it from the
// bottom of the room's window. It lists one expandable section per symbol
// the pill shows (all open at first): the symbol, "n명" when more than one
// member reacted, and one line per member with the profile picture and the
// display name; the logged-in user's own line ends with a "취소" button that
// takes the reaction back. A take-back the server stored closes the sheet;
// a refused one leaves it open.
//
// It is a layer inside the window (a dimmed ground and a card with round
// top corners), not a window of its own; the card's grip drags its height
// between 30 % and 90 % of the window. A tap on the dimmed ground closes it.

#include "models/model_chat_message.h"
#include "models/model_emotion.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QPushButton;
class QScrollArea;

namespace tixo::bubble {

class ReactionSheet : public QWidget {
  Q_OBJECT
 public:
  // Opens the sheet for the message over the window of `over`; null when
  // the pill shows nothing.
  static ReactionSheet* open(QWidget* over, ChatMessagePtr message, const QList<EmotionGroup>& summary);
  // The sheet that is open now, or null.
  static ReactionSheet* current();
  ~ReactionSheet() override;

  const ChatMessagePtr& message() const { return message_; }
  // The symbols of the sections, in order.
  QStringList sections() const;
  // The members' codes listed under a symbol.
  QStringList membersOf(const QString& expression) const;
  // The own line's "취소" of a symbol, or null (other members' lines have none).
  QPushButton* cancelButton(const QString& expression) const;
  // Folds or unfolds a section as a tap on its title does.
  void toggleSection(const QString& expression);
  bool isSectionOpen(const QString& expression) const;

  // The card's height as a fraction of the window (0.3 .. 0.9).
  double heightFraction() const { return fraction_; }
  void setHeightFraction(double fraction);

  void close();

 Q_SIGNALS:
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ReactionSheet(QWidget* window, ChatMessagePtr message);
  void build(const QList<EmotionGroup>& groups);
  void place();
  QCoro::Task<> takeBack(QString expression);

  struct Section {
    QString expression;
    QWidget* title = nullptr;
    QWidget* body = nullptr;
    QStringList members;
    QPushButton* cancel = nullptr;
  };
  ChatMessagePtr message_;
  QWidget* card_ = nullptr;
  QWidget* grip_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QList<Section> sections_;
  double fraction_ = 0.5;
  bool dragging_ = false;
  bool busy_ = false;
  bool closing_ = false;
};

}  // namespace tixo::bubble
