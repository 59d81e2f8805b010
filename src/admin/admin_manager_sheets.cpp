// The admin manager's sheets: opening, selecting and closing them, their
// tab controller and colours, the per-sheet columns and rows, the check
// marks, and the member search applied to a sheet.

#include "admin/admin_manager_state.h"

#include "foundation/debug_channels.h"
#include "models/model_invitecode.h"
#include "state/veko_interface_provider.h"

#include <exception>

namespace tixo::admin {

namespace {

const QString kHiddenResultCode = QStringLiteral("1");

}  // namespace

// --- tabs ---

void _LayoutAdminManagerViewState::_initializeTabController(int currentIdx) {
  const int n = int(sheetTabs.size());
  const int initial = currentIdx < 0 ? n - 1 : currentIdx;
  sheetTabController = std::make_unique<TabController>(n, initial);
  TabController* controller = sheetTabController.get();
  connect(controller, &TabController::changed, this, [this, controller] {
    if (controller != sheetTabController.get()) return;
    currentSheetIndex = controller->index();
    colourTabs(currentSheetIndex);
    updateStatusBarInfomation();
    rebuild();
  });
}

void _LayoutAdminManagerViewState::colourTabs(int current) {
  while (sheetTabColors.size() < sheetTabs.size()) sheetTabColors << QColor::fromRgba(kTabOther);
  for (qsizetype i = 0; i < sheetTabColors.size(); ++i)
    sheetTabColors[i] = QColor::fromRgba(i == current ? kTabCurrent : kTabOther);
}

void _LayoutAdminManagerViewState::selectSheet(int index) {
  if (!sheetTabController) return;
  sheetTabController->animateTo(index);
  currentSheetIndex = index;
  setGridRowsCheckState();
  colourTabs(index);
  update_BottomStatusBar();
}

void _LayoutAdminManagerViewState::openSheet(const QString& title, const QString& roomcode) {
  const bool fixed = sheetKindOf(title) != SheetKind::room;
  for (qsizetype i = 0; i < sheetTabs.size(); ++i) {
    const TapInfo& open = sheetTabs[i];
    if (fixed ? open.title == title
              : (sheetKindOf(open.title) == SheetKind::room && open.roomcode == roomcode)) {
      selectSheet(int(i));
      return;
    }
  }
  statusBarText.clear();
  sheetTabs << TapInfo{title, roomcode};
  _initializeTabController();
  colourTabs(int(sheetTabs.size()) - 1);
  currentSheetIndex = int(sheetTabs.size()) - 1;
  rebuild();
}

void _LayoutAdminManagerViewState::openAllContentsSheet() {
  tixoDebugPrint(QStringLiteral("openAllContentsSheet()"));
  if (!mounted_) return;
  openSheet(sheetTitles.allMembers, QString());
}

void _LayoutAdminManagerViewState::openRoomSheetByTitle(const RoomMainPtr& room) {
  tixoDebugPrint(QStringLiteral("우리의 방 더블 탭시 표시 방법"));
  if (!room || !mounted_) return;
  for (qsizetype i = 0; i < sheetTabs.size(); ++i) {
    if (sheetTabs[i].title == room->roomName) {
      selectSheet(int(i));
      return;
    }
  }
  statusBarText.clear();
  sheetTabs << TapInfo{room->roomName, room->roomCode};
  _initializeTabController();
  colourTabs(int(sheetTabs.size()) - 1);
  currentSheetIndex = int(sheetTabs.size()) - 1;
  rebuild();
}

void _LayoutAdminManagerViewState::onSheetTabTapped(int index) {
  tixoDebugPrint(QStringLiteral("onTap_value:") + QString::number(index));
  if (index < 0 || index >= sheetTabs.size()) return;
  setGridRowsCheckState();
  colourTabs(index);
  currentSheetIndex = index;
  if (sheetTabController) sheetTabController->animateTo(index);
  update_BottomStatusBar();
}

void _LayoutAdminManagerViewState::deleteTab(int index) {
  if (sheetTabs.isEmpty() || index < 0 || index >= sheetTabs.size()) {
    rebuild();
    return;
  }
  // Each per-sheet list loses the index only when it holds it; the tab and
  // its colour always go.
  if (index < sheetColumns.size()) sheetColumns.removeAt(index);
  if (index < sheetRows.size()) sheetRows.removeAt(index);
  sheetTabs.removeAt(index);
  if (index < sheetTabColors.size()) sheetTabColors.removeAt(index);
  if (index < sheetGridManagers.size()) sheetGridManagers.removeAt(index);
  currentSheetIndex = 0;
  Q_EMIT sheetClosed(index);
  _initializeTabController(currentSheetIndex);
  colourTabs(sheetTabs.isEmpty() ? -1 : currentSheetIndex);
  rebuild();
  _onSearchChanged(currentSheetIndex);
  updateStatusBarInfomation();
}

// --- grids ---

RoomMainPtr _LayoutAdminManagerViewState::sheetRoom(int sheetIndex) const {
  if (sheetIndex < 0 || sheetIndex >= sheetTabs.size()) return nullptr;
  const TapInfo& sheet = sheetTabs[sheetIndex];
  if (sheetKindOf(sheet.title) != SheetKind::room) return nullptr;
  return lastRoomByCode(sheet.roomcode);
}

void _LayoutAdminManagerViewState::setGridContextFunctionSetup(int sheetIndex) {
  if (sheetIndex < 0 || sheetIndex >= sheetTabs.size()) return;
  // Made in index order, so entry i always belongs to sheet i.
  while (sheetColumns.size() <= sheetIndex) sheetColumns << setGridColumns(int(sheetColumns.size()));
  while (sheetRows.size() <= sheetIndex) sheetRows << setGridRows(int(sheetRows.size()));
  selectedUsers.clear();
}

GridColumns _LayoutAdminManagerViewState::setGridColumns(int sheetIndex) {
  tixoDebugPrint(QStringLiteral("setGridColumns"));
  setGridRowsCheckState();
  if (sheetIndex >= 0 && sheetIndex < sheetTabs.size() &&
      sheetKindOf(sheetTabs[sheetIndex].title) == SheetKind::inviteCodes) {
    return inviteCodeColumns();
  }
  return memberColumns(isSchoolGroup(), ColumnOptions{&userTypeList, &deptList, &subjectList});
}

GridRows _LayoutAdminManagerViewState::setGridRows(int sheetIndex, bool isInit) {
  GridRows out;
  if (isInit) {
    out.reserve(adminUserList.size());
    for (const UserPtr& u : std::as_const(adminUserList)) {
      if (!u || u->resultCode == kHiddenResultCode) continue;
      if (GridRowPtr row = makeMemberRow(u, typeLabels)) out << row;
    }
    return out;
  }
  if (sheetIndex < 0 || sheetIndex >= sheetTabs.size()) return out;
  const TapInfo& sheet = sheetTabs[sheetIndex];
  switch (sheetKindOf(sheet.title)) {
    case SheetKind::inviteCodes:
      for (const InviteCodePtr& code : models::model_invitecode::inviteCodeListResult())
        if (code) out << makeInviteRow(*code);
      break;
    case SheetKind::allMembers:
      // Made again only after the lists changed (every keystroke asks).
      if (allMembersVersion_ != contentVersion) {
        allMembersRows_.clear();
        allMembersRows_.reserve(adminUserList.size());
        for (const UserPtr& u : std::as_const(adminUserList))
          if (GridRowPtr row = u ? memberRowByCode(u->userCode) : nullptr) allMembersRows_ << row;
        allMembersVersion_ = contentVersion;
      }
      out = allMembersRows_;
      break;
    case SheetKind::room:
      if (const RoomMainPtr room = firstRoomByCode(sheet.roomcode)) {
        for (const UserPtr& u : std::as_const(room->members))
          if (GridRowPtr row = u ? memberRowByCode(u->userCode) : nullptr) out << row;
      }
      break;
  }
  return out;
}

void _LayoutAdminManagerViewState::setGridRowsCheckState() {
  for (const GridRowPtr& row : std::as_const(memberRows)) {
    if (row && row->checked) {
      row->checked = false;
      row->checkedBySelection = false;
    }
  }
  rebuild();
}

void _LayoutAdminManagerViewState::onGridLoaded(int sheetIndex, SheetGridManager* manager) {
  if (sheetIndex < 0 || sheetIndex >= sheetTabs.size()) return;
  while (sheetGridManagers.size() < sheetIndex) sheetGridManagers << QPointer<SheetGridManager>();
  if (sheetGridManagers.size() == sheetIndex) {
    sheetGridManagers << QPointer<SheetGridManager>(manager);
  } else {
    sheetGridManagers[sheetIndex] = manager;
  }
  _onSearchChanged(sheetIndex);
}

void _LayoutAdminManagerViewState::onRowCheckChanged() { update_BottomStatusBar(); }

// --- what the commands change ---

void _LayoutAdminManagerViewState::replaceSheetRows(int sheetIndex, const GridRows& rows) {
  if (sheetIndex < 0 || sheetIndex >= sheetTabs.size()) return;
  while (sheetRows.size() <= sheetIndex) sheetRows << GridRows{};
  sheetRows[sheetIndex] = rows;
  if (sheetIndex < sheetGridManagers.size())
    if (SheetGridManager* grid = sheetGridManagers[sheetIndex]) grid->replaceRows(rows);
  if (sheetIndex == currentSheetIndex) updateStatusBarInfomation();
  rebuild();
}

bool _LayoutAdminManagerViewState::dropSheetRow(int sheetIndex, const QString& usercode) {
  if (sheetIndex < 0 || sheetIndex >= sheetRows.size()) return false;
  GridRows rows = sheetRows[sheetIndex];
  const qsizetype before = rows.size();
  rows.removeIf([&](const GridRowPtr& r) { return r && r->member() && r->member()->userCode == usercode; });
  if (rows.size() == before) return false;
  replaceSheetRows(sheetIndex, rows);
  return true;
}

int _LayoutAdminManagerViewState::sheetIndexOfRoom(const QString& roomcode) const {
  for (qsizetype i = 0; i < sheetTabs.size(); ++i)
    if (sheetKindOf(sheetTabs[i].title) == SheetKind::room && sheetTabs[i].roomcode == roomcode)
      return int(i);
  return -1;
}

void _LayoutAdminManagerViewState::openNewInviteCodesSheet() {
  if (!mounted_) return;
  sheetTabs << TapInfo{sheetTitles.newInviteCodes, QString()};
  _initializeTabController();
  colourTabs(int(sheetTabs.size()) - 1);
  currentSheetIndex = int(sheetTabs.size()) - 1;
  setGridContextFunctionSetup(currentSheetIndex);
  updateStatusBarInfomation();
  rebuild();
}

QString _LayoutAdminManagerViewState::adminCode() const {
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  return me ? me->userCode : QStringLiteral("0");
}

QString _LayoutAdminManagerViewState::adminGroupCode() const {
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  return me ? me->groupCode : QStringLiteral("0");
}

// --- search ---

search::SearchContext _LayoutAdminManagerViewState::searchContext() const {
  search::SearchContext context;
  context.group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  context.firstRoom = [this](const QString& code) -> const RoomMain* { return firstRoomByCode(code).get(); };
  context.roomsVersion = roomsVersion;
  return context;
}

bool _LayoutAdminManagerViewState::memberMatchesSearch(const GridRow& row) const {
  return search::matches(searchTerms, row, search::rowTexts(row, searchContext()));
}

QString _LayoutAdminManagerViewState::getSearchHint(GroupType type) const {
  return search::getSearchHint(type, typeLabels);
}

void _LayoutAdminManagerViewState::_onSearchChanged(int sheetIndex) {
  if (sheetIndex < 0 || sheetIndex > sheetGridManagers.size() - 1) return;
  try {
    const QString query = searchController.text();
    const QStringList terms = search::parseTerms(query);
    // A line break or a tab just typed at the end stays until the next
    // alternative or term follows it.
    const bool typingOn = query.endsWith(u'\n') || query.endsWith(u'\t');
    if (const std::optional<QString> rewritten = search::rewrittenQuery(query, terms); rewritten && !typingOn)
      searchController.setText(*rewritten);
    searchTerms = search::compile(terms);
    const GridRows all = setGridRows(sheetIndex);
    GridRows kept;
    if (terms.isEmpty()) {
      kept = all;
    } else {
      const search::SearchContext context = searchContext();
      kept.reserve(all.size());
      for (const GridRowPtr& row : all)
        if (search::matches(searchTerms, *row, search::rowTexts(*row, context))) kept << row;
    }
    while (sheetRows.size() <= sheetIndex) sheetRows << GridRows{};
    sheetRows[sheetIndex] = kept;
    if (SheetGridManager* grid = sheetGridManagers[sheetIndex]) grid->replaceRows(kept);
    update_BottomStatusBar();
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("Error _onSearchChanged() ") + QString::fromUtf8(e.what()));
  }
}

void _LayoutAdminManagerViewState::onSearchTextEdited() {
  if (currentSheetIndex < 0 || !mounted_) return;
  _onSearchChanged(currentSheetIndex);
  rebuild();
}

}  // namespace tixo::admin
