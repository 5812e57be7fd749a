// A played floor saved to a real preference file, then one saved entry damaged at a time (wrong
// kinds, text in numbers, huge and negative counters, INT_MAX, missing keys): the game starts on
// the same floor, only the damaged value falls back or is clamped, with one log line naming it,
// and a restart after playing on keeps the floor.
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>

#include <unistd.h>

#include "game/line/Limits.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "tests/game/MainSceneFixture.h"
#include "tests/platform/engine/prefs_fixture.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

// What a player sees of a factory and pays for next.
struct Floor {
  int factory = 0;
  int stands = 0;
  std::array<std::vector<int>, kMaxTiers> tiers;  // by pay index: the slots of each tier, in list order
  std::vector<int> empty;                         // the free slots, in order
  double money = 0, op = 0, up = 0, stand = 0;
  int n = 0, n1 = 0, boxCapacity = 0, x = 0;
  int last = 0;                // the furthest factory unlocked
  std::vector<double> income;  // the other factories' idle income, by factory number
  bool operator==(const Floor&) const = default;
};

std::ostream& operator<<(std::ostream& out, const std::vector<int>& v) {
  out << "[";
  for (size_t i = 0; i < v.size(); ++i) out << (i ? " " : "") << v[i];
  return out << "]";
}

void PrintTo(const Floor& f, std::ostream* out) {
  *out << "factory " << f.factory << ", stands 0.." << f.stands << ", tiers";
  for (const auto& t : f.tiers) *out << " " << t;
  *out << ", empty " << f.empty << ", money " << f.money << ", prices " << f.op << "/" << f.up << "/" << f.stand
       << ", n " << f.n << ", n1 " << f.n1 << ", box " << f.boxCapacity << " step " << f.x << ", unlocked 0.." << f.last
       << ", income";
  for (double v : f.income) *out << " " << v;
}

Floor FloorOf(const GameManager& gm, FactoryManager& f) {
  Floor out;
  out.factory = gm.FactoryValue;
  out.stands = f.StandValue;
  for (Tier t : WorkerTiers())
    for (const SlotManager* s : f.Of(t).slots) out.tiers[static_cast<size_t>(PayIndex(t))].push_back(s->hierarchy);
  for (const SlotManager* s : f.EmptySlot) out.empty.push_back(s->hierarchy);
  out.money = f.money;
  out.op = f._currentOpPrice;
  out.up = f._currentUpPrice;
  out.stand = f._currentStandPrice;
  out.n = f.n;
  out.n1 = f.n1;
  out.boxCapacity = f.boxCapacity;
  out.x = f.x;
  out.last = gm.LastFactory();
  out.income = gm.MoneyPer;
  out.income.at(static_cast<size_t>(f.factoryNum)) = 0;  // the open floor reckons its own afresh
  return out;
}

// One damaged entry: the SQL that damages it, how the floor it loads differs from the saved one,
// and the key the one log line names (nullptr: the start is quiet).
struct Fault {
  const char* name;
  std::string sql;
  std::function<void(Floor&, const FactoryManager&)> expect;
  const char* namedKey;
};

std::string Set(const std::string& key, const std::string& kind, const std::string& value) {
  return "INSERT OR REPLACE INTO prefs VALUES ('" + key + "', " + kind + ", " + value + ")";
}
std::string Value(const std::string& key, const std::string& value) { return Set(key, "0", value); }
std::string Delete(const std::string& key) { return "DELETE FROM prefs WHERE key = '" + key + "'"; }

const auto kKept = [](Floor&, const FactoryManager&) {};
void Freed(Floor& f, Tier tier, int slot) {
  auto& list = f.tiers[static_cast<size_t>(PayIndex(tier))];
  list.erase(std::remove(list.begin(), list.end(), slot), list.end());
  f.empty.insert(std::upper_bound(f.empty.begin() + 1, f.empty.end(), slot), slot);  // after the woken slot 0
}

