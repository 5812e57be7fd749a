// The level group: which factory templates are played in which order, and whether taps on the
// line vibrate the device. Its fields can be overridden remotely under "<asset name>_<field>".
#pragma once

#include <string>
#include <vector>

#include "framework/remoteconfig/VariableGroup.h"
#include "game/line/LineContext.h"

class LevelSettings : public Velmora::GameOps::VariableGroup, public VibrationSwitch {
 public:
  LevelSettings();
  // The field table checks values against this asset's own content: not to be copied.
  LevelSettings(const LevelSettings&) = delete;
  LevelSettings& operator=(const LevelSettings&) = delete;

  const engine::FieldTable& Fields() const override { return fields_; }
  // Records how many factories the content orders: a remote order may reorder them, not add or drop one.
  void OnEnable() override { contentFactories_ = LevelOrder.size(); }
  bool VibrationOn() const override { return vibrationOn; }

  std::vector<std::string> LevelOrder;  // template names; element i is factory i ("Levels/" + name)
  bool vibrationOn = true;              // taps on the line vibrate the device

 private:
  bool OrderAccepted(const engine::Json& order, std::string& why) const;

  size_t contentFactories_ = 0;  // LevelOrder's length as the content gives it; 0 until loaded
  engine::FieldTable fields_;
};
