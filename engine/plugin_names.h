#pragma once
// Registration names of the platform services a window's engine can carry.
// The host registers them (the main window all, a sub window a subset); the
// application asks by these names which ones its window has.

namespace tixo::engine::plugins {

inline constexpr char kDeepLinks[] = "deep_links";
inline constexpr char kAudioPlayback[] = "audio_playback";
inline constexpr char kConnectivity[] = "connectivity";
inline constexpr char kFileDrop[] = "file_drop";
inline constexpr char kMultiWindow[] = "multi_window";
inline constexpr char kFileDialogs[] = "file_dialogs";
inline constexpr char kFirebaseCore[] = "firebase_core";
inline constexpr char kWebView[] = "web_view";
inline constexpr char kPlatformLocale[] = "platform_locale";
inline constexpr char kWebRtc[] = "webrtc";
inline constexpr char kClipboard[] = "clipboard";
inline constexpr char kPdfRendering[] = "pdf_rendering";
inline constexpr char kPermissions[] = "permissions";
inline constexpr char kPrinting[] = "printing";
inline constexpr char kShare[] = "share";
inline constexpr char kSqlite[] = "sqlite";
inline constexpr char kSystemTray[] = "system_tray";
inline constexpr char kUrlLauncher[] = "url_launcher";

}  // namespace tixo::engine::plugins
