// The record member pickers: card texts for each viewer, the candidate list,
// the added-member chip's menu, and the removal dialogs.

#include "widgets/selection_list.h"
#include "foundation/labels.h"
#include "foundation/labels_locale.h"
#include "misc_fixture.h"
#include "models/model_user_hooks.h"
#include "state/edr_providers.h"
#include "support/screen_check.h"
#include "widgets/context_menu.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Builds a user with just the fields the cards read. In these tests a linked user of type "2"
// counts as a student, and users of type "3" are the ones whose links are described. The links are
// user codes, looked up in the pool within the test's group.
UserPtr person(const char* group, const char* code, const char* name, const char* type,
               QStringList links = {}) {
  auto u = std::make_shared<User>();
  u->groupCode = QString::fromUtf8(group);
  u->userCode = QString::fromUtf8(code);
  u->userName = QString::fromUtf8(name);
  u->userType = QString::fromUtf8(type);
  u->relationUserCodes = std::move(links);
  return u;
}

GroupMainPtr groupNamed(const char* code, const char* name) {
  return std::make_shared<GroupMain>(QString::fromUtf8(code), QString::fromUtf8(name), QString(), QString(),
                                     false, false);
}

// The removals the server was asked for, as "document:group_user".
QStringList& removals() {
  // One list for the whole process, handed out by reference so that the coroutine below can add to
  // it. SetUp() empties it before each test.
  static QStringList list;
  return list;
}

// The parameters are taken by value, so the coroutine's frame holds its own copies, whatever
// becomes of the caller's strings. The answer true means that the server agreed to the removal.
QCoro::Task<bool> acceptRemoval(QString edrCode, QString groupcode, QString usercode) {
  removals() << edrCode + QLatin1Char(':') + groupcode + QLatin1Char('_') + usercode;
  co_return true;
}

// The co_return is what makes this empty function a coroutine.
QCoro::Task<> announceNothing(QString, EdrDataScope, QString) { co_return; }

class SelectionListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cards' texts are checked in Korean (a case of another language
    // sets its own).
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    me_ = person("G1", "7", "김선생", "1");
    // Tests refer to these by position: 0 is the viewer, 1 to 3 are the students "21" to "23", and
    // 4 and 5 are the adults "31" and "32".
    pool_ = {me_,
             person("G1", "21", "가은", "2"),
             person("G1", "22", "나은", "2"),
             person("G1", "23", "다은", "2"),
             person("G1", "31", "라은 아버지", "3"),
             person("G1", "32", "마은 할머니", "3")};
    tixo::models::model_hooks::setLoggedInUser([this] { return me_; });
    // Looks up by group and user code together and ignores the third argument. It reads pool_ at
    // the time of the call.
    tixo::models::model_hooks::setPickUserFromPool([this](const QString& g, const QString& c, bool) {
      for (const UserPtr& u : pool_) {
        if (u->groupCode == g && u->userCode == c) return u;
      }
      return tixo::models::model_hooks::placeholderUser(g, c);  // as the interface holder answers
    });
    removals().clear();
    tixo::state::edr_data::setRemoveEdrUserOnServer(acceptRemoval);
    tixo::state::edr_data::setAnnounceEdrChange(announceNothing);
  }
  void TearDown() override {
    tixo::app_locale::resetForTests();
    // The two model hooks hold a pointer to this fixture, so they have to go before it does.
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::models::model_hooks::setPickUserFromPool({});
    tixo::state::edr_data::setRemoveEdrUserOnServer({});
    tixo::state::edr_data::setAnnounceEdrChange({});
  }

  // Members "21", "22", "23" in document D1, opened.
  void openDocument() {
    // The members carry the same group and user codes as pool_.at(1) to pool_.at(3), so a card and
    // a member meet under one key such as "G1_21".
    for (const char* code : {"21", "22", "23"}) {
      auto m = std::make_shared<EdrUser>();
      m->no = QStringLiteral("m") + QString::fromUtf8(code);
      m->edrcode = QStringLiteral("D1");
      m->groupcode = QStringLiteral("G1");
      m->usercode = QString::fromUtf8(code);
      m->usernumber = QString::fromUtf8(code);
      EDR_USER_INSTANCE().pool << m;
    }
    // The tests below read the open document's members through userList(), so D1 has to be the
    // current one.
    EDR_MAIN_INSTANCE().setCurrentEdrCode(QStringLiteral("D1"));
  }

  VekoSelectWidget selector(const UserPtr& viewer) const {
    VekoSelectWidget w;
    w.userinfo = viewer;
    // Everyone in the pool belongs to G1; the second group is there so that the name has to be
    // picked by code.
    w.groups = {groupNamed("G1", "한빛중학교"), groupNamed("G2", "다른학교")};
    w.onChanged = [] {};
    return w;
  }

  UserPtr me_;
  QList<UserPtr> pool_;
};

