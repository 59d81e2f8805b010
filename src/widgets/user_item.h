#pragma once
// vekoTinyUserItem: the small member tile of member grids: a rounded photo
// with a relation mark at its corner, the name and one description line. A
// tap opens the member's profile (user_item_hooks::openUserProfile).

#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "widgets/tap_gesture.h"
#include "widgets/user_item_facts.h"

#include <QList>
#include <QWidget>

namespace tixo::widgets {
class NetworkPictureWidget;
class TextLines;
}  // namespace tixo::widgets

class VekoTinyUserItem : public QWidget {
  Q_OBJECT
 public:
  // screenWidth is S of the tile's sizes (its context's window width).
  VekoTinyUserItem(VekoChatDataPtr chatData, UserPtr user, const tixo::widgets::TinyUserFacts& facts,
                   qreal screenWidth, QWidget* parent = nullptr);

  const tixo::widgets::TinyUserFacts& facts() const { return facts_; }
  const UserPtr& user() const { return user_; }
  tixo::widgets::NetworkPictureWidget* photo() const { return photo_; }
  tixo::widgets::TextLines* nameLine() const { return name_; }
  tixo::widgets::TextLines* descriptionLine() const { return description_; }
  // The photo's side: 0.12 x S.
  static qreal photoSide(qreal screenWidth);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  VekoChatDataPtr chatData_;
  UserPtr user_;
  tixo::widgets::TinyUserFacts facts_;
  tixo::widgets::NetworkPictureWidget* photo_ = nullptr;
  tixo::widgets::TextLines* name_ = nullptr;
  tixo::widgets::TextLines* description_ = nullptr;
  tixo::widgets::TapGesture tap_;
};

namespace tixo::widgets::lib_veko_ui {
// The tile of users[index] for the chat data's room, as the signed-in member
// sees it. Null when index is outside the list.
VekoTinyUserItem* vekoTinyUserItem(QWidget* context, VekoChatDataPtr chatData, const QList<UserPtr>& users,
                                   int index, QWidget* parent = nullptr);
}  // namespace tixo::widgets::lib_veko_ui
