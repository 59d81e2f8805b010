#pragma once
// Registers the response check screen with the navigator:
//   "LayoutBoxResponseCheckView"  args: "boxcode" (a box of the box pool),
//                                 "treetabs" (receiver-tab labels; the three
//                                 default ones when absent),
//                                 "allowResponseList" (bool)
// The screen closes itself (the navigator's pop) from its menu bar.

namespace tixo::box::box_check {

void installBoxCheckScreens();

}  // namespace tixo::box::box_check
