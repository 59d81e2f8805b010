#pragma once
// The notice dialog: a bold title, the text as plain text and one "ok"
// action, modal over the window in front (a free window when there is
// none). Code below the widgets reaches it through domain/notice_hooks.h.

#include "domain/notice_hooks.h"

#include <QDialog>

#include <functional>

namespace tixo::widgets {

// Shows the notice and returns at once; the dialog deletes itself when it
// goes, and `closed` runs once then. Its children: the labels "title" and
// "content", the button "ok".
QDialog* showNoticeDialog(const domain::notice_hooks::Notice& notice, std::function<void()> closed = {});

// Points domain::notice_hooks at showNoticeDialog.
void installNoticeDialog();

}  // namespace tixo::widgets
