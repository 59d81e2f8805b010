#pragma once
// The pieces of the profile page's sliding panel and the profile block other
// screens show:
//
//   ProfileFunctionsWidget     the action row (chat or own room, edit, voice
//                              and video call), white on the dark panel
//   UserRelationProfileWidget  one related person: avatar (a star for the
//                              homeroom teacher), name, second line and the
//                              message and call buttons
//
// The centred block of a user's picture, name and status text
// (ProfileItemWidget) is shared with the call screen: widgets/profile_item_widget.h.
// The call entries follow the socket service: dimmed while a call is on.

#include "models/model_user.h"
#include "profile/profile_rules.h"
#include "widgets/profile_item_widget.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;
namespace tixo::widgets {
class NetworkPictureWidget;
class TextLines;
}  // namespace tixo::widgets

// Opacity of a call entry while a call is on.
inline constexpr double kCallingOpacity = 0.333;

class ProfileFunctionsWidget : public QWidget {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void()> onTapLocker;  // held; no entry runs it
    std::function<void()> onTapEdit;
    std::function<void()> onTapConversation;
    std::function<void()> onTapTeethTalk;
    std::function<void()> onTapFaceTalk;
  };
  ProfileFunctionsWidget(UserPtr user, ProfileItemWidgetType profileType, bool inPersonalRoom,
                         Handlers handlers, QWidget* parent = nullptr);

  const QList<tixo::profile::profile_rules::ActionEntry>& entries() const { return entries_; }
  // The entry's button (object name "profile_action_<n>"), or null.
  QToolButton* button(tixo::profile::profile_rules::ActionEntry entry) const;

 private:
  void refreshCalling();
  QList<tixo::profile::profile_rules::ActionEntry> entries_;
  QList<QToolButton*> buttons_;
  Handlers handlers_;
};

class UserRelationProfileWidget : public QWidget {
  Q_OBJECT
 public:
  UserRelationProfileWidget(tixo::profile::profile_rules::RelationRow row, ProfileItemWidgetType profileType,
                            QWidget* parent = nullptr);

  const tixo::profile::profile_rules::RelationRow& row() const { return row_; }
  bool hasStar() const { return row_.isHomeroomTeacher; }
  // The buttons: message always, the calls as the current group allows.
  QStringList buttonNames() const;
  QToolButton* button(const QString& name) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  tixo::profile::profile_rules::RelationRow row_;
  ProfileItemWidgetType profileType_;
  tixo::widgets::NetworkPictureWidget* avatar_ = nullptr;
  QList<QToolButton*> buttons_;
};

namespace tixo::widgets::profile_widgets {

// A white icon button with a label under it (the action row's entries).
QToolButton* labelledIconButton(const QString& icon, const QString& label, QWidget* parent);

}  // namespace tixo::widgets::profile_widgets
