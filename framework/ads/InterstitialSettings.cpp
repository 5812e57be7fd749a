// The field table of the interstitial pacing group.
#include "framework/ads/InterstitialSettings.h"

namespace Velmora::Ads {
namespace {
constexpr double kMaxBuildIndex = 1000;
constexpr size_t kMaxSkipScenes = 64;
constexpr double kMaxInitialDelay = 24 * 3600;  // a day of first play
}  // namespace

const engine::FieldTable& InterstitialSettings::Fields() const {
  static const engine::FieldTable table({
      engine::Field("disabled", &InterstitialSettings::disabled),
      // seconds; the range the project allows, outside which the time trigger would spin or stall
      engine::Field("frequencyThreshold", &InterstitialSettings::frequencyThreshold).Range(30, 120),
      engine::Field("skipScenes", &InterstitialSettings::skipScenes).Range(0, kMaxBuildIndex).Length(0, kMaxSkipScenes),
      engine::Field("initialDelay", &InterstitialSettings::initialDelay).Range(0, kMaxInitialDelay),  // seconds
  });
  return table;
}

}  // namespace Velmora::Ads
