#pragma once
// The platform services a host registers on a window's engine, in
// registration order: all of them on the main window, the ones marked for
// sub windows (no deep links, audio playback, multi-window or system tray) on
// each sub window. Plain data, shared by the Linux and the Windows host; each
// pairs the names with its engine's registration functions.

#include "engine/plugin_names.h"

#include <array>

namespace tixo::runner {

struct PluginListEntry {
  const char* name;  // engine/plugin_names.h
  bool onSubWindows;
};

inline constexpr std::array<PluginListEntry, 18> kRunnerPluginList = {{
    {engine::plugins::kDeepLinks, false},
    {engine::plugins::kAudioPlayback, false},
    {engine::plugins::kConnectivity, true},
    {engine::plugins::kFileDrop, true},
    {engine::plugins::kMultiWindow, false},
    {engine::plugins::kFileDialogs, true},
    {engine::plugins::kFirebaseCore, true},
    {engine::plugins::kWebView, true},
    {engine::plugins::kPlatformLocale, true},
    {engine::plugins::kWebRtc, true},
    {engine::plugins::kClipboard, true},
    {engine::plugins::kPdfRendering, true},
    {engine::plugins::kPermissions, true},
    {engine::plugins::kPrinting, true},
    {engine::plugins::kShare, true},
    {engine::plugins::kSqlite, true},
    {engine::plugins::kSystemTray, false},
    {engine::plugins::kUrlLauncher, true},
}};

}  // namespace tixo::runner
