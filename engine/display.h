#pragma once
// The per-monitor DPI query.

namespace tixo::engine {

// The DPI a window on that monitor is drawn at, 96 meaning no scaling.
inline constexpr double kBaseDpi = 96.0;

// The effective DPI of the monitor nearest to the point (screen coordinates);
// kBaseDpi when there is no screen.
double dpiForMonitorNearest(int x, int y);

// How much of that DPI Qt already applies to widget coordinates by
// itself (its device pixel ratio); 1 when there is no screen. A host that
// places widgets scales by dpi / kBaseDpi / this ratio.
double devicePixelRatioForMonitorNearest(int x, int y);

}  // namespace tixo::engine
