#pragma once
// Keyboard and mouse input.
#include "corvex/gui/keyboard.h"
#include "corvex/gui/mouse.h"
