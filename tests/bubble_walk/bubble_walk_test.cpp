// A newcomer's walk through the class room's file cards and box messages,
// through the real screens against the real localservice with its demo data:
// the student logs in, opens the school and its class room, saves a home
// letter from its file card into the downloads folder (the platform double
// records the opening that follows), finds the card offering "열기" and
// "파일보기" afterwards, sees the teacher's box messages drawn as received
// cards with their progress, taps one and lands in the fill-in screen, and
// comes back to the room. Each screen is saved at 390, 700 and 1000 pixels
// wide into "screens/".

#include "two_clients_support.h"

#include "accounts/email_login_page.h"
#include "accounts/signup_alerts.h"
#include "box/answer/layout_box_response_view.h"
#include "box/lists/box_rcv_card_widget.h"
#include "bubble/bubble_attachment.h"
#include "bubble/bubble_box.h"
#include "bubble/bubble_layout.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/group_card.h"
#include "chatlist/group_list.h"
#include "chatroom/chat_room_list_view.h"
#include "chatroom/chat_room_state.h"
#include "chatroom/chat_room_view.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/labels_locale.h"
#include "foundation/preferences.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/file_manager.h"
#include "platform/qt_translations.h"
#include "platform/system_launcher.h"
#include "platform/tray_fake.h"
#include "shell/app_wiring.h"
#include "shell/route_table.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "support/demo_walk.h"
#include "support/dialogs.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/group_home.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace two_clients;
using namespace std::chrono_literals;

const QString kStudentEmail = QStringLiteral("student@demo.tixo");
const QString kPassword = QStringLiteral("demo1234");
const QString kClassRoom = QStringLiteral("2학년 3반");
const QString kSchool = QStringLiteral("타익소 데모중학교");
const QString kConsultBox = QStringLiteral("학부모 상담 주간 참석 여부");
// The waits of the walk take the suite's default bound.
constexpr std::chrono::milliseconds kBound = tixo::test::kWaitBound;

class BubbleWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    qputenv("TIXO_PLATFORM", "linux");
    service_ = std::make_unique<DemoService>(data_.path());
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    pointClientAt(*service_);
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-bubble");
    tixo::platform::setDeviceInfoPlugin(&device_);
    VEKO_INTERFACE_INSTANCE().deviceInfoPlugin = &device_;
    tixo::platform::setSystemLauncher(&launcher_);
    tixo::platform::setFileManager(&files_);
  }
  void TearDown() override {
    tixo::platform::setSystemTrayFactory({});
    tixo::shell::setNavigator(nullptr);
    frame_.reset();
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::platform::setSystemLauncher(nullptr);
    tixo::platform::setFileManager(nullptr);
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  template <typename W>
  W* top() const {
    return qobject_cast<W*>(nav_->currentWidget());
  }
  bool shows(const char* name) const {
    return nav_->stackNames().value(nav_->stackNames().size() - 1) == name;
  }
  void saveWidths(const QString& name) {
    tixo::test::saveAtWidths(frame_.get(), QStringLiteral("walk_bubble_") + name);
  }
  // The element's centre in the list's viewport (the row may be drawn
  // scaled down about its outer edge).
  static QPoint centreOf(tixo::chatroom::ChatMessageListView* list, int row, const tixo::bubble::Element& e) {
    const tixo::bubble::BubbleLayout& layout = list->layoutOf(row);
    QPointF c = e.rect.center();
    if (layout.rowScale != 1) c = layout.scaleOrigin + (c - layout.scaleOrigin) * layout.rowScale;
    return (c + QPointF(0, list->rowRect(row).top())).toPoint();
  }
  static const tixo::bubble::Element* elementWith(const tixo::bubble::BubbleLayout& layout,
                                                  tixo::bubble::Action action) {
    for (const tixo::bubble::Element& e : layout.elements)
      if (e.action == action && e.kind == tixo::bubble::ElementKind::button) return &e;
    return nullptr;
  }
  static QStringList buttonTexts(const tixo::bubble::BubbleLayout& layout) {
    QStringList out;
    for (const tixo::bubble::Element& e : layout.elements)
      if (e.kind == tixo::bubble::ElementKind::button && e.text) out << e.text->shownText();
    return out;
  }

  static constexpr int kWidth = 390;
  static constexpr int kHeight = 820;
  QTemporaryDir data_;
  std::unique_ptr<DemoService> service_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  tixo::platform::FakeSystemLauncher launcher_;
  tixo::platform::FakeFileManager files_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  // A screen that opens as the navigator's placeholder fails the walk.
  tixo::test::FailOnPlaceholder failOnPlaceholder_;
};

