/*
 * Lays the stored values of an answer on the item maps of a box. contentsWithAnswers changes a
 * copy of the list it is given and is the base of the other two functions: one turns the resulting
 * maps into item records, the other puts them back into a box copy that the answer is then linked
 * to.
 */
#include "box/answer/box_response_values.h"

#include "box/answer/box_response_rules.h"
#include "foundation/debug_channels.h"

#include <exception>

namespace tixo::box::box_response {

QList<tixo::Json> contentsWithAnswers(const QList<tixo::Json>& contents, const QList<tixo::Json>& entries,
                                      bool clearFirst) {
  QList<tixo::Json> out = contents;
  if (clearFirst) {
    for (tixo::Json& map : out)
      if (map.is_object()) map["value"] = nullptr;
  }
  overrideValues(out, entries);
  return out;
}

QList<MovableBoxDataPtr> itemsWithAnswers(const BoxMain& box, const QList<tixo::Json>& entries,
                                          bool clearFirst) {
  QList<MovableBoxDataPtr> items;
  const QList<tixo::Json> maps = contentsWithAnswers(box.contents, entries, clearFirst);
  items.reserve(maps.size());
  for (const tixo::Json& map : maps) {
    if (!map.is_object()) continue;
    try {
      MovableBoxDataPtr item = MovableBoxData::fromJson(map);
      if (!item) continue;
      // Numbered by the records kept so far, so a skipped map leaves no gap: when the second of
      // three maps is not an object, the third gets index 1.
      item->index = items.size();
      items << item;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("itemsWithAnswers: item map skipped: ") + QString::fromUtf8(e.what()));
    }
  }
  return items;
}

BoxMainPtr openAnswerCopy(const BoxUserResponsePtr& response, bool clearFirst) {
  if (!response) return nullptr;
  BoxMainPtr copy = response->getCopiedParent();
  if (!copy) {
    const BoxMainPtr linked = response->parentBox();
    if (!linked) return nullptr;
    copy = BoxMain::fromJson(linked->toJson());
    copy->responseList = linked->responseList;
    response->setParentBox(copy);
  }
  copy->contents = contentsWithAnswers(copy->contents, response->response, clearFirst);
  return copy;
}

}  // namespace tixo::box::box_response
