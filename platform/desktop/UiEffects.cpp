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
// pixels of the 1080x1920 reference canvas, and seconds
constexpr float kLabelFontSize = 46;
constexpr float kLabelRise = 60;     // a label climbs this far, most of it in its first half second
constexpr float kLabelRiseRate = 5;  // per second: it rises, then hovers
constexpr float kLabelFade = 0.4f;   // it fades out over its last seconds
constexpr float kLabelPop = 0.12f;   // and swells in over its first
constexpr float kPillPadX = 16, kPillPadY = 5, kPillOutline = 3;
const engine::Color kPillFill{0.07f, 0.09f, 0.13f, 0.78f};
const engine::Color kPillOutlineColour{1, 1, 1, 0.55f};
constexpr float kCoinSize = 42;
constexpr float kCoinArrivalSize = 0.7f;  // share of its size a coin has as it reaches the widget
constexpr float kCoinSpread = 36;         // coins leave from around the point, not all from one pixel
constexpr float kCoinStagger = 0.4f;      // share of the flight over which the coins set off
constexpr float kCoinSpins = 2.5f;        // turns a coin makes on its way, its face catching the light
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
  const float fit =
      std::min(rect.width / static_cast<float>(tex->width), rect.height / static_cast<float>(tex->height));
  const float w = static_cast<float>(tex->width) * fit, h = static_cast<float>(tex->height) * fit;
  const engine::Vec2 c = rect.center();
  AddQuad({c.x - w / 2, c.y - h / 2, w, h}, color, 0, 1, tex->id);
  return true;
}

UiRect UiRenderer::AddEffectText(const std::string& text, engine::Vec2 center, int pixelSize, float scale,
                                 engine::Color color) {
  const TextCache::Text* tex = texts_.Get(text, pixelSize);
  if (!tex) return {};
  const float s = layout_.scale();
  const float w = static_cast<float>(tex->width) * scale, h = static_cast<float>(tex->height) * scale;
  const UiRect r{std::round(center.x - w / 2), std::round(center.y - h / 2), w, h};
  // On an outlined pill, so it reads over the light floor and the dark belt alike, and fades as
  // one piece: no rim of text copies left behind as it goes.
  const float padX = kPillPadX * s * scale, padY = kPillPadY * s * scale;
  const UiRect pill{r.x - padX, r.y - padY, w + 2 * padX, h + 2 * padY};
  const auto faded = [&color](engine::Color c) { return engine::Color{c.r, c.g, c.b, c.a * color.a}; };
  AddOutlined(pill, faded(kPillFill), faded(kPillOutlineColour), std::max(1.0f, std::round(kPillOutline * s)),
              pill.height / 2);
  AddTextQuads(r, *tex, color);
  return pill;
}

void UiRenderer::AddEffectLabels(const engine::Effects& effects, const CameraView& view) {
  const float s = layout_.scale();
  for (const engine::Effects::Label& label : effects.labels()) {
    engine::Vec2 at;
    if (!view.WorldToScreen(label.position, at)) continue;
    at.y += kLabelRise * s * (1 - std::exp(-kLabelRiseRate * label.age));
    const float left = label.life - label.age;
    const float fade = std::clamp(left / kLabelFade, 0.0f, 1.0f);
    const float pop = 0.75f + 0.25f * Smooth(std::clamp(label.age / kLabelPop, 0.0f, 1.0f));
    // One font size per text, the pop drawn by scaling its quad: a new label renders its text once.
    const int size = std::max(1, static_cast<int>(std::lround(kLabelFontSize * s)));
    const UiRect r =
        AddEffectText(label.text, at, size, pop, {label.color.r, label.color.g, label.color.b, label.color.a * fade});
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
      // Spinning about its upright axis: it narrows and widens as it turns.
      const float turn = std::abs(std::cos(3.1415927f * kCoinSpins * t + angle));
      const float width = size * (0.3f + 0.7f * turn);
      const UiRect r{at.x - width / 2, at.y - size / 2, width, size};
      if (tex)
        AddQuad(r, {1, 1, 1, 1}, 0, 1, tex->id);
      else
        AddQuad(r, kCoinFallback, size / 2, 1, 0);
      drawn_.push_back({Drawn::Kind::Coin, -1, {}, r});
    }
  }
}

}  // namespace desktop
