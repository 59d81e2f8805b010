#pragma once
// What a member tile shows for a member U seen by the signed-in member M:
// the name and description lines and their colours, and the mark at the
// photo's corner. Teachers see guardians with their children or linked
// members ("홍길동 의 보호자"), or a warning when they have none.

#include "models/model_user.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

namespace tixo::widgets {

enum class TinyUserMark {
  none,
  me,          // M's own tile: the "me" badge on black
  heart,       // U is one of M's related members
  onePerson,   // U has one related member
  twoPersons,  // two
  group,       // three or more
};

struct TinyUserFacts {
  QColor nameColor;
  QColor descriptionColor;
  QString displayName;  // with " - 보호자" or " - <linked_user>" for guardians
  QString description;
  QString nameLine;         // username, or the display name when it is blank
  QString descriptionLine;  // the extra words of the display name, or the description
  TinyUserMark mark = TinyUserMark::none;
  QColor markCircle;
  QColor markIcon;
  bool relatedToMe = false;
  bool isMe = false;
};

// displayName gives a member's display name (getUserNameFromInfomation in
// the screens); uRelations are U's related members and meRelations M's.
TinyUserFacts tinyUserFacts(const User& u, const QList<UserPtr>& uRelations, const User& me,
                            const QList<UserPtr>& meRelations,
                            const std::function<QString(const User&)>& displayName);

// Colours of the tile.
inline constexpr QRgb kTinyNameColor = 0xFF000000u;
inline constexpr QRgb kTinyDescriptionColor = 0xBA000000u;  // black at 73 %
inline constexpr QRgb kTinyGuardianNameColor = 0xFFFF8A00u;
inline constexpr QRgb kTinyWarningColor = 0xFFFF2A20u;

}  // namespace tixo::widgets
