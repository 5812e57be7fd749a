// Counting arriving products into the factory's box and closing the box when it is full.
#include "game/line/FinishManager.h"

#include <array>

#include "game/line/BoxController.h"
#include "game/line/Limits.h"
#include "game/line/ProductController.h"
#include "game/line/RunTally.h"

namespace {
// Each closing grows the capacity by this much more than the closing before.
constexpr int kCapacityStepGrowth = 20;
// Box multiplier set by a product of form 1..6; form 0 leaves it unchanged.
constexpr std::array<int, 7> kMultiplierOfForm{0, 1, 3, 5, 7, 9, 11};

const engine::Tag& ProductTag() {
  static const engine::Tag tag("ProductObj");
  return tag;
}
}  // namespace

// Both bounds are checked, so form 6 gives 11, while -1 or 7 gives 0, which the caller takes as no
// change.
int FinishManager::MultiplierOfForm(int form) {
  return form >= 0 && form < static_cast<int>(kMultiplierOfForm.size()) ? kMultiplierOfForm[static_cast<size_t>(form)]
                                                                        : 0;
}

void FinishManager::Start() {
  engine::Transform* parent = transform().parent();
  // Without a parent or a box the trigger still counts products; only the animation and the
  // Filled() call are skipped.
  boxController = parent ? parent->gameObject().GetComponent<BoxController>() : nullptr;
  gameManager = LineHost::Current();
  if (!boxController) engine::Log::Warn("Finish trigger " + gameObject().name() + " has no box above it");
}

void FinishManager::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& product = other.gameObject();
  if (!product.CompareTag(ProductTag())) return;
  if (LineFloor* floor = FloorOf(gameManager)) CountInto(floor->LineState(), product);
  engine::Destroy(product);
}

// The members of f are references, so the writes below reach the floor's own fields even though f
// is const.
void FinishManager::CountInto(const LineFloor::State& f, const engine::GameObject& product) {
  // The count is tested before it rises: with capacity 20, twenty products are counted and the
  // twenty-first closes the box, itself uncounted and without touching the multiplier.
  if (f.productBoxCount < static_cast<float>(f.boxCapacity)) {
    if (boxController && boxController->animator) {
      boxController->animator->SetTrigger("Blob");
      boxController->animator->SetTrigger("Idle");
    }
    f.productBoxCount += 1;
    const auto* item = product.GetComponent<ProductController>();
    if (const int m = item ? MultiplierOfForm(item->currentForm) : 0; m > 0) f.boxMultp = m;
  } else {
    // The step grows first because the capacity adds the new step: x 20 and capacity 40 become 40
    // and 80. AddCount stops both at kCountMax.
    f.x = AddCount(f.x, kCapacityStepGrowth);
    f.boxCapacity = AddCount(f.boxCapacity, f.x);
    if (f.storesBox) {
      engine::PlayerPrefs::SetInt("X", f.x);
      engine::PlayerPrefs::SetInt("BoxCapacity", f.boxCapacity);
    }
    // The count is back to zero and the capacity already raised by the time Filled() runs.
    f.productBoxCount = 0;
    RunTally::BoxClosed();
    if (boxController) boxController->Filled();
  }
}

void FinishManager::VisitRefs(engine::CloneMap& map) { map(boxController); }
