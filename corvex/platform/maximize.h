#pragma once
// The application window made as large as the desktop lets it be, beside its title and icon
// (appwindow.h). Only corvex/platform/ includes SDL.
#include "corvex/core/types.h"

// 0 when there is no window. The size change comes back as a window message, on which the
// windowed screen centres its picture again.
CORVEX_API XLONG xPlatformMaximizeWindow();
