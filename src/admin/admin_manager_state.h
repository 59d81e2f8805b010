#pragma once
// _LayoutAdminManagerViewState: the admin manager's data model and the
// operations every part of the screen works through. It holds the group's
// members (temporary users included), its public rooms with their member
// users, one base grid row per member, and the open sheets with their
// per-sheet columns, shown rows and grid handles (index i of every
// per-sheet list belongs to sheet i of sheetTabs).
//
// It has no widgets of its own: LayoutAdminManagerView draws it, and every
// operation that "rebuilds" asks the view for one rebuild (coalesced) and
// tells it which sheets came or went. Everything runs on the UI thread; the
// loads are coroutines that re-check the state after every wait and change
// nothing once the screen is gone.
//
// Commands are optimistic: they change these lists at once and start their
// server call without waiting; a reload (REFRESH_ALL) brings back the
// server's state. A failed load (no member answered, or an answer that does
// not read) keeps what the screen showed and says so (loadFailed).

#include "admin/admin_search.h"
#include "admin/admin_sheet_data.h"
#include "engine/binary_messenger.h"
#include "foundation/posted_call.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "widgets/tree_controller.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class VEKO_INTERFACE_PROVIDER;
class VEKO_SOCKETSERVICE_PROVIDER;

namespace tixo::admin {

// A text input's content: the field shows it, the screen reads it. A text
// set by the screen (setText) reaches the field without counting as the
// user's edit.
class TextController : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  const QString& text() const { return text_; }
  // The screen's own change: the field follows, nothing else runs.
  void setText(const QString& text);
  // The user's edit in the field.
  void userEdited(const QString& text);

 Q_SIGNALS:
  void replaced(const QString& text);
  void edited();

 private:
  QString text_;
};

// The selected tab of a tab bar of `length` tabs.
class TabController : public QObject {
  Q_OBJECT
 public:
  TabController(int length, int initialIndex, QObject* parent = nullptr);
  int length() const { return length_; }
  int index() const { return index_; }
  // Selects a tab (indexes outside the bar are ignored); notifies when the
  // selection changes.
  void animateTo(int index);

 Q_SIGNALS:
  void changed();

 private:
  int length_;
  int index_;
};

// A sheet's grid as the screen reaches it once the grid has loaded: the
// rows it shows are replaced and it repaints.
class SheetGridManager : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual void replaceRows(const GridRows& rows) = 0;
};

class _LayoutAdminManagerViewState : public QObject {
  Q_OBJECT
 public:
  explicit _LayoutAdminManagerViewState(QObject* parent = nullptr);
  ~_LayoutAdminManagerViewState() override;

  // --- lifecycle ---
  // Start: the holders, the group and its role labels, the first load
  // (then the tree's root opens and the all-members sheet), the window's
  // method handler, the tree's tab.
  void initState();
  // After the first frame: the presence signal and the notification context.
  void afterFirstFrame(QObject* context);
  // Close: the method handler goes, the controllers are released; later
  // completions change nothing on screen.
  void dispose();
  bool mounted() const { return mounted_; }

  // --- data load ---
  // Fetches the group's members, temporary users, public rooms and room
  // members, then joins them (see the .cpp). True when it loaded.
  QCoro::Task<bool> infomation_update();
  // The room's member users rebuilt from its member codes, in code order,
  // out of adminUserList (codes without a user are skipped).
  const QList<UserPtr>& memberSetupCompletion(const RoomMainPtr& room);
  // Reload everything, keeping the open sheets and the current one;
  // completes once the data load has been started. While a reload runs,
  // another one does nothing.
  QCoro::Task<> REFRESH_ALL();
  // Closes every sheet.
  void resetAllContent();

  // --- sheets ---
  // Opens the sheet, or selects it when one of the same identity is open
  // (the same fixed title, or a room sheet of the same room code).
  void openSheet(const QString& title, const QString& roomcode);
  void openAllContentsSheet();
  // The room tree's opener: a room's sheet is found by its title.
  void openRoomSheetByTitle(const RoomMainPtr& room);
  // The tab's close button.
  void deleteTab(int index);
  // A tap on a sheet tab.
  void onSheetTabTapped(int index);
  void _initializeTabController(int currentIdx = -1);

