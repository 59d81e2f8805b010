#pragma once
// Which parts a list card shows at a given width: the rules of the card's
// row, apart from the widgets, so that lists and tests can reason about them.

#include "models/model_veko_list_card_model.h"

#include <QString>

namespace tixo::widgets {

struct ListCardFacts {
  VekoListCardType type = VekoListCardType::groupitem;
  qreal width = 0;  // the width available to the card
  int memberCount = 0;
  bool hasRoom = false;  // roomInfo given
  QString roomType;      // the room's roomtype ("" without a room)
  QString privateType;   // the room's private kind ("" without a room)
  bool hasOverrideImage = false;
  int badge = 1;
};

enum class ListCardBadgeArea {
  none,       // useritem, selectitem
  column,     // the 64-wide column: time text (not for groups), 8 blank, badge
  badgeOnly,  // narrow cards: the badge alone, centred
};

struct ListCardLayout {
  bool collage = false;             // the member collage instead of one thumbnail
  bool memberCountBox = false;      // the 24 x 35 member-count box
  bool gapBeforeBadgeArea = false;  // the 10-wide blank of wide non-group cards
  ListCardBadgeArea badgeArea = ListCardBadgeArea::none;
  bool timeText = false;    // the time text above the badge
  bool badgeBlank = false;  // an 18 x 16 blank instead of the badge
};

// Width thresholds of the card (strictly above each).
inline constexpr qreal kListCardWideWidth = 280;         // member-count box and the blank before the badge
inline constexpr qreal kListCardBadgeColumnWidth = 256;  // the time column

ListCardLayout listCardLayout(const ListCardFacts& facts);

}  // namespace tixo::widgets
