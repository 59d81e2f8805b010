/*
 * Maps the facts about one card to the parts it shows, in a single pass without state or side
 * effects, so equal facts give equal layouts.
 */
#include "widgets/list_card_layout.h"

namespace tixo::widgets {

namespace {
// Rooms of this many members or more show the member collage.
constexpr int kCollageMembers = 3;
}  // namespace

ListCardLayout listCardLayout(const ListCardFacts& f) {
  ListCardLayout out;
  const bool single =
      f.memberCount < kCollageMembers || f.roomType == QLatin1String("1") || f.hasOverrideImage;
  out.collage = !single;

  // Both width limits are strict: a chat item 280 wide is not wide and has no gap, but is above
  // 256 and keeps the time column.
  const bool wide = f.width > kListCardWideWidth;
  const bool isMulti = f.type == VekoListCardType::multichatitem;
  const bool notOwnOrOneToOne = f.privateType != QLatin1String("1") && f.privateType != QLatin1String("3");
  out.memberCountBox = f.hasRoom && wide && (isMulti || notOwnOrOneToOne);
  out.gapBeforeBadgeArea = wide && f.type != VekoListCardType::groupitem;

  const bool hasBadge = f.type == VekoListCardType::groupitem || f.type == VekoListCardType::chatitem ||
                        f.type == VekoListCardType::multichatitem;
  if (hasBadge) {
    if (f.width > kListCardBadgeColumnWidth) {
      out.badgeArea = ListCardBadgeArea::column;
      out.timeText = f.type != VekoListCardType::groupitem;
    } else {
      out.badgeArea = ListCardBadgeArea::badgeOnly;
    }
    // Set only where a badge area exists; a count of 0 becomes a blank.
    out.badgeBlank = f.badge < 1;
  }
  return out;
}

}  // namespace tixo::widgets
