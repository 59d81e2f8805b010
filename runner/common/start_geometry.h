#pragma once
// The main window's start geometry, in units of 96 DPI, and its scaling to a
// monitor's DPI.

namespace tixo::runner {

inline constexpr int kMainWindowX = 10;
inline constexpr int kMainWindowY = 10;
inline constexpr int kMainWindowWidth = 390;
inline constexpr int kMainWindowHeight = 960;

// value * scale, truncated toward zero (120 DPI turns 390 into 487, not 488).
inline int scaleForDpi(int value, double scale) {
  return static_cast<int>(static_cast<double>(value) * scale);
}

}  // namespace tixo::runner
