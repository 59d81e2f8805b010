#pragma once
// The school-record holders: one process-wide holder per record pool, the
// open document's code, the selected editor tab, the members' check states
// and picker entries, and two small per-screen holders.
//
//   EDR_MAIN_INSTANCE()              EdrMainProvider        documents, open document code
//   EDR_TAB_INSTANCE()               EdrTabProvider         tabs
//   EDR_SECTION_INSTANCE()           EdrSectionProvider     sections
//   EDR_ACTIVITY_INSTANCE()          EdrActivityProvider    activities
//   EDR_ACTIVITY_CONTENT_INSTANCE()  EdrActivityContentProvider  per-student notes
//   EDR_FINAL_INSTANCE()             EdrFinalProvider       final texts
//   EDR_PERMISSION_INSTANCE()        EdrPermissionProvider  permissions
//   EDR_USER_INSTANCE()              EdrUserProvider        members
//   SELECTED_TAB_CODE_INSTANCE()     SelectedTabCodeProvider
//
// Each instance is made on first use and lives as long as the process. The
// pools are merged by code by the pool syncs (edr_pool_sync.h); clear()
// empties a pool directly, without notifying. installEdrDataHolders() makes
// every holder forget the previous account when the cache is reset (login
// completion, logout, withdrawal) and points the socket's record hooks here.
// Everything runs on the UI thread; changed() is synchronous.

#include "foundation/date_time.h"
#include "models/model_user.h"
#include "records/data/edr_data_scope.h"
#include "records/data/edr_records.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EdrHolderBase : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  void notifyListeners() { Q_EMIT changed(); }

 Q_SIGNALS:
  void changed();
};

// A holder of one pool of records keyed by their code `no`, with an index
// of the codes beside the pool's order. The pool is read freely; its order
// changes only through these functions (and clear()), which keep the index.
// A lookup still checks the index against the pool, so a pool changed
// behind the holder's back is re-indexed instead of answering wrong.
template <typename Rec>
class EdrPoolHolder : public EdrHolderBase {
 public:
  using Ptr = std::shared_ptr<Rec>;

  // Copies each record into the held one of its code, else appends it; no
  // notification.
  void mergeByCode(const QList<Ptr>& records) {
    for (const Ptr& r : records) {
      if (!r) continue;
      const Ptr held = find(r->no);
      if (!held) {
        index_.insert(r->no, pool.size());
        pool.append(r);
        indexedSize_ = pool.size();
      } else if (held.get() != r.get()) {
        *held = *r;
      }
    }
  }
  // As above for records nobody else holds (just read): their values move
  // into the held ones instead of being copied. With `held`, the held
  // instance of each record is appended to it, in the records' order.
  void mergeByCode(QList<Ptr>&& records, QList<Ptr>* held = nullptr) {
    if (held) held->reserve(held->size() + records.size());
    for (Ptr& r : records) {
      if (!r) continue;
      Ptr same = find(r->no);
      if (!same) {
        index_.insert(r->no, pool.size());
        pool.append(r);
        indexedSize_ = pool.size();
        same = std::move(r);
      } else if (same.get() != r.get()) {
        *same = std::move(*r);
      }
      if (held) held->append(std::move(same));
    }
    records.clear();
  }
  // The held record of a code; none when it is not held.
  Ptr find(const QString& code) const {
    if (indexedSize_ != pool.size()) reindex();
    auto at = index_.constFind(code);
    if (at != index_.constEnd() && *at < pool.size() && pool.at(*at) && pool.at(*at)->no == code)
      return pool.at(*at);
    if (at == index_.constEnd()) return nullptr;
    reindex();
    at = index_.constFind(code);
    return at == index_.constEnd() ? nullptr : pool.at(*at);
  }
  // Appends a record without looking for its code (a note the server just
  // stored); no notification.
  void append(const Ptr& record) {
    if (!record) return;
    if (indexedSize_ != pool.size()) reindex();
    if (index_.contains(record->no)) sharedCodes_ = true;
    index_.insert(record->no, pool.size());
    pool.append(record);
    indexedSize_ = pool.size();
  }
  // Drops the records of these codes (and null records); how many went. No
  // notification.
  qsizetype removeCodes(const QSet<QString>& codes) {
    if (codes.isEmpty()) return 0;
    if (indexedSize_ != pool.size()) reindex();
    // The positions that go, found from the index without reading the
    // records that stay: a large pool's records lie all over the heap, and
    // visiting each for a few dropped ones costs more than the drop. Where
    // the index cannot say (a code held twice, an entry that does not match
    // its record) every record is looked at.
    std::vector<qsizetype> gone;
    for (qsizetype i = 0; i < pool.size(); ++i) {
      if (!pool.at(i)) gone.push_back(i);
    }
    for (const QString& code : codes) {
      const auto at = index_.constFind(code);
      if (at == index_.constEnd()) continue;
      if (sharedCodes_ || *at >= pool.size() || !pool.at(*at) || pool.at(*at)->no != code)
        return removeWhere([&](const Rec& r) { return codes.contains(r.no); });
      gone.push_back(*at);
    }
    if (gone.empty()) return 0;
    for (const QString& code : codes) index_.remove(code);
    std::sort(gone.begin(), gone.end());
    Ptr* const records = pool.data();
    qsizetype kept = gone.front();
    for (std::size_t g = 0; g < gone.size(); ++g) {
      const qsizetype next = g + 1 < gone.size() ? gone[g + 1] : pool.size();
      for (qsizetype i = gone[g] + 1; i < next; ++i) records[kept++] = std::move(records[i]);
    }
    pool.resize(kept);
    // Each entry behind a dropped position moves up by the drops before it.
    for (auto it = index_.begin(); it != index_.end(); ++it) {
      if (it.value() < gone.front()) continue;
      it.value() -= std::lower_bound(gone.begin(), gone.end(), it.value()) - gone.begin();
    }
    indexedSize_ = pool.size();
    return qsizetype(gone.size());
  }
  // Drops the records the predicate picks; how many went. No notification.
  template <typename Pick>
  qsizetype removeWhere(Pick pick) {
    const qsizetype removed = pool.removeIf([&](const Ptr& p) { return !p || pick(*p); });
    if (removed > 0) reindex();
    return removed;
  }
  // The codes of the held records, in pool order.
  QStringList codes() const {
    QStringList out;
    for (const Ptr& r : pool) out << r->no;
    return out;
  }
  // Empties the pool; nobody is notified.
  virtual void clear() {
    pool.clear();
    index_.clear();
    indexedSize_ = 0;
    sharedCodes_ = false;
  }

