#pragma once
// VekoSelectWidget: builds the member rows of the school-record pickers (the
// candidates a user ticks) and the chips of the members already added to the
// open record document, with the chip's right-click menu and the dialogs that
// remove members from the document.
//
// Card texts for a member U seen by the viewer V:
//   - the title is U's display name, with "(본인) " in front for the
//     logged-in user; the subtitle names U's group (from `groups`) followed
//     by a line break, except for the logged-in user;
//   - a teacher viewer sees a guardian (type "3") in orange, and for one with
//     linked members the linked students ("… 의 보호자") or the first link
//     ("… 과 <linked_user>") as subtitle, the title marked as such;
//   - every other title is black.
//
// The removal dialogs start EdrUserProvider::removeEdrUser and close; the
// holder reports refusals itself.

#include "models/model_group.h"
#include "models/model_user.h"
#include "models/model_veko_list_card_model.h"
#include "state/edr_providers.h"
#include "widgets/edr_list_card.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace tixo::widgets::veko_select {

inline constexpr QRgb kGuardianTitleColor = 0xFFFF8A00u;
inline constexpr QRgb kTitleColor = 0xFF000000u;

struct CardTexts {
  QString title;
  QString subtitle;
  QColor titleColor = QColor::fromRgba(kTitleColor);
};

// The texts of U's card for the viewer; `groups` label other users.
CardTexts cardTexts(User& user, const User& viewer, const QList<GroupMainPtr>& groups);

// The texts of the removal dialogs.
inline constexpr auto kDeleteTitle = "학생 삭제";
inline constexpr auto kDeleteSelectedText = "선택된 학생을 모두 삭제하시겠습니까?";
inline constexpr auto kDeleteOneText = "학생을 삭제하시겠습니까?";
inline constexpr auto kNoUndoText = "삭제하면 복구할 수 없습니다.";
inline constexpr auto kDeleteButton = "삭제";
inline constexpr auto kRemoveSelectionItem = "REMOVE_SELECTION";
inline constexpr auto kRemoveItem = "REMOVE";

}  // namespace tixo::widgets::veko_select

// One member card of the pickers: the record screens' member card with the
// texts this helper computes for the member. The card asks its texts and
// its check state again whenever refresh() runs (its notifiers call it).
class VekoSelectCard : public VekoEdrListCardWidget {
  Q_OBJECT
 public:
  using TextsFn = std::function<tixo::widgets::veko_select::CardTexts()>;

  // The tick reads the member holder's check states when one is given, else
  // the check model's.
  VekoSelectCard(UserPtr user, QString checkKey, TextsFn texts, EdrUserProvider* memberHolder,
                 VekoListCardModel* checkModel, std::function<void(UserPtr)> onTap,
                 QWidget* parent = nullptr);

  const UserPtr& user() const { return user_; }
  const tixo::widgets::veko_select::CardTexts& texts() const { return shown_; }

  void refresh();

 private:
  UserPtr user_;
  TextsFn textsFn_;
  tixo::widgets::veko_select::CardTexts shown_;
};

class VekoSelectWidget {
 public:
  using TapAction = std::function<void(UserPtr)>;

  // The viewer: the logged-in user as member of the current group.
  UserPtr userinfo;
  // Groups whose names label other users.
  QList<GroupMainPtr> groups;
  // Given by every screen; not called here.
  std::function<void()> onChanged;
  // The screen's own list; not read here.
  QStringList selectionList;

  // Where the cards read their check states and the members and document
  // they act on; the process-wide holders unless a screen (or a test) points
  // them elsewhere.
  VekoListCardModel* checkModel = nullptr;
  EdrUserProvider* memberHolder = nullptr;
  EdrMainProvider* documentHolder = nullptr;

  // One card per candidate, in order; an empty list yields one empty
  // placeholder widget. The caller owns the widgets.
  QList<QWidget*> Gen_VekoOurChatWidget_List(const QList<SelectableUser>& items, TapAction onTap) const;
  // The chip of one added member, with its right-click menu.
  QWidget* Gen_VekoSelectedWidget(const SelectableUser& item, TapAction onTap) const;

  // The group code, "_", and the user code.
  static QString genCheckStateKey(const User& user);
  // The keys whose value is true, in map order.
  static QStringList checkedKeys(const QMap<QString, bool>& checkState);

  // The removal dialogs (non-blocking; returned for tests). `context` is the
  // screen they belong to.
  static QDialog* showDeleteSelectedStudentAlert(QWidget* context, EdrUserProvider& holder,
                                                 std::optional<QString> documentCode);
  static QDialog* showDeleteStudentAlert(QWidget* context, EdrUserProvider& holder,
                                         const QList<UserPtr>& users, std::optional<QString> documentCode);

  // The right-click menu's one entry for a chip: its label, and its action.
  struct ChipMenuEntry {
    QString label;
    std::function<void()> action;
  };
  ChipMenuEntry chipMenuEntry(QWidget* context, const UserPtr& user) const;

 private:
  tixo::widgets::veko_select::CardTexts textsFor(const UserPtr& user) const;
  VekoListCardModel& model() const;
  EdrUserProvider& members() const;
  EdrMainProvider& documents() const;
};

namespace tixo::widgets::veko_select {

// The process-wide check model of the list cards that the candidate cards
// read when the screen names none. The start-up installs the registered
// instance; until then one made on first use.
void setDefaultCheckModel(VekoListCardModel* model);
VekoListCardModel& defaultCheckModel();

}  // namespace tixo::widgets::veko_select
