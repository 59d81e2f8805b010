/*
 * Lets the signed-in user pick people to share a box with. The functions in friend_picker gather
 * the candidates, filter them by search text and word each row; the view shows them with a search
 * field, a select-all button and, unless embedded, a navigation bar. A selection lives in two
 * places that must change together: selectionCodes_, which is reported, and the marks in the check
 * model, which the rows show. Both use the key from genCheckStateKey(). After a change
 * selectedCount_ is updated first and the bar rebuilt from it. Setup finishes in start(), which
 * runs from the event loop after construction.
 */
#include "box/lists/box_friend_list.h"

#include "domain/display_names.h"
#include "domain/relation_texts.h"
#include "foundation/async.h"
#include "foundation/chosung.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/text_helpers.h"
#include "models/model_veko_chat_data.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card.h"
#include "widgets/selection_list.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

using tixo::widgets::lib_veko_ui::vekoFont;

namespace tixo::box::friend_picker {

namespace {

// kNobody is compared with user codes and group codes alike. kSupport is a user code while
// kTeacher is a user type, so their equal values do not mean the same thing and must not be
// swapped.
const QString kNobody = QStringLiteral("0");
const QString kSupport = QStringLiteral("1");
const QString kTeacher = QStringLiteral("1");
const QString kStudent = QStringLiteral("2");
const QString kGuardian = QStringLiteral("3");

bool isDeleted(const User& u) {
  return u.isDeleted || u.del_yn.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Joins group and user, so group "12" and user "7" give "12_7". The same user code in two groups
// therefore gives two keys, and two separate marks.
QString genCheckStateKey(const User& user) { return user.groupCode + QLatin1Char('_') + user.userCode; }

// Returns the signed-in user first, then the others in the order they are found. The list is empty
// when nobody is signed in or the own entry cannot be resolved.
QList<UserPtr> pickableUsers(const QStringList& excludedUserCodes, const QStringList& filteredUserTypeCodes) {
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  const UserPtr signedIn = app.userinfo;
  QList<UserPtr> whole;
  if (!signedIn) return whole;
  const QString myCode = signedIn->userCode;
  const QString myGroup = signedIn->groupCode;
  const QList<VekoChatDataPtr> chats = app.getChatDataByGroupCode(myGroup);
  UserPtr me = signedIn;
  if (myGroup != kNobody) me = app.PickUserFromPool(myGroup, myCode);
  if (!me || me->userCode == kNobody) return whole;
  QSet<QString> keys;
  keys.insert(genCheckStateKey(*me));
  whole << me;
  // Compares user codes without the group, so the signed-in user's entries in other groups are
  // left out and the person appears once, at the top.
  auto skipped = [&](const User& u) {
    return u.userCode == kSupport || u.userCode == kNobody || u.userCode == myCode;
  };

  if (myCode == kSupport) {
    for (const UserPtr& u : app.userPool.list())
      if (u && !isDeleted(*u) && u->userCode != myCode) whole << u;
  } else {
    const QStringList related = signedIn->relationUserCodes;
    // Chats are read inside the group loop, so without a matching group their members are not
    // offered either. A second matching group walks the same chats again, and the key set stops
    // those members from being added twice.
    for (const GroupMainPtr& group : std::as_const(app.userGroups)) {
      if (!group || (group->groupCode != myGroup && group->groupCode != kNobody)) continue;
      for (const VekoChatDataPtr& chat : chats) {
        const RoomMainPtr room = chat ? chat->getRoomInfo() : RoomMainPtr();
        if (!room || room->privateType == QLatin1String("2")) continue;
        for (const UserPtr& member : std::as_const(room->members)) {
          if (!member || isDeleted(*member)) continue;
          // The pool's entry is used in place of the member's own, because the key, type and texts
          // are later read from it. Members the pool does not know are dropped.
          const UserPtr u = app.PickUserFromPool(room->groupCode, member->userCode);
          if (!u || skipped(*u)) continue;
          const QString key = genCheckStateKey(*u);
          if (keys.contains(key)) continue;
          keys.insert(key);
          whole << u;
        }
      }
      for (const UserPtr& member : group->getGroupMembers()) {
        if (!member || isDeleted(*member)) continue;
        const UserPtr u = app.PickUserFromPool(group->groupCode, member->userCode);
        if (!u || skipped(*u)) continue;
        // Compares against the whole list and not the key set, since users added by this loop are
        // not entered in keys.
        const bool held = std::any_of(whole.cbegin(), whole.cend(), [&](const UserPtr& w) {
          return w->groupCode == u->groupCode && w->userCode == u->userCode;
        });
        if (held) continue;
        const QString& myType = signedIn->userType;
        // Who is taken depends on the viewer's type: a teacher gets each member, a student gets
        // non-guardians plus related guardians, a guardian gets related users only, and another
        // type gets nobody. Chat members were added above without this test, so a guardian can
        // still pick an unrelated person who shares a room.
        bool take = false;
        if (myType == kTeacher) take = true;
        if (myType == kStudent) take = u->userType != kGuardian || related.contains(u->userCode);
        if (myType == kGuardian) take = related.contains(u->userCode);
        if (take) whole << u;
      }
    }
  }
  QList<UserPtr> out;
  // The type filter and the exclusions come last and apply to the signed-in user as well, so the
  // first entry is not certain to be the viewer. Exclusion goes by user code alone and removes
  // that person in each group.
  for (const UserPtr& u : std::as_const(whole)) {
    if (filteredUserTypeCodes.contains(u->userType)) continue;
    out << u;
  }
  out.removeIf([&](const UserPtr& u) { return excludedUserCodes.contains(u->userCode); });
  return out;
}

// Words narrow the result one after another, so a user must match each of them, in whatever order
// they were typed: "kim math" keeps those who match both "kim" and "math". The order of the input
// list is kept.
QList<UserPtr> searchUsers(const QList<UserPtr>& whole, const QString& text) {
  if (text.isEmpty()) return whole;
  QList<UserPtr> kept = whole;
  for (const QString& word : text.split(QLatin1Char(' '))) {
    const QString w = word.toLower();
    if (w.isEmpty()) continue;  // an empty word matches every entry
    QList<UserPtr> next;
    for (const UserPtr& u : std::as_const(kept)) {
      // Name and search table are joined without a separator and lowered together. matchesByCho
      // gets the bare userName, so the search table plays no part in that kind of match.
      const QString haystack = (getUserNameFromInfomation(u) + u->searching_table).toLower();
      if (haystack.contains(w) || CHO_HANGUL::matchesByCho(u->userName.toLower(), w)) {
        if (!next.contains(u)) next << u;
      }
    }
    kept = next;
  }
  return kept;
}

// The user must not be null. What a row tells depends on the viewer: teachers see relations,
// others see at most the user's own description.
RowTexts rowTexts(const UserPtr& user) {
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  const UserPtr viewer = app.userinfo;
  RowTexts out;
  const QString name = getUserNameFromInfomation(user);
  const bool mine = models::model_user::isMe(*user);
  out.title = mine ? getLocalizedLabel(QStringLiteral("(본인)")).trimmed() + QLatin1Char(' ') + name : name;
  const bool teacherViewer = viewer && viewer->userType == kTeacher;
  if (teacherViewer && user->userType == kGuardian) out.titleColor = QColor::fromRgba(0xFFFF8A00);

  QString description;
  std::optional<QString> ownDescription;
  // The viewer's own row, users of group "0" and a viewer without groups get no description here.
  if (!mine && user->groupCode != kNobody && !app.userGroups.isEmpty()) {
    description = user->userDesc;
    ownDescription = description;
  }
  if (!teacherViewer) {
    out.description = description;
    return out;
  }
  const QList<UserPtr> relations = user->userRelations();
  // Set again without the conditions above, so a teacher viewer sees a teacher's description even
  // on their own row or for group "0".
  if (user->userType == kTeacher) description = user->userDesc;
  if (user->userType == kStudent) {
    description = relations.isEmpty() ? getLocalizedLabel(QStringLiteral("linked_user_information"))
                                      : getLocalizedLabel(QStringLiteral("guardian")) + QStringLiteral(": ") +
                                            getCountedLabel(QStringLiteral("people_count"), relations.size());
  }
  if (user->userType == kGuardian) {
    // Linked students decide the wording; other relations are used only when there are none. With
    // two students and one other relation, the text is built from the first student's name and the
    // count 2.
    QList<UserPtr> students;
    for (const UserPtr& r : relations)
      if (r && r->userType == kStudent) students << r;
    const QString linked = getLocalizedLabel(QStringLiteral("linked_user"));
    if (!students.isEmpty()) {
      const QString first = getUserNameFromInfomation(students.first());
      description = domain::relation_texts::guardianOfStudents(first, students.size());
      out.title += domain::relation_texts::guardianTitleSuffix();
    } else if (!relations.isEmpty()) {
      const QString first = getUserNameFromInfomation(relations.first());
      description = domain::relation_texts::linkedUserOf(first, relations.size());
      out.title += QStringLiteral(" - ") + linked;
    } else {
      description = ownDescription.value_or(QString());
    }
  }
  out.description = description;
  return out;
}

}  // namespace tixo::box::friend_picker

// checkModel_ is chosen from options_ after the parameter was moved, so options_ must stay
// declared before it in the class. The model is not owned and is still used in the destructor, so
// a model passed in has to outlive the picker.
BoxShareToFriendView::BoxShareToFriendView(bool isEmbedded, QStringList excludedUserCodes,
                                           OnSelected onSelected, QString title, bool reportOnDoneOnly,
                                           bool isSingleSelection, Options options, QWidget* parent)
    : QWidget(parent),
      isEmbedded_(isEmbedded),
      excluded_(std::move(excludedUserCodes)),
      onSelected_(std::move(onSelected)),
      title_(std::move(title)),
      reportOnDoneOnly_(reportOnDoneOnly),
      isSingleSelection_(isSingleSelection),
      options_(std::move(options)),
      checkModel_(options_.checkModel ? options_.checkModel
                                      : &tixo::widgets::veko_select::defaultCheckModel()) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(QStringLiteral("boxFriendPicker"));
  setStyleSheet(QStringLiteral("#boxFriendPicker { background: white; }"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // Needs column_ but not the search field: the bar's callbacks reach search_ through this, when
  // they run.
  if (!isEmbedded_) rebuildBar();

  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 8, 16, 8);
  if (!isSingleSelection_) {
    selectAll_ = new QPushButton(getLocalizedLabel(QStringLiteral("all")), this);
    selectAll_->setFlat(true);
    selectAll_->setCursor(Qt::PointingHandCursor);
    selectAll_->setFont(vekoFont(14, QFont::Medium));
    selectAll_->setStyleSheet(
        QStringLiteral("QPushButton { color: #1E88E5; border: none; padding: 0 4px; }"));
    connect(selectAll_, &QPushButton::clicked, this, &BoxShareToFriendView::toggleSelectAll);
    searchRow->addWidget(selectAll_);
    searchRow->addSpacing(10);
  }
  search_ = new QLineEdit(this);
  search_->setFixedHeight(36);
  search_->setFont(vekoFont(14));
  search_->setPlaceholderText(
      getLocalizedLabel(QStringLiteral("이름, 사용자 정보 (ex: 국어 선생님, 학생이름 보호자 또는 학부모)")));
  search_->setClearButtonEnabled(true);
  search_->addAction(
      QIcon(VekoIcons::tinted(QStringLiteral("search"), QColor(0x50, 0x50, 0x50), QSize(18, 18))),
      QLineEdit::LeadingPosition);
  search_->setStyleSheet(QStringLiteral(
      "QLineEdit { background: #F4F5F7; border: none; border-radius: 18px; padding: 0 10px; }"));
  // Clearing the field from the bar arrives here too. Passing false keeps the marks, so people
  // picked before a search stay picked.
  connect(search_, &QLineEdit::textChanged, this, [this] {
    updateSearched();
    widgetSetup(false);
  });
  searchRow->addWidget(search_, 1);
  column_->addLayout(searchRow);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  listBody_ = new QWidget;
  listBody_->setObjectName(QStringLiteral("friendListBody"));
  listBody_->setStyleSheet(QStringLiteral("#friendListBody { background: white; }"));
  listColumn_ = new QVBoxLayout(listBody_);
  listColumn_->setContentsMargins(0, 0, 0, 0);
  listColumn_->setSpacing(0);
  listColumn_->addStretch(1);
  scroll->setWidget(listBody_);
  column_->addWidget(scroll, 1);

  // The list is built once the picker is on screen; until then it is empty.
  QMetaObject::invokeMethod(this, &BoxShareToFriendView::start, Qt::QueuedConnection);
}

BoxShareToFriendView::~BoxShareToFriendView() {
  // The shared marks of this picker's users are cleared for the next one.
  for (const UserPtr& u : std::as_const(wholeData_))
    checkModel_->initCheckState(tixo::box::friend_picker::genCheckStateKey(*u));
  for (const UserPtr& u : std::as_const(searchedData_))
    checkModel_->initCheckState(tixo::box::friend_picker::genCheckStateKey(*u));
}

// The order matters: the candidates must exist before they are searched, and started_ must be set
// before reset_selection(), which otherwise returns before it clears the marks and rebuilds the
// bar.
void BoxShareToFriendView::start() {
  wholeData_ = tixo::box::friend_picker::pickableUsers(excluded_, options_.filteredUserTypeCodeList);
  updateSearched();
  tixo::detach(tixo::foundation::lib_veko_data_foundation::hideKeyboard(), QStringLiteral("hideKeyboard"));
  started_ = true;
  widgetSetup(true);
  reset_selection();
}

void BoxShareToFriendView::updateSearched() {
  const QString text = search_->text();
  if (text.isEmpty()) {
    searchedData_ = wholeData_;
    // The empty text is remembered too. Otherwise typing "kim", clearing the field and typing
    // "kim" again would look unchanged and leave the full list on screen.
    lastSearchText_ = text;
    return;
  }
  if (text == lastSearchText_) return;
  searchedData_ = tixo::box::friend_picker::searchUsers(wholeData_, text);
  lastSearchText_ = text;
}

// Replaces the whole bar to show a new count, so selectedCount_ must be set before the call. The
// disabled state at a count below 1 goes with complete(), which ignores an empty selection.
void BoxShareToFriendView::rebuildBar() {
  if (isEmbedded_) return;
  VekoNavigationBarOptions bar;
  bar.appbarTitleStyle = VekoTextStyle{vekoFont(18, QFont::Bold), Qt::black};
  bar.label_number = selectedCount_;
  bar.disable_complete = selectedCount_ < 1;
  bar.visible_title = options_.visible_title;
  bar.visible_exit = options_.visible_exit;
  bar.listCardModel = checkModel_;
  bar.onCloseEvent = [this] { closePicker(); };
  bar.onTapCompleteEvent = [this] { complete(); };
  bar.onSearchEvent = [this] { search_->clear(); };
  auto* made = new VekoNavigationBar(VekoAppBarType::invite, title_, bar, this);
  if (bar_) {
    // replaceWidget returns the old bar's layout item, which now belongs to the caller and is
    // deleted here. The old widget is not deleted with it, so it is hidden and deleted later.
    delete column_->replaceWidget(bar_, made);
    bar_->hide();
    bar_->deleteLater();
  } else {
    column_->insertWidget(0, made);
  }
  bar_ = made;
}

// Rebuilds the rows from searchedData_. Only the initial call resets the marks in the model.
void BoxShareToFriendView::widgetSetup(bool isInitial) {
  if (isInitial) {
    for (const UserPtr& u : std::as_const(wholeData_))
      checkModel_->initCheckState(tixo::box::friend_picker::genCheckStateKey(*u));
    for (const UserPtr& u : std::as_const(searchedData_))
      checkModel_->initCheckState(tixo::box::friend_picker::genCheckStateKey(*u));
  }
  // Rows are deleted at once, so this must not be called from a row's own tap; pick() changes the
  // model's marks and leaves the rows standing. The loop below then clears what remains in the
  // layout: dividers, spacing and stretch.
  qDeleteAll(rows_);
  rows_.clear();
  while (QLayoutItem* item = listColumn_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const QList<UserPtr>& list = searchedData_;
  // A list holding only user "0" is treated like an empty one and shows no rows.
  const bool onlyNobody = list.size() == 1 && list.first()->userCode == QLatin1String("0");
  if (!list.isEmpty() && !onlyNobody) {
    // Looking at the first entry is enough, because pickableUsers() puts the viewer there and
    // searching keeps the order. The viewer's row gets a divider above and below.
    const bool meFirst = tixo::models::model_user::isMe(*list.first());
    if (meFirst) listColumn_->addWidget(VekoDivider::divider_h1wgrey25_forever());
    for (qsizetype i = 0; i < list.size(); ++i) {
      const UserPtr user = list.at(i);
      const tixo::box::friend_picker::RowTexts texts = tixo::box::friend_picker::rowTexts(user);
      VekoListCardOptions card;
      card.use_checkbutton = true;
      card.model = checkModel_;
      card.selectionCode = tixo::box::friend_picker::genCheckStateKey(*user);
      card.titleColor = texts.titleColor;
      card.descriptionColor = QColor::fromRgba(0xBA000000);
      card.member_count = 0;
      // The lambda holds its own pointer to the user, so the row stays valid when a search
      // replaces searchedData_.
      auto* row = new VekoListCardWidget(
          texts.description, [this, user] { pick(user); }, user->userImageThumb, texts.title,
          VekoListCardType::selectitem, card, listBody_);
      listColumn_->addWidget(row);
      rows_ << row;
      if (i == 0 && meFirst) listColumn_->addWidget(VekoDivider::divider_h1wgrey25());
    }
  }
  listColumn_->addSpacing(24);
  listColumn_->addStretch(1);
}

// The strings under "usercodes" are the selection keys, group included, for example {"usercodes":
// ["12_7"]}.
void BoxShareToFriendView::report(const QStringList& codes) {
  if (!onSelected_) return;
  tixo::Json list = tixo::Json::array();
  for (const QString& c : codes) list.push_back(c.toStdString());
  onSelected_(tixo::Json{{"usercodes", std::move(list)}});
}

void BoxShareToFriendView::add_selection(const QString& key) {
  if (isSingleSelection_) {
    tixoDebugPrint(QStringLiteral("+++++++++++>>>sadfasd ") +
                   (reportOnDoneOnly_ ? QStringLiteral("true") : QStringLiteral("false")));
    // A single selection replaces the old one. With immediate reporting the reset itself reports
    // once, and once more for each listed user: with three users shown, the listener gets four
    // empty lists before the one with the new key.
    reset_selection();
  }
  if (!selectionCodes_.contains(key)) selectionCodes_ << key;
  if (!reportOnDoneOnly_) report(selectionCodes_);
}

// A key that is not selected changes nothing, but the list is still reported unless reporting
// waits for completion.
void BoxShareToFriendView::remove_selection(const QString& key) {
  selectionCodes_.removeAll(key);
  if (!reportOnDoneOnly_) report(selectionCodes_);
}

void BoxShareToFriendView::reset_selection() {
  selectionCodes_.clear();
  if (!reportOnDoneOnly_) report({});
  // Before start() there are no listed users to unmark.
  if (!started_) return;
  VekoListCardModel::StateBatch batch;
  for (const UserPtr& u : std::as_const(searchedData_))
    batch.push_back({tixo::box::friend_picker::genCheckStateKey(*u), false});
  checkModel_->updateCheckStateBatch(batch);
  for (const UserPtr& u : std::as_const(searchedData_))
    remove_selection(tixo::box::friend_picker::genCheckStateKey(*u));
  selectedCount_ = int(selectionCodes_.size());
  rebuildBar();
}

void BoxShareToFriendView::pick(const UserPtr& user) {
  tixo::detach(tixo::foundation::lib_veko_data_foundation::hideKeyboard(), QStringLiteral("hideKeyboard"));
  const QString key = tixo::box::friend_picker::genCheckStateKey(*user);
  // Read before the selection changes, because add_selection() may reset the marks.
  const bool checked = checkModel_->getCheckState(key);
  if (checked) {
    remove_selection(key);
  } else {
    add_selection(key);
  }
  // Must follow add_selection(): in single selection that call unmarks the listed users, this one
  // included, and would wipe a mark set earlier.
  checkModel_->updateCheckState(key, !checked);
  selectedCount_ = int(selectionCodes_.size());
  rebuildBar();
}

void BoxShareToFriendView::toggleSelectAll() {
  // The flag is flipped first, so from here on it describes the next press: true means this press
  // clears and the next one selects.
  allButtonSelects_ = !allButtonSelects_;
  tixo::detach(tixo::foundation::lib_veko_data_foundation::hideKeyboard(), QStringLiteral("hideKeyboard"));
  VekoListCardModel::StateBatch batch;
  // Only the users that match the search are touched. If five are selected and a search shows two
  // of them, clearing leaves the other three selected.
  for (const UserPtr& u : std::as_const(searchedData_))
    batch.push_back({tixo::box::friend_picker::genCheckStateKey(*u), !allButtonSelects_});
  checkModel_->updateCheckStateBatch(batch);
  for (const UserPtr& u : std::as_const(searchedData_)) {
    const QString key = tixo::box::friend_picker::genCheckStateKey(*u);
    if (allButtonSelects_) {
      remove_selection(key);
    } else {
      add_selection(key);
    }
  }
  tixoDebugPrint(QStringLiteral("selectionCodes : ") + selectionCodes_.join(QStringLiteral(", ")));
  selectedCount_ = int(selectionCodes_.size());
  // Gives an embedded picker's listener the final list even when add and remove do not report; an
  // embedded picker has no bar with a complete button.
  if (isEmbedded_) report(selectionCodes_);
  if (selectAll_)
    selectAll_->setText(
        getLocalizedLabel(allButtonSelects_ ? QStringLiteral("select_all") : QStringLiteral("select_none")));
  rebuildBar();
}

// Reports whatever reportOnDoneOnly_ says, then asks to be closed. The marks stay in the model
// until the destructor clears them.
void BoxShareToFriendView::complete() {
  if (selectionCodes_.isEmpty()) return;
  report(selectionCodes_);
  Q_EMIT closeRequested();
}

// Closing without completing clears the marks but reports nothing, so a listener that was told of
// each change keeps the last list it received.
void BoxShareToFriendView::closePicker() {
  VekoListCardModel::StateBatch batch;
  for (const UserPtr& u : std::as_const(wholeData_))
    batch.push_back({tixo::box::friend_picker::genCheckStateKey(*u), false});
  for (const UserPtr& u : std::as_const(searchedData_))
    batch.push_back({tixo::box::friend_picker::genCheckStateKey(*u), false});
  checkModel_->updateCheckStateBatch(batch);
  Q_EMIT closeRequested();
}
