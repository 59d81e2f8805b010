#pragma once
// BoxReciversObject: the receivers of a box: its group, the box, the
// receiver user and room codes, and the users and rooms those codes resolved
// to when the record was read. It travels inside the box's "properties"
// text ({"receivers": ..., "approvalsequence": ...}).
//
// A value held by its box. The resolved lists reflect the user pool and the
// room lists at the moment of reading (or of getTargetUserList); they are
// not refreshed when the pools change and are never written.

#include "foundation/json.h"
#include "foundation/json_view.h"
#include "models/model_user.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class RoomMain;
using RoomMainPtr = std::shared_ptr<RoomMain>;
class VekoChatData;
using VekoChatDataPtr = std::shared_ptr<VekoChatData>;

class BoxReciversObject {
 public:
  BoxReciversObject() = default;
  // Empty lists for the given group and box.
  BoxReciversObject(QString groupCode, QString boxCode);

  // Reads the stored object of the box boxCode (the stored "boxcode" member
  // is not used). groupCode is the text form of "groupcode", "0" when the
  // key is missing. "userlist" and "roomlist" are read when they are JSON
  // arrays (anything else gives empty lists), without repeats, first
  // occurrence kept. Each user code is resolved in the group's user pool; a
  // code the pool does not hold gives the pool's placeholder user, which
  // keeps the code; the code "0" gives no user (it stays in userCodeList).
  // Each room code is resolved to a live chat room;
  // codes without one give no room. Throws tixo::RecordError when a list
  // element is not a text.
  static BoxReciversObject fromJson(const QString& boxCode, tixo::JsonView object);
  static BoxReciversObject fromJson(const QString& boxCode, const tixo::Json& object);

  // {"groupcode", "boxcode", "userlist", "roomlist"}, in that order.
  tixo::Json toJson() const;

  // The chat rooms of roomCodeList (distinct codes, first occurrence kept),
  // in that order, skipping codes without a room; a new list, nothing is
  // stored on the record.
  QList<VekoChatDataPtr> getTargetChatDataList() const;

  // The receiver users, also stored in userList: the distinct codes of
  // userCodeList resolved as fromJson does. When userCodeList is empty it
  // becomes the answering users of this box's live answers in the
  // received-answer pool (in pool order, repeats included) and those are
  // resolved, repeats included; with no such answers both lists stay empty.
  QList<UserPtr> getTargetUserList();

  // --- fields, in declaration order ---
  QString groupCode = QStringLiteral("0");
  QString boxCode = QStringLiteral("0");
  QList<UserPtr> userList;
  QList<RoomMainPtr> roomList;
  QStringList userCodeList;
  QStringList roomCodeList;
};
