// The shared base of the interstitial and rewarded units: the unit's identifier and the load
// retries with their back-off of 2, 4, 8, 16, 32 and then 64 seconds.
#pragma once

#include <string>

#include "platform/engine/Routine.h"
#include "platform/engine/SettingsAsset.h"

namespace Velmora::Ads {

class FullScreenAdUnit : public engine::SettingsAsset {
 public:
  std::string adUnitId;   // the ad-mediation SDK's identifier of this unit
  int retryAttempts = 0;  // load failures in a row since the last successful load

  // Asks the SDK for one ad of the unit's format.
  virtual void Load() {}
  // Waits 2 to the power of min(6, retryAttempts) seconds of game time, then loads.
  engine::Routine WaitAndLoad();
  // The wait WaitAndLoad makes for a number of failures in a row.
  static double RetryDelay(int retryAttempts);

  const engine::FieldTable& Fields() const override;
};

}  // namespace Velmora::Ads
