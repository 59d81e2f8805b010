#pragma once
// The school-record records as the record pools hold them: the document
// (EdrMain), its tabs, sections, activities, per-student activity notes
// (EdrActivityContent), final texts, permissions and members (EdrUser).
//
// Each record's JSON text fills the data column of its pool table and its
// text code `no` the key column. Until the record editor defines their
// fields, the records keep the map they were read from as it stands (so a
// stored row is written back unchanged) and expose the few values the pools
// need: the code, the deletion mark and the modification time. The outline
// records and the notes add the fields their callers read; a changed field
// is written over the held map's member of the same key. EdrUser is the
// member form the user record builds (models/user_edr.h).

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"
#include "models/user_edr.h"

#include <QString>

#include <limits>
#include <memory>
#include <optional>
#include <utility>

class EdrRecord {
 public:
  EdrRecord() = default;
  EdrRecord(const EdrRecord&) = default;
  EdrRecord& operator=(const EdrRecord&) = default;
  EdrRecord(EdrRecord&&) = default;
  EdrRecord& operator=(EdrRecord&&) = default;
  virtual ~EdrRecord() = default;

  // The text of a member of the held map ("" when absent or null).
  QString text(const char* key) const;
  // Removed: del_yn is anything but "N".
  bool isDeleted() const { return del_yn != QLatin1String("N"); }
  // The held map with the record's own fields as held now.
  tixo::Json toJson() const;

  // The display order of a record whose order lies outside int's range:
  // after every placed sibling.
  static constexpr int kUnplacedOrder = std::numeric_limits<int>::max();

  QString no;  // the record's code
  QString del_yn = QStringLiteral("N");
  std::optional<tixo::DateTime> modifydate;
  tixo::Json data = tixo::Json::object();

 protected:
  // Fills the common values from a map, then the kind's own fields, and
  // keeps the map. Throws tixo::RecordError when the value is not a map or
  // has no code.
  void read(tixo::Json map);
  // The kind's own fields: read after the common ones, written over the
  // held map's members.
  virtual void readFields(const tixo::Json& map) { (void)map; }
  virtual void writeFields(tixo::Json& out) const { (void)out; }
};

// The outline records (documents, tabs, sections, activities): a title, a
// place among their siblings and the code of what they belong to (the
// group of a document, the document of a tab, the tab of a section, the
// section of an activity). Everything else stays in the held map.
class EdrOutlineRecord : public EdrRecord {
 public:
  QString title;
  int displayorder = 0;
  QString parentcode;

 protected:
  explicit EdrOutlineRecord(const char* parentKey) : parentKey_(parentKey) {}
  void readFields(const tixo::Json& map) override;
  void writeFields(tixo::Json& out) const override;

 private:
  const char* parentKey_;
};

// One class per outline kind with the map key of its parent code; each
// reads with fromJson(map) (throwing tixo::RecordError as EdrRecord::read
// does) and writes with toJson().
#define TIXO_EDR_OUTLINE(Name, ParentKey)                   \
  class Name : public EdrOutlineRecord {                    \
   public:                                                  \
    static constexpr char kParentKey[] = ParentKey;         \
    Name() : EdrOutlineRecord(kParentKey) {}                \
    static std::shared_ptr<Name> fromJson(tixo::Json map) { \
      auto r = std::make_shared<Name>();                    \
      r->read(std::move(map));                              \
      return r;                                             \
    }                                                       \
  };                                                        \
  using Name##Ptr = std::shared_ptr<Name>;

TIXO_EDR_OUTLINE(EdrMain, "groupcode")
TIXO_EDR_OUTLINE(EdrTab, "edrcode")
TIXO_EDR_OUTLINE(EdrSection, "tabcode")
TIXO_EDR_OUTLINE(EdrActivity, "sectioncode")
#undef TIXO_EDR_OUTLINE

// One student's note in one activity. A note made on this client has no
// code yet (`no` empty) until the server stored it.
class EdrActivityContent : public EdrRecord {
 public:
  QString activitycode;
  QString studentusercode;
  QString writerusercode;
  QString content;
  int displayorder = 0;
  std::optional<tixo::DateTime> insertdate;

  static std::shared_ptr<EdrActivityContent> fromJson(tixo::Json map) {
    auto r = std::make_shared<EdrActivityContent>();
    r->read(std::move(map));
    return r;
  }

 protected:
  void readFields(const tixo::Json& map) override;
  void writeFields(tixo::Json& out) const override;
};
using EdrActivityContentPtr = std::shared_ptr<EdrActivityContent>;

// The kinds whose fields the record editor defines later keep their map.
#define TIXO_EDR_RECORD(Name)                               \
  class Name : public EdrRecord {                           \
   public:                                                  \
    static std::shared_ptr<Name> fromJson(tixo::Json map) { \
      auto r = std::make_shared<Name>();                    \
      r->read(std::move(map));                              \
      return r;                                             \
    }                                                       \
  };                                                        \
  using Name##Ptr = std::shared_ptr<Name>;

TIXO_EDR_RECORD(EdrPermission)
TIXO_EDR_RECORD(EdrFinal)
#undef TIXO_EDR_RECORD

using EdrUserPtr = std::shared_ptr<EdrUser>;

namespace tixo::records::model_edr_user {
// The member's map: its fifteen fields in declaration order, dates in the
// stored UTC form.
tixo::Json toJson(const EdrUser& user);
// Reads that map (codes as text; dates now when missing or unreadable).
// Throws tixo::RecordError when the value is not a map or has no "no".
EdrUserPtr fromJson(const tixo::Json& map);
}  // namespace tixo::records::model_edr_user
