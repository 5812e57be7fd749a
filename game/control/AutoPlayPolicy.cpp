// The bot presets and their names.
#include "game/control/AutoPlayPolicy.h"

#include <array>
#include <utility>

namespace {
struct Preset {
  AutoPlayPolicy::Style style;
  const char* name;
  double lookEvery;
  double tapsPerSecond;
  bool takesRewardedOffers;
};
// An idle player looks in about once a minute; a tapper keeps the tap speed near its ceiling.
constexpr std::array<Preset, 4> kPresets{{
    {AutoPlayPolicy::Style::Greedy, "greedy", 0.25, 1, false},
    {AutoPlayPolicy::Style::Tapper, "tapper", 0.25, 5, false},
    {AutoPlayPolicy::Style::Idle, "idle", 60, 0, false},
    {AutoPlayPolicy::Style::Ads, "ads", 0.25, 1, true},
}};

const Preset& PresetOf(AutoPlayPolicy::Style style) {
  for (const Preset& p : kPresets)
    if (p.style == style) return p;
  return kPresets[0];
}
}  // namespace

AutoPlayPolicy AutoPlayPolicy::Of(Style style, unsigned seed) {
  const Preset& p = PresetOf(style);
  AutoPlayPolicy policy;
  policy.style = style;
  policy.seed = seed;
  policy.lookEvery = p.lookEvery;
  policy.tapsPerSecond = p.tapsPerSecond;
  policy.takesRewardedOffers = p.takesRewardedOffers;
  return policy;
}

std::optional<AutoPlayPolicy::Style> AutoPlayPolicy::StyleNamed(std::string_view name) {
  for (const Preset& p : kPresets)
    if (name == p.name) return p.style;
  return std::nullopt;
}

const char* AutoPlayPolicy::NameOf(Style style) { return PresetOf(style).name; }
