// The load's cross-checks. A save holds most of a floor twice: the purchase counters and the
// prices that follow from them, the stands and the slots on them, the workers and the purchases
// that put them there. One damaged or hand-edited entry is outvoted by the entries that agree
// (with one log line), and where no two agree the load never takes the cheaper side: nothing the
// save proves is taken away, and nothing it does not prove is given.
#include <algorithm>
#include <initializer_list>

#include "game/factory/EconomySettings.h"
#include "game/factory/FactoryManager.h"
#include "game/factory/FloorHost.h"
#include "game/factory/MoneyText.h"
#include "game/factory/SavedAmount.h"
#include "game/line/Limits.h"
#include "game/line/SlotManager.h"
#include "game/line/StandManager.h"

namespace {
// Far beyond any floor's purchases of one kind (28 slots of the top tier are 6,804 workers), and
// a bound on how far a price is looked up its ladder.
constexpr int kMostPurchases = 100000;

// A saved counter the floor can have, or none.
std::optional<int> Counter(const SavedEntry& e, int most) {
  if (!e.readable || e.value < 0 || e.value > most) return std::nullopt;
  return static_cast<int>(e.value);
}

// The saved value of a settled entry was not taken: says so in one line (the store has already
// named an entry it cannot read).
void Overruled(const std::string& key, const SavedEntry& e, int used) {
  if (!e.present || (e.readable && e.value == used)) return;
  if (!e.readable)
    engine::Log::Warn(key + " is settled by the rest of the save: " + std::to_string(used));
  else
    engine::Log::Warn("Saved value of " + key + " (" + std::to_string(static_cast<int64_t>(e.value)) +
                      ") disagrees with the rest of the save; using " + std::to_string(used));
}

int Granted(const char* prefix, int factoryNum, int most) {
  return std::clamp(engine::PlayerPrefs::GetInt(prefix + std::to_string(factoryNum), 0), 0, most);
}

// Of the witnesses of one count, the value two of them agree on; where none agree, the highest one
// there is (a count of purchases only ever grows the prices); none when no witness is there.
std::optional<int> Agreed(std::initializer_list<std::optional<int>> witnesses) {
  std::optional<int> highest;
  for (auto a = witnesses.begin(); a != witnesses.end(); ++a) {
    if (!*a) continue;
    for (auto b = a + 1; b != witnesses.end(); ++b)
      if (*b && **a == **b) return *a;
    highest = std::max(highest.value_or(**a), **a);
  }
  return highest;
}

std::optional<int> Minus(std::optional<int> v, int start) {
  if (!v || *v < start) return std::nullopt;
  return *v - start;
}

// The price that paid purchases lead to, or the saved one when it is that price already.
double Settled(const std::string& key, std::optional<double> saved, double rebuilt) {
  if (saved && SamePrice(*saved, rebuilt)) return *saved;
  const SavedEntry e = ReadSavedFloat(key);
  if (e.present && !e.readable)
    engine::Log::Warn(key + " is rebuilt from the floor's purchases: " + DefaultDecimalText(rebuilt));
  else if (e.present)
    engine::Log::Warn("Saved value of " + key + " (" + DefaultDecimalText(e.value) +
                      ") does not follow from the floor's purchases; using " + DefaultDecimalText(rebuilt));
  return rebuilt;
}
}  // namespace

PriceLadder FactoryManager::Ladder() const {
  const EconomyValues& e = Settings();
  return {.firstFactoryRules = factoryNum < 1 || factoryNum > 3,
          .opBase = e.opPriceVar,
          .upBase = e.upgradeVar,
          .standBase = e.standPriceVar,
          .opVar1 = e.opVar1,
          .opVar2 = e.opVar2,
          .upVar1 = e.upVar1,
          .upVar2 = e.upVar2,
          .z1 = z1,
          .yuzdeOp = e.yuzdeOp,
          .yuzdeMerge = e.yuzdeMerge,
          .yuzdeStand = e.yuzdeStand};
}

// A new game opens the first place of the level order: that floor's counters start at 1.
int FactoryManager::StartCounter() const { return gameManager && gameManager->FactoryIndex() > 0 ? 0 : 1; }

