// The alternate floor's income: every frame the line's earnings move to the floor's money.
#include "game/factory/FloorEarnings.h"

#include "game/factory/FactoryManager.h"
#include "game/factory/FactoryManagerV2.h"
#include "game/line/Limits.h"

void FloorEarnings::Update() {
  if (!source || !target || source->money == 0) return;
  target->money = AddMoney(target->money, source->money);
  source->money = 0;
}

void FloorEarnings::VisitRefs(engine::CloneMap& map) {
  map(source);
  map(target);
}