TEST_F(SelectionListTest, CardTextsForEachViewer) {
  // Words without a fixed expectation here come from the label table, so a change of wording there
  // does not break the rows.
  const QString linked = getLocalizedLabel(QStringLiteral("linked_user"));
  const UserPtr student = person("G1", "21", "가은", "2");
  struct Row {
    const char* what;
    UserPtr user;
    UserPtr viewer;
    QList<GroupMainPtr> groups;
    QString title;
    QString subtitle;
    // Alpha, red, green and blue, compared in full. Users of type "3" get the orange title when
    // the teacher looks on, even without links; the other rows are black.
    QRgb colour;
  };
  const QList<GroupMainPtr> groups = {groupNamed("G1", "한빛중학교")};
  // Links decide the wording. {"23", "21", "22"} names 가은, the lowest and not the first listed,
  // and counts the other two. In {"22", "31"} only "22" is a student, so the adult is neither
  // named nor counted. When no link is a student, the card speaks of a linked user instead of a
  // guardian. A student as viewer sees neither wording, only the name and the group.
  const Row rows[] = {
      {"myself", me_, me_, groups, QStringLiteral("(본인) 김선생"), {}, 0xFF000000},
      {"other member", person("G1", "21", "가은", "2"), me_, groups, QStringLiteral("가은"),
       QStringLiteral("한빛중학교\n"), 0xFF000000},
      {"group not listed",
       person("G9", "21", "가은", "2"),
       me_,
       groups,
       QStringLiteral("가은"),
       {},
       0xFF000000},
      {"no groups given", person("G1", "21", "가은", "2"), me_, {}, QStringLiteral("가은"), {}, 0xFF000000},
      {"group code 0", person("0", "21", "가은", "2"), me_, groups, QStringLiteral("가은"), {}, 0xFF000000},
      {"guardian of three", person("G1", "31", "라은 아버지", "3", {"23", "21", "22"}), me_, groups,
       QStringLiteral("라은 아버지 - 보호자"), QStringLiteral("가은 외 2명 학생 의 보호자"), 0xFFFF8A00},
      {"guardian of one", person("G1", "31", "라은 아버지", "3", {"22", "31"}), me_, groups,
       QStringLiteral("라은 아버지 - 보호자"), QStringLiteral("나은 의 보호자"), 0xFFFF8A00},
      {"one link, no student", person("G1", "31", "라은 아버지", "3", {"32"}), me_, groups,
       QStringLiteral("라은 아버지 - ") + linked, QStringLiteral("마은 할머니 과 ") + linked, 0xFFFF8A00},
      {"two links, no student", person("G1", "33", "바은 이모", "3", {"32", "31"}), me_, groups,
       QStringLiteral("바은 이모 - ") + linked, QStringLiteral("라은 아버지 외 1명 과 ") + linked,
       0xFFFF8A00},
      // The pool answers its placeholder for "99", who counts as a link.
      {"link the pool lacks", person("G1", "31", "라은 아버지", "3", {"99"}), me_, groups,
       QStringLiteral("라은 아버지 - ") + linked,
       getLocalizedLabel(QStringLiteral("unknown_user")) + QStringLiteral(" 과 ") + linked, 0xFFFF8A00},
      {"guardian without links", person("G1", "31", "라은 아버지", "3", {}), me_, groups,
       QStringLiteral("라은 아버지"), QStringLiteral("한빛중학교\n"), 0xFFFF8A00},
      {"student viewer", person("G1", "31", "라은 아버지", "3", {"21", "22"}), student, groups,
       QStringLiteral("라은 아버지"), QStringLiteral("한빛중학교\n"), 0xFF000000},
  };
  for (const Row& r : rows) {
    const tixo::widgets::veko_select::CardTexts t =
        tixo::widgets::veko_select::cardTexts(*r.user, *r.viewer, r.groups);
    // The row's label is printed on failure, since all rows share these three checks.
    EXPECT_EQ(t.title, r.title) << r.what;
    EXPECT_EQ(t.subtitle, r.subtitle) << r.what;
    EXPECT_EQ(t.titleColor.rgba(), r.colour) << r.what;
  }
}

