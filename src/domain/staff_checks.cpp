#include "domain/staff_checks.h"

#include "foundation/labels.h"
#include "foundation/settings.h"
#include "models/model_user_hooks.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tixo::foundation::lib_veko_data_foundation {

namespace {

// The process-wide mark that a staff dialog is open.
bool& staffDialogOpen() {
  static bool open = false;
  return open;
}

// The staff dialog's title, as the staff know it.
constexpr char16_t kStaffDialogTitle[] = u"다솜빛 용사들에게...";

QString signedInCode() { return models::model_hooks::loggedInUser()->userCode; }

void showStaffDialog(const QString& text) {
  // Over the window in front (the current screen); a free window when none.
  auto* dialog = new QDialog(QApplication::activeWindow());
  dialog->setObjectName(QStringLiteral("CORVEX_CREWMESSAGE"));
  dialog->setModal(true);
  dialog->setWindowTitle(QString::fromUtf16(kStaffDialogTitle));

  auto* layout = new QVBoxLayout(dialog);
  auto* title = new QLabel(QString::fromUtf16(kStaffDialogTitle), dialog);
  title->setObjectName(QStringLiteral("title"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setAlignment(Qt::AlignHCenter);
  layout->addWidget(title);

  // The diagnostic text may hold anything a server said: never rich text.
  auto* content = new QLabel(text, dialog);
  content->setObjectName(QStringLiteral("content"));
  content->setTextFormat(Qt::PlainText);
  content->setWordWrap(true);
  layout->addWidget(content);

  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(getLocalizedLabel(QStringLiteral("ok")), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("ok"));
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  // However the dialog goes away (its action, the window's own close on the
  // desktop, or its parent window closing under it), the mark is cleared, so
  // that later messages still show.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
    staffDialogOpen() = false;
    dialog->deleteLater();
  });
  QObject::connect(dialog, &QObject::destroyed, [] { staffDialogOpen() = false; });

  dialog->show();
}

}  // namespace

bool isCORVEX_CREW(const QString& userCode) {
  const QString code = userCode.isEmpty() ? signedInCode() : userCode;
  return tixo::settings().staffCodes().contains(code);
}

bool isCORVEX_CREW_RND() { return tixo::settings().staffRndCodes().contains(signedInCode()); }

void CORVEX_CREWMESSAGE(const QString& text) {
  if (!isCORVEX_CREW() || staffDialogOpen()) return;
  staffDialogOpen() = true;
  showStaffDialog(text);
}

bool isStaffDialogOpen() { return staffDialogOpen(); }

}  // namespace tixo::foundation::lib_veko_data_foundation
