// Sprite pictures of images, and the presentation effects: labels that rise and fade from a point
// of the scene, and sprites that fly from the scene to a widget.
#include <algorithm>
#include <cmath>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Effects.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ui.h"

namespace desktop {
namespace {
// pixels of the 1080x1920 reference canvas, and shares of an effect's life
constexpr float kLabelFontSize = 54;
constexpr float kLabelRise = 105;        // a label climbs this far, most of it in its first second
constexpr float kLabelRiseRate = 3;     // per second: a long-lived label rises, then hovers
constexpr float kLabelFadeFrom = 0.55f;  // it fades out over the rest of its life
constexpr float kLabelPop = 0.12f;       // it swells in over this share of its life
constexpr float kCoinSize = 69;
constexpr float kCoinArrivalSize = 0.6f;  // share of its size a coin has as it reaches the widget
constexpr float kCoinSpread = 51;        // coins leave from around the point, not all from one pixel
constexpr float kCoinStagger = 0.4f;     // share of the flight over which the coins set off
const engine::Color kCoinFallback{1.0f, 0.8f, 0.2f, 1};

float Smooth(float t) { return t * t * (3 - 2 * t); }

engine::Vec2 Bezier(engine::Vec2 a, engine::Vec2 c, engine::Vec2 b, float t) {
  const float u = 1 - t;
  return a * (u * u) + c * (2 * u * t) + b * (t * t);
}
}  // namespace

bool UiRenderer::AddSprite(const UiRect& rect, const engine::Image& image, engine::Color color) {
  const SpriteCache::Texture* tex = sprites_.Get(image.sprite);
  if (!tex || tex->width <= 0 || tex->height <= 0) return false;
  const float fit = std::min(rect.width / static_cast<float>(tex->width), rect.height / static_cast<float>(tex->height));
  const float w = static_cast<float>(tex->width) * fit, h = static_cast<float>(tex->height) * fit;
  const engine::Vec2 c = rect.center();
  AddQuad({c.x - w / 2, c.y - h / 2, w, h}, color, 0, 1, tex->id);
  return true;
}

UiRect UiRenderer::AddEffectText(const std::string& text, engine::Vec2 center, int pixelSize, float scale,
                                 engine::Color color) {
  const TextCache::Text* tex = texts_.Get(text, pixelSize);
  if (!tex) return {};
  const float w = static_cast<float>(tex->width) * scale, h = static_cast<float>(tex->height) * scale;
  const UiRect r{std::round(center.x - w / 2), std::round(center.y - h / 2), w, h};
  // A dark rim all round, so the text reads over the light floor and the dark belt alike.
  const float rim = std::max(1.0f, std::round(2 * layout_.scale()));
  const engine::Color dark{0.08f, 0.1f, 0.08f, 0.8f * color.a};
  for (engine::Vec2 d : {engine::Vec2(rim, -rim), engine::Vec2(-rim, -rim), engine::Vec2(rim, rim), engine::Vec2(-rim, rim)})
    AddTextQuads({r.x + d.x, r.y + d.y, w, h}, *tex, dark);
  AddTextQuads(r, *tex, color);
  return {r.x - rim, r.y - rim, w + 2 * rim, h + 2 * rim};
}

void UiRenderer::AddEffectLabels(const engine::Effects& effects, const CameraView& view) {
  const float s = layout_.scale();
  for (const engine::Effects::Label& label : effects.labels()) {
    engine::Vec2 at;
    if (!view.WorldToScreen(label.position, at)) continue;
    const float p = engine::Effects::Progress(label.age, label.life);
    at.y += kLabelRise * s * (1 - std::exp(-kLabelRiseRate * label.age));
    const float fade = p < kLabelFadeFrom ? 1 : 1 - (p - kLabelFadeFrom) / (1 - kLabelFadeFrom);
    const float pop = 0.7f + 0.3f * Smooth(std::min(p / kLabelPop, 1.0f));
    // One font size per text, the pop drawn by scaling its quad: a new label renders its text once.
    const int size = std::max(1, static_cast<int>(std::lround(kLabelFontSize * s)));
    const UiRect r = AddEffectText(label.text, at, size, pop, {label.color.r, label.color.g, label.color.b, label.color.a * fade});
    if (r.width > 0) drawn_.push_back({Drawn::Kind::EffectLabel, -1, label.text, r});
  }
}

void UiRenderer::AddFlights(const engine::Effects& effects, const CameraView& view) {
  const float s = layout_.scale();
  for (const engine::Effects::Flight& flight : effects.flights()) {
    const engine::GameObject* target = flight.target.get();
    const auto box = std::find_if(layout_.widgets().begin(), layout_.widgets().end(),
                                  [target](const WidgetBox& b) { return b.object == target; });
    engine::Vec2 from;
    if (box == layout_.widgets().end() || !view.WorldToScreen(flight.from, from)) continue;
    // Where the widget is now: the flight follows it if the layout moves it meanwhile.
    const engine::Vec2 to = box->rect.center();
    const SpriteCache::Texture* tex = sprites_.Get(flight.sprite);
    const float stagger = flight.count > 1 ? kCoinStagger * flight.life / static_cast<float>(flight.count - 1) : 0;
    const float travel = flight.life * (flight.count > 1 ? 1 - kCoinStagger : 1);
    for (int i = 0; i < flight.count; ++i) {
      const float t = (flight.age - stagger * static_cast<float>(i)) / travel;
      if (t <= 0 || t >= 1) continue;
      const float angle = 2.4f * static_cast<float>(i);
      const engine::Vec2 start = from + engine::Vec2(std::cos(angle), std::sin(angle)) * (kCoinSpread * s);
      // Up first, then across: the coins leave the box in a rising arc towards the widget.
      const engine::Vec2 bend{start.x + (to.x - start.x) * 0.25f, start.y + (to.y - start.y) * 0.9f};
      const engine::Vec2 at = Bezier(start, bend, to, Smooth(t));
      const float size = kCoinSize * s * (1 - (1 - kCoinArrivalSize) * t);
      const UiRect r{at.x - size / 2, at.y - size / 2, size, size};
      if (tex)
        AddQuad(r, {1, 1, 1, 1}, 0, 1, tex->id);
      else
        AddQuad(r, kCoinFallback, size / 2, 1, 0);
      drawn_.push_back({Drawn::Kind::Coin, -1, {}, r});
    }
  }
}

}  // namespace desktop
