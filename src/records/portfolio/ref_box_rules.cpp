/*
 * Filters the box and answer pools down to what the reference view may list, and turns listed
 * answers into notes ready to store. offeredBoxes gives the cards, boxMatchesSearch narrows them,
 * listedResponses gives the answers of the chosen box, and pasteNotes takes that answer list. The
 * functions keep no state and leave the pools unchanged.
 */
#include "records/portfolio/ref_box_rules.h"

#include "foundation/chosung.h"

#include <algorithm>
#include <limits>

namespace tixo::records::portfolio::ref_box {

namespace {

// The responder's code as a number; a code that is not one sorts last.
qlonglong numericCode(const QString& code) {
  bool ok = false;
  // Read as numbers, "9" comes before "10", which a text comparison would reverse. A code too
  // large for qlonglong also fails the conversion and goes last.
  const qlonglong n = code.trimmed().toLongLong(&ok);
  return ok ? n : std::numeric_limits<qlonglong>::max();
}

bool hasMemo(const QString& tcomment) { return !tcomment.isEmpty() && tcomment != QLatin1String("null"); }

}  // namespace

QList<BoxMainPtr> offeredBoxes(const QList<BoxMainPtr>& pool, const QString& groupCode,
                               const QString& userCode) {
  QList<BoxMainPtr> out;
  for (const BoxMainPtr& box : pool) {
    if (!box) continue;
    if (box->userCode != userCode || box->groupCode != groupCode) continue;
    if (box->type != QLatin1String("BOXMESSAGE") && box->type != QLatin1String("FORM_BOXMESSAGE")) continue;
    if (box->hasApproval) continue;
    if (box->delYn != QLatin1String("N")) continue;
    out << box;
  }
  return out;
}

QList<BoxUserResponsePtr> listedResponses(const QList<BoxUserResponsePtr>& pool, const BoxMain& box,
                                          const QString& groupCode,
                                          const std::optional<QStringList>& members) {
  QList<BoxUserResponsePtr> out;
  for (const BoxUserResponsePtr& r : pool) {
    if (!r) continue;
    if (r->groupCode != groupCode || r->boxCode != box.boxCode) continue;
    if (r->status != QLatin1String("DONE")) continue;
    // No members value turns this filter off, while an empty list lets nobody through.
    if (members && !members->contains(r->userCode)) continue;
    if (r->delYn != QLatin1String("N")) continue;
    out << r;
  }
  // The stable sort keeps the pool's order among answers with equal keys, which includes all the
  // codes that are not numbers.
  std::stable_sort(out.begin(), out.end(), [](const BoxUserResponsePtr& a, const BoxUserResponsePtr& b) {
    return numericCode(a->userCode) < numericCode(b->userCode);
  });
  return out;
}

QList<EdrActivityContentPtr> pasteNotes(const QList<BoxUserResponsePtr>& responses,
                                        const QString& activityCode, const QString& writerCode, bool front,
                                        const tixo::DateTime& now) {
  QList<EdrActivityContentPtr> out;
  for (const BoxUserResponsePtr& r : responses) {
    // Answers without a memo are skipped, so the result can be shorter than the input, or empty.
    if (!r || !hasMemo(r->tComment)) continue;
    auto note = std::make_shared<EdrActivityContent>();
    // Made here: no code until the server stored it.
    note->no = QString();
    note->activitycode = activityCode;
    note->studentusercode = r->userCode;
    note->writerusercode = writerCode;
    note->content = r->tComment;
    note->displayorder = front ? -1 : 0;
    note->insertdate = now;
    note->modifydate = now;
    note->del_yn = QStringLiteral("N");
    out << note;
  }
  return out;
}

bool boxMatchesSearch(const BoxMain& box, const QString& query) {
  const QString title = box.title.toLower();
  // SkipEmptyParts drops the gaps from repeated blanks, so a query of blanks alone has no words
  // and matches every title.
  const QStringList words = query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString& word : words) {
    if (title.contains(word)) continue;
    if (CHO_HANGUL::matchesByCho(title, word)) continue;
    // One word that fails both tests rejects the box; the order of the words does not matter.
    return false;
  }
  return true;
}

}  // namespace tixo::records::portfolio::ref_box
