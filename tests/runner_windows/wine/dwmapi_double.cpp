// A test double of the system's dwmapi.dll, loaded in its place (the test
// sets WINEDLLOVERRIDES=dwmapi=n): records the window attributes the host
// sets in the doubles' log. It exports only what the host imports.

#include "tests/runner_windows/wine/double_log.h"

#include <windows.h>

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
  const bool topLevel = window && GetAncestor(window, GA_ROOT) == window;
  const long data = value && size == sizeof(BOOL) ? static_cast<long>(*static_cast<const BOOL*>(value)) : -1;
  tixo::wine_test::logf("dwm_attribute %lu %ld size=%lu top_level=%d", static_cast<unsigned long>(attribute),
                        data, static_cast<unsigned long>(size), topLevel ? 1 : 0);
  return S_OK;
}