TEST_F(BubbleWalk, TheStudentSavesAHomeLetterAndAnswersTheTeachersBoxFromTheClassRoom) {
  ASSERT_TRUE(tixo::test::walk::startShippedProgram(frame_, nav_, QSize(kWidth, kHeight)));

  // Logged in as the student.
  nav_->push(tixo::test::screenNamed(QStringLiteral("TixoForDesktop")));
  ASSERT_TRUE(tixo::test::walk::logInByEmail(*nav_, kStudentEmail, kPassword))
      << tixo::test::describe(tixo::test::frontDialog()).text.toStdString();

  // The school, then the class room.
  ASSERT_TRUE(tixo::test::walk::openGroup(*nav_, kSchool, kBound));
  const tixo::test::walk::RoomRow classRow = tixo::test::walk::waitForRoomRow(*nav_, kClassRoom, kBound);
  ASSERT_GE(classRow.row, 0) << "no class room in the school's rooms";
  ASSERT_TRUE(tixo::test::walk::openRoomRow(*nav_, classRow, kBound));
  auto* room = top<tixo::chatroom::VekoChatInterface>();
  ASSERT_NE(room, nullptr);
  VekoChatInterfaceState* state = room->state();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        return state->completeInitCount() > 0 && !state->isWaitingCompleteInit() &&
               state->messages().size() > 10;
      },
      kBound));
  tixo::chatroom::ChatMessageListView* list = room->list();

  // The teacher's box messages at the bottom: received cards with their
  // progress beside them.
  ChatMessagePtr consult;
  int consultRow = -1;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        for (int i = 0; i < std::min<int>(12, int(state->messages().size())); ++i) {
          const ChatMessagePtr& m = state->messages().at(i);
          if (m->message == kConsultBox && m->extras().boxcode &&
              list->layoutOf(i).kind == tixo::bubble::ContentKind::box) {
            consult = m;
            consultRow = i;
          }
        }
        return consult != nullptr;
      },
      kBound))
      << "the box message was not linked to its box";
  list->jumpToIndex(consultRow, 0.5);
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        QWidget* c = list->boxCardHost()->cardOf(consult.get());
        return c && c->isVisible();
      },
      kBound));
  auto* received = qobject_cast<BoxRCVCardWidget*>(list->boxCardHost()->cardOf(consult.get()));
  ASSERT_NE(received, nullptr) << "the teacher's box is not shown as received";
  const tixo::bubble::BoxLinkPtr link = tixo::bubble::existingBoxLinkOf(*consult);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->displayType, QStringLiteral("RCV_BOXMESSAGE"));
  EXPECT_EQ(link->currentBox->type, QStringLiteral("BOXMESSAGE"));
  // The student has answered it: her card reads so, and the bar shows
  // only for boxes with answers still open (the field trip notice, unread).
  const QString fieldTrip = QStringLiteral("현장체험학습 참가 안내");
  int barRow = -1;
  for (int i = 0; i < std::min<int>(12, int(state->messages().size())); ++i) {
    const ChatMessagePtr& m = state->messages().at(i);
    if (m->message != fieldTrip || !m->extras().boxcode) continue;
    for (const tixo::bubble::Element& e : list->layoutOf(i).elements)
      if (e.kind == tixo::bubble::ElementKind::boxProgress && !e.label.isEmpty()) barRow = i;
  }
  EXPECT_GE(barRow, 0) << "no progress beside the field trip box";
  EXPECT_EQ(received->statusText(), QStringLiteral("응답\n완료"));
  saveWidths(QStringLiteral("boxes"));

  // A tap on the received card: the fill-in screen, and back.
  QTest::mouseClick(received, Qt::LeftButton, Qt::NoModifier, received->rect().center());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("LayoutBoxResponseView"); }, kBound))
      << nav_->stackNames().join('|').toStdString();
  auto* fillIn = top<LayoutBoxResponseView>();
  ASSERT_NE(fillIn, nullptr) << "the fill-in screen is a placeholder";
  EXPECT_TRUE(consult->isProcessing);
  tixo::test::waitUntil([&] { return fillIn->isOpened(); }, kBound);
  saveWidths(QStringLiteral("fill_in"));
  fillIn->exitEditEnvironment();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoChatInterface"); }, kBound))
      << nav_->stackNames().join('|').toStdString();
  EXPECT_FALSE(consult->isProcessing);

  // A home letter of the week: saved from its card, then opened.
  ChatMessagePtr letter;
  int letterRow = -1;
  for (int i = 0; i < int(state->messages().size()) && !letter; ++i) {
    const ChatMessagePtr& m = state->messages().at(i);
    if (!m->extras().attachedDocuments.empty() && !m->extras().boxcode) {
      letter = m;
      letterRow = i;
    }
  }
  ASSERT_TRUE(letter) << "no document in the class room";
  ASSERT_TRUE(tixo::test::walk::scrollRowIntoView(list, letterRow));
  ASSERT_EQ(list->layoutOf(letterRow).kind, tixo::bubble::ContentKind::attachments);
  EXPECT_EQ(buttonTexts(list->layoutOf(letterRow)),
            (QStringList{QStringLiteral("다른 이름으로 저장"), QStringLiteral("저장")}));
  saveWidths(QStringLiteral("letter"));
  const tixo::bubble::Element* save = elementWith(list->layoutOf(letterRow), tixo::bubble::Action::fileFirst);
  ASSERT_NE(save, nullptr);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(list, letterRow, *save));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !launcher_.openedFiles.isEmpty(); }, kBound))
      << "the saved letter was not opened";
  const QString saved = launcher_.openedFiles.first();
  EXPECT_EQ(QFileInfo(saved).absolutePath(), QFileInfo(tixo::platform::downloadsDir()).absoluteFilePath());
  EXPECT_TRUE(QFileInfo::exists(saved));
  EXPECT_EQ(letter->extras().cachedFilePath, saved);
  EXPECT_EQ(tixo::foundation::lib_veko_data_shared_preference::getVekoPreferString(
                QStringLiteral("chat_FileCache"), letter->roomcode, letter->code),
            saved);
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        return buttonTexts(list->layoutOf(letterRow)) ==
               QStringList{QStringLiteral("파일보기"), QStringLiteral("열기")};
      },
      kBound));
  // "파일보기" shows it in its folder.
  const tixo::bubble::Element* show =
      elementWith(list->layoutOf(letterRow), tixo::bubble::Action::fileSecond);
  ASSERT_NE(show, nullptr);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(list, letterRow, *show));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return files_.revealed == QStringList{saved}; }, kBound));
  saveWidths(QStringLiteral("letter_saved"));
}

}  // namespace
