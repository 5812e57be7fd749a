// The floor's payment and purchase feedback, raised on the world's presentation effects.
#include "game/factory/FloorFeedback.h"

#include <cmath>
#include <cstdint>

#include "game/factory/FactoryManager.h"
#include "game/factory/FloorCore.h"
#include "game/line/GameSounds.h"
#include "game/line/StandManager.h"

namespace {
constexpr float kPayLabelLife = 1.1f;    // real seconds a "+$N" shows after its last pay
constexpr float kPayGather = 0.6f;       // pays this soon after a label's first add to it
constexpr float kPayLabelHeight = 0.3f;  // world units over the middle of its stand: just over the belt
const engine::Color kPayColour{0.55f, 1.0f, 0.35f, 1};
constexpr int kBoxCoins = 6;
constexpr float kCoinFlightLife = 1.1f;  // the last coin arrives at the end of it
constexpr float kPurchaseSquashLife = 0.35f;

engine::Effects& Effects() { return engine::World::Current().effects(); }

// The middle of what a stand's view section frames, in the world.
engine::Vec3 MiddleOf(const StandManager& stand) {
  const auto* section = stand.gameObject().GetComponent<engine::ViewSection>();
  const engine::Vec3 local = section ? section->center : engine::Vec3(0);
  return stand.transform().position() + local * stand.transform().lossyScale();
}

// The built stand nearest along the line to a point of it.
const StandManager* StandAt(const FloorCore& floor, engine::Vec3 at) {
  const StandManager* best = nullptr;
  float bestGap = 0;
  for (int i = 0; i <= floor.StandValue && i < static_cast<int>(floor.Stand.size()); ++i) {
    const StandManager* s = floor.Stand[static_cast<size_t>(i)];
    if (!s) continue;
    const float gap = std::abs(MiddleOf(*s).z - at.z);
    if (!best || gap < bestGap) best = s, bestGap = gap;
  }
  return best;
}

// Pays on one stand gather into one label over its middle: a busy stand shows a sum that ticks
// up, never a pile of labels. A pay after the gathering window starts the label over from its
// own amount, so it pops again where it is rather than stacking a second one.
void ShowStandPay(const FloorCore& floor, engine::Vec3 at, double pay) {
  engine::Effects& fx = Effects();
  if (!fx.shown() || pay <= 0) return;
  const StandManager* stand = StandAt(floor, at);
  const auto key = reinterpret_cast<uintptr_t>(stand);
  engine::Effects::Label* l = fx.LabelOf(key);
  if (l && l->age < kPayGather) {
    l->amount += pay;
    l->life = l->age + kPayLabelLife;
  } else {
    const engine::Vec3 over = (stand ? MiddleOf(*stand) : at) + engine::Vec3(0, kPayLabelHeight, 0);
    if (!l) l = fx.FloatLabel("", over, kPayColour, kPayLabelLife, key);
    if (!l) return;
    l->position = over;
    l->age = 0;
    l->life = kPayLabelLife;
    l->amount = pay;
  }
  l->text = "+" + FactoryManager::PriceLabel(l->amount);
}
}  // namespace

void FactoryManager::ShowWorkerPay(engine::Vec3 at, double pay) { floor_feedback::ShowWorkerPay(*this, at, pay); }

void FactoryManager::ShowBoxPay(engine::Vec3 at, double pay) { floor_feedback::ShowBoxPay(*this, at, pay, moneyImage); }

namespace floor_feedback {

void ShowWorkerPay(const FloorCore& floor, engine::Vec3 at, double pay) { ShowStandPay(floor, at, pay); }

void ShowBoxPay(const FloorCore& floor, engine::Vec3 at, double pay, engine::Transform* moneyImage) {
  if (pay <= 0) return;
  // Heard whether anybody draws the coins or not, so that a run's sound file has it too.
  if (moneyImage) sounds::Play(sounds::kCoin, kCoinFlightLife);
  engine::Effects& fx = Effects();
  if (!fx.shown()) return;
  if (moneyImage) fx.FlyTo(at, moneyImage->gameObject(), "coin", kBoxCoins, kCoinFlightLife);
  ShowStandPay(floor, at, pay);
}

void ShowPurchased(engine::GameObject& bought) { Effects().SquashObject(bought, kPurchaseSquashLife); }

}  // namespace floor_feedback
