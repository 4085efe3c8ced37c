#pragma once
// How the application's window looks on the desktop: its title, its icon, and maximised. Only
// corvex/platform/ includes SDL.
#include "corvex/core/types.h"

// Each returns 0 when there is no window.
CORVEX_API XLONG xPlatformSetTitle(const char* title);
// The icon from 24-bit pixels, blue first, rows of `pitch` bytes from the top; 0 also for an
// empty picture.
CORVEX_API XLONG xPlatformSetIcon(const XUBYTE* pixels, XLONG width, XLONG height, XLONG pitch);
// As large as the desktop lets it be, its frame kept; the size change comes back as a window
// message, on which the windowed screen centres its picture again.
CORVEX_API XLONG xPlatformMaximizeWindow();
