#pragma once
// Whether the API server answered the last call made to it: a call that
// ended without an answer head (refused or broken connection, no answer
// within its bound) marks the service unreachable; any answer, whatever its
// status, marks it reachable again. The screens that show the network alert
// read it beside the platform's connectivity, so a stopped service is told
// to the user like a missing network instead of the cache showing without a
// word. UI thread only, like the calls.

#include <QUrl>

namespace tixo::api {

// True after the latest call to the API host ended in a transport failure.
bool serviceUnreachable();

// What the HTTP client reports for each call it ends; calls to other hosts
// or ports (link previews, pictures elsewhere, the status server) change
// nothing.
void noteServiceAnswer(const QUrl& url, bool answered);

// Back to the start state (tests).
void resetServiceReachabilityForTests();

}  // namespace tixo::api
