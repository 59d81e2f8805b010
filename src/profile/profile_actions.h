#pragma once
// The operations behind the profile's buttons: opening the member's own
// room or the one-to-one room with another member, the call entries, and
// blocking. The profile page and its relation rows call them with their own
// context; they differ only in the group code of the one-to-one room and in
// their log descriptions (Origin).
//
// Rooms open through the interface holder's hooks (a room the server does
// not hold yet is pushed as a new chat room screen; a held one through the
// notification routing), so the chat room screen's header is not needed.

#include "models/model_user.h"
#include "profile/profile_routes.h"
#include "profile/profile_rules.h"
#include "widgets/calls_routes.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::profile::profile_actions {

// The page's or a relation row's version of an operation.
enum class Origin { page, row };

// The conversation entry: the logged-in member's own room when person is
// the logged-in member, else the one-to-one room. popPage closes the profile
// page where the operation asks for it.
QCoro::Task<> onTapConversation(QObject* context, UserPtr person, ProfileItemWidgetType profileType,
                                Origin origin, std::function<void()> popPage);

// The one-to-one room with person in group groupCode: a room the server
// does not hold (code "0") or that the first member deleted ("urdelyn1" "Y")
// opens as a new personal room; an existing one through the routing.
QCoro::Task<> setupPrivateConversation(QObject* context, UserPtr person, QString groupCode, Origin origin);

// The call entries: nothing while a call is on; otherwise the call screen
// (mode "request", "teethtalk" or "facetalk") until it closes, then the
// one-to-one room with person (not waited for).
QCoro::Task<> startCall(QObject* context, UserPtr person, bool video, QString groupCode, Origin origin);

// How the call screen is shown; completes when it has closed. The shipped
// wiring shows the calls family's layer over the window
// (calls/call_screen_overlay.h); tests replace it. Unset, the screen's name
// is pushed on the navigator and awaited until that page closes.
using ShowCallScreenFn = std::function<QCoro::Task<>(QObject* context, tixo::routes::PhoneScreenArgs args)>;
void setShowCallScreen(ShowCallScreenFn fn);

// The block menu's action. The request goes first and its acceptance is
// what the rest follows: only then do the pooled lists change and
// "USER_BLOCK" and "UPDATE_USERINFO" go out; a refusal leaves every list as
// it was (the lists the change touched are put back), sends no task and
// tells the user. Answers whether the server accepted.
QCoro::Task<bool> changeBlock(QWidget* context, UserPtr member, bool block);

}  // namespace tixo::profile::profile_actions
