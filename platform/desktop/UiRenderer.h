// Draws the widgets over the scene: images as their sprite pictures or as rounded panels (filled
// from the left by their fill amount, or dials filled clockwise), sliders as bars, buttons greyed
// while they cannot be pressed (not interactable, or disabled with their image still shown) or in
// the style of the state the game set on them, a video sign on those that play an ad, and texts
// from the text cache; and the world's presentation effects. The layers, bottom to top: what belongs to the
// scene (its objects' labels, the labels the effects raise in the world), the HUD with the coins
// that fly to it, then every layer above the HUD (engine::Canvas's) in sorting order, so that a
// screen the game or the ad network opens covers everything the game shows. Quads are gathered
// for the frame and drawn in as few calls as the order allows.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop/ShaderProgram.h"
#include "platform/desktop/SpriteCache.h"
#include "platform/desktop/StreamBuffer.h"
#include "platform/desktop/TextCache.h"
#include "platform/desktop/UiLayout.h"

namespace engine {
class Effects;
class Image;
class VideoPlayer;
class World;
}  // namespace engine

namespace desktop {

class CameraView;

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // GL objects and fonts; false with the reason on failure.
  bool Create(std::string* error);
  // Lays out the world's widgets for a width x height screen and draws them; scene labels are
  // placed through view. A playing clip (the splash) is shown under the widgets.
  void Draw(engine::World& world, const CameraView& view, int width, int height,
            const engine::VideoPlayer* playing = nullptr);
  // Draw in two steps, so that the scene can be drawn between them: the frame's quads gathered,
  // then drawn.
  void Prepare(engine::World& world, const CameraView& view, int width, int height,
               const engine::VideoPlayer* playing = nullptr);
  void Flush(int width, int height);
  // Marks in the depth buffer, as nearer than anything, the pixels the prepared frame's opaque
  // panels will cover whole (their rounded corners and soft edges left out), so that the scene
  // drawn next does not shade what no one will see.
  void DrawCoverMask(int width, int height);

  // Draws a quad of each kind (band, panel or text, sprite) once on the bound target, invisibly,
  // so that the driver compiles their drawing states now and not in the first frame shown.
  void Warm(int width, int height);

  // The game's title, shown on the splash.
  void SetTitle(const std::string& title) { title_ = title; }

  // One thing the last frame drew, in drawing order: a laid-out widget, a label of a scene object,
  // or a label or coin of an effect.
  struct Drawn {
    enum class Kind { Widget, SceneLabel, EffectLabel, Coin } kind = Kind::Widget;
    int widget = -1;   // index in layout().widgets(); -1 for an effect
    std::string text;  // an effect's label
    UiRect rect;       // what its text or the coin covered; empty for a widget that drew no text
  };

  const UiLayout& layout() const { return layout_; }
  const std::vector<Drawn>& drawn() const { return drawn_; }
  // under blended onto a picture and over onto that, as one colour premultiplied by its alpha.
  static engine::Color Over(engine::Color under, engine::Color over);
  const TextCache& texts() const { return texts_; }
  int drawCalls() const { return drawCalls_; }

