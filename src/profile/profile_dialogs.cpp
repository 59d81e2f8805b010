/*
 * Builds the pop-ups as PopupLayer cards and turns the pressed button into an index. makeChoice
 * and makeSheet fill the card, and askDialog shows it and waits; the callback forms run that wait
 * as a detached task, the awaitable forms return it to the caller. Notices take a separate path,
 * through an installed presenter or else a toast. That presenter is the one piece of state kept
 * between calls.
 */
#include "profile/profile_dialogs.h"

#include "foundation/async.h"
#include "foundation/labels.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_layer.h"
#include "widgets/lib_veko_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace tixo::profile::profile_dialogs {

namespace {

constexpr int kCardWidth = 320;

// Returned by reference so that setNoticePresenter can replace the stored function.
NoticePresenter& noticePresenter() {
  static NoticePresenter p;
  return p;
}

// A layer inside the window: the dimmed ground and one card, whose buttons
// answer their index. A dialog ends only through its buttons; a sheet also
// by Escape or a tap on the ground (as its cancel, -1).
class PopupLayer final : public tixo::widgets::DialogLayer {
 public:
  PopupLayer(QWidget* context, bool bottom)
      : DialogLayer(context, bottom ? Placement::bottom : Placement::centre) {
    setObjectName(bottom ? QStringLiteral("profile_sheet") : QStringLiteral("profile_choice"));
    // A choice card is 320 wide, a sheet 320 + 80 = 400.
    setCardWidth(kCardWidth + (bottom ? 80 : 0));
    if (bottom) setCancelAnswer(-1);
    // Appended to the style the card already has; setting the new rules alone would drop it.
    card()->setStyleSheet(card()->styleSheet() +
                          QStringLiteral("QPushButton { border: none; padding: 12px; font-size: 15px; }"
                                         "QPushButton:hover { background: #F1F3F5; }"));
  }

  QPushButton* addButton(QLayout* row, const QString& text, int index, bool strong = false) {
    auto* b = new QPushButton(getLocalizedLabel(text), card());
    b->setObjectName(QStringLiteral("popup_button_%1").arg(index));
    b->setFont(widgets::lib_veko_ui::vekoFont(15, strong ? QFont::Bold : QFont::Normal));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    row->addWidget(b);
    // The index is captured by value because the loop variable it came from is gone by the time of
    // the click.
    connect(b, &QPushButton::clicked, this, [this, index] { done(index); });
    return b;
  }
};

QLabel* textLabel(const QString& text, QWidget* parent, int size, QFont::Weight weight, QRgb colour) {
  auto* l = new QLabel(getLocalizedLabel(text), parent);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  // Texts may carry names or messages; as plain text, "<b>" appears as typed and is not read as
  // markup.
  l->setTextFormat(Qt::PlainText);
  l->setFont(widgets::lib_veko_ui::vekoFont(size, weight));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(colour));
  l->setPalette(pal);
  return l;
}

// Give at least one button: a choice has no cancel answer, so without buttons the user could not
// close it.
PopupLayer* makeChoice(QWidget* context, const Choice& choice) {
  auto* layer = new PopupLayer(context, false);
  auto* column = new QVBoxLayout(layer->card());
  column->setContentsMargins(20, 22, 20, 8);
  column->setSpacing(12);
  if (!choice.title.isEmpty()) {
    QLabel* title = textLabel(choice.title, layer->card(), 17, QFont::Bold, 0xFF111111u);
    title->setObjectName(QStringLiteral("dialog_title"));
    column->addWidget(title);
  }
  column->addWidget(textLabel(choice.text, layer->card(), 14, QFont::Normal, 0xFF333333u));
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  for (int i = 0; i < choice.buttons.size(); ++i) {
    // The last button is the bold default one: of two buttons, that is index 1. A single button is
    // index 0 and the default as well.
    QPushButton* b = layer->addButton(row, choice.buttons[i], i, i == choice.buttons.size() - 1);
    if (i == choice.buttons.size() - 1) b->setDefault(true);
  }
  column->addLayout(row);
  return layer;
}

PopupLayer* makeSheet(QWidget* context, const ActionSheet& sheet) {
  auto* layer = new PopupLayer(context, true);
  auto* column = new QVBoxLayout(layer->card());
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(2);
  for (int i = 0; i < sheet.actions.size(); ++i) layer->addButton(column, sheet.actions[i], i);
  auto* line = new QWidget(layer->card());
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: #E5E7EB;"));
  column->addWidget(line);
  // Uses the same -1 as Escape or a tap on the ground, so the caller handles one cancel case.
  // Actions count from 0 and can't collide with it.
  layer->addButton(column, sheet.cancel, -1, true);
  return layer;
}

// Waits for the layer's answer and hands it on.
QCoro::Task<> answerWhenDone(PopupLayer* layer, QPointer<QWidget> context, std::function<void(int)> answer) {
  auto asking = tixo::widgets::askDialog(layer, context.data());
  const int index = co_await asking;
  // The answer is passed on without testing context, so a callback must itself guard any widget it
  // captured.
  if (answer) answer(index);
}

}  // namespace

void setNoticePresenter(NoticePresenter presenter) { noticePresenter() = std::move(presenter); }

void showChoice(QWidget* context, const Choice& choice, std::function<void(int)> answer) {
  // The choice is read completely while the layer is built, so the detached task holds no
  // reference to the caller's object. showSheet works the same way.
  tixo::detach(answerWhenDone(makeChoice(context, choice), context, std::move(answer)),
               QStringLiteral("profile choice"));
}

void showSheet(QWidget* context, const ActionSheet& sheet, std::function<void(int)> answer) {
  tixo::detach(answerWhenDone(makeSheet(context, sheet), context, std::move(answer)),
               QStringLiteral("profile sheet"));
}

void showNotice(QWidget* context, const QString& text) {
  // An installed presenter comes first and gets the notice even when context has no window.
  if (noticePresenter()) {
    noticePresenter()(context, text);
    return;
  }
  // Without a window to show it over, the notice is dropped silently.
  if (!tixo::widgets::dialogWindowFor(context)) return;
  widgets::lib_veko_ui::toastInfo(text, widgets::lib_veko_ui::ToastGravity::center);
}

// The choice is taken by value, so the coroutine owns its copy and a caller may pass a temporary.
QCoro::Task<int> askChoice(QWidget* context, Choice choice) {
  auto asking = tixo::widgets::askDialog(makeChoice(context, choice), context);
  const int index = co_await asking;
  co_return index;
}

QCoro::Task<int> askSheet(QWidget* context, ActionSheet sheet) {
  auto asking = tixo::widgets::askDialog(makeSheet(context, sheet), context);
  const int index = co_await asking;
  co_return index;
}

}  // namespace tixo::profile::profile_dialogs
