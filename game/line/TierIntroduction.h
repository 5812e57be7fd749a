// The name of a worker tier shown over the first worker of that tier to appear in a run, so a
// player learns which model is which tier. Presentation only, never saved.
#pragma once

#include "game/line/Tier.h"
#include "platform/engine/Math.h"

// Floats the tier's name over `at` if no worker of the tier has appeared yet in this run.
void IntroduceTier(Tier tier, engine::Vec3 at);
