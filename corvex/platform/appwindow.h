#pragma once
// The application window's title and icon, as the desktop shows them in its task bar and title
// bar. Only corvex/platform/ includes SDL.
#include <cstddef>

#include "corvex/core/types.h"

// Sets the title of the application's window; 0 when there is no window.
CORVEX_API XLONG xPlatformSetWindowTitle(const char* title);
// Copies the window's title into `out` (cut to `size`); 0 when there is no window.
CORVEX_API XLONG xPlatformGetWindowTitle(char* out, size_t size);
// Sets the window's icon from 24-bit pixels, blue first, rows of `pitch` bytes, top to bottom;
// 0 when there is no window or the picture is empty.
CORVEX_API XLONG xPlatformSetWindowIcon(const XUBYTE* pixels, XLONG width, XLONG height,
                                        XLONG pitch);
