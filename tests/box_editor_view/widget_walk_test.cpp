// The two box screens driven through their widgets against the real
// localservice: an author loads a PDF with the menu's Load button (its path
// typed into the file dialog), adds an
// item with Add, drags it on the page, names it and marks it required in its
// attribute card, and saves with Save; the stored box then opens, as a form,
// in the form write view of another member, who types the value into the
// item on the page, picks a friend in the picker and presses Send.

#include "api/http_box_helper.h"
#include "box/answer/box_input_item.h"
#include "box/editor/view/attribute_box.h"
#include "box/editor/view/layout_box_edit_view.h"
#include "box/editor/view/layout_box_form_view.h"
#include "box/editor/view/movable_box_screen.h"
#include "domain/display_names.h"
#include "support/local_service_process.h"
#include "support/service_credentials.h"
#include "view_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>

using namespace box_view_test;
using tixo::Json;

namespace {

const QString kAuthor = QStringLiteral("88");

void mouse(QWidget* target, QEvent::Type type, QPointF at) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
  QApplication::processEvents();
}

// Korean text arrives as key events carrying the composed text (the test
// library's own key clicks know ASCII only).
void typeText(QWidget* field, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(field, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(field, &release);
  QApplication::processEvents();
}

bool pageShown(BoxWorkView& view) {
  return tixo::test::waitUntil([&] {
    return view.session().hasPage() &&
           !view.session().pdf().rendered(view.session().shownPageNumber().value_or(1)).isNull();
  });
}

class BoxWidgetWalk : public BoxScreenTest {
 protected:
  void SetUp() override {
    BoxScreenTest::SetUp();
    ASSERT_NE(service.port(), 0) << service.errors().toStdString();
    tixo::api::test::pointApiAt(service.port());
    author = member(kAuthor, QStringLiteral("박선생"));
    VEKO_INTERFACE_INSTANCE().userPool.append(author);
  }
  // The member's client: her record, and her login credential on its calls.
  void signIn(const UserPtr& user) {
    VEKO_INTERFACE_INSTANCE().userinfo = user;
    static UserPtr current;
    current = user;
    tixo::models::model_hooks::setLoggedInUser([] { return current; });
    EXPECT_FALSE(tixo::test::actAs(data.path(), user->userCode).isEmpty());
  }
  void TearDown() override {
    tixo::models::model_hooks::setLoggedInUser({});
    BoxScreenTest::TearDown();
  }

  QTemporaryDir data;
  tixo::test::LocalServiceProcess service{data.path()};
  UserPtr author;
};

}  // namespace

