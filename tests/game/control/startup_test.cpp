// Start-up of the main scene from what the store holds, and the moves between factories.
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

using Startup = MainSceneFixture;

TEST_F(Startup, AFreshStoreOpensTheFirstFactoryWithItsStartingState) {
  Boot();
  FactoryManager& f = factory();
  EXPECT_EQ(gm().FactoryValue, 0);
  EXPECT_DOUBLE_EQ(f.money, 20);
  ASSERT_EQ(f.EmptySlot.size(), 2u);
  EXPECT_EQ(f.EmptySlot[0], f.Slot[1]);
  EXPECT_EQ(f.EmptySlot[1], f.Slot[2]);
  EXPECT_EQ(f.boxCapacity, 10);
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.n, 1);
  EXPECT_EQ(f.n1, 1);
  EXPECT_EQ(f.StandValue, 0);
  EXPECT_EQ(f.OpCount(), 1) << "the template's starting Operator";
  const EconomySettings& e = *gm().economySettings[0];
  EXPECT_DOUBLE_EQ(f._currentOpPrice, e.opPriceVar);
  EXPECT_DOUBLE_EQ(f._currentUpPrice, e.upgradeVar);
  EXPECT_DOUBLE_EQ(f._currentStandPrice, e.standPriceVar);
  EXPECT_TRUE(TutorialShown());
  EXPECT_FALSE(gm().x4Button->activeSelf());
  EXPECT_FALSE(gm().x2Button->activeSelf());
  EXPECT_EQ(gm().rewardValue, 0);
}

TEST_F(Startup, ASavedLaterFactoryRaisesLastFactoryAndHidesTheTutorial) {
  SeedInt("FactoryValue", 2);
  SeedReached(1);
  SeedFloat("MoneyPer_2", 0);  // the move that unlocked it wrote its income figure
  Boot();
  EXPECT_EQ(gm().FactoryValue, 2);
  EXPECT_EQ(store->GetInt("LastFactory"), 2);
  EXPECT_FALSE(TutorialShown());
  EXPECT_EQ(factory().factoryNum, 2);
  EXPECT_EQ(factory().economy->economySettings, gm().economySettings[2]) << "the holder copies group 2";
  Seconds(0.05);
  EXPECT_EQ(gm().newMapPrice, gm().economySettings[0]->newMapPrice) << "unlock prices always come from group 0";
}

TEST_F(Startup, AFirstVisitOfALaterFactoryKeepsTheMoneyAndStartsItsOwnStateEmpty) {
  SeedFloat("MainMoney", 1500);
  SeedInt("FactoryValue", 1);
  SeedReached(1);
  Boot();
  FactoryManager& f = factory();
  EXPECT_DOUBLE_EQ(f.money, 1500);
  EXPECT_DOUBLE_EQ(gm().money, 1500);
  EXPECT_EQ(f.StandValue, 0);
  EXPECT_EQ(f.boxCapacity, 0);
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.n, 0);
  EXPECT_EQ(f.n1, 0);
  EXPECT_EQ(f.EmptySlot.size(), 2u) << "the empty slots of the built stand";
}

TEST_F(Startup, AFirstVisitTakesThePricesOfTheFallbackKeys) {
  SeedFloat("MainMoney", 1500);
  SeedInt("FactoryValue", 2);
  SeedReached(2);
  SeedFloat("COP_1", 777);
  SeedFloat("CUP_1", 888);
  SeedFloat("CSP_1", 999);
  Boot();
  EXPECT_DOUBLE_EQ(factory()._currentOpPrice, 777);
  EXPECT_DOUBLE_EQ(factory()._currentUpPrice, 888);
  EXPECT_DOUBLE_EQ(factory()._currentStandPrice, 999);
}

TEST_F(Startup, AFirstVisitWithNoPriceKeyAtAllUsesTheEconomysBasePricesInsteadOfZero) {
  SeedFloat("MainMoney", 1500);
  SeedInt("FactoryValue", 3);
  SeedReached(3);
  Boot();
  const EconomySettings& e = *gm().economySettings[3];
  EXPECT_DOUBLE_EQ(factory()._currentOpPrice, e.opPriceVar);
  EXPECT_DOUBLE_EQ(factory()._currentUpPrice, e.upgradeVar);
  EXPECT_DOUBLE_EQ(factory()._currentStandPrice, e.standPriceVar);
  EXPECT_GT(factory()._currentOpPrice, 0);
}

