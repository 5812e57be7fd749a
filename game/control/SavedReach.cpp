/*
 * Checks a claimed level and the saved incomes against the preference entries that the floors
 * leave behind. FloorAt turns a place in the level order into a floor template and its economy
 * group, and the other functions take their preference keys from those two. ProvenReach and
 * ProvenIncome only read the store, while MarkReached writes the entry that ProvenReach later
 * accepts. The reach has to be known before ProvenIncome is called, since it decides which figures
 * count.
 */
#include "game/control/SavedReach.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/control/LevelSettings.h"
#include "game/factory/EconomyManager.h"
#include "game/factory/EconomySettings.h"
#include "game/factory/FactoryManager.h"
#include "game/factory/MoneyText.h"
#include "game/factory/SavedAmount.h"
#include "game/line/SlotManager.h"
#include "game/line/Tier.h"
#include "platform/engine.h"

namespace saved_reach {
namespace {
// A saved figure within what the workers earn is kept: a save in the middle of a purchase may
// count workers a frame apart from the slots, and remote values may have changed the pay since.
constexpr double kIncomeSlack = 2;

// What the floor's saved workers earn a second, by its group's pay per tier.
double SavedWorkersEarn(const PlacedFloor& p) {
  double sum = 0;
  for (const SlotManager* slot : p.floor->Slot) {
    if (!slot) continue;
    // A slot without a saved entry counts with the template's own type.
    const int code = engine::PlayerPrefs::GetInt(slot->SavedKey(p.number), slot->type);
    const std::optional<Tier> tier = TierFromSlotCode(code);
    if (!tier || *tier == Tier::None) continue;
    const size_t k = static_cast<size_t>(PayIndex(*tier));
    // The bound also drops a negative index, which the cast has turned into a huge one.
    if (k < p.group->payment.size()) sum += p.group->payment[k];
  }
  return sum;
}

// Presence alone counts, whatever the value, so a stored 0 is proof too.
bool LeftEntries(const PlacedFloor& p) {
  const FactoryManager& f = *p.floor;
  for (const std::string* key : {&f._keyMoney, &f._keyN, &f._keyN1, &f._keyStandValue, &p.group->_keyMoneyPer})
    if (!key->empty() && engine::PlayerPrefs::HasKey(*key)) return true;
  return false;
}
}  // namespace

// Callers test only floor for null: it is set together with a non-null group and a number that is
// a valid index into the groups.
PlacedFloor FloorAt(LevelSettings& level, int place) {
  if (place < 0 || place >= static_cast<int>(level.LevelOrder.size())) return {};
  const engine::GameObject* templ = nullptr;
  try {
    templ = engine::Resources::Load("Levels/" + level.LevelOrder[static_cast<size_t>(place)]);
  } catch (const engine::ContentError&) {
    return {};
  }
  const FactoryManager* floor = templ ? templ->GetComponent<FactoryManager>() : nullptr;
  if (!floor || !floor->economy) return {};
  const std::vector<EconomySettings*>& groups = floor->economy->EconomySettings;
  const int number = floor->factoryNum;
  if (number < 0 || number >= static_cast<int>(groups.size()) || !groups[static_cast<size_t>(number)]) return {};
  return {floor, groups[static_cast<size_t>(number)], number};
}

int ProvenReach(LevelSettings& level, int claimed) {
  // Place 0 is returned unchecked, and a claim past the end of the order just walks down through
  // empty floors.
  for (int place = claimed; place > 0; --place)
    if (const PlacedFloor p = FloorAt(level, place); p.floor && LeftEntries(p)) return place;
  return 0;
}

void MarkReached(LevelSettings& level, int place) {
  const PlacedFloor p = FloorAt(level, place);
  // An existing figure is left alone, so marking a floor again does not wipe its income.
  if (p.floor && !p.group->_keyMoneyPer.empty() && !engine::PlayerPrefs::HasKey(p.group->_keyMoneyPer))
    engine::PlayerPrefs::SetFloat(p.group->_keyMoneyPer, 0);
}

std::vector<double> ProvenIncome(LevelSettings& level, int reach, int open, size_t count) {
  std::vector<double> income(count, 0);
  for (int place = 0; place < static_cast<int>(level.LevelOrder.size()); ++place) {
    const PlacedFloor p = FloorAt(level, place);
    // Results are indexed by factory number, not by place; FloorAt has already ruled out negative
    // numbers.
    if (!p.floor || static_cast<size_t>(p.number) >= count) continue;
    const std::string& key = p.group->_keyMoneyPer;
    if (key.empty() || !engine::PlayerPrefs::HasKey(key)) continue;
    if (place > reach) {
      engine::Log::Warn("Saved value of " + key + " is the income of a factory not reached yet; not counted");
      continue;
    }
    const double saved = SavedAmount(key, 0);
    double& figure = income[static_cast<size_t>(p.number)];
    figure = saved;
    const double earn = place == open ? saved : SavedWorkersEarn(p);
    // With workers earning 20, a saved 40 stays and 50 becomes 20; with no earning workers, any
    // positive figure drops to 0.
    if (place != open && saved > kIncomeSlack * earn) {
      engine::Log::Warn("Saved value of " + key + " (" + DefaultDecimalText(saved) +
                        ") is beyond what the floor's workers earn; using " + DefaultDecimalText(earn));
      figure = earn;
    }
  }
  return income;
}

}  // namespace saved_reach
