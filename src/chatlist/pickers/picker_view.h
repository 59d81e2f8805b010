#pragma once
// UserPickerView: the sheet on which a member picks people of a group, the
// shared mechanism of the three pickers (new chat, invite members, pick
// users). From top to bottom: the bar (close control, title, the count of
// picked people and the completion control, which stays grey below one),
// the search row ("전체", which checks and then unchecks every shown row,
// and the search field) and the rows, one per shown candidate ordered by
// name, each with its check circle.
//
// Whether a row is checked is the application-wide check model's mark under
// the user's code; selectedCodes keeps the order of picking. Both change on
// every tap. Whenever the picker goes (its close control, a completion, the
// back key, the window closing) it clears the marks of its candidates, so
// no later picker finds them set.
//
// The rows are a QListView over PickerListModel with a painting delegate:
// a group of a thousand members keeps no widget per row.
//
// Object names: "pickerSearch" (the field), "pickerAll" (the "all" button),
// "pickerRows" (the list), "VekoNavigationBar" (the bar).

#include "chatlist/chat_list_row.h"
#include "chatlist/pickers/picker_rules.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "models/model_veko_list_card_model.h"
#include "widgets/veko_nav_bar.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QListView;
class QPushButton;
class QVBoxLayout;

// The shown candidates as rows: texts computed once per refresh, the check
// mark read from the check model at paint time.
class PickerListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { TitleRole = Qt::UserRole + 1, DescriptionRole, CheckedRole, UserCodeRole };
  struct Row {
    UserPtr user;
    tixo::chatlist::picker_rules::RowTexts texts;
  };
  PickerListModel(VekoListCardModel* checks, QObject* parent = nullptr);
  void setRows(QList<Row> rows);
  const Row* rowAt(int row) const { return row >= 0 && row < rows_.size() ? &rows_.at(row) : nullptr; }
  bool isChecked(int row) const;
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(rows_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QPointer<VekoListCardModel> checks_;
  QList<Row> rows_;
};

// Paints one candidate: round picture, title and description in their
// colours, and the check circle at the right end.
class PickerRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 64;
  explicit PickerRowDelegate(tixo::chatlist::chat_list_row::ChatRowPictures* pictures,
                             QObject* parent = nullptr)
      : QStyledItemDelegate(parent), pictures_(pictures) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  tixo::chatlist::chat_list_row::ChatRowPictures* pictures_;
};

class UserPickerView : public QWidget {
  Q_OBJECT
 public:
  ~UserPickerView() override;

  tixo::chatlist::picker_rules::PickerKind kind() const { return kind_; }
  const GroupMainPtr& group() const { return group_; }
  // --- state ---
  bool isLoading() const { return loading_; }
  const QStringList& selectedCodes() const { return selectedCodes_; }
  int selectedCount() const { return selectedCount_; }
  bool selectAllState() const { return selectAllState_; }
  const QList<UserPtr>& allEntries() const { return allEntries_; }
  const QList<UserPtr>& shownEntries() const { return shownEntries_; }
  VekoListCardModel& checkModel() const { return *checkModel_; }
  bool isChecked(const QString& code) const;
  bool isCompleting() const { return completing_; }

  // --- parts ---
  VekoNavigationBar* bar() const { return bar_; }
  QLineEdit* searchField() const { return search_; }
  QPushButton* allButton() const { return all_; }
  QListView* listView() const { return list_; }
  PickerListModel* model() const { return model_; }

  // --- operations ---
  // A tap on a shown row (by its index among the shown entries).
  void tapRow(int row);
  // The "all" control.
  void toggleAll();
  void setSearchText(const QString& text);
  // The close control: marks cleared, the sheet closed.
  void closePicker();
  // The completion control (ignored below one pick and while one runs).
  QCoro::Task<> complete();

 Q_SIGNALS:
  // The candidates are built and shown.
  void loaded();

 protected:
  UserPickerView(tixo::chatlist::picker_rules::PickerKind kind, GroupMainPtr group, QWidget* parent);
  // Called by the subclass's constructor once it is ready.
  void begin();

  // --- what the kinds decide ---
  virtual QString title() const = 0;
  // Extra bar settings (the invitation control).
  virtual void decorateBar(VekoNavigationBarOptions& options);
  // Work before the candidates are built (the member refresh).
  virtual QCoro::Task<> beforeCandidates();
  // Work once the candidates are built, before they show.
  virtual void afterCandidates() {}
  virtual tixo::chatlist::picker_rules::Exclusions exclusions() const { return {}; }
  virtual QCoro::Task<> completion() = 0;
  // Row-tap logging of a kind.
  virtual void logTap(const QString& code, bool willCheck);
  virtual void logSelection() {}

  // Sets the marks of the users to false with one notification.
  void clearMarks(const QList<UserPtr>& users);
  // The candidates' marks cleared and selectedCodes emptied.
  void flushCheckState();
  // Closes the sheet: the navigator's top screen when it is this one, else
  // its own window.
  void closeSheet();
  UserPtr me() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<> start();
  QCoro::Task<> update_userList_wholeData();
  void refresh();
  void rebuildBar();
  void add_selection(const QString& code);
  void remove_selection(const QString& code);

  tixo::chatlist::picker_rules::PickerKind kind_;
  GroupMainPtr group_;
  QPointer<VekoListCardModel> checkModel_;
  QStringList selectedCodes_;
  QList<UserPtr> allEntries_;
  QList<UserPtr> shownEntries_;
  int selectedCount_ = 0;
  bool selectAllState_ = true;
  bool loading_ = true;
  bool completing_ = false;
  bool closing_ = false;
  QString searchText_;

  QVBoxLayout* column_ = nullptr;
  VekoNavigationBar* bar_ = nullptr;
  QLineEdit* search_ = nullptr;
  QPushButton* all_ = nullptr;
  QListView* list_ = nullptr;
  PickerListModel* model_ = nullptr;
};

// The shared check model of the checkable lists: the registered holder when
// the start-up registered one, else the widgets' default.
VekoListCardModel& pickerCheckModel();
