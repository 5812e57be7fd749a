// A corrupted amount must not spread into the wallet: it is replaced and reported once.
#include "game/control/SavedAmount.h"

#include <cmath>

#include "game/control/MoneyText.h"
#include "platform/engine.h"

double SavedAmount(const std::string& key, double fallback, bool report) {
  const double v = engine::PlayerPrefs::GetFloat(key);
  if (std::isfinite(v) && v >= 0) return v;
  if (report)
    engine::Log::Write("Saved value of " + key + " is not a valid amount; using " + DefaultDecimalText(fallback));
  return fallback;
}
