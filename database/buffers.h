// Where the database readers keep their caches: the sizes they ask of the
// layout area, and pointing them at the areas it was divided into.
#pragma once

#include <cstdint>

#include "database/filelayouts.h"

namespace seeker {

// The areas the dictionary asks for: per term index an entry cache and a block
// buffer, the position block (S, read with the 4 bytes after it) and the
// record window (W).
format::LayoutSizes DatabaseLayoutSizes();
// Points the record store and every term index at their areas of the layout
// area that starts at `base`; the readers forget what they held.
void UseLayoutArea(uint8_t* base, const format::LayoutAreas& areas);

}  // namespace seeker
