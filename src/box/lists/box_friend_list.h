#pragma once
// BoxShareToFriendView: the user picker of the box workspace: a search field
// over the users the signed-in user may address (the user first, then the
// members of the rooms of the user's group, then the group's members as
// far as the user's type allows), each with a check button, and, shown as
// a sheet, a top bar with a count, a close button and a completion button.
//
// It reports the picked users as {"usercodes": [selection keys]} (a key is
// the group code, "_" and the user code): every change at once, or with
// reportOnDoneOnly only from the completion button. With single selection a
// new pick replaces the previous one. The check marks live in the shared
// list-card check model, so the picker clears the marks of its users when
// it opens and when it closes.

#include "foundation/json.h"
#include "models/model_user.h"
#include "models/model_veko_list_card_model.h"
#include "widgets/veko_nav_bar.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tixo::box::friend_picker {

// The users the signed-in user may pick, in listing order, before the
// type filter and the exclusions; then those are applied.
QList<UserPtr> pickableUsers(const QStringList& excludedUserCodes, const QStringList& filteredUserTypeCodes);
// The users matching every blank-separated word of the text (by display
// name and search text, or by initial consonants of the name).
QList<UserPtr> searchUsers(const QList<UserPtr>& whole, const QString& text);

struct RowTexts {
  QString title;
  QString description;
  QColor titleColor = Qt::black;
};
// A row's title, description and title colour as the signed-in user sees
// the user.
RowTexts rowTexts(const UserPtr& user);

// The selection key of a user.
QString genCheckStateKey(const User& user);

}  // namespace tixo::box::friend_picker

// The named values of the picker.
struct BoxShareToFriendViewOptions {
  QStringList filteredUserTypeCodeList;
  bool visible_title = true;  // kept; the bar always shows its title
  bool visible_exit = true;   // kept; the bar always shows its close button
  // The shared check model (the list cards' default when none).
  VekoListCardModel* checkModel = nullptr;
};

class BoxShareToFriendView : public QWidget {
  Q_OBJECT
 public:
  using OnSelected = std::function<void(const tixo::Json& result)>;

  using Options = BoxShareToFriendViewOptions;

  BoxShareToFriendView(bool isEmbedded, QStringList excludedUserCodes, OnSelected onSelected, QString title,
                       bool reportOnDoneOnly, bool isSingleSelection, Options options = {},
                       QWidget* parent = nullptr);
  ~BoxShareToFriendView() override;

  // --- state and actions, as the rows and the bar use them ---
  const QList<UserPtr>& wholeData() const { return wholeData_; }
  const QList<UserPtr>& searchedData() const { return searchedData_; }
  const QStringList& selectionCodes() const { return selectionCodes_; }
  int selectedCount() const { return selectedCount_; }
  bool allButtonSelects() const { return allButtonSelects_; }
  QLineEdit* searchField() const { return search_; }
  QPushButton* selectAllButton() const { return selectAll_; }
  VekoNavigationBar* bar() const { return bar_; }
  // The rows shown, in order (the list cards).
  QList<QWidget*> rows() const { return rows_; }
  // Whether the list is ready (it is built after the first frame).
  bool isStarted() const { return started_; }

  void pick(const UserPtr& user);
  void toggleSelectAll();
  // The bar's completion and close buttons.
  void complete();
  void closePicker();

 Q_SIGNALS:
  // The sheet should close (completed or closed).
  void closeRequested();

 private:
  void start();
  void updateSearched();
  void widgetSetup(bool isInitial);
  void rebuildBar();
  void add_selection(const QString& key);
  void remove_selection(const QString& key);
  void reset_selection();
  void report(const QStringList& codes);

  bool isEmbedded_;
  QStringList excluded_;
  OnSelected onSelected_;
  QString title_;
  bool reportOnDoneOnly_;
  bool isSingleSelection_;
  Options options_;
  VekoListCardModel* checkModel_;
  QList<UserPtr> wholeData_;
  QList<UserPtr> searchedData_;
  QStringList selectionCodes_;
  QString lastSearchText_;
  int selectedCount_ = 0;
  bool allButtonSelects_ = true;
  bool started_ = false;
  QVBoxLayout* column_ = nullptr;
  QVBoxLayout* listColumn_ = nullptr;
  QPointer<VekoNavigationBar> bar_;
  QLineEdit* search_ = nullptr;
  QPushButton* selectAll_ = nullptr;
  QWidget* listBody_ = nullptr;
  QList<QWidget*> rows_;
};