TEST_F(BoxWidgetWalk, AnAuthorBuildsAndSavesABoxAndAMemberFillsItAsAFormAndSendsIt) {
  // --- the author's editor ---
  signIn(author);
  const QString pdf = makePdf(dir.filePath(QStringLiteral("급식 신청서.pdf")));
  // "Load" opens the file dialog; the PDF's path is typed into it.
  dialogs.answerer.files = {pdf};
  QString savedCode;
  {
    LayoutBoxEditView editor(nullptr, {});
    editor.resize(1000, 760);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTest::mouseClick(editor.menuButton(QStringLiteral("load")), Qt::LeftButton);
    ASSERT_TRUE(pageShown(editor));
    EXPECT_EQ(boxes().boxDocument->title, QStringLiteral("급식 신청서"));

    QTest::mouseClick(editor.menuButton(QStringLiteral("input_add")), Qt::LeftButton);
    ASSERT_EQ(boxes().boxes.size(), 1);
    const QPointF placed(boxes().boxes.at(0)->px, boxes().boxes.at(0)->py);

    // Dragged 80 pixels right and 60 down on the page.
    MovableBoxScreen* layer = editor.pageLayer();
    ASSERT_TRUE(tixo::test::waitUntil([&] { return layer->scale() > 0; }));
    const QPointF from = layer->itemRect(*boxes().boxes.at(0)).center();
    ASSERT_TRUE(layer->hitsItem(from));
    mouse(layer, QEvent::MouseButtonPress, from);
    for (int step = 1; step <= 8; ++step) mouse(layer, QEvent::MouseMove, from + QPointF(10, 7.5) * step);
    mouse(layer, QEvent::MouseButtonRelease, from + QPointF(80, 60));
    const QPointF moved(boxes().boxes.at(0)->px, boxes().boxes.at(0)->py);
    EXPECT_GT(moved.x(), placed.x());
    EXPECT_GT(moved.y(), placed.y());

    // Named and made required in its card of the attribute column.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return editor.attributeScreen()->cards().size() == 1; }));
    AttributeBox* card = editor.attributeScreen()->cards().first();
    card->nameField()->clear();
    typeText(card->nameField(), QStringLiteral("학생 이름"));
    QTest::keyClick(card->nameField(), Qt::Key_Return);
    QTest::mouseClick(card->requiredBox(), Qt::LeftButton);
    ASSERT_TRUE(
        tixo::test::waitUntil([&] { return boxes().boxes.at(0)->name == QStringLiteral("학생 이름"); }));
    EXPECT_TRUE(boxes().boxes.at(0)->bNecessity);

    QTest::mouseClick(editor.menuButton(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return editor.session().isSaved(); }))
        << dialogs.snacks.join(QLatin1Char(',')).toStdString();
    savedCode = boxes().boxDocument->boxCode;
    EXPECT_TRUE(dialogs.snacks.contains(QStringLiteral("저장하기!")));
  }

  // The server holds the box with the dragged, named, required item.
  tixo::api::HttpBoxHelper http;
  auto fetched = tixo::api::test::run(http.getBoxByCode(savedCode, kGroup, kAuthor));
  ASSERT_TRUE(fetched->value && fetched->value->size() == 1);
  const BoxMainPtr stored = fetched->value->first();
  ASSERT_EQ(stored->contents.size(), 1);
  const Json item = stored->contents.first();
  EXPECT_EQ(item["name"], "학생 이름");
  EXPECT_EQ(item["bnecessity"], true);
  EXPECT_GT(item["px"].get<double>(), 0);
  ASSERT_TRUE(stored->canvas && stored->canvas->hashcode);

  // --- the member's form write view over the stored box, now a form ---
  boxes().boxes.clear();
  signIn(me);
  stored->type = QStringLiteral("PUBLIC_FORM");
  LayoutBoxFormView writer(stored, {});
  writer.resize(1000, 760);
  writer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&writer));
  ASSERT_TRUE(pageShown(writer)) << "the background comes from the server";
  ASSERT_EQ(boxes().boxes.size(), 1);
  EXPECT_TRUE(tixo::box::model::model_box_main::isTemporaryBoxCode(boxes().boxDocument->boxCode));

  // A send with the required item empty stops.
  writer.togglePanel();
  BoxShareToFriendView* picker = writer.friendPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return picker->isStarted() && !picker->rows().isEmpty(); }));
  // A click on the friend's row (single choice: a later row replaces).
  const QString friendKey = kGroup + QLatin1Char('_') + kFriend;
  for (QWidget* row : picker->rows()) {
    if (picker->selectionCodes().contains(friendKey)) break;
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
  }
  ASSERT_EQ(picker->selectionCodes(), QStringList{friendKey});
  QTest::mouseClick(writer.sendButton(), Qt::LeftButton);
  const QString required = QStringLiteral("입력되지 않은 필수 입력항목이 있습니다? 다시 확인해주세요..");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return dialogs.texts().contains(required); }))
      << dialogs.texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(tixo::test::waitForNoDialog()) << "closed with its button";
  EXPECT_TRUE(tixo::test::waitUntil([&] { return !writer.session().isSending(); }));

  // Typed into the item on the page, then sent.
  // A text item of its default height takes several lines.
  QWidget* field = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    const auto& items = writer.pageLayer()->staticItems();
    if (items.isEmpty()) return false;
    field = items.first()->lineField() ? static_cast<QWidget*>(items.first()->lineField())
                                       : static_cast<QWidget*>(items.first()->textField());
    return field != nullptr;
  })) << writer.pageLayer()->staticItems().size();
  field->setFocus();
  typeText(field, QStringLiteral("김하늘"));
  field->clearFocus();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return boxes().boxes.at(0)->value == "김하늘"; }));
  EXPECT_FALSE(ADMIN_CENTRAL_INSTANCE().currentSelectionRTreeNodes.isEmpty())
      << "the pick outlives a stopped send";
  QTest::mouseClick(writer.sendButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return dialogs.snacks.contains(QStringLiteral("전송하기!")); }))
      << dialogs.texts().join(QLatin1Char('|')).toStdString();
  const QString sentCode = boxes().boxDocument->boxCode;
  ASSERT_FALSE(tixo::box::model::model_box_main::isTemporaryBoxCode(sentCode));

  // The friend's pool on the server now holds the form message with the
  // typed value in the sender's own answer.
  auto message = tixo::api::test::run(http.getBoxByCode(sentCode, kGroup, kMe));
  ASSERT_TRUE(message->value && message->value->size() == 1);
  EXPECT_EQ(message->value->first()->type, QStringLiteral("FORM_BOXMESSAGE"));
  EXPECT_EQ(message->value->first()->title,
            QLatin1Char('[') + getUserNameFromInfomation(me) + QStringLiteral("]급식 신청서"));
  // The friend received it unanswered; the sender's own answer holds the
  // typed value.
  auto received = tixo::api::test::run(http.getReceivedBoxes(kGroup, kFriend, std::nullopt));
  ASSERT_TRUE(received->value);
  QStringList receivedCodes;
  for (const BoxUserResponsePtr& r : *received->value) receivedCodes << r->boxCode;
  EXPECT_TRUE(receivedCodes.contains(sentCode)) << receivedCodes.join(QLatin1Char(',')).toStdString();
  auto answers = tixo::api::test::run(http.getBoxResponses(sentCode, kGroup, kMe, std::nullopt));
  ASSERT_TRUE(answers->value);
  bool typed = false;
  for (const BoxUserResponsePtr& r : *answers->value)
    for (const Json& entry : r->response)
      typed = typed || (entry.contains("value") && entry["value"] == "김하늘");
  EXPECT_TRUE(typed) << "the sender's filled form is stored as its answer";
  EXPECT_EQ(stored->type, QStringLiteral("PUBLIC_FORM")) << "the form itself is not written";
}
