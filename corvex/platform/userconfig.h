#pragma once
// Small settings of the user's own that live outside the installation, in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), one folder per product.
#include <cstddef>

#include "corvex/core/types.h"

// Writes the path of file `name` in the folder `folder` of the user's configuration folder into
// `out`; with `create` the folders are made (0700) when missing. `folder` and `name` are bare
// names ([A-Za-z0-9_.-], not "." or ".."). 0 when a name is bad, there is no configuration folder
// (no absolute $XDG_CONFIG_HOME or $HOME), the path does not fit, or a folder cannot be made.
CORVEX_API XLONG xPlatformUserConfigFile(const char* folder, const char* name, XLONG create,
                                         char* out, size_t size);
