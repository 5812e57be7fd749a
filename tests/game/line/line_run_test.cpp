// The real factory template run headless: products spawned at the entry machine travel the
// built line, are handed from stand to stand, are processed on the way and end in the box.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/line/ProductController.h"
#include "game/line/RunTally.h"
#include "game/line/TapController.h"
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

struct LineRun : MainSceneFixture {
  // Builds every stand through the free purchase, as a rewarded offer would.
  void BuildAllStands() {
    while (factory().StandValue < static_cast<int>(factory().Stand.size()) - 1) {
      gm().AddFreeStand();
      SettlePurchases();
    }
  }
  // The product spawned next, once it has appeared.
  ProductController* NextProduct() {
    std::set<ProductController*> before;
    for (auto* p : world->FindObjectsOfType<ProductController>()) before.insert(p);
    for (int i = 0; i < 600; ++i) {
      Frames(1);
      for (auto* p : world->FindObjectsOfType<ProductController>())
        if (!before.count(p)) return p;
    }
    return nullptr;
  }
  // Follows a product to its end; returns the pieces it was handed to, in order.
  std::vector<engine::Transform*> Follow(ProductController& p, int& lastForm) {
    engine::Ref<engine::GameObject> item(&p.gameObject());
    std::vector<engine::Transform*> pieces;
    for (int i = 0; i < 60 * 120 && item; ++i) {
      engine::Transform* parent = item->transform().parent();
      if (parent && (pieces.empty() || pieces.back() != parent)) pieces.push_back(parent);
      lastForm = item->GetComponent<ProductController>()->currentForm;
      Frames(1);
    }
    return pieces;
  }
  size_t LiveProducts() { return world->FindObjectsOfType<ProductController>(true).size(); }
};

TEST_F(LineRun, TheFirstProductIsProcessedByTheStartingOperatorAndDropsIntoTheBox) {
  Boot();
  RunTally::Reset();
  ProductController* p = NextProduct();
  ASSERT_NE(p, nullptr);
  const double before = factory().money;
  int form = 0;
  const auto pieces = Follow(*p, form);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], &factory().Stand[0]->TurnPiece->transform());
  EXPECT_EQ(form, 1) << "processed by the Operator on slot 0";
  EXPECT_EQ(factory().productBoxCount, 1);
  EXPECT_GE(factory().money - before, factory().economy->payment[0]);
}

TEST_F(LineRun, OnAFullyBuiltLineAProductPassesTheWorkersOfEveryStandAndEndsInTheLastBox) {
  Boot();
  BuildAllStands();
  ClearWorkers();
  const int stands = static_cast<int>(factory().Stand.size());
  // One worker on the first slot of every stand, one tier higher per stand.
  for (int s = 0; s < stands; ++s)
    Place(WorkerTiers()[static_cast<size_t>(s)], {factory().SlotValue[static_cast<size_t>(s)]});
  Seconds(1);
  ProductController* p = NextProduct();
  ASSERT_NE(p, nullptr);
  const float counted = factory().productBoxCount;
  int form = 0;
  const auto pieces = Follow(*p, form);
  ASSERT_EQ(static_cast<int>(pieces.size()), stands);
  for (int s = 0; s < stands; ++s)
    EXPECT_EQ(pieces[static_cast<size_t>(s)], &factory().Stand[static_cast<size_t>(s)]->TurnPiece->transform()) << s;
  EXPECT_EQ(form, stands);
  EXPECT_TRUE(factory().Stand.back()->Box->activeSelf());
  EXPECT_EQ(factory().productBoxCount, counted + 1);
}

TEST_F(LineRun, OverAnHourOfTappingEveryProductEndsAndTheLineStaysTheSameSize) {
  Boot();
  auto& area = *world->FindObjectOfType<TapController>()->gameObject().GetComponent<engine::Collider>();
  auto play = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds); ++i) {
      world->input().PressCollider(area);
      Frames(60);
    }
  };
  play(60);
  // Stands bought one by one while products fall into the boxes they switch off.
  while (factory().StandValue < static_cast<int>(factory().Stand.size()) - 1) {
    gm().AddFreeStand();
    play(30);
  }
  const size_t objects = world->objects().objects().size();
  const size_t products = LiveProducts();
  const int64_t spawnedBefore = RunTally::spawned();
  play(3600);
  EXPECT_GT(RunTally::spawned() - spawnedBefore, 2000);
  EXPECT_LE(LiveProducts(), products + 3);
  EXPECT_LE(world->objects().objects().size(), objects + 30);
}

}  // namespace
}  // namespace gametest
