// Widget quads, the rounded-panel and text shader, and the batched upload.
#include "platform/desktop/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/Gl.h"
#include "platform/desktop/RgbaTexture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"
#include "platform/engine/Ui.h"
#include "platform/engine/World.h"

namespace desktop {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aShape;  // width, height, radius, fill
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aTexel;  // where in the bound picture (0 to 1); how much the panel light shows
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vTexel;
out vec4 vShape;
out vec4 vColor;
out float vLight;
void main() {
  vLocal = aLocal;
  vTexel = aTexel.xy;
  vLight = aTexel.z;
  vShape = aShape;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Panels, texts and sprites share one program, so that a frame's widgets go out in a call or two:
// a panel samples the glyph atlas's white block, a text or a sprite is a rectangle of radius 0
// whose edge covers it whole. The shade bands, which cover much of the screen, have a plain
// program of their own.
const char* kWidgetFragment = R"(#version 330 core
in vec2 vLocal;
in vec2 vTexel;
in vec4 vShape;
in vec4 vColor;
in float vLight;
uniform sampler2D uTexture;
out vec4 oColor;
void main() {
  vec2 size = vShape.xy;
  // A fill from 0 to 1 is drawn from the left; a negative one is a dial's wedge, clockwise from
  // the top.
  if (vShape.w >= 0.0) {
    if (vLocal.x > vShape.w * size.x) discard;
  } else {
    vec2 c = vLocal - size * 0.5;
    float turn = atan(c.x, c.y) / 6.2831853;
    if (turn < 0.0) turn += 1.0;
    if (turn > -vShape.w) discard;
  }
  float r = vShape.z;
  vec2 q = abs(vLocal - size * 0.5) - (size * 0.5 - vec2(r));
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float edge = clamp(0.5 - d, 0.0, 1.0);
  // A soft light from the top, as on a raised panel.
  float shade = 1.0 + vLight * (0.16 * clamp(vLocal.y / max(size.y, 1.0), 0.0, 1.0) - 0.1);
  // Texts are white and take their colour from the quad; sprites bring their own colours.
  vec4 t = texture(uTexture, vTexel);
  oColor = vec4(vColor.rgb * t.rgb * shade, vColor.a * t.a * edge);
}
)";

const char* kPlainVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreen;
uniform float uDepth;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, uDepth, 1.0);
}
)";

const char* kPlainFragment = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

constexpr float kCornerRadius = 12;  // reference pixels
const engine::Color kSliderTrack{0, 0, 0, 0.35f};
const engine::Color kSliderFill{0.35f, 0.85f, 0.4f, 1};
const engine::Color kTextShadow{0, 0, 0, 0.4f};
const engine::Color kWorldLabelPill{0.08f, 0.09f, 0.14f, 0.72f};
// The splash in the colours of the game's icon: its sky, its coin's gold, its outline.
const engine::Color kSplashSkyLow{0.36f, 0.66f, 1.0f, 1};
const engine::Color kSplashSkyHigh{0.13f, 0.3f, 0.72f, 1};
const engine::Color kSplashGlow{1, 1, 1, 0.16f};
const engine::Color kSplashMarkColour{1.0f, 0.8f, 0.22f, 1};
const engine::Color kSplashTrack{0.06f, 0.1f, 0.28f, 0.45f};
const engine::Color kSplashTitleColour{1, 1, 1, 1};
const engine::Color kSplashTitleShadow{0.22f, 0.13f, 0.1f, 0.85f};
const char* const kSplashLogo = "logo";
constexpr float kSplashMark = 560, kSplashBar = 560, kSplashTitle = 170;  // reference pixels
const engine::Color kShade{0.04f, 0.06f, 0.12f, 0.42f};                   // at the screen's edge
constexpr float kShadeGap = 40;                                           // reference pixels clear of the framing