TEST_F(SelectionListTest, CardTextsReadInEnglishForAnEnglishViewer) {
  // Replaces the Korean set in SetUp(); TearDown() resets it for the next test.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  const QList<GroupMainPtr> groups = {groupNamed("G1", "한빛중학교")};
  struct Row {
    UserPtr user;
    QString title;
    QString subtitle;
  };
  // Only the phrases around the names change with the language; the names stay as stored. The
  // counted remainder takes its own form for each case: "and 2 other students" but "and 1 other".
  const Row rows[] = {
      {me_, QStringLiteral("(Me) 김선생"), {}},
      {person("G1", "31", "라은 아버지", "3", {"23", "21", "22"}), QStringLiteral("라은 아버지 - Guardian"),
       QStringLiteral("Guardian of 가은 and 2 other students")},
      {person("G1", "31", "라은 아버지", "3", {"22", "31"}), QStringLiteral("라은 아버지 - Guardian"),
       QStringLiteral("Guardian of 나은")},
      {person("G1", "31", "라은 아버지", "3", {"32"}), QStringLiteral("라은 아버지 - Linked User"),
       QStringLiteral("Linked user of 마은 할머니")},
      {person("G1", "33", "바은 이모", "3", {"32", "31"}), QStringLiteral("바은 이모 - Linked User"),
       QStringLiteral("Linked user of 라은 아버지 and 1 other")},
  };
  for (const Row& r : rows) {
    const tixo::widgets::veko_select::CardTexts t =
        tixo::widgets::veko_select::cardTexts(*r.user, *me_, groups);
    // These rows have no label, so each check prints the other expected text to show which row
    // failed.
    EXPECT_EQ(t.title, r.title) << r.subtitle.toStdString();
    EXPECT_EQ(t.subtitle, r.subtitle) << r.title.toStdString();
  }
}

TEST_F(SelectionListTest, EmptyCandidatesGiveOnePlaceholder) {
  // Capturing has to start before the list is built, because the line is logged while building.
  misc_test::captureDebugLines();
  const VekoSelectWidget w = selector(me_);
  const QList<QWidget*> list = w.Gen_VekoOurChatWidget_List({}, nullptr);
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list.first()->objectName(), QStringLiteral("emptyPlaceholder"));
  // A widget limited to 0 by 0 takes up no room in the list's layout.
  EXPECT_EQ(list.first()->maximumSize(), QSize(0, 0));
  EXPECT_TRUE(misc_test::loggedLine(QStringLiteral("[DEBUG] userList.isEmpy: 0")));
  // The widgets come back without a parent, and no layout takes them over here, so the test
  // deletes them.
  qDeleteAll(list);
}

