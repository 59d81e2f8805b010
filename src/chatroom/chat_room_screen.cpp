/*
 * Supplies the answers of a room that has no window: alerts go to the debug log and preview sheets
 * report cancel, without waiting for anyone. One static slot holds the calendar sheet.
 */
#include "chatroom/chat_room_screen.h"

#include "foundation/debug_channels.h"

namespace tixo::chatroom {

QCoro::Task<> ChatRoomScreen::scrollToIndex(int index, double alignment, tixo::Millis duration) {
  Q_UNUSED(alignment);
  Q_UNUSED(duration);
  // A virtual call, so a screen that overrides only the jump also gets scrolling, without
  // animation.
  jumpToIndex(index, alignment);
  co_return;
}

QCoro::Task<> ChatRoomScreen::showAlert(QString text) {
  tixoDebugCIF(QStringLiteral("alert: ") + text);
  co_return;
}

void ChatRoomScreen::showNetworkAlert(std::function<void()> closed) {
  tixoDebugCIF(QStringLiteral("alert: 네트워크 연결 오류!"));
  // Runs before this call returns; calling an empty std::function would throw.
  if (closed) closed();
}

QCoro::Task<bool> ChatRoomScreen::confirmFileSend(QString title, QList<tixo::platform::PickedFile> files) {
  Q_UNUSED(files);
  tixoDebugCIF(QStringLiteral("preview without a screen: ") + title);
  co_return false;
}

QCoro::Task<bool> ChatRoomScreen::confirmImageSend(QByteArray bytes) {
  Q_UNUSED(bytes);
  co_return false;
}

ChatRoomScreen& headlessScreen() {
  static ChatRoomScreen screen;
  return screen;
}

namespace {
TableEventsCalendarSheet*& installedSheet() {
  static TableEventsCalendarSheet* sheet = nullptr;
  return sheet;
}
}  // namespace

TableEventsCalendarSheet* tableEventsCalendarSheet() { return installedSheet(); }
// Stores a bare pointer, so pass nullptr before the sheet is destroyed.
void setTableEventsCalendarSheet(TableEventsCalendarSheet* sheet) { installedSheet() = sheet; }

}  // namespace tixo::chatroom
