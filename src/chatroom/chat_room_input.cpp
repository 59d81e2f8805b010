// VekoChatInterfaceState: the message input's rules (the prompt button of
// the user's own room, the emoji-only size, the saved draft) and the Enter
// key.

#include "chatroom/chat_room_state.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/preferences.h"
#include "foundation/text_helpers.h"
#include "state/veko_interface_provider.h"

namespace prefs = tixo::foundation::lib_veko_data_shared_preference;

namespace {
const QString kRecentInput = QStringLiteral("recent_input");
const QString kOwnRoom = QStringLiteral("1");
}  // namespace

void VekoChatInterfaceState::setInputText(const QString& text, std::optional<int> caret) {
  inputText_ = text;
  inputCaret_ = std::clamp(caret.value_or(int(text.size())), 0, int(text.size()));
  composingStart_ = -1;
  composingEnd_ = -1;
  // The large emoji size holds only while the field holds emoji alone: an
  // Enter that sends them empties it back to the normal size.
  if (inputFontSize_ && !tixo::foundation::lib_veko_data_foundation::isOnlyEmoji2(text))
    inputFontSize_.reset();
  Q_EMIT inputReplaced();
}

void VekoChatInterfaceState::setComposingRange(int start, int end) {
  composingStart_ = start;
  composingEnd_ = end;
}

void VekoChatInterfaceState::rememberDraft() {
  // The unsent text of the room comes back when it opens again.
  if (!prefs::currentPreferenceStore()) return;
  prefs::setVekoPreferString(kRecentInput, chatData_->groupCode, room()->roomCode, inputText_);
}

void VekoChatInterfaceState::onInputEdited(const QString& text, int caret) {
  inputText_ = text;
  inputCaret_ = caret < 0 ? int(text.size()) : std::clamp(caret, 0, int(text.size()));
  if (room()->privateType == kOwnRoom) {
    if (text == QLatin1String("@") && !isPromptMode_) {
      isPromptMode_ = true;
      tixoDebugCIF(QStringLiteral("prompt_mode"));
      rebuild();
    } else if (text != QLatin1String("@") && isPromptMode_) {
      isPromptMode_ = false;
      tixoDebugCIF(QStringLiteral("prompt_mode"));
      rebuild();
    }
  }
  if (tixo::foundation::lib_veko_data_foundation::isOnlyEmoji2(text)) {
    inputFontSize_ = kEmojiInputFontSize;
    const QString compact = tixo::chatroom::withoutBlanks(text);
    if (compact != text) {
      setInputText(compact);
    } else {
      Q_EMIT inputReplaced();
    }
    rebuild();
  } else if (inputFontSize_) {
    inputFontSize_.reset();
    rebuild();
  }
  rememberDraft();
}

void VekoChatInterfaceState::onInputEditedMobile(const QString& text, int caret) {
  if (isSearchMode_) setSearchMode(false);
  if (isEmoticonPanelOpen_) setEmoticonPanelOpen(false);
  if (showAttachButtons_) setShowAttachButtons(false);
  onInputEdited(text, caret);
}

void VekoChatInterfaceState::onPromptButton() {
  setInputText(QStringLiteral("@prompt:"));
  screen_->focusInput();
  isPromptMode_ = false;
  rebuild();
}

void VekoChatInterfaceState::setEmoticonPanelOpen(bool open) {
  if (isEmoticonPanelOpen_ == open) return;
  isEmoticonPanelOpen_ = open;
  rebuild();
}

void VekoChatInterfaceState::setShowAttachButtons(bool show) {
  if (showAttachButtons_ == show) return;
  showAttachButtons_ = show;
  rebuild();
}

bool VekoChatInterfaceState::handleEnterKey(const tixo::chatroom::EnterKeyInput& key) {
  tixo::chatroom::EnterKeyInput in = key;
  in.composing = key.composing || isComposing();
  in.lastEnterHadModifier = lastEnterHadModifier_;
  in.isAttachmentBusy = isAttachmentBusy_;
  const tixo::chatroom::EnterDecision decision = tixo::chatroom::decideEnter(in);
  if (decision.lastEnterHadModifier) lastEnterHadModifier_ = *decision.lastEnterHadModifier;

  switch (decision.action) {
    case tixo::chatroom::EnterAction::ignore:
      return false;
    case tixo::chatroom::EnterAction::sendComposing:
      // The text holds the syllable being composed: it goes with the rest.
      tixo::detach(tixoSendMessage(), QStringLiteral("chat room: enter"));
      setInputText(QString());
      return true;
    case tixo::chatroom::EnterAction::insertNewline: {
      const int at = std::clamp(inputCaret_, 0, int(inputText_.size()));
      const QString text = inputText_.left(at) + QLatin1Char('\n') + inputText_.mid(at);
      setInputText(text, at + 1);
      rememberDraft();
      return true;
    }
    case tixo::chatroom::EnterAction::send:
      if (inputText_.endsWith(QLatin1Char('\n'))) inputText_.chop(1);
      // The send reads the input before its first wait; the field empties at once.
      tixo::detach(tixoSendMessage(), QStringLiteral("chat room: enter"));
      setInputText(QString());
      return true;
  }
  return false;
}
