// The notice's one widget and its per-frame look at the preference store.
#include "platform/services/SaveNotice.h"

#include "platform/engine/CloneMap.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PreferenceStore.h"
#include "platform/engine/Time.h"
#include "platform/engine/Ui.h"
#include "platform/engine/World.h"
#include "platform/services/AdOverlay.h"

namespace services {
namespace {
// Bottom centre, on the strip the game leaves between the purchase row and a bottom banner (on
// the safe area's edge like the banner, so a phone's rounded corners leave it alone), upright and
// turned alike: nothing covers it there, and it covers nothing the player plays with. The strip
// is 35 reference pixels high; the line takes 36 (24 pixels of a 720 x 1280 phone), half a pixel
// into each neighbour. A warning's colours: amber on a dark warm pill.
const engine::Vec2 kAnchor{0.5f, 0};
const engine::Vec2 kSize{480, 36};  // as wide as the banner
const engine::Vec2 kOffset{0, AdOverlay::kBannerHeight - 0.5f};
constexpr int kFontSize = 28;
const engine::Color kPill{0.16f, 0.06f, 0.03f, 0.92f};
const engine::Color kTextColour{1, 0.72f, 0.2f, 1};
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
