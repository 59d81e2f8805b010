#include "accounts/signup_alerts.h"

#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tixo::accounts {

namespace {

AlertPresenter& installedPresenter() {
  static AlertPresenter presenter;
  return presenter;
}

// The button is the only way out: Escape and the window's close do nothing.
class AlertDialog final : public QDialog {
 public:
  using QDialog::QDialog;
  void reject() override {}
};

void showDialog(QWidget* context, const AlertRequest& request, std::function<void()> onClose) {
  QWidget* parent = context ? context->window() : QApplication::activeWindow();
  auto* dialog = new AlertDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  dialog->setObjectName(QStringLiteral("account_alert"));
  auto* column = new QVBoxLayout(dialog);
  if (!request.title.isEmpty()) {
    auto* title = new QLabel(request.title, dialog);
    title->setFont(lib_veko_ui::vekoFont(17, QFont::Bold));
    column->addWidget(title);
  }
  auto* text = new QLabel(request.text, dialog);
  text->setWordWrap(true);
  text->setFont(lib_veko_ui::vekoFont(14));
  column->addWidget(text);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = new QPushButton(request.button, dialog);
  ok->setObjectName(QStringLiteral("alert_ok"));
  row->addWidget(ok);
  column->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(dialog, &QDialog::accepted, dialog, [onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  dialog->open();
}

}  // namespace

void setAlertPresenter(AlertPresenter presenter) { installedPresenter() = std::move(presenter); }

void showAlert(QWidget* context, const QString& text, std::function<void()> onClose, const QString& title) {
  const AlertRequest request{title, text, getLocalizedLabel(QStringLiteral("ok"))};
  if (const AlertPresenter& presenter = installedPresenter()) {
    presenter(context, request, std::move(onClose));
    return;
  }
  showDialog(context, request, std::move(onClose));
}

}  // namespace tixo::accounts
