// The notice's one widget and its per-frame look at the preference store.
#include "platform/services/SaveNotice.h"

#include "platform/engine/CloneMap.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PreferenceStore.h"
#include "platform/engine/Time.h"
#include "platform/engine/Ui.h"
#include "platform/engine/World.h"

namespace services {
namespace {
// Bottom centre, just above where a bottom banner ends (50 reference pixels) and below the
// purchase buttons: the one strip of the screen the game leaves free, in a wide window and a tall
// one alike. Small text on a faint pill, so that it informs without covering the floor.
const engine::Vec2 kAnchor{0.5f, 0};
const engine::Vec2 kOffset{0, 50};
const engine::Vec2 kSize{300, 20};
constexpr int kFontSize = 16;
const engine::Color kPill{0.05f, 0.06f, 0.1f, 0.55f};
const engine::Color kTextColour{1, 0.86f, 0.55f, 0.95f};
}  // namespace

SaveNotice& SaveNotice::Create(engine::World& world) {
  engine::GameObject& root = world.CreateObject("SaveNotice");
  world.DontDestroyOnLoad(root);
  root.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
  return root.AddComponent<SaveNotice>();
}

void SaveNotice::Awake() {
  line_ = &engine::World::Current().CreateObject("NotSaving", &transform());
  auto& rt = line_->AddComponent<engine::RectTransform>();
  rt.anchor = rt.pivot = kAnchor;
  rt.offset = kOffset;
  rt.size = kSize;
  // No Button: a tap on the line goes through to the game.
  line_->AddComponent<engine::Image>().color = kPill;
  engine::GameObject& label = engine::World::Current().CreateObject("Text", &line_->transform());
  auto& labelRect = label.AddComponent<engine::RectTransform>();
  labelRect.size = kSize;
  auto& text = label.AddComponent<engine::Text>();
  text.text = kText;
  text.fontSize = kFontSize;
  text.color = kTextColour;
  line_->SetActive(false);
}

void SaveNotice::Update() {
  const double now = engine::Time::realtimeSinceStartup();
  if (!engine::World::Current().prefs().savingUnavailable())
    unavailableSince_ = -1;
  else if (unavailableSince_ < 0)
    unavailableSince_ = now;
  const bool show = unavailableSince_ >= 0 && now - unavailableSince_ >= kShowAfterSeconds;
  if (line_->activeSelf() != show) line_->SetActive(show);
}

bool SaveNotice::shown() const { return line_ && line_->activeInHierarchy(); }

void SaveNotice::VisitRefs(engine::CloneMap& map) { map(line_); }

}  // namespace services
