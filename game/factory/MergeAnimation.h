// The merge animation both floors play: two workers walk to a third, the three vanish and one
// worker of the next tier pops up in their place. What a floor records around it (its flags,
// type codes, counts and lists) stays in the floor's own merge routine.
#pragma once

#include <functional>

#include "game/line/Tier.h"
#include "platform/engine.h"

class SlotManager;

// The lengths of the animation's three steps on one floor, in seconds of game time.
struct MergeTiming {
  float walk;    // the workers of slot0 and slot1 walk to the one on slot2
  float pop;     // the merged worker swells
  float settle;  // and shrinks back to its size
};

// Animates the merge of the workers of tier source (Operator..Press) on the three slots into one of the
// next tier on slot2. atSwap, if given, runs in the step in which the three have vanished and the
// merged worker is shown, before it pops. Awaited by the floor's merge routine, which goes on in
// the step the animation ends.
engine::Routine MergeAnimation(Tier source, SlotManager* slot0, SlotManager* slot1, SlotManager* slot2,
                               MergeTiming timing, std::function<void()> atSwap);
