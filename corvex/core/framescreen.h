#pragma once
// The frame loop's screen, supplied by the graphics layer (corvex/gfx/screen.cpp).

// Shows what changed on the active screen; nothing when no screen is active.
void xFlipActiveScreen();
// Restores the active screen's back buffer for the next frame; nothing when none is active.
void xClearActiveScreen();
