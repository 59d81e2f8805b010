#pragma once
// The portfolio response view's own rules beside those it shares with the
// fill-in screen (box/answer/box_response_rules.h: the page fit in the
// 1280-unit page space, the wrapping page steps, the shown sketch and its
// address):
//   - shownPage: a reported page beyond the count (or below 1) is page 1;
//   - sketchControls: the controls over the page: "스케치" n while two or
//     more sketches show, "가리기" / "첨삭 보기", and the author line
//     ("나의 스케치" or the author's name; none for author "0");
//   - answersOnClearedCopy: a copy of the answered box whose item values
//     are cleared and then take the answer's entries (an entry belongs to
//     the item whose page index, index and parent index all agree; the
//     first wins), so an item the answer lacks shows empty and the pooled
//     box is never written.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"

#include <QString>

namespace tixo::records::portfolio::portfolio_view {

int shownPage(int reported, int count);

struct SketchControls {
  bool shown = false;         // any control at all
  bool numberButton = false;  // "스케치" n
  QString numberLabel;        // "스케치 " + (index + 1)
  QString toggleLabel;        // "가리기" or "첨삭 보기"
  bool authorLine = false;
  bool authorIsMe = false;
};
SketchControls sketchControls(int count, int index, bool visible, const QString& authorCode,
                              const QString& myCode);

BoxMainPtr answersOnClearedCopy(const BoxMain& pooled, const BoxUserResponse& response);

}  // namespace tixo::records::portfolio::portfolio_view
