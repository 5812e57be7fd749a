/*
 * Each frame the floor's money and prices go through Show, which rewrites a text only when its
 * ShownValue reports a change; without a floor nothing is written.
 */
#include "game/factory/AlterFloorLabels.h"

#include <cmath>
#include <limits>

#include "game/factory/FactoryManager.h"
#include "game/factory/FactoryManagerV2.h"
#include "platform/engine/CloneMap.h"

namespace {
// "MAX" is remembered as a value no price takes.
constexpr double kMax = -std::numeric_limits<double>::infinity();

void Show(engine::Text* text, ShownValue& shown, double value) {
  if (!text || !shown.Changed(value)) return;
  text->text = value == kMax ? "MAX" : FactoryManager::PriceLabel(value);
}
}  // namespace

void AlterFloorLabels::Update() {
  if (!floor) return;
  const FactoryManagerV2& f = *floor;
  // Cutting the fraction first means money going from 12.3 to 12.9 stays 12 and causes no rewrite.
  Show(money, money_, std::trunc(f.money));
  Show(opPrice, op_, f.EmptySlot.empty() ? kMax : f._currentOpPrice);
  Show(upPrice, up_, f._currentUpPrice);
  Show(standPrice, stand_, f.StandValue >= static_cast<int>(f.Stand.size()) - 1 ? kMax : f._currentStandPrice);
}

void AlterFloorLabels::VisitRefs(engine::CloneMap& map) {
  map(floor);
  map(money);
  map(opPrice);
  map(upPrice);
  map(standPrice);
}
