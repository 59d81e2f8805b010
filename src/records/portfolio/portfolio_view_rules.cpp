/*
 * Pure rules for the page and the sketch controls of an opened answer: plain values go in and
 * values or a fresh box come out, with no widget touched.
 */
#include "records/portfolio/portfolio_view_rules.h"

#include "box/answer/box_response_values.h"
#include "foundation/labels.h"

namespace tixo::records::portfolio::portfolio_view {

// With a count of 3, page 3 stays 3 while 0 and 4 both give 1; a count of 0 gives 1 for whatever
// was reported.
int shownPage(int reported, int count) { return reported < 1 || reported > count ? 1 : reported; }

SketchControls sketchControls(int count, int index, bool visible, const QString& authorCode,
                              const QString& myCode) {
  SketchControls c;
  // No sketch or no current one: every field keeps its default, so shown is false.
  if (count <= 0 || index < 0) return c;
  c.shown = true;
  c.numberButton = count >= 2 && visible;
  c.numberLabel = getLocalizedLabel(QStringLiteral("sketch")) + QLatin1Char(' ') + QString::number(index + 1);
  c.toggleLabel = getLocalizedLabel(visible ? QStringLiteral("hide") : QStringLiteral("view_sketch"));
  c.authorLine = visible && !authorCode.isEmpty() && authorCode != QLatin1String("0");
  c.authorIsMe = c.authorLine && authorCode == myCode;
  return c;
}

BoxMainPtr answersOnClearedCopy(const BoxMain& pooled, const BoxUserResponse& response) {
  // The JSON round trip makes a separate box, so the writes below stay off the pooled one.
  BoxMainPtr copy = BoxMain::fromJson(pooled.toJson());
  if (!copy) return nullptr;
  copy->responseList = pooled.responseList;
  copy->contents = box::box_response::contentsWithAnswers(pooled.contents, response.response, true);
  return copy;
}

}  // namespace tixo::records::portfolio::portfolio_view