TEST_F(SelectionListTest, CandidateCardsFollowTheCheckModelAndReportTaps) {
  // The cards listen to this model, so it is declared before the host that owns them and is
  // destroyed after them.
  VekoListCardModel model;
  VekoSelectWidget w = selector(me_);
  w.checkModel = &model;
  QList<SelectableUser> items;
  for (qsizetype i = 0; i < pool_.size(); ++i) items << SelectableUser{false, pool_.at(i)};
  QList<UserPtr> tapped;
  QWidget host;
  auto* column = new QVBoxLayout(&host);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QList<QWidget*> cards = w.Gen_VekoOurChatWidget_List(items, [&](const UserPtr& u) { tapped << u; });
  ASSERT_EQ(cards.size(), pool_.size());
  // Adding a card to the layout makes it a child of the host, which deletes it at the end.
  for (QWidget* c : cards) column->addWidget(c);
  auto* second = qobject_cast<VekoSelectCard*>(cards.at(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->checkKey(), QStringLiteral("G1_21"));
  EXPECT_FALSE(second->isChecked());
  // The change goes in through the model and never touches the card, so the check below shows that
  // the card follows its key.
  model.updateCheckState(QStringLiteral("G1_21"), true);
  EXPECT_TRUE(second->isChecked());
  // One card's height for each card, with no margins or spacing, so none is squeezed and the click
  // lands on the second.
  host.resize(360, int(cards.size()) * VekoSelectCard::kHeight);
  host.show();
  QTest::mouseClick(second, Qt::LeftButton);
  ASSERT_EQ(tapped.size(), 1);
  // The very same shared object that went in, not a copy with equal fields.
  EXPECT_EQ(tapped.first(), pool_.at(1));
  EXPECT_EQ(qobject_cast<VekoSelectCard*>(cards.at(0))->texts().title, QStringLiteral("(본인) 김선생"));
  misc_test::saveScreen(host, QStringLiteral("selection_list_candidates"));
}

TEST_F(SelectionListTest, CheckedKeysInMapOrder) {
  // The map is ordered by key and the result keeps that order: "G1_5" drops out for being false,
  // and both G1 keys come before "G2_1".
  const QMap<QString, bool> states = {{QStringLiteral("G1_9"), true},
                                      {QStringLiteral("G1_1"), true},
                                      {QStringLiteral("G1_5"), false},
                                      {QStringLiteral("G2_1"), true}};
  EXPECT_EQ(VekoSelectWidget::checkedKeys(states),
            (QStringList{QStringLiteral("G1_1"), QStringLiteral("G1_9"), QStringLiteral("G2_1")}));
  EXPECT_TRUE(VekoSelectWidget::checkedKeys({}).isEmpty());
  EXPECT_EQ(VekoSelectWidget::genCheckStateKey(*pool_.at(4)), QStringLiteral("G1_31"));
}

// The button of the open removal dialog.
QPushButton* dialogButton(QDialog* dialog, const char* name) {
  // Gives null for a missing dialog instead of crashing, as the search for a dialog may find none.
  return dialog ? dialog->findChild<QPushButton*>(QString::fromUtf8(name)) : nullptr;
}

TEST_F(SelectionListTest, ChipWithNothingTickedRemovesOnlyItsMember) {
  openDocument();
  const VekoSelectWidget w = selector(me_);
  QWidget host;
  host.resize(390, 700);
  host.show();
  // The chip has no parent, so the unique_ptr owns it.
  std::unique_ptr<QWidget> chip(w.Gen_VekoSelectedWidget(SelectableUser{true, pool_.at(2)}, nullptr));
  // No member is ticked, so the entry concerns the clicked member alone and has the singular
  // label.
  const VekoSelectWidget::ChipMenuEntry entry = w.chipMenuEntry(&host, pool_.at(2));
  EXPECT_EQ(entry.label, QStringLiteral("REMOVE"));
  // Opens the dialog and returns at once, while the dialog is still open; the test can therefore
  // press its buttons itself.
  entry.action();
  auto* dialog = host.window()->findChild<QDialog*>();
  ASSERT_NE(dialog, nullptr);
  // A layer in the window, not a window of its own.
  EXPECT_FALSE(dialog->isWindow());
  tixo::test::spinEventLoop();
  EXPECT_TRUE(dialog->isVisible());
  host.grab().save(tixo::test::screensDir() + QStringLiteral("selection_delete_dialog_390.png"));
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("학생 삭제"));
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("content"))->text(),
            QStringLiteral("학생을 삭제하시겠습니까?\n삭제하면 복구할 수 없습니다."));
  EXPECT_EQ(dialogButton(dialog, "cancel")->text(), getLocalizedLabel(QStringLiteral("cancel")));
  QTest::mouseClick(dialogButton(dialog, "delete"), Qt::LeftButton);
  // The removal is a coroutine started by the click, so the event loop runs before its result is
  // checked.
  tixo::test::spinEventLoop();
  EXPECT_EQ(removals(), QStringList{QStringLiteral("D1:G1_22")});
  // After the server's yes the member also leaves the local list, three down to two.
  EXPECT_EQ(EDR_USER_INSTANCE().userList().size(), 2);
}

