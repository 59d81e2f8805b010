#pragma once
// A notice for the user in a dialog, for code below the widgets (the staff
// diagnostics, the pools' failed requests), which must not build one itself.
// The widgets layer's notice dialog (widgets/notice_dialog.h) is installed
// at start-up beside the snack bar's presenter; with none installed the
// notice is logged and counts as closed at once.

#include <QString>
#include <QStringList>

#include <functional>

namespace tixo::domain::notice_hooks {

struct Notice {
  QString objectName;  // the dialog's, for tests and styles
  QString title;
  QString text;  // shown as plain text: it may hold anything a server said
};

// show(notice, closed): shows the notice over the window in front and
// returns at once; `closed` runs once when the notice goes away, however it
// goes (its action, the window's close, its parent window closing).
using ShowFn = std::function<void(const Notice& notice, std::function<void()> closed)>;

// An empty function restores the default.
void setShow(ShowFn fn);
// The hooks nobody installed.
QStringList unsetHooks();
void show(const Notice& notice, std::function<void()> closed = {});

}  // namespace tixo::domain::notice_hooks
