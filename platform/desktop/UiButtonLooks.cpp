// How a purchase button reads at a glance: one strong style for what can be bought now (with a
// short pulse as the money reaches its price), a dark one with the price in a warning colour for
// what the money is short of, a finished one for what is complete, a faint one for what waits
// for something else; the video sign on every button that plays an ad; and the dials of timers.
#include <algorithm>
#include <cmath>

#include "platform/desktop/UiRenderer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ui.h"

namespace desktop {
namespace {

struct StateLook {
  engine::Color fill, outline, caption, price;
};

// One look per state, the same for every button: the eye learns them once.
const StateLook& LookOf(engine::ButtonState s) {
  static const StateLook kReady{{0.2f, 0.72f, 0.32f, 1}, {0.1f, 0.42f, 0.16f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  static const StateLook kLocked{
      {0.17f, 0.19f, 0.25f, 1}, {0.33f, 0.36f, 0.44f, 1}, {0.78f, 0.8f, 0.86f, 1}, {1.0f, 0.45f, 0.36f, 1}};
  static const StateLook kFull{
      {0.15f, 0.17f, 0.23f, 1}, {0.93f, 0.74f, 0.26f, 1}, {0.78f, 0.8f, 0.86f, 1}, {1.0f, 0.82f, 0.3f, 1}};
  static const StateLook kIdle{
      {0.15f, 0.17f, 0.23f, 0.6f}, {0.3f, 0.32f, 0.38f, 0.6f}, {0.6f, 0.62f, 0.68f, 1}, {0.6f, 0.62f, 0.68f, 1}};
  switch (s) {
    case engine::ButtonState::Ready: return kReady;
    case engine::ButtonState::Locked: return kLocked;
    case engine::ButtonState::Full: return kFull;
    default: return kIdle;
  }
}

constexpr float kOutline = 4;  // reference pixels
constexpr float kPulseSeconds = 0.45f;
constexpr float kPulseReach = 22;  // reference pixels the pulse's ring grows out by
constexpr float kVideoSign = 46;   // reference pixels, the sign's side
const engine::Color kDialTrack{0.05f, 0.06f, 0.1f, 0.75f};
const engine::Color kDialRim{1, 1, 1, 0.95f};

// The button a label belongs to: on its own object's parent, or the one above it.
const engine::Button* OwnerButton(const engine::GameObject& label) {
  const engine::Transform* t = label.transform().parent();
  for (int up = 0; t && up < 2; ++up, t = t->parent())
    if (const auto* b = t->gameObject().GetComponent<engine::Button>()) return b;
  return nullptr;
}

// The state a button is drawn in: one that can be bought but is closed for a moment (while a
// purchase animates) waits, drawn as such, and lights up again when it reopens.
engine::ButtonState Shown(const engine::Button& b) {
  const engine::ButtonState s = b.state();
  return s == engine::ButtonState::Ready && !b.CanPress() ? engine::ButtonState::Idle : s;
}

}  // namespace

void UiRenderer::AddOutlined(const UiRect& rect, engine::Color fill, engine::Color outline, float width, float radius) {
  if (rect.width <= 0 || rect.height <= 0) return;
  const float r = radius >= 0 ? radius : std::min(12 * layout_.scale(), 0.5f * std::min(rect.width, rect.height));
  AddQuad(rect, outline, r, 1, 0);
  const UiRect inner{rect.x + width, rect.y + width, rect.width - 2 * width, rect.height - 2 * width};
  if (inner.width > 0 && inner.height > 0) AddQuad(inner, fill, std::max(0.0f, r - width), 1, 0);
}

void UiRenderer::AddButtonState(const WidgetBox& box) {
  const engine::ButtonState state = Shown(*box.button);
  const StateLook& look = LookOf(state);
  const float s = layout_.scale();
  const UiRect& r = box.rect;
  engine::Color fill = look.fill, outline = look.outline;
  if (state == engine::ButtonState::Ready) {
    const double since = now_ - box.button->readySince();
    if (box.button->readySince() >= 0 && since >= 0 && since < kPulseSeconds) {
      // A ring swells out of the button and fades: the player's eye goes to what just opened.
      const float p = static_cast<float>(since) / kPulseSeconds;
      const float grow = kPulseReach * s * p;
      const UiRect ring{r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow};
      AddQuad(ring, {0.55f, 1, 0.6f, 0.55f * (1 - p)}, std::min(12 * s + grow, ring.height / 2), 1, 0);
      const float flash = 1 + 0.25f * (1 - p);
      fill = {std::min(1.0f, fill.r * flash), std::min(1.0f, fill.g * flash), std::min(1.0f, fill.b * flash), fill.a};
    }
  }
  AddOutlined(r, fill, outline, std::max(1.0f, std::round(kOutline * s)));
}

engine::Color UiRenderer::StateTextColour(const WidgetBox& box, engine::Color authored) const {
  const engine::Button* owner = box.object ? OwnerButton(*box.object) : nullptr;
  if (!owner || owner->state() == engine::ButtonState::Plain) return authored;
  const StateLook& look = LookOf(Shown(*owner));
  const bool caption =
      owner->transform().childCount() > 0 && owner->transform().GetChild(0) == &box.object->transform();
  const engine::Color c = caption ? look.caption : look.price;
  return {c.r, c.g, c.b, c.a * authored.a};
}

void UiRenderer::AddVideoSign(const UiRect& button) {
  // In the button's top left corner, half outside it, as a badge: seen before the caption.
  const float side = kVideoSign * layout_.scale();
  const UiRect sign{button.x - side * 0.3f, button.y + button.height - side * 0.7f, side, side};
  const SpriteCache::Texture* tex = sprites_.Get("video");
  if (tex)
    AddQuad(sign, {1, 1, 1, 1}, 0, 1, tex->id);
  else
    AddOutlined(sign, {0.95f, 0.3f, 0.3f, 1}, {1, 1, 1, 1}, 2);
}

void UiRenderer::AddDial(const UiRect& rect, engine::Color color, float fill) {
  // A round dial: a rim, a dark face, and the wedge of what is left.
  const float d = std::min(rect.width, rect.height);
  const engine::Vec2 c = rect.center();
  const UiRect face{c.x - d / 2, c.y - d / 2, d, d};
  const float rim = std::max(1.0f, std::round(3 * layout_.scale()));
  AddOutlined(face, kDialTrack, kDialRim, rim, d / 2);
  const UiRect wedge{face.x + 2 * rim, face.y + 2 * rim, d - 4 * rim, d - 4 * rim};
  if (fill > 0 && wedge.width > 0) AddQuad(wedge, color, wedge.width / 2, -fill, 0);
}

}  // namespace desktop
