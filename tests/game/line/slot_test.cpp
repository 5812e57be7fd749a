// Slots restoring their tier while the factory is made, their per-factory keys and child
// layouts; workers' animation names and money effects.
#include "game/control/FactoryTemplateBuilder.h"
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

// A factory template made live on its own, without a game controller: only the waking steps run.
struct SlotWake : ::testing::Test {
  std::unique_ptr<engine::World> world;
  FactoryManager* factory = nullptr;

  // ResetProcess clears process-wide state before the world is made, and Register runs before the
  // first Make, which loads a template by name.
  SlotWake() {
    ResetProcess();
    world = std::make_unique<engine::World>();
    FactoryTemplateBuilder::Register();
  }
  ~SlotWake() override {
    world.reset();
    ResetProcess();
  }
  // A failed ASSERT_NE returns from Make alone, not from the calling test, and leaves factory as
  // it was. A second Make adds another factory to the same world, and factory then points to the
  // newer one.
  void Make(const std::string& name) {
    engine::GameObject* t = engine::Resources::Load("Levels/" + name);
    ASSERT_NE(t, nullptr);
    factory = world->Instantiate(*t).GetComponent<FactoryManager>();
  }
  // Call it before Make: a slot reads its key while the template is instantiated, so a later write
  // would not change the slot's tier.
  void Store(const std::string& key, int v) { world->prefs().SetInt(key, v); }
};

TEST_F(SlotWake, AnEmptyTemplateSlotTakesItsStoredTier) {
  Store("S0_1_0", 4);
  Make("Workshop");
  EXPECT_EQ(factory->Slot[1]->type, 4);
  EXPECT_EQ(factory->Slot[2]->type, 0) << "no key: stays empty";
}

TEST_F(SlotWake, TheStartingOperatorStaysUnlessAnEarlierRunEmptiedItsSlot) {
  struct Case {
    const char* stored;  // nullptr: no key
    int type;
    int opCount;
    bool freed;
  };
  // A stored 0 is the one value here that empties the slot. With no key, or with 1 or 2 stored,
  // the template's operator stays at type 1, so a stored 2 does not raise it.
  const Case cases[] = {{nullptr, 1, 1, false}, {"0", 0, 0, true}, {"2", 1, 1, false}, {"1", 1, 1, false}};
  for (const Case& c : cases) {
    world.reset();  // one world at a time: the current world is a stack
    world = std::make_unique<engine::World>();
    if (c.stored) Store("S0_0_0", std::stoi(c.stored));
    engine::Log::Capture log;
    Make("Workshop");
    SlotManager* slot = factory->Slot[0];
    EXPECT_EQ(slot->type, c.type) << (c.stored ? c.stored : "none");
    EXPECT_EQ(factory->OpCount(), c.opCount);
    EXPECT_EQ(factory->OpActiveSlot().size(), static_cast<size_t>(c.opCount));
    // One entry is expected when the slot is freed, so a slot listed twice fails as well as a slot
    // left out.
    EXPECT_EQ(std::count(factory->EmptySlot.begin(), factory->EmptySlot.end(), slot), c.freed ? 1 : 0);
    EXPECT_EQ(slot->Operator()->gameObject().activeSelf(), !c.freed);
    EXPECT_EQ(log.Count(std::string(69, '/')), c.freed ? 1u : 0u);
    if (c.freed) {
      EXPECT_EQ(log.LevelOf(std::string(69, '/')), engine::LogLevel::Debug);
      EXPECT_EQ(slot->Operator()->transform().localScale(), engine::Vec3(0));
    }
  }
}

TEST_F(SlotWake, TheSameTemplateNameGivesOneKeyPerFactory) {
  Make("Workshop");
  // The last number tells the factories apart: slot 1 is S0_1_0 in Workshop and S0_1_1 in
  // Assembly, so neither loads the other's tier.
  EXPECT_EQ(factory->Slot[1]->typeString, "S0_1_0");
  Make("Assembly");
  EXPECT_EQ(factory->Slot[1]->typeString, "S0_1_1");
}

TEST_F(SlotWake, TierObjectsAreFoundByTheFactorysChildLayout) {
  for (const char* name : {"Workshop", "Assembly", "Foundry", "Megaplant"}) {
    Make(name);
    const SlotManager& s = *factory->Slot[1];
    // Child 0 is the operator in all four layouts. Factories 0 and 2 have Machine at child 1 and
    // Termal at 1 + 4 = 5; factories 1 and 3 start at 6, which puts Termal at 10.
    const int first = factory->factoryNum == 0 || factory->factoryNum == 2 ? 1 : 6;
    EXPECT_EQ(&s.Operator()->transform(), s.transform().GetChild(0)) << name;
    EXPECT_EQ(&s.TierObject(Tier::Machine)->transform(), s.transform().GetChild(first)) << name;
    EXPECT_EQ(&s.TierObject(Tier::Termal)->transform(), s.transform().GetChild(first + 4)) << name;
    EXPECT_EQ(s.TierObject(Tier::Termal)->gameObject().tag().name(), "Op5");
  }
}

