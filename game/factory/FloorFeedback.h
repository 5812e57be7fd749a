// How the floor answers a payment or a purchase on screen: a rising "+$N", coins flying to the
// money icon, a squash of what was bought. Presentation only: nothing here touches the floor's
// state, and in a run nobody draws each call returns at its first test.
#pragma once

namespace engine {
class GameObject;
}

namespace floor_feedback {

// The bought worker or stand squashes for a moment as it lands.
void ShowPurchased(engine::GameObject& bought);

}  // namespace floor_feedback
