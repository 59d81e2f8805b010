/*
 * Builds a waiting layer, a red error bar and the memo editor from the shared layer and snack bar.
 * The editor uses the waiting layer itself: save() puts it up, awaits the caller's save function,
 * takes it down, and then either ends the dialog or shows the error label. The flag saving_ spans
 * that time and blocks both a second save and the close button. Since the dialog can be destroyed
 * during the wait, save() checks that it still exists before touching its members again.
 */
#include "widgets/edr_dialogs.h"

#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "widgets/dialog_answer.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/snack_bar.h"
#include "widgets/veko_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace tixo::widgets::loading_dialog {

// The message is shown as given, so callers look up the label first, as save() does. The layer is
// shown without being awaited, and the caller ends it with closeLoadingDialog(). The returned
// QPointer turns null by itself if the window takes the layer down with it.
QPointer<tixo::widgets::DialogLayer> showLoadingDialog(QWidget* context, const QString& message) {
  auto* layer = new tixo::widgets::DialogLayer(context);
  layer->setObjectName(QStringLiteral("loading_dialog"));
  // No cancel answer: Escape and taps on the ground do nothing.
  layer->setCancelAnswer(std::nullopt);
  layer->setCardWidth(280);
  auto* column = new QVBoxLayout(layer->card());
  column->setContentsMargins(24, 24, 24, 24);
  auto* text = new QLabel(message, layer->card());
  text->setObjectName(QStringLiteral("dialog_text"));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  text->setFont(lib_veko_ui::vekoFont(15));
  column->addWidget(text);
  // The constructor has looked for the window by now, and no parent means none was found. Nothing
  // else owns the layer then, so it is deleted here.
  if (!layer->parentWidget()) {
    delete layer;
    return nullptr;
  }
  layer->show();
  return layer;
}

// Hiding takes the layer off the screen at once, while the deletion waits for the event loop, so
// events still under way for it can finish. A second call before the deletion does no harm.
void closeLoadingDialog(const QPointer<tixo::widgets::DialogLayer>& dialog) {
  if (!dialog) return;
  // Nobody awaits this layer: it goes at once.
  dialog->hide();
  dialog->deleteLater();
}

}  // namespace tixo::widgets::loading_dialog

namespace tixo::widgets::showMySnackBar {

QLabel* showErrorSnackBar(QWidget* context, const QString& text) {
  QLabel* bar = tixo::widgets::showSnackBar(context, text, QString(), nullptr);
  if (!bar) return nullptr;
  bar->setObjectName(QStringLiteral("snack_bar"));
  bar->setProperty("errorSnack", true);
  if (auto* close = bar->findChild<QPushButton*>(QStringLiteral("snack_action"))) {
    close->setIcon(QIcon(VekoIcons::tinted(QStringLiteral("close"), Qt::white, QSize(18, 18))));
    close->setIconSize(QSize(18, 18));
    close->setAccessibleName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("close"));
    // The button needs its final size here, because both the bar's padding and the button's
    // position are worked out from its width.
    close->adjustSize();
    // A button 34 wide gives a right padding of 50: the button, 8 pixels to the bar's edge and 8
    // to the text.
    bar->setStyleSheet(
        QStringLiteral("QLabel { background: #D32F2F; color: white; padding: 12px %1px 12px 16px; }")
            .arg(close->width() + 16));
    bar->adjustSize();
    if (bar->parentWidget()) {
      // The new padding changed the bar's height, so it is set on the window's foot again: a bar
      // 44 high in a parent of 600 goes to y = 556.
      bar->move(0, bar->parentWidget()->height() - bar->height());
      close->move(bar->width() - close->width() - 8, (bar->height() - close->height()) / 2);
    }
  }
  return bar;
}

}  // namespace tixo::widgets::showMySnackBar