// The saved floor (built by SaveFaults::SaveAFloor): stands 0 and 1, Operators on slots 3 and 4,
// a Machine on slot 2 (keys "S1_0_0", "S1_1_0", "S0_2_0"), slots 0, 1 and 5 to 7 free.
const Fault kFaults[] = {
    // the money
    {"MoneyAsText", Set("MainMoney", "1", "'lots'"), kKept, "MainMoney"},
    {"MoneyOfAnUnknownKind", "UPDATE prefs SET kind = 7 WHERE key = 'MainMoney'", kKept, "MainMoney"},
    {"MoneyAsAnInteger", "UPDATE prefs SET kind = 0, value = CAST(value AS INTEGER) WHERE key = 'MainMoney'", kKept,
     "MainMoney"},
    {"MoneyNotANumber", Set("MainMoney", "1", "NULL"), kKept, "MainMoney"},
    {"MoneyNegative", Set("MainMoney", "1", "-5.0"), kKept, "MainMoney"},
    {"MoneyBeyondTheLargestAmount", Set("MainMoney", "1", "1e300"), kKept, "MainMoney"},
    {"MoneyMissing", Delete("MainMoney"), kKept, "MainMoney"},
    // the purchase counters
    // the purchase counters: each is proven by the price it led to and by the workers on the floor
    {"CounterAsText", Value("N_0", "'ten'"), kKept, "N_0"},
    {"CounterOfTheTextKind", Set("N_0", "2", "'5'"), kKept, "N_0"},
    {"CounterNegative", Value("N_0", "-10"), kKept, "N_0"},
    {"CounterAtIntMax", Value("N_0", "2147483647"), kKept, "N_0"},
    {"CounterBeyondTheIntRange", Value("N1_0", "99999999999"), kKept, "N1_0"},
    {"CounterAsAFloat", "UPDATE prefs SET kind = 1, value = value + 0.0 WHERE key = 'N1_0'", kKept, "N1_0"},
    {"CounterMissing", Delete("N_0"), kKept, nullptr},
    {"CounterLoweredToCheapenWorkers", Value("N_0", "1"), kKept, "N_0"},
    {"CounterRaised", Value("N1_0", "40"), kKept, "N1_0"},
    // the stand count
    // the stand count: proven by the slots on the stands and by the stand price
    {"StandCountBeyondTheIntRange", Value("StandValue_0", "99999999999"), kKept, "StandValue_0"},
    {"StandCountBeyondTheTemplate", Value("StandValue_0", "9"), kKept, "StandValue_0"},
    {"StandCountInRangeGrantingAStand", Value("StandValue_0", "2"), kKept, "StandValue_0"},
    {"StandCountInRangeEmptyingAStand", Value("StandValue_0", "0"), kKept, "StandValue_0"},
    {"StandCountNegative", Value("StandValue_0", "-3"), kKept, "StandValue_0"},
    {"StandCountAsText", Value("StandValue_0", "'two'"), kKept, "StandValue_0"},
    {"StandCountMissing", Delete("StandValue_0"), kKept, "StandValue_0"},
    // the box
    {"BoxCapacityAtIntMax", Value("BoxCapacity", "2147483647"), [](Floor& f, auto&) { f.boxCapacity = kCountMax; },
     "BoxCapacity"},
    {"BoxCapacityNegative", Value("BoxCapacity", "-50"), [](Floor& f, auto&) { f.boxCapacity = 0; }, "BoxCapacity"},
    {"BoxStepAsText", Value("X", "'x'"), [](Floor& f, auto&) { f.x = 0; }, "X"},
    // the slots
    {"SlotCodeAboveTheTopTier", Value("S0_2_0", "9"), [](Floor& f, auto&) { Freed(f, Tier::Machine, 2); }, "S0_2_0"},
    {"SlotCodeNegative", Value("S1_0_0", "-1"), [](Floor& f, auto&) { Freed(f, Tier::Operator, 3); }, "S1_0_0"},
    {"SlotOfAnUnknownKind", "UPDATE prefs SET kind = 7 WHERE key = 'S1_1_0'",
     [](Floor& f, auto&) { Freed(f, Tier::Operator, 4); }, "S1_1_0"},
    {"SlotMissing", Delete("S1_1_0"), [](Floor& f, auto&) { Freed(f, Tier::Operator, 4); }, nullptr},
    {"SlotOnAStandNotBuilt", Value("S2_0_0", "1"), kKept, "S2_0_0"},
    // the prices
    // the prices: each is rebuilt from the counters that led to it
    {"PriceAsText", Set("OpPrice_0", "1", "'cheap'"), kKept, "OpPrice_0"},
    {"PriceBeyondTheLargestAmount", Set("StandPrice_0", "1", "1e300"), kKept, "StandPrice_0"},
    {"PriceMissing", Delete("UpPrice_0"), kKept, nullptr},
    {"PriceZero", Set("OpPrice_0", "1", "0.0"), kKept, "OpPrice_0"},
    {"PriceTiny", Set("OpPrice_0", "1", "1e-300"), kKept, "OpPrice_0"},
    {"PriceNegative", Set("UpPrice_0", "1", "-70.0"), kKept, "UpPrice_0"},
    {"PriceLoweredToTheFirstStep", Set("StandPrice_0", "1", "150.0"), kKept, "StandPrice_0"},
    {"PriceOffTheLadder", Set("OpPrice_0", "1", "39.0"), kKept, "OpPrice_0"},
    // the factory indexes
    {"FactoryIndexAsText", Value("FactoryValue", "'one'"), kKept, "FactoryValue"},
    {"FactoryIndexBeyondTheFurthestReached", Value("FactoryValue", "9"), kKept, "FactoryValue"},
    {"FurthestFactoryAsText", Value("LastFactory", "'far'"), kKept, "LastFactory"},
    {"FurthestFactoryNegative", Value("LastFactory", "-3"), kKept, "LastFactory"},
    // factories the save holds nothing of stay locked, and bring in no income
    {"FurthestFactoryBeyondTheSave", Value("LastFactory", "3"), kKept, "LastFactory"},
    {"FurthestFactoryBeyondTheLevelOrder", Value("LastFactory", "9"), kKept, "LastFactory"},
    {"FactoryIndexOfAFactoryNotReached", Value("FactoryValue", "2"), kKept, "FactoryValue"},
    {"IncomeOfAFactoryNotReached", Set("MoneyPer_2", "1", "1000000.0"), kKept, "MoneyPer_2"},
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

struct SaveFaults : MainSceneFixture, ::testing::WithParamInterface<Fault> {
  fs::path folder = fs::temp_directory_path() / ("save-faults-" + std::to_string(getpid()) + "-" + Name());
  fs::path file = folder / "prefs.db";
  fs::path good = folder / "good.db";

  static std::string Name() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
  }
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    Close();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  void OpenFile() { store = engine::SqlitePreferenceStore::Open(file.string()); }
  // Ends the run and closes the file, so that everything committed is in the main file.
  void Close() {
    world.reset();
    ResetProcess();
    store.reset();
  }

  // Plays a small floor on a fresh file, saves it with a known amount of money, and keeps a copy
  // of the file. Returns the floor that a start on the copy shows.
  Floor SaveAFloor() {
    OpenFile();
    Boot();
    BuyStandAndWorkers(4);
    gm().Upgrade();
    SettlePurchases();
    factory().money = 12345;
    factory().Save();
    EXPECT_TRUE(store->CommitFrame());
    Restart();
    const Floor floor = FloorOf(gm(), factory());
    Close();
    fs::copy_file(file, good, fs::copy_options::overwrite_existing);
    return floor;
  }
  void StartOnTheGoodSaveWith(const std::string& sql) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
    fs::copy_file(good, file);
    prefstest::ExecuteOn(file, sql);
    OpenFile();
    Boot();
  }
};