  QList<Ptr> pool;

 private:
  void reindex() const {
    index_.clear();
    index_.reserve(pool.size());
    qsizetype held = 0;
    for (qsizetype i = 0; i < pool.size(); ++i) {
      if (!pool.at(i)) continue;
      index_.insert(pool.at(i)->no, i);
      ++held;
    }
    sharedCodes_ = index_.size() != held;
    indexedSize_ = pool.size();
  }

  mutable QHash<QString, qsizetype> index_;
  mutable qsizetype indexedSize_ = 0;
  // Some code is held by more than one record; the index names the last.
  mutable bool sharedCodes_ = false;
};

class EdrMainProvider : public EdrPoolHolder<EdrMain> {
 public:
  // The open document's code; none when no record is open.
  std::optional<QString> currentEdrCode;
  void setCurrentEdrCode(std::optional<QString> code) {
    currentEdrCode = std::move(code);
    notifyListeners();
  }
  void clear() override {
    EdrPoolHolder::clear();
    currentEdrCode.reset();
  }
};

class EdrTabProvider : public EdrPoolHolder<EdrTab> {
 public:
  QStringList getTabCodeList() const { return codes(); }
  // A copy of the tabs by display order, then code (whole-number codes in
  // their numeric order, before other codes).
  QList<EdrTabPtr> tabList() const;
};

class EdrSectionProvider : public EdrPoolHolder<EdrSection> {
 public:
  QStringList getSectionCodeList() const { return codes(); }
};

class EdrActivityProvider : public EdrPoolHolder<EdrActivity> {
 public:
  QStringList getActivityCodeList() const { return codes(); }
};

class EdrActivityContentProvider : public EdrPoolHolder<EdrActivityContent> {
 public:
  // Stores the notes in one request and appends the server's copies (its
  // codes and display orders, `modifydate` = `insertdate`) in order; one
  // record task of scope EDR_ACTIVITY_CONTENT and one notification. Throws
  // std::runtime_error("activityContentBulk db에 insert 실패") when the
  // server answers nothing (a failed call included), leaving the pool as it
  // was; tixo::RecordError for an answer of the wrong shape.
  QCoro::Task<> addActivityContentBulk(QList<EdrActivityContentPtr> notes);
  // The same with every note sent at display order -1 (in front of the
  // student's notes): before each copy is appended, the student's other
  // notes of the activity (earlier copies of this call included) move down
  // by one.
  QCoro::Task<> addActivityContentFrontBulk(QList<EdrActivityContentPtr> notes);
  // One note, at the end or in front: the bulk calls with one note.
  QCoro::Task<> addActivityContent(EdrActivityContentPtr note);
  QCoro::Task<> addActivityContentFront(EdrActivityContentPtr note);