  // --- grids ---
  // A sheet's columns and first rows, made once per sheet index (in index
  // order), before the sheet's grid is made.
  void setGridContextFunctionSetup(int sheetIndex);
  GridColumns setGridColumns(int sheetIndex);
  GridRows setGridRows(int sheetIndex, bool isInit = false);
  // Unchecks every member row and rebuilds.
  void setGridRowsCheckState();
  // The grid of the sheet has loaded: its handle is kept and the search is
  // applied again.
  void onGridLoaded(int sheetIndex, SheetGridManager* manager);
  // A row was checked or unchecked in a grid.
  void onRowCheckChanged();
  // The room of a sheet (none for the fixed sheets and for a room no longer
  // listed): the last entry of adminRoomList with the sheet's room code.
  RoomMainPtr sheetRoom(int sheetIndex) const;

  // --- search ---
  // Applies the search field's query to the sheet's rows.
  void _onSearchChanged(int sheetIndex);
  bool memberMatchesSearch(const GridRow& row) const;
  QString getSearchHint(GroupType type) const;
  // The search field changed.
  void onSearchTextEdited();

  // --- status bar ---
  void update_BottomStatusBar();
  void updateStatusBarInfomation();

  // --- function bar hover states ---
  void _hoverPersonAdd();
  void _exitPersonAdd();
  void _hoverRefresh();
  void _exitRefresh();
  void _hoverDownloadFile();
  void _exitDownloadFile();
  QColor _setColorPersonAdd() const;
  QColor _setColorRefresh() const;
  QColor _setColorDownloadFile() const;

  // --- other windows ---
  // Any call rebuilds the screen (when shown) and is answered with nothing.
  void _handleMethodCallback(const QString& method, qint64 fromWindowId);

  // --- look-ups (null-guarded: a record that is gone gives none) ---
  UserPtr userByCode(const QString& usercode) const;  // first entry of adminUserList
  RoomMainPtr firstRoomByCode(const QString& roomcode) const;
  RoomMainPtr lastRoomByCode(const QString& roomcode) const;
  GridRowPtr memberRowByCode(const QString& usercode) const;  // first base row
  // Rebuilds the look-ups after adminUserList, adminRoomList, a room's
  // members or memberRows changed; every command that changes them calls it.
  void reindex();
  // The search context for the current group and room list.
  search::SearchContext searchContext() const;
  bool isSchoolGroup() const;

  // Asks the view for one rebuild (coalesced; dropped once unmounted).
  void rebuild();
  // The view's rebuild runs this first.
  void beginBuild();
  // A rebuild has been asked for and has not run yet.
  bool rebuildPending() const { return rebuildCall_.isPosted(); }

