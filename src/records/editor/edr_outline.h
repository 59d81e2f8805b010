#pragma once
// The rows the record editor shows for the open document, read from the
// record holders: each tab (by tabList order), its sections, each
// section's activities (by display order, then code), and under each
// activity one row per member (userList order) with the member's notes of
// that activity by display order. Records of other documents, deleted
// records, notes of members the document does not hold and records without
// a code are left out; one unreadable record never hides the others.

#include "state/edr_providers.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tixo::records::editor::edr_editor {

struct Row {
  enum class Kind { tab, section, activity, member, empty };
  Kind kind = Kind::empty;
  QString code;         // the tab's, section's or activity's code; the member's activity
  QString title;        // the outline title, or the member's name
  QString studentCode;  // member rows
  QString subtitle;     // member rows: grade, class and number
  QStringList notes;    // member rows, by display order
};

struct Sources {
  const EdrTabProvider* tabs = nullptr;
  const EdrSectionProvider* sections = nullptr;
  const EdrActivityProvider* activities = nullptr;
  const EdrActivityContentProvider* notes = nullptr;
  const EdrUserProvider* members = nullptr;
};
// The process-wide holders.
Sources processHolders();

// The rows of document `edrCode`; one empty row when it has no tab.
QList<Row> buildRows(const QString& edrCode, const Sources& from);

// "N학년 N반 N번" of a member (the parts it has).
QString memberSubtitle(const EdrUser& member);

}  // namespace tixo::records::editor::edr_editor