 private:
  QCoro::Task<> storeNotes(QList<EdrActivityContentPtr> notes, bool front);
};
class EdrFinalProvider : public EdrPoolHolder<EdrFinal> {};
class EdrPermissionProvider : public EdrPoolHolder<EdrPermission> {};

// A picker entry of the member selection.
struct SelectableUser {
  bool isselected = false;
  UserPtr userinfo;
};

class EdrUserProvider : public EdrPoolHolder<EdrUser> {
 public:
  // Check states by "<groupcode>_<usercode>".
  QMap<QString, bool> checkState;
  // The member picker's entries.
  QList<SelectableUser> pickerEntries;

  // A copy of the open document's members, by student number (numbers that
  // are not whole numbers last), then name.
  QList<EdrUserPtr> userList() const;

  // Asks the server to remove the member from the document; throws
  // std::runtime_error("db에 removeUser 삭제 실패") when it refuses. Then drops
  // the member, its check state and its picker entry, announces the change
  // and notifies. Nothing without a document code.
  QCoro::Task<> removeEdrUser(std::optional<QString> edrCode, QString groupcode, QString usercode);

  void clear() override {
    EdrPoolHolder::clear();
    checkState.clear();
    pickerEntries.clear();
  }
};

class SelectedTabCodeProvider : public EdrHolderBase {
 public:
  // The total tab's code.
  static constexpr const char* kTotalTab = "-1";
  QString tabCode = QString::fromLatin1(kTotalTab);
  void setTabCode(QString code) {
    tabCode = std::move(code);
    notifyListeners();
  }
};

// The time the user entered the open record (each record screen makes its own).
class EnterEdrTimeProvider : public EdrHolderBase {
 public:
  std::optional<tixo::DateTime> enteredAt;
  void setEnteredAt(tixo::DateTime at) {
    enteredAt = at;
    notifyListeners();
  }
};

// The portfolio-reference mode of the record editor and the activity it
// serves (none when it was entered from the menu bar); off when made.
class IsPortfolioEditEnvProvider : public EdrHolderBase {
 public:
  bool isPortfolioEditEnv() const { return on_; }
  const std::optional<QString>& activityCode() const { return activityCode_; }
  void enterPfEditMode(std::optional<QString> activityCode = std::nullopt) {
    on_ = true;
    activityCode_ = std::move(activityCode);
    notifyListeners();
  }
  void exitPfEditMode() {
    on_ = false;
    activityCode_.reset();
    notifyListeners();
  }

 private:
  bool on_ = false;
  std::optional<QString> activityCode_;
};

EdrMainProvider& EDR_MAIN_INSTANCE();
EdrTabProvider& EDR_TAB_INSTANCE();
EdrSectionProvider& EDR_SECTION_INSTANCE();
EdrActivityProvider& EDR_ACTIVITY_INSTANCE();
EdrActivityContentProvider& EDR_ACTIVITY_CONTENT_INSTANCE();
EdrFinalProvider& EDR_FINAL_INSTANCE();
EdrPermissionProvider& EDR_PERMISSION_INSTANCE();
EdrUserProvider& EDR_USER_INSTANCE();
SelectedTabCodeProvider& SELECTED_TAB_CODE_INSTANCE();

namespace tixo::state::edr_data {

// Empties every record holder (pools, open document, check states, picker
// entries, selected tab back to the total tab) without notifying, and drops
// the results of pool syncs still running.
void clearAll();
// Counts clearAll() calls; a sync compares it before and after its waits.
quint64 clearEpoch();

// Follows the cache resets and installs the socket's record hooks. Called
// once by the start-up; calling it again changes nothing.
void installEdrDataHolders();

// What removeEdrUser and the note writes need of other layers. The default
// removal asks the record endpoint (refused when the call fails); the
// announcement is installed by the shell (it sends the record task on the
// socket); without it a change is logged and not announced. An empty
// function restores a default.
using RemoveOnServerFn =
    std::function<QCoro::Task<bool>(QString edrCode, QString groupcode, QString usercode)>;
using AnnounceFn = std::function<QCoro::Task<>(QString groupcode, EdrDataScope scope, QString dataCode)>;
void setRemoveEdrUserOnServer(RemoveOnServerFn fn);
void setAnnounceEdrChange(AnnounceFn fn);
// The hooks above that nobody installed and whose stand-in answers.
QStringList unsetHooks();

}  // namespace tixo::state::edr_data
