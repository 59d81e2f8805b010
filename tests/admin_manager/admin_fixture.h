#pragma once
// A small school for the admin manager's tests: members of every kind with
// their rooms, as the data load hands them to the sheets, and the texts the
// search reads.

#include "admin/admin_search.h"
#include "admin/admin_sheet_data.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <QHash>
#include <QList>
#include <QString>

namespace admin_test {

struct Fixture {
  GroupMainPtr group;
  QList<UserPtr> users;
  QList<RoomMainPtr> rooms;
  tixo::admin::GridRows rows;
  QHash<QString, RoomMainPtr> roomsByCode;
  tixo::admin::search::SearchContext context() const;
  // The codes of the rows that pass the query, in row order.
  QStringList matching(const QString& query) const;
};

// The school "한빛중" (SCH_MIDDLE): teachers u1, u2, u5, staff u3, students
// u4, u6, u7, u9, guardian u8; rooms "57" (2학년 3반) and "13" (과학 57기
// 동아리).
Fixture school();

UserPtr user(const QString& code, const QString& name, const QString& type, const QString& grade = {},
             const QString& klass = {}, const QString& number = {}, const QString& dept = {},
             const QString& duty = {}, const QString& subject = {}, const QString& rooms = {});

}  // namespace admin_test
