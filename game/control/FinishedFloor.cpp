/*
 * Fills a store with preset progress for one factory, then commits once after the last key.
 */
#include "game/control/FinishedFloor.h"

#include <string>

void SeedFinishedFloor(engine::PreferenceStore& store) {
  constexpr int kFactory = 3;
  constexpr int kSlotsPerStand[] = {3, 4, 6, 7, 8};
  store.SetInt("FactoryValue", kFactory);
  store.SetInt("LastFactory", kFactory);
  store.SetInt("StandValue_3", 4);
  store.SetFloat("MainMoney", 1e9);
  // Slot codes run from 1 to 6: S4_7_3 gets 1 + 11 % 6 = 6.
  for (int stand = 0; stand < 5; ++stand)
    for (int slot = 0; slot < kSlotsPerStand[stand]; ++slot)
      store.SetInt("S" + std::to_string(stand) + "_" + std::to_string(slot) + "_" + std::to_string(kFactory),
                   1 + (stand + slot) % 6);
  store.CommitFrame();
}