TEST_F(SlotWake, EveryTemplateHas28SlotsAndAStartingOperatorOnSlotZero) {
  for (const char* name : {"Workshop", "Assembly", "Foundry", "Megaplant"}) {
    Make(name);
    EXPECT_EQ(factory->Slot.size(), 28u) << name;
    size_t slots = 0;
    for (size_t i = 0; i < factory->Stand.size(); ++i) {
      // SlotValue[i] is the number of slots on the stands before stand i: 0 for the first, the
      // first stand's slot count for the second, and so on.
      EXPECT_EQ(factory->SlotValue[i], static_cast<int>(slots));
      slots += factory->Stand[i]->Slot.size();
    }
    EXPECT_EQ(slots, 28u);
    EXPECT_EQ(factory->OpActiveSlot().front(), factory->Slot[0]);
    EXPECT_EQ(factory->PosCam2.size(), factory->Stand.size());
    EXPECT_EQ(factory->_camSize.size(), factory->Stand.size());
  }
}

// ---- workers --------------------------------------------------------------------------------

TEST(WorkAnimation, TheTriggerNameCountsTheSetFlags) {
  const engine::World world;  // the flags are the world's
  const struct {
    bool fast, tapFast;
    const char* name;
  } cases[] = {
      {false, false, "Working"}, {true, false, "Working1"}, {false, true, "Working1"}, {true, true, "Working2"}};
  for (const auto& c : cases) {
    OperatorController::fast() = c.fast;
    OperatorController::tapFast() = c.tapFast;
    EXPECT_STREQ(OperatorController::WorkTrigger(), c.name);
  }
}

struct Workers : MainSceneFixture {
  OperatorController& StartingWorker() { return *factory().Slot[0]->Operator(); }
};

TEST_F(Workers, ProcessingPlaysTheWorkAnimationThenIdleAndTheSinglePayEffect) {
  Boot();
  Frames(1);
  OperatorController& w = StartingWorker();
  OperatorController::fast() = true;
  // Product sets two triggers in a single call, first the work animation and then Idle. That is
  // why lastTrigger is already Idle while animString still holds the work name.
  w.Product();
  EXPECT_EQ(w.animString, "Working1");
  EXPECT_EQ(w.animator->lastTrigger, "Idle");
  EXPECT_EQ(w.animator->triggerCount, 2);
  EXPECT_EQ(w.moneyParticle->playCount, 1);
  EXPECT_EQ(w.moneyParticle2->playCount, 0);
  EXPECT_TRUE(factory().inflateMoney) << "the money icon pulses";
}

TEST_F(Workers, DoublePayPlaysOnlyTheDoublePayEffect) {
  Boot();
  Frames(1);
  OperatorController::doublePay() = true;
  StartingWorker().Product();
  EXPECT_EQ(StartingWorker().moneyParticle->playCount, 0);
  EXPECT_EQ(StartingWorker().moneyParticle2->playCount, 1);
}

TEST_F(Workers, EachFactoryShowsItsOwnMoneyEffectSet) {
  // The effect numbers do not follow the factory numbers: factory 1 uses L2 and factory 2 uses L1.
  const std::pair<int, const char*> sets[] = {{0, "MoneyX1L0"}, {1, "MoneyX1L2"}, {2, "MoneyX1L1"}, {3, "MoneyX1L3"}};
  for (const auto& [factoryValue, effect] : sets) {
    world.reset();
    ResetProcess();
    // The store is emptied as well as the world, so that nothing saved in the last pass reaches
    // the next Boot. The seeds go in after this and before Boot.
    store->DeleteAll();
    SeedInt("FactoryValue", factoryValue);
    SeedReached(factoryValue);
    Boot();
    Frames(1);
    EXPECT_EQ(StartingWorker().moneyParticle->gameObject().name(), std::string(effect) + "(Clone)");
  }
}

TEST_F(Workers, TheFourthFactoryShowsTheAlternativeModel) {
  SeedInt("FactoryValue", 3);
  SeedReached(3);
  Boot();
  Frames(1);
  OperatorController& w = StartingWorker();
  EXPECT_EQ(w.OpObj, w.OpObj1);
  EXPECT_TRUE(w.OpObj1->activeSelf());
  // The animator has to come from the model that is shown, or the work triggers would go to the
  // other one.
  EXPECT_EQ(w.animator, w.OpObj1->GetComponent<engine::Animator>());
}

}  // namespace
}  // namespace gametest
