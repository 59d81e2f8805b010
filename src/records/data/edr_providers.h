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

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class EdrHolderBase : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  void notifyListeners() { Q_EMIT changed(); }

 Q_SIGNALS:
  void changed();
};

// A holder of one pool of records keyed by their code `no`.
template <typename Rec>
class EdrPoolHolder : public EdrHolderBase {
 public:
  using Ptr = std::shared_ptr<Rec>;

  // Copies each record into the held one of its code, else appends it; no
  // notification.
  void mergeByCode(const QList<Ptr>& records) {
    for (const Ptr& r : records) {
      if (!r) continue;
      auto held = std::find_if(pool.begin(), pool.end(), [&](const Ptr& p) { return p->no == r->no; });
      if (held == pool.end()) {
        pool.append(r);
      } else if (held->get() != r.get()) {
        **held = *r;
      }
    }
  }
  // The codes of the held records, in pool order.
  QStringList codes() const {
    QStringList out;
    for (const Ptr& r : pool) out << r->no;
    return out;
  }
  // Empties the pool; nobody is notified.
  virtual void clear() { pool.clear(); }

  QList<Ptr> pool;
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
};

class EdrSectionProvider : public EdrPoolHolder<EdrSection> {
 public:
  QStringList getSectionCodeList() const { return codes(); }
};

class EdrActivityProvider : public EdrPoolHolder<EdrActivity> {
 public:
  QStringList getActivityCodeList() const { return codes(); }
};

class EdrActivityContentProvider : public EdrPoolHolder<EdrActivityContent> {};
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

// Whether the portfolio screens run in reference-edit mode; off when made.
class IsPortfolioEditEnvProvider : public EdrHolderBase {
 public:
  bool isPortfolioEditEnv = false;
  void setIsPortfolioEditEnv(bool on) {
    isPortfolioEditEnv = on;
    notifyListeners();
  }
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

namespace edr_data {

// Empties every record holder (pools, open document, check states, picker
// entries, selected tab back to the total tab) without notifying, and drops
// the results of pool syncs still running.
void clearAll();
// Counts clearAll() calls; a sync compares it before and after its waits.
quint64 clearEpoch();

// Follows the cache resets and installs the socket's record hooks. Called
// once by the start-up; calling it again changes nothing.
void installEdrDataHolders();

// What removeEdrUser needs of other layers. No record endpoint exists yet:
// the default removal answers false (refused). The default announcement
// sends the record task on the socket. An empty function restores a default.
using RemoveOnServerFn =
    std::function<QCoro::Task<bool>(QString edrCode, QString groupcode, QString usercode)>;
using AnnounceFn = std::function<QCoro::Task<>(QString groupcode, EdrDataScope scope, QString dataCode)>;
void setRemoveEdrUserOnServer(RemoveOnServerFn fn);
void setAnnounceEdrChange(AnnounceFn fn);

}  // namespace edr_data