void FactoryManager::ProveStands(const PriceLadder& ladder, std::optional<double> savedPrice) {
  const int last = std::max(static_cast<int>(Stand.size()) - 1, 0);
  // A slot key is written only for a slot of a built stand: the slots prove the stands up to theirs.
  const int proven = FurthestStandWithSavedSlots();
  const int granted = Granted(kGrantedStandsKey, factoryNum, last);
  // -1: the price is on no step of the ladder.
  const int paidByPrice = savedPrice ? ladder.StandPaidFor(*savedPrice, last).value_or(-1) : -1;
  const SavedEntry savedEntry = ReadSavedInt(_keyStandValue);
  const int counted = Counter(savedEntry, last).value_or(-1);
  const int priced = paidByPrice < 0 ? -1 : paidByPrice + granted;
  auto allowed = [&](int v) { return v >= proven && v <= last; };
  if (counted >= 0 && (priced < 0 || counted == priced))
    StandValue = counted;  // not outvoted: a slot key beyond the count alone is the damaged entry
  else if (counted >= 0 && (allowed(counted) || allowed(priced)))
    // The count and the price differ: of those the slots allow, the lower one, which neither
    // grants a stand nor empties a slot.
    StandValue = allowed(counted) && allowed(priced) ? std::min(counted, priced) : allowed(counted) ? counted : priced;
  else
    StandValue = std::clamp(std::max(priced, proven), 0, last);
  if (!savedEntry.present && StandValue > 0)
    engine::Log::Warn("Saved value of " + _keyStandValue + " is missing; using " + std::to_string(StandValue));
  Overruled(_keyStandValue, savedEntry, StandValue);
  // A price that names fewer paid stands than were built is rebuilt; one that names more (grants
  // that were not made) is kept, as it only costs the player.
  const int paid = std::max({StandValue - granted, paidByPrice, 0});
  _currentStandPrice = Settled(Settings()._keyCurrentStandPrice, savedPrice, ladder.StandAfter(paid));
}

int64_t FactoryManager::FloorWorth(int64_t* workers) const {
  // A merge turns three workers of a tier into one of the next: a worker of pay index k is worth
  // 3^k Operators, and the floor's worth only grows by the workers bought.
  int64_t worth = 0, count = 0;
  for (const SlotManager* slot : Slot) {
    const std::optional<Tier> tier = slot ? TierFromSlotCode(slot->type) : std::nullopt;
    if (!tier || *tier == Tier::None || !slot->gameObject().activeInHierarchy()) continue;
    int64_t w = 1;
    for (int k = 0; k < PayIndex(*tier); ++k) w *= 3;
    worth += w;
    ++count;
  }
  if (workers) *workers = count;
  return worth;
}

void FactoryManager::ProveCounters(const PriceLadder& ladder, const FoundPrices& prices) {
  const SavedEntry savedN = ReadSavedInt(_keyN), savedN1 = ReadSavedInt(_keyN1);
  // A new game starts its first floor's counters at 1 and a floor first opened later at 0; a
  // reordered level order may have moved the floor since, so a counter and its price that agree
  // under the other start tell which one the floor had.
  auto agreeing = [&](int s) {
    const std::optional<int> n = Minus(Counter(savedN, kCountMax), s), n1 = Minus(Counter(savedN1, kCountMax), s);
    return int{n && prices.op && ladder.OpPaidFor(*prices.op, s, kMostPurchases) == n} +
           int{n1 && prices.up && ladder.UpPaidFor(*prices.up, s, kMostPurchases) == n1};
  };
  const int preferred = StartCounter();
  const int start = agreeing(1 - preferred) > agreeing(preferred) ? 1 - preferred : preferred;
  int64_t workers = 0;
  const int64_t worth = FloorWorth(&workers);
  // Every floor starts with one Operator; every other Operator's worth was bought or granted.
  const int64_t bought = worth - 1 - Granted(kGrantedWorkersKey, factoryNum, kMostPurchases);
  const int64_t merged = (worth - workers) / 2 - Granted(kGrantedMergesKey, factoryNum, kMostPurchases);
  auto count = [](int64_t v) {
    return v >= 0 && v <= kMostPurchases ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
  };

  const std::optional<int> op =
      Agreed({Minus(Counter(savedN, kCountMax), start),
              prices.op ? ladder.OpPaidFor(*prices.op, start, kMostPurchases) : std::nullopt, count(bought)});
  const std::optional<int> up =
      Agreed({Minus(Counter(savedN1, kCountMax), start),
              prices.up ? ladder.UpPaidFor(*prices.up, start, kMostPurchases) : std::nullopt, count(merged)});
  n = AddCount(start, op.value_or(0));
  n1 = AddCount(start, up.value_or(0));
  Overruled(_keyN, savedN, n);
  Overruled(_keyN1, savedN1, n1);
  _currentOpPrice = Settled(Settings()._keyCurrentOpPrice, prices.op, ladder.OpAfter(start, op.value_or(0)));
  _currentUpPrice = Settled(Settings()._keyCurrentUpPrice, prices.up, ladder.UpAfter(start, up.value_or(0)));
}