// The last factory would be the nearest index, but opening it would unlock every factory before it.
TEST_F(Startup, ASavedFactoryIndexOutOfRangeOpensTheFurthestFactoryReachedWithOneLogLine) {
  for (const int saved : {9, -1}) {
    SCOPED_TRACE(saved);
    world.reset();
    ResetProcess();
    store->DeleteAll();
    SeedInt("FactoryValue", saved);
    SeedReached(1);
    engine::Log::Capture log;
    Boot();
    EXPECT_EQ(gm().FactoryValue, 1);
    EXPECT_EQ(store->GetInt("FactoryValue"), 1);
    EXPECT_EQ(store->GetInt("LastFactory"), 1) << "factories 2 and 3 stay locked";
    EXPECT_EQ(log.Count("Saved FactoryValue " + std::to_string(saved)), 1u);
  }
}

// Factories are unlocked by paying; one that saved its income was reached, so an unreadable
// furthest factory falls back to it instead of locking what was paid for.
TEST_F(Startup, AnUnreadableFurthestFactoryFallsBackToTheFurthestFactoryWithSavedIncome) {
  // Text stands where a number is expected, so the value can't be read as a factory index.
  store->SetString("LastFactory", "two");
  SeedInt("FactoryValue", 1);
  SeedFloat("MoneyPer_1", 4);
  SeedFloat("MoneyPer_2", 5);
  engine::Log::Capture log;
  Boot();
  // The current factory was readable and stays 1. Only the furthest one is rebuilt, as 2, the
  // highest factory with saved income.
  EXPECT_EQ(gm().FactoryValue, 1);
  EXPECT_EQ(store->GetInt("LastFactory"), 2) << "mended in the store, which the display reads every frame";
  EXPECT_EQ(log.Count("Saved value of LastFactory"), 1u);
}

TEST_F(Startup, InvalidRemoteLevelValuesStillOpenTheFactoryWithTheAuthoredOrderAndOneLogLine) {
  // The array lacks its closing bracket, and the second value is no boolean word that the group
  // accepts.
  Remote("LevelSettings_LevelOrder", "[\"Nowhere\"");
  Remote("LevelSettings_vibrationOn", "yes");
  engine::Log::Capture log;
  Boot();
  ASSERT_NE(gm()._currentFactory, nullptr);
  EXPECT_EQ(gm().levelSettings->LevelOrder.front(), "Workshop");
  EXPECT_TRUE(gm().levelSettings->vibrationOn);
  // Both values of the group are bad, yet only one log line may name it, so the lines are counted
  // by the asset name and not by a message for each field.
  size_t naming = 0;
  for (const auto& line : log.lines())
    if (line.find("LevelSettings") != std::string::npos) ++naming;
  EXPECT_EQ(naming, 1u);
}

TEST_F(Startup, RemoteLevelValuesChooseTheFactoryTemplates) {
  // All four templates are listed, in a new order. Saved index 0 picks the first entry, and
  // factoryNum belongs to the template, not to its place in the list.
  Remote("LevelSettings_LevelOrder", "[\"Foundry\",\"Assembly\",\"Workshop\",\"Megaplant\"]");
  Boot();
  EXPECT_EQ(factory().factoryNum, 2) << "factory 0 is now the Foundry template";
}

// ---- moving between factories --------------------------------------------------------------

struct Switching : MainSceneFixture {
  // Waits out the one-frame delay and the reload, and the new scene's first frame.
  void AfterReload() { Frames(3); }
};

TEST_F(Switching, MovingOnFromTheNewestFactoryChargesItsUnlockPrice) {
  Boot();
  Seconds(0.05);
  // Index 0 holds the price for moving on from factory 0: 1500 less 1000 leaves the 500 checked
  // below.
  gm().newMapPrice[0] = 1000;
  factory().money = 1500;
  gm().FactorySwitch();
  // These checks come before the reload, so the switch itself must have written the money and both
  // factory numbers.
  EXPECT_DOUBLE_EQ(store->GetFloat("MainMoney"), 500);
  EXPECT_EQ(store->GetInt("FactoryValue"), 1);
  EXPECT_EQ(store->GetInt("LastFactory"), 1) << "a crash before the reload must find the paid factory reached";
  AfterReload();
  EXPECT_EQ(gm().FactoryValue, 1);
  EXPECT_EQ(store->GetInt("LastFactory"), 1);
  EXPECT_DOUBLE_EQ(factory().money, 500);
  // A restart has only the store to go by, so the payment must not be charged a second time or
  // lost.
  Restart();
  EXPECT_EQ(gm().FactoryValue, 1);
  EXPECT_NEAR(factory().money, 500, 1e-9);
}

