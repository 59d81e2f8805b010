#pragma once
// The school-record records as the record pools hold them: the document
// (EdrMain), its tabs, sections, activities, per-student activity notes
// (EdrActivityContent), final texts, permissions and members (EdrUser).
//
// Each record's JSON text fills the data column of its pool table and its
// text code `no` the key column. Until the record editor defines their
// fields, the records keep the map they were read from as it stands (so a
// stored row is written back unchanged) and expose the few values the pools
// need: the code, the deletion mark and the modification time. EdrUser is the
// member form the user record builds (models/user_edr.h).

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"
#include "models/user_edr.h"

#include <QString>

#include <memory>
#include <optional>

class EdrRecord {
 public:
  EdrRecord() = default;
  EdrRecord(const EdrRecord&) = default;
  EdrRecord& operator=(const EdrRecord&) = default;
  virtual ~EdrRecord() = default;

  // The text of a member of the held map ("" when absent or null).
  QString text(const char* key) const;
  // Removed: del_yn is anything but "N".
  bool isDeleted() const { return del_yn != QLatin1String("N"); }
  // The held map with "no" and "del_yn" as held now.
  tixo::Json toJson() const;

  QString no;  // the record's code
  QString del_yn = QStringLiteral("N");
  std::optional<tixo::DateTime> modifydate;
  tixo::Json data = tixo::Json::object();

 protected:
  // Fills the common values from a map. Throws tixo::RecordError when the
  // value is not a map or has no code.
  void read(const tixo::Json& map);
};

// One class per record kind; each reads with fromJson(map) (throwing
// tixo::RecordError as EdrRecord::read does) and writes with toJson().
#define TIXO_EDR_RECORD(Name)                                      \
  class Name : public EdrRecord {                                  \
   public:                                                         \
    static std::shared_ptr<Name> fromJson(const tixo::Json& map) { \
      auto r = std::make_shared<Name>();                           \
      r->read(map);                                                \
      return r;                                                    \
    }                                                              \
  };                                                               \
  using Name##Ptr = std::shared_ptr<Name>;

TIXO_EDR_RECORD(EdrMain)
TIXO_EDR_RECORD(EdrTab)
TIXO_EDR_RECORD(EdrSection)
TIXO_EDR_RECORD(EdrActivity)
TIXO_EDR_RECORD(EdrActivityContent)
TIXO_EDR_RECORD(EdrPermission)
TIXO_EDR_RECORD(EdrFinal)
#undef TIXO_EDR_RECORD

using EdrUserPtr = std::shared_ptr<EdrUser>;

namespace model_edr_user {
// The member's map: its fifteen fields in declaration order, dates in the
// stored UTC form.
tixo::Json toJson(const EdrUser& user);
// Reads that map (codes as text; dates now when missing or unreadable).
// Throws tixo::RecordError when the value is not a map or has no "no".
EdrUserPtr fromJson(const tixo::Json& map);
}  // namespace model_edr_user
