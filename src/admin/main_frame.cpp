/*
 * Shows a logo in the window until its data is loaded, then the navigation frame. The group and
 * user from the start data go into the admin provider at once, and into the interface provider
 * only after the load, so that the load cannot overwrite them. The end of the load, the provider's
 * changed signal and calls from other windows meet in updateContent(), which decides between logo
 * and frame. On the desktop the load is a coroutine that may outlive the widget, so it holds the
 * frame through a QPointer.
 */
#include "admin/main_frame.h"

#include "admin/layout_admin_manager_view.h"
#include "engine/app_binding.h"
#include "engine/multi_window/multi_window_client.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/platform_kind.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "socket/veko_socketservice_provider.h"
#include "state/admin_central_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/box_routes.h"
#include "widgets/navigator.h"

#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace tixo::admin {

namespace {

// The navigation frame's screen name (the box lists register it).
constexpr int kLogoHeight = 100;

// The live root of this window (one per process).
MainFrame* liveFrame = nullptr;

// The product logo centred on black; a tap does nothing.
class LogoScreen : public QWidget {
 public:
  explicit LogoScreen(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("main_frame_logo"));
    // Tells Qt not to clear the background, so paintEvent() must fill the whole rectangle itself,
    // even when there is no logo to draw.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QImageReader reader(QStringLiteral(":/admin_icons/sorvani_logo_light_var.svg"), "svg");
    const QSize natural = reader.size();
    // Guards the division by the height below. If the size cannot be read, logo_ stays null and
    // the screen is plain black.
    if (natural.isValid() && natural.height() > 0) {
      const qreal dpr = std::max<qreal>(1.0, devicePixelRatioF());
      // Renders the SVG at device pixels for a sharp image of logical height 100. A natural size
      // of 300 by 150 at a ratio of 2 is read as 400 by 200 and drawn as 200 by 100.
      reader.setScaledSize(
          QSize(int(natural.width() * kLogoHeight * dpr / natural.height()), int(kLogoHeight * dpr)));
      logo_ = reader.read();
      logo_.setDevicePixelRatio(dpr);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (logo_.isNull()) return;
    const QSizeF size = logo_.deviceIndependentSize();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), logo_);
  }

 private:
  QImage logo_;
};

// Null when the entry is missing, is no object or does not parse; callers take null as "no group
// given". A parse failure is logged and does not stop the window from opening.
GroupMainPtr groupOf(const tixo::Json& args3) {
  const auto it = args3.find("groupinfo");
  if (it == args3.end() || !it->is_object()) return {};
  try {
    return GroupMain::fromJson(*it);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("MainFrame: the start data's group does not read: ") +
                   QString::fromUtf8(e.what()));
    return {};
  }
}

// Read apart from the group, so one unreadable entry does not cost the other.
UserPtr userOf(const tixo::Json& args3) {
  const auto it = args3.find("userinfo");
  if (it == args3.end() || !it->is_object()) return {};
  try {
    return User::fromJson(*it);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("MainFrame: the start data's user does not read: ") +
                   QString::fromUtf8(e.what()));
    return {};
  }
}

}  // namespace

// The order matters: the stack and logo come first, as updateContent() needs them, then the start
// data, then the signal connection, and the load last.
MainFrame::MainFrame(tixo::Json args3, qint64 windowId, tixo::engine::BinaryMessenger messenger,
                     QWidget* parent)
    : QWidget(parent), args3_(std::move(args3)), windowId_(windowId), messenger_(std::move(messenger)) {
  setObjectName(QString::fromLatin1(kMainFrameScreen));
  liveFrame = this;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  logo_ = new LogoScreen(stack_);
  stack_->addWidget(logo_);
  column->addWidget(stack_);

  applyStartData();
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  (void)VEKO_SOCKETSERVICE_PROVIDER::instance();
  connect(&app, &VEKO_INTERFACE_PROVIDER::changed, this, &MainFrame::updateContent);

  if (tixo::platform::isDesktop()) {
    app.issubwindow = true;
    QPointer<MainFrame> self(this);
    // The pointer is passed as a parameter and not captured. A coroutine copies its parameters
    // into its own frame, while captures live in the lambda object, a temporary that is gone
    // before the load resumes.
    tixo::detach(
        [](QPointer<MainFrame> frame) -> QCoro::Task<> {
          VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
          try {
            auto loading =
                holder.loadAppInitData(QStringLiteral("sub_window main()"), /*isSubWindowFlag=*/true);
            co_await loading;
          } catch (const std::exception& e) {
            // The window shows what the tables hold; the next refresh fetches again.
            tixoDebugPrint(QStringLiteral("MainFrame: the sub window's load failed: ") +
                           QString::fromUtf8(e.what()));
            // Cleared by hand after a failure. Left set, it would make updateContent() keep the
            // logo on the desktop even though loadFinished_ is true.
            holder.isInitLoading = false;
          }
          // Reached after success and failure alike; the check covers a window closed during the
          // load.
          if (frame) frame->finishLoad();
        }(self),
        QStringLiteral("MainFrame loadAppInitData"));
  } else {
    finishLoad();
  }

  const tixo::engine::multi_window::MultiWindowClient client(messenger_);
  QPointer<MainFrame> self(this);
  // The handler can be called after the frame is gone, so it holds a QPointer. The caller then
  // still gets a reply, an empty value, as it does when handleMethodCall() returns no text.
  client.setMethodHandler([self](const tixo::engine::MethodCall& call, std::int64_t from,
                                 std::unique_ptr<tixo::engine::MethodResult> result) {
    std::optional<QString> answer;
    if (self) {
      answer = self->handleMethodCall(QString::fromStdString(call.method),
                                      QString::fromStdString(tixo::engine::describe(call.arguments)), from);
    }
    result->success(answer ? tixo::engine::EncodableValue(answer->toStdString())
                           : tixo::engine::EncodableValue());
  });
  updateContent();
}