// Moves each channel three quarters of the way to the colour's luminance, then darkens it by a
// fifth. Pure red has a luminance of 0.3, so its red becomes (1 - 0.525) * 0.8 = 0.38 and its
// green and blue 0.18.
engine::Color GreyedOut(engine::Color c) {
  const float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  auto grey = [lum](float v) { return (v + (lum - v) * 0.75f) * 0.8f; };
  return {grey(c.r), grey(c.g), grey(c.b), c.a * 0.85f};
}

// The offset travels as a pointer but is a byte offset into the buffer bound to GL_ARRAY_BUFFER at
// the time of the call, so the vertex array and the buffer must be bound first.
void Attribute(GLuint index, GLint size, size_t offset, GLsizei stride) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
}

}  // namespace

// Deleting the array needs the GL context to be current still; vao_ stays 0 when Create failed or
// never ran.
UiRenderer::~UiRenderer() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::Create(std::string* error) {
  if (!widgetShader_.Build(kVertex, kWidgetFragment, error)) return false;
  if (!plainShader_.Build(kPlainVertex, kPlainFragment, error)) return false;
  widgetScreen_ = widgetShader_.Uniform("uScreen");
  plainScreen_ = plainShader_.Uniform("uScreen");
  plainDepth_ = plainShader_.Uniform("uDepth");
  sampler_ = widgetShader_.Uniform("uTexture");
  glGenVertexArrays(1, &vao_);
  vertexBuffer_.Create();
  coverBuffer_.Create();
  texts_.Open();
  return true;
}

void UiRenderer::Draw(engine::World& world, const CameraView& view, int width, int height,
                      const engine::VideoPlayer* playing) {
  Prepare(world, view, width, height, playing);
  Flush(width, height);
}

void UiRenderer::Prepare(engine::World& world, const CameraView& view, int width, int height,
                         const engine::VideoPlayer* playing) {
  screenWidth_ = width;
  screenHeight_ = height;
  now_ = world.time().realtime;
  layout_.Compute(world, width, height);
  vertices_.clear();
  batches_.clear();
  bands_.clear();
  covered_.clear();
  greyed_.clear();
  drawn_.clear();
  if (playing)
    AddSplash(*playing);
  else
    AddSceneShade(view);
  const std::vector<WidgetBox>& widgets = layout_.widgets();
  for (const WidgetBox& box : widgets)
    if (box.button && (!box.button->interactable || !box.button->enabled()))
      greyed_.push_back(box.button->image ? box.button->image : box.image);
  // The layers, bottom to top: the world's (the labels of scene objects and of the effects), the
  // HUD with the coins flying to it, then each layer over the HUD. The layout hands the widgets
  // over in layer order.
  const size_t overHud =
      static_cast<size_t>(std::find_if(widgets.begin(), widgets.end(),
                                       [](const WidgetBox& b) { return b.layer >= engine::Canvas::kModal; }) -
                          widgets.begin());
  auto addWidgets = [&](size_t from, size_t to, bool inWorld) {
    for (size_t i = from; i < to; ++i)
      if (widgets[i].inWorld == inWorld) AddWidget(i, view);
  };
  addWidgets(0, widgets.size(), true);
  AddEffectLabels(world.effects(), view);
  addWidgets(0, overHud, false);
  AddFlights(world.effects(), view);
  addWidgets(overHud, widgets.size(), false);
  texts_.EndFrame();
}

