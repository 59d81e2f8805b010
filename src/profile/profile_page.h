#pragma once
// VekoProfileView: one member of a group over the whole window: the
// background picture, the profile picture, the name and status text, and a
// panel that slides up over the background with the action row and the
// people related to the member. The logged-in member edits the name, the
// status text and both pictures here; another member's profile offers the
// personal chat, the calls and the block menu.
//
// openUserProfile() (profile_routes.h) pushes it as the navigator's screen
// "VekoProfileView" (ProfileViewArgs); the group list and the chat list open
// the logged-in member's own profile the same way.
//
// A save goes to the server first: the page shows the new values only once
// the server has accepted them (a refusal keeps the old values and the edit
// mode, and says so); a picture whose upload fails stops the save.

#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "profile/profile_routes.h"
#include "profile/profile_rules.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class VekoNavigationBar;
class ProfileFunctionsWidget;
namespace tixo::widgets {
class NetworkPictureWidget;
}

class VekoProfileView : public QWidget {
  Q_OBJECT
 public:
  VekoProfileView(UserPtr user, GroupMainPtr group, RoomMainPtr room, ProfileItemWidgetType profileType,
                  QWidget* parent = nullptr);
  ~VekoProfileView() override;

  // The screen factory; without a group the current group.
  static QWidget* fromArgs(const tixo::routes::ProfileViewArgs& args);

  const UserPtr& user() const { return user_; }
  const GroupMainPtr& group() const { return group_; }
  ProfileItemWidgetType profileType() const { return profileType_; }
  bool isMe() const;
  bool isEditMode() const { return editMode_; }
  bool isBusy() const { return busy_; }
  const tixo::profile::profile_rules::PanelState& panel() const { return panel_; }
  double bottomReserve() const { return bottomReserve_; }
  const QList<tixo::profile::profile_rules::RelationRow>& relationRows() const { return relations_; }
  QWidget* panelWidget() const { return panelWidget_; }
  ProfileFunctionsWidget* actionRow() const { return actions_; }
  VekoNavigationBar* topBar() const { return bar_; }
  QLineEdit* nameField() const { return nameField_; }
  QPlainTextEdit* descriptionField() const { return descriptionField_; }
  QLabel* nameNotice() const { return nameNotice_; }
  // What the page shows of the member now.
  QString shownName() const;
  QString shownDescription() const;

  // --- operations (the buttons run them) ---
  void onTapEdit();
  // Stores a picked picture (tests hand a file in; the buttons ask the
  // desktop chooser).
  void setPickedProfileImage(const QString& path);
  void setPickedBackgroundImage(const QString& path);
  // The check button: completes when the save has ended; true when the
  // server accepted it.
  QCoro::Task<bool> save();
  // The menu button of another member's profile.
  QCoro::Task<> openBlockMenu();
  // One vertical drag update (dy and its primary delta, positive down).
  void dragBy(double dy, double primaryDelta);
  void close();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void build();
  void layoutParts();
  QWidget* buildProfileItem();
  QWidget* buildPanel();
  void onTapProfileImage();
  void onTapBackgroundImage();
  void openImage(bool background);
  QCoro::Task<> pick(bool background);
  void refreshBackground();

  UserPtr user_;
  GroupMainPtr group_;
  RoomMainPtr room_;
  ProfileItemWidgetType profileType_;

  bool editMode_ = false;
  bool busy_ = false;
  std::optional<QString> editedName_;
  std::optional<QString> editedDescription_;
  QString pickedProfileImage_;
  QString pickedBackgroundImage_;
  tixo::profile::profile_rules::PanelState panel_;
  double bottomReserve_ = tixo::profile::profile_rules::kBottomReserveBase;
  double dragScale_ = 1;
  QList<tixo::profile::profile_rules::RelationRow> relations_;

  tixo::widgets::NetworkPictureWidget* background_ = nullptr;
  QWidget* dim_ = nullptr;
  VekoNavigationBar* bar_ = nullptr;
  QWidget* item_ = nullptr;
  QToolButton* backgroundButton_ = nullptr;
  QWidget* panelWidget_ = nullptr;
  ProfileFunctionsWidget* actions_ = nullptr;
  QLineEdit* nameField_ = nullptr;
  QPlainTextEdit* descriptionField_ = nullptr;
  QLabel* nameNotice_ = nullptr;

  std::optional<QPointF> pressAt_;
  QPointF lastDragAt_;
  bool dragged_ = false;
};

namespace tixo::profile::profile_page {

// The media items the profile's pictures open in the viewer: the picture's
// address (the default asset when empty) and the member's thumbnail.
tixo::Json pictureItem(const User& user, bool background);

}  // namespace tixo::profile::profile_page
