/*
 * Keeps one process-wide holder per kind of school record and carries out the changes that need
 * the server: removing a member and storing notes. Both ask the server first and touch the pools
 * only after a good answer, then await the announcement and notify the listeners last. clearAll()
 * raises a shared epoch as it empties the holders, which lets a waiting sync see that its data is
 * stale. installEdrDataHolders() ties clearAll() to the cache reset and hands the socket its
 * record hooks.
 */
#include "state/edr_providers.h"

#include "api/http_edr_helper.h"
#include "foundation/debug_channels.h"
#include "models/model_room_sort.h"
#include "models/model_user_hooks.h"
#include "state/edr_pool_sync.h"
#include "state/socket_hooks.h"
#include "store/veko_database_helper.h"

#include <stdexcept>
#include <utility>

namespace {

// The display order that asks the server for the first place.
constexpr int kFrontOrder = -1;

quint64& epochCounter() {
  static quint64 epoch = 0;
  return epoch;
}

tixo::state::edr_data::RemoveOnServerFn& removeHook() {
  static tixo::state::edr_data::RemoveOnServerFn fn;
  return fn;
}

tixo::state::edr_data::AnnounceFn& announceHook() {
  static tixo::state::edr_data::AnnounceFn fn;
  return fn;
}

// The removal through the record endpoint; the signed-in user is the editor.
QCoro::Task<bool> removeOnServer(QString edrCode, QString groupcode, QString usercode) {
  tixo::api::HttpEdrHelper helper;
  bool removed = false;
  try {
    auto asking = helper.removeEdrUser(tixo::models::model_hooks::loggedInUser()->userCode, edrCode,
                                       groupcode, usercode);
    removed = co_await asking;
  } catch (const tixo::api::HttpAnswerError& e) {
    // An answer that says neither yes nor no is no removal.
    tixoDebugEDR(QStringLiteral("removeEdrUser(): ") + QString::fromUtf8(e.what()));
  }
  if (!removed) {
    tixoDebugEDR(QStringLiteral("removeEdrUser(): refused; ") + edrCode + QStringLiteral(" ") + groupcode +
                 QStringLiteral("_") + usercode + QStringLiteral(" not removed"));
  }
  co_return removed;
}

// The arguments are taken by value so the coroutine owns them while it is suspended. Without an
// announcer it logs and ends normally, so the caller still reaches its notification.
QCoro::Task<> announce(QString groupcode, EdrDataScope scope, QString dataCode) {
  if (!announceHook()) {
    tixoDebugEDR(QStringLiteral("record change not announced (no announcer installed): ") +
                 tixo::records::edr_data_scope::name(scope) + QLatin1Char(' ') + dataCode);
    co_return;
  }
  auto announcing = announceHook()(std::move(groupcode), scope, std::move(dataCode));
  co_await announcing;
}

// Whole student numbers first, in their order; others after them.
qint64 studentNumber(const EdrUser& u) { return tixo::models::model_room::safeParse(u.usernumber); }

}  // namespace

// Made on the first call and never deleted, so no holder is destroyed at process exit while other
// statics may still refer to it. The accessors below work the same way.
EdrMainProvider& EDR_MAIN_INSTANCE() {
  static auto* holder = new EdrMainProvider();
  return *holder;
}
EdrTabProvider& EDR_TAB_INSTANCE() {
  static auto* holder = new EdrTabProvider();
  return *holder;
}
EdrSectionProvider& EDR_SECTION_INSTANCE() {
  static auto* holder = new EdrSectionProvider();
  return *holder;
}
EdrActivityProvider& EDR_ACTIVITY_INSTANCE() {
  static auto* holder = new EdrActivityProvider();
  return *holder;
}
EdrActivityContentProvider& EDR_ACTIVITY_CONTENT_INSTANCE() {
  static auto* holder = new EdrActivityContentProvider();
  return *holder;
}
EdrFinalProvider& EDR_FINAL_INSTANCE() {
  static auto* holder = new EdrFinalProvider();
  return *holder;
}
EdrPermissionProvider& EDR_PERMISSION_INSTANCE() {
  static auto* holder = new EdrPermissionProvider();
  return *holder;
}
EdrUserProvider& EDR_USER_INSTANCE() {
  static auto* holder = new EdrUserProvider();
  return *holder;
}
SelectedTabCodeProvider& SELECTED_TAB_CODE_INSTANCE() {
  static auto* holder = new SelectedTabCodeProvider();
  return *holder;
}

