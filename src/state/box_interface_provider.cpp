/*
 * Holds the client's boxes and answers in two keyed pools and tells listeners when they change.
 * Incoming records pass through private merges that update an entry in place or append it, while
 * the set calls swap, filter and sort a whole pool. Adds, sets and clears finish before notify()
 * emits changed(); mergeFetchedResponse(), removeUserRCVBox() and the sorted or since-stamp reads
 * change a pool silently.
 */
#include "state/box_interface_provider.h"

#include <algorithm>

#include "box/model/box_vocabulary.h"
#include "box/model/model_box_hooks.h"
#include "foundation/debug_channels.h"
#include "models/model_user_hooks.h"
#include "state/model_box_sync.h"
#include "state/socket_hooks.h"

#include <exception>
#include <utility>

namespace {

const QString kDeleted = QStringLiteral("Y");
const QString kLive = QStringLiteral("N");

// Only an exact "Y" counts, so an entry with an empty mark survives the pool filters.
bool isDeleted(const QString& delYn) { return delYn == kDeleted; }

// The socket's box task: every box pool, incrementally, for the logged-in
// user.
QCoro::Task<> syncForSocketTask(QString groupcode) {
  // Copied into the coroutine frame before the wait, so the sync keeps one user code even if the
  // login changes meanwhile.
  const QString me = tixo::models::model_hooks::loggedInUser()->userCode;
  auto syncing = tixo::box::model::model_box_main::updateBoxPool(std::move(groupcode), me);
  co_await syncing;
}

}  // namespace

BOX_INTERFACE_PROVIDER& BOX_INTERFACE_PROVIDER::instance() {
  // Lives until the process ends, like the pools it holds.
  static BOX_INTERFACE_PROVIDER* holder = new BOX_INTERFACE_PROVIDER();
  return *holder;
}

BOX_INTERFACE_PROVIDER::BOX_INTERFACE_PROVIDER() = default;
BOX_INTERFACE_PROVIDER::~BOX_INTERFACE_PROVIDER() = default;

void BOX_INTERFACE_PROVIDER::install() {
  // The lambdas return the list by value: a list already taken misses later appends and sorts, but
  // its records are the pooled objects themselves.
  tixo::models::model_hooks::setUserBoxPool(
      [] { return BOX_INTERFACE_PROVIDER::instance().userBoxPool.list(); });
  tixo::models::model_hooks::setUserRCVBoxPool(
      [] { return BOX_INTERFACE_PROVIDER::instance().userRCVBoxPool.list(); });
  tixo::models::model_hooks::setFetchBoxResponses(&tixo::box::model::model_box_main::fetchBoxResponses);
  tixo::state::socket_hooks::hooks().updateBoxPool = &syncForSocketTask;
}

// The change is already in the pool here. A std::exception from a directly connected slot is
// logged and does not reach the caller.
void BOX_INTERFACE_PROVIDER::notify() {
  try {
    Q_EMIT changed();
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("BOX_INTERFACE_PROVIDER listener failed: ") + QString::fromUtf8(e.what()));
  }
}

// --- merges and replacements ---

void BOX_INTERFACE_PROVIDER::mergeBox(const BoxMainPtr& box) {
  if (!box) return;
  if (const BoxMainPtr held = userBoxPool.find(tixo::box::model::model_box_pool::keyOf(*box))) {
    // A caller may hand back the pooled object itself after editing it; then there is nothing to
    // copy.
    if (held != box) held->setData(*box);
    return;
  }
  userBoxPool.append(box);
}

void BOX_INTERFACE_PROVIDER::mergeResponse(const BoxUserResponsePtr& response) {
  if (!response) return;
  if (const BoxUserResponsePtr held =
          userRCVBoxPool.find(tixo::box::model::model_box_pool::keyOf(*response))) {
    if (held != response) held->setData(*response);
    return;
  }
  userRCVBoxPool.append(response);
}

void BOX_INTERFACE_PROVIDER::addUserBoxPool(const BoxMainPtr& box) {
  mergeBox(box);
  notify();
}

void BOX_INTERFACE_PROVIDER::addUserRCVBoxPool(const BoxUserResponsePtr& response) {
  mergeResponse(response);
  notify();
}

void BOX_INTERFACE_PROVIDER::addAllUserRCVBoxPool(const QList<BoxUserResponsePtr>& responses) {
  // Null items are skipped. If two new items share a key, the first is appended and the second is
  // copied into it.
  for (const BoxUserResponsePtr& r : responses) mergeResponse(r);
  notify();
}

void BOX_INTERFACE_PROVIDER::setUserBoxPool(QList<BoxMainPtr> boxes) {
  userBoxPool.replaceAll(std::move(boxes));
  // Filtering and sorting come before notify(), so listeners do not rebuild from deleted or
  // unsorted entries.
  userBoxPool.removeIf([](const BoxMain& b) { return isDeleted(b.delYn); });
  userBoxPool.sortNewestFirst();
  notify();
}

void BOX_INTERFACE_PROVIDER::setUserRCVBoxPool(QList<BoxUserResponsePtr> responses) {
  userRCVBoxPool.replaceAll(std::move(responses));
  userRCVBoxPool.removeIf([](const BoxUserResponse& r) { return isDeleted(r.delYn); });
  userRCVBoxPool.sortNewestFirst();
  notify();
}

void BOX_INTERFACE_PROVIDER::clearPools() {
  userBoxPool.clear();
  userRCVBoxPool.clear();
  notify();
}

