#pragma once
// Sample records as the loaders build them.
#include "corvex/sound/sound.h"

// A zeroed record with a copy of `name` and room for `bytes` bytes of data; null with the
// loaders' allocation text recorded.
TSample* xSoundNewSample(const char* name, size_t bytes);
// Frees the record, its name and its data.
void xSoundFreeSample(TSample* s);
