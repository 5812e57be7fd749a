// How the autoplay bot plays: how often it looks at the buttons, how fast it taps the line and
// whether it takes rewarded offers. The headless game and the simulator share the presets.
#pragma once

#include <optional>
#include <string_view>

struct AutoPlayPolicy {
  enum class Style { Greedy, Tapper, Idle, Ads };

  // The preset of a style: greedy buys the cheapest enabled purchase as soon as it can, saving
  // only for the next factory, and taps now and then; tapper also taps steadily; idle looks in
  // rarely and never taps; ads is greedy and also takes rewarded offers.
  static AutoPlayPolicy Of(Style style, unsigned seed = 1);
  // "greedy", "tapper", "idle" or "ads"; nullopt for any other name.
  static std::optional<Style> StyleNamed(std::string_view name);
  static const char* NameOf(Style style);

  Style style = Style::Greedy;
  unsigned seed = 1;         // the bot's random draws (tap and look jitter) follow it
  double lookEvery = 0.25;   // game seconds between two looks at the buttons
  double tapsPerSecond = 1;  // taps on the line; 0 never taps
  bool movesOn = true;       // presses the next-factory button once it is enabled
  // While the next factory is locked, buys only what costs at most this share of its unlock
  // price, and saves the rest toward it; 1 or more never saves.
  double unlockShare = 0.2;
  bool takesRewardedOffers = false;  // boosts and free offers, only where an ad layer shows them
};
