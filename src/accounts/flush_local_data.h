#pragma once
// Wipes what the previous login left behind before a new login is stored:
// the local cache (every table, veko_user included), the preferences (the
// version key kept; "dev_domain_enable" kept for staff users), and the
// pools of the in-memory holders. The logged-in user becomes the
// placeholder with code "0" and the group list holds only the placeholder
// group. loginProcessing and the account settings' logout call it; the
// logout's leaving signal goes out in afterCacheReset, while the logged-in
// user is still known.

#include "models/model_user.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::accounts {

// keepCache (a login of the user whose cache it is): the tables and the
// preferences stay; only what the holders keep in memory is emptied, and the
// load reads it back from the tables.
QCoro::Task<> flushLocalData(std::function<void()> afterCacheReset = {}, bool keepCache = false);

// The placeholder user that stands in while nobody is logged in.
UserPtr placeholderLoginUser();

// Logout and account deletion close every sub window first: the box
// workspace window shows the user's boxes and the students' answers.
QCoro::Task<> closeSubWindows();
// Installed by the shell: closes every sub window this window opened.
void setSubWindowCloser(std::function<QCoro::Task<>()> closer);

// What logout and account deletion do once the tables are empty, so that no
// file of this device keeps the user's texts, address or pictures: the
// database's freed pages are rewritten and its write-ahead log checkpointed
// and truncated, the picture caches with their indexes and the program's
// temp folder are emptied, and the files the program wrote into the
// documents and downloads folders are removed (foundation/own_files.h).
QCoro::Task<> removeUserFiles();

}  // namespace tixo::accounts
