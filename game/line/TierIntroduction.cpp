// A tier's name, once per run, over the first worker of the tier.
#include "game/line/TierIntroduction.h"

#include "platform/engine/World.h"

namespace {
constexpr float kNameLife = 4.0f;    // real seconds the name stays up
constexpr float kNameHeight = 1.7f;  // world units above the worker: just over its top
constexpr float kLighten = 0.45f;    // share of white mixed in: dark tier colours stay readable
}  // namespace

void IntroduceTier(Tier tier, engine::Vec3 at) {
  if (tier == Tier::None) return;
  engine::Effects& fx = engine::World::Current().effects();
  if (!fx.FirstTime(SlotCode(tier))) return;
  const engine::Color c = InfoOf(tier).color;
  auto lift = [](float v) { return v + (1 - v) * kLighten; };
  fx.FloatLabel(InfoOf(tier).name, at + engine::Vec3(0, kNameHeight, 0), {lift(c.r), lift(c.g), lift(c.b), 1},
                kNameLife);
}
