// A corrupted amount or counter must not spread into the game: it is replaced and reported once.
#include "game/factory/SavedAmount.h"

#include <algorithm>
#include <cmath>

#include "game/factory/MoneyText.h"
#include "game/line/Limits.h"
#include "platform/engine.h"

double SavedAmount(const std::string& key, double fallback, bool report) {
  const double v = engine::PlayerPrefs::GetFloat(key, fallback);
  if (std::isfinite(v) && v >= 0 && v <= kMoneyMax) return v;
  const bool tooLarge = std::isfinite(v) && v > kMoneyMax;
  const double use = tooLarge ? kMoneyMax : fallback;
  if (report)
    engine::Log::Warn("Saved value of " + key + (tooLarge ? " is above the largest amount" : " is not a valid amount") +
                      "; using " + (tooLarge ? OneDecimalText(use) : DefaultDecimalText(use)));
  return use;
}

int SavedCount(const std::string& key, int lo, int hi, int fallback) {
  const int v = engine::PlayerPrefs::GetInt(key, fallback);
  if (v >= lo && v <= hi) return v;
  const int use = std::clamp(v, lo, hi);
  engine::Log::Warn("Saved value of " + key + " is out of range (" + std::to_string(v) + "); using " +
                    std::to_string(use));
  return use;
}

// An unreadable entry reads as each fallback in turn; a readable one as itself both times.
SavedEntry ReadSavedInt(const std::string& key) {
  if (key.empty() || !engine::PlayerPrefs::HasKey(key)) return {};
  const int v = engine::PlayerPrefs::GetInt(key, 0);
  return {true, v == engine::PlayerPrefs::GetInt(key, 1), static_cast<double>(v)};
}

SavedEntry ReadSavedFloat(const std::string& key) {
  if (key.empty() || !engine::PlayerPrefs::HasKey(key)) return {};
  const double v = engine::PlayerPrefs::GetFloat(key, 0), w = engine::PlayerPrefs::GetFloat(key, 1);
  return {true, v == w || (std::isnan(v) && std::isnan(w)), v};
}
