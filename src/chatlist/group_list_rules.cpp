#include "chatlist/group_list_rules.h"

#include "foundation/json.h"
#include "foundation/labels.h"
#include "models/model_chat_message.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <algorithm>
#include <cmath>

namespace tixo::chatlist::group_list {

namespace {

// A code that is a whole number, else 0 (temporary and empty codes rank
// lowest, as groups without messages do).
qint64 wholeNumberOr0(const QString& code) {
  bool ok = false;
  const qint64 value = code.toLongLong(&ok);
  return ok ? value : 0;
}

// Nominal card widths: cells of about 200 units, at least two columns.
constexpr qreal kCellTarget = 200;
constexpr int kMinColumns = 2;
// Side space of the two-column grid, and of wider grids per column plus fixed.
constexpr qreal kNarrowMargin = 42;
constexpr qreal kMarginPerColumn = 5;
constexpr qreal kMarginBase = 37;
// What each column needs at least, with the row's 10-unit gaps and 32-unit ends.
constexpr qreal kMinCardWidth = 175;
constexpr qreal kGap = 10;
constexpr qreal kEnds = 32;

}  // namespace

qint64 newestMessageKey(const QString& groupCode, const QList<VekoChatDataPtr>& allRooms) {
  qint64 key = 0;
  for (const VekoChatDataPtr& chat : allRooms) {
    if (!chat || chat->groupCode != groupCode) continue;
    const RoomMainPtr& room = chat->storedRoomInfo();
    if (room && room->isDeleted) continue;
    const ChatMessagePtr last = chat->getRecentMesage();
    if (!last) continue;
    key = std::max(key, wholeNumberOr0(last->code));
  }
  return key;
}

QList<GroupMainPtr> orderGroups(const QList<GroupMainPtr>& groups, const QList<VekoChatDataPtr>& allRooms) {
  struct Keyed {
    qint64 key;
    GroupMainPtr group;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(size_t(groups.size()));
  for (const GroupMainPtr& g : groups) {
    if (!g) continue;
    keyed.push_back({newestMessageKey(g->groupCode, allRooms), g});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
  QList<GroupMainPtr> out;
  for (const Keyed& k : keyed)
    if (k.group->groupCode != QStringLiteral("0")) out << k.group;
  return out;
}

qreal nominalCardWidth(qreal w) {
  const int c = std::max(kMinColumns, int(std::floor(w / kCellTarget)));
  const qreal m = c < 3 ? kNarrowMargin : kMarginPerColumn * c + kMarginBase;
  qreal nominal = (w - m) / c;
  const qreal shortfall = w - kGap * (c - 1) - kEnds - kMinCardWidth * c;
  if (shortfall < 0) nominal += shortfall / c;
  return nominal;
}

GroupMainPtr makeEmptyGroup() {
  return GroupMain::fromJson(tixo::Json{
      {"groupcode", "0"}, {"groupname", ""}, {"groupdesc", ""}, {"groupimage", ""}, {"groupadmin", ""}});
}

GroupMainPtr makeAddGroupCard() {
  return std::make_shared<GroupMain>(
      QString::fromLatin1(kAddGroupCode), getLocalizedLabel(QStringLiteral("add_veko_and_invite_code")),
      getLocalizedLabel(QStringLiteral("veko_copy")),
      models::model_user::imageAddress(QStringLiteral("user"), QStringLiteral("default")), false, false);
}

}  // namespace tixo::chatlist::group_list
