// Creating and showing the banner.
#include "framework/ads/BannerAdUnit.h"

#include "framework/remoteconfig/RemoteConfig.h"
#include "platform/ad_mediation.h"
#include "platform/engine/AssetField.h"
#include "platform/engine/Log.h"

namespace Velmora::Ads {

// The table is built on the first call and shared by every unit; it holds pointers to members, not
// values.
const engine::FieldTable& BannerAdUnit::Fields() const {
  static const engine::FieldTable table({
      engine::Field("adUnitId", &BannerAdUnit::adUnitId),
      engine::Field("backgroundColor", &BannerAdUnit::backgroundColor),
      engine::AssetField("settings", &BannerAdUnit::settings),
  });
  return table;
}

void BannerAdUnit::OnEnable() {
  // Create and Show read settings without a null check, so the fallback has to be in place before
  // the handler below is registered.
  if (!settings) {
    engine::Log::Warn("Banner unit " + name + " names no settings; using the defaults of BannerSettings");
    settings = &engine::Assets::Get<BannerSettings>("BannerSettings");
  }
  services::AdMediation::Instance().AddInitializedHandler(
      [this] { GameOps::RemoteConfig::Load(*settings, [this] { Create(); }); });
}

// Runs as the callback of the remote load, so the disabled switch is read after that load and not
// at enable time.
void BannerAdUnit::Create() {
  if (settings->disabled) return engine::Log::Write("Banner Disabled");
  auto& sdk = services::AdMediation::Instance();
  sdk.CreateBanner(adUnitId, services::BannerPosition::BottomCenter);
  sdk.SetBannerBackgroundColor(adUnitId, backgroundColor);
  sdk.ShowBanner(adUnitId);
}

// Checks the switch again because a scene holder can call this at its first frame, independently
// of Create.
void BannerAdUnit::Show() {
  if (settings->disabled) return engine::Log::Write("Banner Disabled");
  services::AdMediation::Instance().ShowBanner(adUnitId);
}

}  // namespace Velmora::Ads
