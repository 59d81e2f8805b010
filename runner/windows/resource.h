#pragma once
// Resource numbers of the program (runner.rc).

// The program's icon: one icon group, also the window class's icon.
#define IDI_APP_ICON 101
