// The public rooms from the admin manager: the room editor (a new room, a
// new name), the room picture, the deletion of an empty room, and the room
// tree's room and member menus.

#include "admin/admin_room_commands.h"

#include "admin/admin_command_rules.h"
#include "admin/admin_command_support.h"
#include "admin/admin_commands.h"
#include "admin/admin_glyphs.h"
#include "admin/admin_member_commands.h"
#include "admin/admin_room_membership.h"
#include "api/upload_files.h"
#include "foundation/async.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "platform/file_picker.h"
#include "state/model_room_pool_wrappers.h"
#include "state/veko_interface_provider.h"
#include "widgets/context_menu.h"
#include "widgets/dialog_layer.h"
#include "widgets/lib_veko_ui.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>

namespace tixo::admin {

namespace {

// Every room change in these commands travels as one form field holding the whole record as JSON
// text.
tixo::api::FormFields roomForm(const tixo::Json& record) {
  return {{QStringLiteral("roominfo"), QString::fromStdString(tixo::jsonText(record))}};
}

// Prefers the application's current group and falls back to the manager's own code when there is
// no group or its code is empty.
QString currentGroupCode(const _LayoutAdminManagerViewState& state) {
  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  return group && !group->groupCode.isEmpty() ? group->groupCode : state.adminGroupCode();
}

// An answer of "updateroominfo" that says the change was taken.
bool roomChangeTaken(const std::optional<tixo::Json>& answer) {
  // Only two answers count as a refusal: none at all, and an object whose "result" is a string
  // other than "ok". So {"result":"fail"} is refused, while {"result":1}, an object without
  // "result" and a bare array all pass.
  if (!answer) return false;
  if (!answer->is_object()) return true;
  const auto it = answer->find("result");
  return it == answer->end() || !it->is_string() || it->get<std::string>() == "ok";
}

// --- the editor ---

QCoro::Task<> createRoom(StatePtr state, ContextPtr context, QPointer<QWidget> editor, QString groupcode,
                         QString name) {
  auto making = models::model_room::makeChatRoom2(groupcode, name, tixo::Json::array());
  const QList<tixo::Json> made = co_await making;
  // Closed for success and refusal alike, and before the state is tested, so the editor goes even
  // if the manager has gone meanwhile. The user may also have closed it during the wait, hence the
  // test.
  if (editor) editor->close();
  if (!state) co_return;
  if (made.isEmpty()) {
    changeRefused(*state, context, QStringLiteral("우리의 방 만들기"));
    co_return;
  }
  // The new room is not put into the lists by hand; it arrives with this reload.
  tixo::detach(state->REFRESH_ALL(), QStringLiteral("admin manager reload after a new room"));
}

// Sends the record first and touches the local room only once it is accepted, so a refusal leaves
// the old name in place.
QCoro::Task<> renameRoom(StatePtr state, ContextPtr context, QString roomcode, tixo::Json record) {
  auto changing = models::model_room::updateRoomInformation(roomForm(record), nullptr);
  const std::optional<tixo::Json> answer = co_await changing;
  if (!state) co_return;
  if (!roomChangeTaken(answer)) {
    changeRefused(*state, context, QStringLiteral("방 이름 변경"));
    co_return;
  }
  // Looked up by code after the wait, because the lists may have changed while the request was
  // under way. A room that has gone needs no local update.
  const RoomMainPtr room = state->firstRoomByCode(roomcode);
  if (!room) co_return;
  room->setFromMap(record);
  // Set explicitly from the record that was sent. An absent "roomname" would give an empty name.
  room->roomName = QString::fromStdString(record.value("roomname", std::string()));
  state->reindex();
  state->rebuild();
}

// --- the picture ---

QCoro::Task<> changePicture(StatePtr state, ContextPtr context, RoomMainPtr room, QString editor,
                            QString groupcode) {
  // Only the kinds a room picture may be, named in either case.
  auto picking = tixo::platform::filePicker().pickFiles(context, false,
                                                        getLocalizedLabel(QStringLiteral("방 이미지 선택")),
                                                        QString::fromLatin1(kRoomPictureFilter));
  const QList<tixo::platform::PickedFile> picked = co_await picking;
  // A cancelled dialog ends here without any message.
  if (!state || picked.isEmpty()) co_return;
  const QString path = picked.first().path;
  // The path is checked again after the dialog, independently of the filter handed to it. A file
  // of another kind ends the command silently.
  if (!isRoomPicturePath(path)) co_return;
  // A file that does not read as a picture changes no room.
  QImageReader reader(path);
  // This decodes the whole picture, not just its header, before anything is uploaded.
  if (reader.read().isNull()) {
    showCommandSnack(context, QString::fromUtf8(kPictureUnreadableText));
    co_return;
  }
  // The descriptions go as an array beside the paths, here one of each.
  const tixo::Json description =
      roomPictureDescription(path, QFileInfo(path).size(), uploadTimeText(tixo::DateTime::now()));
  auto uploading = api::dio_helper::uploadFiles({path}, QStringLiteral("room"),
                                                tixo::Json::array({description}), QStringLiteral("IMAGE"));
  const std::vector<tixo::Json> stored = co_await uploading;
  if (!state) co_return;
  // The name the server stored the file under is what counts from here on. An empty answer, a
  // first entry that is no object, or one without "filename" all lead to the empty string and the
  // notice below.
  const QString filename = stored.empty() || !stored.front().is_object()
                               ? QString()
                               : QString::fromStdString(stored.front().value("filename", std::string()));
  if (filename.isEmpty()) {
    showCommandSnack(context, QString::fromUtf8(kPictureNotStoredText));
    co_return;
  }
  // A second request: the upload only stores the file, and this record ties the stored name to the
  // room. If it is refused, the room keeps its former picture.
  const tixo::Json record = roomChangeRecord(RoomChange::picture, editor, groupcode, room->roomCode, filename,
                                             roomModifyTime(tixo::DateTime::now()));
  auto changing = models::model_room::updateRoomInformation(roomForm(record), nullptr);
  const std::optional<tixo::Json> answer = co_await changing;
  if (!state) co_return;
  if (!roomChangeTaken(answer)) {
    changeRefused(*state, context, QStringLiteral("방 이미지 변경"));
    co_return;
  }
  state::model_room_pool_hooks::sendTaskSignal_UPDATE_ROOMINFO(room);
  // Both addresses are derived from the stored name, never from the local path.
  room->roomImage = models::model_room::roomImageAddress(filename);
  room->roomImageThumb = models::model_room::roomThumbAddress(filename);
  state->reindex();
  state->rebuild();
}

// --- the deletion ---

QCoro::Task<> sendDeletion(StatePtr state, ContextPtr context, RoomMainPtr room, tixo::Json record) {
  auto deleting = models::model_room::updateRoomInformation(roomForm(record), nullptr);
  const std::optional<tixo::Json> answer = co_await deleting;
  if (!state) co_return;
  if (!roomChangeTaken(answer)) {
    changeRefused(*state, context, QStringLiteral("방 삭제"));
    co_return;
  }
  // The entry is found again by its code, as the list may hold a different object for the same
  // room after the wait. If the room is no longer there the index is -1 and the list stays as it
  // is.
  const qsizetype at = state->adminRoomList.indexOf(state->firstRoomByCode(room->roomCode));
  if (at >= 0) {
    state->adminRoomList.removeAt(at);
    // Counted up only when the list really lost a room.
    ++state->roomsVersion;
  }
  // No member codes are given, unlike in sendRemovals: deleteRoom lets only a room without members
  // get this far.
  sendGroupTask(state->adminGroupCode(), std::nullopt);
  state->reindex();
  state->rebuild();
}

// A coroutine of its own so that deleteRoom can detach it and return at once. The notice has a
// single button, so its answer is not looked at.
QCoro::Task<> noticeRoomNotEmpty(ContextPtr context) {
  tixo::widgets::MessageRequest request;
  request.title = getLocalizedLabel(QStringLiteral("notification"));
  request.text = QString::fromUtf8(kRoomNotEmptyText);
  request.buttons = {getLocalizedLabel(QStringLiteral("ok"))};
  request.name = QStringLiteral("admin_room_not_empty");
  auto asking = tixo::widgets::askMessage(context, std::move(request));
  co_await asking;
}

QCoro::Task<> showMenu(QPointer<QWidget> where, QPoint at, QList<TixoPopupMenuItem> items) {
  auto showing = vekoContextMenu().show(where, at, std::move(items));
  co_await showing;
}

// A menu entry whose action closes the menu first.
TixoPopupMenuItem closingEntry(const QString& label, const QString& icon, bool divider,
                               std::function<void()> run) {
  return TixoPopupMenuItem([run = std::move(run)] { closeMenuThen(run); }, label, adminMenuIcon(icon),
                           adminMenuLook(divider));
}

}  // namespace

// --- the editor ---

void showOurRoomMakeAndEditDialog(_LayoutAdminManagerViewState& state, QWidget* context, ToolCmdMethod method,
                                  QPoint position, const RoomMainPtr& room) {
  // Modify mode reads room->roomName below and so cannot do without a room. Create mode ignores
  // the room's name and may be called with none.
  if (method == ToolCmdMethod::modify && !room) return;
  const LineEditorLayer editor = showLineEditor(context, position, QStringLiteral("admin_room_editor"), 240,
                                                QColor::fromRgba(0x50000000u));
  if (!editor.layer) return;
  editor.layer->setAccessibleName(QStringLiteral("입력메뉴"));
  QLineEdit* field = editor.field;
  const QString start = method == ToolCmdMethod::modify ? room->roomName : QString();
  field->setText(start);
  field->setPlaceholderText(editorHint(start, getLocalizedLabel(QString::fromUtf8(kRoomEditorEmptyWord))));
  QPointer<QWidget> menu = editor.layer;

  // The handler runs later, when the manager may have gone, so it holds a guard to test instead of
  // the reference.
  StatePtr guard(&state);
  ContextPtr where(context);
  // The code is copied instead of the room, since renameRoom looks the room up again anyway. It
  // stays empty when no room is given.
  const QString roomcode = room ? room->roomCode : QString();
  // With the layer as context object the connection ends when the layer is destroyed, so the
  // handler cannot outlive the field it captures.
  QObject::connect(
      field, &QLineEdit::returnPressed, editor.layer, [guard, where, method, roomcode, field, menu] {
        // The mark is set by the first Enter in create mode. Without it a second Enter during the
        // wait would ask for a second room.
        if (!guard || field->property("submitted").toBool()) return;
        // The name goes as typed: no trimming, the empty name too.
        const QString name = field->text();
        if (method == ToolCmdMethod::create) {
          // The editor stays open until the server has answered.
          field->setProperty("submitted", true);
          field->setReadOnly(true);
          tixo::detach(createRoom(guard, where, menu, guard->adminGroupCode(), name),
                       QStringLiteral("admin manager new room"));
          return;
        }
        const tixo::Json record =
            roomChangeRecord(RoomChange::name, guard->adminCode(), guard->adminGroupCode(), roomcode, name,
                             roomModifyTime(tixo::DateTime::now()));
        // The name and the record are complete by now, so the field is no longer needed.
        // renameRoom gets no editor to close, unlike createRoom.
        if (menu) menu->close();
        tixo::detach(renameRoom(guard, where, roomcode, record), QStringLiteral("admin manager room name"));
      });
}

// --- the picture ---

void setRoomImageoData(_LayoutAdminManagerViewState& state, QWidget* context, const RoomMainPtr& room) {
  if (!room || !stillListed(state, room)) return;
  // The administrator's and the group's codes are taken now, before the file dialog opens, so the
  // change goes out under the codes valid at the click however long the dialog stays open.
  tixo::detach(changePicture(&state, context, room, state.adminCode(), currentGroupCode(state)),
               QStringLiteral("admin manager room picture"));
}

// --- the deletion ---

bool deleteRoom(_LayoutAdminManagerViewState& state, QWidget* context, const RoomMainPtr& room,
                bool fromRightClick) {
  // The room can vanish from the lists while its menu is open. The menu is then closed, as its
  // entries refer to a room that has gone.
  if (!room || !stillListed(state, room)) {
    vekoContextMenu().close();
    return false;
  }
  if (!room->members.isEmpty()) {
    // The right-click menu stays open behind the notice; the long-press one
    // closes first and shows the same notice.
    if (!fromRightClick) vekoContextMenu().close();
    tixo::detach(noticeRoomNotEmpty(context), QStringLiteral("admin manager room not empty"));
    return false;
  }
  vekoContextMenu().close();
  // A deletion carries no value, hence the empty string where a rename has the name and a picture
  // change the file name.
  const tixo::Json record =
      roomChangeRecord(RoomChange::deletion, state.adminCode(), currentGroupCode(state), room->roomCode,
                       QString(), roomModifyTime(tixo::DateTime::now()));
  tixo::detach(sendDeletion(&state, context, room, record), QStringLiteral("admin manager room deletion"));
  // True means only that the request is on its way. The room leaves the list in sendDeletion,
  // after the server has agreed.
  return true;
}

// --- the tree's menus ---

QList<TixoPopupMenuItem> roomMenuEntries(_LayoutAdminManagerViewState& state, QWidget* context,
                                         QPoint position, const RoomMainPtr& room, bool longPress) {
  QList<TixoPopupMenuItem> entries;
  // The empty list makes showRoomMenu open nothing.
  if (!room) return entries;
  StatePtr guard(&state);
  ContextPtr where(context);
  // Fixed when the menu is built: a member who arrives while it is open adds no invite entry.
  // deleteRoom, in contrast, looks at the members again when it runs.
  const bool hasMembers = !room->members.isEmpty();
  entries << closingEntry(getLocalizedLabel(QStringLiteral("방 이미지 변경")), QStringLiteral("image"), false,
                          [guard, where, room] {
                            if (guard) setRoomImageoData(*guard, where, room);
                          });
  entries << closingEntry(getLocalizedLabel(QStringLiteral("방 이름 변경")), QStringLiteral("edit"), false,
                          [guard, where, room, position, longPress] {
                            if (!guard) return;
                            // A long press opens the editor at the last known pointer position. A
                            // right click, or a long press without such a position, opens it 100
                            // pixels above the menu: a menu at (300, 400) gives (300, 300).
                            const QPoint at = longPress && guard->lastPointerPosition
                                                  ? *guard->lastPointerPosition
                                                  : position - QPoint(0, 100);
                            showOurRoomMakeAndEditDialog(*guard, where, ToolCmdMethod::modify, at, room);
                          });
  // The deletion closes the menu itself: a room with members keeps the
  // right-click menu open behind its notice.
  entries << TixoPopupMenuItem(
      [guard, where, room, longPress] {
        // deleteRoom asks for the opposite flag: whether the menu came from a right click.
        if (guard) deleteRoom(*guard, where, room, !longPress);
      },
      getLocalizedLabel(QStringLiteral("방 삭제")), adminMenuIcon(QStringLiteral("bin")),
      adminMenuLook(false));
  if (hasMembers) {
    // A copy, so the codes are issued for the same members the entry's label was made from, even
    // if the room changes while the menu is open.
    const QList<UserPtr> members = room->members;
    entries << closingEntry(
        roomInviteLabel(members), QStringLiteral("pin"), false, [guard, where, members, longPress] {
          if (!guard) return;
          // Only the long-press menu names the administrator as inviter; the right-click menu
          // passes none.
          const std::optional<QString> inviter =
              longPress ? std::optional<QString>(guard->adminCode()) : std::nullopt;
          issueInviteCodes(*guard, where, members, currentGroupCode(*guard), inviter, false);
        });
  }
  return entries;
}

QList<TixoPopupMenuItem> memberMenuEntries(_LayoutAdminManagerViewState& state, QWidget* context,
                                           QPoint position, const RoomMainPtr& room, const UserPtr& member,
                                           bool longPress) {
  QList<TixoPopupMenuItem> entries;
  if (!member) return entries;
  StatePtr guard(&state);
  ContextPtr where(context);
  entries << closingEntry(getLocalizedLabel(QStringLiteral("방 추가")), QStringLiteral("add"), true,
                          [guard, where, position, member, room] {
                            if (guard) addMemberFromTree(*guard, where, position, member, room);
                          });
  // So a right click offers three entries and a long press two.
  if (!longPress) {
    entries << closingEntry(getLocalizedLabel(QStringLiteral("방 빼기")), QStringLiteral("minus"), false,
                            [guard, where, member, room] {
                              if (guard) takeMemberOutFromTree(*guard, where, member, room);
                            });
  }
  entries << closingEntry(getLocalizedLabel(QStringLiteral("초대코드 생성")), QStringLiteral("pin"), false,
                          [guard, where, member] {
                            // The member menu uses the manager's own group code, while the room
                            // menu goes through currentGroupCode.
                            if (guard)
                              issueInviteCodes(*guard, where, {member}, guard->adminGroupCode(), std::nullopt,
                                               false);
                          });
  return entries;
}

void showRoomMenu(_LayoutAdminManagerViewState& state, QWidget* context, QPoint position,
                  const RoomMainPtr& room, bool longPress) {
  const QList<TixoPopupMenuItem> entries = roomMenuEntries(state, context, position, room, longPress);
  if (entries.isEmpty()) return;
  tixo::detach(showMenu(context, position, entries), QStringLiteral("admin manager room menu"));
}

void showMemberMenu(_LayoutAdminManagerViewState& state, QWidget* context, QPoint position,
                    const RoomMainPtr& room, const UserPtr& member, bool longPress) {
  const QList<TixoPopupMenuItem> entries =
      memberMenuEntries(state, context, position, room, member, longPress);
  // Without a member there are no entries, and no empty menu is shown.
  if (entries.isEmpty()) return;
  tixo::detach(showMenu(context, position, entries), QStringLiteral("admin manager member menu"));
}

}  // namespace tixo::admin