// With no document open the result is empty, whatever the pool holds. Only the list is new: its
// pointers are the held records, so a change made through them shows in the pool.
QList<EdrUserPtr> EdrUserProvider::userList() const {
  const std::optional<QString> open = EDR_MAIN_INSTANCE().currentEdrCode;
  QList<EdrUserPtr> out;
  for (const EdrUserPtr& u : pool) {
    if (open && u->edrcode == *open) out << u;
  }
  // Two members with the same number are ordered by name. Members equal in both keep their pool
  // order because the sort is stable.
  std::stable_sort(out.begin(), out.end(), [](const EdrUserPtr& a, const EdrUserPtr& b) {
    const qint64 na = studentNumber(*a);
    const qint64 nb = studentNumber(*b);
    if (na != nb) return na < nb;
    return a->username < b->username;
  });
  return out;
}

QCoro::Task<> EdrUserProvider::removeEdrUser(std::optional<QString> edrCode, QString groupcode,
                                             QString usercode) {
  if (!edrCode) co_return;
  auto asking = removeHook() ? removeHook()(*edrCode, groupcode, usercode)
                             : removeOnServer(*edrCode, groupcode, usercode);
  const bool removed = co_await asking;
  if (!removed) throw std::runtime_error("db에 removeUser 삭제 실패");
  // Reached only once the server agreed, so a refusal leaves the holder as it was. The match is on
  // document, group and user together, so the same user's membership in another document stays.
  removeWhere([&](const EdrUser& u) {
    return u.edrcode == *edrCode && u.groupcode == groupcode && u.usercode == usercode;
  });
  // The key joins group and user: g1 and u7 give "g1_u7". It carries no document code.
  checkState.remove(groupcode + QLatin1Char('_') + usercode);
  pickerEntries.removeIf([&](const SelectableUser& s) {
    return s.userinfo && s.userinfo->groupCode == groupcode && s.userinfo->userCode == usercode;
  });
  auto announcing = announce(groupcode, EdrDataScope::EDR_USER, usercode);
  co_await announcing;
  notifyListeners();
}

QList<EdrTabPtr> EdrTabProvider::tabList() const {
  QList<EdrTabPtr> out = pool;
  std::stable_sort(out.begin(), out.end(), [](const EdrTabPtr& a, const EdrTabPtr& b) {
    if (a->displayorder != b->displayorder) return a->displayorder < b->displayorder;
    // Equal display orders fall back to the code. "9" comes before "10" because both parse as
    // whole numbers, and either comes before "a1". "07" and "7" are equal as numbers, so the text
    // comparison decides and puts "07" first.
    bool aWhole = false;
    bool bWhole = false;
    const qint64 na = a->no.toLongLong(&aWhole);
    const qint64 nb = b->no.toLongLong(&bWhole);
    if (aWhole != bWhole) return aWhole;
    if (aWhole && na != nb) return na < nb;
    return a->no < b->no;
  });
  return out;
}

QCoro::Task<> EdrActivityContentProvider::addActivityContentBulk(QList<EdrActivityContentPtr> notes) {
  auto storing = storeNotes(std::move(notes), false);
  co_await storing;
}

QCoro::Task<> EdrActivityContentProvider::addActivityContentFrontBulk(QList<EdrActivityContentPtr> notes) {
  auto storing = storeNotes(std::move(notes), true);
  co_await storing;
}

QCoro::Task<> EdrActivityContentProvider::addActivityContent(EdrActivityContentPtr note) {
  auto storing = storeNotes(QList<EdrActivityContentPtr>{std::move(note)}, false);
  co_await storing;
}

QCoro::Task<> EdrActivityContentProvider::addActivityContentFront(EdrActivityContentPtr note) {
  auto storing = storeNotes(QList<EdrActivityContentPtr>{std::move(note)}, true);
  co_await storing;
}

