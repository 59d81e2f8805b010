/*
 * Builds the cards of two user lists, one to pick users from and one of users already selected,
 * together with the context menu and the delete dialogs of the second. A card holds a function
 * that works out its texts, and the changed signals of the models run it again, so the cards
 * follow later changes. Ticks are stored by a key made of group code and user code, and removal
 * finds members by the same key. A secondary tap on a selected card leads through chipMenuEntry to
 * a confirm dialog, and only its delete button starts a removal on the EdrUserProvider.
 */
#include "widgets/selection_list.h"

#include "widgets/dialog_layer.h"

#include "domain/display_names.h"
#include "domain/relation_texts.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "widgets/context_menu.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_glyphs.h"
#include "widgets/profile_thumbnail.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tixo::widgets::veko_select {
namespace {

// Returns a reference to the pointer so that the setter can assign through it. The model is not
// owned: whoever installs one must keep it alive while it is installed or used by cards.
VekoListCardModel*& installedModel() {
  static VekoListCardModel* model = nullptr;
  return model;
}

}  // namespace

void setDefaultCheckModel(VekoListCardModel* model) { installedModel() = model; }

// Setting null brings the fallback back. The fallback is made on first need and lives until the
// program ends; ticks made in it do not move to a model installed later.
VekoListCardModel& defaultCheckModel() {
  if (installedModel()) return *installedModel();
  static VekoListCardModel fallback;
  return fallback;
}

// Works out a card's texts for one viewer. The base case is the name plus a group line; a viewer
// of type "1" looking at a user of type "3" gets a coloured title and a text about the linked
// users instead.
CardTexts cardTexts(User& user, const User& viewer, const QList<GroupMainPtr>& groups) {
  CardTexts out;
  const bool mine = models::model_user::isMe(user);
  const QString name = getUserNameFromInfomation(user);
  out.title = mine ? getLocalizedLabel(QStringLiteral("(본인)")).trimmed() + QLatin1Char(' ') + name : name;
  // The group line is left out for the viewer's own card, for group code "0" and when no group
  // matches the code.
  if (!mine && user.groupCode != QLatin1String("0") && !groups.isEmpty()) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const GroupMainPtr& g) { return g && g->groupCode == user.groupCode; });
    if (group != groups.end()) out.subtitle = (*group)->groupName + QLatin1Char('\n');
  }
  // For every other pairing of types the texts are finished here, and the title colour stays at
  // its default.
  if (viewer.userType != QLatin1String("1") || user.userType != QLatin1String("3")) return out;

  out.titleColor = QColor::fromRgba(kGuardianTitleColor);
  const QList<UserPtr> links = user.userRelations();
  // Without linked users the card keeps the group line set above and gains only the title colour.
  // In the cases below the subtitle is replaced.
  if (links.isEmpty()) return out;
  QList<UserPtr> students;
  for (const UserPtr& u : links) {
    // Linked users of type "2" take precedence: with one of them among three links, the text names
    // that one and gives the count 1, not 3.
    if (u && u->userType == QLatin1String("2")) students << u;
  }
  if (!students.isEmpty()) {
    const QString first = getUserNameFromInfomation(students.first());
    out.subtitle = domain::relation_texts::guardianOfStudents(first, students.size());
    out.title += domain::relation_texts::guardianTitleSuffix();
    return out;
  }
  // None of the links is of type "2", so the first link is named whatever its type, and the count
  // covers all links.
  const QString first = getUserNameFromInfomation(links.first());
  const QString label = getLocalizedLabel(QStringLiteral("linked_user"));
  out.subtitle = domain::relation_texts::linkedUserOf(first, links.size());
  out.title += QStringLiteral(" - ") + label;
  return out;
}

}  // namespace tixo::widgets::veko_select

// ---- card ----------------------------------------------------------------------

namespace {
// Lets a card be built without a text function; it then shows empty texts.
tixo::widgets::veko_select::CardTexts textsOrNone(const VekoSelectCard::TextsFn& fn) {
  return fn ? fn() : tixo::widgets::veko_select::CardTexts{};
}
}  // namespace