void BOX_INTERFACE_PROVIDER::mergeFetchedResponse(const BoxUserResponsePtr& response) {
  if (!response) return;
  const BoxUserResponsePtr held = userRCVBoxPool.find(tixo::box::model::model_box_pool::keyOf(*response));
  if (!held) {
    // Only an exact "N" is live here, unlike in isDeleted(): an answer with an empty mark is not
    // added, and a held one is removed.
    if (response->delYn == kLive) userRCVBoxPool.append(response);
    return;
  }
  if (response->delYn == kLive) {
    if (held != response) held->setData(*response);
  } else {
    userRCVBoxPool.remove(held);
  }
}

void BOX_INTERFACE_PROVIDER::removeUserRCVBox(const BoxUserResponsePtr& response) {
  userRCVBoxPool.remove(response);
}

// --- sorts and since-stamps ---

const QList<BoxMainPtr>& BOX_INTERFACE_PROVIDER::getSorteduserBoxPool() {
  // Reorders the pool itself, so later reads in pool order see the new order too.
  userBoxPool.sortNewestFirst();
  return userBoxPool.list();
}

const QList<BoxUserResponsePtr>& BOX_INTERFACE_PROVIDER::getSorteduserRCVBoxPool() {
  userRCVBoxPool.sortNewestFirst();
  return userRCVBoxPool.list();
}

BoxMainPtr BOX_INTERFACE_PROVIDER::getMostRecentlyUpdatedBox(const QString& groupcode, bool isPublic) {
  if (userBoxPool.isEmpty()) return {};
  userBoxPool.removeIf([](const BoxMain& b) { return isDeleted(b.delYn); });
  if (groupcode.isEmpty()) userBoxPool.sortNewestFirst();
  // Takes the first match in pool order. For group G1 and isPublic false, a pool of G2 private, G1
  // public, G1 private gives the third entry.
  for (const BoxMainPtr& box : userBoxPool.list()) {
    if (!groupcode.isEmpty() && box->groupCode != groupcode) continue;
    if (tixo::box::model::box_vocabulary::isPublicType(box->type) == isPublic) return box;
  }
  return {};
}

BoxUserResponsePtr BOX_INTERFACE_PROVIDER::getMostRecentlyUpdatedRCVBox(const QString& targetBoxCode) {
  if (userRCVBoxPool.isEmpty()) return {};
  userRCVBoxPool.removeIf([](const BoxUserResponse& r) { return isDeleted(r.delYn); });
  if (targetBoxCode.isEmpty()) {
    userRCVBoxPool.sortNewestFirst();
    // Checked again because removeIf() may have emptied the pool, and first() needs an entry.
    return userRCVBoxPool.isEmpty() ? BoxUserResponsePtr() : userRCVBoxPool.list().first();
  }
  // The newest of that box; the pool keeps its order. The first of equal
  // dates wins, as a stable sort would give.
  BoxUserResponsePtr newest;
  for (const BoxUserResponsePtr& r : userRCVBoxPool.entriesOfBox(targetBoxCode)) {
    // isAfter() is strict: with days 3, 5 and 5, the second replaces the first and the third
    // changes nothing.
    if (!newest || r->modifyDate.isAfter(newest->modifyDate)) newest = r;
  }
  return newest;
}

// --- look-ups ---

QList<BoxMainPtr> BOX_INTERFACE_PROVIDER::getBoxFromPool(const QString& boxCode) {
  QList<BoxMainPtr> boxes = userBoxPool.entriesOfBox(boxCode);
  // Runs on the pooled boxes, so the gathering is not confined to the returned list. as_const
  // keeps the loop from detaching it.
  for (const BoxMainPtr& box : std::as_const(boxes)) box->getResponsesFromPool();
  return boxes;
}

QList<BoxUserResponsePtr> BOX_INTERFACE_PROVIDER::getRCVboxFromPool(const QString& boxCode) const {
  QList<BoxUserResponsePtr> out;
  for (const BoxUserResponsePtr& r : userRCVBoxPool.entriesOfBox(boxCode)) {
    // Needed because mergeResponse() can leave an answer marked "Y" in the pool until a
    // replacement or stamp read drops it.
    if (r->delYn == kLive) out << r;
  }
  return out;
}

QList<BoxUserResponsePtr> BOX_INTERFACE_PROVIDER::getUserRCVboxFromPool(const QString& boxCode,
                                                                        const QString& userCode) const {
  if (userCode.isEmpty()) return getRCVboxFromPool(boxCode);
  QList<BoxUserResponsePtr> out;
  for (const BoxUserResponsePtr& r : userRCVBoxPool.entriesOfBox(boxCode)) {
    if (r->userCode == userCode) out << r;
  }
  return out;
}

// --- notifications ---

QWidget* BOX_INTERFACE_PROVIDER::trackDocumentScreen(QWidget* screen) {
  // A QPointer turns null when its widget is destroyed; clearing those here keeps the list from
  // growing with each screen opened.
  documentScreens_.removeAll(nullptr);
  if (screen && !documentScreens_.contains(screen)) documentScreens_.append(screen);
  return screen;
}

bool BOX_INTERFACE_PROVIDER::hasOpenDocument() const {
  // Destroyed screens stay listed as null until the next trackDocumentScreen(), so a non-empty
  // list proves nothing.
  return std::any_of(documentScreens_.cbegin(), documentScreens_.cend(),
                     [](const QPointer<QWidget>& screen) { return !screen.isNull(); });
}

void BOX_INTERFACE_PROVIDER::boxRedraw() { notify(); }

void BOX_INTERFACE_PROVIDER::setBoxDebugMode(bool on) {
  boxDebugMode = on;
  notify();
}

void BOX_INTERFACE_PROVIDER::boxDebugPrint(const QString& line) const {
  if (boxDebugMode && DEBUGFLAG) tixoDebugPrint(line);
}
