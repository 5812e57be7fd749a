// The level group: which factory templates are played in which order, and whether taps on the
// line vibrate the device. Its fields can be overridden remotely under "<asset name>_<field>".
#pragma once

#include <string>
#include <vector>

#include "framework/remoteconfig/VariableGroup.h"
#include "game/line/LineContext.h"

class LevelSettings : public Velmora::GameOps::VariableGroup, public VibrationSwitch {
 public:
  const engine::FieldTable& Fields() const override;
  bool VibrationOn() const override { return vibrationOn; }

  std::vector<std::string> LevelOrder;  // template names; element i is factory i ("Levels/" + name)
  bool vibrationOn = true;              // taps on the line vibrate the device
};