// The floor earns on in the frame the reload waits for; that money must reach the next floor,
// whichever way the player moves and whether the move was paid for.
TEST_F(Switching, MoneyEarnedInTheFrameBeforeTheReloadIsKept) {
  struct Move {
    const char* name;
    int from, last;
    bool forward;
  };
  for (const Move m : {Move{"unlocking", 0, 0, true}, Move{"forward", 0, 1, true}, Move{"back", 1, 1, false}}) {
    SCOPED_TRACE(m.name);
    world.reset();
    ResetProcess();
    store->DeleteAll();
    SeedInt("FactoryValue", m.from);
    SeedReached(m.last);
    SeedFloat("MainMoney", 5000);
    Boot();
    Seconds(0.05);
    gm().newMapPrice[0] = 1000;
    factory().money = 5000;
    m.forward ? gm().FactorySwitch() : gm().FactorySwitchPrevious();
    const double afterMove = factory().money;
    factory().money += 7;  // what workers and idle income pay before the reload
    AfterReload();
    EXPECT_NEAR(factory().money, afterMove + 7, 1e-9);
  }
}

// Every clean stop (the window closed, --seconds reached, a signal, a hidden page) suspends the
// world: the wallet is saved as it is, not as the last product or purchase left it.
TEST_F(Switching, ASuspendSavesTheWalletAsItIs) {
  Boot();
  Seconds(0.05);
  factory().money = 1234.5;
  world->Suspend();
  EXPECT_DOUBLE_EQ(store->GetFloat("MainMoney"), 1234.5);
  Restart();
  EXPECT_NEAR(factory().money, 1234.5, 1e-9);
}

TEST_F(Switching, MovingBackAndForwardAgainChargesNothing) {
  SeedInt("FactoryValue", 2);
  SeedReached(2);
  SeedFloat("MainMoney", 100);
  Boot();
  gm().FactorySwitchPrevious();
  AfterReload();
  EXPECT_EQ(gm().FactoryValue, 1);
  gm().FactorySwitch();
  AfterReload();
  EXPECT_EQ(gm().FactoryValue, 2);
  EXPECT_NEAR(factory().money, 100, 1e-9);
}

TEST_F(Switching, AMoveWhileMoneyIsShortOfTheUnlockPriceDoesNothing) {
  Boot();
  // Gives the unlock prices time to arrive, so the 10 below is compared with a real price.
  Seconds(0.05);
  factory().money = 10;
  gm().FactorySwitch();
  AfterReload();
  EXPECT_EQ(gm().FactoryValue, 0);
  EXPECT_NEAR(factory().money, 10, 1e-9);
}

TEST_F(Switching, NeitherMoveHappensWhileAMergeIsAnimated) {
  SeedInt("FactoryValue", 1);
  SeedReached(2);
  SeedFloat("MainMoney", 100000);
  Boot();
  Place(Tier::Operator, {1, 2});
  factory().Upgrade();
  ASSERT_TRUE(factory().progress && factory().progress2);
  const double savedMoney = store->GetFloat("MainMoney");
  gm().FactorySwitch();
  gm().FactorySwitchPrevious();
  EXPECT_EQ(store->GetInt("FactoryValue"), 1);
  EXPECT_DOUBLE_EQ(store->GetFloat("MainMoney"), savedMoney);
  Frames(3);
  EXPECT_EQ(gm().FactoryValue, 1);
}

TEST_F(Switching, TheLastFactorysNextButtonStaysLockedAndDoesNothing) {
  SeedInt("FactoryValue", 3);
  SeedReached(3);
  SeedFloat("MainMoney", 1e12);
  Boot();
  Frames(2);
  EXPECT_TRUE(gm()._lock->activeSelf());
  EXPECT_FALSE(gm().NextMapButton->enabled());
  gm().FactorySwitch();
  AfterReload();
  EXPECT_EQ(gm().FactoryValue, 3);
  EXPECT_EQ(store->GetInt("FactoryValue"), 3);
}

TEST_F(Switching, ASwitchEndsRunningBoosts) {
  SeedReached(1);
  Boot();
  gm().SpeedReward();
  gm().PaymentReward();
  Frames(1);
  ASSERT_TRUE(OperatorController::fast() && OperatorController::doublePay());
  ASSERT_EQ(GameManager::RewardSpeedMultp(), 2);
  gm().FactorySwitch();
  AfterReload();
  EXPECT_FALSE(OperatorController::fast());
  EXPECT_FALSE(OperatorController::doublePay());
  EXPECT_EQ(GameManager::RewardSpeedMultp(), 1);
  EXPECT_EQ(GameManager::RewardPriceMultp(), 1);
}

