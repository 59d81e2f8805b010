/*
 * Holds the steps the admin commands share around a server change and a menu: judging the answer,
 * reporting a refusal, sending the group task, and asking the user for a room or a line of text. A
 * refusal is logged, shown and followed by a reload. The reload and the group task are detached,
 * so callers get no result from them. The room picker and the notice are awaited, while the line
 * editor returns its widgets at once and closes itself.
 */
#include "admin/admin_command_support.h"

#include "admin/admin_command_rules.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "socket/veko_socketservice_provider.h"
#include "widgets/context_menu.h"
#include "widgets/dialog_layer.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/snack_bar.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

#include <memory>

namespace tixo::admin {

void changeRefused(_LayoutAdminManagerViewState& state, QWidget* context, const QString& what) {
  // Logged before the check, so a refusal leaves a trace even when the screen has gone and neither
  // snack nor reload follows.
  tixoDebugPrint(what + QStringLiteral(": the server did not take the change; reloading"));
  if (!state.mounted()) return;
  tixo::widgets::showSnackBar(context, failedChangeText());
  tixo::detach(state.REFRESH_ALL(), QStringLiteral("admin manager reload after ") + what);
}

void sendGroupTask(const QString& groupcode, std::optional<QStringList> codes) {
  // The lambda captures nothing and takes its values as parameters: a coroutine keeps parameters
  // in its own frame, while captures would die with the temporary lambda at the end of this
  // statement, before the detached send has finished.
  tixo::detach(
      [](QString group, std::optional<QStringList> to) -> QCoro::Task<> {
        auto sending = socket::group_module::sendTaskSignal4Group(VEKO_SOCKETSERVICE_PROVIDER::instance(),
                                                                  group, GroupEditViewType::edit, to);
        co_await sending;
      }(groupcode, std::move(codes)),
      QStringLiteral("admin manager group task"));
}

// [{"result":"ok"},{"result":"full"}] is refused by its second element. An empty array, an object
// without "result" and a "result" that is not a string count as taken.
bool memberChangeTaken(const std::optional<tixo::Json>& answer) {
  if (!answer) return false;
  const auto refused = [](const tixo::Json& element) {
    if (!element.is_object()) return false;
    const auto it = element.find("result");
    return it != element.end() && it->is_string() && it->get<std::string>() != "ok";
  };
  if (answer->is_array()) {
    for (const tixo::Json& element : *answer)
      if (refused(element)) return false;
    return true;
  }
  return !refused(*answer);
}

void closeMenuThen(std::function<void()> command) {
  vekoContextMenu().close();
  // Queued on the application object, the command still runs when the widget that opened the menu
  // has been destroyed, so it must check its own pointers.
  QMetaObject::invokeMethod(qApp, std::move(command), Qt::QueuedConnection);
}

namespace {

// Covers the window as its child and follows its size through an event filter. The field takes the
// presses inside it, so those arriving here fell beside it; Escape arrives because a line edit
// leaves that key to its parents.
class LineEditorGround : public QWidget {
 public:
  explicit LineEditorGround(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(window->rect());
    window->installEventFilter(this);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    dismiss();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      dismiss();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }

 private:
  // Gone once the event that ended it has been handled (a press is still
  // being delivered to it).
  void dismiss() {
    hide();
    deleteLater();
  }
};

}  // namespace

LineEditorLayer showLineEditor(QWidget* context, QPoint position, const QString& name, int minimumWidth,
                               QColor hintColour) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return {};
  auto* ground = new LineEditorGround(window);
  ground->setObjectName(name);
  auto* box = new QFrame(ground);
  box->setObjectName(name + QStringLiteral("_box"));
  box->setStyleSheet(
      QStringLiteral("#%1 { background: #FCFCFE; border: 1px solid #E6E6E6; }").arg(box->objectName()));
  auto* field = new QLineEdit(box);
  field->setObjectName(name + QStringLiteral("_input"));
  field->setFont(widgets::lib_veko_ui::vekoFont(14));
  field->setFixedHeight(TixoPopupMenuItem::kHeight);
  field->setMinimumWidth(minimumWidth);
  field->setFrame(false);
  field->setTextMargins(12, 0, 12, 0);
  QPalette hint = field->palette();
  hint.setColor(QPalette::PlaceholderText, hintColour);
  field->setPalette(hint);
  auto* lines = new QVBoxLayout(box);
  lines->setContentsMargins(1, 1, 1, 1);
  lines->addWidget(field);
  box->adjustSize();
  // At the point, kept inside the window.
  QPoint at = window->mapFromGlobal(position);
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. In
  // a window 800 wide a box 260 wide asked for at 700 moves to 540; in one 200 wide the bound is
  // 0, not -60.
  at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - box->width())));
  at.setY(std::clamp(at.y(), 0, std::max(0, window->height() - box->height())));
  box->move(at);
  ground->show();
  ground->raise();
  field->setFocus(Qt::PopupFocusReason);
  return {ground, field};
}

void showCommandSnack(QWidget* context, const QString& text) { tixo::widgets::showSnackBar(context, text); }

PopupItemLook adminMenuLook(bool divider, int iconSize, bool disabled) {
  PopupItemLook look;
  look.labelSize = 15;
  look.labelMaxLines = 1;
  look.labelWidth = 0;
  look.iconSize = iconSize;
  look.dividerBelow = divider;
  look.disabledLook = disabled;
  return look;
}

QCoro::Task<RoomMainPtr> pickRoom(QWidget* context, QPoint at, QList<RoomMainPtr> rooms) {
  // Shared by the coroutine and the entries' callbacks, so neither depends on the other's
  // lifetime. It stays null unless an entry runs.
  auto chosen = std::make_shared<RoomMainPtr>();
  QList<TixoPopupMenuItem> entries;
  for (const RoomMainPtr& room : std::as_const(rooms)) {
    if (!room) continue;
    entries << TixoPopupMenuItem(
        [chosen, room] {
          *chosen = room;
          // Closing ends the wait below, so the choice has to be stored first.
          vekoContextMenu().close();
        },
        room->roomName, std::nullopt, adminMenuLook(false));
  }
  auto showing = vekoContextMenu().show(context, at, entries);
  co_await showing;
  co_return *chosen;
}

QCoro::Task<> showNoRoomLeft(QWidget* context) {
  tixo::widgets::MessageRequest request;
  request.title = getLocalizedLabel(QStringLiteral("notification"));
  request.text = QString::fromUtf8(kNoRoomLeftText);
  request.buttons = {getLocalizedLabel(QStringLiteral("ok"))};
  request.cancelAnswer = 0;
  request.name = QStringLiteral("admin_no_room_left");
  auto asking = tixo::widgets::askMessage(context, std::move(request));
  co_await asking;
}

bool stillListed(const _LayoutAdminManagerViewState& state, const RoomMainPtr& room) {
  return room && state.adminRoomList.contains(room);
}

}  // namespace tixo::admin