// liveFrame is cleared only if it still points here, as a newer frame may have taken its place.
MainFrame::~MainFrame() {
  if (liveFrame == this) liveFrame = nullptr;
  // No handler stays registered for the window.
  tixo::engine::multi_window::MultiWindowClient(messenger_).setMethodHandler({});
}

// An entry that is missing or unreadable leaves the admin provider's present value untouched.
void MainFrame::applyStartData() {
  ADMIN_CENTRAL_PROVIDER& admin = ADMIN_CENTRAL_INSTANCE();
  if (const GroupMainPtr group = groupOf(args3_)) admin.setCurrentGroupInfo(*group);
  if (const UserPtr user = userOf(args3_)) admin.userinfo = user;
}

void MainFrame::finishLoad() {
  // The opener's group and user replace what the local store held.
  ADMIN_CENTRAL_PROVIDER& admin = ADMIN_CENTRAL_INSTANCE();
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  // The start data is asked again because the admin provider may hold a group from elsewhere; that
  // one must not replace the loaded group.
  if (groupOf(args3_) && admin.currentGroupInfo()) {
    // The interface provider gets its own GroupMain object, whereas userinfo below is one object
    // shared by both providers.
    app.setCurrentGroupInfo(std::make_shared<GroupMain>(*admin.currentGroupInfo()));
  }
  if (userOf(args3_) && admin.userinfo) app.userinfo = admin.userinfo;
  // Set after group and user are in place. A changed signal during the lines above still finds it
  // false and keeps the logo, so the frame is not built with half the data.
  loadFinished_ = true;
  updateContent();
}

bool MainFrame::isShowingLogo() const { return stack_->currentWidget() == logo_; }

// Can be called any number of times. Off the desktop just loadFinished_ counts; on the desktop
// isInitLoading must be false as well.
void MainFrame::updateContent() {
  // On the desktop a later load of the window's state brings the logo back.
  const bool loading =
      !loadFinished_ || (tixo::platform::isDesktop() && VEKO_INTERFACE_INSTANCE().isInitLoading);
  if (loading) {
    stack_->setCurrentWidget(logo_);
    return;
  }
  // Made on first need and then kept, so when the logo comes back for a reload the same frame
  // returns afterwards with its state.
  if (!frame_) {
    frame_ = tixo::shell::makeScreen(tixo::routes::NavigationFrameArgs{});
    stack_->addWidget(frame_);
  }
  stack_->setCurrentWidget(frame_);
}

std::optional<QString> MainFrame::handleMethodCall(const QString& method, const QString& argumentsText,
                                                   qint64 fromWindowId) {
  tixoDebugPrint(QStringLiteral("_handleMethodCallback() / call: ") + method + QLatin1Char(' ') +
                 argumentsText + QStringLiteral(" fromWindowId:") + QString::number(fromWindowId));
  // The argument text decides here, not the method name. Other calls just refresh the content and
  // return no text.
  if (argumentsText == QLatin1String("ping")) return QStringLiteral("pong");
  updateContent();
  update();
  return std::nullopt;
}

void MainFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (firstShown_) return;
  firstShown_ = true;
  // The date formats are built in: nothing to load for the sub window.
  tixoDebugPrint(QStringLiteral("MainFrame: date formatting ready"));
}

// Prefers the messenger of the live MainFrame and falls back to the application's when there is
// none.
tixo::engine::BinaryMessenger windowMessenger() {
  return liveFrame ? liveFrame->messenger() : tixo::engine::app::messenger();
}

void installAdminScreens() {
  tixo::admin::installAdminManagerScreen();
  using tixo::routes::MainFrameArgs;
  tixo::shell::registerScreen<MainFrameArgs>([](const MainFrameArgs& args) -> QWidget* {
    const QByteArray text = args.startData.toUtf8();
    // Starts as an empty object and is replaced only by a parsed map. Empty text, broken JSON or a
    // list such as [1, 2] thus opens the window without a given group or user.
    tixo::Json startData = tixo::Json::object();
    if (!text.isEmpty()) {
      const tixo::JsonDocument doc = tixo::JsonDocument::parse(text);
      if (doc.ok() && doc.root().isMap()) startData = doc.root().toJson();
    }
    return new MainFrame(std::move(startData), args.windowId, tixo::engine::app::messenger());
  });
}

}  // namespace tixo::admin
