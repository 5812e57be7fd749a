// The scene holder that asks for the banner to be shown. A persistent holder stays unique and
// survives scene changes.
#pragma once

#include "framework/ads/BannerAdUnit.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace Velmora::Ads {

class BannerGameObject : public engine::ComponentOf<BannerGameObject> {
 public:
  void Awake() override;
  void Start() override;

  BannerAdUnit* adUnit = nullptr;
  bool persist = true;  // survive scene changes and stay the only holder

  // The running world's: every world has its own.
  static engine::Ref<BannerGameObject>& _instance();  // the persistent holder
};

}  // namespace Velmora::Ads
