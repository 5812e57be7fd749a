// The remotely switchable banner group: one switch that keeps the banner from being created or
// shown.
#pragma once

#include "framework/remoteconfig/VariableGroup.h"

namespace Velmora::Ads {

class BannerSettings : public GameOps::VariableGroup {
 public:
  bool disabled = false;  // no banner is created or shown

  const engine::FieldTable& Fields() const override;
};

}  // namespace Velmora::Ads
