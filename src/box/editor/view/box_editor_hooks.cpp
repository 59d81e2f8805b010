/*
 * Puts the editor's dialogs, snacks, file choosers, sheets and box cards behind a few calls. The
 * snack, sheet and card calls look in one shared Hooks object each time they run and use the
 * built-in version when the matching function is empty, so a replacement takes effect from the
 * next call. Messages and file choosing go straight to the widgets layer, and alert() is ask()
 * with a single button. The waiting calls are coroutines that finish when their dialog, snack or
 * sheet does.
 */
#include "box/editor/view/box_editor_hooks.h"

#include "box/editor/view/box_card_preview.h"
#include "foundation/labels.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_layer.h"
#include "widgets/file_dialogs.h"
#include "widgets/lib_veko_ui.h"

#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace tixo::box::box_editor_hooks {

namespace {

QCoro::Task<> defaultSnack(QWidget* context, QString text) {
  if (!context) co_return;
  QWidget* window = context->window();
  // The box's top-left corner at (width / 2 - 50, height / 2); the snack is
  // placed by its left edge and its distance from the window's bottom.
  const QSizeF size(100, 100);
  // In a 1000 x 800 window this gives (450, 300): left edge at 450 and bottom edge 300 above the
  // window's bottom, which puts the top at 800 - 300 - 100 = 400, half the height.
  const QPointF offset(window->width() / 2.0 - 50, window->height() / 2.0 - size.height());
  auto showing = widgets::lib_veko_ui::showVekoCommonTextSnack(context, std::move(text), size, offset);
  co_await showing;
}

// The sheet: the dimmed window and a full-height panel holding the content,
// up to 560 wide, centred. It ends when the content asks to close or is
// destroyed.
class Sheet final : public tixo::widgets::DialogLayer {
 public:
  Sheet(QWidget* context, QWidget* content) : DialogLayer(context, Placement::bottom), content_(content) {
    setObjectName(QStringLiteral("box_editor_sheet"));
    setCardWidth(560);
    setFullHeight(12);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(0, 12, 0, 0);
    content->setParent(card());
    column->addWidget(content, 1);
    content->show();
    // The content is known only as a QWidget, so the signal is looked up by name at run time.
    // Content without closeRequested() gets a Qt warning here, and then its destruction is what
    // still ends the sheet.
    QObject::connect(content, SIGNAL(closeRequested()), this, SLOT(accept()));
    QObject::connect(content, &QObject::destroyed, this, [this] { done(tixo::widgets::kNoAnswer); });
  }
  // The card's children are deleted in the base destructors. Without the disconnect, the content's
  // destroyed signal would call done() on a sheet already partly destroyed.
  ~Sheet() override {
    // The content goes with the sheet from here on: no closing to report.
    if (content_) QObject::disconnect(content_, nullptr, this, nullptr);
  }
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

 private:
  // Becomes null when the content is destroyed first, which the destructor checks.
  QPointer<QWidget> content_;
};

}  // namespace

Hooks& hooks() {
  static Hooks installed;
  return installed;
}

void resetHooks() { hooks() = Hooks{}; }

QCoro::Task<int> ask(QWidget* context, AskRequest request) {
  tixo::widgets::MessageRequest message;
  message.title = std::move(request.title);
  message.text = std::move(request.text);
  message.buttons = std::move(request.buttons);
  message.content = std::move(request.content);
  message.name = QStringLiteral("box_editor_dialog");
  auto asking = tixo::widgets::askMessage(context, std::move(message));
  const int answer = co_await asking;
  co_return answer;
}

QCoro::Task<> alert(QWidget* context, QString title, QString text) {
  auto asking = ask(context, AskRequest{.title = std::move(title),
                                        .text = std::move(text),
                                        .buttons = {getLocalizedLabel(QStringLiteral("ok"))},
                                        .content = {}});
  co_await asking;
}

QCoro::Task<> showTextSnack(QWidget* context, QString text) {
  auto showing = hooks().showTextSnack ? hooks().showTextSnack(context, std::move(text))
                                       : defaultSnack(context, std::move(text));
  co_await showing;
}

QCoro::Task<QStringList> pickFiles(QWidget* context, bool multiple, QString groupLabel,
                                   QStringList extensions) {
  QStringList patterns;
  // The label "IMAGEs" with png and jpg becomes "IMAGEs (*.png *.jpg)".
  for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
  const QString filter =
      groupLabel + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  auto picking = tixo::widgets::chooseFilesToOpen(context, QString(), filter, QString(), multiple);
  QStringList paths = co_await picking;
  co_return paths;
}

QCoro::Task<> showSheet(QWidget* context, QWidget* content) {
  // An installed hook receives the content before the checks below, so it must deal with null
  // content and with ownership itself.
  if (hooks().showSheet) {
    auto showing = hooks().showSheet(context, content);
    co_await showing;
    co_return;
  }
  if (!content) co_return;
  // This call owns the content: a sheet adopts it through its card, and without a window to show
  // it in it is deleted here.
  if (!tixo::widgets::dialogWindowFor(context)) {
    delete content;
    co_return;
  }
  auto showing = tixo::widgets::askDialog(new Sheet(context, content), context);
  co_await showing;
}

QWidget* makeBoxCard(std::optional<QString> thumbnail, BoxMainPtr box, double scale, bool isChatItem,
                     QWidget* parent) {
  if (hooks().makeBoxCard)
    return hooks().makeBoxCard(std::move(thumbnail), std::move(box), scale, isChatItem, parent);
  // The preview card has no chat form, so isChatItem reaches only an installed hook.
  return new BoxCardPreview(std::move(thumbnail), std::move(box), scale, parent);
}

}  // namespace tixo::box::box_editor_hooks
