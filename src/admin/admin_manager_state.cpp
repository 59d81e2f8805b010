// The admin manager's state: start and close, the data load and its join,
// the full reload, the status bar, the hover states and calls from other
// windows. The sheets, grids and the search are in admin_manager_sheets.cpp.

#include "admin/admin_manager_state.h"

#include "admin/main_frame.h"
#include "engine/multi_window/multi_window_client.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/labels_in.h"
#include "models/group_role_mapper.h"
#include "models/group_type.h"
#include "models/model_room_sort.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_room_pool_wrappers.h"
#include "state/model_user_pool.h"
#include "state/veko_interface_provider.h"
#include "widgets/notifications_provider.h"

#include <algorithm>
#include <exception>

namespace tixo::admin {

namespace {

const QString kDeleted = QStringLiteral("Y");
// This type code maps to MEMBER in roleOf, and applyLoad keeps users who carry it out of the
// department and subject choices.
const QString kStudent = QStringLiteral("2");

constexpr QRgb kButtonHover = 0xFFE4E4E4u;
constexpr QRgb kButtonPlain = 0xFFFCFCFEu;

// Without user info the fetches still run, with group code "0", instead of dereferencing a null
// pointer.
QString groupCodeOfAdmin() {
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  return me ? me->groupCode : QStringLiteral("0");
}

// An unknown or empty type code falls through to ASSOCIATE, so a user always has a role and a
// label.
UserType roleOf(const QString& usertype) {
  if (usertype == QLatin1String("1")) return UserType::PRIMARY;
  if (usertype == kStudent) return UserType::MEMBER;
  return UserType::ASSOCIATE;
}

// A QSet has no dependable order, so its values are sorted here; the choice lists then look the
// same after each load that finds the same values.
QStringList sorted(const QSet<QString>& set) {
  QStringList out(set.begin(), set.end());
  std::sort(out.begin(), out.end());
  return out;
}

// The literal text "null" counts as no code, just like an empty one; roomMemberCodes then turns to
// the entry's room list instead of filing the user under a room called "null".
bool isRoomCode(const QString& code) { return !code.isEmpty() && code != QLatin1String("null"); }

}  // namespace

// --- small controllers ---

void TextController::setText(const QString& text) {
  // An equal text emits nothing, so a field that already shows it is not replaced again.
  if (text_ == text) return;
  text_ = text;
  Q_EMIT replaced(text_);
}

// The field already holds this text, so replaced() is not emitted; edited() goes out even when the
// text is the same as before.
void TextController::userEdited(const QString& text) {
  text_ = text;
  Q_EMIT edited();
}

// The index is -1 only for a bar without tabs; otherwise it is clamped into range, so length 3
// with initial index 7 selects tab 2. length_ is declared before index_ in the class, which lets
// index_ be computed from it.
TabController::TabController(int length, int initialIndex, QObject* parent)
    : QObject(parent),
      length_(std::max(0, length)),
      index_(length_ == 0 ? -1 : std::clamp(initialIndex, 0, length_ - 1)) {}

void TabController::animateTo(int index) {
  if (index < 0 || index >= length_ || index == index_) return;
  index_ = index;
  Q_EMIT changed();
}

// Codes are appended in entry order and duplicates are not removed here. An entry with resultCode
// "R1" and the room list "R1,R2" counts for R1 alone; with resultCode "null" it counts for both.
QHash<QString, QStringList> roomMemberCodes(const QList<UserPtr>& entries) {
  QHash<QString, QStringList> out;
  for (const UserPtr& entry : entries) {
    if (!entry || entry->del_yn == kDeleted) continue;
    if (isRoomCode(entry->resultCode)) {
      out[entry->resultCode] << entry->userCode;
      continue;
    }
    for (const QString& code : roomCodesOf(entry->userRoomOur)) out[code] << entry->userCode;
  }
  return out;
}

// --- lifecycle ---

_LayoutAdminManagerViewState::_LayoutAdminManagerViewState(QObject* parent)
    : QObject(parent), rebuildCall_(this, [this] {
        // The call is posted and runs later, so the screen may have been disposed since rebuild()
        // tested the flag; it is tested again here.
        if (mounted_) Q_EMIT rebuildRequested();
      }) {}

_LayoutAdminManagerViewState::~_LayoutAdminManagerViewState() { dispose(); }

void _LayoutAdminManagerViewState::initState() {
  VEKO_INTERFACE = &VEKO_INTERFACE_INSTANCE();
  socketService = &VEKO_SOCKETSERVICE_PROVIDER::instance();
  thisGroup = VEKO_INTERFACE->fnCurrentGroupInfo();
  const GroupType type = thisGroup ? thisGroup->type : GroupType::UNDEFINED;
  typeLabels.primary = getGroupRoleDisplay(type, UserType::PRIMARY).label;
  typeLabels.member = getGroupRoleDisplay(type, UserType::MEMBER).label;
  typeLabels.associate = getGroupRoleDisplay(type, UserType::ASSOCIATE).label;
  // The upload workbook's sheets are named by the Korean words.
  typeLabels.sheetPrimary = foundation::veko_localization::getLabelIn(
      QStringLiteral("ko"),
      QString::fromLatin1(models::group_role_mapper::roleKeys(type, UserType::PRIMARY).label));
  typeLabels.sheetMember = foundation::veko_localization::getLabelIn(
      QStringLiteral("ko"),
      QString::fromLatin1(models::group_role_mapper::roleKeys(type, UserType::MEMBER).label));
  // This replaces the default labels from the class with those of the group's type. applyLoad only
  // adds to the set, so these three stay on offer even when no user has the role.
  userTypeSet = {typeLabels.primary, typeLabels.member, typeLabels.associate};

  QPointer<_LayoutAdminManagerViewState> self(this);
  // The lambda captures nothing and takes the guard as a parameter: parameters are copied into the
  // coroutine's frame, while captures would die with the temporary closure at the first
  // suspension.
  tixo::detach(
      [](QPointer<_LayoutAdminManagerViewState> state) -> QCoro::Task<> {
        auto loading = state->infomation_update();
        co_await loading;
        // The object may be deleted during the wait, or still exist but be disposed, so both are
        // tested. The load's result is not looked at: the root node and the all-members sheet open
        // after a failed load too.
        if (!state || !state->mounted()) co_return;
        state->treeController.expandNode(TreeNodeKey::owner(QString::fromLatin1(kTreeRootKey)));
        state->openAllContentsSheet();
      }(self),
      QStringLiteral("LayoutAdminManagerView first load"));

  // This screen answers the other windows from now on (in place of the
  // window's root).
  windowMessenger_ = ::tixo::admin::windowMessenger();
  const tixo::engine::multi_window::MultiWindowClient client(windowMessenger_);
  client.setMethodHandler([self](const tixo::engine::MethodCall& call, std::int64_t from,
                                 std::unique_ptr<tixo::engine::MethodResult> result) {
    if (self) self->_handleMethodCallback(QString::fromStdString(call.method), from);
    // The answer is sent even when the state is gone, so the calling window is not left waiting
    // for a reply.
    result->success(tixo::engine::EncodableValue());
  });
  handlerInstalled_ = true;

  treeTabTitles << getLocalizedLabel(QStringLiteral("public_chatlist"));
  treeTabController = std::make_unique<TabController>(1, 0);
  // With no sheet open this controller has index -1, which beginBuild takes as "leave
  // currentSheetIndex alone".
  sheetTabController = std::make_unique<TabController>(int(sheetTabs.size()), 0);
}

void _LayoutAdminManagerViewState::afterFirstFrame(QObject* context) {
  if (!mounted_) return;
  if (socketService) {
    tixo::detach(socketService->kestilSignal_for_SubWindow(QString::fromLatin1(kPresenceRoomCode)),
                 QStringLiteral("kestilSignal_for_SubWindow admin_manager_view"));
  }
  if (context) NotificationsProvider::setContext(context);
}

// Runs once: a second call, such as the destructor's after an explicit close, returns at the flag.
// The flag drops first, so a rebuild asked for during the rest of the teardown is ignored.
// Afterwards both controllers are null, and code that may run late has to test them.
void _LayoutAdminManagerViewState::dispose() {
  if (!mounted_) return;
  mounted_ = false;
  if (handlerInstalled_) {
    tixo::engine::multi_window::MultiWindowClient(windowMessenger_).setMethodHandler({});
    handlerInstalled_ = false;
  }
  treeTabController.reset();
  sheetTabController.reset();
  functionMenuOpen = false;
}

void _LayoutAdminManagerViewState::rebuild() {
  if (mounted_) rebuildCall_.post();
}

// The tab controller owns the selection and currentSheetIndex follows it at each build. Code that
// needs the new index before the next build must set currentSheetIndex itself, as reloadAndRestore
// does.
void _LayoutAdminManagerViewState::beginBuild() {
  if (sheetTabController && sheetTabController->index() >= 0) currentSheetIndex = sheetTabController->index();
}

void _LayoutAdminManagerViewState::_handleMethodCallback(const QString& method, qint64 fromWindowId) {
  tixoDebugPrint(QStringLiteral("_handleMethodCallback() / call: ") + method +
                 QStringLiteral(" fromWindowId:") + QString::number(fromWindowId));
  rebuild();
}

// --- data load ---

QCoro::Task<bool> _LayoutAdminManagerViewState::infomation_update() {
  // The screen can be deleted during each wait below, so self is tested after every co_await
  // before a member is touched.
  QPointer<_LayoutAdminManagerViewState> self(this);
  const QString group = groupCodeOfAdmin();
  isLoading = true;
  // The answers are gathered in locals and reach the screen's lists only once all four are in. If
  // the fourth fetch throws, the three earlier answers are dropped and the screen keeps its old,
  // consistent content.
  QList<UserPtr> members;
  QList<UserPtr> temps;
  QList<RoomMainPtr> rooms;
  QList<UserPtr> entries;
  QString failure;
  try {
    auto fetchingMembers = models::model_user::getGroupUserList2(group);
    members = co_await fetchingMembers;
    if (!self) co_return false;
    auto fetchingTemps = models::model_user::getGroupUserListTemp2(group);
    temps = co_await fetchingTemps;
    if (!self) co_return false;
    auto fetchingRooms = models::model_room::admin_getRoomInfomationForGroup(group);
    rooms = co_await fetchingRooms;
    if (!self) co_return false;
    auto fetchingEntries = models::model_user::getUserListRoomAllGroupByRoomType(group);
    entries = co_await fetchingEntries;
    if (!self) co_return false;
    // The administrator is a member of his own group: no member at all is
    // a failed answer, not an empty group.
    if (members.isEmpty()) failure = QStringLiteral("no member answered");
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // An exception jumps past the tests inside the try block, so the guard is needed once more
  // before the members below are written.
  if (!self) co_return false;
  isLoading = false;
  // Failed loads count as well; whoever waits on this counter has to read loadFailed to learn the
  // outcome.
  ++loadsFinished;
  if (!failure.isEmpty()) {
    tixoDebugPrint(QStringLiteral("infomation_update() failed, the screen keeps what it showed: ") + failure);
    loadFailed = true;
    rebuild();
    co_return false;
  }
  loadFailed = false;
  // applyLoad has no suspension point, so nothing else on the UI thread sees the lists while they
  // are cleared and half filled.
  applyLoad(std::move(members), std::move(temps), std::move(rooms), roomMemberCodes(entries));
  rebuild();
  co_return true;
}

// Joins the four answers in a fixed order: users, rooms with their members, choices, then grid
// rows. Each stage reads look-ups made from the one before, hence the three reindex() calls.
// deptSet, userTypeSet and subjectSet are not cleared, so a value typed in the field editor is
// still offered after a reload.
void _LayoutAdminManagerViewState::applyLoad(QList<UserPtr> members, QList<UserPtr> temps,
                                             QList<RoomMainPtr> rooms,
                                             QHash<QString, QStringList> roomMemberCodesByRoom) {
  deptList.clear();
  userTypeList.clear();
  subjectList.clear();
  sheetColumns.clear();
  memberRows.clear();
  sheetRows.clear();
  adminRoomList.clear();
  adminUserList.clear();

  // Null entries go first because the loops below dereference the users without a test.
  members.removeAll(UserPtr());
  adminUserList = std::move(members);
  temps.removeAll(UserPtr());
  tempUserList = std::move(temps);

  // Temporary users join the members unless one of them has their code;
  // their rooms count either way.
  QSet<QString> known;
  for (const UserPtr& u : std::as_const(adminUserList)) known.insert(u->userCode);
  QList<QStringList> tempRooms;
  tempRooms.reserve(tempUserList.size());
  for (const UserPtr& temp : std::as_const(tempUserList)) {
    // Added before the duplicate test, so tempRooms[i] keeps belonging to tempUserList[i] even
    // when the user is skipped. The list is split to compare whole codes: "R10,R2" contains R2 but
    // not R1, which a plain text search would find inside "R10".
    tempRooms << temp->userRoomOur.split(u',');
    if (known.contains(temp->userCode)) continue;
    known.insert(temp->userCode);
    adminUserList << temp;
  }
  // The room loop below needs usersByCode_ to hold members and temporary users: it decides which
  // codes count and turns codes into users.
  reindex();

  rooms.removeAll(RoomMainPtr());
  adminRoomList = std::move(rooms);
  // The sort is stable, so rooms with the same name keep the order of the answer.
  std::stable_sort(adminRoomList.begin(), adminRoomList.end(),
                   [](const RoomMainPtr& a, const RoomMainPtr& b) { return a->roomName < b->roomName; });
  for (const RoomMainPtr& room : std::as_const(adminRoomList)) {
    // Codes are rebuilt from nothing, and a code without a known user is dropped. With users A and
    // B known, the entries A, X, B give the room A, B.
    room->memberCodes.clear();
    for (const QString& code : roomMemberCodesByRoom.value(room->roomCode))
      if (usersByCode_.contains(code)) room->memberCodes << code;
    // No look-up test is needed here: by now each temporary user's code is in usersByCode_,
    // through his own record or that of a member with the same code.
    for (qsizetype i = 0; i < tempUserList.size(); ++i)
      if (tempRooms[i].contains(room->roomCode)) room->memberCodes << tempUserList[i]->userCode;
    memberSetupCompletion(room);
    // Only members is sorted; memberCodes keeps its order. A later memberSetupCompletion on this
    // room puts the users back in code order.
    room->members =
        models::model_room::sortListByUser(room->members, [](const UserPtr& u) -> const User& { return *u; });
  }
  ++roomsVersion;

  const GroupType type = thisGroup ? thisGroup->type : GroupType::UNDEFINED;
  for (const UserPtr& u : std::as_const(adminUserList)) {
    const bool student = u->userType == kStudent;
    if (!student) deptSet.insert(u->userDept);
    userTypeSet.insert(getGroupRoleDisplay(type, roleOf(u->userType)).label);
    if (!student) subjectSet.insert(u->userSubject);
  }
  deptList = sorted(deptSet);
  userTypeList = sorted(userTypeSet);
  subjectList = sorted(subjectSet);

  adminUserList = models::model_room::sortUsersByType(adminUserList);
  // Sorting can change which of two entries with one code comes first, so the look-up is made
  // again before the rows are built.
  reindex();
  memberRows = setGridRows(-1, /*isInit=*/true);
  // rowsByCode_ can only be filled now that memberRows exists.
  reindex();
  // The rows' search texts are made now, so the first keystroke only tests.
  const search::SearchContext context = searchContext();
  for (const GridRowPtr& row : std::as_const(memberRows)) search::rowTexts(*row, context);
}

// Resolves codes through usersByCode_, so after a change to adminUserList call reindex() first.
// The result refers to the room's own list, or to a shared empty one for a null room, and changes
// with the next rebuild of that room.
const QList<UserPtr>& _LayoutAdminManagerViewState::memberSetupCompletion(const RoomMainPtr& room) {
  static const QList<UserPtr> kNone;
  if (!room) return kNone;
  room->members.clear();
  for (const QString& code : std::as_const(room->memberCodes))
    if (UserPtr user = userByCode(code)) room->members << user;
  return room->members;
}

// Remakes the look-ups from the lists and raises contentVersion even if nothing differs. For users
// and rows the first entry of a code wins; rooms are kept both ways, so with one code at positions
// 0 and 3 firstRoomByCode gives 0 and lastRoomByCode gives 3.
void _LayoutAdminManagerViewState::reindex() {
  ++contentVersion;
  usersByCode_.clear();
  for (const UserPtr& u : std::as_const(adminUserList))
    if (u && !usersByCode_.contains(u->userCode)) usersByCode_.insert(u->userCode, u);
  firstRoomByCode_.clear();
  lastRoomByCode_.clear();
  for (const RoomMainPtr& r : std::as_const(adminRoomList)) {
    if (!r) continue;
    if (!firstRoomByCode_.contains(r->roomCode)) firstRoomByCode_.insert(r->roomCode, r);
    lastRoomByCode_.insert(r->roomCode, r);
  }
  rowsByCode_.clear();
  for (const GridRowPtr& row : std::as_const(memberRows)) {
    if (row && !rowsByCode_.contains(row->text(Field::usercode)))
      rowsByCode_.insert(row->text(Field::usercode), row);
  }
}

UserPtr _LayoutAdminManagerViewState::userByCode(const QString& usercode) const {
  return usersByCode_.value(usercode);
}
RoomMainPtr _LayoutAdminManagerViewState::firstRoomByCode(const QString& roomcode) const {
  return firstRoomByCode_.value(roomcode);
}
RoomMainPtr _LayoutAdminManagerViewState::lastRoomByCode(const QString& roomcode) const {
  return lastRoomByCode_.value(roomcode);
}
GridRowPtr _LayoutAdminManagerViewState::memberRowByCode(const QString& usercode) const {
  return rowsByCode_.value(usercode);
}

bool _LayoutAdminManagerViewState::isSchoolGroup() const {
  return thisGroup && models::group_type::nameText(thisGroup->type).contains(QLatin1String("SCH"));
}

// --- full reload ---

QCoro::Task<> _LayoutAdminManagerViewState::REFRESH_ALL() {
  // One reload at a time: a second tap while one runs changes nothing.
  if (refreshing_) co_return;
  // The flag outlives this coroutine: reloadAndRestore clears it when the load has ended, and the
  // unmounted exit below clears it itself.
  refreshing_ = true;
  QPointer<_LayoutAdminManagerViewState> self(this);
  const QString group = groupCodeOfAdmin();
  // The library-level lists first; an answer that does not read leaves them
  // as the fetch left them and the reload goes on.
  try {
    auto rooms = models::model_room::getroomListOurGroup(group);
    co_await rooms;
    if (!self) co_return;
    auto temps = models::model_user::getGroupUserListTemp(group);
    co_await temps;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("REFRESH_ALL(): ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  if (!mounted_) {
    refreshing_ = false;
    co_return;
  }
  // Copied before resetAllContent empties the originals.
  const QList<TapInfo> remembered = sheetTabs;
  const int index = currentSheetIndex;
  resetAllContent();
  tixo::detach(reloadAndRestore(self, remembered, index), QStringLiteral("REFRESH_ALL load"));
}

QCoro::Task<> _LayoutAdminManagerViewState::reloadAndRestore(QPointer<_LayoutAdminManagerViewState> self,
                                                             QList<TapInfo> sheets, int index) {
  // This function is static and works through the guard alone, because the screen may go away
  // while the load runs.
  if (!self) co_return;
  auto loading = self->infomation_update();
  const bool loaded = co_await loading;
  if (!self) co_return;
  // Cleared before the other exits and whatever the load's result, so a failed reload can be tried
  // again.
  self->refreshing_ = false;
  if (!self->mounted()) co_return;
  // After a failed load the sheets come back over the rows the screen kept.
  if (!loaded) {
    // A good load has emptied both lists in applyLoad; after a failed one they still hold the old
    // sheets' entries. Indexes can shift when a sheet is dropped below, so old entries would end
    // up under the wrong tab.
    self->sheetColumns.clear();
    self->sheetRows.clear();
  }
  // A room sheet whose room is gone does not come back.
  QList<TapInfo> kept;
  // The current sheet's index is recounted among the kept ones: with sheets 0, 1, 2, current 2 and
  // sheet 1 dropped, it becomes 1. If the current sheet itself is dropped, the first one is
  // selected.
  int keptIndex = 0;
  for (qsizetype i = 0; i < sheets.size(); ++i) {
    const TapInfo& s = sheets[i];
    if (sheetKindOf(s.title) == SheetKind::room && !self->firstRoomByCode(s.roomcode)) continue;
    if (i == index) keptIndex = int(kept.size());
    kept << s;
  }
  if (kept.isEmpty()) {
    self->rebuild();
    co_return;
  }
  self->sheetTabs.clear();
  self->sheetTabColors.clear();
  for (const TapInfo& s : std::as_const(kept)) {
    self->statusBarText.clear();
    self->sheetTabs << s;
    self->_initializeTabController();
    self->colourTabs(int(self->sheetTabs.size()) - 1);
  }
  if (self->sheetTabController) {
    self->sheetTabController->animateTo(keptIndex);
    // Set directly because the status bar update below reads it before the next beginBuild would
    // copy it over.
    self->currentSheetIndex = keptIndex;
    self->setGridRowsCheckState();
    self->colourTabs(keptIndex);
    self->update_BottomStatusBar();
  }
}

void _LayoutAdminManagerViewState::resetAllContent() {
  sheetTabs.clear();
  sheetTabColors.clear();
  sheetGridManagers.clear();
  currentSheetIndex = 0;
  _initializeTabController();
  Q_EMIT sheetsReset();
  rebuild();
}

// --- status bar ---

void _LayoutAdminManagerViewState::updateStatusBarInfomation() {
  // A sheet whose rows have not been made yet lies beyond the end of sheetRows; it gets an empty
  // text, as does a sheet without rows.
  if (currentSheetIndex >= 0 && currentSheetIndex < sheetRows.size() &&
      !sheetRows[currentSheetIndex].isEmpty()) {
    statusBarText = statusText(sheetRows[currentSheetIndex]);
  } else {
    statusBarText.clear();
  }
}

void _LayoutAdminManagerViewState::update_BottomStatusBar() {
  updateStatusBarInfomation();
  rebuild();
}

// --- hover states ---

void _LayoutAdminManagerViewState::_hoverPersonAdd() {
  isHoverPersonAdd = true;
  rebuild();
}
void _LayoutAdminManagerViewState::_exitPersonAdd() {
  isHoverPersonAdd = false;
  rebuild();
}
void _LayoutAdminManagerViewState::_hoverRefresh() {
  isHoverRefresh = true;
  rebuild();
}
void _LayoutAdminManagerViewState::_exitRefresh() {
  isHoverRefresh = false;
  rebuild();
}
void _LayoutAdminManagerViewState::_hoverDownloadFile() {
  isHoverDownloadFile = true;
  rebuild();
}
void _LayoutAdminManagerViewState::_exitDownloadFile() {
  isHoverDownloadFile = false;
  rebuild();
}
// The colour is worked out from the flag at each build, so the hover handlers only flip the flag
// and ask for a rebuild.
QColor _LayoutAdminManagerViewState::_setColorPersonAdd() const {
  return QColor::fromRgba(isHoverPersonAdd ? kButtonHover : kButtonPlain);
}
QColor _LayoutAdminManagerViewState::_setColorRefresh() const {
  return QColor::fromRgba(isHoverRefresh ? kButtonHover : kButtonPlain);
}
QColor _LayoutAdminManagerViewState::_setColorDownloadFile() const {
  return QColor::fromRgba(isHoverDownloadFile ? kButtonHover : kButtonPlain);
}

}  // namespace tixo::admin
