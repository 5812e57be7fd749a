// The banner unit: a bottom-centre banner for the whole run, created once the SDK has started and
// the banner group holds its remote values, unless that group disables it.
#pragma once

#include <string>

#include "framework/ads/BannerSettings.h"
#include "platform/engine/Math.h"
#include "platform/engine/SettingsAsset.h"

namespace Velmora::Ads {

class BannerAdUnit : public engine::SettingsAsset {
 public:
  // Creates the banner at the bottom centre and shows it, unless disabled.
  void Create();
  // Shows the banner, unless disabled; a banner not created yet shows once it is.
  void Show();
  // Registers the SDK-initialised handler that loads the banner group, then creates the banner.
  void OnEnable() override;

  std::string adUnitId;                       // the SDK's identifier of the banner unit
  engine::Color backgroundColor{0, 0, 0, 1};  // behind the banner
  BannerSettings* settings = nullptr;         // the switch

  const engine::FieldTable& Fields() const override;
};

}  // namespace Velmora::Ads
