#pragma once
// The one place where the start-up connects the parts of the application to
// each other: it points the lower layers' hooks at the state holders that
// own them, installs the shared display pieces (snack overlay, PDF viewer
// screens) and the send pipeline's hooks into the UI. Every window runs it
// once, before anything reads a record; a second call changes nothing.

namespace tixo::shell {

void wireApplicationServices();

// The send pipeline's hooks (alerts, snacks, link previews, sounds, the
// user refresh); part of wireApplicationServices.
void wireChatSendHooks();
// The schedules' month picker as the chat room's date-search calendar.
void installRoomCalendar();

}  // namespace tixo::shell
