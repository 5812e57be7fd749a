// The save of a finished floor, as the render measurements and the page's frame check draw it: the
// last factory (number 3, stands of 3, 4, 6, 7 and 8 slots), all five stands built, every slot
// worked by a mix of tiers, with money to spare.
#pragma once

#include "platform/engine/PreferenceStore.h"

// Writes that save into store and commits it.
void SeedFinishedFloor(engine::PreferenceStore& store);
