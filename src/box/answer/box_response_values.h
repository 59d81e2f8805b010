#pragma once
// A stored answer laid on the items of its box: what the fill-in screen
// shows when it opens a received answer, and what the check screen shows
// when a reviewer opens one. Both work on a private copy of the box (never
// the pooled record), so one answer's values never leak into another
// screen or into another receiver's answer.
//
// An entry belongs to the item whose "pageindex", "index" and
// "parentindex" all equal its own (box_response::entryMatches); the first
// matching entry wins.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "box/model/movable_box_model.h"
#include "foundation/json.h"

#include <QList>

namespace tixo::box::box_response {

// The box's item maps with the entries' values laid on them. With
// clearFirst every value is null before the entries are laid, so an item
// the answer does not hold shows empty instead of a value left by whatever
// was laid before (the check screen, stepping from answer to answer).
QList<tixo::Json> contentsWithAnswers(const QList<tixo::Json>& contents, const QList<tixo::Json>& entries,
                                      bool clearFirst = false);

// The item records of the box's item maps (list order; each record's index
// its position, as the box holder numbers them) with the entries' values.
// Maps that are not item records are left out.
QList<MovableBoxDataPtr> itemsWithAnswers(const BoxMain& box, const QList<tixo::Json>& entries,
                                          bool clearFirst = false);

// A private copy of the answer's box (from the pool, else of the box it is
// linked to) with the answer's values laid on its item maps, the answer
// linked to that copy. None when neither exists. The approval settings of
// the box stay as they are.
BoxMainPtr openAnswerCopy(const BoxUserResponsePtr& response, bool clearFirst = false);

}  // namespace tixo::box::box_response