TEST_F(SelectionListTest, ChipWithTicksRemovesEveryTickedMemberNotTheClickedOne) {
  openDocument();
  // Set after the document is opened. "22" has an entry, but with false, which counts as not
  // ticked.
  EDR_USER_INSTANCE().checkState = {
      {QStringLiteral("G1_21"), true}, {QStringLiteral("G1_22"), false}, {QStringLiteral("G1_23"), true}};
  const VekoSelectWidget w = selector(me_);
  QWidget host;
  // The menu is opened on the one member who is not ticked, to show that the ticks decide and not
  // the click.
  const VekoSelectWidget::ChipMenuEntry entry = w.chipMenuEntry(&host, pool_.at(2));  // "22"
  EXPECT_EQ(entry.label, QStringLiteral("REMOVE_SELECTION"));
  entry.action();
  auto* dialog = host.findChild<QDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("content"))->text(),
            QStringLiteral("선택된 학생을 모두 삭제하시겠습니까?\n삭제하면 복구할 수 없습니다."));
  QTest::mouseClick(dialogButton(dialog, "delete"), Qt::LeftButton);
  tixo::test::spinEventLoop();
  // One request for each ticked member, in the order of the keys.
  EXPECT_EQ(removals(), (QStringList{QStringLiteral("D1:G1_21"), QStringLiteral("D1:G1_23")}));
  ASSERT_EQ(EDR_USER_INSTANCE().userList().size(), 1);
  EXPECT_EQ(EDR_USER_INSTANCE().userList().first()->usercode, QStringLiteral("22"));
}

TEST_F(SelectionListTest, CancelRemovesNothingAndNoDocumentRemovesNothing) {
  openDocument();
  QWidget host;
  // Called directly with the member and the document, without a chip or its menu; the returned
  // dialog is already open.
  QDialog* dialog = VekoSelectWidget::showDeleteStudentAlert(&host, EDR_USER_INSTANCE(), {pool_.at(1)},
                                                             QStringLiteral("D1"));
  QTest::mouseClick(dialogButton(dialog, "cancel"), Qt::LeftButton);
  tixo::test::spinEventLoop();
  EXPECT_TRUE(removals().isEmpty());
  // Without an open document the holder does nothing.
  dialog = VekoSelectWidget::showDeleteStudentAlert(&host, EDR_USER_INSTANCE(), {pool_.at(1)}, std::nullopt);
  // The user confirms this time, so only the absence of a document can stop the removal.
  QTest::mouseClick(dialogButton(dialog, "delete"), Qt::LeftButton);
  tixo::test::spinEventLoop();
  EXPECT_TRUE(removals().isEmpty());
  // Neither the cancelled nor the document-less dialog changed the local list.
  EXPECT_EQ(EDR_USER_INSTANCE().userList().size(), 3);
}

TEST_F(SelectionListTest, RightClickOnAChipOpensTheSharedMenu) {
  openDocument();
  const VekoSelectWidget w = selector(me_);
  QWidget host;
  auto* column = new QVBoxLayout(&host);
  QWidget* chip = w.Gen_VekoSelectedWidget(SelectableUser{true, pool_.at(1)}, nullptr);
  column->addWidget(chip);
  host.resize(360, 80);
  host.show();
  // Writing to the map tells no one, so notifyListeners() has to follow before the chip shows its
  // tick. Chips follow this holder, whereas the candidate cards follow the check model.
  EDR_USER_INSTANCE().checkState.insert(QStringLiteral("G1_21"), true);
  EDR_USER_INSTANCE().notifyListeners();
  EXPECT_TRUE(qobject_cast<VekoSelectCard*>(chip)->isChecked());
  misc_test::saveScreen(host, QStringLiteral("selection_list_chip"));
  // The event carries the place twice, relative to the chip and on the screen, because a menu is
  // opened at a screen position.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), chip->mapToGlobal(QPoint(20, 20)));
  QCoreApplication::sendEvent(chip, &event);
  tixo::test::spinEventLoop();
  // Checked first, so that the menu is only asked for when one is open.
  ASSERT_TRUE(vekoContextMenu().isOpen());
  ASSERT_NE(vekoContextMenu().currentMenu(), nullptr);
  // The menu is shared by the whole program, so it is closed here and the event loop run, which
  // keeps it from staying open into another test.
  vekoContextMenu().close();
  tixo::test::spinEventLoop();
  EXPECT_FALSE(vekoContextMenu().isOpen());
}

}  // namespace
