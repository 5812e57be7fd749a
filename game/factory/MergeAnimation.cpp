// The shared merge animation of the two factory floors.
#include "game/factory/MergeAnimation.h"

#include "game/line/GameSounds.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/TweenSteps.h"

namespace {
constexpr float kPopScale = 1.4f;
}  // namespace

// The three slots must be non-null, but a slot without a worker object of the tier is tolerated
// and its part skipped. With the alternate floor's timing of 0.2, 0.2 and 0.1 the steps add up to
// 0.5 seconds.
engine::Routine MergeAnimation(Tier source, SlotManager* slot0, SlotManager* slot1, SlotManager* slot2,
                               MergeTiming timing, std::function<void()> atSwap) {
  OperatorController* from0 = slot0->TierObject(source);
  OperatorController* from1 = slot1->TierObject(source);
  OperatorController* from2 = slot2->TierObject(source);
  OperatorController* merged = slot2->TierObject(NextTier(source));

  // The two walk over to the third.
  const engine::Vec3 meet = from2 ? from2->transform().position() : slot2->transform().position();
  if (from0) tween::Move(from0->transform(), meet, timing.walk);
  if (from1) tween::Move(from1->transform(), meet, timing.walk);
  // As long as the walk tweens, so the workers vanish on arrival.
  co_await engine::WaitSeconds(timing.walk);

  // The three vanish, the merged worker appears and pops.
  for (OperatorController* w : {from0, from1, from2}) {
    if (!w) continue;
    // The zero scale stays on the worker after the merge. When its slot is filled again, the pop
    // to 1.4 and the settle to 1 bring it back to size.
    w->transform().SetLocalScale(engine::Vec3(0));
    w->gameObject().SetActive(false);
  }
  if (merged) merged->gameObject().SetActive(true);
  sounds::Play(sounds::kMerge);
  if (atSwap) atSwap();
  engine::Transform* shown = merged ? &merged->transform() : nullptr;
  co_await ScaleThenWait(shown, engine::Vec3(kPopScale), timing.pop);

  // It settles.
  co_await ScaleThenWait(shown, engine::Vec3(1), timing.settle);
}
