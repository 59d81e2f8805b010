/*
 * Shows dialogs, pages and bottom sheets as coroutines that complete once the user has answered or
 * the widget is gone. askChoice translates the request and passes it to the installed presenter or
 * else to the message dialog; showNotice goes through it too. A BottomSheet holds one result,
 * settled by its content, a tap on the dim layer, or the destruction of the content or the sheet.
 * The presenter and the snack bar texts are shared by the whole process.
 */
#include "membership/membership_dialogs.h"

#include "foundation/labels.h"
#include "widgets/dialog_layer.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tixo::membership {

namespace {

// A static inside a function is built on first use, so setting a presenter does not depend on the
// initialization order of other globals.
ChoicePresenter& installedPresenter() {
  static ChoicePresenter presenter;
  return presenter;
}

}  // namespace

void setChoicePresenter(ChoicePresenter presenter) { installedPresenter() = std::move(presenter); }

// The request is taken by value, so the translated copy lives in the coroutine's frame until the
// answer comes.
QCoro::Task<int> askChoice(QWidget* context, ChoiceRequest request) {
  // Shown in the user's language whoever shows it: a caller may hand a key
  // or a fixed Korean text the table holds.
  if (!request.title.isEmpty()) request.title = getLocalizedLabel(request.title);
  request.text = getLocalizedLabel(request.text);
  for (QString& button : request.buttons) button = getLocalizedLabel(button);
  if (const ChoicePresenter& presenter = installedPresenter()) {
    OneShot<int> choice;
    // The presenter may answer within this call, before the wait below begins, so OneShot has to
    // keep a value that is settled early.
    presenter(context, request, [choice](int index) { choice.settle(index); });
    auto waiting = choice.wait();
    const int index = co_await waiting;
    co_return index;
  }
  tixo::widgets::MessageRequest message;
  message.title = std::move(request.title);
  message.text = std::move(request.text);
  message.buttons = std::move(request.buttons);
  // A negative index leaves the message's own default in place.
  if (request.defaultIndex >= 0) message.defaultButton = request.defaultIndex;
  // Button indexes start at 0, so -1 cannot be mistaken for a button.
  if (request.dismissible) message.cancelAnswer = -1;
  message.name = request.name.isEmpty() ? QStringLiteral("membership_dialog") : std::move(request.name);
  auto asking = tixo::widgets::askMessage(context, std::move(message));
  const int index = co_await asking;
  co_return index;
}

QCoro::Task<> showNotice(QWidget* context, QString title, QString text) {
  ChoiceRequest request;
  request.title = std::move(title);
  request.text = std::move(text);
  request.buttons = {getLocalizedLabel(QStringLiteral("ok"))};
  request.defaultIndex = 0;
  auto asking = askChoice(context, std::move(request));
  co_await asking;
}

// Null is accepted. A widget without a parent is a top-level window, so it is hidden before it is
// detached.
void retireWidget(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

QCoro::Task<> openPageAndWait(tixo::shell::ScreenRequest screen) {
  tixo::shell::Navigator& nav = tixo::shell::navigator();
  nav.push(screen);
  // The widget that is current right after the push is taken for the opened page, and its
  // destruction for the page's closing. A page that is kept alive therefore keeps the caller
  // waiting.
  QWidget* page = nav.currentWidget();
  if (!page) co_return;
  auto closing = widgets::notifications_hooks::untilDestroyed(page);
  co_await closing;
}

QStringList& snackTexts() {
  static QStringList texts;
  return texts;
}

void showSnackBar(QWidget* context, const QString& text, tixo::Millis duration) {
  snackTexts().append(text);
  tixo::widgets::showSnackBar(context, text, duration);
}

// --- the bottom sheet ---

BottomSheet* BottomSheet::open(QWidget* context, QWidget* content, qreal heightShare) {
  // Without a context the active window is used, which can be null. The sheet then has no parent,
  // and both the event filter and place() are skipped.
  QWidget* window = context ? context->window() : QApplication::activeWindow();
  auto* sheet = new BottomSheet(window, content, heightShare);
  sheet->show();
  sheet->raise();
  return sheet;
}

// The content must not be null. It becomes a child of the panel and is deleted with the sheet.
BottomSheet::BottomSheet(QWidget* window, QWidget* content, qreal heightShare)
    : QWidget(window), content_(content), share_(heightShare) {
  setObjectName(QStringLiteral("membership_bottom_sheet"));
  setAttribute(Qt::WA_NoSystemBackground);
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("bottom_sheet_panel"));
  panel_->setAttribute(Qt::WA_StyledBackground);
  panel_->setStyleSheet(
      QStringLiteral("#bottom_sheet_panel { background: white; border-top-left-radius: 16px; "
                     "border-top-right-radius: 16px; }"));
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(8, 8, 8, 8);
  content_->setParent(panel_);
  layout->addWidget(content_);
  // A content that closes itself (a picker deletes itself once done) takes
  // the sheet with it; what it handed on went through its own callback.
  connect(content_, &QObject::destroyed, this, [this] { finish(std::nullopt); });
  // Qt does not resize a child along with its parent outside a layout, so the sheet watches its
  // window and places itself again.
  if (window) window->installEventFilter(this);
  place();
}

// QWidget's destructor deletes the children after this class's members are gone. Still connected,
// the content's destroyed signal would then call finish() on a dead result_.
BottomSheet::~BottomSheet() {
  // The content goes with the sheet from here on: not a dismissal to report.
  if (content_) disconnect(content_, nullptr, this, nullptr);
  // A sheet that goes with its window leaves no one waiting.
  result_.settle(std::nullopt);
}

// The panel is at least 420 high unless the share allows less, and never above the share. In a
// window 1000 high with a share of 0.95, a content asking for 200 gets 420 and starts at 580; one
// asking for 1200 gets 950 and starts at 50.
void BottomSheet::place() {
  if (!parentWidget()) return;
  setGeometry(parentWidget()->rect());
  const int maxHeight = int(height() * share_);
  const int wanted = qMax(panel_->sizeHint().height(), qMin(maxHeight, 420));
  const int h = qMin(maxHeight, wanted);
  panel_->setGeometry(0, height() - h, width(), h);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 0x66));
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
  // Presses that the panel's widgets ignore travel up to the sheet as well, so the position
  // decides whether the dim layer was hit.
  if (!panel_->geometry().contains(event->position().toPoint())) finish(std::nullopt);
}

// The first call wins; a later one, such as from the content's destruction, does nothing. Deletion
// is deferred because this can run inside the sheet's own mouse handler or a signal of its
// content.
void BottomSheet::finish(std::optional<tixo::Json> value) {
  if (result_.isSettled()) return;
  result_.settle(std::move(value));
  hide();
  deleteLater();
}

}  // namespace tixo::membership