// The base class is initialised before the members, so it reads user and texts while they are
// still whole; the moves into user_ and textsFn_ come after. The tap handler holds its own copy of
// the user pointer. The base receives only the subtitle, and refresh then sets the title and its
// colour.
VekoSelectCard::VekoSelectCard(UserPtr user, QString checkKey, TextsFn texts, EdrUserProvider* memberHolder,
                               VekoListCardModel* checkModel, std::function<void(UserPtr)> onTap,
                               QWidget* parent)
    : VekoEdrListCardWidget(
          textsOrNone(texts).subtitle, memberHolder, user ? user->userImage : QString(), checkModel,
          [user, onTap = std::move(onTap)] {
            if (onTap) onTap(user);
          },
          std::move(checkKey), user ? user->userImageThumb : QString(), QString(), QColor(), parent),
      user_(std::move(user)),
      textsFn_(std::move(texts)) {
  refresh();
}

// Connected to the models' changed signals by the builders below. It asks the text function again
// each time, so a changed name or relation shows without rebuilding the card.
void VekoSelectCard::refresh() {
  shown_ = textsOrNone(textsFn_);
  setTexts(shown_.title, shown_.subtitle, shown_.titleColor);
}

// ---- builders ------------------------------------------------------------------

QString VekoSelectWidget::genCheckStateKey(const User& user) {
  // The group code is part of the key, so the same user code in two groups can be ticked
  // separately: group "12" and user "7" give "12_7". showDeleteSelectedStudentAlert builds the
  // same form by hand, so the two must change together.
  return user.groupCode + QLatin1Char('_') + user.userCode;
}

// An unticked user may remain in the map with the value false, so being present does not count as
// ticked. The keys come out in the map's ascending order.
QStringList VekoSelectWidget::checkedKeys(const QMap<QString, bool>& checkState) {
  QStringList keys;
  for (auto it = checkState.cbegin(); it != checkState.cend(); ++it) {
    if (it.value()) keys << it.key();
  }
  return keys;
}

// This and the two accessors below prefer the object set on this widget and otherwise fall back to
// the shared one, so callers can leave the pointers null.
VekoListCardModel& VekoSelectWidget::model() const {
  return checkModel ? *checkModel : tixo::widgets::veko_select::defaultCheckModel();
}
EdrUserProvider& VekoSelectWidget::members() const {
  return memberHolder ? *memberHolder : EDR_USER_INSTANCE();
}
EdrMainProvider& VekoSelectWidget::documents() const {
  return documentHolder ? *documentHolder : EDR_MAIN_INSTANCE();
}

tixo::widgets::veko_select::CardTexts VekoSelectWidget::textsFor(const UserPtr& user) const {
  if (!user) return {};
  // Stands in as the viewer when no userinfo is set; static, so it is built once and not for each
  // refresh.
  static const User nobody;
  return tixo::widgets::veko_select::cardTexts(*user, userinfo ? *userinfo : nobody, groups);
}

// Builds the cards to pick from. Items without a user are skipped, so positions in the result need
// not match positions in items. The widgets have no parent yet, and the caller has to place them
// in one.
QList<QWidget*> VekoSelectWidget::Gen_VekoOurChatWidget_List(const QList<SelectableUser>& items,
                                                             TapAction onTap) const {
  QList<UserPtr> users;
  for (const SelectableUser& item : items) {
    if (item.userinfo) users << item.userinfo;
  }
  if (users.isEmpty()) {
    tixoDebugPrint(QStringLiteral("userList.isEmpy: ") + QString::number(users.size()));
    // An empty selection still returns one invisible widget of size zero, so the result is never
    // an empty list.
    auto* placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("emptyPlaceholder"));
    placeholder->setFixedSize(0, 0);
    return {placeholder};
  }
  QList<QWidget*> cards;
  VekoListCardModel* cardModel = &model();
  // The cards outlive this call, so their text functions capture a copy of the builder instead of
  // this. A field assigned on the original afterwards does not reach cards already made.
  const VekoSelectWidget self = *this;
  for (const UserPtr& user : users) {
    const QString key = genCheckStateKey(*user);
    auto* card = new VekoSelectCard(
        user, key, [self, user] { return self.textsFor(user); }, nullptr, cardModel, onTap);
    // The card is the receiver, so Qt drops the connection when the card is destroyed.
    QObject::connect(cardModel, &VekoListCardModel::changed, card, &VekoSelectCard::refresh);
    cards << card;
  }
  return cards;
}