namespace tixo::widgets::edr_memo {

// No cancel answer is set, so Escape leaves the dialog open and unsaved text is not lost by a
// stray key. The user may be null, and the name row is then left out.
EditTcommentDialog::EditTcommentDialog(QWidget* context, SaveFn saveFn, const QString& startText,
                                       const UserPtr& user)
    : DialogLayer(context), save_(std::move(saveFn)) {
  setObjectName(QStringLiteral("edit_tcomment_dialog"));
  setCardWidth(480);
  auto* column = new QVBoxLayout(card());
  column->setContentsMargins(20, 16, 16, 16);
  column->setSpacing(10);
  auto* head = new QHBoxLayout;
  auto* title = new QLabel(getLocalizedLabel(QString::fromUtf8(kTitle)), card());
  title->setObjectName(QStringLiteral("dialog_title"));
  title->setFont(lib_veko_ui::vekoFont(17, QFont::Bold));
  head->addWidget(title, 1);
  auto* close = new QPushButton(QStringLiteral("×"), card());
  close->setObjectName(QStringLiteral("dialog_close"));
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setFont(lib_veko_ui::vekoFont(20));
  close->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 6px; color: #505050; }"));
  // Ignored during a save, so the dialog stays until the outcome is known and a failure can still
  // be shown next to the text.
  connect(close, &QPushButton::clicked, this, [this] {
    if (!saving_) done(QDialog::Rejected);
  });
  head->addWidget(close);
  column->addLayout(head);
  if (user) {
    auto* who = new QLabel(getUserNameFromInfomation(user), card());
    who->setObjectName(QStringLiteral("memo_user"));
    who->setFont(lib_veko_ui::vekoFont(13));
    who->setStyleSheet(QStringLiteral("color: #707070;"));
    column->addWidget(who);
  }
  field_ = new QPlainTextEdit(startText, card());
  field_->setObjectName(QStringLiteral("tcomment_field"));
  field_->setFont(lib_veko_ui::vekoFont(14));
  field_->setMinimumHeight(180);
  field_->setStyleSheet(
      QStringLiteral("QPlainTextEdit { border: 1px solid #D0D0D0; border-radius: 8px; padding: 6px; }"));
  column->addWidget(field_, 1);
  error_ = new QLabel(getLocalizedLabel(QString::fromUtf8(kSaveFailed)), card());
  error_->setObjectName(QStringLiteral("dialog_error"));
  error_->setFont(lib_veko_ui::vekoFont(13));
  error_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
  // A hidden label takes no room in the layout. Showing it later makes the layout ask for more
  // height, and the layer's event filter then refits the card.
  error_->hide();
  column->addWidget(error_);
  auto* foot = new QHBoxLayout;
  foot->addStretch(1);
  saveButton_ = new QPushButton(getLocalizedLabel(QString::fromUtf8(kSave)), card());
  saveButton_->setObjectName(QStringLiteral("dialog_save"));
  saveButton_->setCursor(Qt::PointingHandCursor);
  saveButton_->setFont(lib_veko_ui::vekoFont(14, QFont::Medium));
  saveButton_->setStyleSheet(QStringLiteral(
      "QPushButton { background: black; color: white; border: none; border-radius: 6px; padding: 8px 16px; }"
      "QPushButton:disabled { background: #8A8A8A; }"));
  saveButton_->setAutoDefault(false);
  // A click handler cannot await, so the task is handed to tixo::detach with a name for it.
  connect(saveButton_, &QPushButton::clicked, this,
          [this] { tixo::detach(save(), QStringLiteral("showEditTcommentModal.save")); });
  foot->addWidget(saveButton_);
  column->addLayout(foot);
}

QString EditTcommentDialog::text() const { return field_->toPlainText(); }

QCoro::Task<> EditTcommentDialog::save() {
  if (saving_) co_return;
  // Set before the first suspension, so a click that arrives during the wait finds it and returns.
  saving_ = true;
  saveButton_->setEnabled(false);
  error_->hide();
  QPointer<EditTcommentDialog> self(this);
  const QPointer<tixo::widgets::DialogLayer> waiting =
      loading_dialog::showLoadingDialog(this, getLocalizedLabel(QString::fromUtf8(kSaving)));
  // A local copy keeps the function alive in this frame even if the dialog is destroyed during the
  // wait. That matters when it is a lambda coroutine, whose captures live in the function object
  // and not in its own frame.
  const SaveFn saveFn = save_;
  bool stored = false;
  // Without a save function stored stays false, so the user sees the failure text.
  if (saveFn) {
    try {
      auto saving = saveFn(text());
      stored = co_await saving;
    } catch (const std::exception& e) {
      tixoDebugEDR(QStringLiteral("showEditTcommentModal save ERROR: ") + QString::fromUtf8(e.what()));
      stored = false;
    }
  }
  // Done before the check on self, because the waiting layer is a separate object and has to go
  // even when the memo dialog no longer exists.
  loading_dialog::closeLoadingDialog(waiting);
  if (!self) co_return;
  saving_ = false;
  saveButton_->setEnabled(true);
  if (stored) {
    // Nothing of the dialog is touched after done(), since ending it may lead to its deletion.
    done(QDialog::Accepted);
    co_return;
  }
  // The dialog stays with the edited text so that the user can try again.
  error_->show();
}

}  // namespace tixo::widgets::edr_memo

// Returns no result: a caller that needs to know whether the memo was stored has to note it in its
// save function.
QCoro::Task<> showEditTcommentModal(QWidget* context, tixo::widgets::edr_memo::SaveFn save, QString startText,
                                    UserPtr user) {
  auto* dialog = new tixo::widgets::edr_memo::EditTcommentDialog(context, std::move(save), startText, user);
  auto asking = tixo::widgets::askDialog(dialog, context);
  co_await asking;
}