size_t SavedLines(const engine::Log::Capture& log) { return log.Count("Saved "); }

TEST_P(SaveFaults, OneDamagedEntryFallsBackAloneAndTheFloorIsKept) {
  const Floor saved = SaveAFloor();
  ASSERT_EQ(saved.stands, 1);
  ASSERT_EQ(saved.tiers[0], (std::vector<int>{3, 4}));
  ASSERT_EQ(saved.tiers[1], (std::vector<int>{2}));
  ASSERT_EQ(saved.empty, (std::vector<int>{0, 1, 5, 6, 7}));
  ASSERT_EQ(saved.money, 12345);

  engine::Log::Capture log;
  StartOnTheGoodSaveWith(GetParam().sql);
  Floor expected = saved;
  GetParam().expect(expected, factory());
  EXPECT_EQ(FloorOf(gm(), factory()), expected);
  if (const char* key = GetParam().namedKey) {
    ASSERT_EQ(SavedLines(log), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.Count(std::string(" ") + key + " "), 1u) << ::testing::PrintToString(log.lines());
  } else {
    EXPECT_EQ(SavedLines(log), 0u) << ::testing::PrintToString(log.lines());
  }

  // Playing on saves a mended floor; the next start finds it again and lost nothing.
  Seconds(3);
  EXPECT_TRUE(std::isfinite(factory().money));
  Close();
  OpenFile();
  Boot();
  Floor after = FloorOf(gm(), factory());
  EXPECT_GE(after.money, expected.money);
  EXPECT_LE(after.money, kMoneyMax);
  after.money = expected.money;
  EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Entries, SaveFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
