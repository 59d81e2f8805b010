#pragma once
// VekoUserProfileCard: the card of the signed-in user at the head of the
// group list and the chat lists: texts on the right, right-aligned, and the
// 58-unit avatar at the right edge. A tap runs the card's action; a double
// tap on the texts opens the user's memo room (onTapConversation). Staff see
// a dot on the avatar that is red while the socket is connected.

#include <QString>
#include <QWidget>

#include <functional>

class CommonProfileThumbImage;
class QLabel;

namespace tixo {
class Timer;
}
namespace tixo::widgets {
class TextLines;
}

namespace tixo::widgets::profile_card {
// Each text column is (available − 100) wide above 100, else 100.
qreal textColumnWidth(qreal available);
}  // namespace tixo::widgets::profile_card

class VekoUserProfileCard : public QWidget {
  Q_OBJECT
 public:
  VekoUserProfileCard(QString title, QString description, QString imageReference, std::function<void()> onTap,
                      QWidget* parent = nullptr);

  tixo::widgets::TextLines* titleLine() const { return title_; }
  tixo::widgets::TextLines* descriptionLine() const { return description_; }
  CommonProfileThumbImage* avatar() const { return avatar_; }
  QWidget* texts() const { return texts_; }
  // The staff dot, or null for other users.
  QWidget* staffDot() const { return dot_; }
  // The dot's colour now (red connected, grey otherwise).
  QColor staffDotColor() const;

  // The conversation action a double tap runs; the default is
  // profile_card::onTapConversation (tests put a recorder here).
  void setConversationAction(std::function<void()> action);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void runTap();

  std::function<void()> onTap_;
  std::function<void()> conversation_;
  tixo::widgets::TextLines* title_ = nullptr;
  tixo::widgets::TextLines* description_ = nullptr;
  QWidget* texts_ = nullptr;
  CommonProfileThumbImage* avatar_ = nullptr;
  QWidget* dot_ = nullptr;
  tixo::Timer* singleTap_ = nullptr;
};
