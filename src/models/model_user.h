#pragma once
// User: one member of one group. The same person has one record per group;
// the pair (groupCode, userCode) identifies a record in memory and in the
// local table. Records are shared: the user pool, rooms, chat data and
// screens hold the same instance (UserPtr) and update it in place; two
// records are the same member when their codes are equal texts.
//
// toJson() is both the stored form (the user table keeps its JSON text) and
// the form the admin window sends; fromJson() reads the server's member
// answers and the stored rows.

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"
#include "models/user_edr.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tixo {
class StringIntern;
}

class User;
using UserPtr = std::shared_ptr<User>;

// The role class of a member. In school groups PRIMARY are the teachers and
// staff (type "1"), MEMBER the students ("2"), ASSOCIATE the guardians and
// general members (every other text, "3" included).
enum class UserType { PRIMARY = 0, MEMBER = 1, ASSOCIATE = 2 };

class User {
 public:
  // Every field, for the members the admin window registers (designated
  // initializers: User(User::Init{.userCode = ..., ...})). The optional values
  // carry the defaults the admin window relies on; isDeleted is taken as
  // given and not derived from del_yn.
  struct Init {
    QString resultCode{};
    QString userEmail{};
    QString resultMessage{};
    QString groupCode = QStringLiteral("0");
    QString userCode = QStringLiteral("0");
    QString userName{};
    QString userDesc{};
    QString userGrade{};
    QString userClass{};
    QString userNumber{};
    QString userImage{};
    QString userImageThumb{};
    QString userImageBg{};
    QString userType{};
    QString userDept{};
    QString userDuty{};
    QString userSubject{};
    QString userIsNew = QStringLiteral("0");
    QString userClassOld{};
    QString userNumberOld{};
    QString userRoomOur{};
    QString userInsertTime{};
    QString userModifyTime{};
    // optional named values
    QString accountProvider{};
    QStringList blockedUserCodes{};
    QStringList blockersUserCodes{};
    QString del_yn = QStringLiteral("N");
    std::optional<bool> hasPassword{};
    bool isDeleted = false;
    QStringList relationUserCodes{};
    QString searching_table{};
  };

  // The record an empty JSON object reads as: codes "0", del_yn "N", the
  // default pictures.
  User();
  explicit User(Init init);

  // Reads a member map. Throws tixo::RecordError when a text key holds
  // neither text nor null, a code-list key holds something other than a list
  // (a JSON text of a list included), or "del_yn" is not text.
  static UserPtr fromJson(tixo::JsonView map);
  // The same with the picture address base given (getimage on the API
  // server): for reading many members, on any thread. With an intern table,
  // the short texts members repeat (group, type, grade, class, dates) are
  // shared.
  static UserPtr fromJson(tixo::JsonView map, const QString& imageBase, tixo::StringIntern* intern = nullptr);
  static QString imageBase();
  static UserPtr fromJson(const tixo::Json& map);

  // The stored and sent form, keys in their fixed order.
  tixo::Json toJson() const;

  // Updates from the keys present in the map (the admin window's cell
  // edits). Throws tixo::RecordError on a code-list value that is not a list
  // or a "searching_table" that is not text; keys applied before the failing
  // one keep their new values.
  void setFromMap(tixo::JsonView map);
  void setFromMap(const tixo::Json& map);

  // Copies every field except resultCode and userCode from another record of
  // the same member; the code lists are copied, not shared. Throws
  // tixo::RecordError("Cannot set data from another user code.") and changes
  // nothing when the codes differ.
  void setUserData(const User& other);

  // The school-record member form.
  EdrUser toEdrUser() const;

  // The linked members, looked up in the user pool, sorted by name. Removes
  // the record's own code from relationUserCodes for good first.
  QList<UserPtr> userRelations();

  // The role class of userType.
  UserType userTypeClass() const;

  // --- fields, in declaration order ---
  QString resultCode;
  QString accountProvider;
  std::optional<bool> hasPassword;
  QString userEmail;
  QString resultMessage;
  QString groupCode = QStringLiteral("0");
  QString userCode = QStringLiteral("0");
  QString userName;
  QString userDesc;
  QString userGrade;
  QString userClass;
  QString userNumber;
  QString userImage;  // full addresses on the API server
  QString userImageThumb;
  QString userImageBg;
  QString userType;
  QString userDept;
  QString userDuty;
  QString userSubject;
  QString userIsNew = QStringLiteral("0");
  QString userClassOld;
  QString userNumberOld;
  QString del_yn = QStringLiteral("N");
  bool isDeleted = false;
  QStringList relationUserCodes;
  QStringList blockersUserCodes;
  QStringList blockedUserCodes;
  QString userRoomOur;
  QString userInsertTime;
  QString userModifyTime;
  QString searching_table;

 private:
  struct NoDefaults {};
  explicit User(NoDefaults) {}
};

namespace tixo::models::model_user {

// "UserType." followed by the value name.
QString toString(UserType type);
// "1" gives PRIMARY, "2" MEMBER, every other text ASSOCIATE.
UserType userTypeFromText(const QString& userType);

// Picture addresses on the API server: "/getimage?type=<type>&code=<code>"
// with the types "user", "userthumb" and "user_bg".
QString imageAddress(const QString& type, const QString& code);
// The picture code of an address: the text after its last "code=", or the
// whole text when it holds none.
QString imageCodeOf(const QString& address);

// Identity and role tests against the logged-in member.
bool isMe(const User& user);
bool isNotMe(const User& user);
// None (nullopt) is not my code, and counts as different.
bool isMyCode(const std::optional<QString>& code);
bool isNotMyCode(const std::optional<QString>& code);
bool isTeacher(const User& user);  // userType "1"
bool isStudent(const User& user);  // "2"
bool isGuest(const User& user);    // "3"
// The pooled member of that code in the logged-in member's group is a
// teacher; a member the pool does not hold is not.
bool isTeacherCode(const QString& code);
// The code is one of the logged-in member's linked codes.
bool isFamilyUserCode(const QString& code);

// Of the users `keep` accepts, the one changed last by userModifyTime: a
// time that parses ranks before one that does not, and of two parsed times
// the strictly later wins, so ties keep the earlier entry. Null when `keep`
// accepts nobody.
template <typename Users, typename Keep>
UserPtr newestModified(const Users& users, Keep keep) {
  UserPtr newest;
  std::optional<tixo::DateTime> newestTime;
  for (const UserPtr& u : users) {
    if (!u || !keep(*u)) continue;
    const std::optional<tixo::DateTime> t = tixo::DateTime::tryParse(QStringView(u->userModifyTime));
    if (!newest || (t && (!newestTime || *t > *newestTime))) {
      newest = u;
      newestTime = t;
    }
  }
  return newest;
}

}  // namespace tixo::models::model_user