void UiRenderer::Warm(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
  vertices_.clear();
  batches_.clear();
  // Sprites are mipmapped pictures with sides of a power of two: a stand-in of the same kind.
  const uint8_t white[4 * 4 * 4] = {};
  const unsigned sprite = UploadRgbaTexture(4, 4, white, true);
  const UiRect corner{0, 0, 1, 1};
  const engine::Color clear{0, 0, 0, 0};
  AddShadeBand(corner, clear, clear);
  AddQuad(corner, clear, 0.5f, 1, 0);
  AddQuad(corner, clear, 0, 1, sprite);
  premultiplied_ = true;  // a band and a bar as one layer
  AddVertices(corner, clear, clear, 0, 1, 0, {}, 0);
  premultiplied_ = false;
  covered_.assign(6, Vertex{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  DrawCoverMask(width, height);
  covered_.clear();
  Flush(width, height);
  glDeleteTextures(1, &sprite);
  vertices_.clear();
  batches_.clear();
  bands_.clear();
}

void UiRenderer::AddWidget(size_t index, const CameraView& view) {
  const WidgetBox& box = layout_.widgets()[index];
  if (box.button && box.button->state() != engine::ButtonState::Plain) {
    AddButtonState(box);
  } else if (box.image && box.image->color.a > 0) {
    const engine::Color c = Greyed(box.image) ? GreyedOut(box.image->color) : box.image->color;
    const float fill = std::clamp(box.image->fillAmount, 0.0f, 1.0f);
    if (box.image->fillMethod == engine::Image::Fill::Radial)
      AddDial(box.rect, c, fill);
    else if (!AddSprite(box.rect, *box.image, c))
      AddPanel(box.rect, c, fill);
  }
  if (box.button && box.button->rewarded && box.image) AddVideoSign(box.rect);
  if (box.slider) {
    const engine::Slider& s = *box.slider;
    const float span = s.maxValue - s.minValue;
    const float share = span != 0 ? std::clamp((s.value - s.minValue) / span, 0.0f, 1.0f) : 0.0f;
    if (!box.image) AddPanel(box.rect, kSliderTrack, 1);
    AddPanel(box.rect, kSliderFill, share);
  }
  const UiRect text = box.text ? AddText(box, view) : UiRect{};
  const Drawn::Kind kind = box.inWorld ? Drawn::Kind::SceneLabel : Drawn::Kind::Widget;
  if (!box.inWorld || text.width > 0) drawn_.push_back({kind, static_cast<int>(index), {}, text});
}

void UiRenderer::AddSplash(const engine::VideoPlayer& clip) {
  // The clip itself is a stand-in: a sky that deepens towards the top, the game's logo (its icon's
  // picture) springing in over a soft glow, the title under it and the clip's progress.
  const float s = layout_.scale(), w = static_cast<float>(screenWidth_), h = static_cast<float>(screenHeight_);
  const float played =
      clip.length > 0 ? static_cast<float>(std::clamp(clip.playedSeconds() / clip.length, 0.0, 1.0)) : 1;
  AddQuad({0, 0, w, h}, kSplashSkyLow, 0, 1, 0, &kSplashSkyHigh);
  const float in = std::min(played * 4, 1.0f);
  const float spring = 1 + 0.12f * std::sin(in * 3.1415927f);  // a little past full size, then settles
  // The title across the middle, the logo over it and the progress under it; a low screen
  // shrinks the logo to stay on it.
  const float mark = std::min(kSplashMark * s, 0.34f * h) * (0.6f + 0.4f * in) * spring;
  const float titleY = h / 2;
  const float cx = w / 2, cy = titleY + 110 * s + 0.5f * std::min(kSplashMark * s, 0.34f * h);
  const float glow = mark * 1.3f;
  AddQuad({cx - glow / 2, cy - glow / 2, glow, glow}, kSplashGlow, glow / 2, 1, 0);
  if (const SpriteCache::Texture* logo = sprites_.Get(kSplashLogo)) {
    AddQuad({std::round(cx - mark / 2), std::round(cy - mark / 2), mark, mark}, {1, 1, 1, 1}, 0, 1, logo->id);
  } else {
    AddPanel({cx - mark / 2, cy - mark / 2, mark, mark}, kSplashMarkColour, 1);
  }
  if (const TextCache::Text* tex =
          title_.empty() ? nullptr : texts_.Get(title_, static_cast<int>(std::lround(kSplashTitle * s)))) {
    const float tw = static_cast<float>(tex->width), th = static_cast<float>(tex->height);
    const UiRect r{std::round((w - tw) / 2), std::round(titleY - th / 2), tw, th};
    const float drop = std::max(2.0f, std::round(6 * s));
    AddTextQuads({r.x, r.y - drop, tw, th}, *tex, kSplashTitleShadow);
    AddTextQuads(r, *tex, kSplashTitleColour);
  }
  const UiRect bar{(w - kSplashBar * s) / 2, titleY - 170 * s, kSplashBar * s, 28 * s};
  AddPanel(bar, kSplashTrack, 1);
  AddPanel(bar, kSplashMarkColour, played);
}

void UiRenderer::AddSceneShade(const CameraView& view) {
  // Above and below a fitted camera's framing the scene darkens gradually toward the HUD, so
  // that the eye goes to the line and the widgets stand out from the ground around them.
  UiRect framed;
  if (!view.framed(framed)) return;
  const float w = static_cast<float>(screenWidth_), h = static_cast<float>(screenHeight_);
  const float gap = kShadeGap * layout_.scale();
  const float top = std::min(framed.y + framed.height + gap, h), bottom = std::max(framed.y - gap, 0.0f);
  const engine::Color clear{kShade.r, kShade.g, kShade.b, 0};
  if (h > top) AddShadeBand({0, top, w, h - top}, clear, kShade);
  if (bottom > 0) AddShadeBand({0, 0, w, bottom}, kShade, clear);
}

bool UiRenderer::Greyed(const engine::Image* image) const {
  return std::find(greyed_.begin(), greyed_.end(), image) != greyed_.end();
}

void UiRenderer::AddPanel(const UiRect& rect, engine::Color color, float fill) {
  if (fill <= 0 || rect.width <= 0 || rect.height <= 0) return;
  // A panel over (nearly) the whole screen is a backdrop: square corners.
  const bool backdrop =
      rect.width >= 0.9f * static_cast<float>(screenWidth_) && rect.height >= 0.9f * static_cast<float>(screenHeight_);
  const float radius =
      backdrop ? 0 : std::min(kCornerRadius * layout_.scale(), 0.5f * std::min(rect.width, rect.height));
  AddQuad(rect, color, radius, fill, 0);
}

UiRect UiRenderer::AddText(const WidgetBox& box, const CameraView& view) {
  const engine::Text& t = *box.text;
  if (t.color.a <= 0) return {};
  const int pixelSize = static_cast<int>(std::lround(static_cast<float>(t.fontSize) * layout_.scale()));
  const TextCache::Text* tex = texts_.Get(t.text, pixelSize);
  if (!tex) return {};
  const float w = static_cast<float>(tex->width) * std::abs(box.scale.x);
  const float h = static_cast<float>(tex->height) * std::abs(box.scale.y);
  engine::Vec2 center = box.rect.center();
  if (box.inWorld) {
    // A label of a scene object sits above its point, clear of the object under it.
    if (!view.WorldToScreen(box.object->transform().position(), center)) return {};
    center.y += h / 2;
    // Near the screen's edge it slides in rather than run off.
    const float sw = static_cast<float>(screenWidth_);
    if (w < sw) center.x = std::clamp(center.x, w / 2, sw - w / 2);
  } else if (t.align == engine::Text::Align::Left) {
    center.x = box.rect.x + w / 2;
  } else if (t.align == engine::Text::Align::Right) {
    center.x = box.rect.x + box.rect.width - w / 2;
  }
  // Whole pixels keep the glyphs sharp.
  const UiRect r{std::round(center.x - w / 2), std::round(center.y - h / 2), w, h};
  const engine::Color colour = box.inWorld ? t.color : StateTextColour(box, t.color);
  const float drop = std::max(1.0f, std::round(1.5f * layout_.scale()));
  const engine::Color shadow{kTextShadow.r, kTextShadow.g, kTextShadow.b, kTextShadow.a * colour.a};
  if (box.inWorld) {
    // A label over the scene sits on a dark pill: white letters alone vanish on a pale floor.
    const float padX = 0.45f * h, padY = 0.06f * h;
    const engine::Color pill{kWorldLabelPill.r, kWorldLabelPill.g, kWorldLabelPill.b, kWorldLabelPill.a * t.color.a};
    AddQuad({r.x - padX, r.y - padY, w + 2 * padX, h + 2 * padY}, pill, 0.5f * h + padY, 1, 0);
  }
  AddTextQuads({r.x + drop, r.y - drop, w, h}, *tex, shadow);
  AddTextQuads(r, *tex, colour);
  return r;
}

void UiRenderer::AddQuad(const UiRect& rect, engine::Color c, float radius, float fill, unsigned texture,
                         const engine::Color* topColour) {
  // Without a picture of its own the quad is a panel, filled from the atlas's white block and lit
  // from the top; a sprite shows the whole of its picture.
  const bool panel = texture == 0;
  if (panel && !topColour && fill >= 1 && c.a >= 1) {
    // Whole from a pixel inside its edge and its corners' reach: a cross of two rectangles.
    const float in = radius + 1;
    for (const UiRect& r : {UiRect{rect.x + in, rect.y + 1, rect.width - 2 * in, rect.height - 2},
                            UiRect{rect.x + 1, rect.y + in, rect.width - 2, rect.height - 2 * in}}) {
      if (r.width <= 0 || r.height <= 0) continue;
      for (const auto& [x, y] : {std::pair{r.x, r.y},
                                 {r.x + r.width, r.y},
                                 {r.x + r.width, r.y + r.height},
                                 {r.x, r.y},
                                 {r.x + r.width, r.y + r.height},
                                 {r.x, r.y + r.height}})
        covered_.push_back({x, y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
    }
  }
  if (panel && !topColour && fill >= 1 && AddPlainPanel(rect, c, radius)) return;
  AddVertices(rect, c, topColour ? *topColour : c, radius, fill, panel ? texts_.atlasTexture() : texture,
              panel ? TexelRect{TextCache::kWhiteX, TextCache::kWhiteY, 0, 0} : TexelRect{0, 0, 1, 1},
              panel ? 1.0f : 0.0f);
}

bool UiRenderer::AddPlainPanel(const UiRect& rect, engine::Color c, float radius) {
  // A bar across the whole screen (the HUD's) shows no rounded corner, so the panel program's
  // work, per pixel over a good part of the screen, comes to a flat colour under the panel
  // light: the plain program draws it with that light in its corners, clipped to the screen.
  const float w = static_cast<float>(screenWidth_), h = static_cast<float>(screenHeight_);
  const float x1 = rect.x + rect.width, y1 = rect.y + rect.height;
  const bool acrossX = rect.x + radius <= 0 && x1 - radius >= w, acrossY = rect.y + radius <= 0 && y1 - radius >= h;
  if (!acrossX && !acrossY) return false;
  // Along the other axis the edges may cut a row (or column) of pixels: the panel program covers
  // it by the share inside the edge, and so does a strip of that alpha here.
  const float lo = acrossX ? std::max(rect.y, 0.0f) : std::max(rect.x, 0.0f);
  const float hi = acrossX ? std::min(y1, h) : std::min(x1, w);
  if (hi - lo < 2) return hi <= lo;
  const float inLo = std::ceil(lo), inHi = std::floor(hi);
  // The panel program's light: from 0.9 at the panel's foot to 1.06 at its top, straight between.
  const auto lit = [&](float y, float cover) {
    const float light = 0.9f + 0.16f * std::clamp((y - rect.y) / std::max(rect.height, 1.0f), 0.0f, 1.0f);
    return engine::Color{c.r * light, c.g * light, c.b * light, c.a * cover};
  };
  const auto span = [&](float from, float to, float cover) {
    const float bottom = std::max(rect.y, 0.0f);
    const UiRect r =
        acrossX ? UiRect{0, from, w, to - from} : UiRect{from, bottom, to - from, std::min(y1, h) - bottom};
    AddVertices(r, lit(r.y, cover), lit(r.y + r.height, cover), 0, 1, 0, {}, 0);
  };
  if (inLo > lo) span(inLo - 1, inLo, inLo - lo);
  if (!acrossX || !MergeWithBand(inLo, inHi, lit(inLo, 1), lit(inHi, 1))) span(inLo, inHi, 1);
  if (hi > inHi) span(inHi, inHi + 1, hi - inHi);
  return true;
}

void UiRenderer::AddTextQuads(const UiRect& rect, const TextCache::Text& text, engine::Color color) {
  // The text's picture scaled into rect, glyph by glyph (y up on the screen, down in the picture).
  const float sx = rect.width / static_cast<float>(text.width), sy = rect.height / static_cast<float>(text.height);
  for (const TextCache::Glyph& g : text.glyphs) {
    const UiRect quad{rect.x + g.x * sx, rect.y + rect.height - (g.y + g.height) * sy, g.width * sx, g.height * sy};
    AddVertices(quad, color, color, 0, 1, texts_.atlasTexture(), {g.atlasX, g.atlasY, g.width, g.height}, 0);
  }
}

void UiRenderer::AddShadeBand(const UiRect& rect, engine::Color bottom, engine::Color top) {
  // The panel light, darker at the foot, is baked into the corners: the band's colour is the same
  // at both edges and only its alpha changes, so the blend between them is the panel's own.
  const auto lit = [](engine::Color c, float light) {
    return engine::Color{c.r * light, c.g * light, c.b * light, c.a};
  };
  bands_.push_back({vertices_.size(), rect, lit(bottom, 0.9f), lit(top, 1.06f)});
  AddVertices(rect, bands_.back().bottom, bands_.back().top, 0, 1, 0, {}, 0);
}

engine::Color UiRenderer::Over(engine::Color under, engine::Color over) {
  // Blending under and then over onto a picture, as one blend of a premultiplied colour.
  const float keep = 1 - over.a;
  return {over.r * over.a + under.r * under.a * keep, over.g * over.a + under.g * under.a * keep,
          over.b * over.a + under.b * under.a * keep, 1 - (1 - under.a) * keep};
}

bool UiRenderer::Covers(size_t firstVertex, const UiRect& rect) const {
  for (size_t i = firstVertex; i + 5 < vertices_.size(); i += 6) {
    const Vertex &a = vertices_[i], &b = vertices_[i + 2];  // opposite corners of a quad
    if (a.x < rect.x + rect.width && b.x > rect.x && a.y < rect.y + rect.height && b.y > rect.y) return true;
  }
  return false;
}

bool UiRenderer::MergeWithBand(float from, float to, engine::Color bottom, engine::Color top) {
  const float w = static_cast<float>(screenWidth_);
  for (Band& band : bands_) {
    const float lo = band.rect.y, hi = band.rect.y + band.rect.height;
    const float a = std::max(from, lo), b = std::min(to, hi);
    // The shared rows must end the band, so that what is left of it stays one quad.
    if (b <= a || (a > lo && b < hi) || band.rect.x > 0 || band.rect.x + band.rect.width < w) continue;
    if (Covers(band.first + 6, {0, a, w, b - a})) return false;
    const auto along = [](engine::Color p, engine::Color q, float t) {
      return engine::Color{p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
    };
    const auto bandAt = [&](float y) { return along(band.bottom, band.top, (y - lo) / (hi - lo)); };
    const auto panelAt = [&](float y) { return along(bottom, top, (y - from) / (to - from)); };
    // What stays of the band: below the shared rows or above them.
    const float keepLo = a > lo ? lo : b, keepHi = a > lo ? a : hi;
    const engine::Color keepBottom = bandAt(keepLo), keepTop = bandAt(keepHi);
    for (size_t i = band.first; i < band.first + 6; ++i) {
      Vertex& v = vertices_[i];
      const bool up = v.y > lo + 0.5f * (hi - lo);
      const engine::Color& k = up ? keepTop : keepBottom;
      v.y = up ? keepHi : keepLo;
      v.r = k.r, v.g = k.g, v.b = k.b, v.a = k.a;
    }
    // Panel rows outside the band are drawn as they are.
    if (a > from) AddVertices({0, from, w, a - from}, bottom, panelAt(a), 0, 1, 0, {}, 0);
    premultiplied_ = true;
    AddVertices({0, a, w, b - a}, Over(bandAt(a), panelAt(a)), Over(bandAt(b), panelAt(b)), 0, 1, 0, {}, 0);
    premultiplied_ = false;
    if (b < to) AddVertices({0, b, w, to - b}, panelAt(b), top, 0, 1, 0, {}, 0);
    return true;
  }
  return false;
}

void UiRenderer::AddVertices(const UiRect& rect, engine::Color bottom, engine::Color top, float radius, float fill,
                             unsigned texture, const TexelRect& texels, float light) {
  if (batches_.empty() || batches_.back().texture != texture || batches_.back().premultiplied != premultiplied_)
    batches_.push_back({vertices_.size(), 0, texture, premultiplied_});
  const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
  auto corner = [&](float x, float y, float u, float v) {
    const engine::Color& k = v > 0 ? top : bottom;
    // The picture's rows go down, the screen's up.
    vertices_.push_back({x, y, u * rect.width, v * rect.height, texels.x + u * texels.width,
                         texels.y + (1 - v) * texels.height, light, rect.width, rect.height, radius, fill, k.r, k.g,
                         k.b, k.a});
  };
  corner(x0, y0, 0, 0);
  corner(x1, y0, 1, 0);
  corner(x1, y1, 1, 1);
  corner(x0, y0, 0, 0);
  corner(x1, y1, 1, 1);
  corner(x0, y1, 0, 1);
  batches_.back().count += 6;
}

void UiRenderer::DrawCoverMask(int width, int height) {
  if (covered_.empty()) return;
  glViewport(0, 0, width, height);
  plainShader_.Use();
  plainShader_.Set(plainScreen_, engine::Vec2(static_cast<float>(width), static_cast<float>(height)));
  plainShader_.Set(plainDepth_, -1.0f);  // on the near plane: the scene's depth test turns everything away
  glBindVertexArray(vao_);
  coverBuffer_.Upload(covered_.data(), covered_.size() * sizeof(Vertex));
  Attribute(0, 2, offsetof(Vertex, x), sizeof(Vertex));
  Attribute(3, 4, offsetof(Vertex, r), sizeof(Vertex));
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(covered_.size()));
  glDepthFunc(GL_LESS);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  plainShader_.Set(plainDepth_, 0.0f);
  glBindVertexArray(0);
}

void UiRenderer::Flush(int width, int height) {
  drawCalls_ = 0;
  if (vertices_.empty()) return;
  // The atlas's quads name texels: to the texture's 0 to 1 now that it has grown for the frame.
  const float perTexel = 1.0f / static_cast<float>(texts_.atlasSize());
  for (const Batch& b : batches_)
    if (b.texture == texts_.atlasTexture())
      for (size_t i = b.first; i < b.first + b.count; ++i) vertices_[i].tu *= perTexel, vertices_[i].tv *= perTexel;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const engine::Vec2 screen(static_cast<float>(width), static_cast<float>(height));
  plainShader_.Use();
  plainShader_.Set(plainScreen_, screen);
  widgetShader_.Use();
  widgetShader_.Set(widgetScreen_, screen);
  widgetShader_.Set(sampler_, 0);
  bool plain = false;
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  vertexBuffer_.Upload(vertices_.data(), vertices_.size() * sizeof(Vertex));
  constexpr GLsizei stride = sizeof(Vertex);
  Attribute(0, 2, offsetof(Vertex, x), stride);
  Attribute(1, 2, offsetof(Vertex, lx), stride);
  Attribute(2, 4, offsetof(Vertex, width), stride);
  Attribute(3, 4, offsetof(Vertex, r), stride);
  Attribute(4, 3, offsetof(Vertex, tu), stride);
  for (const Batch& b : batches_) {
    if (plain != (b.texture == 0)) {
      plain = b.texture == 0;
      (plain ? plainShader_ : widgetShader_).Use();
    }
    if (!plain) glBindTexture(GL_TEXTURE_2D, b.texture);
    // The frame's alpha is left as it was under a merged layer.
    if (b.premultiplied) glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    if (b.premultiplied) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ++drawCalls_;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace desktop
