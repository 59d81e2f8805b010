// The pure rules of the room (Enter, prompt commands, kinds, limits, paths)
// and the input field's own rules on the state.

#include "chat_room_fixture.h"

#include "chatroom/chat_room_rules.h"
#include "foundation/preferences.h"
#include "socket/api_chat_drive.h"

#include <QKeyEvent>
#include <ostream>

namespace chatroom_test {
namespace {

using tixo::chatroom::EnterAction;
using tixo::chatroom::EnterKeyInput;

// lastAfter is what decideEnter reports for the remembered modifier flag. An empty value means the
// decision carries no new flag, which is not the same as false.
struct EnterCase {
  const char* name;
  EnterKeyInput in;
  EnterAction action;
  std::optional<bool> lastAfter;
};

// The case as its test name shows it.
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

// Builds the first press of a plain Enter. The arguments are positional: modifier, composing,
// last, busy, character. So key(false, true, true) is an unmodified Enter while composing,
// following a modified one.
EnterKeyInput key(bool modifier = false, bool composing = false, bool last = false, bool busy = false,
                  std::optional<QString> character = std::nullopt) {
  EnterKeyInput in;
  in.isEnter = true;
  in.isFirstKeyDown = true;
  in.modifier = modifier;
  in.composing = composing;
  in.lastEnterHadModifier = last;
  in.isAttachmentBusy = busy;
  in.character = std::move(character);
  return in;
}

class EnterRules : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterRules, DecideWhatEnterDoes) {
  const EnterCase& c = GetParam();
  const tixo::chatroom::EnterDecision d = tixo::chatroom::decideEnter(c.in);
  EXPECT_EQ(d.action, c.action);
  // Compares optionals, so a case expecting no value fails on false, and the other way round.
  EXPECT_EQ(d.lastEnterHadModifier, c.lastAfter);
}

// Differs from the sending case in one field, so an ignored result can come from that field alone.
EnterKeyInput notEnter() {
  EnterKeyInput in = key();
  in.isEnter = false;
  return in;
}
// Stands for the repeats of a held key. If they counted, holding Enter would send again and again.
EnterKeyInput repeated() {
  EnterKeyInput in = key();
  in.isFirstKeyDown = false;
  return in;
}

// While composing, a modifier now or on the previous Enter makes the key wait. After the latter
// the flag falls back to false, so the next composing Enter can send. A line feed as the character
// also waits, but a carriage return sends. The three cases that carry no flag are the busy
// attachment, another key and a repeat: they are left before the modifier matters.
INSTANTIATE_TEST_SUITE_P(
    Table, EnterRules,
    ::testing::Values(
        EnterCase{"plain_sends", key(), EnterAction::send, false},
        EnterCase{"modifier_inserts_line", key(true), EnterAction::insertNewline, true},
        EnterCase{"busy_passes_on", key(false, false, false, true), EnterAction::ignore, std::nullopt},
        EnterCase{"composing_sends_with_syllable", key(false, true), EnterAction::sendComposing, false},
        EnterCase{"composing_with_modifier_waits", key(true, true), EnterAction::ignore, true},
        EnterCase{"composing_after_modifier_waits", key(false, true, true), EnterAction::ignore, false},
        EnterCase{"composing_line_feed_char_waits", key(false, true, false, false, QStringLiteral("\n")),
                  EnterAction::ignore, false},
        EnterCase{"composing_return_char_sends", key(false, true, false, false, QStringLiteral("\r")),
                  EnterAction::sendComposing, false},
        EnterCase{"other_key", notEnter(), EnterAction::ignore, std::nullopt},
        EnterCase{"repeat", repeated(), EnterAction::ignore, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

// Qt reports the main key as Key_Return and the keypad's as Key_Enter, and just the first counts
// as Enter here.
TEST(EnterKeyEvents, ReturnIsEnterButTheKeypadsIsNot) {
  const QKeyEvent shiftReturn(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
  EnterKeyInput in = tixo::chatroom::enterKeyInputOf(shiftReturn, false, false, false);
  EXPECT_TRUE(in.isEnter);
  EXPECT_TRUE(in.modifier);
  EXPECT_TRUE(in.isFirstKeyDown);
  // Shift is covered above. Each of these three must count as a modifier on its own too.
  for (Qt::KeyboardModifier m : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
    EXPECT_TRUE(
        tixo::chatroom::enterKeyInputOf(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, m), false, false, false)
            .modifier);
  }
  const QKeyEvent keypad(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_FALSE(tixo::chatroom::enterKeyInputOf(keypad, false, false, false).isEnter);
  // The last argument marks the event as an auto-repeat.
  const QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  EXPECT_FALSE(tixo::chatroom::enterKeyInputOf(held, false, false, false).isFirstKeyDown);
  // A release must not look like a first press, or one keystroke would be handled twice.
  const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  EXPECT_FALSE(tixo::chatroom::enterKeyInputOf(release, false, false, false).isFirstKeyDown);
}

// isPrompt and line are separate because an unknown command is still prompt text but has no line
// to show.
struct PromptCase {
  const char* name;
  QString input;
  bool isPrompt;
  tixo::chatroom::PromptEffect effect;
  std::optional<QString> line;
};

// The case as its test name shows it.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }
class PromptRules : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptRules, CommandsByFirstAndLastPiece) {
  const PromptCase& c = GetParam();
  const tixo::chatroom::PromptCommand command = tixo::chatroom::promptCommandOf(c.input);
  EXPECT_EQ(command.isPromptText, c.isPrompt);
  EXPECT_EQ(command.effect, c.effect);
  EXPECT_EQ(command.line, c.line);
}

using E = tixo::chatroom::PromptEffect;
// The first piece after "@prompt:" names the command and the last one its object: "summary of the
// images" is decided by "summary" and "images", and the words between do not matter. Korean and
// English words mix, but not everywhere: debug accepts 켜기 while game does not. A bare "@prompt:"
// has no pieces to read and is not prompt text yet.
INSTANTIATE_TEST_SUITE_P(
    Table, PromptRules,
    ::testing::Values(
        PromptCase{"ad_on", "@prompt: ad true", true, E::commercialOn, QStringLiteral("테스트 광고 on!")},
        PromptCase{"korean_ad_off", "@prompt: 광고 끄기", true, E::commercialOff,
                   QStringLiteral("테스트 광고 off!")},
        PromptCase{"clear_cache", "@prompt: clear caches", true, E::clearCache,
                   QStringLiteral("캐시 삭제 완료!")},
        PromptCase{"summary_chat", "@prompt: summary chat", true, E::none,
                   QStringLiteral("채팅 대화 정보 요약하기.")},
        PromptCase{"report_links", "@prompt: report url", true, E::none,
                   QStringLiteral("공유된 링크 요약하기.")},
        PromptCase{"report_doc", "@prompt: report 문서", true, E::none,
                   QStringLiteral("채팅 문서 정보 요약하기.")},
        PromptCase{"last_piece_counts", "@prompt: summary of the images", true, E::none,
                   QStringLiteral("채팅 이미지 정보 요약하기.")},
        PromptCase{"debug_on", "@prompt: 디버그 켜기", true, E::debugOn, QStringLiteral("디버그 모드 on!")},
        PromptCase{"game_on", "@prompt: game on", true, E::gameOn, QStringLiteral("디버그 모드 on!")},
        PromptCase{"game_korean_not_known", "@prompt: game 켜기", true, E::none, std::nullopt},
        PromptCase{"unknown", "@prompt: dance now", true, E::none, std::nullopt},
        PromptCase{"too_short", "@prompt:", false, E::none, std::nullopt},
        PromptCase{"ordinary", "hello prompt", false, E::none, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

// Holds plain C strings because the file name is also turned into the test's name.
struct KindCase {
  const char* file;
  const char* kind;
};

// The case as its test name shows it.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.file; }
class KindsByExtension : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindsByExtension, FollowTheTable) {
  EXPECT_EQ(tixo::socket::api_chatDrive::contentKindOfFileName(QString::fromUtf8(GetParam().file)),
            GetParam().kind);
}

// "a.JPG" shows that the case of the extension does not matter. A name without a dot is looked up
// whole, so "pdf" is a DOCUMENT while "README" is not in the table and stays UNDEFINED.
INSTANTIATE_TEST_SUITE_P(Table, KindsByExtension,
                         ::testing::Values(KindCase{"a.JPG", "IMAGE"}, KindCase{"a.heic", "IMAGE"},
                                           KindCase{"a.psd", "IMAGE"}, KindCase{"a.webp", "IMAGE"},
                                           KindCase{"a.bmp", "UNDEFINED"}, KindCase{"a.jpe", "UNDEFINED"},
                                           KindCase{"a.hwpx", "DOCUMENT"}, KindCase{"a.pdf", "DOCUMENT"},
                                           KindCase{"a.h", "DOCUMENT"}, KindCase{"a.docx", "UNDEFINED"},
                                           KindCase{"a.zip", "ARCHIVE"}, KindCase{"a.arj", "ARCHIVE"},
                                           KindCase{"a.3gp", "VIDEO"}, KindCase{"a.mov", "VIDEO"},
                                           KindCase{"a.acc", "SOUND"}, KindCase{"a.aac", "UNDEFINED"},
                                           KindCase{"a.m4a", "SOUND"}, KindCase{"a.exe", "EXECUTEABLE"},
                                           KindCase{"a.app", "EXECUTEABLE"}, KindCase{"README", "UNDEFINED"},
                                           KindCase{"pdf", "DOCUMENT"}),
                         [](const auto& p) {
                           std::string n = p.param.file;
                           // GoogleTest allows letters, digits and underscores in parameter names,
                           // so "a.JPG" becomes "a_JPG". The results must stay unique, so do not
                           // add two files that differ just in '.' and '_'.
                           for (char& ch : n)
                             if (ch == '.') ch = '_';
                           return n;
                         });

TEST(RoomRules, LimitsTitlesAndPaths) {
  // Both limits are inclusive: 30 files with exactly 300'102'400 bytes raise no alert, and one
  // more of either does.
  EXPECT_FALSE(tixo::chatroom::fileLimitAlert(30, 300'102'400));
  EXPECT_EQ(tixo::chatroom::fileLimitAlert(31, 10), tixo::chatroom::kTooManyFilesText);
  EXPECT_EQ(tixo::chatroom::fileLimitAlert(1, 300'102'401), tixo::chatroom::kTooManyBytesText);
  // With both limits exceeded the size text wins, so the size has to be looked at before the
  // count.
  EXPECT_EQ(tixo::chatroom::fileLimitAlert(31, 300'102'401), tixo::chatroom::kTooManyBytesText);
  EXPECT_EQ(tixo::chatroom::previewTitle(1), "미리보기");
  // The count joins the title when there is more than one file.
  EXPECT_EQ(tixo::chatroom::previewTitle(3), "미리보기 / 3개");
  EXPECT_EQ(tixo::chatroom::safeDecodeUriComponent(QStringLiteral("/a/my%20file.txt")), "/a/my file.txt");
  // "%.t" is not a valid escape, so the path comes back as it was instead of failing or losing
  // characters.
  EXPECT_EQ(tixo::chatroom::safeDecodeUriComponent(QStringLiteral("/a/100%.txt")), "/a/100%.txt");
  // The path as given comes first and the decoded one second, since a file name may really contain
  // "%41". That escape stands for "A".
  EXPECT_EQ(tixo::chatroom::pathCandidates(QStringLiteral("/a/b%41")), (QStringList{"/a/b%41", "/a/bA"}));
  // Backslashes and slashes both separate folders.
  EXPECT_EQ(tixo::socket::api_chatDrive::fileNameOfPath(QStringLiteral("C:\\docs\\a.txt")), "a.txt");
  EXPECT_EQ(tixo::socket::api_chatDrive::fileNameOfPath(QStringLiteral("/home/u/b.txt")), "b.txt");
  // Each emoji takes two UTF-16 units, so removing the blanks must leave those pairs whole.
  EXPECT_EQ(tixo::chatroom::withoutBlanks(QStringLiteral("😀 \n😃")), "😀😃");
  EXPECT_EQ(tixo::chatroom::messageNumber(QStringLiteral("12")), 12);
  // Digits at the end of a temporary code are not picked out. -1 marks a code that is not a
  // number.
  EXPECT_EQ(tixo::chatroom::messageNumber(QStringLiteral("temporary_code_12345")), -1);
}

TEST(RoomRules, OnDesktopEveryConnectedMediumReloads) {
  using K = tixo::platform::ConnectivityKind;
  // The second argument says whether this is a desktop. Ethernet counts there but not on the other
  // platforms, as the checks below show.
  EXPECT_TRUE(tixo::chatroom::reloadsOnConnectivity({K::ethernet}, true));
  EXPECT_TRUE(tixo::chatroom::reloadsOnConnectivity({K::vpn}, true));
  EXPECT_FALSE(tixo::chatroom::reloadsOnConnectivity({K::none}, true));
  EXPECT_TRUE(tixo::chatroom::reloadsOnConnectivity({K::wifi}, false));
  EXPECT_TRUE(tixo::chatroom::reloadsOnConnectivity({K::mobile}, false));
  EXPECT_FALSE(tixo::chatroom::reloadsOnConnectivity({K::ethernet}, false));
  // An empty list means no connection and is treated like none.
  EXPECT_FALSE(tixo::chatroom::reloadsOnConnectivity({}, true));
}

// --- the input field on the state ---

class Input : public ChatRoomTest {
 protected:
  // Type "1" makes the user's own room, the default "0" an ordinary one.
  VekoChatInterfaceState& openRoom(const QString& privateType = QStringLiteral("0")) {
    // EXPECT is used because ASSERT returns without a value, which a function returning a
    // reference cannot do.
    EXPECT_TRUE(settle([] { return holder().prefs != nullptr; }));
    chat = makeRoom(kRoom, privateType, {kMe, QStringLiteral("8")}, QStringLiteral("0"),
                    privateType == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1"));
    return open(chat);
  }
  // Reads the stored value under the same name, group and room that the draft test of the first
  // load writes, so it checks the storage and not the field.
  QString draft() const {
    return tixo::foundation::lib_veko_data_shared_preference::getVekoPreferString(
        QStringLiteral("recent_input"), kGroup, kRoom);
  }
  VekoChatDataPtr chat;
};

TEST_F(Input, TheAtSignShowsThePromptButtonOnlyInTheOwnRoom) {
  VekoChatInterfaceState& own = openRoom(QStringLiteral("1"));
  own.onInputEdited(QStringLiteral("@"));
  EXPECT_TRUE(own.isPromptMode());
  // The button belongs to the text being exactly "@". One more character takes it away.
  own.onInputEdited(QStringLiteral("@a"));
  EXPECT_FALSE(own.isPromptMode());
  own.onInputEdited(QStringLiteral("@"));
  own.onPromptButton();
  // The button replaces the "@" rather than adding to it. The result is the prefix alone, which
  // the table above does not count as a command yet.
  EXPECT_EQ(own.inputText(), "@prompt:");
  EXPECT_FALSE(own.isPromptMode());
  // A lower bound, because extra focus requests do no harm here.
  EXPECT_GE(screen.focusCount, 1);
}

TEST_F(Input, OtherRoomsIgnoreTheAtSign) {
  VekoChatInterfaceState& room = openRoom();
  room.onInputEdited(QStringLiteral("@"));
  EXPECT_FALSE(room.isPromptMode());
}

TEST_F(Input, EmojiOnlyTextIsLargeAndCompactAndTheDraftIsKept) {
  VekoChatInterfaceState& room = openRoom();
  room.onInputEdited(QStringLiteral("😀😃"));
  // The size is optional: emoji-only text gets 42, other text gets no size of its own, as the next
  // checks show.
  EXPECT_EQ(room.inputFontSize(), 42.0);
  EXPECT_EQ(room.inputText(), "😀😃");
  // A blank between them is no emoji-only text.
  room.onInputEdited(QStringLiteral("😀 😃"));
  EXPECT_FALSE(room.inputFontSize());
  room.onInputEdited(QStringLiteral("😀😃a"));
  EXPECT_FALSE(room.inputFontSize());
  // The draft follows the latest edit and is read without waiting, so it has to be stored by the
  // edit itself.
  EXPECT_EQ(draft(), "😀😃a");
}

TEST_F(Input, ModifiedEnterInsertsALineAtTheCaretAndComposingEnterSendsTheSyllable) {
  answerStores(300);
  VekoChatInterfaceState& room = openRoom();
  // The caret is at 2, between "b" and "c". The line break goes in there and moves the caret to 3,
  // giving "ab\ncd".
  room.onInputEdited(QStringLiteral("abcd"), 2);
  tixo::chatroom::EnterKeyInput shift = key(true);
  EXPECT_TRUE(room.handleEnterKey(shift));
  EXPECT_EQ(room.inputText(), "ab\ncd");
  EXPECT_EQ(room.inputCaret(), 3);
  EXPECT_TRUE(room.lastEnterHadModifier());
  EXPECT_TRUE(requestsTo("/setchatonly").isEmpty());

  // The next Enter while composing follows a modified one: it waits.
  room.onInputEdited(QStringLiteral("안녕"));
  // Marks 녕, the second of the two syllables, as still being composed.
  room.setComposingRange(1, 2);
  // The input passed in says that the last Enter had no modifier, which by the table would send.
  // That it waits shows that the room uses its own remembered flag, set by the Shift+Enter above,
  // in place of the caller's.
  EXPECT_FALSE(room.handleEnterKey(key(false, true)));
  // The waiting Enter resets the flag. Without this the room would stay stuck and no composing
  // Enter could send.
  EXPECT_FALSE(room.lastEnterHadModifier());
  // Then it sends the word with its last syllable and clears.
  EXPECT_TRUE(room.handleEnterKey(key(false, true)));
  // The field is cleared before the request is seen, so the text has to be taken for sending
  // first.
  EXPECT_TRUE(room.inputText().isEmpty());
  EXPECT_FALSE(room.isComposing());
  ASSERT_TRUE(settle([&] { return requestsTo("/setchatonly").size() == 1; }));
  // The message must hold both syllables. Sending just the finished part would lose 녕.
  EXPECT_EQ(field(formOf(requestsTo("/setchatonly").first().body), "message"), "안녕");
  // The stored draft is emptied too, or the sent text would come back the next time the room
  // opens.
  EXPECT_TRUE(settle([&] { return draft().isEmpty(); }));
}

}  // namespace
}  // namespace chatroom_test
