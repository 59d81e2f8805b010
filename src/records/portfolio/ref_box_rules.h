#pragma once
// What the reference box view ("포트폴리오 참조하기") offers, as plain rules
// over the pools, so the view only lays them out:
//   - offeredBoxes: the box messages the logged-in user sent in the group
//     ("BOXMESSAGE" and "FORM_BOXMESSAGE"), without approval sequence and
//     not deleted, in the pool's order;
//   - listedResponses: the submitted ("DONE", not deleted) answers of one
//     box in the group, with members given only those of the record's
//     members, ascending by the responder's code read as a number;
//   - pasteNotes: one new note per answer with a memo (neither empty nor
//     "null") for the activity;
//   - boxMatchesSearch: the search row's filter over the box cards, by
//     title, with Korean initial consonants.
// The lists hold the pools' own records.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "records/data/edr_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tixo::records::portfolio::ref_box {

inline constexpr auto kTitle = "포트폴리오 참조하기";
inline constexpr auto kSearchHint = "검색";
inline constexpr auto kNoResponses = "해당 박스와 관련된 응답 정보가 없습니다";
inline constexpr auto kPasting = "활동 내용들을 추가하고 있습니다.";
inline constexpr auto kPasteFailed = "붙이기에 실패했습니다. 다시 시도해주세요.";
inline constexpr auto kPasteFront = "앞에붙이기";
inline constexpr auto kPasteEnd = "붙이기";

QList<BoxMainPtr> offeredBoxes(const QList<BoxMainPtr>& pool, const QString& groupCode,
                               const QString& userCode);

// members: the record's member codes (paste mode), none in browse mode.
QList<BoxUserResponsePtr> listedResponses(const QList<BoxUserResponsePtr>& pool, const BoxMain& box,
                                          const QString& groupCode,
                                          const std::optional<QStringList>& members);

// The notes "붙이기" (front false, displayorder 0) or "앞에붙이기" (front
// true, -1) makes; stamped with `now` (local time).
QList<EdrActivityContentPtr> pasteNotes(const QList<BoxUserResponsePtr>& responses,
                                        const QString& activityCode, const QString& writerCode, bool front,
                                        const tixo::DateTime& now);

// Every blank-separated word of the query, lower-cased, is in the title
// (lower-cased) or matches it by initial consonants; an empty query keeps
// every box.
bool boxMatchesSearch(const BoxMain& box, const QString& query);

}  // namespace tixo::records::portfolio::ref_box