// Chooses the menu item from the ticks at the moment of the call. If anything is ticked, the item
// removes all ticked users, even when the tapped card is not among them; otherwise it removes just
// the tapped user. The holders are captured as plain pointers and must outlive the menu.
VekoSelectWidget::ChipMenuEntry VekoSelectWidget::chipMenuEntry(QWidget* context, const UserPtr& user) const {
  EdrUserProvider* holder = &members();
  EdrMainProvider* docs = &documents();
  // The card may be deleted while the menu is open; the pointer then reads as null instead of
  // dangling.
  const QPointer<QWidget> screen(context);
  const bool anyTicked = !checkedKeys(holder->checkState).isEmpty();
  if (anyTicked) {
    return {QString::fromUtf8(tixo::widgets::veko_select::kRemoveSelectionItem), [holder, docs, screen] {
              vekoContextMenu().close();
              // The document code is read when the item is chosen, not when the menu was built.
              showDeleteSelectedStudentAlert(screen, *holder, docs->currentEdrCode);
            }};
  }
  return {QString::fromUtf8(tixo::widgets::veko_select::kRemoveItem), [holder, docs, screen, user] {
            vekoContextMenu().close();
            showDeleteStudentAlert(screen, *holder, {user}, docs->currentEdrCode);
          }};
}

QWidget* VekoSelectWidget::Gen_VekoSelectedWidget(const SelectableUser& item, TapAction onTap) const {
  // An item without a user still gets a card, built on a blank User, so one item always yields one
  // widget here.
  const UserPtr user = item.userinfo ? item.userinfo : std::make_shared<User>();
  const QString key = genCheckStateKey(*user);
  EdrUserProvider* holder = &members();
  EdrMainProvider* docs = &documents();
  const VekoSelectWidget self = *this;
  // Passes the member holder and no check model, the reverse of the pick list.
  auto* card = new VekoSelectCard(
      user, key, [self, user] { return self.textsFor(user); }, holder, nullptr, onTap);
  QObject::connect(holder, &EdrHolderBase::changed, card, &VekoSelectCard::refresh);
  // Also follows the document holder, so the texts are worked out again when the current document
  // changes.
  QObject::connect(docs, &EdrHolderBase::changed, card, &VekoSelectCard::refresh);
  QObject::connect(card, &VekoEdrListCardWidget::secondaryTapped, card, [self, card, user](QPoint globalPos) {
    // Asked for at each tap, so the label and action match the ticks at that time.
    const ChipMenuEntry entry = self.chipMenuEntry(card, user);
    const QIcon icon = tixo::widgets::glyphIcon(tixo::widgets::Glyph::deleteBin, Qt::black);
    // The menu's result is not awaited; the chosen entry does its work through its own action.
    tixo::detach(
        vekoContextMenu().show(card, globalPos, {TixoPopupMenuItem(entry.action, entry.label, icon)}),
        QStringLiteral("VekoSelectWidget.contextMenu"));
  });
  return card;
}

// ---- dialogs -------------------------------------------------------------------

