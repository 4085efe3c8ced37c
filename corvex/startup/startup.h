#pragma once
// The framework's start and end, above every other layer: the objects the layers rely on (memory
// tracker, picture types, screen drivers, window manager, message-box controls, mouse, keyboard)
// are built into the records of corvex/core/globals.h here and freed here.
#include "corvex/core/globals.h"

// The memory tracker, the picture-type and screen-driver lists, the window manager, the square
// table and the message-box controls; 0 without glb, or out of memory when one of the first five
// is missing.
CORVEX_API XLONG xCreateGlobals();
CORVEX_API void xFreeGlobals();
// The JPEG and BMP picture types, the window and full-screen drivers that can run here, the
// mouse, the keyboard and the application's window.
CORVEX_API XLONG xInit(int argc, char* const* argv);
CORVEX_API void xExit();
