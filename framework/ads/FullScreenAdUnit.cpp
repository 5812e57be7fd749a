// Load retries of the full-screen units.
#include "framework/ads/FullScreenAdUnit.h"

#include <algorithm>
#include <cmath>

namespace Velmora::Ads {

// Spaces out load retries exponentially: 3 failures wait 2^3 = 8 s, 6 or more wait 64 s, and a
// count of 0 still waits 1 s.
double FullScreenAdUnit::RetryDelay(int retryAttempts) { return std::pow(2.0, std::min(6, retryAttempts)); }

engine::Routine FullScreenAdUnit::WaitAndLoad() {
  co_await engine::WaitSeconds(RetryDelay(retryAttempts));
  // Virtual, so a derived unit's request runs; the base version does nothing.
  Load();
}

const engine::FieldTable& FullScreenAdUnit::Fields() const {
  static const engine::FieldTable table({
      engine::Field("adUnitId", &FullScreenAdUnit::adUnitId),
      engine::Field("retryAttempts", &FullScreenAdUnit::retryAttempts),
  });
  return table;
}

}  // namespace Velmora::Ads
