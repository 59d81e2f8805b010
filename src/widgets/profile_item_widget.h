#pragma once
// A user's picture, name and status text in a centred block, white on a dark
// ground: the profile page's head and the call screen's party.

#include "models/model_user.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace tixo::widgets {
class NetworkPictureWidget;
class TextLines;
}  // namespace tixo::widgets

// From where a profile was opened. Only identity is compared.
enum class ProfileItemWidgetType { home_userprofile, chatlist_userprofile, group_userprofile };

class ProfileItemWidget : public QWidget {
  Q_OBJECT
 public:
  // imageAddress "" shows the default picture; onTapImage may be empty.
  ProfileItemWidget(UserPtr user, ProfileItemWidgetType type, bool flag, QString imageAddress,
                    std::function<void()> onTapImage, QWidget* parent = nullptr);

  // The status text as taken when the block was made.
  const QString& shownStatus() const { return status_; }
  tixo::widgets::TextLines* nameLine() const { return name_; }
  tixo::widgets::TextLines* statusLine() const { return statusLine_; }
  tixo::widgets::NetworkPictureWidget* picture() const { return picture_; }

 private:
  QString status_;
  tixo::widgets::NetworkPictureWidget* picture_ = nullptr;
  tixo::widgets::TextLines* name_ = nullptr;
  tixo::widgets::TextLines* statusLine_ = nullptr;
};

namespace tixo::widgets::profile_widgets {

// The profile picture box of the page and the block: 100 x 100, corners of
// 41 / 0.96, a grey border at half opacity, cover fit.
tixo::widgets::NetworkPictureWidget* profilePicture(QWidget* parent);

}  // namespace tixo::widgets::profile_widgets