namespace {

// A small dialog in the window (a layer, as the program's dialogs are) with
// a title, two lines and two black text buttons; the confirm button runs
// `onConfirm`, then both close it, as does Escape. Nobody awaits it, so it
// deletes itself once closed.
QDialog* confirmDialog(QWidget* context, const QString& text, std::function<void()> onConfirm) {
  auto* dialog = new tixo::widgets::DialogLayer(context);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setCancelAnswer(QDialog::Rejected);
  dialog->setWindowTitle(QString::fromUtf8(tixo::widgets::veko_select::kDeleteTitle));
  QWidget* card = dialog->card();
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 20, 20, 12);
  auto* title = new QLabel(QString::fromUtf8(tixo::widgets::veko_select::kDeleteTitle), card);
  title->setObjectName(QStringLiteral("title"));
  title->setFont(tixo::widgets::lib_veko_ui::vekoFont(18, QFont::Bold));
  auto* body =
      new QLabel(text + QLatin1Char('\n') + QString::fromUtf8(tixo::widgets::veko_select::kNoUndoText), card);
  body->setWordWrap(true);
  body->setObjectName(QStringLiteral("content"));
  body->setFont(tixo::widgets::lib_veko_ui::vekoFont(14));
  column->addWidget(title);
  column->addWidget(body);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto makeButton = [card](const QString& label, const QString& name) {
    auto* b = new QPushButton(label, card);
    b->setObjectName(name);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { color: black; border: none; padding: 6px 12px; }"));
    return b;
  };
  QPushButton* cancel = makeButton(getLocalizedLabel(QStringLiteral("cancel")), QStringLiteral("cancel"));
  QPushButton* confirm =
      makeButton(QString::fromUtf8(tixo::widgets::veko_select::kDeleteButton), QStringLiteral("delete"));
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // The action runs before accept, while the dialog and the captured function still exist.
  // onConfirm is called without a check, so it must not be empty.
  QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, onConfirm = std::move(onConfirm)] {
    onConfirm();
    dialog->accept();
  });
  // open() returns at once, so callers get the dialog while it is still showing. It deletes itself
  // on closing, and the returned pointer must not be used after that.
  dialog->open();
  return dialog;
}

// Starts the removal and returns without waiting, so several can be under way at once when many
// users are removed.
void startRemoval(EdrUserProvider& holder, const std::optional<QString>& documentCode,
                  const QString& groupcode, const QString& usercode) {
  tixo::detach(holder.removeEdrUser(documentCode, groupcode, usercode),
               QStringLiteral("EdrUserProvider.removeEdrUser"));
}

}  // namespace

QDialog* VekoSelectWidget::showDeleteSelectedStudentAlert(QWidget* context, EdrUserProvider& holder,
                                                          std::optional<QString> documentCode) {
  // The holder may be destroyed while the dialog is open; confirming then does nothing.
  QPointer<EdrUserProvider> target(&holder);
  return confirmDialog(
      context, QString::fromUtf8(tixo::widgets::veko_select::kDeleteSelectedText), [target, documentCode] {
        if (!target) return;
        // Ticks are read at confirmation, so changes made while the dialog was open count. The
        // document code, in contrast, is the one passed when it opened.
        const QStringList keys = checkedKeys(target->checkState);
        const QList<EdrUserPtr> members = target->userList();  // a copy: removals change the pool
        for (const EdrUserPtr& m : members) {
          // Walks the members rather than the keys, so a ticked key with no matching member is
          // passed over.
          if (m && keys.contains(m->groupcode + QLatin1Char('_') + m->usercode)) {
            startRemoval(*target, documentCode, m->groupcode, m->usercode);
          }
        }
      });
}

QDialog* VekoSelectWidget::showDeleteStudentAlert(QWidget* context, EdrUserProvider& holder,
                                                  const QList<UserPtr>& users,
                                                  std::optional<QString> documentCode) {
  QPointer<EdrUserProvider> target(&holder);
  // Only the first user of the list is used. value(0) gives null for an empty list; the dialog
  // still opens, and confirming it then removes nobody.
  const UserPtr first = users.value(0);
  return confirmDialog(context, QString::fromUtf8(tixo::widgets::veko_select::kDeleteOneText),
                       [target, documentCode, first] {
                         if (!target || !first) return;
                         startRemoval(*target, documentCode, first->groupCode, first->userCode);
                       });
}
