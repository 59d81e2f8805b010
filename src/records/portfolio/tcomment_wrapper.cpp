/*
 * Shows a memo card above an edit button inside a scroll area and lets the memo be edited through
 * a dialog. The constructor and setResponse both lead to rebuild, which swaps the card when
 * cardKey changes. Saving runs as coroutines that may outlive the widget, so they hold a QPointer
 * to it and their own pointer to the response. The new memo leaves through onUpdate_; response_
 * itself is replaced only by setResponse.
 */
#include "records/portfolio/tcomment_wrapper.h"

#include "box/editor/box_writes.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/model_user_hooks.h"
#include "widgets/edr_dialogs.h"
#include "widgets/edr_response_cards.h"
#include "widgets/lib_veko_ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tixo::records::portfolio {

TCommentWrapper::TCommentWrapper(BoxUserResponsePtr response, UpdateFn onUpdate, QWidget* parent)
    : QWidget(parent), response_(std::move(response)), onUpdate_(std::move(onUpdate)) {
  setObjectName(QStringLiteral("tcomment_wrapper"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* area = new QScrollArea(this);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget(area);
  column_ = new QVBoxLayout(inner);
  column_->setContentsMargins(10, 10, 10, 10);
  column_->setSpacing(8);
  area->setWidget(inner);
  outer->addWidget(area);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  edit_ = new QPushButton(getLocalizedLabel(QString::fromUtf8(kEditMemo)), inner);
  edit_->setObjectName(QStringLiteral("memo_edit"));
  edit_->setCursor(Qt::PointingHandCursor);
  edit_->setFont(widgets::lib_veko_ui::vekoFont(13, QFont::Bold));
  edit_->setStyleSheet(QStringLiteral(
      "QPushButton { background: black; color: white; border-radius: 6px; padding: 6px 14px; }"));
  QPointer<TCommentWrapper> self(this);
  connect(edit_, &QPushButton::clicked, this, [self] {
    if (self) tixo::detach(self->editMemo(), QStringLiteral("TCommentWrapper editMemo"));
  });
  row->addWidget(edit_);
  column_->addLayout(row);
  column_->addStretch(1);
  // Comes last because rebuild needs column_ for both the card's parent and its place in the
  // layout.
  rebuild();
}

QString TCommentWrapper::cardKey() const {
  return response_ ? response_->resCode + QLatin1Char('-') + response_->tComment : QString();
}

UserPtr TCommentWrapper::student() const {
  if (!response_) return {};
  UserPtr user = models::model_hooks::pickUserFromPool(response_->groupCode, response_->userCode);
  // A user who is not in the pool still gets a card, built from a placeholder with the same codes.
  return user ? user : models::model_hooks::placeholderUser(response_->groupCode, response_->userCode);
}

void TCommentWrapper::setResponse(BoxUserResponsePtr response) {
  response_ = std::move(response);
  rebuild();
}

void TCommentWrapper::rebuild() {
  tixoDebugEDR("TCommentWrapper rebuild");
  const QString key = cardKey();
  // The same resCode and tComment keep the present card. A null response has an empty key, which
  // never matches a built card's because that holds at least the "-", so the old card is removed.
  if (card_ && card_->property("cardKey").toString() == key) return;
  if (card_) {
    // deleteLater waits for the event loop, so the card is hidden now to keep it from showing
    // beside its successor.
    card_->hide();
    card_->deleteLater();
    card_ = nullptr;
  }
  if (!response_) return;
  card_ = new EachStudentTComment(student(), response_, column_->parentWidget());
  card_->setProperty("cardKey", key);
  // Index 0 keeps the card above the button row and the stretch that the constructor added.
  column_->insertWidget(0, card_);
}

QCoro::Task<> TCommentWrapper::editMemo() {
  if (!response_) co_return;
  QPointer<TCommentWrapper> self(this);
  // Pins the response the dialog was opened for, so a setResponse while it is open cannot redirect
  // the save.
  const BoxUserResponsePtr response = response_;
  widgets::edr_memo::SaveFn save = [self, response](QString text) {
    return saveMemo(self, response, std::move(text));
  };
  auto showing = showEditTcommentModal(this, std::move(save), response->tComment, student());
  co_await showing;
}

// Static, with everything it needs passed in, so that it can finish after the widget is gone; self
// is tested again after the await for that reason.
QCoro::Task<bool> TCommentWrapper::saveMemo(QPointer<TCommentWrapper> self, BoxUserResponsePtr response,
                                            QString text) {
  auto storing = box::model::model_box_main::updateTComment(response, text);
  const bool stored = co_await storing;
  if (!stored) co_return false;
  if (self && self->onUpdate_) self->onUpdate_(response->copyWith(text));
  co_return true;
}

}  // namespace tixo::records::portfolio