  // --- the data model ---
  GroupMainPtr thisGroup;
  VEKO_INTERFACE_PROVIDER* VEKO_INTERFACE = nullptr;
  VEKO_SOCKETSERVICE_PROVIDER* socketService = nullptr;
  TextController searchController;
  TextController personNameController;
  TextController personTypeController;
  TextController personDeptController;
  TextController personDutyController;
  TextController personSubjectController;
  TextController personGradeController;
  TextController personClassController;
  TextController personNumberController;
  bool isHoverPersonAdd = false;
  bool isHoverRefresh = false;
  bool isHoverDownloadFile = false;
  QStringList treeTabTitles;
  std::unique_ptr<TabController> treeTabController;
  TreeController treeController;
  int currentSheetIndex = 0;
  std::unique_ptr<TabController> sheetTabController;
  QList<TapInfo> sheetTabs;
  QList<QColor> sheetTabColors;
  QList<QPointer<SheetGridManager>> sheetGridManagers;
  QList<GridColumns> sheetColumns;
  QList<GridRows> sheetRows;
  bool functionMenuOpen = false;  // the download button's menu
  QList<RoomMainPtr> adminRoomList;
  QList<UserPtr> adminUserList;
  QList<UserPtr> tempUserList;
  GridRows memberRows;
  QSet<QString> deptSet;
  QSet<QString> userTypeSet{QStringLiteral("임직원"), QStringLiteral("일반"), QStringLiteral("기타")};
  QSet<QString> subjectSet;
  QStringList deptList;
  QStringList userTypeList;
  QStringList subjectList;
  TypeLabels typeLabels;  // primaryTypeLabel, memberTypeLabel, associateTypeLabel
  const QString& primaryTypeLabel() const { return typeLabels.primary; }
  const QString& memberTypeLabel() const { return typeLabels.member; }
  const QString& associateTypeLabel() const { return typeLabels.associate; }
  Admin_SheetTitles sheetTitles;
  QList<UserPtr> selectedUsers;
  QString statusBarText;
  std::optional<QPoint> lastPointerPosition;
  QStringList staffUploadColumns{QStringLiteral("부서"),           QStringLiteral("이름"),
                                 QStringLiteral("담당업무"),       QStringLiteral("담임반"),
                                 QStringLiteral("과목"),           QStringLiteral("전년도 부서"),
                                 QStringLiteral("전년도 담당업무")};
  QStringList studentUploadColumns{QStringLiteral("학년"),    QStringLiteral("반"),
                                   QStringLiteral("번호"),    QStringLiteral("이름"),
                                   QStringLiteral("작년 반"), QStringLiteral("작년 번호")};

  // The last load failed; the screen keeps what it showed.
  bool loadFailed = false;
  // A load is running.
  bool isLoading = false;
  // Counts the loads that finished (tests and the benchmark wait on it).
  int loadsFinished = 0;
  // The terms of the last parse.
  QList<search::CompiledTerm> searchTerms;
  // Changes whenever adminRoomList changes.
  quint64 roomsVersion = 0;
  // Changes whenever the lists the tree draws change (a load, a reindex).
  quint64 contentVersion = 0;

 Q_SIGNALS:
  // The view should rebuild (posted, so many asks make one rebuild).
  void rebuildRequested();
  // The sheet at the index was closed; later sheets moved down by one.
  void sheetClosed(int index);
  // Every sheet was closed.
  void sheetsReset();

 private:
  void applyLoad(QList<UserPtr> members, QList<UserPtr> temps, QList<RoomMainPtr> rooms,
                 QHash<QString, QStringList> roomMemberCodes);
  void selectSheet(int index);
  void colourTabs(int current);
  static QCoro::Task<> reloadAndRestore(QPointer<_LayoutAdminManagerViewState> self, QList<TapInfo> sheets,
                                        int index);

  tixo::PostedCall rebuildCall_;
  tixo::engine::BinaryMessenger windowMessenger_;
  bool mounted_ = true;
  bool handlerInstalled_ = false;
  bool refreshing_ = false;
  QHash<QString, UserPtr> usersByCode_;
  QHash<QString, RoomMainPtr> firstRoomByCode_;
  QHash<QString, RoomMainPtr> lastRoomByCode_;
  QHash<QString, GridRowPtr> rowsByCode_;
  GridRows allMembersRows_;
  quint64 allMembersVersion_ = ~0ull;
};

using AdminManagerState = _LayoutAdminManagerViewState;

// The room-member entries of the load grouped by room: an entry whose
// resultcode carries its room code counts for that room; an entry without
// one counts for every room of its userroomour. Entries marked deleted
// ("Y") count for none.
QHash<QString, QStringList> roomMemberCodes(const QList<UserPtr>& entries);

// The presence room code of the screen.
inline constexpr char kPresenceRoomCode[] = "admin_manager_view";
// The key of the tree's root node.
inline constexpr char kTreeRootKey[] = "tree_main";

}  // namespace tixo::admin
