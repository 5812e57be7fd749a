// Field table of the level group, in declaration order.
#include "game/control/LevelSettings.h"

const engine::FieldTable& LevelSettings::Fields() const {
  static const engine::FieldTable table({
      engine::Field("LevelOrder", &LevelSettings::LevelOrder),
      engine::Field("vibrationOn", &LevelSettings::vibrationOn),
  });
  return table;
}
