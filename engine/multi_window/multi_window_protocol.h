#pragma once
// The multi-window facility's vocabulary: its two method channels, the
// commands a window takes, the private start data of a sub window, and the
// frames windows exchange over the local socket.
//
// Window ids: the main window is 0, sub windows count up from 1.
//
// Channel kControlChannel (application -> its window's host):
//   createWindow(arguments text) -> window id          (main window only)
//   invokeMethod({windowId, method, arguments}) -> the target's answer
//   windowCommand({windowId, command, arguments}) -> null (main window only)
//   getAllSubWindowIds() -> list of ids                 (main window only)
// Channel kCallChannel (host -> application): a call another window made;
//   the method is the caller's, the arguments {fromWindowId, arguments}.
//
// Socket frames: a uint32 little-endian length, then one standard-codec list:
//   ["hello", windowId, token]                               sub window, first frame
//   ["call", callId, targetWindowId, fromWindowId, channel, method call bytes]
//   ["reply", callId, toWindowId, envelope bytes]            empty bytes: no answer
// where channel is kFrameChannelApp (to the application) or
// kFrameChannelWindow (a command for the window itself).

#include "engine/standard_codec.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tixo::engine::multi_window {

inline constexpr char kControlChannel[] = "tixo/multi_window";
inline constexpr char kCallChannel[] = "tixo/multi_window_call";

inline constexpr std::int64_t kMainWindowId = 0;

// Control-channel methods.
inline constexpr char kCreateWindow[] = "createWindow";
inline constexpr char kInvokeMethod[] = "invokeMethod";
inline constexpr char kWindowCommand[] = "windowCommand";
inline constexpr char kGetAllSubWindowIds[] = "getAllSubWindowIds";
// Ends a sub window from the opener's side: its link closes, what it owed
// is answered, and its process is killed. For a window that never came up
// or stopped answering, where its own "close" would wait for nothing.
inline constexpr char kEndWindow[] = "endWindow";

// Argument keys.
inline constexpr char kWindowIdKey[] = "windowId";
inline constexpr char kFromWindowIdKey[] = "fromWindowId";
inline constexpr char kMethodKey[] = "method";
inline constexpr char kCommandKey[] = "command";
inline constexpr char kArgumentsKey[] = "arguments";

// Window commands: setFrame {x, y, width, height}, setMinimumSize {width,
// height}, setTitle {title}, center, show, hide, close.
inline constexpr char kSetFrame[] = "setFrame";
inline constexpr char kSetMinimumSize[] = "setMinimumSize";
inline constexpr char kSetTitle[] = "setTitle";
inline constexpr char kCenter[] = "center";
inline constexpr char kShow[] = "show";
inline constexpr char kHide[] = "hide";
inline constexpr char kClose[] = "close";

// Error codes of the facility's own failures.
inline constexpr char kErrorUnknownWindow[] = "unknown_window";
inline constexpr char kErrorWindowClosed[] = "window_closed";
inline constexpr char kErrorStartFailed[] = "start_failed";
inline constexpr char kErrorBadArguments[] = "bad_arguments";
inline constexpr char kErrorUnavailable[] = "unavailable";

inline constexpr char kFrameHello[] = "hello";
inline constexpr char kFrameCall[] = "call";
inline constexpr char kFrameReply[] = "reply";
inline constexpr char kFrameChannelApp[] = "app";
inline constexpr char kFrameChannelWindow[] = "window";

// Method calls carry records and texts, not files: a frame above this is a
// broken or hostile peer, and its connection is dropped.
inline constexpr std::uint32_t kMaxFrameBytes = 16u * 1024 * 1024;

// The first argument of a sub window's process.
inline constexpr char kSubWindowArgument[] = "multi_window";

// Set in a sub window's environment when its start data waits on its
// standard input (the environment holds only this marker, never the data).
inline constexpr char kStartChannelEnv[] = "TIXO_MULTI_WINDOW_START";
inline constexpr char kStartChannelStdin[] = "stdin";

// What a sub window receives privately from its opener.
struct SubWindowStart {
  std::string arguments;  // the argument text the application asked for
  std::string server;     // the opener's local socket
  std::string token;      // proves this process is the one the opener started
};

ByteBuffer encodeStart(const SubWindowStart& start);
std::optional<SubWindowStart> decodeStart(const ByteBuffer& bytes);

}  // namespace tixo::engine::multi_window