// All four add methods end here. The pool changes only after the answer has arrived, so a throw
// before that leaves it as it was.
QCoro::Task<> EdrActivityContentProvider::storeNotes(QList<EdrActivityContentPtr> notes, bool front) {
  // Nulls go before anything is built, because notes, sent and stored are matched by position
  // further down.
  notes.removeIf([](const EdrActivityContentPtr& n) { return !n; });
  if (notes.isEmpty()) co_return;
  QList<tixo::Json> sent;
  for (const EdrActivityContentPtr& note : notes) {
    tixo::Json map = note->toJson();
    // In front of the student's notes: the server gives it the first place.
    if (front) map["displayorder"] = kFrontOrder;
    sent << std::move(map);
  }
  tixo::api::HttpEdrHelper helper;
  auto storing = helper.addActivityContentBulk(std::move(sent));
  const QList<tixo::api::HttpEdrHelper::StoredNote> stored = co_await storing;
  if (stored.isEmpty()) throw std::runtime_error("activityContentBulk db에 insert 실패");
  QStringList codes;
  for (qsizetype i = 0; i < notes.size(); ++i) {
    // The pool gets a copy with the server's code and place; the caller's instance is not altered.
    auto copy = std::make_shared<EdrActivityContent>(*notes[i]);
    copy->no = stored[i].insertedRecordNo;
    copy->displayorder = stored[i].displayOrder;
    copy->modifydate = copy->insertdate;
    // Runs before the append, so the new copy is not shifted itself. With two front notes, a held
    // note at 3 ends at 5, and the first copy moves down by one when the second arrives. Notes of
    // another student or activity stay put.
    if (front) {
      for (const EdrActivityContentPtr& held : pool) {
        if (held && held->activitycode == copy->activitycode &&
            held->studentusercode == copy->studentusercode)
          held->displayorder += 1;
      }
    }
    append(copy);
    codes << copy->no;
  }
  auto announcing = announce(tixo::models::model_hooks::loggedInUser()->groupCode,
                             EdrDataScope::EDR_ACTIVITY_CONTENT, codes.join(QLatin1Char(',')));
  co_await announcing;
  notifyListeners();
}

namespace tixo::state::edr_data {

quint64 clearEpoch() { return epochCounter(); }

void clearAll() {
  // A sync that waited across this call finds a different number from the one it noted and drops
  // its rows, which would otherwise put the previous account's records back.
  ++epochCounter();
  EDR_MAIN_INSTANCE().clear();
  EDR_TAB_INSTANCE().clear();
  EDR_SECTION_INSTANCE().clear();
  EDR_ACTIVITY_INSTANCE().clear();
  EDR_ACTIVITY_CONTENT_INSTANCE().clear();
  EDR_FINAL_INSTANCE().clear();
  EDR_PERMISSION_INSTANCE().clear();
  EDR_USER_INSTANCE().clear();
  // Assigned directly since setTabCode() would notify, and this reset is silent throughout.
  SELECTED_TAB_CODE_INSTANCE().tabCode = QString::fromLatin1(SelectedTabCodeProvider::kTotalTab);
}

void setRemoveEdrUserOnServer(RemoveOnServerFn fn) { removeHook() = std::move(fn); }
void setAnnounceEdrChange(AnnounceFn fn) { announceHook() = std::move(fn); }

QStringList unsetHooks() {
  QStringList names;
  // The removal hook is not listed because removeOnServer() does its work when it is empty.
  if (!announceHook()) names << QStringLiteral("announceEdrChange");
  return names;
}

namespace {

QCoro::Task<> mainPoolForSocket() {
  auto syncing = model_main::updateEdrMainPool(false);
  co_await syncing;
}

QCoro::Task<> permissionPoolForSocket(QString usercode, bool loginFlag, QString description) {
  auto syncing =
      model_permission::updateEdrPermissionPool(std::move(usercode), loginFlag, std::move(description));
  co_await syncing;
}

}  // namespace

void installEdrDataHolders() {
  static bool installed = false;
  // A second connection would run clearAll() twice per reset.
  if (installed) return;
  installed = true;
  QObject::connect(&VekoDatabaseHelper::instance(), &VekoDatabaseHelper::cacheWasReset, &EDR_MAIN_INSTANCE(),
                   [] { clearAll(); });
  socket_hooks::Hooks& h = socket_hooks::hooks();
  // These lambdas look at the holder when the socket calls them, so they give the document open at
  // that moment and not the one at installation.
  h.currentEdrCode = [] { return EDR_MAIN_INSTANCE().currentEdrCode; };
  h.selectedTabCode = [] { return SELECTED_TAB_CODE_INSTANCE().tabCode; };
  h.updateEdrMainPool = &mainPoolForSocket;
  h.updateEdrTabPool = &model_tab::updateEdrTabPool;
  h.updateEdrSectionPool = &model_section::updateEdrSectionPool;
  h.updateEdrActivityPool = &model_activity::updateEdrActivityPool;
  h.updateEdrActivityContentPool = &model_activity_content::updateEdrActivityContentPool;
  h.updateEdrPermissionPool = &permissionPoolForSocket;
  h.updateEdrUserPool = &records::model_edr_user::updateEdrUserPool;
  h.updateEdrFinalPool = &model_final::updateEdrFinalPool;
  h.getTabCodeList = [] { return EDR_TAB_INSTANCE().getTabCodeList(); };
  h.getSectionCodeList = [] { return EDR_SECTION_INSTANCE().getSectionCodeList(); };
  h.getActivityCodeList = [] { return EDR_ACTIVITY_INSTANCE().getActivityCodeList(); };
}

}  // namespace tixo::state::edr_data
