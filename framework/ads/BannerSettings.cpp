// The field table of the banner group.
#include "framework/ads/BannerSettings.h"

namespace Velmora::Ads {

const engine::FieldTable& BannerSettings::Fields() const {
  static const engine::FieldTable table({engine::Field("disabled", &BannerSettings::disabled)});
  return table;
}

}  // namespace Velmora::Ads