TEST_F(Switching, TheFirstSpawnAfterASwitchIsPacedByTheNewScenesSpeed) {
  SeedReached(1);
  Boot();
  gm().SpeedReward();
  Frames(1);
  ASSERT_EQ(GameManager::RewardSpeedMultp(), 2);
  bool reloaded = false;
  const int listener = world->scenes().AddUnloadedListener([&](int, const std::string&) { reloaded = true; });
  gm().FactorySwitch();
  for (int i = 0; i < 10 && !reloaded; ++i) Frames(1);
  world->scenes().RemoveUnloadedListener(listener);
  ASSERT_TRUE(reloaded);
  Frames(1);  // the new scene's first frame: its start-up and the factory's start
  const double started = engine::Time::time();
  const double interval = factory().productSpeed;  // no boost runs in the new scene
  engine::ParticleSystem* spawn = factory().spawnParticle;
  const int played = spawn->playCount;
  for (int i = 0; i < 5 * 60 && spawn->playCount == played; ++i) Frames(1);
  ASSERT_NE(spawn->playCount, played) << "no product came";
  // The first wait is the interval less the fixed 0.1 s step that follows the spawn effect.
  EXPECT_NEAR(engine::Time::time() - started, interval - 0.1, 2.5 / 60);
}

TEST_F(Switching, RestartGameReloadsWithoutSaving) {
  Boot();
  // The amount exists only in the running factory. If the restart saved first, it would come back
  // in place of the 20.
  factory().money = 12345;
  gm().RestartGame();
  AfterReload();
  EXPECT_DOUBLE_EQ(factory().money, 20) << "nothing was saved, so the fresh state again";
}

// ---- what the save proves of the factories reached ---------------------------------------------

// The move that unlocks a factory proves it at once: a kill before the new floor's first save
// still finds the factory paid for and open.
TEST_F(Switching, AnUnlockIsProvenBeforeTheNewFloorFirstSaves) {
  Boot();
  Seconds(0.05);
  gm().newMapPrice[0] = 1000;
  factory().money = 1500;
  gm().FactorySwitch();
  Restart();  // killed before the reload: nothing of the new floor is saved yet
  EXPECT_EQ(gm().FactoryValue, 1);
  EXPECT_EQ(gm().LastFactory(), 1);
  EXPECT_NEAR(factory().money, 500, 1e-9);
}

// A reached factory's idle income far above what its saved workers earn is a damaged entry: it is
// rebuilt from the workers (the second factory's first Operator earns 40 a second).
TEST_F(Startup, AReachedFactorysIncomeFarAboveItsWorkersIsRebuiltFromThem) {
  SeedReached(1);
  SeedFloat("MainMoney", 100);
  SeedFloat("MoneyPer_1", 1e9);
  engine::Log::Capture log;
  Boot();
  EXPECT_DOUBLE_EQ(gm().MoneyPer[1], 40);
  EXPECT_EQ(log.Count("Saved value of MoneyPer_1 (1000000000) is beyond what the floor's workers earn; using 40"), 1u);
}

// A level order that the checks accept may put any floor at any place: the floor keeps its own
// keys, its own economy group and its own price rules, so its ledger goes on where it stood.
TEST_F(Switching, AReorderedLevelOrderKeepsEachFloorsLedger) {
  Boot();
  BuyStandAndWorkers(4);
  gm().Upgrade();
  SettlePurchases();
  const int n = factory().n, n1 = factory().n1;
  const double op = factory()._currentOpPrice, up = factory()._currentUpPrice, stand = factory()._currentStandPrice;
  gm().newMapPrice[0] = 1000;
  factory().money = 1e6;
  gm().FactorySwitch();
  AfterReload();
  ASSERT_EQ(factory().factoryNum, 1);
  gm().AddOperator();
  SettlePurchases();
  const double assemblyOp = factory()._currentOpPrice;
  world.reset();
  ResetProcess();
  Remote("LevelSettings_LevelOrder", R"(["Assembly","Workshop","Foundry","Megaplant"])");
  Boot();
  // Place 1 now holds the first floor, with its own counters, prices and group.
  ASSERT_EQ(gm().FactoryValue, 1);
  ASSERT_EQ(factory().factoryNum, 0);
  EXPECT_EQ(factory().economy->economySettings->name, "EconomySettings0");
  EXPECT_EQ(factory().n, n);
  EXPECT_EQ(factory().n1, n1);
  EXPECT_DOUBLE_EQ(factory()._currentOpPrice, op);
  EXPECT_DOUBLE_EQ(factory()._currentUpPrice, up);
  EXPECT_DOUBLE_EQ(factory()._currentStandPrice, stand);
  gm().AddOperator();
  SettlePurchases();
  EXPECT_DOUBLE_EQ(factory()._currentOpPrice,
                   factory().economy->opVar1 + static_cast<double>(factory().n) * factory().economy->opVar2)
      << "the first floor's own rule";
  // And place 0 the second floor, as the player left it.
  gm().FactorySwitchPrevious();
  AfterReload();
  ASSERT_EQ(factory().factoryNum, 1);
  EXPECT_EQ(factory().economy->economySettings->name, "EconomySettings1");
  EXPECT_DOUBLE_EQ(factory()._currentOpPrice, assemblyOp);
}

}  // namespace
}  // namespace gametest
