#pragma once
// MultipleProfile: the composite avatar of a chat room, 50 x 50, made of the
// pictures of up to four members other than the signed-in user. The members
// come from the user pool of the room's group (memberSetupCompletion); the
// layout depends on how many resolved (multipleProfileLayout).

#include "models/model_user.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/tap_gesture.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace tixo::widgets {

enum class MultipleProfileKind {
  single,        // up to two members: the other's picture
  member2build,  // three: two 34-unit tiles
  member3build,  // four: three 28-unit tiles
  member4build,  // five or more: four 24.75-unit tiles
};

struct MultipleProfileTile {
  int otherIndex = 0;  // which of the others it shows
  QRectF rect;
  CornerRadii boxRadii{};
  CornerRadii clipRadii{};
  QColor ground;
};

struct MultipleProfileLayout {
  MultipleProfileKind kind = MultipleProfileKind::single;
  QList<MultipleProfileTile> tiles;  // empty for single
};

// The layout for N resolved members.
MultipleProfileLayout multipleProfileLayout(int resolvedCount);

// Whom a composite avatar shows: the number of member codes the user pool
// of the group resolves (a code "0" is dropped, unknown codes count), and the
// picture addresses of the resolved members other than the signed-in user,
// in order. What MultipleProfile builds from, for lists that paint rows.
struct MultipleProfileMembers {
  int resolved = 0;
  QStringList otherPictures;
};
MultipleProfileMembers multipleProfileMembers(const QString& groupCode, const QStringList& memberCodes);

// The side of the avatar and the single picture's look.
inline constexpr qreal kMultipleProfileSide = 50;
inline constexpr qreal kSingleRadius = 38.4375;
inline constexpr QRgb kSingleBorder = 0xFFBABABAu;
inline constexpr QRgb kTileBorder = 0x30000000u;

}  // namespace tixo::widgets

class MultipleProfile : public QWidget {
  Q_OBJECT
 public:
  MultipleProfile(QString groupCode, QStringList memberCodes, QWidget* parent = nullptr);

  // Refills the resolved members: each member code looked up in the user
  // pool of the group, kept unless the user's code is "0".
  void memberSetupCompletion();

  const QString& groupCode() const { return groupCode_; }
  const QStringList& memberCodes() const { return memberCodes_; }
  const QList<UserPtr>& members() const { return members_; }
  // The picture addresses of the members who are not the signed-in user.
  const QStringList& otherPictures() const { return others_; }
  tixo::widgets::MultipleProfileKind kind() const { return layout_.kind; }
  // The picture widgets, in the layout's tile order (one for single).
  const QList<tixo::widgets::NetworkPictureWidget*>& pictures() const { return pictures_; }

  // A tap on the avatar calls it.
  void setOnTap(std::function<void()> onTap);
  QSize sizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void build();

  QString groupCode_;
  QStringList memberCodes_;
  QList<UserPtr> members_;
  QStringList others_;
  tixo::widgets::MultipleProfileLayout layout_;
  QList<tixo::widgets::NetworkPictureWidget*> pictures_;
  std::function<void()> onTap_;
  tixo::widgets::TapGesture tap_;
};
