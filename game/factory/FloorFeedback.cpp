// The floor's payment and purchase feedback, raised on the world's presentation effects.
#include "game/factory/FloorFeedback.h"

#include "game/factory/FactoryManager.h"
#include "game/line/GameSounds.h"

namespace {
constexpr float kPayLabelLife = 0.9f;      // real seconds a "+$N" rises and fades
constexpr float kPayLabelHeight = 2.0f;    // world units above the worker: over its money effect
constexpr float kBoxPayLabelHeight = 3.0f;  // above the box: clear of its count label, which stands at 1.3
const engine::Color kPayColour{0.5f, 1.0f, 0.3f, 1};
constexpr int kBoxCoins = 7;
constexpr float kCoinFlightLife = 1.1f;    // the last coin arrives at the end of it
constexpr float kPurchaseSquashLife = 0.35f;

engine::Effects& Effects() { return engine::World::Current().effects(); }
}  // namespace

void FactoryManager::ShowWorkerPay(engine::Vec3 at, double pay) { floor_feedback::ShowWorkerPay(at, pay); }

void FactoryManager::ShowBoxPay(engine::Vec3 at, double pay) { floor_feedback::ShowBoxPay(at, pay, moneyImage); }

namespace floor_feedback {

void ShowWorkerPay(engine::Vec3 at, double pay) {
  engine::Effects& fx = Effects();
  if (!fx.shown() || pay <= 0) return;
  fx.FloatLabel("+" + FactoryManager::PriceLabel(pay), at + engine::Vec3(0, kPayLabelHeight, 0), kPayColour, kPayLabelLife);
}

void ShowBoxPay(engine::Vec3 at, double pay, engine::Transform* moneyImage) {
  if (pay <= 0) return;
  // Heard whether anybody draws the coins or not, so that a run's sound file has it too.
  if (moneyImage) sounds::Play(sounds::kCoin, kCoinFlightLife);
  engine::Effects& fx = Effects();
  if (!fx.shown()) return;
  if (moneyImage) fx.FlyTo(at, moneyImage->gameObject(), "coin", kBoxCoins, kCoinFlightLife);
  fx.FloatLabel("+" + FactoryManager::PriceLabel(pay), at + engine::Vec3(0, kBoxPayLabelHeight, 0), kPayColour, kCoinFlightLife);
}

void ShowPurchased(engine::GameObject& bought) { Effects().SquashObject(bought, kPurchaseSquashLife); }

}  // namespace floor_feedback
