// The scenes mark what each drawn part is, so that a renderer dresses it without knowing the
// game: the hall's ground, the floor, the entry machine and the belts, the stands' tables, the
// box's crates, and every worker's model as its tier's, turned towards the belt. The marks live
// on in the copy that puts a factory template into the world, the filled box's stand-in with them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/control/FactoryTemplateBuilder.h"
#include "game/factory/FactoryManager.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/Tier.h"
#include "platform/engine.h"
#include "tests/game/MainSceneFixture.h"

namespace {

using Kind = engine::Look::Kind;

constexpr const char* kLevels[] = {"Workshop", "Assembly", "Foundry", "Megaplant"};

struct TemplateLooks : ::testing::Test {
  std::unique_ptr<engine::World> world;
  TemplateLooks() {
    gametest::ResetProcess();
    world = std::make_unique<engine::World>();
    FactoryTemplateBuilder::Register();
  }
  ~TemplateLooks() override {
    world.reset();
    gametest::ResetProcess();
  }
  // The level's template as the game puts it into the world (every level has one).
  FactoryManager& Copy(const char* level) {
    engine::GameObject* t = engine::Resources::Load(std::string("Levels/") + level);
    if (!t) throw std::runtime_error(std::string("no template for the level ") + level);
    return *world->Instantiate(*t).GetComponent<FactoryManager>();
  }
};

// The object at the path of child names under root, or nullptr.
engine::GameObject* At(engine::Transform& root, std::initializer_list<const char*> path) {
  engine::Transform* t = &root;
  for (const char* name : path)
    if (!(t = t->Find(name))) return nullptr;
  return &t->gameObject();
}

// The object's look kind as failures print it: its number, or what is wanting.
std::string KindName(const engine::GameObject* go) {
  if (!go) return "missing";
  const engine::Look* look = go->GetComponent<engine::Look>();
  return look ? std::to_string(static_cast<int>(look->kind)) : "no look";
}
std::string KindName(Kind kind) { return std::to_string(static_cast<int>(kind)); }

struct Part {
  std::initializer_list<const char*> path;  // from the factory's root
  Kind kind;
};

TEST_F(TemplateLooks, TheLinesPartsAreMarkedWithTheirLooks) {
  const Part parts[] = {
      {{"Floor"}, Kind::Floor},
      {{"EnterMachine"}, Kind::EntryMachine},
      {{"EntryBelt"}, Kind::Belt},
      {{"Stand0", "Table"}, Kind::Table},
      {{"Stand0", "Stands", "Piece", "Belt"}, Kind::Belt},
      {{"Stand0", "Box", "Visual", "Crate", "Look"}, Kind::OpenCrate},
      {{"Stand0", "Box", "Visual", "Replacement", "Look"}, Kind::OpenCrate},
      {{"Stand0", "Box", "Visual", "Opening", "Look"}, Kind::Hidden},
  };
  for (const char* level : kLevels) {
    engine::Transform& root = Copy(level).transform();
    for (const Part& p : parts) {
      std::string path;
      for (const char* name : p.path) path += std::string("/") + name;
      EXPECT_EQ(KindName(At(root, p.path)), KindName(p.kind)) << level << path;
    }
    // The filled box draws its own lid, so the lid's shape is not drawn.
    const engine::GameObject* box = At(root, {"Stand0", "Box", "Visual", "Filled"});
    ASSERT_NE(box, nullptr) << level;
    std::vector<std::string> filled;
    for (engine::Transform* c : box->transform().children())
      if (c->gameObject().GetComponent<engine::MeshRenderer>()) filled.push_back(KindName(&c->gameObject()));
    EXPECT_EQ(filled, (std::vector<std::string>{KindName(Kind::ClosedCrate), KindName(Kind::Hidden)})) << level;
  }
}

TEST_F(TemplateLooks, TheFilledBoxIsPinnedAndStandsInForTheReplacementOfItsOwnCopy) {
  for (const char* level : kLevels) {
    engine::Transform& root = Copy(level).transform();
    engine::GameObject* filled = At(root, {"Stand0", "Box", "Visual", "Filled"});
    engine::GameObject* replacement = At(root, {"Stand0", "Box", "Visual", "Replacement"});
    ASSERT_TRUE(filled && replacement) << level;
    const engine::Look* pinned = filled->GetComponent<engine::Look>();
    const engine::Look* waiting = replacement->GetComponent<engine::Look>();
    ASSERT_TRUE(pinned && waiting) << level;
    EXPECT_TRUE(pinned->pinned) << level;
    EXPECT_EQ(waiting->replacedBy.get(), filled) << level << ": the stand-in is not this box's own filled box";
  }
}

TEST_F(TemplateLooks, EveryWorkersModelIsItsTiersTurnedTowardsTheBelt) {
  for (const char* level : kLevels) {
    const FactoryManager& factory = Copy(level);
    int flipped = 0, models = 0;
    for (const SlotManager* slot : factory.Slot)
      for (Tier tier : WorkerTiers()) {
        const OperatorController* worker = slot->TierObject(tier);
        ASSERT_NE(worker, nullptr) << level << " " << InfoOf(tier).name;
        for (const engine::GameObject* model : {worker->OpObj, worker->OpObj1}) {
          if (!model) continue;
          SCOPED_TRACE(std::string(level) + " " + InfoOf(tier).name + " " + model->name());
          const engine::Look* look = model->GetComponent<engine::Look>();
          ASSERT_NE(look, nullptr);
          EXPECT_EQ(look->kind, Kind::Worker);
          EXPECT_EQ(look->index, PayIndex(tier)) << "the models follow the tier table's order";
          EXPECT_EQ(look->flipped, slot->transform().localPosition().x > 0);
          flipped += look->flipped ? 1 : 0;
          ++models;
        }
      }
    EXPECT_GT(flipped, 0) << level << ": workers stand on both sides of the belt";
    EXPECT_LT(flipped, models) << level;
  }
}

struct SceneLooks : gametest::MainSceneFixture {};

TEST_F(SceneLooks, TheHallsGroundsAreMarkedAsGround) {
  Boot();
  ASSERT_FALSE(gm().Fon.empty());
  for (const engine::GameObject* fon : gm().Fon) {
    const engine::Look* look = fon->GetComponent<engine::Look>();
    ASSERT_NE(look, nullptr) << fon->name();
    EXPECT_EQ(look->kind, Kind::Ground) << fon->name();
  }
}

}  // namespace