 private:
  struct Vertex {
    float x, y;           // pixels
    float lx, ly;         // pixels inside the rectangle
    float tu, tv;         // where in the picture: 0 to 1, or texels of the text atlas until Flush
    float light;          // 1 for a panel's light from the top, 0 for none
    float width, height;  // the rectangle, for rounded corners
    float radius, fill;   // corner radius in pixels; share of the width drawn
    float r, g, b, a;
  };
  struct Batch {
    size_t first = 0, count = 0;
    unsigned texture = 0;        // 0: the plain program (the shade bands)
    bool premultiplied = false;  // colours come multiplied by their alpha (two layers in one)
  };
  // A shade band as drawn: its quad's first vertex, where it lies and its corners' colours.
  struct Band {
    size_t first = 0;
    UiRect rect;
    engine::Color bottom, top;
  };
  struct TexelRect {
    float x = 0, y = 0, width = 0, height = 0;
  };
  void AddPanel(const UiRect& rect, engine::Color color, float fill);
  void AddSplash(const engine::VideoPlayer& clip);
  void AddSceneShade(const CameraView& view);
  void AddWidget(size_t index, const CameraView& view);
  // The rectangle the text was drawn in; empty when it was not drawn.
  UiRect AddText(const WidgetBox& box, const CameraView& view);
  // A panel (texture 0) or a sprite's whole picture. topColour, when given, is the colour of the
  // top edge: the quad blends from color up to it.
  void AddQuad(const UiRect& rect, engine::Color color, float radius, float fill, unsigned texture,
               const engine::Color* topColour = nullptr);
  // A panel none of whose rounded corners is on the screen, drawn by the plain program; false
  // for any other.
  bool AddPlainPanel(const UiRect& rect, engine::Color color, float radius);
  // The rows [from, to) of a plain panel across the screen, with its colours at both ends: where
  // a shade band lies under them and nothing drawn since touches them, band and panel go out as
  // one layer and the band gives those rows up. False when they are drawn over the band as usual.
  bool MergeWithBand(float from, float to, engine::Color bottom, engine::Color top);
  bool Covers(size_t firstVertex, const UiRect& rect) const;
  // A laid-out text drawn into rect (its picture's size, or scaled), a quad a glyph.
  void AddTextQuads(const UiRect& rect, const TextCache::Text& text, engine::Color color);
  // A band of the plain program, blending from the bottom colour up to the top one.
  void AddShadeBand(const UiRect& rect, engine::Color bottom, engine::Color top);
  void AddVertices(const UiRect& rect, engine::Color bottom, engine::Color top, float radius, float fill,
                   unsigned texture, const TexelRect& texels, float light);
  bool Greyed(const engine::Image* image) const;
  // The image's sprite picture fitted inside rect, keeping its proportions; false without one.
  bool AddSprite(const UiRect& rect, const engine::Image& image, engine::Color color);
  // Purchase buttons by their state, rewarded buttons' video sign, dials (UiButtonLooks.cpp).
  void AddButtonState(const WidgetBox& box);
  void AddVideoSign(const UiRect& button);
  void AddDial(const UiRect& rect, engine::Color color, float fill);
  // A text on a button with a state takes that state's colours: its caption one, its price another.
  engine::Color StateTextColour(const WidgetBox& box, engine::Color authored) const;
  // A rounded panel with an outline width wide around it, inside rect; radius < 0: the default.
  void AddOutlined(const UiRect& rect, engine::Color fill, engine::Color outline, float width, float radius = -1);
  // The world's presentation effects (UiEffects.cpp): labels rising from points of the scene, and
  // sprites flying from the scene to a widget.
  void AddEffectLabels(const engine::Effects& effects, const CameraView& view);
  void AddFlights(const engine::Effects& effects, const CameraView& view);
  UiRect AddEffectText(const std::string& text, engine::Vec2 center, int pixelSize, float scale, engine::Color color);

  UiLayout layout_;
  TextCache texts_;
  SpriteCache sprites_;
  ShaderProgram widgetShader_, plainShader_;
  int widgetScreen_ = -1, plainScreen_ = -1, plainDepth_ = -1, sampler_ = -1;
  unsigned vao_ = 0;
  StreamBuffer vertexBuffer_, coverBuffer_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<Band> bands_;
  std::vector<Vertex> covered_;               // the quads DrawCoverMask marks: inside the opaque panels
  bool premultiplied_ = false;                // what AddVertices is adding
  std::vector<const engine::Image*> greyed_;  // images of buttons that cannot be pressed now
  std::vector<Drawn> drawn_;
  int screenWidth_ = 0, screenHeight_ = 0;
  double now_ = 0;  // the world's real time this frame: a button's pulse is timed by it
  std::string title_;
  int drawCalls_ = 0;
};

}  // namespace desktop
