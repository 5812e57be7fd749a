// Opening and closing of the three hints and their endless pulses.
#include "game/guidance/TutorialManager.h"

namespace {
constexpr float kWorkerPulse = 0.2f;  // step time of the worker and merge pulses
constexpr float kTapPulse = 0.1f;     // step time of the tap pulse
constexpr float kPulseLow = 0.8f;     // smallest scale of a pulse
}  // namespace

void TutorialManager::Start() {
  // Settles hints that are already open in the scene, before any open or close call has been made.
  ShowOne();
  StartRoutine(Op());
  StartRoutine(Merge());
  StartRoutine(Tap());
}

void TutorialManager::OpImageOpen() { SetOpen(OpTutorial, true); }
void TutorialManager::OpImageClose() { SetOpen(OpTutorial, false); }
void TutorialManager::MergeImageOpen() { SetOpen(MergeTutorial, true); }
void TutorialManager::MergeImageClose() { SetOpen(MergeTutorial, false); }
void TutorialManager::TapImageOpen() { SetOpen(TapTutorial, true); }
void TutorialManager::TapImageClose() { SetOpen(TapTutorial, false); }

// Only the image component of child 1 is switched, not its object, which the endless pulse keeps
// scaling. ShowOne follows each change because it can alter whose turn it is: with the worker and
// merge hints open, closing the worker hint brings the merge hint from scale 0 to 1.
void TutorialManager::SetOpen(engine::Transform* hint, bool open) {
  if (!hint || hint->childCount() < 2) return;
  hint->GetChild(0)->gameObject().SetActive(open);
  if (auto* image = hint->GetChild(1)->gameObject().GetComponent<engine::Image>()) image->SetEnabled(open);
  ShowOne();
}

engine::Transform* TutorialManager::Shown() const {
  // The order of this list is the priority; the first open hint wins.
  for (engine::Transform* hint : {OpTutorial, MergeTutorial, TapTutorial})
    if (IsOpen(hint)) return hint;
  return nullptr;
}

void TutorialManager::ShowOne() {
  // The pulses scale each hint's image; the hint itself is what is shrunk away.
  const engine::Transform* shown = Shown();
  // With no hint open, shown is null and matches none of them, so all shrink to 0.
  for (engine::Transform* hint : {OpTutorial, MergeTutorial, TapTutorial})
    if (hint) hint->SetLocalScale(engine::Vec3(hint == shown ? 1.0f : 0.0f));
}

bool TutorialManager::IsOpen(const engine::Transform* hint) {
  if (!hint || hint->childCount() < 2) return false;
  const auto* image = hint->GetChild(1)->gameObject().GetComponent<engine::Image>();
  // Both switches must be on, so a hint with just one of them set counts as closed.
  return hint->GetChild(0)->gameObject().activeSelf() && image && image->enabled();
}

engine::Routine TutorialManager::Op() { return Pulse(OpTutorial, kWorkerPulse); }
engine::Routine TutorialManager::Merge() { return Pulse(MergeTutorial, kWorkerPulse); }
engine::Routine TutorialManager::Tap() { return Pulse(TapTutorial, kTapPulse); }

// Runs for closed and shrunken hints too, so a hint is already pulsing when its turn comes. It
// keeps a reference to child 1, which must therefore stay in place.
engine::Routine TutorialManager::Pulse(engine::Transform* hint, float d) {
  if (!hint || hint->childCount() < 2) co_return;
  engine::Transform& image = *hint->GetChild(1);
  for (;;) {
    // Each wait lasts as long as its tween, so one ends as the next begins: a full pulse takes 0.4
    // s for worker and merge, 0.2 s for tap.
    tween::Scale(image, engine::Vec3(kPulseLow), d);
    co_await engine::WaitSeconds(d);
    tween::Scale(image, engine::Vec3(1), d);
    co_await engine::WaitSeconds(d);
  }
}

void TutorialManager::VisitRefs(engine::CloneMap& map) {
  map(OpTutorial);
  map(MergeTutorial);
  map(TapTutorial);
  map(OpText);
  map(MergeText);
  map(TapText);
}
